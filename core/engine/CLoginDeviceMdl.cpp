#include "engine/CLoginDeviceMdl.h"
#include "api/KessaLog.h"

#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/PingHost.h"
#include "engine/CMyThread.h"
#include "engine/ISocketInterFace.h"
#include "store/CCalendoManager.h"
#include "store/CDeviceInfoManager.h"

#include "KessaResult.h"

#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QThread>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>

namespace kessa {

namespace {

std::atomic<int> g_linkCheckPingMs{200};
std::atomic<int> g_linkCheckPauseMs{10};
std::atomic<int> g_reloginPauseMs{100};
std::atomic<int> g_reloginPingMs{1000};

QString nowText()
{
    return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz ");
}

std::mutex g_networkMutex;
LoginNetwork g_network;

// The interface whose address an automatic address is taken from: the first
// that is up, is not the loopback and has an IPv4 address.
bool realInterface(QString* mac, QString* address, QString* mask)
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.isNull() || ip.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (mac)
                *mac = iface.hardwareAddress();
            if (address)
                *address = ip.toString();
            if (mask)
                *mask = entry.netmask().toString();
            return true;
        }
    }
    return false;
}

bool pickInterface(QString* mac, QString* address, QString* mask)
{
    std::function<bool(QString*, QString*, QString*)> fn;
    {
        std::lock_guard<std::mutex> lock(g_networkMutex);
        fn = g_network.hostInterface;
    }
    return fn ? fn(mac, address, mask) : realInterface(mac, address, mask);
}

bool ping(const char* host, int timeoutMs)
{
    std::function<bool(const char*, int)> fn;
    {
        std::lock_guard<std::mutex> lock(g_networkMutex);
        fn = g_network.ping;
    }
    return fn ? fn(host, timeoutMs) : pingHost(host, timeoutMs);
}

void copyText(char* field, size_t size, const QString& text)
{
    CopyField(field, size, text.toLocal8Bit().constData());
}

bool parseDotted(const char* text, int part[4])
{
    return text && std::sscanf(text, "%d.%d.%d.%d", &part[0], &part[1], &part[2], &part[3]) == 4;
}

// The record-plan program logs in only devices with planned channels.
bool isInRecordPlan(int deviceId, const Kessa_DeviceInfo& device)
{
    const bool planned = CDataCenter::Instance()->isCalendoChannel(deviceId, CCalendoManager::FromMemory);
    KESSA_DEBUG() << "KessaClientType_Calendo   " + QString::fromLocal8Bit(device.Address) +
                              (planned ? " in Record Plan" : " No in Record Plan");
    return planned;
}

int32_t readWord(const char* data, int offset)
{
    int32_t v;
    std::memcpy(&v, data + offset, sizeof v);
    return v;
}

} // namespace

// Every touch of a cached device record runs under the devices store's lock.
void deviceRecordAccess(const std::function<void()>& access)
{
    std::lock_guard<std::recursive_mutex> lock(CDeviceInfoManager::Instance()->deviceLock());
    access();
}

void CLoginDeviceMdl::setTiming(const LoginTiming& t)
{
    g_linkCheckPingMs = t.linkCheckPingMs;
    g_linkCheckPauseMs = t.linkCheckPauseMs;
    g_reloginPauseMs = t.reloginPauseMs;
    g_reloginPingMs = t.reloginPingMs;
}

bool CLoginDeviceMdl::hostInterface(QString* mac, QString* address, QString* mask)
{
    return pickInterface(mac, address, mask);
}

void CLoginDeviceMdl::setNetwork(const LoginNetwork& network)
{
    std::lock_guard<std::mutex> lock(g_networkMutex);
    g_network = network;
}

LoginTiming CLoginDeviceMdl::timing()
{
    LoginTiming t;
    t.linkCheckPingMs = g_linkCheckPingMs;
    t.linkCheckPauseMs = g_linkCheckPauseMs;
    t.reloginPauseMs = g_reloginPauseMs;
    t.reloginPingMs = g_reloginPingMs;
    return t;
}

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase* parent)
    : CProcessBase(parent, false)
{
    m_linkCheckThread = new CMyThread();
    m_reloginThread = new CMyThread();
    m_alarmThread = new CMyThread();
    m_alarmLinkThread = new CMyThread();

    // Vendor types 8 and 9 share the connection of 0. The HCNetSDK
    // connection reports no alarms; it reports a lost device from its own
    // reachability watch.
    for (int vendor : {0, 3, 1, 2}) {
        if (ISocketInterFace* conn = CreateVendorConnection(0, vendor)) {
            conn->RegisterCallBack(CALLBACK_DISCONNECT, reinterpret_cast<GenericCallBack>(&OnDisconnect), this);
            conn->RegisterCallBack(CALLBACK_DEVICE_MESSAGE, reinterpret_cast<GenericCallBack>(&OnDeviceMessage),
                                   this);
        }
    }

    m_reloginStop = false;
    m_reloginThread->setFunction([](void* self) { static_cast<CLoginDeviceMdl*>(self)->ReloginThread(); }, this);
    m_reloginThread->start(QThread::InheritPriority);
    m_alarmStop = false;
    m_alarmThread->setFunction([](void* self) { static_cast<CLoginDeviceMdl*>(self)->AlarmThread(); }, this);
    m_alarmThread->start(QThread::InheritPriority);
    m_alarmLinkStop = false;
    m_alarmLinkThread->setFunction([](void* self) { static_cast<CLoginDeviceMdl*>(self)->AlarmLinkThread(); },
                                   this);
    m_alarmLinkThread->start(QThread::InheritPriority);
    m_autoAddress = false;
    m_linkCheckStop = true;
    m_linkCheckThread->setFunction(
        [](void* self) { static_cast<CLoginDeviceMdl*>(self)->CheckAllDevLinkStatus(); }, this);
}

