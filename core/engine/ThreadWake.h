// Where a worker thread sleeps when it has nothing to do: until new work is
// announced, until a due time, or until it is asked to stop. An idle thread
// is never woken by a timer of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kessa {

class ThreadWake
{
public:
    // New work for the thread: ends its current or next waitForWork.
    void notifyWork()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_work = true;
        }
        m_cond.notify_all();
    }

    // The caller has just set the thread's stop flag: ends every sleep. The
    // lock closes the gap between a sleeper's test of the flag and its wait.
    void notifyStop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
        }
        m_cond.notify_all();
    }

    // Until work is announced (since the last call) or stop is set.
    void waitForWork(const std::atomic<bool>& stop)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait(lock, [&] { return m_work || stop.load(); });
        m_work = false;
    }

    // A pause of ms (-1: until stop); only the stop ends it early.
    void sleepUnlessStopped(int ms, const std::atomic<bool>& stop)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (ms < 0)
            m_cond.wait(lock, [&] { return stop.load(); });
        else
            m_cond.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop.load(); });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_work = false;
};

} // namespace kessa
