/*
 * Turns a byte text into a QR symbol of version 1 to 40. encodeData drives the steps:
 * buildSegments splits the text into modes, buildStream writes the bits, finishCodewords pads
 * them, interleave adds error correction, and the draw methods place everything in modules before
 * a mask is chosen. The steps pass data through members and depend on their order: level, version
 * and symbolSize must be set before interleaving and drawing. Every failure goes through fail(),
 * which leaves an empty symbol of size 0.
 */
#include "CQrEncoder.h"

#include <cstring>

#include "CQrEncoderTables.h"

namespace {

// Character count widths by group (versions 1-9, 10-26, 27-40) and mode.
const int kCountBits[3][4] = {{10, 9, 8, 8}, {12, 11, 16, 10}, {14, 13, 16, 12}};
// The count widths change at these limits, so a bit stream built for one group is valid only for
// versions of that group.
const int kGroupFirst[3] = {1, 10, 27};
const int kGroupLast[3] = {9, 26, 40};
// Indexed by mode like the columns of kCountBits, so the mode constants must keep the order
// numeric, alphanumeric, byte, kanji.
const uint32_t kModeIndicator[4] = {0x1, 0x2, 0x4, 0x8};
// Level bits of the format information: L 01, M 00, Q 11, H 10.
const int kLevelBits[4] = {1, 0, 3, 2};

int groupOf(int version) { return version <= 9 ? 0 : version <= 26 ? 1 : 2; }

bool isAlnum(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '$' || c == '%' || c == '*' ||
           c == '+' || c == '-' || c == '.' || c == '/' || c == ':';
}

// Expects a character that isAlnum accepts; others would come out as 44. The 45 values make a pair
// at most 44 * 45 + 44 = 2024, which fits the 11 bits used for it.
int alnumValue(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    switch (c) {
    case ' ': return 36;
    case '$': return 37;
    case '%': return 38;
    case '*': return 39;
    case '+': return 40;
    case '-': return 41;
    case '.': return 42;
    case '/': return 43;
    default: return 44;   // ':'
    }
}

// True where the mask inverts a module, with x as the column and y as the row. The products are
// taken before the remainders, as in (x * y) % 2.
bool maskBit(int mask, int x, int y)
{
    switch (mask) {
    case 0: return (x + y) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (x + y) % 3 == 0;
    case 4: return (x / 3 + y / 2) % 2 == 0;
    case 5: return x * y % 2 + x * y % 3 == 0;
    case 6: return (x * y % 2 + x * y % 3) % 2 == 0;
    default: return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
}

}   // namespace

// Callers recognise a failure by version and symbolSize being 0 as well as by the return value of
// encodeData.
void CQrEncoder::fail()
{
    version = 0;
    symbolSize = 0;
    std::memset(modules, 0, sizeof modules);
}

// Gives the mode of the character at one position and its width in bytes. Pairs are read as Shift
// JIS: 0x82 0xA0 is one kanji of width 2, while a lead byte at the very end of the text is a plain
// byte.
int CQrEncoder::classOf(const uint8_t* text, int length, int at, int* width) const
{
    *width = 1;
    const uint8_t b1 = text[at];
    if (at + 1 < length) {
        const uint8_t b2 = text[at + 1];
        const bool lead = (b1 >= 0x81 && b1 <= 0x9F) || (b1 >= 0xE0 && b1 <= 0xEB);
        bool kanji = lead && b2 >= 0x40;
        if (kanji && b1 == 0x9F && b2 > 0xFC)
            kanji = false;
        if (kanji && b1 == 0xEB && b2 > 0xBF)
            kanji = false;
        if (kanji) {
            *width = 2;
            return Kanji;
        }
    }
    // Digits are tested first, because isAlnum accepts them too.
    if (b1 >= '0' && b1 <= '9')
        return Numeric;
    if (isAlnum(b1))
        return Alphanumeric;
    return Byte;
}

// Bits a segment of n bytes takes, header included. Eight digits in group 0 cost 4 + 10 + 20 + 7 =
// 41: two groups of three at 10 bits and a pair at 7. For kanji n counts bytes, hence n / 2
// characters.
int CQrEncoder::cost(int mode, int n, int group) const
{
    const int w = kCountBits[group][mode];
    switch (mode) {
    case Numeric: return 4 + w + 10 * (n / 3) + (n % 3 == 1 ? 4 : n % 3 == 2 ? 7 : 0);
    case Alphanumeric: return 4 + w + 11 * (n / 2) + 6 * (n % 2);
    case Byte: return 4 + w + 8 * n;
    default: return 4 + w + 13 * (n / 2);
    }
}

// Merges two adjacent segments and closes the gap. Segments hold no text position, only lengths in
// text order, so joining ones that are not neighbours would assign the wrong bytes. The mode of
// "into" stays; the caller changes it where needed.
void CQrEncoder::joinInto(int from, int into)
{
    m_segLen[into] = uint16_t(m_segLen[into] + m_segLen[from]);
    for (int k = from; k + 1 < m_segCount; ++k) {
        m_segMode[k] = m_segMode[k + 1];
        m_segLen[k] = m_segLen[k + 1];
    }
    --m_segCount;
}

// Splits the text into runs of one mode, then merges neighbours where one header less saves more
// than the denser mode does. The outcome depends on g, since the header widths do.
bool CQrEncoder::buildSegments(const uint8_t* text, int length, int g)
{
    m_segCount = 0;
    for (int i = 0; i < length;) {
        int width = 1;
        const int c = classOf(text, length, i, &width);
        if (m_segCount > 0 && m_segMode[m_segCount - 1] == c) {
            m_segLen[m_segCount - 1] = uint16_t(m_segLen[m_segCount - 1] + width);
        } else {
            // Every segment costs at least 16 bits: this many never fit.
            if (m_segCount == kMaxDataBytes)
                return false;
            m_segMode[m_segCount] = uint8_t(c);
            m_segLen[m_segCount] = uint16_t(width);
            ++m_segCount;
        }
        i += width;
    }

    // Numeric next to alphanumeric: one alphanumeric segment, or into a byte neighbour.
    for (int i = 0; i < m_segCount - 1;) {
        const int a = m_segMode[i], b = m_segMode[i + 1];
        if (!((a == Numeric && b == Alphanumeric) || (a == Alphanumeric && b == Numeric))) {
            ++i;
            continue;
        }
        // "A" next to "1" in group 0 costs 19 + 18 = 37 bits apart and 24 joined, so they merge.
        // Twenty digits next to "A" cost 81 + 19 = 100 apart and 129 joined, so they stay.
        const int joined = cost(Alphanumeric, m_segLen[i] + m_segLen[i + 1], g);
        if (joined >= segCost(i, g) + segCost(i + 1, g)) {
            ++i;
            continue;
        }
        // Zero marks an option that is not available or not better; a real cost includes the
        // header and is never 0. Left adds segment i to the byte segment before the pair, right
        // adds segment i + 1 to the one behind it.
        int left = 0, right = 0;
        if (i >= 1 && m_segMode[i - 1] == Byte) {
            const int l = cost(Byte, m_segLen[i - 1] + m_segLen[i], g) + segCost(i + 1, g);
            if (l <= cost(Byte, m_segLen[i - 1], g) + joined)
                left = l;
        }
        if (i + 2 < m_segCount && m_segMode[i + 2] == Byte) {
            const int r = segCost(i, g) + cost(Byte, m_segLen[i + 1] + m_segLen[i + 2], g);
            if (r <= cost(Byte, m_segLen[i + 2], g) + joined)
                right = r;
        }
        if (left == 0 && right == 0) {
            // Joins run from right to left so that the lower indexes still hold. Alphanumeric
            // neighbours on both sides are taken in as well, which keeps equal modes from standing
            // next to each other. i does not advance after a join, but the loop ends because each
            // join lowers m_segCount.
            if (i + 2 < m_segCount && m_segMode[i + 2] == Alphanumeric)
                joinInto(i + 2, i + 1);
            joinInto(i + 1, i);
            m_segMode[i] = Alphanumeric;
            if (i >= 1 && m_segMode[i - 1] == Alphanumeric)
                joinInto(i, i - 1);
        } else if (left != 0 && (right == 0 || left < right)) {
            joinInto(i, i - 1);
        } else {
            joinInto(i + 2, i + 1);
            // joinInto kept the mode of the digits or letters, but the merged segment now contains
            // bytes.
            m_segMode[i + 1] = Byte;
        }
    }

    // Short segments between others go into byte mode when that is shorter.
    const int byteHeader = 4 + kCountBits[g][Byte];
    for (int j = 0; j < m_segCount - 1;) {
        const int apart = segCost(j, g) + segCost(j + 1, g);
        int joined = cost(Byte, m_segLen[j] + m_segLen[j + 1], g);
        // A byte neighbour already pays for a header that the joined part can share. In group 0
        // that is 4 + 8 = 12 bits less for each such side.
        if (j >= 1 && m_segMode[j - 1] == Byte)
            joined -= byteHeader;
        if (j + 2 < m_segCount && m_segMode[j + 2] == Byte)
            joined -= byteHeader;
        if (joined >= apart) {
            ++j;
            continue;
        }
        if (j >= 1 && m_segMode[j - 1] == Byte) {
            joinInto(j, j - 1);
            // The pair has moved down by one, so j follows it and j + 1 and j + 2 again mean the
            // same segments as before.
            --j;
        }
        if (j + 2 < m_segCount && m_segMode[j + 2] == Byte)
            joinInto(j + 2, j + 1);
        joinInto(j + 1, j);
        m_segMode[j] = Byte;
        // The longer byte segment may now make a join with the one before it worthwhile, so that
        // pair is tried again.
        if (j >= 1)
            --j;
    }
    return true;
}

// Adds the low bits of value, highest first. Once the buffer would overflow, m_bitLength becomes
// -1 and later calls do nothing, so buildStream needs just one test at its end. Bits are only set,
// not cleared, which is why the buffer has to be zeroed beforehand.
void CQrEncoder::append(uint32_t value, int bits)
{
    if (m_bitLength < 0)
        return;
    if (m_bitLength + bits > kMaxBits) {
        m_bitLength = -1;
        return;
    }
    for (int i = bits - 1; i >= 0; --i) {
        if ((value >> i) & 1)
            m_bits[m_bitLength >> 3] = uint8_t(m_bits[m_bitLength >> 3] | (0x80 >> (m_bitLength & 7)));
        ++m_bitLength;
    }
}

// Writes mode, count and data of each segment; g must be the group that buildSegments was given.
// Returns false when the stream outgrew the buffer.
bool CQrEncoder::buildStream(const uint8_t* text, int g)
{
    std::memset(m_bits, 0, sizeof m_bits);
    m_bitLength = 0;
    int at = 0;
    for (int s = 0; s < m_segCount && m_bitLength >= 0; ++s) {
        const int mode = m_segMode[s];
        const int n = m_segLen[s];
        const uint8_t* p = text + at;
        append(kModeIndicator[mode], 4);
        // Segment lengths are in bytes, but the count field of kanji holds characters.
        append(uint32_t(mode == Kanji ? n / 2 : n), kCountBits[g][mode]);
        switch (mode) {
        case Numeric:
            // Digits go in threes of 10 bits, a remaining pair takes 7 and a single one 4:
            // "12345678" is written as 123, 456 and 78.
            for (int i = 0; i < n; i += 3) {
                const int k = n - i >= 3 ? 3 : n - i;
                uint32_t v = 0;
                for (int d = 0; d < k; ++d)
                    v = v * 10 + uint32_t(p[i + d] - '0');
                append(v, k == 3 ? 10 : k == 2 ? 7 : 4);
            }
            break;
        case Alphanumeric:
            for (int i = 0; i < n; i += 2) {
                if (i + 1 < n)
                    append(uint32_t(alnumValue(p[i]) * 45 + alnumValue(p[i + 1])), 11);
                else
                    append(uint32_t(alnumValue(p[i])), 6);
            }
            break;
        case Byte:
            for (int i = 0; i < n; ++i)
                append(p[i], 8);
            break;
        default:
            for (int i = 0; i + 1 < n; i += 2) {
                uint32_t w = uint32_t(p[i]) << 8 | p[i + 1];
                // Closes the gap between the two lead byte ranges so that the value fits 13 bits.
                // 0x82A0 gives 0x0160, then 1 * 192 + 96 = 288; the highest pair, 0xEBBF, gives 42
                // * 192 + 127 = 8191.
                w -= w <= 0x9FFC ? 0x8140 : 0xC140;
                append((w >> 8) * 0xC0 + (w & 0xFF), 13);
            }
            break;
        }
        at += n;
    }
    return m_bitLength >= 0;
}

// Fills the stream up to the capacity of the version, which encodeData has chosen large enough.
// With 41 bits and 19 codewords, the terminator leads to 45, rounding to 48, and pad bytes fill
// indexes 6 to 18.
void CQrEncoder::finishCodewords(int dataCodewords)
{
    const int capacity = dataCodewords * 8;
    int term = capacity - m_bitLength;
    // The terminator may be shorter than four bits when the data nearly fills the symbol.
    if (term > 4)
        term = 4;
    if (term > 0)
        m_bitLength += term;   // the stream is zeroed: the bits are there already
    m_bitLength = (m_bitLength + 7) & ~7;
    for (int i = m_bitLength / 8, k = 0; i < dataCodewords; ++i, ++k)
        m_bits[i] = k % 2 == 0 ? 0xEC : 0x11;
    m_bitLength = capacity;
}

// Splits the data into blocks, computes the error correction of each and writes both into
// m_codewords in transmission order. 134 codewords in 4 blocks with 18 for correction give 2 short
// blocks of 15 data codewords and 2 long ones of 16.
void CQrEncoder::interleave()
{
    const int total = qrtables::totalCodewords(version);
    const int blocks = qrtables::blockCount(level, version);
    const int ecc = qrtables::eccPerBlock(level, version);
    const int shortBlocks = blocks - total % blocks;
    const int shortData = total / blocks - ecc;
    const int dataTotal = qrtables::dataCodewords(level, version);

    // The generator polynomial of degree ecc, highest term implied, in the
    // first ecc bytes of the work area.
    uint8_t* gen = m_rsWork;
    std::memset(gen, 0, sizeof m_rsWork);
    // Starts as the constant 1, with the lowest term last. Each round multiplies by (x + root),
    // where root runs through the powers of 2 in GF(256).
    gen[ecc - 1] = 1;
    uint8_t root = 1;
    for (int i = 0; i < ecc; ++i) {
        for (int j = 0; j < ecc; ++j) {
            gen[j] = qrtables::gfMultiply(gen[j], root);
            if (j + 1 < ecc)
                gen[j] ^= gen[j + 1];
        }
        root = qrtables::gfMultiply(root, 0x02);
    }
    // Lies behind the generator in the same work area, so ecc must not exceed 64.
    uint8_t* rem = m_rsWork + 64;   // the remainder of one block

    // Data codewords column by column, then each block's error correction.
    int out = 0;
    const int maxData = shortData + (shortBlocks < blocks ? 1 : 0);
    for (int i = 0; i < maxData; ++i) {
        int start = 0;
        for (int b = 0; b < blocks; ++b) {
            const int len = shortData + (b >= shortBlocks ? 1 : 0);
            // Short blocks have nothing in the last column and are passed over there. start still
            // has to move by each block's own length.
            if (i < len)
                m_codewords[out++] = m_bits[start + i];
            start += len;
        }
    }
    int start = 0;
    for (int b = 0; b < blocks; ++b) {
        const int len = shortData + (b >= shortBlocks ? 1 : 0);
        std::memset(rem, 0, size_t(ecc));
        for (int i = 0; i < len; ++i) {
            // One step of polynomial division: the leading byte plus the next data byte decides
            // which multiple of the generator is taken off after the shift.
            const uint8_t factor = uint8_t(m_bits[start + i] ^ rem[0]);
            std::memmove(rem, rem + 1, size_t(ecc - 1));
            rem[ecc - 1] = 0;
            for (int j = 0; j < ecc; ++j)
                rem[j] ^= qrtables::gfMultiply(gen[j], factor);
        }
        for (int i = 0; i < ecc; ++i)
            m_codewords[dataTotal + i * blocks + b] = rem[i];
        start += len;
    }
    (void)out;
}

// Sets a module and marks it as part of the fixed pattern, which drawCodewords then skips and
// applyMask leaves alone. The row stride is kMaxSize whatever the symbol's size. Coordinates are
// not checked, so callers must stay inside.
void CQrEncoder::setFunction(int x, int y, bool isDark)
{
    modules[x * kMaxSize + y] = isDark ? 1 : 0;
    const int k = x * kMaxSize + y;
    m_function[k >> 3] = uint8_t(m_function[k >> 3] | (1 << (k & 7)));
}

// Clears the symbol and draws everything that is not data. It has to run before drawCodewords,
// which finds its free modules through the marks set here.
void CQrEncoder::drawFunctionPatterns()
{
    const int n = symbolSize;
    std::memset(modules, 0, sizeof modules);
    std::memset(m_function, 0, sizeof m_function);
    const int finders[3][2] = {{3, 3}, {n - 4, 3}, {3, n - 4}};
    for (const auto& f : finders)
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = f[0] + dx, y = f[1] + dy;
                if (x < 0 || y < 0 || x >= n || y >= n)
                    continue;
                const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
                const int dist = ax > ay ? ax : ay;
                // Distance counts in square rings around the centre: 0, 1 and 3 are dark, 2 is the
                // light ring and 4 the light separator. Parts of ring 4 beyond the edge are cut
                // off above.
                setFunction(x, y, dist != 2 && dist != 4);
            }
    drawFormat(0);   // reserves the areas; the real bits come with the mask
    if (version >= 7) {
        int rem = version;
        // Appends a 12 bit check value to the version by bitwise division. For version 7 the
        // remainder is 0xC94, so bits becomes 0x7C94. The 18 bits are drawn twice, mirrored across
        // the diagonal.
        for (int i = 0; i < 12; ++i)
            rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
        const int bits = version << 12 | rem;
        for (int i = 0; i < 18; ++i) {
            const bool bit = (bits >> i) & 1;
            const int a = n - 11 + i % 3, b = i / 3;
            setFunction(a, b, bit);
            setFunction(b, a, bit);
        }
    }
    int centres[7];
    const int count = qrtables::alignmentCentres(version, centres);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            const int cx = centres[i], cy = centres[j];
            // Skips the centres that fall on the three finders.
            if (isFunction(cx, cy))
                continue;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
                    setFunction(cx + dx, cy + dy, (ax > ay ? ax : ay) != 1);
                }
        }
    // Drawn after the alignment patterns on purpose: with the timing lines already marked, the
    // test above would also skip the patterns centred on row or column 6. Where both meet, their
    // colours agree.
    for (int i = 8; i <= n - 9; ++i) {
        setFunction(6, i, i % 2 == 0);
        setFunction(i, 6, i % 2 == 0);
    }
    setFunction(8, n - 8, true);
}

