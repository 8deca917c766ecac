/*
 * Holds the state that the GUI side and the engine side share, in one object built on first use.
 * Requests are numbered and kept in the pending table, incoming messages wait in a queue for the
 * dispatcher, and events go straight to the GUI callback on the raising thread. The window maps,
 * the callback and the creation of the router have a mutex each, so work on one does not hold up
 * the others. Shutdown deletes the router while the rest of the broker is still whole.
 */
#include "api/CMessageBroker.h"

#include "engine/CLogicMdl.h"

#include <thread>

namespace kessa {

namespace {

std::mutex g_instanceMutex;
std::atomic<CMessageBroker*> g_instance{nullptr};
// Depth of event callbacks running on this thread.
thread_local int t_callbackDepth = 0;

} // namespace

// The usual path takes no lock, so modules stopping inside UnInstance, which holds the mutex,
// still get through. The second load under the lock finds a broker that another thread has just
// made.
CMessageBroker* CMessageBroker::Instance()
{
    CMessageBroker* broker = g_instance.load(std::memory_order_acquire);
    if (broker)
        return broker;
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    broker = g_instance.load(std::memory_order_acquire);
    if (!broker) {
        broker = new CMessageBroker();
        g_instance.store(broker, std::memory_order_release);
    }
    return broker;
}

CMessageBroker* CMessageBroker::Existing()
{
    return g_instance.load(std::memory_order_acquire);
}

void CMessageBroker::UnInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    CMessageBroker* broker = g_instance.load(std::memory_order_acquire);
    // The pointer stays set while the router stops its modules, which may
    // still raise events through it.
    delete broker;
    g_instance.store(nullptr, std::memory_order_release);
}

CMessageBroker::CMessageBroker()
{
    for (int i = 0; i < kLiveWindows; ++i)
        m_liveWindows[i] = std::make_unique<CPlayWindowInfo>(i);
    for (int i = 0; i < kPlaybackWindows; ++i)
        m_playbackWindows[i] = std::make_unique<CPlayWindowInfo>(i);
    for (int i = 0; i < kSpecialWindows; ++i)
        m_specialWindows[i] = std::make_unique<CPlayWindowInfo>(i);
    // At the end until firstWindow is called, so an early nextWindow returns null.
    m_cursor = m_liveWindows.end();
}

CMessageBroker::~CMessageBroker()
{
    CLogicMdl* router = m_router.load(std::memory_order_acquire);
    // Deleted in the body, before the queue, tables and callback members are destroyed, because
    // stopping modules may still use them.
    delete router;
    m_router.store(nullptr, std::memory_order_release);
}

void CMessageBroker::setEventCallback(Kessa_Client_EventCallback callback, void* user)
{
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        m_callback = callback;
        m_user = user;
    }
    // A callback that clears itself is one of the counted calls, so waiting for zero would never
    // end. Replacing one callback with another does not wait: the old one may still be running on
    // return.
    if (callback || t_callbackDepth > 0)
        return;
    while (m_callsUnderWay.load() > 0)
        std::this_thread::yield();
}

void CMessageBroker::raiseEvent(int type, int kind, intptr_t value1, intptr_t value2, intptr_t value3,
                                intptr_t value4, intptr_t value5, intptr_t value6)
{
    // Counted before the callback is read: a thread clearing it either sees this call and waits,
    // or has already stored null, which the read below finds.
    m_callsUnderWay.fetch_add(1);
    Kessa_Client_EventCallback callback;
    void* user;
    {
        // Copied out so that the callback runs without the lock and may itself call
        // setEventCallback.
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        callback = m_callback;
        user = m_user;
    }
    if (callback) {
        ++t_callbackDepth;
        callback(type, kind, value1, value2, value3, value4, value5, value6, user);
        --t_callbackDepth;
    }
    m_callsUnderWay.fetch_sub(1);
}

int CMessageBroker::pushIncoming(const LogicMsg& msg)
{
    return m_incoming.pushWith([&](std::deque<LogicMsg>& q) {
        q.push_back(msg);
        return ++m_incomingCounter;
    });
}

