/*
 * Turns a stream of frames with private headers into an AVI file holding H264 video and 16-bit PCM
 * sound. create opens the file and reserves a zeroed header block. writeFrame then strips video
 * and audio headers and hands the payload to writeChunk, which appends a chunk and records it
 * through appendIndex; full batches of index entries go to a side file. finish joins the index to
 * the file, fills in the reserved header and deletes the writer. m_end counts whole chunks only
 * and m_failed stops further writing, so a broken file can be cut back to its last complete chunk.
 */
#include "media/CAviFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace kessa {

namespace {

constexpr uint32_t kPcmBytes = 2048;          // one piece of expanded audio
// One A-law byte becomes one 16-bit sample, so 1024 input bytes fill one piece exactly.
constexpr uint32_t kAlawPiece = kPcmBytes / 2;
constexpr uint32_t kCopyBlock = 51200;
// Largest file whose 32-bit RIFF sizes and movi offsets cannot wrap.
constexpr uint64_t kMaxFileBytes = 0x7FFFFFFFu;

// Stores the low byte first on any host, as RIFF requires: 292 (0x124) becomes 24 01 00 00.
void put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Copies four characters and no terminating NUL, so id must hold at least four.
void putId(uint8_t* p, const char* id) { std::memcpy(p, id, 4); }

// Undoes the A-law bit inversion, then rebuilds the magnitude from a 4-bit mantissa and a 3-bit
// segment; a set top bit means positive. 0xD5 becomes 0x80 after the XOR: segment 0, result 8.
// 0xAA becomes 0xFF: (240 + 264) << 6 = 32256, the largest magnitude, so the cast to 16 bits loses
// nothing.
int16_t alawSample(uint8_t a)
{
    a ^= 0x55;
    int t = (a & 0x0F) << 4;
    const int seg = (a & 0x70) >> 4;
    if (seg == 0)
        t += 8;
    else if (seg == 1)
        t += 0x108;
    else
        t = (t + 0x108) << (seg - 1);
    return static_cast<int16_t>((a & 0x80) ? t : -t);
}

struct AlawTable {
    int16_t v[256];
    AlawTable()
    {
        for (int i = 0; i < 256; ++i)
            v[i] = alawSample(uint8_t(i));
    }
};

// Built on the first call; a function-local static is initialized once even when several threads
// arrive together.
const AlawTable& alawTable()
{
    static const AlawTable table;
    return table;
}

// Writes every byte of the vector at the current position; false on any error.
bool writeAll(int fd, iovec* iov, int count)
{
    while (count > 0) {
        const ssize_t n = ::writev(fd, iov, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        size_t left = size_t(n);
        // writev may stop inside a piece. With pieces of 8, 8 and 100 bytes and 20 written, two
        // are passed and the third advances by 4, leaving 96. This changes the caller's array.
        // Empty trailing pieces are passed here too; left for another writev they would yield 0
        // and count as an error.
        while (count > 0 && left >= iov->iov_len) {
            left -= iov->iov_len;
            ++iov;
            --count;
        }
        if (count > 0) {
            iov->iov_base = static_cast<uint8_t*>(iov->iov_base) + left;
            iov->iov_len -= left;
        }
    }
    return true;
}

bool writeBytes(int fd, const void* data, size_t length)
{
    iovec v{const_cast<void*>(data), length};
    // An empty write must not reach writeAll, where a result of 0 means failure.
    return length == 0 || writeAll(fd, &v, 1);
}

// pwrite leaves the file position alone, so a caller that appends afterwards has to seek first.
bool writeAt(int fd, const void* data, size_t length, off_t offset)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, p, length, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        length -= size_t(n);
        offset += n;
    }
    return true;
}

} // namespace

// Expands count A-law bytes by table lookup. output needs room for count samples, while outLength
// receives bytes, twice the count.
int alawToPcm16(const uint8_t* alaw, int16_t* output, int count, int* outLength)
{
    const AlawTable& table = alawTable();
    for (int i = 0; i < count; ++i)
        output[i] = table.v[alaw[i]];
    if (outLength)
        *outLength = 2 * count;
    return 1;
}

// Replaces an existing file at path. Null means the file could not be opened or memory ran out.
CAviFileWriter* CAviFileWriter::create(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    auto* writer = new (std::nothrow) CAviFileWriter;
    if (!writer) {
        ::close(fd);
        return nullptr;
    }
    writer->m_fd = fd;
    writer->m_indexPath = path + ".idx";
    ::unlink(writer->m_indexPath.c_str());   // an old spill must not join this index
    uint8_t zeros[kHeaderBytes] = {};
    // The writer is still returned when this fails; writeFrame then answers kWriteError and finish
    // -1, because no key frame can be accepted.
    if (!writeBytes(fd, zeros, sizeof zeros))
        writer->m_failed = true;
    return writer;
}