// Draws both copies of the level and mask bits for the current symbolSize and level. May be called
// repeatedly, since each call overwrites the same modules.
void CQrEncoder::drawFormat(int mask)
{
    const int n = symbolSize;
    const int data = kLevelBits[level] << 3 | mask;
    int rem = data;
    for (int i = 0; i < 10; ++i)
        rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    // The fixed XOR keeps the field from being all light: level index 1 with mask 0 has data and
    // remainder 0 and is drawn as 0x5412.
    const int bits = ((data << 10) | rem) ^ 0x5412;
    auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
    for (int i = 0; i <= 5; ++i)
        setFunction(8, i, bit(i));
    // Row 6 belongs to the timing line, so the sixth bit moves on to row 7; column 6 is jumped in
    // the same way below.
    setFunction(8, 7, bit(6));
    setFunction(8, 8, bit(7));
    setFunction(7, 8, bit(8));
    for (int i = 9; i < 15; ++i)
        setFunction(14 - i, 8, bit(i));
    for (int i = 0; i < 8; ++i)
        setFunction(n - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i)
        setFunction(8, n - 15 + i, bit(i));
    setFunction(8, n - 8, true);
}

// Lays the codeword bits in a zigzag through column pairs from the right edge to the left,
// skipping marked modules.
void CQrEncoder::drawCodewords()
{
    const int n = symbolSize;
    const int totalBits = qrtables::totalCodewords(version) * 8;
    int i = 0;
    for (int right = n - 1; right >= 1; right -= 2) {
        // The vertical timing line fills column 6, so the pairs shift by one from here on.
        if (right == 6)
            right = 5;
        // symbolSize - 1 is a multiple of 4, so the first pair runs upward and the direction then
        // alternates, also across the shift at column 6.
        const bool upward = ((right + 1) & 2) == 0;
        for (int vert = 0; vert < n; ++vert) {
            const int y = upward ? n - 1 - vert : vert;
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                if (isFunction(x, y))
                    continue;
                // Free modules left after the last codeword stay light here; the mask still covers
                // them.
                if (i < totalBits) {
                    modules[x * kMaxSize + y] = (m_codewords[i >> 3] >> (7 - (i & 7))) & 1;
                    ++i;
                }
            }
        }
    }
}

