// A QR code symbol (model 2, versions 1-40, levels L M Q H) from 8-bit text.
// Plain C++: no allocation, no Qt; one object serves one call at a time and
// can be reused. The caller draws the modules.
#pragma once

#include <cstdint>

class CQrEncoder
{
public:
    static constexpr int kMaxSize = 177;
    static constexpr int kMaxBits = 23648;       // version 40, level L
    static constexpr int kMaxDataBytes = 2956;
    static constexpr int kMaxCodewords = 3706;
    static constexpr int kMaxTextLength = 7089;   // digits at version 40, level L

    CQrEncoder() {}
    ~CQrEncoder() {}

    // level 0 L, 1 M, 2 Q, 3 H; version 0 the smallest that holds the text,
    // else 1-40; maskNo -1 the best, else 0-7; length < 1: up to the first
    // zero byte. False for bad arguments, a null or empty text, or a text
    // that does not fit; then version and symbolSize are 0, modules light.
    bool encodeData(int level, int version, bool autoExtend, int maskNo, const char* text, int length);

    // The penalty of the symbol as it stands in modules (tests score crafted
    // matrices with it).
    int penalty() const;

    int32_t level = 0;
    int32_t version = 0;
    int32_t maskNo = 0;
    int32_t symbolSize = 0;
    uint8_t modules[kMaxSize * kMaxSize] = {};   // column x, row y: x * 177 + y; 1 dark

    // The modes of the segments the last call chose (tests read them).
    enum Mode : uint8_t { Numeric = 0, Alphanumeric = 1, Byte = 2, Kanji = 3 };
    int segmentCount() const { return m_segCount; }
    Mode segmentMode(int i) const { return Mode(m_segMode[i]); }
    int segmentLength(int i) const { return m_segLen[i]; }
    // The final codeword sequence of the last success (data, then error correction).
    const uint8_t* codewords() const { return m_codewords; }

private:
    void fail();
    int classOf(const uint8_t* text, int length, int at, int* width) const;
    bool buildSegments(const uint8_t* text, int length, int group);
    int cost(int mode, int length, int group) const;
    int segCost(int i, int group) const { return cost(m_segMode[i], m_segLen[i], group); }
    void joinInto(int from, int into);
    bool buildStream(const uint8_t* text, int group);
    void append(uint32_t value, int bits);
    void finishCodewords(int dataCodewords);
    void interleave();
    void drawFunctionPatterns();
    void setFunction(int x, int y, bool dark);
    bool isFunction(int x, int y) const { return (m_function[(x * kMaxSize + y) >> 3] >> ((x * kMaxSize + y) & 7)) & 1; }
    void drawCodewords();
    void applyMask(int mask);
    void drawFormat(int mask);
    bool dark(int x, int y) const { return modules[x * kMaxSize + y] != 0; }

    // Work areas, all inside the object.
    uint8_t m_bits[kMaxDataBytes] = {};
    int32_t m_bitLength = 0;
    uint8_t m_segMode[kMaxDataBytes] = {};
    uint16_t m_segLen[kMaxDataBytes] = {};
    int32_t m_segCount = 0;
    uint8_t m_codewords[kMaxCodewords] = {};
    uint8_t m_rsWork[153] = {};
    uint8_t m_function[(kMaxSize * kMaxSize + 7) / 8] = {};
};
