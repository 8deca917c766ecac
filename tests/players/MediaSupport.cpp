/*
 * Builds small H.264 or H.265 streams and wraps them in private frame headers, with file helpers
 * to store and reload the bytes. encode() yields one entry per packet, and privateStream() passes
 * each through privateFrame() and joins the results. Times travel as one packed 32-bit word, made
 * by timeWord() and taken apart again in privateFrame().
 */
#include "MediaSupport.h"

#include "KessaPrivateHead.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <xcb/xcb.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace media_test {

std::vector<EncodedFrame> encode(bool hevc, int width, int height, int frames, int fps, int gop)
{
    std::vector<EncodedFrame> out;
    av_log_set_level(AV_LOG_ERROR);
    // A libavcodec built without this encoder gives null, and the caller gets an empty list.
    const AVCodec *codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (!codec)
        return out;
    AVCodecContext *c = avcodec_alloc_context3(codec);
    c->width = width;
    c->height = height;
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = gop;
    // Without B-frames the packets come out in display order, which privateStream() relies on when
    // it derives times from the index.
    c->max_b_frames = 0;
    // Two bits per pixel each second: 320 x 240 gives 153600 bit/s.
    c->bit_rate = int64_t(width) * height * 2;
    av_opt_set(c->priv_data, "preset", "ultrafast", 0);
    av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    if (hevc)
        av_opt_set(c->priv_data, "x265-params", "log-level=error", 0);
    if (avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        return out;
    }
    AVFrame *f = av_frame_alloc();
    f->format = c->pix_fmt;
    f->width = width;
    f->height = height;
    av_frame_get_buffer(f, 0);
    AVPacket *pkt = av_packet_alloc();
    // Quadrant colours in YUV: red, green, blue, white.
    const uint8_t quad[4][3] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {235, 128, 128}};
    // Takes packets until the encoder wants more input or has ended. The bytes are copied because
    // the unref releases the packet's buffer.
    auto drain = [&] {
        while (avcodec_receive_packet(c, pkt) == 0) {
            out.push_back({std::vector<uint8_t>(pkt->data, pkt->data + pkt->size), (pkt->flags & AV_PKT_FLAG_KEY) != 0});
            av_packet_unref(pkt);
        }
    };
    for (int i = 0; i < frames; ++i) {
        // The encoder may still hold a reference to the last picture, so drawing needs a buffer of
        // its own.
        av_frame_make_writable(f);
        // Moves the brighter columns two pixels left per frame and repeats after eight: frame 1
        // has shift 2 and lights x = 14, 30 and so on.
        const int shift = (i * 2) % 16;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The lower half adds 2 and the right half 1, so bottom left is entry 2, blue.
                const int q = (y >= height / 2) * 2 + (x >= width / 2);
                f->data[0][y * f->linesize[0] + x] = uint8_t(quad[q][0] + ((x + shift) % 16 == 0 ? 8 : 0));
            }
        // In YUV420P the chroma planes have half the size each way, so their middle lies at a
        // quarter of the picture's.
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x) {
                const int q = (y >= height / 4) * 2 + (x >= width / 4);
                f->data[1][y * f->linesize[1] + x] = quad[q][1];
                f->data[2][y * f->linesize[2] + x] = quad[q][2];
            }
        f->pts = i;
        avcodec_send_frame(c, f);
        drain();
    }
    // A null frame starts the flush; the drain after it collects what the encoder still held.
    avcodec_send_frame(c, nullptr);
    drain();
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return out;
}

uint32_t timeWord(int year, int month, int day, int hour, int minute, int second)
{
    // From the low end: 6 bits second, 6 minute, 5 hour, 5 day, 4 month, then years since 2000.
    // 2024-03-05 01:02:03 gives 1623855235.
    return uint32_t((((((year - 2000) * 16 + month) * 32 + day) * 32 + hour) * 64 + minute) * 64 + second);
}

std::vector<uint8_t> privateFrame(int kind, const std::vector<uint8_t> &payload, int width, int height, int fps,
                                  uint32_t time)
{
    // Room for the longer, 16-byte header; the resize at the end cuts the excess.
    std::vector<uint8_t> out(payload.size() + 16);
    if (kind == 3) { // extra data: the writers know no F9 header
        const uint32_t n = uint32_t(payload.size());
        // The length is little-endian: 300 payload bytes give 2C 01 00 00.
        out = {0, 0, 1, 0xF9, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }
    KESSA_FRAME_DESC d{};
    d.pData = reinterpret_cast<uintptr_t>(payload.data());
    d.second = int(time & 63);
    d.minute = int((time >> 6) & 63);
    d.hour = int((time >> 12) & 31);
    d.day = int((time >> 17) & 31);
    d.month = int((time >> 22) & 15);
    d.year = int(time >> 26) + 2000;
    d.frameRate = fps;
    d.width = uint16_t(width);
    d.height = uint16_t(height);
    kessa::addPrivateHead1(&d, out.data(), kind, int(payload.size()));
    // A 100-byte payload becomes 116 bytes as a key frame and 108 as another kind.
    out.resize(payload.size() + (kind == 0 ? 16 : 8));
    return out;
}

std::vector<uint8_t> privateStream(const std::vector<EncodedFrame> &frames, int width, int height, int fps,
                                   uint32_t firstTime)
{
    std::vector<uint8_t> s;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Whole division: at 25 fps frames 0 to 24 carry firstTime and frame 25 one second more.
        // The sum does not carry into minutes, so the seconds should stay below 60.
        const auto f = privateFrame(frames[i].key ? 0 : 1, frames[i].data, width, height, fps,
                                    firstTime + uint32_t(i / size_t(fps)));
        s.insert(s.end(), f.begin(), f.end());
    }
    return s;
}

bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so its result counts too. It comes
    // first so that a short write still closes the file.
    return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> readFile(const std::string &path)
{
    std::vector<uint8_t> b;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened and an empty one both give an empty vector.
    if (!f)
        return b;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    return b;
}

std::string tempPath(const std::string &name)
{
    const char *dir = std::getenv("TMPDIR");
    // The process id keeps test programs running side by side apart; within one process the same
    // name gives the same path.
    return std::string(dir && *dir ? dir : "/tmp") + "/kessa_" + std::to_string(getpid()) + "_" + name;
}

} // namespace media_test
