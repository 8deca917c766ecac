// Blowfish block cipher (16 rounds, 64-bit blocks), used in ECB mode for the
// stored passwords. Big-endian halves, as the stored hex texts expect.
#ifndef KESSA_CBLOWFISH_H
#define KESSA_CBLOWFISH_H

#include <cstddef>
#include <cstdint>

namespace kessa {

class CBlowfish
{
public:
    // key: 1 to 56 bytes.
    CBlowfish(const uint8_t* key, size_t keyLength);

    void encryptBlock(uint32_t& left, uint32_t& right) const;
    void decryptBlock(uint32_t& left, uint32_t& right) const;

    // ECB over whole 8-byte blocks in place; length must be a multiple of 8.
    bool encryptEcb(uint8_t* data, size_t length) const;
    bool decryptEcb(uint8_t* data, size_t length) const;

    static const uint32_t kInitP[18];
    static const uint32_t kInitS[4][256];

private:
    uint32_t f(uint32_t x) const;

    uint32_t m_p[18];
    uint32_t m_s[4][256];
};

} // namespace kessa

#endif
