// Exports of device control (talk, reboot, clock, PTZ) and of the tour: thin
// checks, then the device-control or live-view request handle.
#include "KessaClient.h"

#include "api/CDevCtrlHandle.h"
#include "api/CMessageBroker.h"
#include "api/CMonitorHandle.h"

using namespace kessa;

namespace {

CDevCtrlHandle* devCtrl() { return CDevCtrlHandle::Instance(); }

} // namespace

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StartTalk(int deviceId)
{
    devCtrl()->startTalk(deviceId);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StopTalk(int deviceId)
{
    devCtrl()->stopTalk(deviceId);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RebootDevice(int deviceId)
{
    devCtrl()->rebootDevice(deviceId);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SycDeviceTime(int deviceId)
{
    devCtrl()->syncTime(deviceId);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SendPTZCommand(int window, int command, int valueA, int valueB)
{
    CMonitorHandle::Instance()->sendPtzCommand(window, command, valueA, valueB);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StartTour(int windowBase)
{
    if (windowBase < 0 || windowBase >= CMessageBroker::kLiveWindows)
        return 0;
    return CMonitorHandle::Instance()->startTour(windowBase) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StopTour(void)
{
    return CMonitorHandle::Instance()->stopTour() ? 1 : 0;
}
