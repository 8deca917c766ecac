// Exports of device control (talk, reboot, clock, PTZ) and of the tour: thin
// checks, then the device-control or live-view request handle.
#include "KessaClient.h"

#include "api/CDevCtrlHandle.h"
#include "api/CMessageBroker.h"
#include "api/CMonitorHandle.h"
#include "api/ExportGate.h"

using namespace kessa;

namespace {

CDevCtrlHandle* devCtrl() { return CDevCtrlHandle::Instance(); }

} // namespace

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StartTalk(int deviceId)
{
    auto call = ExportGate::enter(USER_RIGHT_LIVE_VIEW);
    if (!call)
        return call.refusal();
    // The handle's result is not looked at, so the 1 below reports that the request was passed on,
    // not that the talk has begun.
    devCtrl()->startTalk(deviceId);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StopTalk(int deviceId)
{
    // Stopping asks for no right, whereas starting needs live view, so a talk can still be ended
    // by an operator who lacks that right.
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    devCtrl()->stopTalk(deviceId);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RebootDevice(int deviceId)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    // Rebooting and setting the clock both fall under the device configuration right.
    devCtrl()->rebootDevice(deviceId);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SycDeviceTime(int deviceId)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    devCtrl()->syncTime(deviceId);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SendPTZCommand(int window, int command, int valueA, int valueB)
{
    auto call = ExportGate::enter(USER_RIGHT_PTZ);
    if (!call)
        return call.refusal();
    // The target is given as a window, not as a device id like in the talk and reboot calls. The
    // command and its two values are passed on unchecked by this export.
    CMonitorHandle::Instance()->sendPtzCommand(window, command, valueA, valueB);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StartTour(int windowBase)
{
    auto call = ExportGate::enter(USER_RIGHT_LIVE_VIEW);
    if (!call)
        return call.refusal();
    // Valid bases run from 0 to kLiveWindows - 1. One outside gives 0, the same answer as a tour
    // that did not start.
    if (windowBase < 0 || windowBase >= CMessageBroker::kLiveWindows)
        return 0;
    return CMonitorHandle::Instance()->startTour(windowBase) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StopTour(void)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // No window is named, and as with talk no right is needed to stop. The answer is 1 if
    // stopTour() reports success, else 0.
    return CMonitorHandle::Instance()->stopTour() ? 1 : 0;
}