CLoginDeviceMdl::~CLoginDeviceMdl()
{
    KESSA_DEBUG() << "RegisterAllCallback before" << nowText();
    if (ISocketInterFace* conn = CreateVendorConnection(0, 0)) {
        conn->RegisterCallBack(CALLBACK_DISCONNECT, nullptr, nullptr);
        conn->RegisterCallBack(CALLBACK_DEVICE_MESSAGE, nullptr, nullptr);
    }
    // The other families keep calling back until they are told to stop too.
    for (int vendor : {3, 1, 2}) {
        if (ISocketInterFace* conn = CreateVendorConnection(0, vendor)) {
            conn->RegisterCallBack(CALLBACK_DISCONNECT, nullptr, nullptr);
            conn->RegisterCallBack(CALLBACK_DEVICE_MESSAGE, nullptr, nullptr);
        }
    }
    KESSA_DEBUG() << "StopReloginThread() before" << nowText();
    m_reloginStop = true;
    m_reloginWake.notifyStop();
    m_reloginThread->waitFinished(-1);
    KESSA_DEBUG() << "StopAlarmThread() before" << nowText();
    m_alarmStop = true;
    m_alarmWake.notifyStop();
    m_alarmThread->waitFinished(-1);
    KESSA_DEBUG() << "StopAlarmLinkThread() before" << nowText();
    m_alarmLinkStop = true;
    m_alarmLinkWake.notifyStop();
    m_alarmLinkThread->waitFinished(-1);
    KESSA_DEBUG() << "StopCheckAllDevLinkStatus() before" << nowText();
    {
        std::lock_guard<std::mutex> lock(m_linkCheckMutex);
        m_linkCheckStop = true;
        m_linkCheckWake.notifyStop();
        m_linkCheckThread->waitFinished(-1);
    }
    KESSA_DEBUG() << "WSACleanup() before" << nowText();
    KESSA_DEBUG() << "WSACleanup() after" << nowText();
    delete m_linkCheckThread;
    delete m_reloginThread;
    delete m_alarmThread;
    delete m_alarmLinkThread;
}

int CLoginDeviceMdl::HandleRequest(const LogicMsgEnvelope& envelope)
{
    if (envelope.msg.type == LOT_Request_LoginDevice)
        return HandleLoginRequest(envelope);
    return -1;
}

int CLoginDeviceMdl::HandleNotify(const LogicMsgEnvelope& envelope)
{
    switch (envelope.msg.type) {
    case LOT_Request_Relogin:
        HandleReloginNotice(envelope);
        break;
    case LOT_Request_GetAutoAddress:
        GetAutoGetAddress(envelope);
        break;
    case LOT_Request_ModifyDeviceIP:
        ModifyDeviceIP(envelope);
        break;
    default:
        break;
    }
    return 0;
}

bool CLoginDeviceMdl::beginLogin(int deviceId)
{
    std::lock_guard<std::mutex> lock(m_loggingInMutex);
    return m_loggingIn.insert(deviceId).second;
}

void CLoginDeviceMdl::endLogin(int deviceId)
{
    std::vector<LogicMsgEnvelope> waiting;
    {
        std::lock_guard<std::mutex> lock(m_loggingInMutex);
        m_loggingIn.erase(deviceId);
        auto it = m_waitingRequests.find(deviceId);
        if (it != m_waitingRequests.end()) {
            waiting.swap(it->second);
            m_waitingRequests.erase(it);
        }
    }
    // Served again in the module's own queue: each finds the device online
    // or tries once more, and gives its one answer then.
    for (const LogicMsgEnvelope& request : waiting)
        PostMessage(request);
}

bool CLoginDeviceMdl::waitForRunningLogin(int deviceId, const LogicMsgEnvelope& request)
{
    std::lock_guard<std::mutex> lock(m_loggingInMutex);
    if (!m_loggingIn.count(deviceId))
        return false;
    m_waitingRequests[deviceId].push_back(request);
    return true;
}