int CMessageBroker::popIncoming(LogicMsg& out)
{
    return m_incoming.pop(out) ? 0 : -1;
}

int32_t CMessageBroker::addPending(LogicMsg& msg)
{
    return m_pending.addWith([&](int32_t id) {
        // Set before the copy is returned, so the caller's message and the kept one carry the same
        // id.
        msg.sequenceId = id;
        return msg;
    });
}

int CMessageBroker::takePending(int32_t sequenceId, LogicMsg& out)
{
    return m_pending.take(sequenceId, out) ? 0 : -1;
}

CLogicMdl* CMessageBroker::getRouter()
{
    CLogicMdl* router = m_router.load(std::memory_order_acquire);
    if (router)
        return router;
    std::lock_guard<std::mutex> lock(m_routerMutex);
    router = m_router.load(std::memory_order_acquire);
    if (!router) {
        router = new CLogicMdl();
        m_router.store(router, std::memory_order_release);
    }
    return router;
}

// The lock covers the lookup only. The pointer stays good afterwards because live records are not
// erased or replaced while the broker exists.
CPlayWindowInfo* CMessageBroker::getWindow(int index)
{
    std::lock_guard<std::mutex> lock(m_windowMutex);
    auto it = m_liveWindows.find(index);
    return it == m_liveWindows.end() ? nullptr : it->second.get();
}

// Needs no lock: the array is filled in the constructor and not changed later. Index 8 is the last
// valid one.
CPlayWindowInfo* CMessageBroker::getSpecialWindow(int index)
{
    if (index < 0 || index >= kSpecialWindows)
        return nullptr;
    return m_specialWindows[index].get();
}

CPlayWindowInfo* CMessageBroker::getPlaybackWindow(int index)
{
    if (index < 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_windowMutex);
    auto it = m_playbackWindows.find(index);
    return it == m_playbackWindows.end() ? nullptr : it->second.get();
}

void CMessageBroker::setLiveWindowHandle(uintptr_t handle, int index)
{
    std::lock_guard<std::mutex> lock(m_windowMutex);
    // An unknown index, such as 300, gets an empty slot here and its record below; map insertion
    // leaves m_cursor valid.
    auto& record = m_liveWindows[index];
    if (!record)
        record = std::make_unique<CPlayWindowInfo>(index);
    record->setNativeWindow(handle);
}

void CMessageBroker::setPlaybackWindowHandle(uintptr_t handle, int index)
{
    std::lock_guard<std::mutex> lock(m_windowMutex);
    auto& record = m_playbackWindows[index];
    // A negative index gets a fresh record each time (the old one is freed);
    // getPlaybackWindow never hands such records out.
    if (!record || index < 0)
        record = std::make_unique<CPlayWindowInfo>(index);
    record->setNativeWindow(handle);
}

CPlayWindowInfo* CMessageBroker::firstWindow()
{
    std::lock_guard<std::mutex> lock(m_windowMutex);
    m_cursor = m_liveWindows.begin();
    return m_cursor == m_liveWindows.end() ? nullptr : m_cursor->second.get();
}

CPlayWindowInfo* CMessageBroker::nextWindow()
{
    std::lock_guard<std::mutex> lock(m_windowMutex);
    // Stepping past the end is undefined, so a finished walk keeps returning null until
    // firstWindow restarts it.
    if (m_cursor == m_liveWindows.end())
        return nullptr;
    ++m_cursor;
    return m_cursor == m_liveWindows.end() ? nullptr : m_cursor->second.get();
}

// Searches live windows only, in index order: if windows 3 and 7 both show the channel, 3 is
// returned.
CPlayWindowInfo* CMessageBroker::findOpenWindow(int deviceId, int channel)
{
    std::lock_guard<std::mutex> lock(m_windowMutex);
    for (auto& [index, record] : m_liveWindows) {
        if (record->state() == 1 && record->deviceId() == deviceId && record->channel() == channel)
            return record.get();
    }
    return nullptr;
}

} // namespace kessa
