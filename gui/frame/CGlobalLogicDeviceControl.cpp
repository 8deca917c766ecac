// Talk, PTZ, reboot and clock of the facade: the outcomes arrive as events.
#include "CGlobalLogic.h"

int CGlobalLogic::startTalk(long deviceId)
{
    return Kessa_Client_StartTalk(int(deviceId));
}

int CGlobalLogic::stopTalk(long deviceId)
{
    return Kessa_Client_StopTalk(int(deviceId));
}

int CGlobalLogic::sendPTZCommand(int window, int command, int valueA, int valueB)
{
    return Kessa_Client_SendPTZCommand(window, command, valueA, valueB);
}

int CGlobalLogic::rebootDevice(long deviceId)
{
    return Kessa_Client_RebootDevice(int(deviceId));
}

int CGlobalLogic::sycDeviceTime(long deviceId)
{
    return Kessa_Client_SycDeviceTime(int(deviceId));
}
