// The meeting point of the exports, the request handles, the dispatcher
// thread and the device engine: the queue of messages coming back from the
// engine, the requests waiting for an answer, the router, the play-window
// records and the GUI's event callback.
#pragma once

#include "KessaClient.h"
#include "api/CPlayWindowInfo.h"
#include "api/LogicMsg.h"
#include "engine/KeyedTable.h"
#include "engine/MessageQueue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace kessa {

class CLogicMdl;

class CMessageBroker
{
public:
    static constexpr int kLiveWindows = 256;
    static constexpr int kPlaybackWindows = 64;
    static constexpr int kSpecialWindows = 9;

    static CMessageBroker* Instance();
    // Deletes the broker, the router (and with it the modules) first.
    static void UnInstance();
    // The broker when one exists; never creates one.
    static CMessageBroker* Existing();

    // Clearing the callback waits for calls already under way on other
    // threads, so that none reaches the GUI afterwards.
    void setEventCallback(Kessa_Client_EventCallback callback, void* user);
    void raiseEvent(int type, int kind, intptr_t value1 = 0, intptr_t value2 = 0, intptr_t value3 = 0,
                    intptr_t value4 = 0, intptr_t value5 = 0, intptr_t value6 = 0);

    int pushIncoming(const LogicMsg& msg);
    int popIncoming(LogicMsg& out);
    // The dispatcher's idle wait: returns when a message is queued or
    // wakeIncoming is called.
    void waitIncoming() { m_incoming.wait(); }
    void wakeIncoming() { m_incoming.wake(); }

    // Numbers the request with a new sequence id and keeps a copy; returns the id.
    int32_t addPending(LogicMsg& msg);
    int takePending(int32_t sequenceId, LogicMsg& out);

    CLogicMdl* getRouter();
    // The router when it exists; never creates one.
    CLogicMdl* existingRouter() const { return m_router.load(std::memory_order_acquire); }

    CPlayWindowInfo* getWindow(int index);
    CPlayWindowInfo* getSpecialWindow(int index);
    CPlayWindowInfo* getPlaybackWindow(int index);
    void setLiveWindowHandle(uintptr_t handle, int index);
    void setPlaybackWindowHandle(uintptr_t handle, int index);
    // One shared cursor: loops over it must not run on two threads at once.
    CPlayWindowInfo* firstWindow();
    CPlayWindowInfo* nextWindow();
    CPlayWindowInfo* findOpenWindow(int deviceId, int channel);

    int32_t touring() const { return m_touring; }
    void setTouring(int32_t v) { m_touring = v; }

private:
    CMessageBroker();
    ~CMessageBroker();
    using WindowMap = std::map<int, std::unique_ptr<CPlayWindowInfo>>;

    MessageQueue<LogicMsg> m_incoming;
    int32_t m_incomingCounter = 0; // taken under the queue's lock, so ids follow queue order
    KeyedTable<LogicMsg> m_pending;

    std::atomic<CLogicMdl*> m_router{nullptr};
    std::mutex m_routerMutex;

    std::mutex m_windowMutex;
    WindowMap m_liveWindows;
    WindowMap m_playbackWindows;
    std::array<std::unique_ptr<CPlayWindowInfo>, kSpecialWindows> m_specialWindows;
    WindowMap::iterator m_cursor;

    std::atomic<int32_t> m_touring{0};

    std::mutex m_callbackMutex;
    Kessa_Client_EventCallback m_callback = nullptr;
    void* m_user = nullptr;
    std::atomic<int> m_callsUnderWay{0};
};

} // namespace kessa
