// What the companion stores need to know of the logged-in operator: the data
// folder their files live in, the account kind and the client kind.
#ifndef KESSA_STORECONTEXT_H
#define KESSA_STORECONTEXT_H

#include "store/CLocalDatabase.h"

#include <QMutexLocker>
#include <mutex>
#include <QString>

#include <mutex>

#include <atomic>

namespace kessa {

QString storeDataFolder();
int storeAccountKind();   // 0 local, 1 cloud
int storeClientKind();    // 0 Norla, 1 Calendo

// One process-wide instance of a store class, created on first use (also
// when two threads ask at once) and deleted by UnInstance.
template <typename T>
class CStoreInstance
{
public:
    T* get()
    {
        T* instance = m_instance.load(std::memory_order_acquire);
        if (instance)
            return instance;
        CDatabaseErrorDeferral deferral;  // raised once the lock is given up
        QMutexLocker locker(&m_lock);
        instance = m_instance.load(std::memory_order_relaxed);
        if (!instance) {
            instance = new T;
            m_instance.store(instance, std::memory_order_release);
        }
        return instance;
    }
    T* existing() const { return m_instance.load(std::memory_order_acquire); }
    void reset()
    {
        QMutexLocker locker(&m_lock);
        delete m_instance.exchange(nullptr);
    }

private:
    std::mutex m_lock;
    std::atomic<T*> m_instance{nullptr};
};

} // namespace kessa

#endif