// Inverts the data modules chosen by the mask. Being an XOR, a second call with the same mask
// restores the symbol.
void CQrEncoder::applyMask(int mask)
{
    const int n = symbolSize;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (!isFunction(x, y) && maskBit(mask, x, y))
                modules[x * kMaxSize + y] ^= 1;
}

// Rates how hard the drawn symbol is to scan; lower is better. It needs the format bits in place,
// because they count too.
int CQrEncoder::penalty() const
{
    const int n = symbolSize;
    int score = 0;
    // Runs of five or more, in rows and in columns.
    for (int pass = 0; pass < 2; ++pass)
        for (int a = 0; a < n; ++a) {
            int run = 0;
            bool colour = false;
            for (int b = 0; b < n; ++b) {
                const bool c = pass == 0 ? dark(b, a) : dark(a, b);
                if (b == 0 || c != colour) {
                    if (run >= 5)
                        score += run - 2;
                    run = 1;
                    colour = c;
                } else {
                    ++run;
                }
            }
            // A run that reaches the edge has no colour change to end it. Five modules score 3,
            // seven score 5.
            if (run >= 5)
                score += run - 2;
        }
    // 2 x 2 squares of one colour.
    for (int x = 0; x + 1 < n; ++x)
        for (int y = 0; y + 1 < n; ++y) {
            const bool c = dark(x, y);
            if (c == dark(x + 1, y) && c == dark(x, y + 1) && c == dark(x + 1, y + 1))
                score += 3;
        }
    // 1:1:3:1:1 with light around it.
    static const bool kPattern[7] = {true, false, true, true, true, false, true};
    for (int pass = 0; pass < 2; ++pass)
        for (int a = 0; a < n; ++a)
            for (int b = 0; b + 7 <= n; ++b) {
                auto at = [&](int k) {   // beyond the edge counts as light
                    if (k < 0 || k >= n)
                        return false;
                    return pass == 0 ? dark(k, a) : dark(a, k);
                };
                bool match = true;
                for (int k = 0; k < 7 && match; ++k)
                    match = at(b + k) == kPattern[k];
                // One light module is required on both sides, and four on at least one of them.
                // The score is added once even if both sides have four.
                if (!match || at(b - 1) || at(b + 7))
                    continue;
                bool before = true, after = true;
                for (int k = 1; k <= 4; ++k) {
                    before = before && !at(b - k);
                    after = after && !at(b + 6 + k);
                }
                if (before || after)
                    score += 40;
            }
    // Balance of light and dark.
    int light = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            light += dark(x, y) ? 0 : 1;
    const int total = n * n;
    if (total > 0) {
        // Works in whole percent: 260 light modules of 441 are 58 percent, 8 away from even, which
        // adds 10. Deviations under 5 add nothing.
        int d = 50 - 100 * light / total;
        if (d < 0)
            d = -d;
        score += 10 * (d / 5);
    }
    return score;
}

