// The fixed numbers of QR code symbols (ISO/IEC 18004), by version 1-40 and
// level (0 L, 1 M, 2 Q, 3 H).
#pragma once

#include <cstdint>

namespace qrtables {

// Codewords of a symbol (data and error correction).
int totalCodewords(int version);
// Error-correction codewords per block, and blocks.
int eccPerBlock(int level, int version);
int blockCount(int level, int version);
// Data codewords of the symbol at the level.
int dataCodewords(int level, int version);
// Alignment-pattern centres (6 first); returns their count (0 for version 1).
int alignmentCentres(int version, int* out7);

// GF(256) over x^8 + x^4 + x^3 + x^2 + 1.
uint8_t gfExp(int i);
int gfLog(uint8_t v);
uint8_t gfMultiply(uint8_t a, uint8_t b);

}   // namespace qrtables
