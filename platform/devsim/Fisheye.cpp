// Fisheye cameras: their key frames carry the lens information, so that a
// player that joins at any key frame learns it.
#include "DevSimControl.h"
#include "FisheyeHooks.h"
#include "FisheyeSei.h"

#include <algorithm>
#include <cstring>

namespace devsim {

void addFisheyeLens(ChannelProfile& c)
{
    // Mode 1, the circle inscribed in the main picture.
    const int w = c.main.width, h = c.main.height, r = std::min(w, h) / 2;
    c.fisheye[0] = int32_t(1u << 8 | uint32_t(w / 2) << 16);
    c.fisheye[1] = int32_t(uint32_t(h / 2) | uint32_t(r) << 16);
    c.fisheye[2] = int32_t(uint32_t(w) | uint32_t(h) << 16);
}

std::vector<uint8_t> fisheyeSeiFor(const ChannelProfile& c, const StreamProfile& profile)
{
    if (((uint32_t(c.fisheye[0]) >> 8) & 0xFF) == 0)
        return {};
    Kessa_FisheyeInfo info;
    std::memcpy(info.words, c.fisheye, sizeof info.words);
    return kessa::fisheyeSeiUnit(info, profile.codec == Codec::H265 ? 1 : 0);
}

const std::vector<uint8_t>& withFisheyeInfo(Stream& s, const EncodedFrame& frame)
{
    if (s.fisheyeSei.empty() || !frame.key)
        return frame.data;
    thread_local std::vector<uint8_t> picture;
    picture.assign(s.fisheyeSei.begin(), s.fisheyeSei.end());
    picture.insert(picture.end(), frame.data.begin(), frame.data.end());
    return picture;
}

} // namespace devsim
