// Record-plan module: keeps scheduled local recording going. Its disk thread
// picks the record disk once a second and publishes the record folder, stops
// every recording when no disk has space above the reserve and starts a
// recycle run when space runs low with overwriting allowed; its schedule
// thread starts and stops recordings by the window schedules (Norla) or the
// weekly plans (Calendo) every 5 seconds. The module serves no messages.
#pragma once

#include "engine/CProcessBase.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kessa {

class CRecordMdl : public CProcessBase
{
public:
    explicit CRecordMdl(CProcessBase* parent);
    ~CRecordMdl() override;

    // Starts the disk thread (a running one is left alone).
    void startRecordThread();
    // Stops the plan threads and waits for them and a running recycle run.
    void stopRecordThread();

    // One disk round and one schedule pass (tests drive them beside the
    // running threads: a round holds its own lock).
    void diskRound();
    // The record-plan program's files that a killed copy left unindexed.
    void indexLeftRecordings();
    void schedulePass();

private:
    void diskLoop();
    void scheduleLoop();
    void startScheduleThread();
    void startRecycle();
    // Sleeps until the time passed or the module stops; false on stop.
    bool sleepFor(std::chrono::milliseconds time);

    std::atomic<bool> m_recordStop{true};
    std::mutex m_threadLock;
    std::condition_variable m_wake;
    std::thread m_diskThread;
    std::thread m_scheduleThread;
    std::thread m_recycleThread;
    std::atomic<bool> m_scheduleRunning{false};
    std::atomic<bool> m_recycleRunning{false};
    std::mutex m_roundLock;    // one disk round at a time
    bool m_examined = false;   // under m_roundLock
    int m_diskState = -1;      // under m_roundLock: the state last reported
};

} // namespace kessa
