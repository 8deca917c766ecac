// How a simulated fisheye camera carries its fisheye information in the
// stream: an SEI unit of unregistered user data (our own UUID, then the 24
// bytes of Kessa_FisheyeInfo) in front of each key frame's picture, H.264
// or H.265. The player finds it there and reports it.
#pragma once

#include "KessaFisheyeInfo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kessa {

// The SEI unit (start code included) for a picture of the codec (0 H.264, 1 H.265).
std::vector<uint8_t> fisheyeSeiUnit(const Kessa_FisheyeInfo& info, int codec);
// Finds the unit in an Annex-B picture; false when there is none.
bool findFisheyeSei(const uint8_t* data, size_t length, Kessa_FisheyeInfo* out);

} // namespace kessa
