/*
 * Turns raw H.264 files into AVI files, one at a time, on a single background thread. A call to
 * convert opens both files and queues a job; run takes jobs in order and convertJob cuts the bytes
 * into NAL units, which PictureSplitter gathers into whole pictures for the AVI writer. Output
 * goes to a ".part" file that takes its final name only after everything succeeded. The queue is
 * shared under m_mutex, and the outcome arrives through the progress callback, on the worker
 * thread.
 */
#include "media/CRawStreamConverter.h"

#include "media/CAviFileWriter.h"

#include <cstdio>
#include <vector>

namespace kessa {

namespace {

constexpr size_t kReadBytes = 1 << 20;

// Position of the next 00 00 01 at or after from, or size when none.
size_t nextStartCode(const std::vector<uint8_t>& b, size_t from)
{
    for (size_t i = from; i + 3 <= b.size(); ++i)
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1)
            return i;
    return b.size();
}

// Splits the NAL units into pictures and hands each, behind the private
// header the AVI writer reads, to the writer.
class PictureSplitter
{
public:
    explicit PictureSplitter(CAviFileWriter* writer) : m_writer(writer) {}

    void addUnit(const uint8_t* unit, size_t length)
    {
        // unit: start code (3 bytes, a leading zero belongs to the previous unit) and the NAL unit.
        if (length < 4)
            return;
        const int type = unit[3] & 0x1F;
        const bool vcl = type >= 1 && type <= 5;
        // A slice with first_mb_in_slice 0 (its first bit set) begins a picture.
        const bool firstSlice = vcl && length > 4 && (unit[4] & 0x80);
        // Types 6 to 9 come before a picture's slices, so once a slice is held they start the next
        // picture. With bytes 67, 68, 65 (types 7, 8, 5) nothing is flushed in between, and the
        // parameter sets stay with their key picture.
        if (m_hasPicture && ((type >= 6 && type <= 9) || firstSlice))
            flush();
        m_picture.insert(m_picture.end(), unit, unit + length);
        m_key = m_key || type == 5;
        m_hasPicture = m_hasPicture || vcl;
    }

    void flush()
    {
        if (m_hasPicture && !m_failed) {
            // Taken before the header goes in, so the stored length covers the picture only, low
            // byte first: 300 gives 2C 01 00 00.
            const uint32_t n = uint32_t(m_picture.size());
            uint8_t head[16] = {0, 0, 1, uint8_t(m_key ? 0xFC : 0xFD)};
            size_t headLength = 8;
            if (m_key) {
                head[4] = 0x02;   // H.264; the picture size is left to the stream
                headLength = 16;
                head[12] = uint8_t(n); head[13] = uint8_t(n >> 8); head[14] = uint8_t(n >> 16); head[15] = uint8_t(n >> 24);
            } else {
                head[4] = uint8_t(n); head[5] = uint8_t(n >> 8); head[6] = uint8_t(n >> 16); head[7] = uint8_t(n >> 24);
            }
            m_picture.insert(m_picture.begin(), head, head + headLength);
            AviFrameInfo info;
            info.kind = 1;
            info.subKind = m_key ? 0 : 1;
            const int r = CAviFileWriter::writeFrame(m_writer, m_picture.data(), int(m_picture.size()), info);
            // Only these two results stop the job; later pictures are then dropped and convertJob
            // leaves its read loop.
            m_failed = r == CAviFileWriter::kWriteError || r == CAviFileWriter::kFileFull;
        }
        m_picture.clear();
        m_key = false;
        m_hasPicture = false;
    }

    bool failed() const { return m_failed; }

private:
    CAviFileWriter* m_writer;
    std::vector<uint8_t> m_picture;
    bool m_key = false;
    bool m_hasPicture = false;
    bool m_failed = false;
};

} // namespace

CRawStreamConverter* CRawStreamConverter::Instance()
{
    // Never deleted, because the worker loops forever and destroying a joinable std::thread would
    // end the process.
    static CRawStreamConverter* converter = new CRawStreamConverter();
    return converter;
}

