// G.711 encoders of the talk road: 16-bit PCM from the microphone to the
// A-law or mu-law bytes a device takes.
#pragma once

#include <cstdint>

namespace kessa {

// Encodes inputBytes / 2 samples, one output byte per sample; *outLength
// gets the number of bytes written. Always returns 1.
int pcm16ToAlaw(const int16_t* samples, uint8_t* output, int inputBytes, int* outLength);
int pcm16ToUlaw(const int16_t* samples, uint8_t* output, int inputBytes, int* outLength);

} // namespace kessa