CAviFileWriter::~CAviFileWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Returns 0 for a frame stored or held back, -1 for unusable arguments or a frame before the first
// key frame, otherwise kWriteError or kFileFull. The minimum of 17 bytes covers the header bytes
// read below and leaves at least one payload byte.
int CAviFileWriter::writeFrame(CAviFileWriter* w, const uint8_t* data, int length, const AviFrameInfo& info)
{
    if (!w || !data || length <= 16)
        return -1;
    const uint32_t n = uint32_t(length);

    if (data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0xF9) {
        // Units with start byte F9 are collected and written in front of the next non-key,
        // non-audio frame, in the same chunk. One that does not fit discards everything collected,
        // itself included.
        if (w->m_pendingLength + n < sizeof w->m_pending) {
            std::memcpy(w->m_pending + w->m_pendingLength, data, n);
            w->m_pendingLength += n;
        } else {
            w->m_pendingLength = 0;
        }
        return 0;
    }
    if (w->m_failed)
        return kWriteError;

    if (info.kind == 1 && info.subKind == 0) {
        w->m_started = true;
        w->m_frameRate = data[5] & 0x1F;
        if (w->m_frameRate == 0)
            w->m_frameRate = 25;   // a rate is a divisor of the header's figures
        // Both sizes are 10-bit counts of 8-pixel units whose top bits share byte 4. Bytes 4, 6
        // and 7 of 0x10, 64 and 180 give (256 + 64) * 8 = 2560 by 180 * 8 = 1440.
        w->m_width = ((((data[4] >> 4) & 3) * 256) + data[6]) * 8;
        w->m_height = (((data[4] >> 6) * 256) + data[7]) * 8;
        // Key chunk: 00 00 00 FD, the time word, the payload.
        uint8_t head[8] = {0, 0, 0, 0xFD, data[8], data[9], data[10], data[11]};
        // Key chunks alone get index flag 0x10. A false result without m_failed means the size
        // limit was reached and nothing was written.
        if (!w->writeChunk("00dc", 0x10, head, 8, data + 16, n - 16, false))
            return w->m_failed ? kWriteError : kFileFull;
        ++w->m_videoFrames;
        return 0;
    }
    if (!w->m_started)
        return -1;   // nothing before the first key frame
    if (info.kind != 2) {
        // Kinds other than video and audio keep all their bytes and are not counted as video
        // frames.
        const uint32_t skip = info.kind == 1 ? 8 : 0;
        if (!w->writeChunk("00dc", 0, w->m_pending, w->m_pendingLength, data + skip, n - skip, false))
            return w->m_failed ? kWriteError : kFileFull;
        w->m_pendingLength = 0;
        if (info.kind == 1)
            ++w->m_videoFrames;
        return 0;
    }
    if (!w->writeChunk("01wb", 0, nullptr, 0, data + 8, n - 8, true))
        return w->m_failed ? kWriteError : kFileFull;
    // Set only after a sound chunk is stored, so a file without sound gets no audio stream header.
    w->m_hasAudio = true;
    w->m_audioBits = uint32_t(info.audioBits);
    w->m_audioSampleRate = uint32_t(info.audioSampleRate);
    return 0;
}

bool CAviFileWriter::writeChunk(const char id[4], uint32_t flags, const uint8_t* prefix, uint32_t prefixLength,
                                const uint8_t* payload, uint32_t payloadLength, bool alaw)
{
    const uint64_t size = alaw ? uint64_t(payloadLength) * 2 : uint64_t(prefixLength) + payloadLength;
    // Room for this chunk, a pad byte and the whole index after it.
    const uint64_t indexAfter = m_spilledBytes + uint64_t(m_entriesHeld + 1) * 16 + 24;
    // The 24 bytes in indexAfter are the idx1 head (8) and the zero block (16) finishFile appends.
    // Checking before writing keeps room for the index, however the file ends.
    if (m_end + 8 + size + 1 + indexAfter > kMaxFileBytes)
        return false;

    uint8_t head[8];
    putId(head, id);
    put32(head + 4, uint32_t(size));
    bool ok;
    if (!alaw) {
        iovec v[3] = {{head, 8}, {const_cast<uint8_t*>(prefix), prefixLength},
                      {const_cast<uint8_t*>(payload), payloadLength}};
        ok = writeAll(m_fd, v, 3);
    } else {
        ok = writeBytes(m_fd, head, 8);
        // Expanded a piece at a time: an audio frame may carry more than one buffer.
        int16_t pcm[kAlawPiece];
        for (uint32_t done = 0; ok && done < payloadLength; done += kAlawPiece) {
            const int count = int(std::min(kAlawPiece, payloadLength - done));
            int bytes = 0;
            alawToPcm16(payload + done, pcm, count, &bytes);
            ok = writeBytes(m_fd, pcm, size_t(bytes));
        }
    }
    if (!ok) {
        m_failed = true;
        return false;
    }
    // Advanced only after the whole chunk is on disk, because finishFile truncates to this value
    // after a failure.
    m_end += 8 + size;
    return appendIndex(id, flags, uint32_t(size));
}

