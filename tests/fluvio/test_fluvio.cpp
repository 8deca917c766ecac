// The frame parser against streams built with the private header writers.
#include "MediaSupport.h"

#include "Fluvio.h"

#include <gtest/gtest.h>

#include <random>

using namespace media_test;

namespace {

// The expected side of the comparison. A parsed frame must return these bytes whole, header
// included, so bytes holds what privateFrame wrote and not just the payload.
struct Written {
    std::vector<uint8_t> bytes; // header and payload
    int kind, subKind, codec;
};

// A mixed stream: key and other video (H.264 or H.265), audio, extra data.
std::vector<Written> mixedFrames(std::mt19937 &rng, bool hevc)
{
    // Both clips are encoded on the first call and kept, so the later rounds pay nothing for
    // encoding.
    static const auto avc = encode(false, 176, 144, 12, 25, 6);
    static const auto hev = encode(true, 176, 144, 12, 25, 6);
    const auto &video = hevc ? hev : avc;
    std::vector<Written> out;
    for (const auto &v : video) {
        // The first argument of privateFrame picks the frame type: 0 key video, 1 other video, 2
        // audio, 3 extra data. Size and time are passed for both video types, but the test checks
        // them on key frames only.
        out.push_back({privateFrame(v.key ? 0 : 1, v.data, 176, 144, 25, timeWord(2022, 5, 6, 7, 8, 9)),
                       FLUVIO_KIND_VIDEO, v.key ? FLUVIO_SUBKIND_KEY : FLUVIO_SUBKIND_OTHER,
                       hevc ? FLUVIO_CODEC_H265 : FLUVIO_CODEC_H264});
        // All choices come from the caller's seeded generator, so a failing round repeats exactly.
        // An added or removed draw changes every stream after it.
        if (rng() % 2) {
            std::vector<uint8_t> audio(320);
            for (auto &b : audio)
                b = uint8_t(rng()); // start-code look-alikes included
            out.push_back({privateFrame(2, audio), FLUVIO_KIND_AUDIO, 0, 14});
        }
        // The size draw may give 0, so a frame without payload can occur in the stream.
        if (rng() % 5 == 0)
            out.push_back({privateFrame(3, std::vector<uint8_t>(rng() % 40, 0x5A)), FLUVIO_KIND_OTHER, 0, 0});
    }
    return out;
}

} // namespace

TEST(Fluvio, SplitsRandomChunksIntoExactlyTheFramesWritten)
{
    std::mt19937 rng(1234);
    // Even rounds use H.264, odd ones H.265. Rounds 0 to 9 feed 1 to 7 bytes at a time, which cuts
    // through headers; the later ones feed up to 5000, so one chunk can complete several frames.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const auto frames = mixedFrames(rng, round % 2 == 1);
        std::vector<uint8_t> stream;
        for (const auto &f : frames)
            stream.insert(stream.end(), f.bytes.begin(), f.bytes.end());
        FLUVIO_HANDLE h = Fluvio_Create(nullptr, 1024000);
        ASSERT_NE(h, nullptr);
        size_t next = 0;
        for (size_t pos = 0; pos < stream.size();) {
            // The added 1 keeps n above zero, otherwise pos would not advance and the loop could
            // stall. The minimum stops the last chunk at the end of the stream.
            const size_t n = std::min<size_t>(stream.size() - pos, 1 + rng() % (round < 10 ? 7 : 5000));
            ASSERT_TRUE(Fluvio_InputData(h, stream.data() + pos, uint32_t(n)));
            pos += n;
            // Drained after each chunk, since a chunk may complete no frame, one or several.
            while (const FLUVIO_FRAME *f = Fluvio_GetFrame(h)) {
                ASSERT_LT(next, frames.size());
                const Written &w = frames[next++];
                ASSERT_EQ(std::vector<uint8_t>(f->data, f->data + f->length), w.bytes);
                EXPECT_TRUE(f->valid);
                EXPECT_EQ(f->kind, w.kind);
                EXPECT_EQ(f->subKind, w.subKind);
                EXPECT_EQ(f->codec, w.codec);
                if (f->kind == FLUVIO_KIND_AUDIO) {
                    EXPECT_EQ(f->audioBits, 16);
                    EXPECT_EQ(f->audioSampleRate, 8000);
                }
                if (f->kind == FLUVIO_KIND_VIDEO && f->subKind == FLUVIO_SUBKIND_KEY) {
                    EXPECT_EQ(f->width, 176);
                    EXPECT_EQ(f->headerLength, 16u);
                    EXPECT_EQ(f->timeWord, timeWord(2022, 5, 6, 7, 8, 9));
                }
            }
        }
        // The loop only proves that delivered frames match in order; this catches frames that
        // never came out.
        EXPECT_EQ(next, frames.size());
        Fluvio_Destroy(h);
    }
}

