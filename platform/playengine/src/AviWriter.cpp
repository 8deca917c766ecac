/*
 * Writes an AVI file in one pass and then corrects its start. Opening puts down a header with
 * provisional sizes, each frame is appended as a chunk and noted in memory, and closing appends
 * the index and writes the header again over the first one. This works because the header has the
 * same length whatever its values. A failed write is remembered, stops further frames and makes
 * close() report false.
 */
#include "AviWriter.h"

#include "FrameScanner.h"

#include <cstring>

namespace kessa::play {

namespace {
// Collects bytes in the little-endian order of RIFF files: u32(25) adds 25, 0, 0, 0. cc() copies
// exactly four characters.
struct Buf {
    std::vector<uint8_t> b;
    void u32(uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); }
    void u16(uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
    void cc(const char *s) { b.insert(b.end(), s, s + 4); }
};
// Comes to 224 and must equal what writeHeader() puts out, or the index offsets and the movie list
// size would be wrong.
constexpr long kHeaderBytes = 12 + 8 + 4 + 8 + 56 + 8 + 4 + 8 + 56 + 8 + 40 + 12; // up to 'movi'
} // namespace

AviWriter::~AviWriter() { close(); }

bool AviWriter::open(const std::string &path)
{
    // Finishes a file still open from before; its result is dropped.
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_)
        return false;
    index_.clear();
    failed_ = false;
    maxFrame_ = 0;
    codec_ = 0;
    // No frame is known yet, so the movie list holds only its 4-byte type.
    writeHeader(0, 4);
    moviStart_ = kHeaderBytes - 4; // position of the 'movi' list type
    return !failed_;
}

// Writes at the current file position, so the caller must be at the start of the file. At 25
// frames a second the picture time comes out as 40000 microseconds.
void AviWriter::writeHeader(uint32_t riffBytes, uint32_t moviBytes)
{
    const uint32_t frames = uint32_t(index_.size());
    const char *fourcc = codec_ == kH265 ? "HEVC" : "H264";
    const uint32_t rate = rate_ > 0 ? uint32_t(rate_) : 25;
    Buf h;
    h.cc("RIFF");
    h.u32(riffBytes);
    h.cc("AVI ");
    h.cc("LIST"); h.u32(4 + 8 + 56 + 8 + 4 + 8 + 56 + 8 + 40); h.cc("hdrl");
    h.cc("avih"); h.u32(56);
    h.u32(1000000 / rate); h.u32(0); h.u32(0); h.u32(0x10 /* has index */); h.u32(frames); h.u32(0); h.u32(1);
    h.u32(maxFrame_); h.u32(uint32_t(width_)); h.u32(uint32_t(height_));
    for (int i = 0; i < 4; ++i) h.u32(0);
    h.cc("LIST"); h.u32(4 + 8 + 56 + 8 + 40); h.cc("strl");
    h.cc("strh"); h.u32(56);
    h.cc("vids"); h.cc(fourcc); h.u32(0); h.u16(0); h.u16(0); h.u32(0); h.u32(1); h.u32(rate); h.u32(0);
    h.u32(frames); h.u32(maxFrame_); h.u32(0xFFFFFFFF); h.u32(0);
    h.u16(0); h.u16(0); h.u16(uint16_t(width_)); h.u16(uint16_t(height_));
    h.cc("strf"); h.u32(40);
    h.u32(40); h.u32(uint32_t(width_)); h.u32(uint32_t(height_)); h.u16(1); h.u16(24); h.cc(fourcc);
    h.u32(uint32_t(width_ * height_ * 3)); h.u32(0); h.u32(0); h.u32(0); h.u32(0);
    h.cc("LIST"); h.u32(moviBytes); h.cc("movi");
    if (std::fwrite(h.b.data(), 1, h.b.size(), file_) != h.b.size())
        failed_ = true;
}

bool AviWriter::writeVideo(const uint8_t *payload, uint32_t length, bool key, int codec, int width, int height,
                           int frameRate)
{
    if (!file_ || failed_)
        return false;
    if (index_.empty()) {
        codec_ = codec;
        width_ = width;
        height_ = height;
        rate_ = frameRate > 0 ? frameRate : 25;
    }
    // Taken before the chunk is written, because the index points at the chunk's header and not at
    // its data.
    const long pos = std::ftell(file_);
    Buf c;
    c.cc("00dc");
    c.u32(length);
    bool ok = std::fwrite(c.b.data(), 1, 8, file_) == 8 && std::fwrite(payload, 1, length, file_) == length;
    // The padding byte is counted neither in the chunk's size nor in the index.
    if (ok && (length & 1))
        ok = std::fputc(0, file_) != EOF;
    if (!ok) {
        failed_ = true;
        return false;
    }
    // Offsets count from the 'movi' type at 220. The first chunk, at 224, gets 4; if it holds 5
    // bytes, the next starts at 224 + 8 + 5 + 1 = 238 and gets 18.
    index_.push_back({key ? 0x10u : 0u, uint32_t(pos - moviStart_), length});
    if (length > maxFrame_)
        maxFrame_ = length;
    return true;
}

// Returns false when no file is open. The index stays in memory until the next open(), so frames()
// still answers afterwards.
bool AviWriter::close()
{
    if (!file_)
        return false;
    Buf idx;
    idx.cc("idx1");
    idx.u32(uint32_t(index_.size() * 16));
    for (const Entry &e : index_) {
        idx.cc("00dc");
        idx.u32(e.flags);
        idx.u32(e.offset);
        idx.u32(e.size);
    }
    std::fseek(file_, 0, SEEK_END);
    // The movi list ends before the index.
    const long moviEnd = std::ftell(file_);
    if (std::fwrite(idx.b.data(), 1, idx.b.size(), file_) != idx.b.size())
        failed_ = true;
    std::fseek(file_, 0, SEEK_END);
    const long fileEnd = std::ftell(file_);
    // Final sizes; the movi list ends where the index begins.
    std::fseek(file_, 0, SEEK_SET);
    // The RIFF size leaves out its own id and size field, hence the 8.
    writeHeader(uint32_t(fileEnd - 8), uint32_t(moviEnd - moviStart_));
    const bool ok = !failed_ && std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

} // namespace kessa::play
