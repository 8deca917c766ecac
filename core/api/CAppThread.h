// The dispatcher: its thread carries every message that leaves the device
// engine for the application, one at a time in arrival order; requests go
// the other way through postMessage in the caller's own thread.
#pragma once

#include "api/LogicMsg.h"
#include "engine/ThreadEnd.h"

#include <QThread>

#include <atomic>
#include <cstdint>

namespace kessa {

// Where the dispatcher delivers answers and notifications. The default
// forwards to the request handles and the data centre; tests put in their own.
class IDispatchTarget
{
public:
    virtual ~IDispatchTarget() = default;
    virtual void monitorAnswer(const LogicMsg& answer, const LogicMsg& request);
    virtual void monitorNotify(const LogicMsg& n);
    virtual void configureAnswer(const LogicMsg& answer, const LogicMsg& request);
    virtual void configureNotify(const LogicMsg& n);
    virtual void configureNextBatchUpgrade();
    virtual void configureRefreshDevice(int deviceId);
    virtual void playbackAnswer(const LogicMsg& answer, const LogicMsg& request);
    virtual void playbackNotify(const LogicMsg& n);
    virtual void alarmPush(const LogicMsg& n);
    virtual void devCtrlNotify(const LogicMsg& n);
    virtual void saveDevice(int deviceId);
};

class CAppThread : public QThread
{
    Q_OBJECT
public:
    // Creates the maker's-protocol connection, sizes the decode-channel
    // registry, gets the router, installs the callback and starts the thread.
    CAppThread();
    // The shutdown sequence; the thread must have ended (stopAndWait).
    ~CAppThread() override;

    // The only way a handle or export sends a message into the device engine.
    // Without a dispatcher (before Init, after UnInit) the message is dropped.
    static int postMessage(LogicMsg* msg);
    static int routerCallback(LogicMsgEnvelope* envelope, void* user);
    int dispatch(const LogicMsg& msg);

    void stopAndWait();

    // The process-wide dispatcher, or null.
    static CAppThread* current();
    static void setCurrent(CAppThread* dispatcher);

    // Null restores the default target.
    static void setDispatchTarget(IDispatchTarget* target);

protected:
    void run() override;

private:
    std::atomic<uint8_t> m_stop{0};
    ThreadEnd m_end;
};

} // namespace kessa
