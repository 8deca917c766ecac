// Test streams: real H.264/H.265 from libavcodec, framed with private headers.
#pragma once

#include "XvfbServer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace media_test {

struct EncodedFrame {
    std::vector<uint8_t> data; // Annex-B access unit
    bool key = false;
};

// A picture of four coloured quadrants that shifts a little per frame.
std::vector<EncodedFrame> encode(bool hevc, int width, int height, int frames, int fps = 25, int gop = 10);

// Recording-time word of a calendar time (the private header's form).
uint32_t timeWord(int year, int month, int day, int hour, int minute, int second);

// A private frame header followed by the payload. kind: 0 key, 1 other
// video, 2 A-law audio, 3 extra data (F9).
std::vector<uint8_t> privateFrame(int kind, const std::vector<uint8_t> &payload, int width = 0, int height = 0,
                                  int fps = 25, uint32_t time = 0);

// The whole stream: every key frame carries time + its index seconds.
std::vector<uint8_t> privateStream(const std::vector<EncodedFrame> &frames, int width, int height, int fps,
                                   uint32_t firstTime);

bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes);
std::vector<uint8_t> readFile(const std::string &path);
std::string tempPath(const std::string &name);

using Xvfb = kessa_test::XvfbServer;

} // namespace media_test