bool CAviFileWriter::appendIndex(const char id[4], uint32_t flags, uint32_t size)
{
    uint8_t* e = m_index + size_t(m_entriesHeld) * 16;
    putId(e, id);
    put32(e + 4, flags);
    // Taken before the advance, so the entry points at this chunk's head; a 100-byte chunk moves
    // the next entry on by 108.
    put32(e + 8, m_moviPosition);
    put32(e + 12, size);
    ++m_entriesHeld;
    m_moviPosition += size + 8;
    if (m_entriesHeld == kIndexEntriesHeld && !spillIndex()) {
        // The chunk itself is complete; only the index cannot grow.
        m_failed = true;
        m_indexLost = true;
        return false;
    }
    return true;
}

// Appends the held entries to the side file and empties the array, which keeps memory use fixed
// for long recordings. The counters change only on success.
bool CAviFileWriter::spillIndex()
{
    const int fd = ::open(m_indexPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = writeBytes(fd, m_index, size_t(m_entriesHeld) * 16);
    ::close(fd);
    if (!ok)
        return false;
    m_spilledBytes += uint64_t(m_entriesHeld) * 16;
    m_entriesHeld = 0;
    return true;
}

// w is deleted whatever the result, so the caller must not use it again.
int CAviFileWriter::finish(CAviFileWriter* w)
{
    if (!w)
        return -1;
    const int result = w->finishFile();
    delete w;
    return result;
}

int CAviFileWriter::finishFile()
{
    // Without a key frame there is no frame rate or picture size for a header; the file stays on
    // disk with its zeroed block.
    if (!m_started) {
        ::unlink(m_indexPath.c_str());
        ::close(m_fd);
        m_fd = -1;
        return -1;
    }
    // A failed write may have left part of a chunk: the file ends at the last whole one.
    if (m_failed && ::ftruncate(m_fd, off_t(m_end)) != 0)
        m_indexLost = true;
    uint64_t length = m_end;
    if (length & 1) {
        const uint8_t pad = 0x30;
        if (writeAt(m_fd, &pad, 1, off_t(length)))
            ++length;
        else
            m_indexLost = true;
    }

    bool indexWritten = false;
    const uint64_t indexBytes = m_spilledBytes + uint64_t(m_entriesHeld) * 16;
    // The seek is needed because the pad was written with pwrite and a truncation does not move
    // the position.
    if (!m_indexLost && ::lseek(m_fd, off_t(length), SEEK_SET) >= 0) {
        uint8_t head[8];
        putId(head, "idx1");
        put32(head + 4, uint32_t(indexBytes));
        bool ok = writeBytes(m_fd, head, 8);
        if (ok && m_spilledBytes > 0) {
            // Spilled entries are older than those in m_index, so they are copied first to keep
            // chunk order. A side file that ends early makes the index fail.
            const int in = ::open(m_indexPath.c_str(), O_RDONLY | O_CLOEXEC);
            ok = in >= 0;
            uint8_t block[kCopyBlock];
            uint64_t copied = 0;
            while (ok && copied < m_spilledBytes) {
                const ssize_t got = ::read(in, block, sizeof block);
                if (got < 0 && errno == EINTR)
                    continue;
                ok = got > 0 && writeBytes(m_fd, block, size_t(got));
                copied += got > 0 ? uint64_t(got) : 0;
            }
            ok = ok && copied == m_spilledBytes;
            if (in >= 0)
                ::close(in);
        }
        const uint8_t zeros[16] = {};
        ok = ok && writeBytes(m_fd, m_index, size_t(m_entriesHeld) * 16) && writeBytes(m_fd, zeros, 16);
        if (ok)
            indexWritten = true;
        else if (::ftruncate(m_fd, off_t(length)) != 0) {
            // Nothing more to do: the header below still covers the whole chunks.
        }
    }

    uint8_t block[kHeaderBytes];
    fillHeader(block, length, indexWritten ? uint32_t(indexBytes) : 0);
    writeAt(m_fd, block, sizeof block, 0);
    ::unlink(m_indexPath.c_str());
    ::close(m_fd);
    m_fd = -1;
    return 0;
}

// b needs kHeaderBytes of room. m_frameRate must not be 0, as it divides below; writeFrame ensures
// this before setting m_started.
void CAviFileWriter::fillHeader(uint8_t* b, uint64_t fileLength, uint32_t indexBytes) const
{
    std::memset(b, 0, kHeaderBytes);
    const uint32_t L = uint32_t(fileLength);
    // Frames per 1000 seconds, matching the scale of 1000 in the stream header: 25 gives 25000,
    // while 30 is written as 29.97 frames per second.
    const uint32_t rate = m_frameRate == 30 ? 29970 : m_frameRate * 1000;

    putId(b + 0, "RIFF");
    put32(b + 4, L + indexBytes);
    putId(b + 8, "AVI ");
    putId(b + 12, "LIST");
    // List sizes count from the byte after the size field: video headers end at 212, so 212 - 20 =
    // 192; the audio list adds 100 bytes, giving 292. Adding a field means changing these sums
    // too.
    put32(b + 16, m_hasAudio ? 292 : 192);
    putId(b + 20, "hdrl");

    putId(b + 24, "avih");
    put32(b + 28, 56);
    put32(b + 32, 1000000 / m_frameRate);
    put32(b + 36, 50000);
    put32(b + 40, 0);
    put32(b + 44, 0x910);
    put32(b + 48, m_videoFrames);
    put32(b + 52, 0);
    put32(b + 56, m_hasAudio ? 2 : 1);
    put32(b + 60, 1048576);
    put32(b + 64, m_width);
    put32(b + 68, m_height);

    putId(b + 88, "LIST");
    put32(b + 92, 116);
    putId(b + 96, "strl");
    putId(b + 100, "strh");
    put32(b + 104, 56);
    putId(b + 108, "vids");
    putId(b + 112, "H264");
    put32(b + 116, 0);
    put16(b + 120, 0);
    put16(b + 122, 0);
    put32(b + 124, 0);
    put32(b + 128, 1000);
    put32(b + 132, rate);
    put32(b + 136, 0);
    put32(b + 140, m_videoFrames);
    put32(b + 144, 1048576);
    put32(b + 148, 0xFFFFFFFFu);
    put32(b + 152, 0);
    put16(b + 156, 0);
    put16(b + 158, 0);
    put16(b + 160, uint16_t(m_width));
    put16(b + 162, uint16_t(m_height));

    putId(b + 164, "strf");
    put32(b + 168, 40);
    put32(b + 172, 40);
    put32(b + 176, m_width);
    put32(b + 180, m_height);
    put16(b + 184, 1);
    put16(b + 186, 24);
    putId(b + 188, "H264");
    put32(b + 192, m_width * m_height * 3);

    uint32_t junk = 212;
    if (m_hasAudio) {
        putId(b + 212, "LIST");
        put32(b + 216, 92);
        putId(b + 220, "strl");
        putId(b + 224, "strh");
        put32(b + 228, 56);
        putId(b + 232, "auds");
        put32(b + 236, 1);
        put32(b + 240, 0);
        put16(b + 244, 0);
        put16(b + 246, 0);
        put32(b + 248, 0);
        put32(b + 252, 2);
        put32(b + 256, 16000);
        put32(b + 260, 0);
        put32(b + 264, 3791);
        put32(b + 268, 960);
        put32(b + 272, 0xFFFFFFFFu);
        put32(b + 276, 2);
        // rectangle 280..287 zero
        putId(b + 288, "strf");
        put32(b + 292, 16);
        put16(b + 296, 1);
        put16(b + 298, 1);
        put32(b + 300, m_audioSampleRate);
        // The chunks hold 16-bit samples whatever the parser says of the source.
        put32(b + 304, 2 * m_audioSampleRate);
        put16(b + 308, 2);
        put16(b + 310, 16);
        junk = 312;
    }
    putId(b + junk, "JUNK");
    // The filler stretches to the movi list at 2036 with or without audio: 312 + 8 + 1716 = 2036.
    // The chunk data therefore starts at a fixed place.
    put32(b + junk + 4, 2028 - junk);

    putId(b + 2036, "LIST");
    // Covers everything from the movi tag at 2044 to the end of the chunks, including the pad byte
    // but not the index.
    put32(b + 2040, L - 2044);
    putId(b + 2044, "movi");
}

} // namespace kessa
