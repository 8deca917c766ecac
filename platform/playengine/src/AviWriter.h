// A minimal AVI writer for one H.264 or H.265 video stream: the header is
// written at open and completed (frame count, index) at close.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kessa::play {

class AviWriter {
public:
    ~AviWriter();
    bool open(const std::string &path);
    // The stream's shape is taken from the first frame written.
    bool writeVideo(const uint8_t *payload, uint32_t length, bool key, int codec, int width, int height,
                    int frameRate);
    bool close();
    bool isOpen() const { return file_ != nullptr; }
    uint32_t frames() const { return uint32_t(index_.size()); }

private:
    void writeHeader(uint32_t riffBytes, uint32_t moviBytes);
    struct Entry { uint32_t flags, offset, size; };
    std::FILE *file_ = nullptr;
    std::vector<Entry> index_;
    int codec_ = 0, width_ = 0, height_ = 0, rate_ = 25;
    uint32_t maxFrame_ = 0;
    long moviStart_ = 0;
    bool failed_ = false;
};

} // namespace kessa::play
