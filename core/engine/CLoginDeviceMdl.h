// Device login module (module 7): logs devices in and out through their
// family's connection, keeps their connection state in the data centre,
// receives the connections' disconnect and message callbacks, and owns the
// link-check, re-login, alarm and alarm-link threads.
#pragma once

#include "engine/CProcessBase.h"
#include "engine/ThreadWake.h"

#include "KessaDeviceRecords.h"

#include <mutex>

#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <vector>

namespace kessa {

class CMyThread;
class ISocketInterFace;

// One device message as a connection delivered it.
struct DeviceMessageRecord {
    int32_t deviceId = 0;
    int32_t loginHandle = 0;
    int32_t code = 0;
    char data[256] = {};
    int32_t length = 0;
};

// Pauses and ping time-outs of the module's threads. The defaults are the
// working values; tests shorten them before the module is made.
struct LoginTiming {
    int linkCheckPingMs = 200;
    int linkCheckPauseMs = 10;
    int reloginPauseMs = 100;
    int reloginPingMs = 1000;
};

// What the module asks of the network: the ICMP echo and this computer's
// interface (hardware address, IPv4 address, mask). Empty members stand for
// the real ones; tests put a simulated network in their place.
struct LoginNetwork {
    std::function<bool(const char* host, int timeoutMs)> ping;
    std::function<bool(QString* mac, QString* address, QString* mask)> hostInterface;
};

class CLoginDeviceMdl : public CProcessBase
{
public:
    // LoginDevice's answer when another login of the same device is running;
    // the caller tries again later.
    static constexpr int kLoginBusy = -1000;
    // LoginDevice's answer for a fresh login.
    static constexpr int kLoginDone = 100;
    // LoginDevice's answer when the device was logged out or edited while it
    // connected: the new connection is closed and the device queued again.
    static constexpr int kLoginStale = -1001;
    // LoginDevice's answer when the operator changed while it connected: the
    // device belongs to the operator who left, so nothing is written back,
    // reported or queued, and the new connection is closed.
    static constexpr int kLoginDropped = -1002;

    explicit CLoginDeviceMdl(CProcessBase* parent);
    ~CLoginDeviceMdl() override;

    int HandleRequest(const LogicMsgEnvelope& envelope) override;
    int HandleNotify(const LogicMsgEnvelope& envelope) override;

    // 100 logged in; 1 already online (100 in the record-plan program);
    // 0 no connection class; -1 no data centre; -2 unknown device;
    // kLoginBusy another login of the device runs; kLoginStale; else the
    // failure code.
    int LoginDevice(int deviceId, bool* changed);
    // 1 logged out; 0 nothing to do; -1 failure. A loginHandle other than 0
    // ends that lost session only if it is still the device's; session (0:
    // not known) is the login it was, as its lost-connection notice names it:
    // a session since replaced by a new login is left alone, even when the
    // new one got the same handle number.
    int LogoutDevice(int deviceId, int loginHandle, int32_t session = 0);

    static void OnDisconnect(int32_t reserved, int32_t loginHandle, void* user);
    static void OnDeviceMessage(int32_t loginHandle, int32_t code, const char* data, int32_t length, void* user);

    // value: the lost handle, or 0; session: the login it was (0: none).
    void PostDeviceStatus(int deviceId, int destModule, int value, int32_t session = 0);
    void PostRefreshDevice(int deviceId, int destModule);
    void PostAlarm(int deviceId, int code, int channel, int time, int value);

    void PushReachable(int deviceId);
    void PushUnreachable(int deviceId);
    void StartCheckAllDevLinkStatus();
    void CheckAllDevLinkStatus();
    void ReloginDevice(int deviceId);
    void EnableAutoModDeviceIP(bool enable) { m_autoAddress.store(enable); }
    // An operator switch, while the stores still hold the leaving operator's
    // devices: drops the queued logins, device messages and a running link
    // check, logs every logged-in device out, and makes every login still
    // connecting drop its result. Runs in the caller's thread.
    void EndOperatorWork();

    // Queue views for tests and diagnostics.
    std::list<int> reachableList();
    std::list<int> unreachableList();

    static void setTiming(const LoginTiming& timing);
    static LoginTiming timing();
    static void setNetwork(const LoginNetwork& network);
    // The interface this computer is reached by (up, IPv4, not the loopback), as the login module picks it.
    static bool hostInterface(QString* mac, QString* address, QString* mask);

private:
    int HandleLoginRequest(const LogicMsgEnvelope& envelope);
    void HandleReloginNotice(const LogicMsgEnvelope& envelope);
    void GetAutoGetAddress(const LogicMsgEnvelope& envelope);
    void ModifyDeviceIP(const LogicMsgEnvelope& envelope);

    void ReloginThread();
    void AlarmThread();
    void AlarmLinkThread();
    int ProcessAlarm();
    bool TryAutoAddress(int deviceId, const Kessa_DeviceInfo& device, bool inLanCache,
                        const Kessa_LanDeviceInfo& lan, const QString& key);
    bool TakeNextQueued(int* deviceId);
    void RemoveQueued(int deviceId);
    void RemoveQueuedUnlessOutdated(int deviceId, uint64_t generation);

    uint64_t generationOf(int deviceId);
    void bumpGeneration(int deviceId);

    bool beginLogin(int deviceId);
    // Ends the mark and hands the requests that waited for it back to the queue.
    void endLogin(int deviceId);
    // Keeps a login request until the running login of the device ends;
    // false when none runs any more.
    bool waitForRunningLogin(int deviceId, const LogicMsgEnvelope& request);

    CMyThread* m_linkCheckThread = nullptr;
    std::atomic<bool> m_linkCheckStop{true};
    ThreadWake m_linkCheckWake;
    std::mutex m_linkCheckMutex;  // a start and the final stop never overlap
    CMyThread* m_reloginThread = nullptr;
    std::list<int> m_reachable;
    std::list<int> m_unreachable;
    std::mutex m_linkListMutex;
    std::atomic<bool> m_reloginStop{false};
    ThreadWake m_reloginWake;  // work: a device was queued
    CMyThread* m_alarmThread = nullptr;
    std::deque<DeviceMessageRecord> m_alarmQueue;
    std::mutex m_alarmQueueMutex;
    std::atomic<bool> m_alarmStop{false};
    ThreadWake m_alarmWake;  // work: a device message was queued
    std::atomic<bool> m_alarmLinkStop{false};
    ThreadWake m_alarmLinkWake;
    CMyThread* m_alarmLinkThread = nullptr;
    std::atomic<bool> m_autoAddress{false};

    // Devices with a login under way (one at a time per device), and the
    // login requests that came meanwhile.
    std::mutex m_loggingInMutex;
    std::set<int> m_loggingIn;
    std::map<int, std::vector<LogicMsgEnvelope>> m_waitingRequests;
    // Per device, counted up by every logout and re-login: a login whose
    // count changed while it connected is stale.
    std::mutex m_generationMutex;
    std::map<int, uint64_t> m_generation;
    // Per device, counted up by every login that stores its handle (under
    // m_generationMutex, never 0): names the session a lost-connection
    // notice was for.
    std::map<int, int32_t> m_session;
    // Counted up at every operator switch (under m_generationMutex): a login
    // begun for another operator writes nothing back.
    uint64_t m_operatorEpoch = 0;
    // Devices whose automatic move was refused: their credentials are not
    // sent to a moved address again.
    std::mutex m_noAutoMoveMutex;
    std::set<int> m_noAutoMove;
};

} // namespace kessa
