// Private frame header writers: header bytes for a table of frames, the
// file and memory forms, and the exported names of the core library.
#include "KessaClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// Checks the private frame header writers against fixed expected bytes, then reads one written
// header back through the parser. makeDesc and payloadOf build the inputs. The description holds
// only the payload's address, so the vector must outlive every call that uses the description. The
// table test runs the memory and file forms against one expectation, header followed by payload;
// the last test covers refused arguments.
KESSA_FRAME_DESC makeDesc(const std::vector<uint8_t>& payload, int y, int mo, int d, int h, int mi, int s,
                          int fps, int w, int ht)
{
    KESSA_FRAME_DESC desc{};
    desc.pData = reinterpret_cast<uintptr_t>(payload.data());
    desc.year = y; desc.month = mo; desc.day = d;
    desc.hour = h; desc.minute = mi; desc.second = s;
    desc.frameRate = fps;
    desc.width = uint16_t(w);
    desc.height = uint16_t(ht);
    return desc;
}

// payload is a byte count, not content, and head holds the header bytes alone. An empty head means
// the output is just the payload.
struct HeadCase {
    const char* name;
    int kind;
    int payload;
    int year, month, day, hour, minute, second, fps, width, height;
    std::vector<uint8_t> head;
};

const HeadCase kCases[] = {
    {"key 1080p", 0, 1000, 2017, 6, 24, 6, 4, 18, 25, 1920, 1080,
     {0x00, 0x00, 0x01, 0xFC, 0x02, 0x19, 0xF0, 0x87, 0x12, 0x61, 0xB0, 0x45, 0xE8, 0x03, 0x00, 0x00}},
    {"key 2560 wide", 0, 16, 2000, 1, 1, 0, 0, 0, 30, 2560, 1440,
     {0x00, 0x00, 0x01, 0xFC, 0x12, 0x1E, 0x40, 0xB4, 0x00, 0x00, 0x42, 0x00, 0x10, 0x00, 0x00, 0x00}},
    {"key year wraps modulo 64", 0, 1, 2064, 1, 1, 0, 0, 0, 25, 8, 8,
     {0x00, 0x00, 0x01, 0xFC, 0x02, 0x19, 0x01, 0x01, 0x00, 0x00, 0x42, 0x00, 0x01, 0x00, 0x00, 0x00}},
    {"other video", 1, 70000, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     {0x00, 0x00, 0x01, 0xFD, 0x70, 0x11, 0x01, 0x00}},
    {"audio 320", 2, 320, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     {0x00, 0x00, 0x01, 0xFA, 0x0E, 0x02, 0x40, 0x01}},
    {"kind 3 no header", 3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}},
};

std::vector<uint8_t> payloadOf(int n)
{
    std::vector<uint8_t> p(static_cast<size_t>(n));
    // Since 7 is odd, 256 consecutive bytes are all different, so a shifted or cut copy shows up.
    // The cast wraps: i = 37 gives 262, stored as 6.
    for (int i = 0; i < n; ++i)
        p[size_t(i)] = uint8_t(i * 7 + 3);
    return p;
}

TEST(PrivateHead, MemoryAndFileWritersMatchTheTable)
{
    for (const HeadCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> payload = payloadOf(c.payload);
        KESSA_FRAME_DESC desc = makeDesc(payload, c.year, c.month, c.day, c.hour, c.minute, c.second,
                                         c.fps, c.width, c.height);
        std::vector<uint8_t> expect = c.head;
        expect.insert(expect.end(), payload.begin(), payload.end());

        // The 16 extra bytes leave room for the longest header in the table.
        std::vector<uint8_t> mem(payload.size() + 16, 0xEE);
        ASSERT_EQ(AddPrivateHead1(&desc, mem.data(), c.kind, c.payload), 1);
        // Only the expected length is compared, as shorter headers leave a tail: "audio 320" fills
        // 8 + 320 = 328 of 336 bytes.
        EXPECT_EQ(std::vector<uint8_t>(mem.begin(), mem.begin() + long(expect.size())), expect);

        FILE* f = tmpfile();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(AddPrivateHead(&desc, c.kind, c.payload, f), 1);
        // The position after writing is the number of bytes written, 16 + 1000 = 1016 for "key
        // 1080p", so it must be taken before rewind.
        std::vector<uint8_t> got(size_t(ftell(f)));
        rewind(f);
        ASSERT_EQ(fread(got.data(), 1, got.size(), f), got.size());
        fclose(f);
        EXPECT_EQ(got, expect);
    }
}

TEST(PrivateHead, ParserReadsBackWhatTheWriterWrote)
{
    const std::vector<uint8_t> payload = payloadOf(1000);
    KESSA_FRAME_DESC desc = makeDesc(payload, 2017, 6, 24, 6, 4, 18, 25, 1920, 1080);
    uint8_t head[16];
    ASSERT_EQ(kessa::writePrivateHead(desc, KESSA_FRAME_KEY, 1000, head), 16u);
    kessa::PrivateHeadInfo info;
    ASSERT_TRUE(kessa::parsePrivateHead(head, sizeof head, &info));
    EXPECT_EQ(info.kind, KESSA_FRAME_KEY);
    EXPECT_EQ(info.payloadLength, 1000u);
    EXPECT_EQ(info.width, 1920);
    EXPECT_EQ(info.height, 1080);
    EXPECT_EQ(info.frameRate, 25);
    EXPECT_EQ(info.year, 2017);
    EXPECT_EQ(info.month, 6);
    EXPECT_EQ(info.day, 24);
    EXPECT_EQ(info.hour, 6);
    EXPECT_EQ(info.minute, 4);
    EXPECT_EQ(info.second, 18);
    // The same valid bytes are refused when only 12 of the 16 are offered.
    EXPECT_FALSE(kessa::parsePrivateHead(head, 12, &info)) << "short key header";
    // Starts with the same three bytes as the table's headers, so the refusal must come from what
    // follows them.
    const uint8_t junk[8] = {0, 0, 1, 0x67, 0, 0, 0, 0};
    EXPECT_FALSE(kessa::parsePrivateHead(junk, sizeof junk, &info));
}

TEST(PrivateHead, MissingTargetOrDescriptionWritesNothing)
{
    const std::vector<uint8_t> payload = payloadOf(8);
    KESSA_FRAME_DESC desc = makeDesc(payload, 2020, 1, 1, 0, 0, 0, 25, 64, 64);
    // A missing target gives -2; a missing description or negative length gives -1.
    EXPECT_EQ(AddPrivateHead(&desc, 0, 8, nullptr), -2);
    EXPECT_EQ(AddPrivateHead1(&desc, nullptr, 0, 8), -2);
    std::vector<uint8_t> mem(32, 0xEE);
    EXPECT_EQ(AddPrivateHead1(nullptr, mem.data(), 0, 8), -1);
    EXPECT_EQ(AddPrivateHead1(&desc, mem.data(), 0, -1), -1);
    // The untouched filler proves that both refused calls returned before writing.
    EXPECT_EQ(mem, std::vector<uint8_t>(32, 0xEE));
}

} // namespace
