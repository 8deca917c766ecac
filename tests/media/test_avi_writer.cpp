// The AVI record writer: header figures, index spill, refused frames, write
// failures, and a simulated camera's stream read back by libavformat.
#include "media/CAviFileWriter.h"

#include "KessaPrivateHead.h"
#include "SimCamera.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kessa;
namespace fs = std::filesystem;

namespace {

// Feeds made-up and simulated camera frames to CAviFileWriter and checks the files it leaves, byte
// by byte at fixed offsets or by demuxing them with libavformat. Each test creates a writer, feeds
// it through feed(), calls finish() and only then reads the file, since the sizes and the index
// are checked in their final state. No test uses a writer after finish(). The files go to a folder
// named after the process id, so parallel runs do not share one; each test removes its own files
// but not the folder.
std::string tempDir()
{
    const fs::path dir = fs::temp_directory_path() / ("kessa_avi_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir.string();
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads little-endian, as RIFF stores its numbers. Bounds are not checked, so a test must know
// that the file reaches past at + 3.
uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
std::string id(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }

// One frame as the device sends it: private head, then payload bytes that depend only on position
// and kind, so that runs repeat exactly. The returned size is the payload plus the head that
// writePrivateHead() reports.
std::vector<uint8_t> frame(int kind, int payload, int fps = 25, int width = 704, int height = 576)
{
    KESSA_FRAME_DESC desc{};
    desc.year = 2026;
    desc.month = 12;
    desc.day = 19;
    desc.hour = 6;
    desc.frameRate = fps;
    desc.width = uint16_t(width);
    desc.height = uint16_t(height);
    uint8_t head[16];
    const size_t n = writePrivateHead(desc, kind, uint32_t(payload), head);
    std::vector<uint8_t> out(head, head + n);
    for (int i = 0; i < payload; ++i)
        out.push_back(uint8_t(i * 7 + kind));
    return out;
}

AviFrameInfo infoOf(int kind)
{
    // Kind 2 is audio and 1 is video; subKind 0 marks the key frame. The audio figures describe
    // the incoming 8-bit samples, not the 16-bit ones the file is expected to hold.
    AviFrameInfo info;
    info.kind = kind == KESSA_FRAME_AUDIO ? 2 : 1;
    info.subKind = kind == KESSA_FRAME_KEY ? 0 : 1;
    info.audioBits = 8;
    info.audioSampleRate = 8000;
    return info;
}

int feed(CAviFileWriter* w, const std::vector<uint8_t>& f, int kind)
{
    return CAviFileWriter::writeFrame(w, f.data(), int(f.size()), infoOf(kind));
}

} // namespace

// One row of expected header figures. hdrlSize, junkAt and junkSize depend on each other: the
// header list starts its content at byte 20, so the filler begins at 20 + hdrlSize, and it must
// end at 2036, where the movie list starts.
struct HeaderCase {
    const char* label;
    int fps;
    bool audio;
    uint32_t usPerFrame, rate, hdrlSize, junkAt, junkSize;
};

class AviHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(AviHeader, FiguresFollowTheKeyFrame)
{
    const HeaderCase c = GetParam();
    const std::string path = tempDir() + "/h" + std::to_string(c.fps) + (c.audio ? "a" : "") + ".avi";
    CAviFileWriter* w = CAviFileWriter::create(path);
    ASSERT_NE(w, nullptr);
    // Refused frames must leave no trace: the frame total and the index entries below count only
    // what comes from the key frame on.
    EXPECT_EQ(feed(w, frame(KESSA_FRAME_VIDEO, 100), KESSA_FRAME_VIDEO), -1) << "nothing before the key frame";
    EXPECT_EQ(feed(w, frame(KESSA_FRAME_AUDIO, 320), KESSA_FRAME_AUDIO), -1);
    ASSERT_EQ(feed(w, frame(KESSA_FRAME_KEY, 1001, c.fps, 704, 576), KESSA_FRAME_KEY), 0);
    ASSERT_EQ(feed(w, frame(KESSA_FRAME_VIDEO, 100), KESSA_FRAME_VIDEO), 0);
    if (c.audio) {
        ASSERT_EQ(feed(w, frame(KESSA_FRAME_AUDIO, 320), KESSA_FRAME_AUDIO), 0);
    }
    ASSERT_EQ(CAviFileWriter::finish(w), 0);

    const auto b = readFile(path);
    // Guards the fixed offsets below, which would otherwise be read past the end of a short file.
    ASSERT_GT(b.size(), 2048u);
    EXPECT_EQ(id(b, 0), "RIFF");
    EXPECT_EQ(id(b, 8), "AVI ");
    // Offsets follow from the RIFF layout: the list size is at 16, and the main header's data
    // starts at 32, which puts the frame total at 48, the stream count at 56 and the picture size
    // at 64 and 68.
    EXPECT_EQ(u32(b, 16), c.hdrlSize);
    EXPECT_EQ(u32(b, 32), c.usPerFrame);
    EXPECT_EQ(u32(b, 48), 2u) << "total frames: the written video frames only";
    EXPECT_EQ(u32(b, 56), c.audio ? 2u : 1u);
    EXPECT_EQ(u32(b, 64), 704u);
    EXPECT_EQ(u32(b, 68), 576u);
    // Scale and rate of the video stream; rate / scale is the frame rate, so 25000 / 1000 is 25
    // and 29970 / 1000 is 29.97.
    EXPECT_EQ(u32(b, 128), 1000u);
    EXPECT_EQ(u32(b, 132), c.rate);
    EXPECT_EQ(id(b, c.junkAt), "JUNK");
    EXPECT_EQ(u32(b, c.junkAt + 4), c.junkSize);
    if (c.audio) {
        EXPECT_EQ(id(b, 232), "auds");
        EXPECT_EQ(u32(b, 300), 8000u);
        // 8000 samples a second of 2 bytes each, because the file holds expanded 16-bit samples.
        EXPECT_EQ(u32(b, 304), 16000u);
        EXPECT_EQ(u16(b, 308), 2) << "block align of 16-bit samples";
        EXPECT_EQ(u16(b, 310), 16);
    }
    // Key chunk: odd payload 1001 + 8 -> the file gets one 0x30 pad before idx1.
    EXPECT_EQ(id(b, 2044), "movi");
    EXPECT_EQ(id(b, 2048), "00dc");
    EXPECT_EQ(u32(b, 2052), 1009u);
    EXPECT_EQ(b[2059], 0xFD);
    // The movie list's size counts from the word "movi" at 2044, so their sum is where the index
    // starts. Without audio the chunks end at 2048 + 8 + 1009 + 8 + 100 = 3173, and the pad makes
    // that 3174.
    const uint32_t L = u32(b, 2040) + 2044;
    EXPECT_EQ(L % 2, 0u);
    ASSERT_EQ(id(b, L), "idx1");
    const uint32_t entries = c.audio ? 3 : 2;
    EXPECT_EQ(u32(b, L + 4), entries * 16);
    // The RIFF size ends with the last index entry. The file goes on for 16 more bytes, which lie
    // outside that size.
    EXPECT_EQ(u32(b, 4), L + entries * 16);
    EXPECT_EQ(b.size(), L + 8 + entries * 16 + 16);
    EXPECT_EQ(u32(b, L + 8 + 4), 0x10u) << "key flag";
    // Index positions count from the word "movi", so the first chunk is at 4, not at its file
    // offset 2048.
    EXPECT_EQ(u32(b, L + 8 + 8), 4u) << "first movi position";
    // No pad follows the odd key chunk: the next one starts at 4 + 8 + 1009 = 1021.
    EXPECT_EQ(u32(b, L + 8 + 16 + 8), 4u + 1009 + 8);
    fs::remove(path);
}

// The audio stream's header takes 100 bytes, which the filler gives up: 192 + 1816 and 292 + 1716
// are both 2008. A rate of 0 must give the same figures as 25.
INSTANTIATE_TEST_SUITE_P(Cases, AviHeader,
    ::testing::Values(HeaderCase{"Video25", 25, false, 40000, 25000, 192, 212, 1816},
                      HeaderCase{"Video30", 30, false, 33333, 29970, 192, 212, 1816},
                      HeaderCase{"VideoAndAudio25", 25, true, 40000, 25000, 292, 312, 1716},
                      HeaderCase{"NoRateGiven", 0, false, 40000, 25000, 192, 212, 1816}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.label); });

TEST(AviWriter, IndexSpillsAndMergesAtFinish)
{
    const std::string path = tempDir() + "/spill.avi";
    CAviFileWriter* w = CAviFileWriter::create(path);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(feed(w, frame(KESSA_FRAME_KEY, 40), KESSA_FRAME_KEY), 0);
    const auto other = frame(KESSA_FRAME_VIDEO, 20);
    // The key frame is entry 1, so this loop brings the index to exactly 30,000 entries.
    for (int i = 1; i < 30000; ++i)
        ASSERT_EQ(feed(w, other, KESSA_FRAME_VIDEO), 0);
    EXPECT_EQ(fs::file_size(path + ".idx"), 30000u * 16) << "spilled at exactly 30,000 entries";
    // Goes on to 65,000, past twice the spill count, so the merged index has to join spilled
    // entries with later ones.
    for (int i = 30000; i < 65000; ++i)
        ASSERT_EQ(feed(w, other, KESSA_FRAME_VIDEO), 0);
    ASSERT_EQ(CAviFileWriter::finish(w), 0);
    EXPECT_FALSE(fs::exists(path + ".idx"));
    const auto b = readFile(path);
    const uint32_t L = u32(b, 2040) + 2044;
    ASSERT_EQ(id(b, L), "idx1");
    EXPECT_EQ(u32(b, L + 4), 65000u * 16);
    EXPECT_EQ(u32(b, 48), 65000u);
    // Entries stay in chunk order across the spill.
    uint32_t expected = 4;
    for (uint32_t i = 0; i < 65000; ++i) {
        const size_t e = L + 8 + size_t(i) * 16;
        // Each position is the last one plus the chunk and its 8-byte header: 4, then 4 + 48 + 8 =
        // 60 after the key frame, then 60 + 20 + 8 = 88.
        ASSERT_EQ(u32(b, e + 8), expected) << i;
        expected += u32(b, e + 12) + 8;
    }
    fs::remove(path);
}

TEST(AviWriter, ExtraDataPrefixesTheNextFrameUnlessTooLong)
{
    const std::string path = tempDir() + "/extra.avi";
    CAviFileWriter* w = CAviFileWriter::create(path);
    ASSERT_NE(w, nullptr);
    // A block that starts with 00 00 01 F9 is accepted with 0 but gets no chunk of its own; it
    // waits for the next frame.
    auto extra = [](int n) {
        std::vector<uint8_t> e(size_t(n), 0x11);
        e[0] = 0; e[1] = 0; e[2] = 1; e[3] = 0xF9;
        return e;
    };
    ASSERT_EQ(feed(w, frame(KESSA_FRAME_KEY, 40), KESSA_FRAME_KEY), 0);
    EXPECT_EQ(feed(w, extra(60), KESSA_FRAME_VIDEO), 0);
    EXPECT_EQ(feed(w, extra(70), KESSA_FRAME_VIDEO), 0) << "130 pending bytes: both dropped";
    ASSERT_EQ(feed(w, frame(KESSA_FRAME_VIDEO, 20), KESSA_FRAME_VIDEO), 0);
    EXPECT_EQ(feed(w, extra(40), KESSA_FRAME_VIDEO), 0);
    ASSERT_EQ(feed(w, frame(KESSA_FRAME_VIDEO, 20), KESSA_FRAME_VIDEO), 0);
    uint8_t shortFrame[16] = {};
    EXPECT_EQ(CAviFileWriter::writeFrame(w, shortFrame, 16, infoOf(KESSA_FRAME_VIDEO)), -1);
    EXPECT_EQ(CAviFileWriter::writeFrame(nullptr, shortFrame, 16, infoOf(KESSA_FRAME_VIDEO)), -1);
    ASSERT_EQ(CAviFileWriter::finish(w), 0);
    const auto b = readFile(path);
    // The key chunk is its 40-byte payload with 8 bytes in front, so the second chunk starts at
    // 2104. Other video frames are stored without their head, which puts the third at 2104 + 8 +
    // 20 = 2132.
    const size_t second = 2048 + 8 + 48;
    EXPECT_EQ(id(b, second), "00dc");
    EXPECT_EQ(u32(b, second + 4), 20u) << "no prefix";
    const size_t third = second + 8 + 20;
    EXPECT_EQ(u32(b, third + 4), 60u) << "40 bytes of extra data in front";
    EXPECT_EQ(b[third + 8 + 3], 0xF9);
    fs::remove(path);
}

TEST(AviWriter, NoKeyFrameLeavesTheReservedBlock)
{
    const std::string path = tempDir() + "/nokey.avi";
    CAviFileWriter* w = CAviFileWriter::create(path);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(feed(w, frame(KESSA_FRAME_VIDEO, 20), KESSA_FRAME_VIDEO), -1);
    EXPECT_EQ(CAviFileWriter::finish(w), -1);
    // create() alone reserves the 2048 bytes before the first chunk, so the file exists at that
    // size although finish() reports -1.
    EXPECT_EQ(fs::file_size(path), 2048u);
    EXPECT_EQ(CAviFileWriter::finish(nullptr), -1);
    // The parent folder does not exist, and create() is expected to return null, not to make it.
    EXPECT_EQ(CAviFileWriter::create(tempDir() + "/missing/dir/x.avi"), nullptr);
    fs::remove(path);
}

TEST(AviWriter, AlawExpansionMatchesTheRecommendation)
{
    // Reference points of G.711 A-law decoding.
    const struct { uint8_t a; int16_t pcm; } cases[] = {
        {0xD5, 8}, {0x55, -8}, {0xAA, 32256}, {0x2A, -32256}, {0x80, 5504}, {0x00, -5504}};
    // The top bit set means positive, and the other bits are stored XORed with 0x55. 0x80 gives
    // segment 5 and step 5: (5 * 16 + 8 + 256) << 4 = 5504. n counts output bytes, 2 for one
    // sample.
    for (const auto& c : cases) {
        int16_t out = 0;
        int n = 0;
        EXPECT_EQ(alawToPcm16(&c.a, &out, 1, &n), 1);
        EXPECT_EQ(n, 2);
        EXPECT_EQ(out, c.pcm) << int(c.a);
    }
}

namespace {

struct Demuxed {
    int videoPackets = 0, audioPackets = 0;
    double durationSeconds = 0;
    bool hasAudio = false;
    bool opened = false;
};

Demuxed demux(const std::string& path)
{
    Demuxed d;
    AVFormatContext* fmt = nullptr;
    // On failure libavformat frees the context itself, so returning here leaks nothing and leaves
    // opened false.
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) != 0)
        return d;
    d.opened = avformat_find_stream_info(fmt, nullptr) >= 0;
    int video = -1, audio = -1;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            video = int(i);
        if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            audio = int(i);
    }
    d.hasAudio = audio >= 0;
    // The duration is in units of the stream's time base and stays 0 when there is no video stream
    // or no known length.
    if (video >= 0 && fmt->streams[video]->duration > 0)
        d.durationSeconds = double(fmt->streams[video]->duration) * av_q2d(fmt->streams[video]->time_base);
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == video)
            ++d.videoPackets;
        else if (pkt->stream_index == audio)
            ++d.audioPackets;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return d;
}

} // namespace

