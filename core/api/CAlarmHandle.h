// Decouples device alarms from the dispatcher: the dispatcher only queues
// each alarm notification; this handle's thread turns it into an alarm-event
// notification that the dispatcher then raises to the GUI.
#pragma once

#include "api/LogicMsg.h"
#include "engine/MessageQueue.h"
#include "engine/ThreadEnd.h"

#include <QThread>

#include <atomic>

namespace kessa {

class CAlarmHandle : public QThread
{
    Q_OBJECT
public:
    // Created, and its thread started, on the first call.
    static CAlarmHandle* Instance();
    static CAlarmHandle* Existing();
    static void UnInstance();

    void pushAlarm(const LogicMsg& alarm);
    // Drops what is queued, sets the stop flag and waits up to ms for the thread.
    void stop(int ms);

protected:
    void run() override;

private:
    CAlarmHandle();
    ~CAlarmHandle() override;

    MessageQueue<LogicMsg> m_queue;
    std::atomic<bool> m_stop{false};
    ThreadEnd m_end;
};

} // namespace kessa
