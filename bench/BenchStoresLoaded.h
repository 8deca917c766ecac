// The core reports the end of its store load after a login as an event; a
// host adds devices only after it, as Norla does. Each benchmark's event
// callback hands its events to noteEvent, and a benchmark waits between the
// login and its first add.
#pragma once

#include "KessaEvents.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace bench {

struct StoresLoaded {
    std::mutex lock;
    std::condition_variable changed;
    int count = 0;
};

inline StoresLoaded& storesLoaded()
{
    static StoresLoaded s;
    return s;
}

inline void noteEvent(int type, int kind)
{
    if (type != KESSA_CLIENT_EVENT_MEDIA || kind != KESSA_MEDIA_STORES_LOADED)
        return;
    StoresLoaded& s = storesLoaded();
    {
        std::lock_guard<std::mutex> g(s.lock);
        ++s.count;
    }
    s.changed.notify_all();
}

// The count before a login, to wait for the load that login starts.
inline int storesLoadedCount()
{
    StoresLoaded& s = storesLoaded();
    std::lock_guard<std::mutex> g(s.lock);
    return s.count;
}

inline bool waitStoresLoaded(int countBefore, int seconds = 30)
{
    StoresLoaded& s = storesLoaded();
    std::unique_lock<std::mutex> g(s.lock);
    return s.changed.wait_for(g, std::chrono::seconds(seconds), [&] { return s.count > countBefore; });
}

} // namespace bench