int CLoginDeviceMdl::LoginDevice(int deviceId, bool* changed)
{
    CDataCenter* dc = CDataCenter::Instance();
    if (!dc)
        return -1;
    CDeviceInfoManager* store = CDeviceInfoManager::Instance();
    Kessa_DeviceInfo* cached = store->acquireDevice(deviceId);
    if (!cached)
        return -2;

    struct Reference {
        Kessa_DeviceInfo* record;
        ~Reference() { releaseDeviceInfo(record); }
    } reference{cached};

    // Taken before the record is read: a logout or edit after this point
    // makes the login below stale, an operator switch drops it.
    uint64_t generation, epoch;
    {
        std::lock_guard<std::mutex> lock(m_generationMutex);
        generation = m_generation[deviceId];
        epoch = m_operatorEpoch;
    }
    Kessa_DeviceInfo copy;
    Kessa_InitDeviceInfo(&copy);
    deviceRecordAccess([&] {
        copy = *cached;
    });
    ISocketInterFace* conn = CreateVendorConnection(copy.DeviceType, copy.Vendor);
    if (!conn)
        return 0;
    // Online is a stored session: a device whose record lost its handle (a
    // reload of the list for another connection) logs in again.
    const int alreadyOnline = dc->getClientKind() == 1 ? kLoginDone : 1;
    if (dc->getDeviceStatus(deviceId) == 2 && copy.LoginHandle > 0)
        return alreadyOnline;
    if (!beginLogin(deviceId))
        return kLoginBusy;
    struct LoginMark {
        CLoginDeviceMdl* self;
        int id;
        ~LoginMark() { self->endLogin(id); }
    } mark{this, deviceId};

    {
        // The switch clears the states after its count: a login that missed
        // it marks nothing of the next operator's.
        std::lock_guard<std::mutex> lock(m_generationMutex);
        if (m_operatorEpoch != epoch)
            return kLoginDropped;
        // Looked at again with the login mark held: a login of the device
        // may have ended since the look above.
        bool stored = false;
        deviceRecordAccess([&] {
            const Kessa_DeviceInfo* live = store->getDevice(deviceId);
            stored = live && live->LoginHandle > 0;
        });
        if (stored && dc->getDeviceStatus(deviceId) == 2)
            return alreadyOnline;
        dc->setDeviceStatus(deviceId, 1);
    }
    // A connection that fails without saying why must not look successful.
    copy.LoginResult = KESSA_CLIENT_ERROR_INVALID_PARAM;

    Kessa_DeviceInfo reported = copy;
    KESSA_DEBUG() << "pSocket->ConnectDevice() before" << copy.Address << copy.LoginType << nowText();
    const int32_t handle = conn->ConnectDevice(copy, &reported);
    KESSA_DEBUG() << "pSocket->ConnectDevice() after" << copy.Address << copy.LoginType << nowText();

    int result;
    int32_t loginResult;
    if (handle <= 0) {
        if (reported.LoginResult >= 0)
            reported.LoginResult = KESSA_CLIENT_ERROR_INVALID_PARAM;
        {
            std::lock_guard<std::mutex> lock(m_generationMutex);
            if (m_operatorEpoch != epoch)
                return kLoginDropped;  // not the current operator's failure to report
        }
        deviceRecordAccess([&] {
            cached->LoginResult = reported.LoginResult;
        });
        result = reported.LoginResult;
        loginResult = reported.LoginResult;
    } else {
        if (dc->readAutoSyncSystemTime())
            conn->SycDeviceTime(handle);
        conn->ListenAlarm(handle, true);
        bool differs = false;
        bool current;
        bool sameOperator;
        {
            // Checked and written as one step, so that a logout or a switch
            // either comes before (and the login is dropped) or sees the new
            // handle.
            std::lock_guard<std::mutex> lock(m_generationMutex);
            sameOperator = m_operatorEpoch == epoch;
            current = sameOperator && m_generation[deviceId] == generation;
            if (current) {
                deviceRecordAccess([&] {
                    // A reload of the list during the connect replaced the
                    // record: the handle goes to the one cached now, if it is
                    // still this connection's.
                    Kessa_DeviceInfo* target = cached;
                    if (target->Removed) {
                        Kessa_DeviceInfo* live = store->getDevice(deviceId);
                        if (!live || std::strcmp(live->Address, copy.Address) != 0 || live->Port != copy.Port ||
                            live->LoginType != copy.LoginType) {
                            current = false;
                            return;
                        }
                        target = live;
                    }
                    differs = reported.AnalogChan != target->AnalogChan ||
                              reported.DigitalChan != target->DigitalChan || reported.AlarmChan != target->AlarmChan;
                    // Only what the device reported; the rest of the record
                    // may have been edited meanwhile.
                    target->AnalogChan = reported.AnalogChan;
                    target->DigitalChan = reported.DigitalChan;
                    target->AlarmChan = reported.AlarmChan;
                    target->AlarmInputChan = reported.AlarmInputChan;
                    target->DeviceType = reported.DeviceType;
                    target->LoginResult = reported.LoginResult;
                    // The connection has applied the login kind's serial rule;
                    // a device reached by its cloud serial keeps it.
                    if (copy.LoginType != 2 &&
                        std::strncmp(reported.CloudID, copy.CloudID, sizeof copy.CloudID) != 0)
                        std::memcpy(target->CloudID, reported.CloudID, sizeof target->CloudID);
                    target->LoginHandle = handle;
                    loginResult = target->LoginResult;
                    if (differs)
                        store->updateDevice(*target);
                });
                if (current) {
                    int32_t& session = m_session[deviceId];
                    session = session == INT32_MAX ? 1 : session + 1;
                    dc->setDeviceStatus(deviceId, 2);
                }
            }
        }
        if (!current) {
            conn->DisconnectDevice(handle);
            if (!sameOperator)
                return kLoginDropped;
            // Logged out or edited while connecting: this login is stale.
            PushReachable(deviceId);
            return kLoginStale;
        }
        if (changed)
            *changed = differs;
        result = kLoginDone;
    }
    CMessageBroker::Instance()->raiseEvent(1, 3, deviceId, 0, loginResult, 0, 0, 0);
    return result;
}

