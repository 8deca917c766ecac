/*
 * Routes messages between the application and the engine's modules, and owns those modules. A
 * message posted to the router is passed on by its destination: to a module's own queue, to the
 * application's callback, or to the router's own handlers. Other calls, such as the login queues
 * and recording controls, skip the messages and go straight to the module on the caller's thread.
 * Construction creates the modules before starting any thread, and destruction ends the router's
 * thread before it takes the modules down.
 */
#include "engine/CLogicMdl.h"
#include "api/KessaLog.h"

#include "engine/CConfigureMdl.h"
#include "engine/CDevControlMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "engine/CMonitorMdl.h"
#include "engine/CPlayBackMdl.h"
#include "engine/CRecordMdl.h"

#include <QDateTime>
#include <QDebug>

#include <cstring>

namespace kessa {

namespace {

// Guards the factory, which is process-wide and may be set while another thread builds a router.
std::mutex g_factoryMutex;
CLogicMdl::ModuleFactory g_factory;

// Each stop and teardown step is logged before it runs, with the time, so
// that a hang can be placed.
void logStep(const char* step)
{
    KESSA_DEBUG() << step
                       << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz "));
}

// Both references name the same object, so exactly one is deleted and both are cleared. The typed
// pointer is null when a factory supplied a module of another class; the object is then deleted
// through its route. WaitEnded comes first, since a thread still running would use a deleted
// object.
template <class T>
void deleteModule(T*& module, CProcessBase*& route, const char* step)
{
    logStep(step);
    if (module) {
        module->WaitEnded();
        delete module;
    } else if (route) {
        route->WaitEnded();
        delete route;
    }
    module = nullptr;
    route = nullptr;
}

} // namespace

void CLogicMdl::setModuleFactory(ModuleFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}

CProcessBase* CLogicMdl::makeModule(int number)
{
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        // The factory runs with the mutex held, so it must not call setModuleFactory. It may
        // return null for a number it does not care about, and the built-in module is created
        // then. It gets a router still under construction, so it should do no more than keep the
        // pointer.
        if (g_factory) {
            if (CProcessBase* p = g_factory(number, this))
                return p;
        }
    }
    switch (number) {
    case MODULE_LIVEVIEW: return new CMonitorMdl(this);
    case MODULE_LOGIN: return new CLoginDeviceMdl(this);
    case MODULE_CONFIG: return new CConfigureMdl(this);
    case MODULE_DEVICE_CONTROL: return new CDevControlMdl(this);
    case MODULE_PLAYBACK: return new CPlayBackMdl(this);
    default: return nullptr;
    }
}

CLogicMdl::CLogicMdl()
    : CProcessBase(this, true)
{
    static const int order[] = {MODULE_LIVEVIEW, MODULE_LOGIN, MODULE_CONFIG,
                                MODULE_DEVICE_CONTROL, MODULE_PLAYBACK};
    for (int number : order)
        m_route[number] = makeModule(number);
    // A cast gives null when the factory supplied another class. Messages still reach such a
    // module through m_route, while the direct calls below test the typed pointer and do nothing.
    m_monitorMdl = dynamic_cast<CMonitorMdl*>(m_route[MODULE_LIVEVIEW]);
    m_logDevMdl = dynamic_cast<CLoginDeviceMdl*>(m_route[MODULE_LOGIN]);
    m_cfgMdl = dynamic_cast<CConfigureMdl*>(m_route[MODULE_CONFIG]);
    m_devCtrlMdl = dynamic_cast<CDevControlMdl*>(m_route[MODULE_DEVICE_CONTROL]);
    m_playbackMdl = dynamic_cast<CPlayBackMdl*>(m_route[MODULE_PLAYBACK]);
    m_recordMdl = new CRecordMdl(this);
    m_alarmMdl = new AlarmPlaceholder;

    // Threads start only now, when the routes and typed pointers are set, because a running module
    // may send a message at once.
    for (int number : order)
        m_route[number]->StartThread(QThread::InheritPriority);
    StartThread(QThread::InheritPriority);
}

CLogicMdl::~CLogicMdl()
{
    logStep("StopThread() before");
    // The router's thread ends first, so no message is being forwarded to a module while that
    // module is deleted.
    StopThread(-1);
    WaitEnded();
    logStep("StopAllThread() before");
    // Each module is told to stop before the first one is waited for, so they can wind down side
    // by side.
    StopAllThread();
    deleteModule(m_monitorMdl, m_route[MODULE_LIVEVIEW], "SAFE_DELETE(m_monitorMdl) before");
    deleteModule(m_logDevMdl, m_route[MODULE_LOGIN], "SAFE_DELETE(m_logDevMdl) before");
    deleteModule(m_cfgMdl, m_route[MODULE_CONFIG], "SAFE_DELETE(m_cfgMdl) before");
    deleteModule(m_devCtrlMdl, m_route[MODULE_DEVICE_CONTROL], "SAFE_DELETE(m_devCtrlMdl) before");
    deleteModule(m_playbackMdl, m_route[MODULE_PLAYBACK], "SAFE_DELETE(m_playbackMdl) before");
    logStep("SAFE_DELETE(m_alarmMdl) before");
    delete m_alarmMdl;
    m_alarmMdl = nullptr;
    // The record module's threads are stopped above; it has no message thread.
    delete m_recordMdl;
    m_recordMdl = nullptr;
}

