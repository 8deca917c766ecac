/*
 * Takes messages from the broker's incoming queue on one thread and sends each to a request handle
 * or raises it as an event. The router's callback fills that queue, and run() empties it through
 * dispatch(), which pairs an answer with its pending request and sorts notifications by type.
 * Requests bypass the thread: postMessage gives them to the router directly while a shared lock
 * keeps the current dispatcher in place. The constructor wires everything before the thread
 * starts, and the destructor takes it down in an order that its steps depend on.
 */
#include "api/CAppThread.h"
#include "api/KessaLog.h"

#include "KessaEvents.h"
#include "api/CAlarmHandle.h"
#include "api/CConfigureHandle.h"
#include "api/CDataCenter.h"
#include "api/CDevCtrlHandle.h"
#include "api/CMessageBroker.h"
#include "api/CMonitorHandle.h"
#include "api/CPlaybackHandle.h"
#include "engine/CLogicMdl.h"
#include "engine/ISocketInterFace.h"
#include "media/CDecodeChannelRegistry.h"

#include <QDebug>

#include <shared_mutex>

namespace kessa {

namespace {

constexpr int kWindowCount = 320;

// Guards the process-wide pointer against posts while it is cleared.
std::shared_mutex g_currentLock;
CAppThread* g_current = nullptr;

IDispatchTarget g_defaultTarget;
// The dispatcher does not own a target put in here, so a replacement has to outlive its use and be
// reset with null before it goes.
std::atomic<IDispatchTarget*> g_target{&g_defaultTarget};

IDispatchTarget& target()
{
    return *g_target.load(std::memory_order_acquire);
}

// The address points into the message being dispatched. run() pops the next message into the same
// variable, so a receiver has to copy what it needs before the event call returns.
intptr_t payloadAddress(const LogicMsg& msg)
{
    return reinterpret_cast<intptr_t>(msg.payload);
}

} // namespace

// These defaults run in whichever thread calls dispatch(): normally the dispatcher's own, but the
// destroying thread when the destructor delivers the last messages.
void IDispatchTarget::monitorAnswer(const LogicMsg& a, const LogicMsg& r) { CMonitorHandle::Instance()->onAnswer(a, r); }
void IDispatchTarget::monitorNotify(const LogicMsg& n) { CMonitorHandle::Instance()->onNotify(n); }
void IDispatchTarget::configureAnswer(const LogicMsg& a, const LogicMsg& r) { CConfigureHandle::Instance()->onAnswer(a, r); }
void IDispatchTarget::configureNotify(const LogicMsg& n) { CConfigureHandle::Instance()->onNotify(n); }
void IDispatchTarget::configureNextBatchUpgrade() { CConfigureHandle::Instance()->nextBatchUpgrade(); }
void IDispatchTarget::configureRefreshDevice(int id) { CConfigureHandle::Instance()->refreshDevice(id); }
void IDispatchTarget::playbackAnswer(const LogicMsg& a, const LogicMsg& r) { CPlaybackHandle::Instance()->onAnswer(a, r); }
void IDispatchTarget::playbackNotify(const LogicMsg& n) { CPlaybackHandle::Instance()->onNotify(n); }
void IDispatchTarget::alarmPush(const LogicMsg& n) { CAlarmHandle::Instance()->pushAlarm(n); }
void IDispatchTarget::devCtrlNotify(const LogicMsg& n) { CDevCtrlHandle::Instance()->onNotify(n); }
void IDispatchTarget::saveDevice(int id) { CDataCenter::Instance()->saveDevice(id); }

void CAppThread::setDispatchTarget(IDispatchTarget* t)
{
    // The release store pairs with the acquire load in target(), so the dispatcher sees a fully
    // built object. A dispatch already under way keeps the target it loaded.
    g_target.store(t ? t : &g_defaultTarget, std::memory_order_release);
}

CAppThread* CAppThread::current()
{
    // The lock covers only the reading of the pointer, not later use of the object by the caller.
    std::shared_lock<std::shared_mutex> lock(g_currentLock);
    return g_current;
}

void CAppThread::setCurrent(CAppThread* dispatcher)
{
    // The exclusive lock waits for posts in progress. Once setCurrent(nullptr) returns, no
    // postMessage call is still using the router, and later ones are dropped.
    std::unique_lock<std::shared_mutex> lock(g_currentLock);
    g_current = dispatcher;
}

CAppThread::CAppThread()
{
    CreateVendorConnection(0, 0);
    CDecodeChannelRegistry::Instance()->init(kWindowCount);
    CLogicMdl* router = CMessageBroker::Instance()->getRouter();
    // The callback is installed and the stop flag cleared before start(), so the thread begins
    // with its source of messages in place.
    router->SetCallBack(&CAppThread::routerCallback, this);
    m_stop = 0;
    start(QThread::InheritPriority);
}

void CAppThread::stopAndWait()
{
    // The flag comes before the wake: a thread woken first could still read 0 and go back to
    // waiting.
    m_stop = 1;
    CMessageBroker::Instance()->wakeIncoming();
    m_end.waitFor(*this, -1);
}

CAppThread::~CAppThread()
{
    stopAndWait();
    // The loader reaches the router and the broker: it ends before they go.
    if (CDataCenter* dataCenter = CDataCenter::Existing())
        dataCenter->stopLoader();
    // Every recording ends now and its file is indexed while the stores are
    // still open: the router and its modules go only with the broker.
    if (CMessageBroker* broker = CMessageBroker::Existing()) {
        if (CLogicMdl* router = broker->existingRouter()) {
            router->EndRecordings();
            // The thread has ended, so this loop is the queue's reader now. It delivers the
            // closed-video notifications that ending the recordings produced and discards
            // everything else it pops.
            LogicMsg msg;
            while (broker->popIncoming(msg) == 0)
                if (msg.kind == LOGIC_MSG_NOTIFICATION && msg.type == LOT_Notify_VideoClosed)
                    dispatch(msg);
        }
    }
    // The playback handle's threads raise events through the broker.
    if (CPlaybackHandle* playback = CPlaybackHandle::existing())
        playback->shutdown();
    // So does a running tour, which reaches the broker's windows and events.
    if (CMonitorHandle* monitor = CMonitorHandle::Existing())
        monitor->stopTourThread();
    CMessageBroker::UnInstance();
    KESSA_DEBUG() << "CMonitorHandle::UnInstance" << "before";
    CMonitorHandle::UnInstance();
    KESSA_DEBUG() << "CPlaybackHandle::UnInstance" << "before";
    CPlaybackHandle::UnInstance();
    KESSA_DEBUG() << "CAlarmHandle::UnInstance" << "before";
    CAlarmHandle::UnInstance();
    KESSA_DEBUG() << "CConfigureHandle::UnInstance" << "before";
    CConfigureHandle::UnInstance();
    KESSA_DEBUG() << "CDataCenter::UnInstance" << "before";
    CDataCenter::UnInstance();
    KESSA_DEBUG() << "CDataCenter::UnInstance" << "after";
    ReleaseVendorConnection(0, 0);
    KESSA_DEBUG() << "~CAppThread" << "after";
}

int CAppThread::postMessage(LogicMsg* msg)
{
    if (!msg)
        return 0;
    // The lock is held until the router has the message, so the dispatcher cannot be cleared
    // halfway through.
    std::shared_lock<std::shared_mutex> lock(g_currentLock);
    if (!g_current)
        return 0;
    CMessageBroker* broker = CMessageBroker::Instance();
    // The request is registered before it is posted. Otherwise a quick answer could arrive first,
    // find no pending request and be dropped in dispatch(). The result is 0 on every path, so a
    // caller cannot tell a dropped message from a posted one.
    if (msg->kind == LOGIC_MSG_REQUEST)
        broker->addPending(*msg);
    broker->getRouter()->PostRequest(*msg);
    return 0;
}

int CAppThread::routerCallback(LogicMsgEnvelope* envelope, void* user)
{
    // The callback only queues, so handling happens later on the dispatcher's thread and not in
    // the engine's call. The user pointer is merely tested for null.
    if (user && envelope)
        CMessageBroker::Instance()->pushIncoming(envelope->msg);
    return 0;
}

void CAppThread::run()
{
    CMessageBroker* broker = CMessageBroker::Instance();
    LogicMsg msg;
    // popIncoming returns 0 when it has delivered a message, so the queue is emptied before the
    // thread waits. A stop leaves the remaining messages queued for the destructor.
    while (!m_stop) {
        if (broker->popIncoming(msg) == 0)
            dispatch(msg);
        else
            broker->waitIncoming();
    }
    m_end.mark();
}

int CAppThread::dispatch(const LogicMsg& msg)
{
    CMessageBroker* broker = CMessageBroker::Instance();
    IDispatchTarget& to = target();

    if (msg.kind == LOGIC_MSG_ANSWER) {
        LogicMsg request;
        // An answer whose sequence id has no pending request ends here without reaching a handle.
        if (broker->takePending(msg.sequenceId, request) != 0)
            return 0;
        // The answer's type picks the handle: 152 goes to the monitor, 275 to configuration, 402
        // to playback. A type not listed is ignored, although its pending request has already been
        // taken.
        switch (msg.type) {
        case 152: case 153: case 154: case 157: case 158: case 164: case 168:
        case 202: case 282: case 352: case 353:
            to.monitorAnswer(msg, request);
            break;
        case 275: case 276: case 277: case 278: case 279: case 280: case 281:
            to.configureAnswer(msg, request);
            break;
        case 402: case 403: case 404: case 406: case 407: case 415:
            to.playbackAnswer(msg, request);
            break;
        default:
            break;
        }
        return 0;
    }
    if (msg.kind != LOGIC_MSG_NOTIFICATION)
        return 0;

    switch (msg.type) {
    case 1: case 3: case 4: case 6: case 10: case 11: case 12:
        to.monitorNotify(msg);
        break;
    case LOT_Notify_Alarm:
        // The alarm comes back later as LOT_Notify_AlarmEvent, and only that second message is
        // raised as an event.
        to.alarmPush(msg);
        break;
    case LOT_Notify_AlarmEvent:
        broker->raiseEvent(KESSA_CLIENT_EVENT_ALARM, msg.param1, msg.deviceId, msg.channel, msg.param4, msg.window);
        break;
    case LOT_Notify_DownloadProgress:
        to.playbackNotify(msg);
        break;
    case LOT_Notify_SaveDeviceInfo:
        to.saveDevice(msg.deviceId);
        break;
    case 16: case 17: case 18: case 19: case 20: case 21: case 22:
        to.configureNotify(msg);
        break;
    case 23: case 24: case 25:
        to.devCtrlNotify(msg);
        break;
    case LOT_Notify_PtzDone:
        broker->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PTZ_DONE, msg.deviceId, msg.channel, msg.param1, msg.window);
        break;
    case LOT_Notify_SoundChanged:
        broker->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_SOUND_CHANGED, msg.deviceId, msg.channel, msg.param1, msg.window);
        break;
    case LOT_Notify_ColorChanged:
        broker->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_COLOR_CHANGED, msg.deviceId, msg.channel, msg.param1);
        break;
    case LOT_Notify_UpdateDeviceUpgradeProgress:
        broker->raiseEvent(KESSA_CLIENT_EVENT_CONFIG, KESSA_CONFIG_EVENT_UPGRADE_PROGRESS, msg.deviceId, msg.channel,
                           msg.param1, msg.param2, msg.param3, msg.param4);
        // The batch moves on after the event is raised, so listeners hear about this device before
        // the next request goes out. Channel 2 with param2 at 0 or 1 advances it; channel 2 with
        // param2 at 50 only reports progress.
        if (msg.channel == 2 && (msg.param2 == 0 || msg.param2 == 1))
            to.configureNextBatchUpgrade();
        if (msg.deviceId == -1)
            KESSA_DEBUG() << "LOT_Notify_UpdateDeviceUpgradeProgress   lDeviceID = -1";
        break;
    case LOT_Notify_RefreshDevice:
        to.configureRefreshDevice(msg.deviceId);
        break;
    case LOT_Notify_DeviceLog:
        broker->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_LOG_FOUND, msg.deviceId, 0, msg.channel, payloadAddress(msg));
        break;
    case LOT_Notify_DeviceLogState:
        broker->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_LOG_QUERY_STATE, msg.deviceId, msg.channel, msg.param1,
                           payloadAddress(msg));
        break;
    case LOT_Notify_RecordFound:
        // A negative result carries no record: the event then has the result where the channel
        // value would stand, and no payload address.
        if (msg.result < 0)
            broker->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND, msg.deviceId, msg.param4, msg.result);
        else
            broker->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND, msg.deviceId, 0, msg.channel,
                               payloadAddress(msg));
        break;
    default:
        break;
    }
    return 0;
}

} // namespace kessa