int CLoginDeviceMdl::HandleLoginRequest(const LogicMsgEnvelope& envelope)
{
    const int deviceId = envelope.msg.deviceId;
    bool changed = false;
    int r = LoginDevice(deviceId, &changed);
    // Another login of this device is under way: the request is served again
    // when that one ends, and the queue goes on meanwhile.
    // A login made stale by a logout or edit meanwhile is tried again with
    // the record as it is now.
    // A dropped login is answered with its code: it was the leaving
    // operator's request.
    while (r == kLoginBusy || r == kLoginStale) {
        if (r == kLoginBusy && waitForRunningLogin(deviceId, envelope))
            return 0;
        r = LoginDevice(deviceId, &changed);
    }
    if (r == 0 || r == 1) {
        LogicMsgEnvelope answer;
        MakeAnswer(envelope, answer, r);
        SendMessage(answer);
        PostDeviceStatus(deviceId, MODULE_APPLICATION, 0);
    }
    if (changed) {
        LogicMsgEnvelope save = MakeNotify(LOT_Notify_SaveDeviceInfo, deviceId, MODULE_LOGIN, MODULE_APPLICATION);
        SendMessage(save);
    }
    return (r == 0 || r == 1) ? 0 : r;
}

uint64_t CLoginDeviceMdl::generationOf(int deviceId)
{
    std::lock_guard<std::mutex> lock(m_generationMutex);
    return m_generation[deviceId];
}

void CLoginDeviceMdl::bumpGeneration(int deviceId)
{
    std::lock_guard<std::mutex> lock(m_generationMutex);
    ++m_generation[deviceId];
}

int CLoginDeviceMdl::LogoutDevice(int deviceId, int loginHandle, int32_t session)
{
    // An explicit logout outdates a login still connecting.
    if (loginHandle == 0)
        bumpGeneration(deviceId);
    CDataCenter* dc = CDataCenter::Instance();
    if (!dc)
        return -1;
    Kessa_DeviceInfo device;
    if (!dc->copyDeviceInfo(deviceId, &device))
        return -1;
    ISocketInterFace* conn = CreateVendorConnection(device.DeviceType, device.Vendor);
    if (!conn)
        return -1;
    if (dc->getDeviceStatus(deviceId) == 0)
        return 0;
    CDeviceInfoManager* store = CDeviceInfoManager::Instance();
    // The SDK gives a closed session's number to the next login, so a handle
    // is closed once, by whoever takes it out of the record.
    if (loginHandle == 0) {
        int32_t taken = 0;
        {
            // The handle and the status change as one step, as a login
            // stores them: no one sees the device online without a session.
            std::lock_guard<std::mutex> lock(m_generationMutex);
            deviceRecordAccess([&] {
                if (Kessa_DeviceInfo* cached = store->getDevice(deviceId)) {
                    taken = cached->LoginHandle;
                    cached->LoginHandle = 0;
                }
            });
            dc->setDeviceStatus(deviceId, 0);
            // Counted again with the take: a re-login attempt that found the
            // device still online between the count above and this take must
            // not drop the request queued after this logout.
            ++m_generation[deviceId];
        }
        // A device that never got a handle (a failed login) has nothing to
        // close. An SDK that refuses to close the session has dropped it
        // already: the handle is of no use, and the logout (a removal among
        // them) still ends it.
        if (taken != 0 && conn->DisconnectDevice(taken) == 0)
            KESSA_DEBUG() << "logout of device" << deviceId << ": the SDK did not close handle" << taken;
        PostDeviceStatus(deviceId, MODULE_APPLICATION, 0);
    } else {
        // The notice of an older connection leaves a newer login alone, and
        // a handle no longer stored was closed already: its number may be
        // another session's by now.
        bool current = false;
        {
            std::lock_guard<std::mutex> lock(m_generationMutex);
            deviceRecordAccess([&] {
                Kessa_DeviceInfo* cached = store->getDevice(deviceId);
                if (cached && cached->LoginHandle == loginHandle &&
                    (session == 0 || m_session[deviceId] == session)) {
                    cached->LoginHandle = 0;
                    current = true;
                }
            });
            if (!current)
                return 0;
            // Counted up before the device is queued again below: the
            // re-login attempt that stored this handle, if it has not ended
            // yet, keeps that request (see RemoveQueuedUnlessOutdated).
            ++m_generation[deviceId];
            dc->setDeviceStatus(deviceId, 3);
        }
        // The connection is already lost: the SDK may refuse to close what it
        // dropped itself, and the device must still come back.
        conn->DisconnectDevice(loginHandle);
        dc->updateChannelStates(deviceId, 0, 0);
        PushReachable(deviceId);
    }
    PostRefreshDevice(deviceId, MODULE_APPLICATION);
    return 1;
}

