// Conversion of a bare Annex-B H.264 record file (the raw ".h264" files of
// the devices whose streams carry no private frame headers) into an AVI file
// through the core's own AVI writer, on the converter's worker thread. The
// maker's private-frame files go to the maker's player instead.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace kessa {

class CAviFileWriter;

class CRawStreamConverter
{
public:
    using Progress = void (*)(int32_t percent, void* user);

    // Never deleted: a job may still run while the process ends.
    static CRawStreamConverter* Instance();

    // True when the file starts with a private frame header (00 00 01 FC/FD/FA/F0/F9).
    static bool isPrivateFrameFile(const char* path);

    // Queues the job; true when the source opens and the target is created.
    // Progress reports per cent, 100 when done, -1 when no picture was
    // written or a read or write failed. The file is written as
    // "<target>.part" and renamed to the target only when whole; a failed
    // one is removed.
    bool convert(const char* sourcePath, const char* targetPath, Progress progress, void* user);

private:
    CRawStreamConverter() = default;
    struct Job {
        std::FILE* source = nullptr;
        CAviFileWriter* target = nullptr;
        std::string part, whole;
        Progress progress = nullptr;
        void* user = nullptr;
    };
    void run();
    static void convertJob(const Job& job);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::thread m_thread;
};

} // namespace kessa
