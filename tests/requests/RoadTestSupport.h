// Test helpers of the request road: an event sink for the GUI callback,
// stand-in worker modules, a recording dispatch target and a capture of
// the core's debug lines.
#pragma once

#include "KessaClient.h"
#include "api/CAppThread.h"
#include "api/LogicMsg.h"
#include "engine/CLogicMdl.h"
#include "engine/CProcessBase.h"

#include <QString>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace roadtest {

using namespace kessa;

// Waits for a condition under a mutex, with a limit that only guards
// against a hang (the tests never measure time).
template <class Pred>
bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Pred pred, int seconds = 30)
{
    return cv.wait_for(lock, std::chrono::seconds(seconds), pred);
}

struct Event {
    Event() = default;
    Event(int t, int k, std::initializer_list<intptr_t> values)
        : type(t)
        , kind(k)
    {
        int i = 0;
        for (intptr_t x : values)
            v[i++] = x;
    }
    int type = 0;
    int kind = 0;
    intptr_t v[6] = {};
    QThread* thread = nullptr;
    std::string text; // copy of the payload text of device events carrying one
    bool operator==(const Event& o) const
    {
        for (int i = 0; i < 6; ++i)
            if (v[i] != o.v[i])
                return false;
        return type == o.type && kind == o.kind;
    }
};

class EventSink
{
public:
    static void KESSA_CALL callback(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                                    intptr_t v5, intptr_t v6, void* user);
    std::vector<Event> events();
    bool waitCount(std::size_t n);
    bool waitForEvent(int type, int kind);
    void clear();
    // Events that arrived after close() was called.
    void close();
    int lateEvents() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<Event> m_events;
    bool m_closed = false;
    int m_late = 0;
};

// A worker that stands in for a module; its behaviour is fixed before it starts.
class FakeModule : public CProcessBase
{
public:
    using Request = std::function<int(FakeModule&, const LogicMsgEnvelope&)>;
    using Response = std::function<int(FakeModule&, const LogicMsgEnvelope&, const LogicMsgEnvelope&)>;
    struct Behaviour {
        Request onRequest;
        Request onNotify;
        Response onResponse;
    };

    FakeModule(int number, CProcessBase* router, Behaviour behaviour);
    int HandleRequest(const LogicMsgEnvelope& e) override;
    int HandleNotify(const LogicMsgEnvelope& e) override;
    int HandleResponse(const LogicMsgEnvelope& a, const LogicMsgEnvelope& r) override;

    const int number;
    std::vector<LogicMsgEnvelope> received();
    bool waitReceived(std::size_t n);
    bool servedOnOwnThread() const;

private:
    void record(const LogicMsgEnvelope& e);
    Behaviour m_behaviour;
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<LogicMsgEnvelope> m_received;
    bool m_foreignThread = false;
};

class FakeModules;
using Behaviours = std::map<int, FakeModule::Behaviour>;

// Installs stand-in modules for the given numbers while it lives.
class FakeModules
{
public:
    explicit FakeModules(std::map<int, FakeModule::Behaviour> behaviours);
    ~FakeModules();
    FakeModule* get(int number);

private:
    std::map<int, FakeModule::Behaviour> m_behaviours;
    std::mutex m_mutex;
    std::map<int, FakeModule*> m_modules;
};

struct Delivery {
    std::string to;
    LogicMsg msg;
    LogicMsg request;
    int deviceId = 0;
};

// Records what the dispatcher hands to the handles.
class RecordingTarget : public IDispatchTarget
{
public:
    RecordingTarget() { CAppThread::setDispatchTarget(this); }
    ~RecordingTarget() override { CAppThread::setDispatchTarget(nullptr); }
    void monitorAnswer(const LogicMsg& a, const LogicMsg& r) override { add("monitorAnswer", a, r); }
    void monitorNotify(const LogicMsg& n) override { add("monitorNotify", n); }
    void configureAnswer(const LogicMsg& a, const LogicMsg& r) override { add("configureAnswer", a, r); }
    void configureNotify(const LogicMsg& n) override { add("configureNotify", n); }
    void configureNextBatchUpgrade() override { add("nextBatchUpgrade", {}); }
    void configureRefreshDevice(int id) override { add("refreshDevice", {}, {}, id); }
    void playbackAnswer(const LogicMsg& a, const LogicMsg& r) override { add("playbackAnswer", a, r); }
    void playbackNotify(const LogicMsg& n) override { add("playbackNotify", n); }
    void alarmPush(const LogicMsg& n) override { add("alarmPush", n); }
    void devCtrlNotify(const LogicMsg& n) override { add("devCtrlNotify", n); }
    void saveDevice(int id) override { add("saveDevice", {}, {}, id); }

    std::vector<Delivery> deliveries();
    bool waitCount(std::size_t n);
    void clear();

private:
    void add(const char* to, const LogicMsg& m, const LogicMsg& r = {}, int id = 0);
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<Delivery> m_deliveries;
};

// Captures the debug output of the process while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    std::vector<QString> lines();
    bool waitFor(const QString& part);
};

LogicMsg message(int type, int kind, int deviceId = 0, int channel = 0);

} // namespace roadtest
