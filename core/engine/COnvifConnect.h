// ONVIF devices (vendor type 1) over the ONVIF client library Sentra.
#pragma once

#include "engine/CVendorConnectBase.h"

#include <mutex>

// Declared here so that users of this header need not include Sentra.h.
struct SENTRA_FRAME_INFO;

namespace kessa {

// The vendor connection for Sentra: it hands out the library's own login and stream handles, and
// gives the library its address as user pointer, so it must stay alive while callbacks can come.
class COnvifConnect : public CVendorConnectBase
{
public:
    COnvifConnect();
    ~COnvifConnect() override;

    // Returns a login handle above 0 on success; out receives the result code, serial and channel
    // counts and must not be null.
    int32_t ConnectDevice(Kessa_DeviceInfo device, Kessa_DeviceInfo* out) override;
    int32_t DisconnectDevice(int32_t loginHandle) override;
    int32_t ConnectChanel(int32_t loginHandle, int32_t channel, int32_t stream, uintptr_t window,
                          RealDataCallBack callback, void* user) override;
    int32_t DisconnectChanel(int32_t realHandle, int32_t loginHandle, int32_t channel) override;
    int32_t MakeKeyFrame(int32_t loginHandle, int32_t channel, int32_t stream) override;
    int32_t PTZControl(int32_t loginHandle, int32_t command, int32_t channel, const PtzParam& param, int32_t,
                       int32_t, int32_t) override;
    int32_t QueryRecordFile(RecordQueryCondition condition, RecordQueryCallBack callback, void* user) override;
    // devices must have room for capacity entries; count receives how many were filled, 0 to
    // capacity.
    bool SearchDevice(Kessa_LanDeviceInfo* devices, int32_t capacity, int32_t* count, int32_t timeoutMs) override;
    int32_t SycDeviceTime(int32_t loginHandle) override;
    int32_t ModifyDeviceIP(Kessa_ModifyIPInfo* info) override;
    int32_t ListenAlarm(int32_t loginHandle, bool start) override;
    int32_t RebootDevice(int32_t loginHandle) override;
    int32_t RegisterCallBack(int32_t kind, GenericCallBack callback, void* user) override;

    // The library's number of a PTZ command.
    static int32_t LibraryPtzCommand(int32_t command);
    // The client code of a library error.
    static int32_t ClientCodeOf(int32_t sentraError);
    // The data type handed to the caller with a frame.
    static int32_t DataTypeOf(const SENTRA_FRAME_INFO* frame);

    // Static because the library takes plain function pointers; self brings the object back.
    static void OnSdkDisconnect(int32_t loginHandle, const char* address, int32_t port, void* self);
    static void OnSdkData(int32_t realHandle, const SENTRA_FRAME_INFO* frame, uint8_t* data, int32_t length,
                          void* self);

private:
    std::mutex m_playMutex;
};

} // namespace kessa
