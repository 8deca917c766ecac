/*
 * Each request method wraps its device id in a LogicMsg and posts it through CAppThread, so the
 * returned value is that of the post, not the device's outcome. Reboot and clock results arrive
 * separately in onNotify, which passes them to the GUI callback through the broker.
 */
#include "api/CDevCtrlHandle.h"

#include "KessaEvents.h"
#include "api/CAppThread.h"
#include "api/CMessageBroker.h"

namespace kessa {

namespace {

int postRequest(int type, int deviceId, int channel = 0)
{
    // Zeroed first, so that the fields not set below reach the receiver as 0.
    LogicMsg msg{};
    msg.type = type;
    msg.kind = LOGIC_MSG_REQUEST;
    msg.deviceId = deviceId;
    msg.channel = channel;
    return CAppThread::postMessage(&msg);
}

} // namespace

CDevCtrlHandle* CDevCtrlHandle::Instance()
{
    static CDevCtrlHandle* handle = new CDevCtrlHandle();
    return handle;
}

int CDevCtrlHandle::startTalk(int deviceId)
{
    return postRequest(LOT_Request_StartTalk, deviceId, 2);
}

int CDevCtrlHandle::stopTalk(int deviceId)
{
    return postRequest(LOT_Request_StopTalk, deviceId);
}

int CDevCtrlHandle::rebootDevice(int deviceId)
{
    return postRequest(LOT_Request_Reboot, deviceId);
}

int CDevCtrlHandle::syncTime(int deviceId)
{
    return postRequest(LOT_Request_SyncTime, deviceId);
}

// Returns 0 whether or not an event was raised; the result travels as value3.
int CDevCtrlHandle::onNotify(const LogicMsg& n)
{
    int kind;
    switch (n.type) {
    case LOT_Notify_RebootResult: kind = KESSA_DEVICE_REBOOT_RESULT; break;
    case LOT_Notify_SyncTimeResult: kind = KESSA_DEVICE_TIME_SYNC_RESULT; break;
    case LOT_Notify_Unnamed25: kind = 8; break; // served, though no module sends it
    default: return 0;
    }
    CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, kind, n.deviceId, 0, n.result);
    return 0;
}

} // namespace kessa
