/*
 * Logs in to devices, opens their live streams and finds out by ping when one has gone. A login
 * puts its handle and resolved address into m_watched, and a detached thread pings these addresses
 * while a disconnect callback is registered. m_watchMutex guards the watch list and the three
 * flags; it is released for pings and reports, which can take long or call back into this class.
 * Stream data goes from the SDK through OnSdkData to the callback stored for the handle.
 */
#include "engine/CHKConnect.h"

#include "KessaResult.h"
#include "api/PingHost.h"

#include <HCNetSDK.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace kessa {

namespace {
// Shared by all instances and atomic, because a watch thread may read them while setWatchTiming
// writes.
std::atomic<int> g_watchIntervalMs{5000};
std::atomic<int> g_watchPingMs{200};
} // namespace

void CHKConnect::setWatchTiming(int intervalMs, int pingMs)
{
    // Zero or less restores the default: (50, 0) gives rounds every 50 ms with pings of 200 ms. A
    // wait already begun keeps its old length, as the interval is read at the start of a round.
    g_watchIntervalMs = intervalMs > 0 ? intervalMs : 5000;
    g_watchPingMs = pingMs > 0 ? pingMs : 200;
}

CHKConnect::CHKConnect()
{
    NET_DVR_Init();
}

CHKConnect::~CHKConnect()
{
    {
        std::unique_lock<std::mutex> lock(m_watchMutex);
        // The flag keeps a new thread from starting and tells a running one to leave. As the
        // thread is detached, waiting for m_watchRunning to fall is what keeps it from using
        // destroyed members; a round of pings under way is waited out.
        m_watchStop = true;
        m_watchCv.notify_all();
        m_watchCv.wait(lock, [&] { return !m_watchRunning; });
    }
    NET_DVR_Cleanup();
}

void CHKConnect::watch(int32_t loginHandle, const std::string& address)
{
    {
        std::lock_guard<std::mutex> lock(m_watchMutex);
        m_watched[loginHandle] = address;
        startWatchLocked();
    }
    m_watchCv.notify_all();
}

// The thread is detached: it leaves when it has nothing to do, and the
// destructor waits for that; nothing is left to join at exit.
void CHKConnect::startWatchLocked()
{
    // The caller holds m_watchMutex. The running flag is set before the thread exists, so a second
    // call cannot start another.
    if (!m_watchRunning && !m_watchStop && m_reporting && !m_watched.empty()) {
        m_watchRunning = true;
        std::thread([this] { WatchThread(); }).detach();
    }
}

void CHKConnect::unwatch(int32_t loginHandle)
{
    {
        std::lock_guard<std::mutex> lock(m_watchMutex);
        m_watched.erase(loginHandle);
    }
    m_watchCv.notify_all();
}

int32_t CHKConnect::RegisterCallBack(int32_t kind, GenericCallBack callback, void* user)
{
    // The base class takes the callback before the watch is switched on, so a report cannot
    // precede its receiver. Devices logged in earlier are already in m_watched and are watched
    // from here on.
    const int32_t r = CVendorConnectBase::RegisterCallBack(kind, callback, user);
    if (kind == CALLBACK_DISCONNECT) {
        {
            std::lock_guard<std::mutex> lock(m_watchMutex);
            m_reporting = callback != nullptr;
            startWatchLocked();
        }
        m_watchCv.notify_all();
    }
    return r;
}

// One round per interval while a device is logged in and someone listens
// for lost devices; the thread leaves otherwise.
void CHKConnect::WatchThread()
{
    std::unique_lock<std::mutex> lock(m_watchMutex);
    auto idle = [&] { return m_watchStop || m_watched.empty() || !m_reporting; };
    while (!idle()) {
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_watchIntervalMs.load());
        // True means the thread has become idle and should leave; false means the interval is over
        // and a round is due. Being woken by a new login does not cut the interval short.
        if (m_watchCv.wait_until(lock, due, idle))
            break;
        // The pings run on a copy without the lock. Ten silent devices at 200 ms each could
        // otherwise hold up a login or logout for two seconds.
        const std::map<int32_t, std::string> round = m_watched;
        lock.unlock();
        std::vector<int32_t> lost;
        for (const auto& w : round)
            if (!pingHost(w.second.c_str(), g_watchPingMs.load(), true))
                lost.push_back(w.first);
        lock.lock();
        for (int32_t handle : lost) {
            // A login closed or replaced meanwhile is not reported.
            auto it = m_watched.find(handle);
            if (it == m_watched.end() || it->second != round.at(handle))
                continue;
            // Erased before the report, so a device is reported once. The lock is released because
            // the receiver may log the device out, and unwatch takes the same mutex.
            m_watched.erase(it);
            lock.unlock();
            ReportDisconnect(handle);
            lock.lock();
        }
    }
    // The lock has been held since the idle test, so a login cannot slip in between: it either
    // keeps this thread going or finds the flag down and starts a new one.
    m_watchRunning = false;
    m_watchCv.notify_all();   // the destructor may be waiting; no member is touched after the unlock
}

