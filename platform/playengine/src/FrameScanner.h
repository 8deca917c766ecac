// Splits a byte stream of private frames into whole frames. Shared by the
// players and the Fluvio parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kessa::play {

enum FrameKind { kVideo = 1, kAudio = 2, kOther = 3 };
enum Codec { kCodecNone = -1, kH264 = 2, kH265 = 5 };

struct ScannedFrame {
    const uint8_t *data = nullptr; // header and payload
    uint32_t length = 0;
    uint32_t headerLength = 0;
    bool valid = true; // false: bytes were skipped before it
    int kind = kOther;
    bool key = false;
    int codec = kCodecNone; // video: kH264/kH265; audio: the header's codec byte
    int audioBits = 0;
    int audioRate = 0;
    int width = 0, height = 0, frameRate = 0;
    uint32_t timeWord = 0;
    const uint8_t *payload() const { return data + headerLength; }
    uint32_t payloadLength() const { return length - headerLength; }
};

class FrameScanner {
public:
    explicit FrameScanner(size_t capacity);
    // False when the bytes cannot be taken (larger than the capacity). A
    // pending partial frame that would overflow the capacity is dropped.
    bool append(const uint8_t *data, size_t length);
    // The next whole frame; its bytes stay valid until the next append/next.
    bool next(ScannedFrame &frame);
    size_t pending() const { return end_ - start_; }
    // Stream offset of the next unread byte (frames: position() - length after next()).
    uint64_t position() const { return total_ - pending(); }
    void reset();

private:
    bool frameAt(size_t pos, size_t &headerLength, size_t &total) const;
    std::vector<uint8_t> buf_;
    size_t start_ = 0, end_ = 0;
    size_t capacity_;
    bool skipped_ = false;
    uint64_t total_ = 0;
    int lastCodec_ = kCodecNone;
};

// True when the bytes are a private-frame start code (00 00 01 FC/FD/FA/F0/F9).
bool isPrivateStart(const uint8_t *p);
// The codec of an Annex-B payload, from its parameter sets and slice units;
// kCodecNone when nothing decides it.
int probeCodec(const uint8_t *payload, size_t length, bool keyFrame);
// Seconds since 1970 of a recording-time word, taken as local time; 0 when
// it is not a valid time.
uint32_t timeWordToSeconds(uint32_t word);

} // namespace kessa::play
