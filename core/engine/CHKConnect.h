// HCNetSDK devices (vendor type 2): login, live stream, key frames and
// reboot. The SDK counts user ids and real-play handles from 0 while the
// core takes only handles above 0 as valid: every SDK handle is handed out
// plus 1 and taken back minus 1.
#pragma once

#include "engine/CVendorConnectBase.h"

#include <mutex>

namespace kessa {

class CHKConnect : public CVendorConnectBase
{
public:
    CHKConnect();
    ~CHKConnect() override;

    int32_t ConnectDevice(Kessa_DeviceInfo device, Kessa_DeviceInfo* out) override;
    int32_t DisconnectDevice(int32_t loginHandle) override;
    int32_t ConnectChanel(int32_t loginHandle, int32_t channel, int32_t stream, uintptr_t window,
                          RealDataCallBack callback, void* user) override;
    int32_t DisconnectChanel(int32_t realHandle, int32_t loginHandle, int32_t channel) override;
    int32_t MakeKeyFrame(int32_t loginHandle, int32_t channel, int32_t stream) override;
    int32_t RebootDevice(int32_t loginHandle) override;

    static void OnSdkData(int32_t realHandle, uint32_t dataType, uint8_t* buffer, uint32_t length, void* self);

private:
    std::mutex m_playMutex;
};

} // namespace kessa