bool CRawStreamConverter::isPrivateFrameFile(const char* path)
{
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    uint8_t b[4] = {};
    const bool whole = std::fread(b, 1, 4, f) == 4;
    std::fclose(f);
    return whole && b[0] == 0 && b[1] == 0 && b[2] == 1
           && (b[3] == 0xFC || b[3] == 0xFD || b[3] == 0xFA || b[3] == 0xF0 || b[3] == 0xF9);
}

// True means only that the job is queued; success or failure follows as progress 100 or -1. After
// false, progress is never called.
bool CRawStreamConverter::convert(const char* sourcePath, const char* targetPath, Progress progress, void* user)
{
    if (!sourcePath || !targetPath || !*sourcePath || !*targetPath)
        return false;
    Job job;
    job.source = std::fopen(sourcePath, "rb");
    if (!job.source)
        return false;
    job.whole = targetPath;
    job.part = job.whole + ".part";
    job.target = CAviFileWriter::create(job.part);
    if (!job.target) {
        std::fclose(job.source);
        return false;
    }
    job.progress = progress;
    job.user = user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(job);
        // Checked under the lock, so simultaneous first calls cannot start two workers.
        if (!m_thread.joinable())
            m_thread = std::thread(&CRawStreamConverter::run, this);
    }
    m_wake.notify_one();
    return true;
}

void CRawStreamConverter::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_jobs.empty(); });
            job = m_jobs.front();
            m_jobs.pop_front();
        }
        // Runs without the lock, so convert can queue more jobs meanwhile.
        convertJob(job);
    }
}

void CRawStreamConverter::convertJob(const Job& job)
{
    std::fseek(job.source, 0, SEEK_END);
    const long total = std::ftell(job.source);
    std::fseek(job.source, 0, SEEK_SET);
    PictureSplitter pictures(job.target);
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> chunk(kReadBytes);
    long read = 0;
    int reported = -1;
    size_t n;
    while (!pictures.failed() && (n = std::fread(chunk.data(), 1, chunk.size(), job.source)) > 0) {
        read += long(n);
        buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(n));
        // Every unit followed by another start code is complete.
        size_t at = nextStartCode(buffer, 0);
        for (;;) {
            // Finds nothing when at is already the buffer size, so a buffer without a start code
            // adds no unit.
            const size_t next = nextStartCode(buffer, at + 3);
            if (next >= buffer.size())
                break;
            pictures.addUnit(buffer.data() + at, next - at);
            at = next;
        }
        // Without any start code yet, the last two bytes may begin one.
        const size_t done = at < buffer.size() ? at : (buffer.size() > 2 ? buffer.size() - 2 : 0);
        buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(done));
        // Stops at 99, since 100 is kept for the finished file: 1 MiB read of 4 MiB gives 24.
        const int percent = total > 0 ? int(read * 99 / total) : 99;
        if (job.progress && percent != reported)
            job.progress(percent, job.user);
        reported = percent;
    }
    const bool readFailed = std::ferror(job.source) != 0;
    std::fclose(job.source);
    // The last unit has no start code after it, so the loop left it in the buffer.
    if (buffer.size() >= 3 && buffer[0] == 0 && buffer[1] == 0 && buffer[2] == 1)
        pictures.addUnit(buffer.data(), buffer.size());
    pictures.flush();
    const bool wrote = job.target->videoFrames() > 0;
    // finish stands first in the chain so that it runs even when no picture was written or an
    // error occurred.
    bool ok = CAviFileWriter::finish(job.target) == 0 && wrote && !pictures.failed() && !readFailed;
    ok = ok && std::rename(job.part.c_str(), job.whole.c_str()) == 0;
    if (!ok)
        std::remove(job.part.c_str());
    if (job.progress)
        job.progress(ok ? 100 : -1, job.user);
}

} // namespace kessa
