// Test video and audio: a moving picture with a running clock (live pictures
// also carry their device, channel and stream), encoded once per (size,
// codec, frame rate, mark) and shared by every viewer.
#include "DevSim.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <tuple>

#include <unistd.h>

namespace devsim {

int loopSecondsSetting();   // Simulator.cpp

namespace {

// Seven-segment digits, bit 0 top, 1 top right, 2 bottom right, 3 bottom,
// 4 bottom left, 5 top left, 6 middle.
const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void fillRect(AVFrame* f, int x, int y, int w, int h, uint8_t luma)
{
    for (int j = std::max(0, y); j < std::min(f->height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(f->width, x + w); ++i)
            f->data[0][j * f->linesize[0] + i] = luma;
}

// Draws a digit s wide and 2 * s high. Each set bit of its segment byte is one bar of thickness t:
// digit 1 is 0x06, bits 1 and 2, the two bars on the right.
void drawDigit(AVFrame* f, int x, int y, int s, int digit)
{
    const uint8_t m = kSegments[digit % 10];
    const int t = std::max(1, s / 5);
    if (m & 0x01) fillRect(f, x, y, s, t, 235);
    if (m & 0x02) fillRect(f, x + s - t, y, t, s, 235);
    if (m & 0x04) fillRect(f, x + s - t, y + s, t, s, 235);
    if (m & 0x08) fillRect(f, x, y + 2 * s - t, s, t, 235);
    if (m & 0x10) fillRect(f, x, y + s, t, s, 235);
    if (m & 0x20) fillRect(f, x, y, t, s, 235);
    if (m & 0x40) fillRect(f, x, y + s - t / 2, s, t, 235);
}

// The channel mark: device, channel and stream as digits for a person and
// as a 4 x 4 block code (white = 1) that survives scaling down to a small
// pane. Bits 0-5 device, 6-11 channel, 12 stream, 13-15 their sum mod 8.
void drawMark(AVFrame* f, int mark)
{
    const int w = f->width, h = f->height;
    const int device = mark & 0x3F, channel = (mark >> 6) & 0x3F, stream = (mark >> 12) & 1;
    // Device 3, channel 2, stream 1 gives 3 + 128 + 4096 + (6 << 13) = 53379. A reader can check
    // the top three bits against the sum.
    const int code = device | channel << 6 | stream << 12 | ((device + channel + stream) & 7) << 13;
    // Four columns of 3/32 of the width and four rows of 5/32 of the height fill this area, up to
    // 30/32 and 28/32. Its chroma, stored at half size, is made neutral so that the blocks are
    // plain black and white.
    const int x0 = w * 18 / 32, y0 = h * 8 / 32;
    for (int y = y0 / 2; y < (h * 28 / 32) / 2; ++y)
        for (int x = x0 / 2; x < (w * 30 / 32) / 2; ++x) {
            f->data[1][y * f->linesize[1] + x] = 128;
            f->data[2][y * f->linesize[2] + x] = 128;
        }
    for (int bit = 0; bit < 16; ++bit) {
        const int r = bit / 4, c = bit % 4;
        const int x = x0 + c * w * 3 / 32, y = y0 + r * h * 5 / 32;
        // Bit 0 is top left, then row by row. The extra pixel closes gaps from integer division:
        // at width 720 the columns start 0, 67, 135 and 202 from x0, but a cell is only 67 wide.
        // The next cell paints over the overlap.
        fillRect(f, x, y, w * 3 / 32 + 1, h * 5 / 32 + 1, (code >> bit) & 1 ? 235 : 16);
    }
    // "DD CC S" below the clock.
    const int s = std::max(4, h / 16);
    const int digits[5] = {device / 10 % 10, device % 10, channel / 10 % 10, channel % 10, stream};
    fillRect(f, s / 2, 4 * s, 8 * s, 3 * s, 16);
    for (int i = 0; i < 5; ++i)
        drawDigit(f, s + i * s * 5 / 4 + (i >= 2 ? s / 2 : 0) + (i >= 4 ? s / 2 : 0), 9 * s / 2, s, digits[i]);
}

// Depends on nothing but its arguments and the frame size, which lets testPicture produce the very
// picture that encode was given. Later parts are painted over earlier ones, so the order of the
// steps decides what stays visible.
void drawPicture(AVFrame* f, int index, int fps, int mark)
{
    const int w = f->width, h = f->height;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = f->data[0] + y * f->linesize[0];
        for (int x = 0; x < w; ++x)
            row[x] = uint8_t(16 + ((x + y + index * 4) & 0xFF) * 200 / 256);
    }
    for (int y = 0; y < h / 2; ++y) {
        for (int x = 0; x < w / 2; ++x) {
            f->data[1][y * f->linesize[1] + x] = uint8_t(128 + 40 * std::sin((x + index) * 0.05));
            f->data[2][y * f->linesize[2] + x] = uint8_t(128 + 40 * std::cos((y + index) * 0.05));
        }
    }
    // A box crossing the picture.
    const int box = std::max(8, h / 8);
    const int span = std::max(1, w - box);
    // Runs to the right edge and back: 704 x 576 gives box 72 and span 632, so picture 100 has bx
    // 800 and is drawn at 1264 - 800 = 464.
    const int bx = (index * 8) % (2 * span);
    fillRect(f, bx < span ? bx : 2 * span - bx, h / 2 - box / 2, box, box, 40);
    // Running clock: seconds and frame of the loop, "SS FF".
    const int s = std::max(4, h / 16);
    // Picture 30 at 25 fps shows 01 05.
    const int sec = index / fps, fr = index % fps;
    const int digits[4] = {sec / 10 % 10, sec % 10, fr / 10 % 10, fr % 10};
    fillRect(f, s / 2, s / 2, 6 * s, 3 * s, 16);
    for (int i = 0; i < 4; ++i)
        drawDigit(f, s + i * s * 5 / 4 + (i >= 2 ? s / 2 : 0), s, s, digits[i]);
    if (mark >= 0)
        drawMark(f, mark);
}

// Draws and encodes fps * seconds pictures and returns null on failure. Once the context exists,
// every path runs through the clean-up at the bottom, whose free calls accept null.
std::shared_ptr<VideoLoop> encode(int width, int height, Codec codec, int fps, int seconds, int mark)
{
    av_log_set_level(AV_LOG_ERROR);   // no encoder statistics on stderr
    const AVCodec* enc = avcodec_find_encoder_by_name(codec == Codec::H264 ? "libx264" : "libx265");
    if (!enc)
        return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(enc);
    if (!c)
        return nullptr;
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    // Key frames come at a fixed distance of one second; scenecut=0 below keeps the encoder from
    // adding more.
    c->gop_size = fps;
    c->keyint_min = fps;
    // Without B-frames the packets come out in picture order, so frames[i] is picture i.
    c->max_b_frames = 0;
    c->bit_rate = int64_t(width) * height * fps / 12;
    c->thread_count = 2;
    av_opt_set(c->priv_data, "preset", "ultrafast", 0);
    av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    char params[160];
    // repeat-headers puts the parameter sets before each key frame, so a viewer can join at any of
    // them and not just at the first.
    if (codec == Codec::H264) {
        std::snprintf(params, sizeof params, "repeat-headers=1:scenecut=0:keyint=%d:min-keyint=%d", fps, fps);
        av_opt_set(c->priv_data, "x264-params", params, 0);
    } else {
        std::snprintf(params, sizeof params,
                      "repeat-headers=1:scenecut=0:open-gop=0:bframes=0:keyint=%d:min-keyint=%d:log-level=error:pools=none:frame-threads=1",
                      fps, fps);
        av_opt_set(c->priv_data, "x265-params", params, 0);
    }
    auto loop = std::make_shared<VideoLoop>();
    loop->width = width;
    loop->height = height;
    loop->fps = fps;
    loop->codec = codec;
    AVFrame* f = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    bool ok = f && pkt && avcodec_open2(c, enc, nullptr) == 0;
    if (ok) {
        f->format = c->pix_fmt;
        f->width = width;
        f->height = height;
        ok = av_frame_get_buffer(f, 0) == 0;
    }
    const int count = fps * seconds;
    // Takes the packets that are ready and stops when the encoder wants more input or has ended.
    // The bytes are copied because the packet is reused.
    auto drain = [&]() {
        while (avcodec_receive_packet(c, pkt) == 0) {
            EncodedFrame ef;
            ef.data.assign(pkt->data, pkt->data + pkt->size);
            ef.key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
            loop->frames.push_back(std::move(ef));
            av_packet_unref(pkt);
        }
    };
    for (int i = 0; ok && i < count; ++i) {
        // The encoder may still hold a reference to the last picture's buffer; drawing into it
        // without this call could change that picture.
        if (av_frame_make_writable(f) < 0) {
            ok = false;
            break;
        }
        drawPicture(f, i, fps, mark);
        f->pts = i;
        // A key frame every second, so the loop restarts on one.
        f->pict_type = (i % fps == 0) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        ok = avcodec_send_frame(c, f) == 0;
        drain();
    }
    if (ok) {
        // A null frame tells the encoder that the input has ended, and drain then collects the
        // packets it held back.
        avcodec_send_frame(c, nullptr);
        drain();
    }
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    // Viewers wrap from the last frame to frame 0, which can be decoded there only if it is a key
    // frame.
    if (!ok || loop->frames.empty() || !loop->frames.front().key)
        return nullptr;
    return loop;
}

// A once_flag can be neither copied nor moved, so the cache holds entries by shared_ptr; a thread
// can then wait on one without the cache lock.
struct LoopEntry {
    std::once_flag once;
    std::shared_ptr<const VideoLoop> loop;
};

// Encoded loops on disk, so that a first open does not wait for the encoder.
// Bump the format when the picture or the encoder settings change: files of
// another format are encoded again.
constexpr char kLoopMagic[8] = {'D', 'S', 'L', 'O', 'O', 'P', '\0', '\0'};
constexpr int32_t kLoopFormat = 1;

std::string& loopFolderSetting()
{
#ifdef DEVSIM_LOOP_DIR
    static std::string folder = DEVSIM_LOOP_DIR;
#else
    static std::string folder;
#endif
    return folder;
}
std::mutex g_folderMu;

// Returns null for a file that does not fit, and the callers then encode. The header holds format,
// size, codec, rate and frame count, but neither seconds nor mark: those are told apart by the
// file name alone.
std::shared_ptr<VideoLoop> readLoop(const std::string& path, int width, int height, Codec codec, int fps)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    char magic[8];
    int32_t head[6];
    if (!in.read(magic, sizeof magic) || std::memcmp(magic, kLoopMagic, sizeof magic) != 0 ||
        !in.read(reinterpret_cast<char*>(head), sizeof head))
        return nullptr;
    if (head[0] != kLoopFormat || head[1] != width || head[2] != height || head[3] != int(codec) || head[4] != fps ||
        head[5] <= 0 || head[5] > 60 * 60)
        return nullptr;
    auto loop = std::make_shared<VideoLoop>();
    loop->width = width;
    loop->height = height;
    loop->codec = codec;
    loop->fps = fps;
    loop->frames.resize(size_t(head[5]));
    for (EncodedFrame& f : loop->frames) {
        uint8_t key = 0;
        uint32_t n = 0;
        // The length is checked before the resize, so a damaged file cannot ask for more than 64
        // MiB for one frame.
        if (!in.read(reinterpret_cast<char*>(&key), 1) || !in.read(reinterpret_cast<char*>(&n), sizeof n) ||
            n > (64u << 20))
            return nullptr;
        f.key = key != 0;
        f.data.resize(n);
        if (!in.read(reinterpret_cast<char*>(f.data.data()), n))
            return nullptr;
    }
    if (loop->frames.empty() || !loop->frames.front().key)
        return nullptr;
    return loop;
}

// Written under a temporary name and renamed, so that processes sharing the
// folder never read a half-written file.
bool writeLoop(const std::string& path, const VideoLoop& loop)
{
    // The process id keeps two processes that store the same loop from writing into one temporary
    // file.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        const int32_t head[6] = {kLoopFormat, loop.width, loop.height, int32_t(loop.codec), loop.fps,
                                 int32_t(loop.frames.size())};
        out.write(kLoopMagic, sizeof kLoopMagic);
        out.write(reinterpret_cast<const char*>(head), sizeof head);
        for (const EncodedFrame& f : loop.frames) {
            const uint8_t key = f.key ? 1 : 0;
            const uint32_t n = uint32_t(f.data.size());
            out.write(reinterpret_cast<const char*>(&key), 1);
            out.write(reinterpret_cast<const char*>(&n), sizeof n);
            out.write(reinterpret_cast<const char*>(f.data.data()), n);
        }
        // Flushing brings out write errors before the rename; the end of this block then closes
        // the file.
        if (!out.flush()) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// From the folder when a file of this loop is there, else encoded and, where
// the folder takes it, stored for the next process.
std::shared_ptr<VideoLoop> loadOrEncode(int width, int height, Codec codec, int fps, int seconds, int mark)
{
    const std::string folder = loopFolder();
    std::string name = loopFileName(width, height, codec, fps, seconds);
    // A marked loop gets its own file, with the mark put before the 4 characters of .bin, as in
    // loop-704x576-h264-25fps-10s-m131.bin.
    if (mark >= 0)
        name.insert(name.size() - 4, "-m" + std::to_string(mark));
    const std::string path = folder.empty() ? std::string() : folder + "/" + name;
    if (!path.empty())
        if (auto loop = readLoop(path, width, height, codec, fps))
            return loop;
    auto loop = encode(width, height, codec, fps, seconds, mark);
    if (loop && !path.empty()) {
        // Storing is optional: with the error code a folder that cannot be made does not throw,
        // and the loop is returned even when the file was not written.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        writeLoop(path, *loop);
    }
    return loop;
}

} // namespace

