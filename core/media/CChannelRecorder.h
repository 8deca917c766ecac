// The local record files of one decode channel: the record, motion record
// and alarm record kinds, each a raw stream file or an AVI writer fed frame
// by frame. Every write is checked; a failed file stops taking bytes and is
// reported by writeFailed() until it is stopped.
#pragma once

#include "media/CAviFileWriter.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kessa {

class CChannelRecorder {
public:
    enum Kind { Record = 0, Motion = 1, Alarm = 2, KindCount = 3 };
    static constexpr size_t kHeldBytes = 1048576;
    static constexpr size_t kPathBytes = 256;

    CChannelRecorder() = default;
    ~CChannelRecorder();
    CChannelRecorder(const CChannelRecorder&) = delete;
    CChannelRecorder& operator=(const CChannelRecorder&) = delete;

    // Opens the kind's file; an ".avi" path gets an AVI writer. False when
    // the folder or file cannot be made, the path does not fit its field,
    // or the kind was already open (which closes it).
    bool start(Kind kind, const std::string& path);
    // Closes the kind's file (the held chunk written, the AVI finished);
    // *h265 tells whether the stream turned out to be H.265.
    bool stop(Kind kind, int codec, bool* h265);
    // The kind's file goes on into a new file without a frame lost: an AVI
    // file switches at the next key frame, a raw file at once. False when
    // the kind does not record or the path does not fit its field.
    bool roll(Kind kind, const std::string& path);
    // True while a switch waits for its key frame.
    bool rolling(Kind kind) const;
    bool isRecording(Kind kind) const;
    bool writeFailed(Kind kind) const;
    std::string path(Kind kind) const;

    bool hasAviWriter() const;
    bool hasRawFile() const;
    // One parsed frame to every AVI writer; true when one took it.
    bool writeFrame(const uint8_t* data, uint32_t length, const AviFrameInfo& info);
    // A stream chunk to every raw file (the record kind through its held chunk).
    void writeRaw(const uint8_t* data, uint32_t length);
    // The stream is H.265: every AVI recording becomes a raw ".h265" file.
    void switchToH265();

private:
    struct Slot {
        int fd = -1;
        std::string path;
        CAviFileWriter* avi = nullptr;
        bool failed = false;
        std::string next;   // the file an AVI recording switches to at the next key frame
    };
    bool openRawLocked(Slot& slot, const std::string& path);
    void writeRawLocked(Slot& slot, const uint8_t* data, size_t length);
    void closeLocked(Kind kind);

    mutable std::mutex m_mutex;
    Slot m_slots[KindCount];
    std::vector<uint8_t> m_held;   // record kind: the last chunk, written with the next one
};

// True when the file name's extension is "avi".
bool isAviPath(const std::string& path);

} // namespace kessa
