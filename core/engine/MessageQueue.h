// A FIFO queue between threads. A consumer that finds it empty sleeps until
// something is queued or it is woken to stop: an idle consumer costs nothing.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace kessa {

template <class T>
class MessageQueue
{
public:
    void push(const T& value)
    {
        pushWith([&](std::deque<T>& q) { q.push_back(value); return 0; });
    }

    // Runs fn on the queue under the lock (to number an entry as it is
    // queued), then wakes a waiting consumer. Returns what fn returns.
    // The wake-up is given under the lock: a consumer that takes the entry
    // may end its owner at once (a shutdown after the last report of another
    // thread), and the queue must not be touched after that.
    template <class Fn>
    auto pushWith(Fn&& fn)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto r = fn(m_items);
        if (m_waiting)
            m_cond.notify_one();
        return r;
    }

    // Takes the oldest entry; false when the queue is empty.
    bool pop(T& out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_items.empty())
            return false;
        out = m_items.front();
        m_items.pop_front();
        return true;
    }

    // Returns when an entry is queued or wake() is called (also when that
    // happened since the last wait).
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_items.empty() || m_woken) {
            m_woken = false;
            return;
        }
        m_waiting = true;
        m_cond.wait(lock, [this] { return !m_items.empty() || m_woken; });
        m_waiting = false;
        m_woken = false;
    }

    // Ends a wait (after the consumer's stop flag is set).
    void wake()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_woken = true;
        }
        m_cond.notify_all();
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.clear();
    }

    std::size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.size();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<T> m_items;
    bool m_waiting = false;
    bool m_woken = false;
};

} // namespace kessa