void CLogicMdl::StopAllThread()
{
    logStep("m_recordMdl->stopRecordThread() before");
    if (m_recordMdl)
        m_recordMdl->stopRecordThread();
    // A table keeps the log line next to the stop it announces. The last line logged before a hang
    // therefore names the module that did not stop.
    static const struct {
        int number;
        const char* step;
    } steps[] = {
        {MODULE_LIVEVIEW, "m_monitorMdl->StopThread() before"},
        {MODULE_LOGIN, " m_logDevMdl->StopThread before"},
        {MODULE_CONFIG, "m_cfgMdl->StopThread() before"},
        {MODULE_DEVICE_CONTROL, "m_devCtrlMdl->StopThread() before"},
        {MODULE_PLAYBACK, "  m_playbackMdl->StopThread() before"},
    };
    for (const auto& s : steps) {
        logStep(s.step);
        if (m_route[s.number])
            m_route[s.number]->StopThread(-1);
    }
    logStep("  m_playbackMdl->StopThread() after");
}

CProcessBase* CLogicMdl::module(int number) const
{
    // Numbers outside 0 to 7 give null instead of reading past the route table.
    if (number < 0 || number >= 8)
        return nullptr;
    return m_route[number];
}

void CLogicMdl::SetCallBack(Callback callback, void* user)
{
    // HandleMessage holds this mutex during the callback. Once this returns, the old callback is
    // no longer running and its user object can go; for the same reason, the callback itself must
    // not call SetCallBack.
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_callback = callback;
    m_user = user;
}

void CLogicMdl::PostRequest(const LogicMsg& msg)
{
    LogicMsgEnvelope envelope{};
    envelope.msg = msg;
    envelope.sourceModule = MODULE_APPLICATION;
    // The sender does not choose the destination: it follows from the type. The kind stays as the
    // caller set it, which is how closeDeviceForRemoval sends a notification this way.
    envelope.destModule = destinationModuleForType(msg.type);
    PostMessage(envelope);
}

int CLogicMdl::HandleMessage(const LogicMsgEnvelope& envelope)
{
    switch (envelope.destModule) {
    case MODULE_LIVEVIEW:
    case MODULE_DEVICE_CONTROL:
    case MODULE_PLAYBACK:
    case MODULE_CONFIG:
    case MODULE_LOGIN:
        // Only handed on here; the module does the work on its own side, so a slow device does not
        // hold up the router.
        if (CProcessBase* target = m_route[envelope.destModule])
            target->PostMessage(envelope);
        return 0;
    case MODULE_APPLICATION: {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (m_callback) {
            // The callback takes a pointer it may write through, so it gets a copy. The copy is
            // gone when the callback returns, so a receiver that needs the message later has to
            // copy it.
            LogicMsgEnvelope copy = envelope;
            m_callback(&copy, m_user);
        }
        return 0;
    }
    default:
        break;
    }
    // The router's own messages; it answers no failed request (it is its own parent).
    DispatchByKind(envelope, false);
    return 0;
}

int CLogicMdl::HandleNotify(const LogicMsgEnvelope& envelope)
{
    // A lost device concerns two modules, so one notice becomes two. For device 7, live view is
    // told to close its channels and device control to stop its talk, which ends in
    // HandleStopDeviceTalk.
    if (envelope.msg.type != LOT_Request_DeviceLost)
        return 0;
    const struct {
        int type;
        int module;
    } fanOut[] = {
        {LOT_Request_CloseDeviceChannels, MODULE_LIVEVIEW},
        {LOT_Request_StopDeviceTalk, MODULE_DEVICE_CONTROL},
    };
    for (const auto& f : fanOut) {
        LogicMsgEnvelope out = MakeNotify(f.type, envelope.msg.deviceId, MODULE_ROUTER, f.module);
        if (CProcessBase* target = m_route[f.module])
            target->PostMessage(out);
    }
    return 0;
}

void CLogicMdl::AddReachableDevice(int deviceId)
{
    if (m_logDevMdl)
        m_logDevMdl->PushReachable(deviceId);
}

void CLogicMdl::AddUnreachableDevice(int deviceId)
{
    if (m_logDevMdl)
        m_logDevMdl->PushUnreachable(deviceId);
}

void CLogicMdl::ReloginDevice(int deviceId)
{
    if (m_logDevMdl)
        m_logDevMdl->ReloginDevice(deviceId);
}

bool CLogicMdl::IsRecording(int deviceId, int channel)
{
    // A manual file records the channel as much as a stream file does.
    return m_monitorMdl && (m_monitorMdl->sessionRecordings(deviceId, channel) & 3) != 0;
}

void CLogicMdl::EnableAutoModDeviceIP(bool enable)
{
    if (m_logDevMdl)
        m_logDevMdl->EnableAutoModDeviceIP(enable);
}

void CLogicMdl::StartCheckAllDevLinkStatus()
{
    if (m_logDevMdl)
        m_logDevMdl->StartCheckAllDevLinkStatus();
}

void CLogicMdl::EndOperatorWork()
{
    if (m_logDevMdl)
        m_logDevMdl->EndOperatorWork();
}

void CLogicMdl::StartRecordThread()
{
    if (m_recordMdl)
        m_recordMdl->startRecordThread();
}

void CLogicMdl::StopRecordThread()
{
    if (m_recordMdl)
        m_recordMdl->stopRecordThread();
}

// True says that live view was there to be asked, not that something was recording. The record
// thread is left running, unlike in EndRecordings.
bool CLogicMdl::StopEveryRecording()
{
    if (!m_monitorMdl)
        return false;
    m_monitorMdl->stopAllRecordings();
    return true;
}

void CLogicMdl::EndRecordings()
{
    // The record thread is told to stop first, so that it is not still at work on recordings while
    // live view ends them.
    StopRecordThread();
    if (m_monitorMdl)
        m_monitorMdl->endAllRecordings();
}

} // namespace kessa