std::string loopFileName(int width, int height, Codec codec, int fps, int seconds)
{
    char name[96];
    std::snprintf(name, sizeof name, "loop-%dx%d-%s-%dfps-%ds.bin", width & ~1, height & ~1,
                  codec == Codec::H264 ? "h264" : "h265", fps, seconds);
    return name;
}

std::string loopFolder()
{
    std::lock_guard<std::mutex> lock(g_folderMu);
    return loopFolderSetting();
}

void setLoopFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_folderMu);
    loopFolderSetting() = folder;
}

// Stores the plain loop, under the name loadOrEncode looks for when the mark is negative. *encoded
// tells that the encoder was run, not that the file was written.
bool storeLoop(int width, int height, Codec codec, int fps, int seconds, const std::string& folder, bool* encoded)
{
    width &= ~1;
    height &= ~1;
    const std::string path = folder + "/" + loopFileName(width, height, codec, fps, seconds);
    if (encoded)
        *encoded = false;
    if (readLoop(path, width, height, codec, fps))
        return true;
    auto loop = encode(width, height, codec, fps, seconds, -1);
    if (encoded)
        *encoded = true;
    return loop && writeLoop(path, *loop);
}

// Pictures marked with `mark` (Streams.cpp), or plain ones for a mark below 0.
std::shared_ptr<const VideoLoop> markedVideoLoop(int width, int height, Codec codec, int fps, int mark)
{
    if (width < 16 || height < 16 || width > 4096 || height > 4096 || fps < 1 || fps > 60)
        return nullptr;
    // Rounded down to even, since 4:2:0 chroma has half the width and height; 705 and 704 then
    // share one cache entry.
    width &= ~1;
    height &= ~1;
    static std::mutex mu;
    // The length of the loop is not part of the key, so a loop once made keeps its length when the
    // setting changes. Entries are never removed.
    static std::map<std::tuple<int, int, int, int, int>, std::shared_ptr<LoopEntry>> cache;
    std::shared_ptr<LoopEntry> e;
    {
        std::lock_guard<std::mutex> lock(mu);
        auto& slot = cache[{width, height, int(codec), fps, mark}];
        if (!slot)
            slot = std::make_shared<LoopEntry>();
        e = slot;
    }
    // Encoders of other sizes run in parallel; viewers of this one wait.
    std::call_once(e->once, [&] { e->loop = loadOrEncode(width, height, codec, fps, loopSecondsSetting(), mark); });
    return e->loop;
}

