// Waiting for the end of a QThread body. QThread's own wait works through
// Qt's mutexes, which ThreadSanitizer cannot see, so every thread body marks
// its end in an atomic that the waiter reads after QThread::wait. A thread
// that is late is logged and then waited for to its end: deleting a running
// QThread aborts the process.
#pragma once

#include "api/KessaLog.h"
#include <QDebug>
#include <QThread>

#include <atomic>

namespace kessa {

class ThreadEnd
{
public:
    // Last statement of the thread body.
    void mark() { m_ends.fetch_add(1, std::memory_order_release); }

    // Waits up to ms milliseconds (-1: no limit); true when the body ended.
    bool waitFor(QThread& thread, int ms)
    {
        const bool ended = ms < 0 ? thread.wait() : thread.wait(QDeadlineTimer(ms));
        if (ended)
            m_ends.load(std::memory_order_acquire);
        return ended;
    }

    // Waits up to ms milliseconds, then logs that `who` is late and waits on.
    // True when the thread ended within the limit.
    bool join(QThread& thread, int ms, const char* who)
    {
        if (waitFor(thread, ms))
            return true;
        KESSA_WARN() << who << "has not ended after" << ms << "ms, waiting for it";
        waitFor(thread, -1);
        return false;
    }

private:
    std::atomic<unsigned> m_ends{0};
};

} // namespace kessa
