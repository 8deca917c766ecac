// Posts the talk, reboot and clock requests of the exports and turns the
// device-control module's result notifications into events. No state.
#pragma once

#include "api/LogicMsg.h"

namespace kessa {

class CDevCtrlHandle
{
public:
    // Created on first use; lives until the process ends.
    static CDevCtrlHandle* Instance();

    int startTalk(int deviceId);
    int stopTalk(int deviceId);
    int rebootDevice(int deviceId);
    int syncTime(int deviceId);

    int onNotify(const LogicMsg& notification);

private:
    CDevCtrlHandle() = default;
};

} // namespace kessa