void CLoginDeviceMdl::HandleReloginNotice(const LogicMsgEnvelope& envelope)
{
    int v = envelope.msg.result;
    if (v == 0)
        v = LogoutDevice(envelope.msg.deviceId, envelope.msg.param4, envelope.msg.param5);
    // Only a removal's own notice carries no lost handle; a lost-connection
    // clean-up must not answer a removal that waits meanwhile.
    if (envelope.msg.param4 == 0)
        CDataCenter::Instance()->finishRemoval(envelope.msg.deviceId, v);
}

void CLoginDeviceMdl::OnDisconnect(int32_t, int32_t loginHandle, void* user)
{
    auto* self = static_cast<CLoginDeviceMdl*>(user);
    if (!self || loginHandle <= 0)
        return;
    CDataCenter* dc = CDataCenter::Instance();
    int deviceId = 0;
    int32_t session = 0;
    {
        // One step with a login's store of its handle and status: the lost
        // session is the one the record holds now, and a newer login's
        // status is not marked lost.
        std::lock_guard<std::mutex> lock(self->m_generationMutex);
        deviceRecordAccess([&] {
            if (Kessa_DeviceInfo* device = dc->getDeviceByLoginHandle(loginHandle))
                deviceId = device->ID;
        });
        if (deviceId == 0)
            return;
        session = self->m_session[deviceId];
        dc->setDeviceStatus(deviceId, 3);
    }
    // The answer to this notice names the session, so that it cannot end a
    // login made meanwhile.
    self->PostDeviceStatus(deviceId, MODULE_APPLICATION, loginHandle, session);
}

void CLoginDeviceMdl::OnDeviceMessage(int32_t loginHandle, int32_t code, const char* data, int32_t length,
                                      void* user)
{
    auto* self = static_cast<CLoginDeviceMdl*>(user);
    if (!self || loginHandle <= 0)
        return;
    DeviceMessageRecord record;
    record.loginHandle = loginHandle;
    record.code = code;
    // Longer messages are cut to the record's field.
    const int32_t n = (data && length > 0) ? std::min<int32_t>(length, sizeof record.data) : 0;
    if (n > 0)
        std::memcpy(record.data, data, static_cast<size_t>(n));
    record.length = n;
    deviceRecordAccess([&] {
        if (Kessa_DeviceInfo* device = CDataCenter::Instance()->getDeviceByLoginHandle(loginHandle))
            record.deviceId = device->ID;
    });
    if (record.deviceId == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(self->m_alarmQueueMutex);
        self->m_alarmQueue.push_back(record);
    }
    self->m_alarmWake.notifyWork();
}

void CLoginDeviceMdl::PostDeviceStatus(int deviceId, int destModule, int value, int32_t session)
{
    LogicMsgEnvelope e = MakeNotify(LOT_Notify_DeviceStatus, deviceId, MODULE_LOGIN, destModule);
    e.msg.param4 = value;
    e.msg.param5 = session;
    SendMessage(e);
}

void CLoginDeviceMdl::PostRefreshDevice(int deviceId, int destModule)
{
    LogicMsgEnvelope e = MakeNotify(LOT_Notify_RefreshDevice, deviceId, MODULE_CONFIG, destModule);
    SendMessage(e);
}

void CLoginDeviceMdl::PostAlarm(int deviceId, int code, int channel, int time, int value)
{
    LogicMsgEnvelope e = MakeNotify(LOT_Notify_Alarm, deviceId, MODULE_LOGIN, MODULE_APPLICATION);
    e.msg.channel = channel;
    e.msg.param1 = code;
    e.msg.param2 = value;
    e.msg.param4 = time;
    SendMessage(e);
}

// ---- queues and threads ------------------------------------------------

void CLoginDeviceMdl::PushReachable(int deviceId)
{
    {
        std::lock_guard<std::mutex> lock(m_linkListMutex);
        m_reachable.remove(deviceId);
        m_unreachable.remove(deviceId);
        m_reachable.push_back(deviceId);
    }
    m_reloginWake.notifyWork();
}

void CLoginDeviceMdl::PushUnreachable(int deviceId)
{
    {
        std::lock_guard<std::mutex> lock(m_linkListMutex);
        m_reachable.remove(deviceId);
        m_unreachable.remove(deviceId);
        m_unreachable.push_back(deviceId);
    }
    m_reloginWake.notifyWork();
}

void CLoginDeviceMdl::RemoveQueued(int deviceId)
{
    std::lock_guard<std::mutex> lock(m_linkListMutex);
    m_reachable.remove(deviceId);
    m_unreachable.remove(deviceId);
}

void CLoginDeviceMdl::RemoveQueuedUnlessOutdated(int deviceId, uint64_t generation)
{
    // A logout or edit since the attempt began queued the device again for
    // its new data; that request must survive the old attempt's success.
    // The list lock is held over the check: the edit counts up before it
    // queues, so it either sees the entry removed or keeps its own.
    std::lock_guard<std::mutex> lock(m_linkListMutex);
    {
        std::lock_guard<std::mutex> generationLock(m_generationMutex);
        if (m_generation[deviceId] != generation)
            return;
    }
    m_reachable.remove(deviceId);
    m_unreachable.remove(deviceId);
}