TEST(Fluvio, GarbageIsSkippedAndMarksTheNextFrameNotValid)
{
    const auto a = privateFrame(1, std::vector<uint8_t>(100, 1));
    const auto b = privateFrame(1, std::vector<uint8_t>(50, 2));
    struct Case { const char *name; std::vector<uint8_t> junk; };
    // A header that claims more than the buffer holds is junk as well.
    const std::vector<uint8_t> huge = {0, 0, 1, 0xFD, 0xFF, 0xFF, 0xFF, 0x7F};
    // The first junk contains 0 0 1 followed by 0x65, so the three start bytes alone must not pass
    // for a frame.
    for (const Case &c : {Case{"bytes", {9, 9, 0, 0, 1, 0x65, 7}}, Case{"oversized header", huge}}) {
        SCOPED_TRACE(c.name);
        FLUVIO_HANDLE h = Fluvio_Create(nullptr, 4096);
        std::vector<uint8_t> s = a;
        s.insert(s.end(), c.junk.begin(), c.junk.end());
        s.insert(s.end(), b.begin(), b.end());
        s.insert(s.end(), a.begin(), a.end());
        ASSERT_TRUE(Fluvio_InputData(h, s.data(), uint32_t(s.size())));
        std::vector<std::pair<uint32_t, int>> got;
        while (const FLUVIO_FRAME *f = Fluvio_GetFrame(h))
            got.emplace_back(f->length, f->valid);
        // Type 1 frames carry 8 header bytes: 100 + 8 = 108 and 50 + 8 = 58. Only the frame right
        // after the junk is marked 0; the one behind it is valid again.
        EXPECT_EQ(got, (std::vector<std::pair<uint32_t, int>>{{108, 1}, {58, 0}, {108, 1}}));
        Fluvio_Destroy(h);
    }
}

TEST(Fluvio, BoundsAndBadArguments)
{
    // The size is the one the split test creates with, so the refusal here is due to the non-null
    // first argument alone.
    EXPECT_EQ(Fluvio_Create(reinterpret_cast<void *>(1), 1024000), nullptr);
    EXPECT_EQ(Fluvio_Create(nullptr, 10), nullptr);
    EXPECT_EQ(Fluvio_GetFrame(nullptr), nullptr);
    EXPECT_FALSE(Fluvio_InputData(nullptr, nullptr, 1));
    FLUVIO_HANDLE h = Fluvio_Create(nullptr, 2048);
    std::vector<uint8_t> big(4096, 0);
    EXPECT_FALSE(Fluvio_InputData(h, big.data(), uint32_t(big.size()))) << "larger than the buffer";
    // A partial frame that cannot complete is dropped, the parser goes on.
    const auto partial = privateFrame(1, std::vector<uint8_t>(2000, 3));
    // The partial frame is 2008 bytes long, of which 1500 arrive. Adding the next 908 would make
    // 2408, more than the 2048 of the buffer, so the old bytes have to give way.
    ASSERT_TRUE(Fluvio_InputData(h, partial.data(), 1500));
    const auto whole = privateFrame(1, std::vector<uint8_t>(900, 4));
    ASSERT_TRUE(Fluvio_InputData(h, whole.data(), uint32_t(whole.size())));
    const FLUVIO_FRAME *f = Fluvio_GetFrame(h);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->length, whole.size());
    // Dropped input marks the next frame in the same way as junk does.
    EXPECT_FALSE(f->valid);
    // The frame stays readable while more input arrives.
    const std::vector<uint8_t> copy(f->data, f->data + f->length);
    // No GetFrame call comes in between, so f must still point to the same bytes after this input.
    ASSERT_TRUE(Fluvio_InputData(h, whole.data(), uint32_t(whole.size())));
    EXPECT_EQ(std::vector<uint8_t>(f->data, f->data + f->length), copy);
    Fluvio_Destroy(h);
    Fluvio_Destroy(nullptr);
}