TEST(AviWriter, SimulatedCameraReadsBackWithEveryFrame)
{
    const int wanted = 50;
    const CameraFrames cam = captureCamera(wanted, "127.0.0.91");
    const std::string path = tempDir() + "/camera.avi";
    CAviFileWriter* w = CAviFileWriter::create(path);
    ASSERT_NE(w, nullptr);
    int audio = 0;
    for (const auto& [data, kind] : cam.frames) {
        const int r = feed(w, data, kind);
        // Audio sent before the first key frame is refused, so only accepted frames are compared
        // with the demuxed packets.
        if (r == 0 && kind == KESSA_FRAME_AUDIO)
            ++audio;
    }
    EXPECT_EQ(w->videoFrames(), uint32_t(wanted));
    ASSERT_EQ(CAviFileWriter::finish(w), 0);
    const Demuxed d = demux(path);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.videoPackets, wanted);
    EXPECT_TRUE(d.hasAudio);
    EXPECT_EQ(d.audioPackets, audio);
    EXPECT_GT(audio, 0);
    // 50 frames at 25 a second last 2.0 s; the tolerance is a little over one frame.
    EXPECT_NEAR(d.durationSeconds, wanted / 25.0, 0.05);
    fs::remove(path);
}

TEST(AviWriter, WriteFailureLeavesAPlayableFile)
{
    const int wanted = 50;
    // Captured before the fork: the child has only the calling thread, so it must work from frames
    // already in memory.
    const CameraFrames cam = captureCamera(wanted, "127.0.0.92");
    const std::string path = tempDir() + "/limited.avi";
    // A file-size limit in a child stands in for a full disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // child. The child leaves through _exit() so that it does not run the parent's exit handlers.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{40000, 40000};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        CAviFileWriter* w = CAviFileWriter::create(path);
        if (!w)
            ::_exit(200);
        int failedAt = -1;
        int i = 0;
        for (const auto& [data, kind] : cam.frames) {
            if (feed(w, data, kind) == CAviFileWriter::kWriteError) {
                failedAt = i;
                break;
            }
            ++i;
        }
        // The exit code carries the frame count to the parent; 50 fits in its 7 bits. 200 and 201
        // report a failed create() and a run without write error or with a failed finish(); both
        // are above wanted, so the parent's upper bound catches them.
        const uint32_t written = w->videoFrames();
        const int r = CAviFileWriter::finish(w);
        ::_exit(failedAt >= 0 && r == 0 ? int(written & 0x7F) : 201);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int written = WEXITSTATUS(status);
    ASSERT_GT(written, 0);
    ASSERT_LT(written, wanted) << "status " << written;
    const auto b = readFile(path);
    EXPECT_LE(b.size(), 40000u);
    EXPECT_EQ(id(b, 0), "RIFF");
    // After a write error finish() must still put the true frame total in the header, without the
    // frame that failed.
    EXPECT_EQ(u32(b, 48), uint32_t(written));
    const Demuxed d = demux(path);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.videoPackets, written) << "every complete frame";
    fs::remove(path);
}