std::list<int> CLoginDeviceMdl::reachableList()
{
    std::lock_guard<std::mutex> lock(m_linkListMutex);
    return m_reachable;
}

std::list<int> CLoginDeviceMdl::unreachableList()
{
    std::lock_guard<std::mutex> lock(m_linkListMutex);
    return m_unreachable;
}

bool CLoginDeviceMdl::TakeNextQueued(int* deviceId)
{
    std::lock_guard<std::mutex> lock(m_linkListMutex);
    std::list<int>* from = !m_reachable.empty() ? &m_reachable : (!m_unreachable.empty() ? &m_unreachable : nullptr);
    if (!from)
        return false;
    *deviceId = from->front();
    from->pop_front();
    return true;
}

void CLoginDeviceMdl::StartCheckAllDevLinkStatus()
{
    std::lock_guard<std::mutex> lock(m_linkCheckMutex);
    m_linkCheckStop = false;
    if (!m_linkCheckThread->isRunning())
        m_linkCheckThread->start(QThread::InheritPriority);
}

void CLoginDeviceMdl::CheckAllDevLinkStatus()
{
    CDataCenter* dc = CDataCenter::Instance();
    const int n = dc->getDeviceCount();
    for (int i = 0; i < n && !m_linkCheckStop.load(); ++i) {
        Kessa_DeviceInfo device;
        bool found = false;
        deviceRecordAccess([&] {
            if (Kessa_DeviceInfo* d = dc->getDeviceAt(i)) {
                device = *d;
                found = true;
            }
        });
        if (found) {
            if (device.Address[0]) {
                if (ping(device.Address, g_linkCheckPingMs))
                    PushReachable(device.ID);
                else
                    PushUnreachable(device.ID);
            } else if (device.CloudID[0]) {
                PushReachable(device.ID);
            }
        }
        m_linkCheckWake.sleepUnlessStopped(g_linkCheckPauseMs, m_linkCheckStop);
    }
}

void CLoginDeviceMdl::EndOperatorWork()
{
    {
        // From here on no login begun before writes back.
        std::lock_guard<std::mutex> lock(m_generationMutex);
        ++m_operatorEpoch;
    }
    {
        std::lock_guard<std::mutex> lock(m_linkCheckMutex);
        m_linkCheckStop = true;
        m_linkCheckWake.notifyStop();
        m_linkCheckThread->waitFinished(-1);
    }
    {
        std::lock_guard<std::mutex> lock(m_linkListMutex);
        m_reachable.clear();
        m_unreachable.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_alarmQueueMutex);
        m_alarmQueue.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_noAutoMoveMutex);
        m_noAutoMove.clear();
    }
    // Every session of the leaving operator is closed; the data centre
    // forgets their states next.
    CDataCenter* dc = CDataCenter::Instance();
    std::vector<Kessa_DeviceInfo> online;
    deviceRecordAccess([&] {
        for (int i = 0; Kessa_DeviceInfo* d = dc->getDeviceAt(i); ++i)
            if (d->LoginHandle > 0)
                online.push_back(*d);
    });
    for (const Kessa_DeviceInfo& d : online) {
        bool taken = false;
        deviceRecordAccess([&] {
            Kessa_DeviceInfo* cached = dc->getDeviceInfo(d.ID);
            if (cached && cached->LoginHandle == d.LoginHandle) {
                cached->LoginHandle = 0;
                taken = true;
            }
        });
        if (!taken)
            continue;   // closed meanwhile by whoever took it
        if (ISocketInterFace* conn = CreateVendorConnection(d.DeviceType, d.Vendor))
            conn->DisconnectDevice(d.LoginHandle);
    }
}

void CLoginDeviceMdl::ReloginDevice(int deviceId)
{
    LogoutDevice(deviceId, 0);
    {
        std::lock_guard<std::mutex> lock(m_noAutoMoveMutex);
        m_noAutoMove.erase(deviceId);  // edited: its new data may be tried again
    }
    PushReachable(deviceId);
}

void CLoginDeviceMdl::ReloginThread()
{
    CDataCenter* dc = CDataCenter::Instance();
    while (!m_reloginStop.load()) {
        int id = 0;
        if (!TakeNextQueued(&id)) {
            // Nothing queued: asleep until a device is.
            m_reloginWake.waitForWork(m_reloginStop);
            continue;
        }
        if (id == 0) {
            m_reloginWake.sleepUnlessStopped(g_reloginPauseMs, m_reloginStop);
            continue;
        }
        Kessa_DeviceInfo device;
        if (!dc->copyDeviceInfo(id, &device))
            continue;
        if (dc->getClientKind() == 1 && !isInRecordPlan(id, device))
            continue;
        const QString key = QString("%1_%2").arg(QString::fromLocal8Bit(device.CloudID),
                                                 QString::fromLocal8Bit(device.MAC));
        Kessa_LanDeviceInfo lan;
        Kessa_InitLanDeviceInfo(&lan);
        const bool inLanCache = dc->getLanDeviceInfo(key, &lan) == 1;

        if (m_autoAddress.load() && Kessa_IsZephVendor(device.Vendor) && device.Address[0]) {
            if (!TryAutoAddress(id, device, inLanCache, lan, key)) {
                // Re-queued: without a pause it would be tried again at once.
                m_reloginWake.sleepUnlessStopped(g_reloginPauseMs, m_reloginStop);
                continue;
            }
        }

        const uint64_t before = generationOf(id);
        const int r = LoginDevice(id, nullptr);
        if (r > 0 || r == KESSA_CLIENT_ERROR_DEVICE_NOTEXIST) {
            if (r == kLoginDone)
                PostDeviceStatus(id, MODULE_APPLICATION, 0);
            RemoveQueuedUnlessOutdated(id, before);
        } else if (r == KESSA_CLIENT_ERROR_PASSWORD || r == KESSA_CLIENT_ERROR_USER_NOTEXIST ||
                   r == kLoginStale || r == kLoginDropped) {
            // Tried again only when something queues it again (a stale
            // login has queued it itself; a dropped one was the leaving
            // operator's).
        } else {
            PushUnreachable(id);
        }
        // The pause between two attempts; a device queued meanwhile waits for it.
        m_reloginWake.sleepUnlessStopped(g_reloginPauseMs, m_reloginStop);
    }
}

