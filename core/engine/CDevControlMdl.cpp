/*
 * Carries out talk, reboot and clock requests by finding or creating the device's CTalkSession and
 * calling it. Requests and notifications come in through the two Handle methods, which pick a
 * handler by message type; outcomes leave as client events, notifications or answers. The session
 * map is the shared state, and m_sessionLock guards each lookup and insertion while the module
 * runs. The lock is not held while a session talks to its device.
 */
#include "engine/CDevControlMdl.h"

#include "KessaEvents.h"
#include "KessaResult.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/KessaLog.h"
#include "engine/CTalkSession.h"

#include <QMutexLocker>

#include <vector>

namespace kessa {

CDevControlMdl::CDevControlMdl(CProcessBase* parent)
    : CProcessBase(parent, false)
{
}

CDevControlMdl::~CDevControlMdl()
{
    // No lock is taken: the module's thread has ended by now, and nobody may use a session pointer
    // after this.
    for (auto& p : m_sessions)
        delete p.second;
    m_sessions.clear();
}

int CDevControlMdl::HandleRequest(const LogicMsgEnvelope& e)
{
    switch (e.msg.type) {
    case LOT_Request_StartTalk: return HandleStartTalk(e);
    case LOT_Request_StopTalk: return HandleStopTalk(e);
    case LOT_Request_Reboot: return HandleReboot(e);
    case LOT_Request_SyncTime: return HandleSyncTime(e);
    default: return -1;
    }
}

// A type without a handler gives 0 here but -1 in HandleRequest: a notification can be ignored,
// while a request needs an outcome.
int CDevControlMdl::HandleNotify(const LogicMsgEnvelope& e)
{
    switch (e.msg.type) {
    case LOT_Request_StopTalk: return HandleStopTalk(e);
    case LOT_Request_StopDeviceTalk: return HandleStopDeviceTalk(e);
    default: return 0;
    }
}

// Takes m_sessionLock itself, and a QMutex is not recursive by default, so the caller must not
// hold it. If several keys hold the same device, the first in string order of the keys wins.
CTalkSession* CDevControlMdl::findTalkSessionByDevice(int deviceId)
{
    QMutexLocker lock(&m_sessionLock);
    for (auto& p : m_sessions)
        if (p.second->deviceId() == deviceId)
            return p.second;
    return nullptr;
}

void CDevControlMdl::addTalkSession(const std::string& key, CTalkSession* session)
{
    QMutexLocker lock(&m_sessionLock);
    // The map owns its sessions, so one already under this key is deleted before its place is
    // taken. Pointers to it held elsewhere are dead from then on.
    auto it = m_sessions.find(key);
    if (it != m_sessions.end())
        delete it->second;
    m_sessions[key] = session;
}

CTalkSession* CDevControlMdl::getTalkSession(const std::string& key, int deviceId)
{
    // A given key is looked up by key alone: if it is missing, a session is created even when the
    // device has one under another key. With an empty key and device 12, the session is created
    // under "12", so a later call with key "12" finds the same one.
    if (!key.empty()) {
        QMutexLocker lock(&m_sessionLock);
        auto it = m_sessions.find(key);
        if (it != m_sessions.end())
            return it->second;
    } else if (CTalkSession* s = findTalkSessionByDevice(deviceId)) {
        return s;
    }
    const std::string name = key.empty() ? std::to_string(long(deviceId)) : key;
    auto* session = new CTalkSession(name, deviceId);
    addTalkSession(name, session);
    return session;
}

int CDevControlMdl::sessionCount()
{
    QMutexLocker lock(&m_sessionLock);
    return int(m_sessions.size());
}

void CDevControlMdl::answer(const LogicMsgEnvelope& e, int result)
{
    LogicMsgEnvelope out;
    MakeAnswer(e, out, result);
    SendMessage(out);
}

int CDevControlMdl::HandleStartTalk(const LogicMsgEnvelope& e)
{
    const int deviceId = e.msg.deviceId;
    CTalkSession* session = getTalkSession(std::string(), deviceId);
    if (!session)
        return -1;
    Kessa_DeviceInfo record;
    // The record itself is not used further; the copy tests that the data centre still knows the
    // device.
    if (!CDataCenter::Instance()->copyDeviceInfo(deviceId, &record))
        return -1;
    // One microphone: a running talk, of this device or another, ends first.
    std::vector<CTalkSession*> talking;
    {
        // The running talks are only collected under the lock. Stopping them and raising events
        // happens after it is released, so a slow stop does not block other lookups, and an event
        // handler that asks for the session count does not deadlock.
        QMutexLocker lock(&m_sessionLock);
        for (auto& p : m_sessions)
            if (p.second->isTalking())
                talking.push_back(p.second);
    }
    for (CTalkSession* t : talking)
        if (t->StopTalk())
            CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STOPPED,
                                                   t->deviceId(), 0, 0, 0, 0, 0);
    // The message's channel field carries the kind of talk here, and it has to be set before
    // StartTalk.
    session->setTalkKind(e.msg.channel);
    if (!session->StartTalk()) {
        KESSA_DEBUG() << "CDevControlMdl::HandleStartTalk failed" << deviceId;
        return KESSA_CLIENT_ERROR_OFFLINE;
    }
    CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STARTED, deviceId, 0, 0, 0,
                                           0, 0);
    answer(e, 0);
    return 0;
}

int CDevControlMdl::HandleStopTalk(const LogicMsgEnvelope& e)
{
    const int deviceId = e.msg.deviceId;
    CTalkSession* session = getTalkSession(std::string(), deviceId);
    if (session && session->StopTalk()) {
        CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STOPPED, deviceId, 0, 0,
                                               0, 0, 0);
        return 1;
    }
    answer(e, 0);
    return 0;
}

// Used when the router reports a lost device. It raises no event and sends no answer, unlike
// HandleStopTalk.
int CDevControlMdl::HandleStopDeviceTalk(const LogicMsgEnvelope& e)
{
    if (CTalkSession* session = getTalkSession(std::string(), e.msg.deviceId))
        session->StopTalk();
    return 0;
}

int CDevControlMdl::reportDeviceResult(const LogicMsgEnvelope& e, int notifyType, uint8_t result)
{
    // The application gets the notification for success and failure alike. Only a result of 0 is
    // answered here; another value goes back to the caller as the handler's return value.
    LogicMsgEnvelope n = MakeNotify(notifyType, e.msg.deviceId, MODULE_DEVICE_CONTROL, MODULE_APPLICATION);
    n.msg.result = result;
    SendMessage(n);
    if (result != 0)
        return result;
    answer(e, 0);
    return 0;
}

int CDevControlMdl::HandleReboot(const LogicMsgEnvelope& e)
{
    CTalkSession* session = getTalkSession(std::string(), e.msg.deviceId);
    if (!session)
        return -1;
    return reportDeviceResult(e, LOT_Notify_RebootResult, session->Reboot());
}

int CDevControlMdl::HandleSyncTime(const LogicMsgEnvelope& e)
{
    CTalkSession* session = getTalkSession(std::string(), e.msg.deviceId);
    if (!session)
        return -1;
    return reportDeviceResult(e, LOT_Notify_SyncTimeResult, session->SyncTime());
}

} // namespace kessa
