// dhnetsdk devices (vendor type 3): login, live stream, key frames, PTZ,
// record search, clock, alarms, LAN search and reboot.
#pragma once

#include "engine/CVendorConnectBase.h"

#include <mutex>

namespace kessa {

// Puts one vendor SDK behind the calls of CVendorConnectBase, so the core drives these devices as
// it does those of the other families. Control runs along handles: the login handle goes into the
// live, key frame, PTZ, playback, clock, alarm and reboot calls, and the handle of an opened
// stream or playback goes into the call that ends it. Stream data and lost connections come back
// the other way, through the two static SDK callbacks.
class CDHConnect : public CVendorConnectBase
{
public:
    CDHConnect();
    ~CDHConnect() override;

    int32_t ConnectDevice(Kessa_DeviceInfo device, Kessa_DeviceInfo* out) override;
    int32_t DisconnectDevice(int32_t loginHandle) override;
    int32_t ConnectChanel(int32_t loginHandle, int32_t channel, int32_t stream, uintptr_t window,
                          RealDataCallBack callback, void* user) override;
    int32_t DisconnectChanel(int32_t realHandle, int32_t loginHandle, int32_t channel) override;
    int32_t MakeKeyFrame(int32_t loginHandle, int32_t channel, int32_t stream) override;
    int32_t PTZControl(int32_t loginHandle, int32_t command, int32_t channel, const PtzParam& param, int32_t,
                       int32_t, int32_t) override;
    // Takes no login handle, unlike its neighbours: the device to search has to be told by the
    // condition.
    int32_t QueryRecordFile(RecordQueryCondition condition, RecordQueryCallBack callback, void* user) override;
    int32_t PlaybackByRecordFile(int32_t loginHandle, int32_t channel, const RecordFileEntry* entry,
                                 PlayPositionCallBack position, PlayDataCallBack data, void* user,
                                 int32_t) override;
    int32_t DownLoadByRecordFile(int32_t loginHandle, int32_t, const RecordFileEntry* entry, const char* path,
                                 PlayPositionCallBack position, void* user) override;
    int32_t PausePlayback(int32_t handle, int32_t, int32_t, bool pause) override;
    int32_t StopPlayback(int32_t handle, int32_t, int32_t) override;
    int32_t StopDownLoad(int32_t handle, int32_t, int32_t) override;
    int32_t SeekPlayback(int32_t handle, int32_t position, int32_t, int32_t, int32_t) override;
    bool SearchDevice(Kessa_LanDeviceInfo* devices, int32_t capacity, int32_t* count, int32_t timeoutMs) override;
    int32_t SycDeviceTime(int32_t loginHandle) override;
    int32_t ListenAlarm(int32_t loginHandle, bool start) override;
    int32_t RebootDevice(int32_t loginHandle) override;

    // Static because the SDK takes a plain function pointer, which cannot carry an object. The
    // last argument brings the instance back, so the object has to outlive each stream started
    // with it.
    static void OnSdkData(int32_t realHandle, int32_t dataType, uint8_t* buffer, int32_t length, void* self);
    // The SDK reports a lost login here by itself, so this class needs no ping thread like the one
    // in CHKConnect.
    static void OnSdkDisconnect(int32_t loginHandle, const char* address, int32_t port, void* self);

private:
    std::mutex m_playMutex;
};

} // namespace kessa