// The automatic move of a maker's-protocol device that answers nowhere to a
// free address of this computer's subnet. Returns false when the id was
// re-queued or dropped and no login follows now.
bool CLoginDeviceMdl::TryAutoAddress(int deviceId, const Kessa_DeviceInfo& device, bool inLanCache,
                                     const Kessa_LanDeviceInfo& lan, const QString& key)
{
    CDataCenter* dc = CDataCenter::Instance();
    {
        std::lock_guard<std::mutex> lock(m_noAutoMoveMutex);
        if (m_noAutoMove.count(deviceId))
            return true;
    }
    Kessa_LanDeviceInfo probe;
    Kessa_InitLanDeviceInfo(&probe);
    CopyField(probe.IPAddress, sizeof probe.IPAddress, device.Address);
    const int sharing = dc->countLanDevicesByAddress(probe);
    if (sharing <= 1 && (ping(device.Address, g_reloginPingMs) || !inLanCache))
        return true;
    ISocketInterFace* conn = CreateVendorConnection(device.DeviceType, device.Vendor);
    if (!conn)
        return false;
    if (!inLanCache || !lan.MAC[0]) {
        PushUnreachable(deviceId);
        return false;
    }
    Kessa_ModifyIPInfo m;
    std::memset(&m, 0, sizeof m);
    m.LanInfo = lan;
    QString hostMac, hostAddress, hostMask;
    if (!pickInterface(&hostMac, &hostAddress, &hostMask))
        return true;
    copyText(m.HostMAC, sizeof m.HostMAC, hostMac);
    int p[4];
    if (!parseDotted(hostAddress.toLatin1().constData(), p))
        return true;
    for (int n = 11; n <= 254 && !m_reloginStop.load(); ++n) {
        if (n == p[3])
            continue;
        char candidate[48];
        std::snprintf(candidate, sizeof candidate, "%d.%d.%d.%d", p[0], p[1], p[2], n);
        Kessa_LanDeviceInfo other;
        if (ping(candidate, g_reloginPingMs) || dc->findLanDeviceByAddress(candidate, &other) != 0)
            continue;
        CopyField(m.LanInfo.IPAddress, 16, candidate);
        copyText(m.LanInfo.SubMask, 16, hostMask);
        char gateway[48];
        std::snprintf(gateway, sizeof gateway, "%d.%d.%d.1", p[0], p[1], p[2]);
        CopyField(m.LanInfo.GateWay, 16, gateway);
        // The device's own account, never a built-in one.
        CopyField(m.UserName, sizeof m.UserName, device.UserName);
        CopyField(m.Password, sizeof m.Password, device.Password);
        m.Handle = 1;
        // Keep the new address only when the device found there is this one;
        // after a move that failed or that found another device the stored
        // address stays and the credentials are not sent out again.
        if (conn->ModifyDeviceIP(&m) <= 0) {
            std::lock_guard<std::mutex> lock(m_noAutoMoveMutex);
            m_noAutoMove.insert(deviceId);
            return true;
        }
        Kessa_DeviceInfo there = device;
        CopyField(there.Address, sizeof there.Address, candidate);
        Kessa_DeviceInfo reported = there;
        const int32_t h = conn->ConnectDevice(there, &reported);
        const bool same = h > 0 && device.CloudID[0] && std::strncmp(reported.CloudID, device.CloudID,
                                                                     sizeof device.CloudID) == 0;
        if (h > 0)
            conn->DisconnectDevice(h);
        if (same) {
            dc->setLanDeviceInfo(key, m.LanInfo);
        } else {
            std::lock_guard<std::mutex> lock(m_noAutoMoveMutex);
            m_noAutoMove.insert(deviceId);
        }
        return true;
    }
    return true;
}

void CLoginDeviceMdl::AlarmThread()
{
    while (!m_alarmStop.load()) {
        if (ProcessAlarm() != 0)
            m_alarmWake.waitForWork(m_alarmStop);
    }
}

