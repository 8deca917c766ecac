// HCNetSDK devices (vendor type 2): login, live stream, key frames and
// reboot. The SDK counts user ids and real-play handles from 0 while the
// core takes only handles above 0 as valid: every SDK handle is handed out
// plus 1 and taken back minus 1.
//
// The SDK tells us nothing when a device drops off: a watch thread pings
// the address of every logged-in device at an interval (the reachability
// test of the link check) and reports a silent one through the disconnect
// callback, once, as the other families' SDKs report a lost connection.
#pragma once

#include "engine/CVendorConnectBase.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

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
    // Kind 1 also starts or ends the watch's reports.
    int32_t RegisterCallBack(int32_t kind, GenericCallBack callback, void* user) override;

    static void OnSdkData(int32_t realHandle, uint32_t dataType, uint8_t* buffer, uint32_t length, void* self);

    // Time between two watch rounds (default 5,000 ms) and the echo time-out
    // of each ping (200 ms, as the link check's); tests shorten the interval.
    static void setWatchTiming(int intervalMs, int pingMs);

private:
    void watch(int32_t loginHandle, const std::string& address);
    void unwatch(int32_t loginHandle);
    void startWatchLocked();
    void WatchThread();

    std::mutex m_playMutex;
    std::mutex m_watchMutex;
    std::condition_variable m_watchCv;
    std::map<int32_t, std::string> m_watched;   // login handle -> address
    bool m_watchStop = false;
    bool m_watchRunning = false;
    bool m_reporting = false;   // a disconnect callback is registered
};

} // namespace kessa
