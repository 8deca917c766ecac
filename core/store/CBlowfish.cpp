/*
 * Builds the key-dependent tables once in the constructor and only reads them afterwards, so one
 * object can work on many buffers. The buffer calls cut the data into 8-byte blocks, read each as
 * two big-endian words, run the block call and write the words back in place.
 */
#include "store/CBlowfish.h"

#include <cstring>

namespace kessa {

namespace {
uint32_t readBe(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void writeBe(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
}

CBlowfish::CBlowfish(const uint8_t* key, size_t keyLength)
{
    std::memcpy(m_p, kInitP, sizeof m_p);
    std::memcpy(m_s, kInitS, sizeof m_s);
    // The key bytes repeat until all 18 words are covered: three bytes a, b, c give abca, then
    // bcab. A null or empty key leaves the initial words unchanged.
    if (key && keyLength > 0) {
        size_t j = 0;
        for (int i = 0; i < 18; ++i) {
            uint32_t data = 0;
            for (int k = 0; k < 4; ++k) {
                data = (data << 8) | key[j];
                j = (j + 1) % keyLength;
            }
            m_p[i] ^= data;
        }
    }
    // Each result replaces two table words and is also the next input, so the order of these loops
    // decides the tables.
    uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        encryptBlock(l, r);
        m_p[i] = l;
        m_p[i + 1] = r;
    }
    for (int s = 0; s < 4; ++s) {
        for (int i = 0; i < 256; i += 2) {
            encryptBlock(l, r);
            m_s[s][i] = l;
            m_s[s][i + 1] = r;
        }
    }
}

// The sums wrap at 32 bits, as the cipher requires.
uint32_t CBlowfish::f(uint32_t x) const
{
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xff]) ^ m_s[2][(x >> 8) & 0xff]) + m_s[3][x & 0xff];
}

void CBlowfish::encryptBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= m_p[i];
        r ^= f(l);
        uint32_t t = l;
        l = r;
        r = t;
    }
    // Undoes the swap of the last round before the two remaining words go in.
    uint32_t t = l;
    l = r;
    r = t;
    r ^= m_p[16];
    l ^= m_p[17];
    left = l;
    right = r;
}

// The same rounds with the m_p words taken from 17 down to 0, which reverses encryptBlock().
void CBlowfish::decryptBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    for (int i = 17; i > 1; --i) {
        l ^= m_p[i];
        r ^= f(l);
        uint32_t t = l;
        l = r;
        r = t;
    }
    uint32_t t = l;
    l = r;
    r = t;
    r ^= m_p[1];
    l ^= m_p[0];
    left = l;
    right = r;
}

bool CBlowfish::encryptEcb(uint8_t* data, size_t length) const
{
    // Length 0 succeeds and changes nothing; 12 is refused before a byte is touched.
    if (!data || length % 8 != 0)
        return false;
    for (size_t i = 0; i < length; i += 8) {
        uint32_t l = readBe(data + i), r = readBe(data + i + 4);
        encryptBlock(l, r);
        writeBe(data + i, l);
        writeBe(data + i + 4, r);
    }
    return true;
}

bool CBlowfish::decryptEcb(uint8_t* data, size_t length) const
{
    if (!data || length % 8 != 0)
        return false;
    for (size_t i = 0; i < length; i += 8) {
        uint32_t l = readBe(data + i), r = readBe(data + i + 4);
        decryptBlock(l, r);
        writeBe(data + i, l);
        writeBe(data + i + 4, r);
    }
    return true;
}

} // namespace kessa
