/*
 * Turns the chunks of an AVI file into a list of frames, each with its place, lengths and key
 * mark, without decoding pictures. A first walk over the top-level chunks takes codec and frame
 * rate from the header list and stops at the movie list. A second walk goes through that list and
 * reads only the start of most chunks to find out what stands before the picture data. All reads
 * seek to absolute offsets, so neither walk depends on the file position.
 */
#include "AviReader.h"

#include "FrameScanner.h"
#include "Port.h"

#include <algorithm>
#include <cstring>

namespace kessa::play {

namespace {

// The last byte is widened before its shift, since as a plain int it could reach the sign bit.
uint32_t le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

bool readAt(std::FILE *file, uint64_t offset, void *into, size_t length)
{
    return std::fseek(file, long(offset), SEEK_SET) == 0 && std::fread(into, 1, length, file) == length;
}

// These defaults stand when the header names no known H.265 code or gives no usable rate.
struct Shape {
    int codec = kH264;
    int frameRate = 25;
};

// The stream header's handler and rate (first video stream of "hdrl").
void readShape(std::FILE *file, uint64_t from, uint64_t end, Shape &shape)
{
    uint8_t h[12];
    while (from + 8 <= end && readAt(file, from, h, 8)) {
        const uint32_t size = le32(h + 4);
        if (std::memcmp(h, "LIST", 4) == 0) {
            // The contents of a list begin after its id, size and type, 12 bytes in, while its
            // size counts from the type, 8 bytes in.
            readShape(file, from + 12, from + 8 + size, shape);
        } else if (std::memcmp(h, "strh", 4) == 0 && size >= 32) {
            uint8_t s[32];
            if (readAt(file, from + 8, s, sizeof s) && std::memcmp(s, "vids", 4) == 0) {
                if (std::memcmp(s + 4, "HEVC", 4) == 0 || std::memcmp(s + 4, "H265", 4) == 0 ||
                    std::memcmp(s + 4, "hev1", 4) == 0)
                    shape.codec = kH265;
                const uint32_t scale = le32(s + 20), rate = le32(s + 24);
                // Whole-number division: 30000 / 1001 gives 29. A zero scale, or a result of 0 or
                // above 120, leaves the default.
                if (scale > 0 && rate / scale > 0 && rate / scale <= 120)
                    shape.frameRate = int(rate / scale);
                return;
            }
        }
        // Chunks are padded to an even length that the size leaves out: size 5 moves on by 8 + 5 +
        // 1 = 14.
        from += 8 + size + (size & 1);
    }
}

} // namespace

bool isAviFile(std::FILE *file)
{
    uint8_t h[12];
    return file && readAt(file, 0, h, sizeof h) && std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "AVI ", 4) == 0;
}

bool scanAviFile(std::FILE *file, std::vector<FileFrame> &frames, std::vector<size_t> &keyFrames)
{
    if (!isAviFile(file) || std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long fileEnd = std::ftell(file);
    if (fileEnd < 12)
        return false;
    const uint64_t end = uint64_t(fileEnd);
    Shape shape;
    uint64_t movi = 0, moviEnd = 0;
    uint8_t h[12];
    for (uint64_t at = 12; at + 12 <= end && readAt(file, at, h, 12);) {
        const uint32_t size = le32(h + 4);
        if (std::memcmp(h, "LIST", 4) == 0 && std::memcmp(h + 8, "hdrl", 4) == 0)
            readShape(file, at + 12, at + 8 + size, shape);
        if (std::memcmp(h, "LIST", 4) == 0 && std::memcmp(h + 8, "movi", 4) == 0) {
            movi = at + 12;
            // A recording cut short never had its sizes written: read to the end.
            moviEnd = size == 0 || at + 8 + size > end ? end : at + 8 + size;
            break;
        }
        at += 8 + size + (size & 1);
    }
    // A list that was found starts at offset 24 or later, so 0 can stand for none.
    if (movi == 0)
        return false;

    int64_t ordinal = int64_t(frames.size());
    std::vector<uint8_t> head;
    FrameScanner infos(1u << 20);
    for (uint64_t at = movi; at + 8 <= moviEnd && readAt(file, at, h, 8);) {
        const uint32_t size = le32(h + 4);
        const uint64_t data = at + 8;
        if (data + size > end)
            break; // the last chunk was not written whole
        // The first two id characters, the stream number, are not compared. Other chunks, such as
        // "01wb" sound, are stepped over.
        if (h[2] == 'd' && (h[3] == 'c' || h[3] == 'b') && size > 0) {
            FileFrame f{data, 0, size, kVideo, shape.codec, shape.frameRate, false, 0, ordinal};
            head.resize(std::min<uint32_t>(size, 64));
            if (!readAt(file, data, head.data(), head.size()))
                break;
            if (head.size() >= 8 && head[0] == 0 && head[1] == 0 && head[2] == 0 && head[3] == 0xFD) {
                // Our recorders mark a key chunk and carry its recording time.
                f.key = true;
                f.timeWord = le32(head.data() + 4);
                // The marker and the time word take 8 bytes, so a 1000-byte chunk keeps 992 bytes
                // of payload.
                f.headerLength = 8;
            } else if (head.size() >= 4 && isPrivateStart(head.data())) {
                // Information frames kept in front of the next picture.
                std::vector<uint8_t> bytes(size);
                if (!readAt(file, data, bytes.data(), size))
                    break;
                // Clears what an earlier chunk left in the scanner, which would otherwise run into
                // this one.
                infos.reset();
                infos.append(bytes.data(), bytes.size());
                uint32_t skip = 0;
                ScannedFrame s;
                while (skip + 4 <= size && isPrivateStart(bytes.data() + skip) && infos.next(s))
                    skip += s.length;
                f.headerLength = std::min(skip, size);
            }
            f.payloadLength = size - f.headerLength;
            // Without the marker, a chunk counts as key when probeCodec can name a codec from its
            // first 4096 payload bytes.
            if (!f.key) {
                std::vector<uint8_t> payload(std::min<uint32_t>(f.payloadLength, 4096));
                if (!payload.empty() && readAt(file, data + f.headerLength, payload.data(), payload.size()))
                    f.key = probeCodec(payload.data(), payload.size(), true) != kCodecNone;
            }
            // Chunks that are all header are left out and use up no ordinal.
            if (f.payloadLength > 0) {
                // Must come before the push below, while frames.size() is still the index this
                // frame will get.
                if (f.key)
                    keyFrames.push_back(frames.size());
                frames.push_back(f);
                ++ordinal;
            }
        } else if (std::memcmp(h, "LIST", 4) == 0) {
            at += 12; // "rec " lists hold chunks of their own
            continue;
        }
        at = data + size + (size & 1);
    }
    // Leaving the walk early is no failure by itself: a cut file counts as readable up to there if
    // it has a key frame. On false, frames may still have grown.
    return !keyFrames.empty();
}

} // namespace kessa::play