// A failed login returns 0, which is no valid handle, and an SDK failure leaves its reason in
// out->LoginResult. Only a missing out gives an error code as the return value.
int32_t CHKConnect::ConnectDevice(Kessa_DeviceInfo device, Kessa_DeviceInfo* out)
{
    if (!out)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    LoginTexts texts = TextsOf(device);
    if (!ResolveAddress(&texts, out))
        return 0;
    NET_DVR_DEVICE_INFO info;
    std::memset(&info, 0, sizeof info);
    const int32_t userId = NET_DVR_Login_V30(texts.address.c_str(), static_cast<uint16_t>(device.Port),
                                             texts.user.c_str(), texts.password.c_str(), &info);
    // User id 0 is a good login and becomes handle 1, so only negative values are failures.
    if (userId < 0) {
        out->LoginResult = LoginFailureCode(static_cast<int32_t>(NET_DVR_GetLastError()), KESSA_VENDOR_HCNET);
        return 0;
    }
    out->LoginResult = 1;
    out->AnalogChan = info.analogChannels;
    out->DigitalChan = info.digitalChannels;
    out->AlarmChan = info.alarmOutCount;
    out->DeviceType = info.analogChannels == 1 ? 2 : 0;
    TakeSerial(out, info.serialNumber, sizeof info.serialNumber);
    // Watched under the handle the caller gets, and at the resolved address that the login used.
    watch(userId + 1, texts.address);
    return userId + 1;
}

int32_t CHKConnect::DisconnectDevice(int32_t loginHandle)
{
    // Taken off the watch before the logout, so a device closed on purpose is not picked up by a
    // later round.
    unwatch(loginHandle);
    return NET_DVR_Logout(loginHandle - 1) != 0 ? 1 : 0;
}

int32_t CHKConnect::ConnectChanel(int32_t loginHandle, int32_t channel, int32_t stream, uintptr_t,
                                  RealDataCallBack callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_playMutex);
    NET_DVR_CLIENT_INFO client;
    std::memset(&client, 0, sizeof client);
    // The core counts channels from 0 and the SDK from 1: login handle 1 with channel 0 becomes
    // user 0, channel 1.
    client.channel = channel + 1;
    client.linkMode = stream;
    const int32_t real = NET_DVR_RealPlay_V30(loginHandle - 1, &client, &OnSdkData, this);
    // A failed start is -1, never 0.
    if (real < 0)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    SetStreamCallback(real + 1, callback, user);
    // The stream's first key frame may have come before its table entry;
    // ask for one, so the picture does not wait a whole interval.
    MakeKeyFrame(loginHandle, channel, stream);
    return real + 1;
}

int32_t CHKConnect::DisconnectChanel(int32_t realHandle, int32_t, int32_t)
{
    // The stream is stopped before its callback entry goes, and the entry goes even if the SDK
    // reports a failure.
    const uint8_t stopped = NET_DVR_StopRealPlay(realHandle - 1);
    RemoveStream(realHandle);
    return stopped != 0 ? 1 : 0;
}

int32_t CHKConnect::MakeKeyFrame(int32_t loginHandle, int32_t channel, int32_t stream)
{
    // Stream 0 main, 1 sub; channels from 1, as for the live stream.
    const uint8_t ok = stream == 1 ? NET_DVR_MakeKeyFrameSub(loginHandle - 1, channel + 1)
                                   : NET_DVR_MakeKeyFrame(loginHandle - 1, channel + 1);
    return ok != 0 ? 1 : 0;
}

int32_t CHKConnect::RebootDevice(int32_t loginHandle)
{
    return NET_DVR_RebootDVR(loginHandle - 1) != 0 ? 1 : 0;
}

void CHKConnect::OnSdkData(int32_t realHandle, uint32_t dataType, uint8_t* buffer, uint32_t length, void* self)
{
    // Adds the same 1 as ConnectChanel, so the data finds the callback stored under that handle.
    if (self)
        static_cast<CHKConnect*>(self)->DeliverStreamData(realHandle + 1, static_cast<int32_t>(dataType), buffer,
                                                          static_cast<int32_t>(length));
}

} // namespace kessa
