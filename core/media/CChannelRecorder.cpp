/*
 * Keeps one slot per record kind, holding either a raw file descriptor or an AVI writer, all under
 * one mutex. The path's extension picks the form at start; from then on parsed frames go only to
 * the AVI slots and stream chunks only to the raw ones. A slot can change form once the stream
 * proves to be H.265. Methods ending in Locked expect the mutex to be held already; it is not
 * recursive, so they must not call the public methods.
 */
#include "media/CChannelRecorder.h"

#include "api/KessaLog.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace kessa {

namespace {

// "rec/day1/a.avi" asks for "rec/day1"; a bare name or a file directly under "/" needs no folder.
// The result comes from a second directory test, so a folder made by someone else in the meantime
// also counts.
bool makeFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return true;
    std::error_code ec;
    const std::filesystem::path folder(path.substr(0, slash));
    if (std::filesystem::is_directory(folder, ec))
        return true;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

// One write call may take only part of the bytes, so the loop goes on from where it stopped. An
// interrupted call is tried again; an error or a zero count ends it, with the earlier bytes
// already in the file.
bool writeAllFd(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Drops the last three characters and keeps the dot: "cam/a.avi" becomes "cam/a.h265". Callers
// pass paths that isAviPath accepted, so those three are "avi".
std::string h265PathOf(const std::string& path)
{
    return path.size() >= 3 ? path.substr(0, path.size() - 3) + "h265" : path + "h265";
}

} // namespace

// Looks only at the part after the last slash, so "day.avi/clip" is not an AVI path. The
// comparison is case-sensitive: "clip.AVI" is recorded as a raw file.
bool isAviPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && name.substr(dot + 1) == "avi";
}

CChannelRecorder::~CChannelRecorder()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int k = 0; k < KindCount; ++k)
        closeLocked(Kind(k));
}

bool CChannelRecorder::openRawLocked(Slot& slot, const std::string& path)
{
    if (!makeFolderOf(path))
        return false;
    // Append mode keeps what an existing file already holds and adds the new recording after it.
    slot.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    slot.failed = false;
    return slot.fd >= 0;
}

bool CChannelRecorder::start(Kind kind, const std::string& path)
{
    if (kind < 0 || kind >= KindCount || path.empty() || path.size() >= kPathBytes)
        return false;   // a path is never cut to fit its field
    std::lock_guard<std::mutex> lock(m_mutex);
    Slot& slot = m_slots[kind];
    // A start on an open kind ends that recording and opens nothing, so the caller needs a second
    // start to record again.
    if (slot.fd >= 0 || slot.avi) {
        closeLocked(kind);
        return false;
    }
    if (!makeFolderOf(path))
        return false;
    if (kind == Record)
        m_held.clear();
    slot.path.clear();
    slot.failed = false;
    if (isAviPath(path)) {
        slot.avi = CAviFileWriter::create(path);
        if (!slot.avi)
            return false;
    } else if (!openRawLocked(slot, path)) {
        return false;
    }
    slot.path = path;
    return true;
}

bool CChannelRecorder::roll(Kind kind, const std::string& path)
{
    if (kind < 0 || kind >= KindCount || path.empty() || path.size() >= kPathBytes)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    Slot& slot = m_slots[kind];
    // For an AVI only the name is noted here; writeFrame makes the file later. A further roll
    // before the key frame replaces the waiting name, and that earlier file is never made.
    if (slot.avi) {
        slot.next = path;
        return true;
    }
    if (slot.fd < 0)
        return false;
    // A raw file takes whole chunks: the next chunk begins the new file. A
    // recording that became H.265 stays a raw ".h265" file.
    const std::string target = isAviPath(path) ? h265PathOf(path) : path;
    // Closing comes before the path changes, so the record kind's held chunk still lands at the
    // end of the old file and the new one starts with the next chunk.
    closeLocked(kind);
    slot.path = target;
    if (!openRawLocked(slot, target)) {
        slot.failed = true;
        return false;
    }
    return true;
}

bool CChannelRecorder::rolling(Kind kind) const
{
    if (kind < 0 || kind >= KindCount)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_slots[kind].next.empty();
}

// Ends whichever form the slot has and drops a waiting roll; on an idle slot it does nothing
// harmful. The path and the failed flag stay, so path() still names the last file after a stop.
void CChannelRecorder::closeLocked(Kind kind)
{
    Slot& slot = m_slots[kind];
    slot.next.clear();
    if (slot.fd >= 0) {
        // Nothing is lost at stop: the held chunk goes in last.
        if (kind == Record && !m_held.empty() && !slot.failed && !writeAllFd(slot.fd, m_held.data(), m_held.size()))
            slot.failed = true;
        ::close(slot.fd);
        slot.fd = -1;
    }
    if (kind == Record)
        m_held.clear();
    if (slot.avi) {
        CAviFileWriter::finish(slot.avi);
        slot.avi = nullptr;
    }
}