int CLoginDeviceMdl::ProcessAlarm()
{
    DeviceMessageRecord record;
    {
        std::lock_guard<std::mutex> lock(m_alarmQueueMutex);
        if (m_alarmQueue.empty())
            return 1;
        record = m_alarmQueue.front();
        m_alarmQueue.pop_front();
    }
    const QDate date(readWord(record.data, 12), readWord(record.data, 16), readWord(record.data, 20));
    const QTime time(readWord(record.data, 28), readWord(record.data, 32), readWord(record.data, 36));
    // A message without a valid date carries its arrival time.
    const QDateTime when = (date.isValid() && time.isValid()) ? QDateTime(date, time, Qt::LocalTime)
                                                              : QDateTime::currentDateTime();
    PostAlarm(record.deviceId, record.code, readWord(record.data, 0), static_cast<int>(when.toSecsSinceEpoch()),
              readWord(record.data, 8));
    return 0;
}

void CLoginDeviceMdl::AlarmLinkThread()
{
    // Nothing to do in this system: asleep until the module stops.
    m_alarmLinkWake.sleepUnlessStopped(-1, m_alarmLinkStop);
}

// ---- address questions ---------------------------------------------------

void CLoginDeviceMdl::GetAutoGetAddress(const LogicMsgEnvelope& envelope)
{
    const int deviceId = envelope.msg.deviceId;
    auto* info = reinterpret_cast<Kessa_ModifyIPInfo*>(envelope.msg.pointer);
    CMessageBroker* broker = CMessageBroker::Instance();
    QString mac, address, mask;
    if (!info || !pickInterface(&mac, &address, &mask)) {
        broker->raiseEvent(1, 15, deviceId, 0, -1, 0, 0, 0);
        return;
    }
    copyText(info->HostMAC, sizeof info->HostMAC, mac);
    copyText(info->LanInfo.IPAddress, sizeof info->LanInfo.IPAddress, address);
    copyText(info->LanInfo.SubMask, sizeof info->LanInfo.SubMask, mask);
    int p[4];
    if (!parseDotted(info->LanInfo.IPAddress, p)) {
        broker->raiseEvent(1, 15, deviceId, 0, -1, 0, 0, 0);
        return;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%d.%d.%d.1", p[0], p[1], p[2]);
    CopyField(info->LanInfo.GateWay, sizeof info->LanInfo.GateWay, text);
    for (int i = 1; p[3] + i < 255; ++i) {
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", p[0], p[1], p[2], p[3] + i);
        if (!ping(text, 1000)) {
            CopyField(info->LanInfo.IPAddress, sizeof info->LanInfo.IPAddress, text);
            broker->raiseEvent(1, 15, deviceId, 0, 1, 0, 0, 0);
            return;
        }
    }
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", p[0], p[1], p[2], p[3] + 1);
    CopyField(info->LanInfo.IPAddress, sizeof info->LanInfo.IPAddress, text);
    broker->raiseEvent(1, 15, deviceId, 0, 0, 0, 0, 0);
}

void CLoginDeviceMdl::ModifyDeviceIP(const LogicMsgEnvelope& envelope)
{
    const int deviceId = envelope.msg.deviceId;
    auto* info = reinterpret_cast<Kessa_ModifyIPInfo*>(envelope.msg.pointer);
    CMessageBroker* broker = CMessageBroker::Instance();
    CDataCenter* dc = CDataCenter::Instance();
    Kessa_DeviceInfo device;
    ISocketInterFace* conn = nullptr;
    if (deviceId != 0 && info && dc->copyDeviceInfo(deviceId, &device))
        conn = CreateVendorConnection(device.DeviceType, device.Vendor);
    if (!conn) {
        broker->raiseEvent(1, 16, deviceId, 0, -1, 0, 0, 0);
        return;
    }
    const QString key = QString("%1_%2").arg(QString::fromLocal8Bit(info->LanInfo.CloudID),
                                             QString::fromLocal8Bit(info->LanInfo.MAC));
    QString mac;
    pickInterface(&mac, nullptr, nullptr);
    copyText(info->HostMAC, sizeof info->HostMAC, mac);
    info->Handle = 1;
    if (conn->ModifyDeviceIP(info) <= 0) {
        broker->raiseEvent(1, 16, deviceId, 0, -1, 0, 0, 0);
        return;
    }
    dc->setLanDeviceInfo(key, info->LanInfo);
    Kessa_DeviceInfo target;
    int targetId = 0;
    deviceRecordAccess([&] {
        if (Kessa_DeviceInfo* d = dc->getDeviceBySerial(key)) {
            target = *d;
            targetId = d->ID;
        }
    });
    if (targetId == 0) {
        broker->raiseEvent(1, 16, deviceId, 0, 0, 0, 0, 0);
        return;
    }
    if (std::strncmp(target.Name, target.Address, sizeof target.Name) == 0)
        CopyField(target.Name, sizeof target.Name, info->LanInfo.IPAddress);
    CopyField(target.Address, sizeof target.Address, info->LanInfo.IPAddress);
    target.Port = info->LanInfo.TCPPort;
    if (dc->editDevice(targetId, &target) < 0) {
        broker->raiseEvent(1, 16, deviceId, 0, -1, 0, 0, 0);
        return;
    }
    broker->raiseEvent(1, 16, deviceId, 0, 1, 0, 0, 0);
    LogoutDevice(targetId, 0);
    PushReachable(targetId);
}

} // namespace kessa
