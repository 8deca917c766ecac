// The simulator's fisheye cameras (Fisheye.cpp).
#ifndef DEVSIM_FISHEYE_HOOKS_H
#define DEVSIM_FISHEYE_HOOKS_H

#include "Internal.h"

namespace devsim {

// The SEI unit a live stream of the channel puts in front of its key
// frames; empty for an ordinary lens.
std::vector<uint8_t> fisheyeSeiFor(const ChannelProfile& channel, const StreamProfile& profile);
// The picture to send for a loop frame: with the information in front of
// key frames of a fisheye stream, else the frame itself. Valid until the
// next call for the stream (its thread only).
const std::vector<uint8_t>& withFisheyeInfo(Stream& s, const EncodedFrame& frame);

} // namespace devsim

#endif
