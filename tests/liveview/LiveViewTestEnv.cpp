#include "LiveViewTestEnv.h"

#include "api/CMonitorHandle.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include <QDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace liveviewtest {

// The condition is tested before the clock, so it runs at least once even with 0 seconds. It is
// called on the waiting thread every 2 ms.
bool eventually(const std::function<bool()>& condition, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Counts refused attempts too. A connectResult of 0 or less is passed back as the error and opens
// nothing; otherwise each call gets a fresh handle.
int32_t FakeConnection::ConnectChanel(int32_t, int32_t, int32_t, uintptr_t, RealDataCallBack, void*)
{
    ++connects;
    if (connectResult <= 0)
        return connectResult;
    const int handle = m_next++;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open.push_back(handle);
    return handle;
}

// An unknown or already closed handle removes nothing and still returns 1.
int32_t FakeConnection::DisconnectChanel(int32_t handle, int32_t, int32_t)
{
    ++disconnects;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open.erase(std::remove(m_open.begin(), m_open.end(), handle), m_open.end());
    return 1;
}

int FakeConnection::open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_open.size());
}

void Links::closeDeviceForRemoval(int deviceId)
{
    CMonitorHandle::Instance()->onDeviceRemoved(deviceId);
}

void Links::prepareRouter()
{
    CMessageBroker::Instance()->getRouter();
}

void LiveViewTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    CCoreSettings::setApplicationFolder(m_dir.path());
    OverrideVendorConnection(&connection);
    mediaHooks().supportsOpenGL = [](uintptr_t) { return false; };
    CMonitorMdl::setSnapshotWaitMs(20);

    // The answers are read at each request, so a test can change them after SetUp.
    roadtest::FakeModule::Behaviour login;
    // Login requests are answered with the scripted result; a re-login
    // notice (the end of a removal's logout) reports the removal done.
    login.onRequest = [this](roadtest::FakeModule&, const LogicMsgEnvelope&) {
        // An id of 0 leaves device states alone. Otherwise the device goes online before the login
        // request is answered.
        if (const int id = loginMakesOnline.load())
            CDataCenter::Instance()->setDeviceStatus(id, 2);
        return loginAnswer.load();
    };
    login.onNotify = [](roadtest::FakeModule&, const LogicMsgEnvelope& e) {
        if (e.msg.type == LOT_Request_Relogin)
            CDataCenter::Instance()->finishRemoval(0);
        return 0;
    };
    fakes = std::make_unique<roadtest::FakeModules>(roadtest::Behaviours{{MODULE_LOGIN, login}});

    CDataCenter::Instance()->setEngineLinks(&links);
    Kessa_Client_Init(0, &roadtest::EventSink::callback, &sink, 0);
    Kessa_UserInfo user;
    std::memset(&user, 0, sizeof user);
    std::strcpy(user.Name, "operator");
    user.Right = USER_RIGHT_ALL;
    CDataCenter::Instance()->setUserFolder(user);
    QDir().mkpath(m_dir.path() + QStringLiteral("/data/users/operator"));
    CDataCenter::Instance()->startLoadThread();
    // Tests must not start while the loader is still filling the stores.
    ASSERT_TRUE(CDataCenter::Instance()->waitForLoader(10000));
    for (int i = 0; i < 8; ++i)
        Kessa_Client_CreatePlayWindow(i, 0, 0);
}

void LiveViewTest::TearDown()
{
    // The client stops first, while the fakes and the connection it uses still exist; the global
    // overrides are undone last so that the next test starts fresh.
    Kessa_Client_UnInit();
    CDeviceInfoManager::UnInstance();
    CUserInfoManager::UnInstance();
    fakes.reset();
    OverrideVendorConnection(nullptr);
    mediaHooks() = MediaHooks{};
    CMonitorMdl::setSnapshotWaitMs(-1);
}

int LiveViewTest::addDevice(const char* address, bool online)
{
    const int id = Kessa_Client_AddDeviceByIP(address, 34567, "admin", "pw", 0, nullptr, 0);
    if (id > 0 && online)
        setOnline(id, true);
    return id;
}

void LiveViewTest::setOnline(int deviceId, bool online)
{
    CDeviceInfoManager* store = CDeviceInfoManager::Instance();
    {
        // The lock covers the handle change only and is released before the status is announced.
        std::lock_guard<std::recursive_mutex> lock(store->deviceLock());
        if (Kessa_DeviceInfo* d = store->getDevice(deviceId))
            d->LoginHandle = online ? 9 : 0;
    }
    CDataCenter::Instance()->setDeviceStatus(deviceId, online ? 2 : 3);
}

CMonitorMdl* LiveViewTest::module()
{
    return dynamic_cast<CMonitorMdl*>(CMessageBroker::Instance()->getRouter()->module(MODULE_LIVEVIEW));
}

// A negative window matches every window; otherwise the event's third value must equal it.
int LiveViewTest::count(int type, int kind, int window)
{
    int n = 0;
    for (const roadtest::Event& e : sink.events())
        if (e.type == type && e.kind == kind && (window < 0 || e.v[2] == window))
            ++n;
    return n;
}

// Waits for at least n events, so extra ones do not fail it. Use count() for an exact number.
bool LiveViewTest::waitEvent(int type, int kind, int window, int n)
{
    return eventually([&] { return count(type, kind, window) >= n; });
}

int LiveViewTest::loginRequests()
{
    roadtest::FakeModule* login = fakes->get(MODULE_LOGIN);
    if (!login)
        return 0;
    int n = 0;
    for (const LogicMsgEnvelope& e : login->received())
        n += e.msg.type == LOT_Request_LoginDevice;
    return n;
}

} // namespace liveviewtest