std::shared_ptr<const VideoLoop> videoLoop(int width, int height, Codec codec, int fps)
{
    return markedVideoLoop(width, height, codec, fps, -1);
}

std::vector<uint8_t> testPicture(int width, int height, int index, int fps, int mark)
{
    width &= ~1;
    height &= ~1;
    if (width < 16 || height < 16 || fps < 1)
        return {};
    std::vector<uint8_t> yuv(size_t(width) * size_t(height) * 3 / 2);
    // A frame on the stack is pointed at the vector's three planes, with lines as wide as the
    // picture, so no padding gets in. 704 x 576 gives 405504 + 2 * 101376 = 608256 bytes.
    AVFrame f{};
    f.width = width;
    f.height = height;
    f.data[0] = yuv.data();
    f.data[1] = yuv.data() + size_t(width) * size_t(height);
    f.data[2] = f.data[1] + size_t(width / 2) * size_t(height / 2);
    f.linesize[0] = width;
    f.linesize[1] = f.linesize[2] = width / 2;
    drawPicture(&f, index, fps, mark);
    return yuv;
}

const std::vector<uint8_t>& audioLoop()
{
    static const std::vector<uint8_t> tone = [] {
        std::vector<uint8_t> out(8000);
        for (size_t i = 0; i < out.size(); ++i) {
            // A period is 20 samples, so 8000 hold 400 whole ones and the tone repeats without a
            // jump.
            const int pcm = int(8000 * std::sin(2 * M_PI * 400 * double(i) / 8000));
            // G.711 A-law of a 16-bit sample.
            int sign = pcm >= 0 ? 0x80 : 0;
            int mag = pcm >= 0 ? pcm : -pcm - 1;
            mag = std::min(mag, 32635) >> 3;
            int seg = 0;
            // Finds the segment from the highest set bit. The peak 8000 gives mag 1000 and v runs
            // 62, 31, 15, 7, 3, 1, so seg is 5 and mant 15; the byte is 0xDF ^ 0x55 = 0x8A.
            for (int v = mag >> 4; v > 1 && seg < 7; v >>= 1)
                ++seg;
            const int mant = seg == 0 ? (mag >> 1) & 0x0F : (mag >> seg) & 0x0F;
            out[i] = uint8_t((sign | seg << 4 | mant) ^ 0x55);
        }
        return out;
    }();
    return tone;
}

} // namespace devsim
