// Device login module (module 7).
// Placeholder: the module's handlers come with its own work; until then it
// is a bare worker with the default handlers.
#pragma once

#include "engine/CProcessBase.h"

namespace kessa {

class CLoginDeviceMdl : public CProcessBase
{
public:
    explicit CLoginDeviceMdl(CProcessBase* parent);

    void PushReachable(int deviceId);
    void PushUnreachable(int deviceId);
    void ReloginDevice(int deviceId);
    void StartCheckAllDevLinkStatus();
    void EnableAutoModDeviceIP(bool enable);
};

} // namespace kessa
