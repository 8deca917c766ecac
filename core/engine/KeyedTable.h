// Values kept under a fresh key until they are taken back, once. Used for
// requests waiting for their answer; safe to share between threads.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace kessa {

template <class T>
class KeyedTable
{
public:
    // Stores make(key) under the next key (1, 2, ...) and returns the key.
    // make runs under the table's lock, so it can write the key into the value.
    template <class Make>
    int32_t addWith(Make&& make)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Wraps like the atomic counter it replaces, without signed overflow.
        const int32_t key = int32_t(uint32_t(m_last) + 1u);
        m_last = key;
        m_items[key] = make(key);
        return key;
    }

    int32_t add(const T& value)
    {
        return addWith([&](int32_t) { return value; });
    }

    // Moves the value out and forgets the key; false for an unknown key.
    bool take(int32_t key, T& out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_items.find(key);
        if (it == m_items.end())
            return false;
        out = std::move(it->second);
        m_items.erase(it);
        return true;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.clear();
    }

private:
    std::mutex m_mutex;
    std::map<int32_t, T> m_items;
    int32_t m_last = 0;
};

} // namespace kessa
