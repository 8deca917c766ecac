// G.711 encoders against the reference formulas of the recommendation, for
// every 16-bit input.
#include "media/G711Encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace kessa;

namespace {

// Builds reference G.711 codes with plain arithmetic and compares them with what pcm16ToAlaw and
// pcm16ToUlaw write, sample by sample. Each code is also decoded again and must land within one
// quantiser step of its input, which checks the reference formulas themselves. Both formulas take
// the magnitude from this helper, which maps -32768 to 32767 because +32768 has no 16-bit form. A
// table of short buffers covers byte counts and signs at the edges.
int magnitudeOf(int x) { return x == -32768 ? 32767 : (x < 0 ? -x : x); }

// A-law of the 13-bit value: segment end points 31, 63, ..., 4095.
uint8_t referenceAlaw(int x)
{
    static const int segEnd[8] = {31, 63, 127, 255, 511, 1023, 2047, 4095};
    // The magnitude is at most 32767, so m is at most 4095 and the search below stops inside the
    // table. For x = 1000, m is 125, seg is 2, quant is 15, and 0x2F ^ 0xD5 gives 0xFA.
    const int m = magnitudeOf(x) >> 3;
    int seg = 0;
    while (m > segEnd[seg])
        ++seg;
    // Segments 0 and 1 share one step size, so both shift by 1.
    const int quant = seg < 2 ? (m >> 1) & 0x0F : (m >> seg) & 0x0F;
    const int code = (seg << 4) | quant;
    return static_cast<uint8_t>(code ^ (x < 0 ? 0x55 : 0xD5));
}

// mu-law of the biased magnitude, clipped at 32635.
uint8_t referenceUlaw(int x)
{
    static const int segEnd[8] = {0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF};
    int m = magnitudeOf(x);
    if (m > 32635)
        m = 32635;
    // After clipping, the largest sum is 32635 + 132 = 32767, the last end point. For x = 1000 the
    // sum is 1132, which gives seg 3, low bits 1 and the code 0x31 ^ 0xFF = 0xCE.
    m += 0x84;
    int seg = 0;
    while (m > segEnd[seg])
        ++seg;
    const int code = (seg << 4) | ((m >> (seg + 3)) & 0x0F);
    return static_cast<uint8_t>(code ^ (x < 0 ? 0x7F : 0xFF));
}

// Decoders of the recommendation: every code decodes to a level of the
// input's own segment, so the round trip error stays within one step.
int decodeAlaw(uint8_t a)
{
    // Undoes the bit toggling; bit 7 then stands for a positive sample. 0xFA becomes 0xAF and
    // decodes to (240 + 264) << 1 = 1008, which is 8 away from 1000.
    a ^= 0x55;
    int t = (a & 0x0F) << 4;
    const int seg = (a & 0x70) >> 4;
    if (seg == 0)
        t += 8;
    else
        t = (t + 0x108) << (seg - 1);
    return (a & 0x80) ? t : -t;
}

int decodeUlaw(uint8_t u)
{
    // After the inversion bit 7 marks a negative sample, the opposite of decodeAlaw. 0xCE decodes
    // to (140 << 3) - 132 = 988.
    u = ~u;
    int t = ((u & 0x0F) << 3) + 0x84;
    t <<= (u & 0x70) >> 4;
    return (u & 0x80) ? (0x84 - t) : (t - 0x84);
}

struct AllInputs {
    std::vector<int16_t> samples;
    AllInputs()
    {
        // The counter is an int because an int16_t could never exceed 32767 and end the loop.
        for (int x = -32768; x <= 32767; ++x)
            samples.push_back(static_cast<int16_t>(x));
    }
};

} // namespace

TEST(G711, AlawMatchesReferenceForEveryInput)
{
    AllInputs in;
    std::vector<uint8_t> out(in.samples.size());
    int length = -1;
    EXPECT_EQ(1, pcm16ToAlaw(in.samples.data(), out.data(), int(in.samples.size() * 2), &length));
    ASSERT_EQ(65536, length);
    for (size_t i = 0; i < in.samples.size(); ++i) {
        const int x = in.samples[i];
        ASSERT_EQ(referenceAlaw(x), out[i]) << "sample " << x;
        const int mag = magnitudeOf(x);
        // The step is a sixteenth of the magnitude's highest power of two: 1000 lies above 512, so
        // 32. Below 256 it is fixed at 16, which also keeps zero away from __builtin_clz, whose
        // result is undefined there.
        const int step = mag < 256 ? 16 : 1 << (31 - __builtin_clz(unsigned(mag)) - 4);
        ASSERT_LE(std::abs(decodeAlaw(out[i]) - (x < 0 ? -magnitudeOf(x) : x)), step) << "sample " << x;
    }
}

TEST(G711, UlawMatchesReferenceForEveryInput)
{
    AllInputs in;
    std::vector<uint8_t> out(in.samples.size());
    int length = -1;
    EXPECT_EQ(1, pcm16ToUlaw(in.samples.data(), out.data(), int(in.samples.size() * 2), &length));
    ASSERT_EQ(65536, length);
    for (size_t i = 0; i < in.samples.size(); ++i) {
        const int x = in.samples[i];
        ASSERT_EQ(referenceUlaw(x), out[i]) << "sample " << x;
        const int m = std::min(magnitudeOf(x), 32635) + 0x84;
        const int step = 1 << (31 - __builtin_clz(unsigned(m)) - 4);
        // Inputs beyond the clip level are compared with 32635, since the code cannot carry more.
        ASSERT_LE(std::abs(decodeUlaw(out[i]) - (x < 0 ? -std::min(magnitudeOf(x), 32635) : std::min(x, 32635))), step)
            << "sample " << x;
    }
}

TEST(G711, EdgeCases)
{
    struct Case {
        const char* name;
        std::vector<int16_t> in;
        int bytes;
        uint8_t alaw0, ulaw0;
        int outLength;
    };
    const std::vector<Case> cases = {
        {"silence", std::vector<int16_t>(321, 0), 642, 0xD5, 0xFF, 321},
        {"odd byte count keeps whole samples", std::vector<int16_t>(321, 0), 641, 0xD5, 0xFF, 320},
        {"most negative like -32767", {-32768}, 2, referenceAlaw(-32767), referenceUlaw(-32767), 1},
        {"small negative", {-3}, 2, 0x55, 0x7F, 1},
        {"no bytes", {0}, 0, 0, 0, 0},
        {"negative byte count", {0}, -4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // One spare zero byte follows the samples, so a code written past the end shows up. It
        // also explains the zeros expected when no sample is converted.
        std::vector<uint8_t> a(c.in.size() + 1, 0), u(c.in.size() + 1, 0);
        int la = -1, lu = -1;
        EXPECT_EQ(1, pcm16ToAlaw(c.in.data(), a.data(), c.bytes, &la)) << c.name;
        EXPECT_EQ(1, pcm16ToUlaw(c.in.data(), u.data(), c.bytes, &lu)) << c.name;
        EXPECT_EQ(c.outLength, la) << c.name;
        EXPECT_EQ(c.outLength, lu) << c.name;
        EXPECT_EQ(c.alaw0, a[0]) << c.name;
        EXPECT_EQ(c.ulaw0, u[0]) << c.name;
        for (int i = 0; i < c.outLength; ++i) {
            EXPECT_EQ(a[0], a[i]) << c.name;
            EXPECT_EQ(u[0], u[i]) << c.name;
        }
        EXPECT_EQ(0, a[c.outLength]) << c.name << ": wrote past the samples";
    }
}
