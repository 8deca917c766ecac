// The in-memory cache of a store: an ordered map from a row's number to a
// heap record owned by the store, a recursive lock and one shared
// iteration cursor. The map's ascending order is the order of every walk.
#ifndef KESSA_CRECORDCACHE_H
#define KESSA_CRECORDCACHE_H

#include <QMutexLocker>
#include <mutex>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

namespace kessa {

template <typename T>
class CRecordCache
{
public:
    using Release = std::function<void(T*)>;

    // release frees a record that leaves the cache (plain delete by default).
    explicit CRecordCache(Release release = [](T* r) { delete r; })
        : m_release(std::move(release)) {}
    ~CRecordCache() { clear(); }

    CRecordCache(const CRecordCache&) = delete;
    CRecordCache& operator=(const CRecordCache&) = delete;

    std::recursive_mutex& mutex() const { return m_lock; }

    // Number of records; safe to read without the lock.
    int count() const { return m_count.load(std::memory_order_relaxed); }

    // Empties the cache, releasing every record.
    void clear()
    {
        QMutexLocker locker(&m_lock);
        for (auto& entry : m_map)
            m_release(entry.second);
        m_map.clear();
        m_cursor = m_map.end();
        m_atIndex = -1;
        m_count = 0;
    }

    // Adds a record under a key that is not present; false (record not
    // taken) when the key is cached already.
    bool insertNew(int32_t key, T* record)
    {
        QMutexLocker locker(&m_lock);
        if (!m_map.emplace(key, record).second)
            return false;
        m_atIndex = -1;
        m_count = int(m_map.size());
        return true;
    }

    // Adds or replaces; a replaced record is released.
    void put(int32_t key, T* record)
    {
        QMutexLocker locker(&m_lock);
        auto it = m_map.find(key);
        if (it != m_map.end()) {
            if (it->second != record)
                m_release(it->second);
            it->second = record;
        } else {
            m_map.emplace(key, record);
            m_atIndex = -1;
        }
        m_count = int(m_map.size());
    }

    // Removes a key; the cursor standing on it moves to its successor.
    // The record is released; false when the key is not cached.
    bool remove(int32_t key)
    {
        QMutexLocker locker(&m_lock);
        auto it = m_map.find(key);
        if (it == m_map.end())
            return false;
        T* record = it->second;
        m_atIndex = -1;
        if (m_cursor == it)
            m_cursor = m_map.erase(it);
        else
            m_map.erase(it);
        m_count = int(m_map.size());
        m_release(record);
        return true;
    }

    T* find(int32_t key) const
    {
        QMutexLocker locker(&m_lock);
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : it->second;
    }

    // First record, in key order, for which match is true.
    template <typename Match>
    T* findIf(Match match) const
    {
        QMutexLocker locker(&m_lock);
        for (auto& entry : m_map)
            if (match(*entry.second))
                return entry.second;
        return nullptr;
    }

    // Last record, in key order, for which match is true.
    template <typename Match>
    T* findLastIf(Match match) const
    {
        QMutexLocker locker(&m_lock);
        for (auto it = m_map.rbegin(); it != m_map.rend(); ++it)
            if (match(*it->second))
                return it->second;
        return nullptr;
    }

    template <typename Visit>
    void forEach(Visit visit) const
    {
        QMutexLocker locker(&m_lock);
        for (auto& entry : m_map)
            visit(*entry.second);
    }

    // A walk by position (at(0), at(1), ...) steps once per call: the last
    // position is remembered until the map changes.
    T* at(int index) const
    {
        QMutexLocker locker(&m_lock);
        if (index < 0 || size_t(index) >= m_map.size())
            return nullptr;
        if (m_atIndex < 0 || index < m_atIndex) {
            m_atIt = m_map.begin();
            m_atIndex = 0;
        }
        std::advance(m_atIt, index - m_atIndex);
        m_atIndex = index;
        return m_atIt->second;
    }

    // Iteration: the cursor moves on before a record is handed out, so the
    // caller may remove the record it has just received.
    T* first()
    {
        QMutexLocker locker(&m_lock);
        if (m_map.empty()) {
            m_cursor = m_map.end();
            return nullptr;
        }
        auto it = m_map.begin();
        m_cursor = std::next(it);
        return it->second;
    }

    T* next()
    {
        QMutexLocker locker(&m_lock);
        if (m_cursor == m_map.end())
            return nullptr;
        T* record = m_cursor->second;
        ++m_cursor;
        return record;
    }

private:
    mutable std::recursive_mutex m_lock;
    std::map<int32_t, T*> m_map;
    typename std::map<int32_t, T*>::iterator m_cursor = m_map.end();
    mutable typename std::map<int32_t, T*>::const_iterator m_atIt = m_map.end();
    mutable int m_atIndex = -1;  // position of m_atIt; -1 none
    std::atomic<int> m_count{0};
    Release m_release;
};

} // namespace kessa

#endif
