/*
 * Turns 16-bit PCM samples into one-byte A-law or mu-law codes by looking each magnitude up in a
 * table built at compile time and clearing bit 7 for negative samples.
 */
#include "media/G711Encoder.h"

#include <array>
#include <cstddef>

namespace kessa {

namespace {

// Segment of a value: the number of bits above the first 'base' bits.
constexpr int segmentOf(int value, int base)
{
    int seg = 0;
    while (seg < 7 && (value >> (base + seg)) > 0)
        ++seg;
    return seg;
}

// A-law code (bit 7 set, even bits inverted) of magnitude index * 16.
constexpr uint8_t alawCode(int index)
{
    // Sample 1000 has index 62, so m is 124, the segment 2 and the step 15: 0x2F, or 0xFA after
    // the XOR.
    const int m = index << 1;                     // 12-bit magnitude, last bit dropped
    const int seg = segmentOf(m, 5);
    const int quant = seg == 0 ? (m >> 1) : (m >> seg);
    return static_cast<uint8_t>(((seg << 4) | (quant & 0x0F)) ^ 0xD5);
}

// mu-law code (bit 7 set, bits inverted) of magnitude 4 + index * 8.
constexpr uint8_t ulawCode(int index)
{
    int m = 4 + index * 8;
    // Without this cap the top index 4095 would reach 32896 after the 132 is added, and its step
    // would wrap from 15 to 0.
    if (m > 32635)
        m = 32635;
    m += 132;
    const int seg = segmentOf(m, 8);
    const int quant = (m >> (seg + 3)) & 0x0F;
    return static_cast<uint8_t>(((seg << 4) | quant) ^ 0xFF);
}

template <std::size_t N, typename F>
constexpr std::array<uint8_t, N> makeTable(F code)
{
    std::array<uint8_t, N> table{};
    for (std::size_t i = 0; i < N; ++i)
        table[i] = code(static_cast<int>(i));
    return table;
}

constexpr auto kAlaw = makeTable<2048>(alawCode);
constexpr auto kUlaw = makeTable<4096>(ulawCode);

inline int magnitude(int16_t sample)
{
    // Taken as 32768, the lowest sample would index kAlaw at 2048, one past its end.
    return sample == INT16_MIN ? 32767 : (sample < 0 ? -sample : sample);
}

int sampleCount(int inputBytes)
{
    return inputBytes > 0 ? inputBytes / 2 : 0;
}

} // namespace

int pcm16ToAlaw(const int16_t* samples, uint8_t* output, int inputBytes, int* outLength)
{
    // Null buffers or fewer than two bytes give a length of 0, and an odd last byte is dropped;
    // the return value is 1 in all cases.
    const int n = (samples && output) ? sampleCount(inputBytes) : 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t code = kAlaw[magnitude(samples[i]) >> 4];
        output[i] = samples[i] < 0 ? static_cast<uint8_t>(code & 0x7F) : code;
    }
    if (outLength)
        *outLength = n;
    return 1;
}

int pcm16ToUlaw(const int16_t* samples, uint8_t* output, int inputBytes, int* outLength)
{
    const int n = (samples && output) ? sampleCount(inputBytes) : 0;
    for (int i = 0; i < n; ++i) {
        const int m = magnitude(samples[i]);
        // Magnitudes below 4 lie under the table's first entry. Sample 1000 has index 124 and code
        // 0xCE; -1000 gives 0x4E.
        const uint8_t code = m < 4 ? 0xFF : kUlaw[(m - 4) >> 3];
        output[i] = samples[i] < 0 ? static_cast<uint8_t>(code & 0x7F) : code;
    }
    if (outLength)
        *outLength = n;
    return 1;
}

} // namespace kessa