// Encodes text and leaves the result in modules, version, symbolSize and maskNo. Version 0 asks
// for the smallest that fits and mask -1 for the best one. A length below 1 means a
// zero-terminated text; a positive length also allows zero bytes within it.
bool CQrEncoder::encodeData(int wantedLevel, int wantedVersion, bool autoExtend, int wantedMask, const char* text,
                            int length)
{
    m_segCount = 0;
    if (!text || wantedLevel < 0 || wantedLevel > 3 || wantedVersion < 0 || wantedVersion > 40 || wantedMask < -1 ||
        wantedMask > 7) {
        fail();
        return false;
    }
    if (length < 1)
        length = int(std::strlen(text));
    if (length < 1 || length > kMaxTextLength) {
        fail();
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    level = wantedLevel;

    int found = 0;
    // Each group needs its own segmentation and stream because of its count widths. The loop stops
    // at the first fit, so m_bits then belongs to the group of found.
    for (int g = wantedVersion == 0 ? 0 : groupOf(wantedVersion); g < 3 && found == 0; ++g) {
        if (!buildSegments(bytes, length, g) || !buildStream(bytes, g))
            continue;
        // The terminator is not counted, since finishCodewords shortens it when room is lacking.
        const int need = (m_bitLength + 7) / 8;
        for (int v = kGroupFirst[g]; v <= kGroupLast[g]; ++v)
            if (qrtables::dataCodewords(level, v) >= need) {
                found = v;
                break;
            }
    }
    if (found == 0) {
        fail();
        return false;
    }
    if (wantedVersion > 0) {
        // A smaller fit is raised to the wanted version; the search began in that version's group,
        // so the stream stays valid. For wanted version 12 and a short text, found is 10 and
        // becomes 12. A larger fit is kept only with autoExtend.
        if (found <= wantedVersion)
            found = wantedVersion;
        else if (!autoExtend) {
            fail();
            return false;
        }
    }
    version = found;
    symbolSize = 4 * version + 17;
    finishCodewords(qrtables::dataCodewords(level, version));
    interleave();
    drawFunctionPatterns();
    drawCodewords();

    int mask = wantedMask;
    if (mask < 0) {
        int best = -1;
        for (int m = 0; m < 8; ++m) {
            applyMask(m);
            // Drawn before rating, as each mask has its own format bits.
            drawFormat(m);
            const int p = penalty();
            // With equal scores the lower mask number stays.
            if (best < 0 || p < best) {
                best = p;
                mask = m;
            }
            applyMask(m);   // undo
        }
    }
    applyMask(mask);
    // Replaces the format bits that the last trial left behind.
    drawFormat(mask);
    maskNo = mask;
    return true;
}