bool CChannelRecorder::stop(Kind kind, int codec, bool* h265)
{
    if (kind < 0 || kind >= KindCount)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    Slot& slot = m_slots[kind];
    // The answer rests only on the codec value the caller passes in, not on the form of the file,
    // and is given even when nothing was recording.
    if (h265)
        *h265 = codec == 5;
    const bool open = slot.fd >= 0 || slot.avi;
    closeLocked(kind);
    return open;
}

bool CChannelRecorder::isRecording(Kind kind) const
{
    if (kind < 0 || kind >= KindCount)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_slots[kind].fd >= 0 || m_slots[kind].avi;
}

bool CChannelRecorder::writeFailed(Kind kind) const
{
    if (kind < 0 || kind >= KindCount)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    const Slot& s = m_slots[kind];
    // A failure is reported only while the kind is open. Raw writes mark it in the slot, AVI
    // writes in the writer itself, so both flags are asked.
    return (s.fd >= 0 || s.avi) && (s.failed || (s.avi && s.avi->failed()));
}

std::string CChannelRecorder::path(Kind kind) const
{
    if (kind < 0 || kind >= KindCount)
        return {};
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_slots[kind].path;
}

bool CChannelRecorder::hasAviWriter() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Slot& s : m_slots)
        if (s.avi)
            return true;
    return false;
}

bool CChannelRecorder::hasRawFile() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Slot& s : m_slots)
        if (s.fd >= 0)
            return true;
    return false;
}

bool CChannelRecorder::writeFrame(const uint8_t* data, uint32_t length, const AviFrameInfo& info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool any = false;
    for (Slot& s : m_slots) {
        if (!s.avi)
            continue;
        // The new file has to begin with a key frame, since other frames cannot be decoded without
        // the ones before them. Until then audio and other frames still go to the old file.
        if (!s.next.empty() && info.kind == 1 && info.subKind == 0) {
            // The switch of a roll: the old file ends before this key frame.
            CAviFileWriter::finish(s.avi);
            s.path = s.next;
            s.next.clear();
            s.failed = false;
            s.avi = CAviFileWriter::create(s.path);
            if (!s.avi) {
                KESSA_WARN() << "record file cannot be made" << s.path.c_str();
                continue;
            }
        }
        // Set before the write, so the result says that a writer was there for the frame, whatever
        // the write returned.
        any = true;
        const int r = CAviFileWriter::writeFrame(s.avi, data, int(length), info);
        if (r == CAviFileWriter::kFileFull) {
            // Near the 32-bit limits: this file ends; the next key frame starts it again.
            const std::string path = s.path;
            CAviFileWriter::finish(s.avi);
            s.avi = nullptr;
            s.failed = true;
            KESSA_WARN() << "record file reached its size limit" << path.c_str();
        }
    }
    return any;
}

void CChannelRecorder::writeRawLocked(Slot& slot, const uint8_t* data, size_t length)
{
    if (slot.fd < 0 || slot.failed)
        return;
    if (!writeAllFd(slot.fd, data, length)) {
        slot.failed = true;
        KESSA_WARN() << "record file write failed" << slot.path.c_str();
    }
}

// The record file runs one chunk behind the stream. With chunks A, B and C, the call for B writes
// A, the call for C writes B, and C waits until the next call or the close. A chunk above
// kHeldBytes goes out at once, but only after the held one, which keeps the stream order. Motion
// and alarm files have no such delay.
void CChannelRecorder::writeRaw(const uint8_t* data, uint32_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Slot& record = m_slots[Record];
    if (record.fd >= 0) {
        if (!m_held.empty())
            writeRawLocked(record, m_held.data(), m_held.size());
        m_held.clear();
        if (length > kHeldBytes)
            writeRawLocked(record, data, length);   // too big to hold: written at once
        else
            m_held.assign(data, data + length);
    }
    writeRawLocked(m_slots[Motion], data, length);
    writeRawLocked(m_slots[Alarm], data, length);
}

// A slot already turned raw has no writer and is passed over, so repeated calls change nothing.
void CChannelRecorder::switchToH265()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Slot& s : m_slots) {
        if (!s.avi || !isAviPath(s.path))
            continue;
        // The writer must be finished first: that closes the file and frees the writer, and only
        // then is the AVI removed and the raw file opened in its place.
        CAviFileWriter::finish(s.avi);
        s.avi = nullptr;
        std::error_code ec;
        std::filesystem::remove(s.path, ec);
        // A switch under way goes to its own ".h265" file.
        s.path = h265PathOf(s.next.empty() ? s.path : s.next);
        s.next.clear();
        if (!openRawLocked(s, s.path))
            s.failed = true;
    }
}

} // namespace kessa
