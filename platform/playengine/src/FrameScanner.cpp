/*
 * Cuts a byte stream into frames marked by a private header and works out their codec. append()
 * adds bytes to a buffer whose unread part runs from start_ to end_, and next() takes whole frames
 * off its front until it returns false. A frame points into that buffer, so it has to be used
 * before the next append(). Bytes that form no frame are passed over, and the frame that follows
 * them is marked as not valid.
 */
#include "FrameScanner.h"

#include "KessaPrivateHead.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace kessa::play {

namespace {
uint32_t le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

size_t headerLengthOf(uint8_t kind) { return kind == 0xFC ? 16 : 8; }
} // namespace

// Needs four readable bytes. The fourth is above 0x7F in all five cases, which a valid H.264 or
// H.265 unit header never is, so probeCodec() can skip such codes by their top bit.
bool isPrivateStart(const uint8_t *p)
{
    if (p[0] != 0 || p[1] != 0 || p[2] != 1)
        return false;
    switch (p[3]) {
    case 0xFC: case 0xFD: case 0xFA: case 0xF0: case 0xF9:
        return true;
    default:
        return false;
    }
}

int probeCodec(const uint8_t *p, size_t n, bool keyFrame)
{
    for (size_t i = 0; i + 4 < n; ++i) {
        if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1)
            continue;
        const uint8_t b = p[i + 3], b2 = p[i + 4];
        if (b & 0x80)
            continue;
        const int hevcType = (b >> 1) & 0x3F;
        // An H.265 match needs the low bit of b clear, while H.264 types 1, 5 and 7 have it set,
        // so no byte fits both: 40 01 gives H.265 type 32, 67 gives H.264 type 7.
        const bool hevcShape = (b & 0x01) == 0 && b2 == 0x01; // layer 0, temporal id 0
        if (hevcShape && ((hevcType >= 32 && hevcType <= 34) || (hevcType >= 16 && hevcType <= 21)))
            return kH265;
        const int avcType = b & 0x1F;
        if (avcType == 7 || avcType == 5)
            return kH264;
        if (!keyFrame) {
            if (hevcShape && hevcType <= 9)
                return kH265;
            if (avcType == 1)
                return kH264;
        }
        i += 3;
    }
    return kCodecNone;
}

uint32_t timeWordToSeconds(uint32_t w)
{
    std::tm t{};
    t.tm_sec = w & 63;
    t.tm_min = (w >> 6) & 63;
    t.tm_hour = (w >> 12) & 31;
    t.tm_mday = (w >> 17) & 31;
    t.tm_mon = int((w >> 22) & 15) - 1;
    // The year counts from 2000 but tm_year from 1900: 24 becomes 124.
    t.tm_year = int(w >> 26) + 100;
    t.tm_isdst = -1;
    if (t.tm_mday < 1 || t.tm_mon < 0 || t.tm_mon > 11 || t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 59)
        return 0;
    const std::time_t s = std::mktime(&t);
    return s < 0 ? 0 : uint32_t(s);
}

FrameScanner::FrameScanner(size_t capacity) : capacity_(capacity) {}

void FrameScanner::reset()
{
    start_ = end_ = 0;
    total_ = 0;
    skipped_ = false;
    lastCodec_ = kCodecNone;
}

bool FrameScanner::append(const uint8_t *data, size_t length)
{
    if (length > capacity_)
        return false;
    // next() is to be called until it returns false before more is appended, or whole frames still
    // waiting are dropped here too.
    if (pending() + length > capacity_) {
        // A partial frame that can never complete in the buffer: resync.
        start_ = end_ = 0;
        skipped_ = true;
    }
    if (end_ + length > buf_.size() && start_ > 0) {
        std::memmove(buf_.data(), buf_.data() + start_, pending());
        end_ -= start_;
        start_ = 0;
    }
    // After the move end_ equals pending(), so the capacity limit cannot cut below what is needed.
    // A 1 MiB buffer that needs 1.5 MiB grows to 2 MiB if the capacity allows.
    if (end_ + length > buf_.size()) // grows only as far as the stream needs
        buf_.resize(std::min(capacity_, std::max(end_ + length, buf_.size() * 2)));
    std::memcpy(buf_.data() + end_, data, length);
    end_ += length;
    total_ += length;
    return true;
}

// Whether a plausible frame header starts at pos; fills its lengths when the
// header is complete (total 0 while the header is still incomplete).
bool FrameScanner::frameAt(size_t pos, size_t &headerLength, size_t &total) const
{
    const uint8_t *p = buf_.data() + pos;
    headerLength = headerLengthOf(p[3]);
    total = 0;
    if (end_ - pos < headerLength)
        return true;
    uint32_t payload;
    if (p[3] == 0xF9) {
        payload = le32(p + 4); // extra data: laid out like FD
    } else {
        kessa::PrivateHeadInfo info;
        if (!kessa::parsePrivateHead(p, end_ - pos, &info))
            return false;
        payload = info.payloadLength;
    }
    // A length that could never fit would make next() wait for ever, so it counts as no frame. The
    // subtraction avoids an overflow that adding could cause.
    if (payload > capacity_ - headerLength)
        return false;
    total = headerLength + payload;
    return true;
}

bool FrameScanner::next(ScannedFrame &f)
{
    for (;;) {
        if (pending() < 4)
            return false;
        size_t hl = 0, total = 0;
        if (isPrivateStart(buf_.data() + start_) && frameAt(start_, hl, total)) {
            if (total == 0 || pending() < total)
                return false;
            const uint8_t *p = buf_.data() + start_;
            f = ScannedFrame{};
            f.data = p;
            f.length = uint32_t(total);
            f.headerLength = uint32_t(hl);
            f.valid = !skipped_;
            skipped_ = false;
            start_ += total;
            switch (p[3]) {
            case 0xFC:
            case 0xFD: {
                f.kind = kVideo;
                f.key = p[3] == 0xFC;
                int codec = kCodecNone;
                if (f.key) {
                    kessa::PrivateHeadInfo info;
                    kessa::parsePrivateHead(p, hl, &info);
                    f.width = info.width;
                    f.height = info.height;
                    f.frameRate = info.frameRate;
                    f.timeWord = le32(p + 8);
                    if ((p[4] & 0x0F) == kH265)
                        codec = kH265;
                }
                // Key frames without the H.265 mark are probed; other pictures are probed only
                // while no key frame has set a codec. If nothing is found the last codec stands,
                // or H.264 when there is none.
                if (codec == kCodecNone && (f.key || lastCodec_ == kCodecNone))
                    codec = probeCodec(f.payload(), f.payloadLength(), f.key);
                if (codec == kCodecNone)
                    codec = lastCodec_ == kCodecNone ? kH264 : lastCodec_;
                if (f.key)
                    lastCodec_ = codec;
                f.codec = codec;
                break;
            }
            case 0xFA:
            case 0xF0:
                f.kind = kAudio;
                f.codec = p[4];
                f.audioBits = p[4] == 7 ? 8 : 16;
                f.audioRate = 8000;
                break;
            default:
                f.kind = kOther;
                break;
            }
            return true;
        }
        // Not a frame here: look for the next start code.
        skipped_ = true;
        size_t i = start_ + 1;
        while (i + 4 <= end_ && !isPrivateStart(buf_.data() + i))
            ++i;
        if (i + 4 <= end_) {
            start_ = i;
            continue;
        }
        // A buffer that ends in 00 00 01 keeps those three bytes, so an FD arriving next completes
        // the start code.
        start_ = end_ - 3; // the last bytes may begin a start code
        return false;
    }
}

} // namespace kessa::play
