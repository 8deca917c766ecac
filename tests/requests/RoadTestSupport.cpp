/*
 * Records what other threads deliver so that a test can wait for it: core events, envelopes
 * reaching fake modules, messages to a target and Qt log lines. Each recorder appends under a
 * mutex and wakes its condition, and the wait functions check the recorded list under that same
 * mutex. FakeModules hooks a factory into CLogicMdl, and the modules it makes record an envelope
 * before running their scripted behaviour. The lists are handed out as copies, so a test can walk
 * one while more arrives. The log lines are kept in variables shared by all LogCapture objects.
 */
#include "RoadTestSupport.h"

#include "CoreEvent.h"

#include <QtGlobal>

#include <cstring>

namespace roadtest {

// Runs on whichever thread the core calls from, and notes that thread in the event. The user
// pointer must be the sink itself, so the sink has to live as long as the core can still call.
void KESSA_CALL EventSink::callback(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                                    intptr_t v5, intptr_t v6, void* user)
{
    auto* sink = static_cast<EventSink*>(user);
    Event e = kessa_test::coreEvent<Event>(type, kind, v1, v2, v3, v4, v5, v6);
    e.thread = QThread::currentThread();
    // Device log and record events carry a payload address valid only now.
    if (type == KESSA_CLIENT_EVENT_DEVICE && (kind == 10 || kind == 11 || kind == 12) && v4 != 0)
        e.text = reinterpret_cast<const char*>(v4);
    std::lock_guard<std::mutex> lock(sink->m_mutex);
    // An event after close() is counted as late but still goes into the list, so waits and
    // events() see it too.
    if (sink->m_closed)
        ++sink->m_late;
    sink->m_events.push_back(e);
    sink->m_cond.notify_all();
}

std::vector<Event> EventSink::events()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

// Satisfied by n or more events, counted since the last clear().
bool EventSink::waitCount(std::size_t n)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return waitUntil(lock, m_cond, [&] { return m_events.size() >= n; });
}

bool EventSink::waitForEvent(int type, int kind)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return waitUntil(lock, m_cond, [&] {
        for (const Event& e : m_events)
            if (e.type == type && e.kind == kind)
                return true;
        return false;
    });
}

// Empties the list only; the closed mark and the late count stay.
void EventSink::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
}

void EventSink::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
}

int EventSink::lateEvents() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_late;
}

FakeModule::FakeModule(int n, CProcessBase* router, Behaviour behaviour)
    : CProcessBase(router, false)
    , number(n)
    , m_behaviour(std::move(behaviour))
{
}

// The module is itself a thread object, so comparing the current thread with this shows whether
// the call came in on the module's own thread. One call from elsewhere sets the flag for good.
void FakeModule::record(const LogicMsgEnvelope& e)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (QThread::currentThread() != this)
        m_foreignThread = true;
    m_received.push_back(e);
    m_cond.notify_all();
}

// The envelope is recorded before the behaviour runs, so a test woken by waitReceived may find the
// behaviour still at work. Without a scripted function the answer is 0.
int FakeModule::HandleRequest(const LogicMsgEnvelope& e)
{
    record(e);
    return m_behaviour.onRequest ? m_behaviour.onRequest(*this, e) : 0;
}

int FakeModule::HandleNotify(const LogicMsgEnvelope& e)
{
    record(e);
    return m_behaviour.onNotify ? m_behaviour.onNotify(*this, e) : 0;
}

// Only the first envelope is recorded; the second is seen by the scripted behaviour alone.
int FakeModule::HandleResponse(const LogicMsgEnvelope& a, const LogicMsgEnvelope& r)
{
    record(a);
    return m_behaviour.onResponse ? m_behaviour.onResponse(*this, a, r) : 0;
}

std::vector<LogicMsgEnvelope> FakeModule::received()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool FakeModule::waitReceived(std::size_t n)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return waitUntil(lock, m_cond, [&] { return m_received.size() >= n; });
}

// Also true when nothing has been received yet, so it says something only after a wait.
bool FakeModule::servedOnOwnThread() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_foreignThread;
}

FakeModules::FakeModules(std::map<int, FakeModule::Behaviour> behaviours)
    : m_behaviours(std::move(behaviours))
{
    // Numbers without a scripted behaviour get a null module. The factory captures this object,
    // which is why the destructor takes it out again.
    CLogicMdl::setModuleFactory([this](int number, CProcessBase* router) -> CProcessBase* {
        auto it = m_behaviours.find(number);
        if (it == m_behaviours.end())
            return nullptr;
        auto* module = new FakeModule(number, router, it->second);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Keeps a plain pointer for get() and does not own the module. If the same number is made
        // again, the newer module replaces the older one here.
        m_modules[number] = module;
        return module;
    });
}

FakeModules::~FakeModules()
{
    CLogicMdl::setModuleFactory(nullptr);
}

FakeModule* FakeModules::get(int number)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_modules.find(number);
    return it == m_modules.end() ? nullptr : it->second;
}

std::vector<Delivery> RecordingTarget::deliveries()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deliveries;
}

bool RecordingTarget::waitCount(std::size_t n)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return waitUntil(lock, m_cond, [&] { return m_deliveries.size() >= n; });
}

void RecordingTarget::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deliveries.clear();
}

void RecordingTarget::add(const char* to, const LogicMsg& m, const LogicMsg& r, int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deliveries.push_back({to, m, r, id});
    m_cond.notify_all();
}

namespace {
std::mutex g_logMutex;
std::condition_variable g_logCond;
std::vector<QString> g_lines;
QtMessageHandler g_previous = nullptr; // under g_logMutex: threads of earlier cases may still log

void captureLine(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    QtMessageHandler previous;
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        // Copied under the lock but called outside it, so other threads can log and tests can read
        // lines while this one is being printed.
        previous = g_previous;
    }
    // Printed first, then counted: a test woken by the line finds its
    // thread done with the message.
    if (previous)
        previous(type, context, text);
    // Told under the lock, so a woken test that ends the process finds the
    // line's thread done with the condition too.
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_lines.push_back(text);
    g_logCond.notify_all();
}
} // namespace

LogCapture::LogCapture()
{
    // The lock is held across the install, so a line logged at once by another thread waits until
    // g_previous is set and is still passed on.
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_previous = qInstallMessageHandler(captureLine);
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    qInstallMessageHandler(g_previous);
}

std::vector<QString> LogCapture::lines()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_lines;
}

// Looks at lines already captured as well as new ones, and matches any part of a line, with case
// counting.
bool LogCapture::waitFor(const QString& part)
{
    std::unique_lock<std::mutex> lock(g_logMutex);
    return waitUntil(lock, g_logCond, [&] {
        for (const QString& l : g_lines)
            if (l.contains(part))
                return true;
        return false;
    });
}

LogicMsg message(int type, int kind, int deviceId, int channel)
{
    LogicMsg m;
    m.type = type;
    m.kind = kind;
    m.deviceId = deviceId;
    m.channel = channel;
    return m;
}

} // namespace roadtest
