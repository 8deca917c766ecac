/*
 * Converts queued alarm notifications into alarm events on a thread of its own and hands them back
 * to the broker's incoming queue. The constructor starts the thread, pushAlarm feeds the queue and
 * run() empties it until the stop flag is set. A mutex orders creation and deletion of the single
 * object, while Existing() reads the atomic pointer without it and may return null.
 */
#include "api/CAlarmHandle.h"

#include "api/CMessageBroker.h"

#include <mutex>

namespace kessa {

namespace {
std::mutex g_mutex;
std::atomic<CAlarmHandle*> g_instance{nullptr};
}

CAlarmHandle* CAlarmHandle::Instance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    CAlarmHandle* handle = g_instance.load();
    if (!handle) {
        handle = new CAlarmHandle();
        g_instance = handle;
    }
    return handle;
}

CAlarmHandle* CAlarmHandle::Existing()
{
    return g_instance.load();
}

void CAlarmHandle::UnInstance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    delete g_instance.exchange(nullptr);
}

CAlarmHandle::CAlarmHandle()
{
    start(QThread::InheritPriority);
}

CAlarmHandle::~CAlarmHandle()
{
    m_queue.clear();
    // The flag is set before the wake, so the woken thread sees it and leaves its loop; the
    // members it uses are destroyed only after the wait.
    m_stop = true;
    m_queue.wake();
    m_end.waitFor(*this, -1);
    m_queue.clear();
}

void CAlarmHandle::pushAlarm(const LogicMsg& alarm)
{
    m_queue.push(alarm);
}

void CAlarmHandle::stop(int ms)
{
    m_queue.clear();
    m_stop = true;
    m_queue.wake();
    m_end.waitFor(*this, ms);
}

void CAlarmHandle::run()
{
    while (!m_stop) {
        LogicMsg alarm;
        if (!m_queue.pop(alarm)) {
            m_queue.wait();
            continue;
        }
        if (alarm.kind != LOGIC_MSG_NOTIFICATION)
            continue;
        LogicMsg event{};
        event.type = LOT_Notify_AlarmEvent;
        event.kind = LOGIC_MSG_NOTIFICATION;
        event.deviceId = alarm.deviceId;
        event.channel = alarm.channel;
        event.param1 = alarm.param1;
        event.param4 = alarm.param4;
        // The alarm's param2 travels on as the event's window, which the dispatcher passes as the
        // last event argument.
        event.window = alarm.param2;
        CMessageBroker::Instance()->pushIncoming(event);
    }
    m_end.mark();
}

} // namespace kessa
