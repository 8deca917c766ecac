// AVI (RIFF) writer of the maker's H.264 record files: H.264 video chunks
// and, when the stream carries G.711 A-law audio, 16-bit PCM audio chunks.
// Chunks go straight to the file; the index stays in memory and spills to
// "<path>.idx" every 30,000 entries; headers and index are written at finish.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kessa {

// What the frame parser says about one frame.
struct AviFrameInfo {
    int kind = 0;            // 1 video, 2 audio, 3 other
    int subKind = 0;         // video: 0 key frame, other values other frames
    int audioBits = 0;
    int audioSampleRate = 0;
};

class CAviFileWriter {
public:
    // writeFrame results besides 0 (written or kept) and -1 (refused).
    static constexpr int kWriteError = -2;  // the file cannot take more bytes
    static constexpr int kFileFull = -3;    // the chunk would pass the 32-bit sizes; cut the file

    static constexpr int kIndexEntriesHeld = 30000;
    static constexpr int kHeaderBytes = 2048;

    // A writer over a new file, or nullptr when the file cannot be created.
    static CAviFileWriter* create(const std::string& path);
    static int writeFrame(CAviFileWriter* writer, const uint8_t* data, int length, const AviFrameInfo& info);
    // Writes headers and index, closes the file and frees the writer.
    // 0, or -1 when no key frame was ever written.
    static int finish(CAviFileWriter* writer);

    // Bytes of the file so far (header block and chunks).
    uint64_t fileBytes() const { return m_end; }
    bool failed() const { return m_failed; }
    uint32_t videoFrames() const { return m_videoFrames; }

    CAviFileWriter(const CAviFileWriter&) = delete;
    CAviFileWriter& operator=(const CAviFileWriter&) = delete;

private:
    CAviFileWriter() = default;
    ~CAviFileWriter();

    bool writeChunk(const char id[4], uint32_t flags, const uint8_t* prefix, uint32_t prefixLength,
                    const uint8_t* payload, uint32_t payloadLength, bool alaw);
    bool appendIndex(const char id[4], uint32_t flags, uint32_t size);
    bool spillIndex();
    int finishFile();
    void fillHeader(uint8_t* block, uint64_t fileLength, uint32_t indexBytes) const;

    int m_fd = -1;
    std::string m_indexPath;
    uint32_t m_frameRate = 0;
    uint32_t m_width = 0, m_height = 0;
    uint32_t m_audioSampleRate = 0, m_audioBits = 0;
    bool m_started = false;
    bool m_hasAudio = false;
    bool m_failed = false;
    bool m_indexLost = false;
    uint32_t m_videoFrames = 0;
    uint64_t m_end = kHeaderBytes;   // end of the last complete chunk
    uint32_t m_moviPosition = 4;
    uint64_t m_spilledBytes = 0;
    int m_entriesHeld = 0;
    uint8_t m_pending[128] = {};
    uint32_t m_pendingLength = 0;
    uint8_t m_index[kIndexEntriesHeld * 16];
};

// G.711 A-law expansion of count bytes; *outLength = 2 * count. Returns 1.
int alawToPcm16(const uint8_t* alaw, int16_t* output, int count, int* outLength);

} // namespace kessa
