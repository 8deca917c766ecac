// The device login module with the data centre, the router and the
// simulator: login requests, offline and back, alarms, the queues.
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "engine/CLogicMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "engine/ISocketInterFace.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include "DevSim.h"
#include "LoginFixture.h"
#include "KessaResult.h"
#include "Wait.h"

#include <QDir>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <ctime>
#include <mutex>
#include <vector>

using devsim::Simulator;
using namespace kessa;

namespace {

Simulator& sim() { return Simulator::instance(); }

struct Recorder {
    std::mutex mu;
    std::vector<LogicMsg> messages;
    struct Event {
        int type, kind;
        intptr_t v1, v2, v3;
    };
    std::vector<Event> events;

    static int onRouter(LogicMsgEnvelope* e, void* user)
    {
        auto* self = static_cast<Recorder*>(user);
        std::lock_guard<std::mutex> lock(self->mu);
        self->messages.push_back(e->msg);
        return 0;
    }
    // Called on the thread that reports a device logged in (type 1, kind 3,
    // result 1), before that thread goes on.
    std::function<void(intptr_t)> whenLoggedIn;

    static void onEvent(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t, intptr_t, intptr_t,
                        void* user)
    {
        auto* self = static_cast<Recorder*>(user);
        std::function<void(intptr_t)> hook;
        {
            std::lock_guard<std::mutex> lock(self->mu);
            self->events.push_back({type, kind, v1, v2, v3});
            if (type == 1 && kind == 3 && v3 == 1)
                hook = self->whenLoggedIn;
        }
        if (hook)
            hook(v1);
    }
    std::vector<LogicMsg> of(int type, int kind)
    {
        std::lock_guard<std::mutex> lock(mu);
        std::vector<LogicMsg> out;
        for (const LogicMsg& m : messages) {
            if (m.type == type && m.kind == kind)
                out.push_back(m);
        }
        return out;
    }
    std::vector<Event> eventsOf(int type, int kind, intptr_t device)
    {
        std::lock_guard<std::mutex> lock(mu);
        std::vector<Event> out;
        for (const Event& e : events) {
            if (e.type == type && e.kind == kind && e.v1 == device)
                out.push_back(e);
        }
        return out;
    }
};

class LoginModuleTest : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginTiming t;
        t.reloginPauseMs = 20;
        ASSERT_NO_FATAL_FAILURE(startCore(t, &Recorder::onEvent, &rec));
        router->SetCallBack(&Recorder::onRouter, &rec);
    }

    int simDevice(const char* address, int analog = 4, const char* password = "pw")
    {
        devsim::DeviceProfile s;
        s.address = address;
        s.password = password;
        s.analog = analog;
        s.digital = 1;
        s.alarmOut = 2;
        return sim().addDevice(s);
    }
    int storeDevice(const char* name, const char* address, const char* password = "pw", int vendor = 0)
    {
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        std::strcpy(d.Name, name);
        std::strcpy(d.Address, address);
        std::strcpy(d.Password, password);
        d.Vendor = vendor;
        return dc()->addDevice(&d);
    }
    // The drop of that session is reported (the lost-connection notice names
    // its handle), and the device no longer counts as online. Its status
    // passes through 3 and may be the re-login's 1 at once: a login queued
    // before the drop (the link check of a reload) goes on trying.
    bool lossReported(int id, int32_t handle)
    {
        const bool reported = waitFor([&] {
            for (const LogicMsg& m : rec.of(LOT_Notify_DeviceStatus, LOGIC_MSG_NOTIFICATION))
                if (m.deviceId == id && m.param4 == handle)
                    return true;
            return false;
        });
        return reported && dc()->getDeviceStatus(id) != 2;
    }
    QVariant dbValue(const QString& sql)
    {
        QVariant v;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "probe");
            db.setDatabaseName(m_dir.path() + "/data/users/op/devices.db");
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    v = q.value(0);
            }
        }
        QSqlDatabase::removeDatabase("probe");
        return v;
    }

    Recorder rec;
};

} // namespace

TEST_F(LoginModuleTest, LoginRequestIsAnsweredOnceAndStored)
{
    ASSERT_GT(simDevice("127.0.0.1", 4), 0);
    const int id = storeDevice("nvr", "127.0.0.1");
    ASSERT_GT(id, 0);

    LogicMsg req;
    req.type = LOT_Request_LoginDevice;
    req.kind = LOGIC_MSG_REQUEST;
    req.sequenceId = 4711;
    req.deviceId = id;
    router->PostRequest(req);

    ASSERT_TRUE(online(id));
    ASSERT_TRUE(waitFor([&] { return rec.of(LOT_Request_LoginDevice, LOGIC_MSG_ANSWER).size() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto answers = rec.of(LOT_Request_LoginDevice, LOGIC_MSG_ANSWER);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].sequenceId, 4711);
    // Either this request logged it in (100) or found it online (1).
    EXPECT_TRUE(answers[0].result == 100 || answers[0].result == 1) << answers[0].result;

    const Kessa_DeviceInfo d = cached(id);
    EXPECT_GT(d.LoginHandle, 0);
    EXPECT_EQ(d.LoginResult, 1);
    EXPECT_EQ(d.AnalogChan, 4);
    EXPECT_EQ(d.DigitalChan, 1);
    EXPECT_EQ(d.AlarmChan, 2);
    EXPECT_EQ(dbValue(QString("SELECT AnalogChan FROM Devices WHERE ID=%1").arg(id)).toInt(), 4);
    const auto logins = rec.eventsOf(1, 3, id);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].v3, 1);
}

TEST_F(LoginModuleTest, DevicesDbIsWrittenOnlyWhenCountsChange)
{
    ASSERT_GT(simDevice("127.0.0.1", 4), 0);
    const int id = storeDevice("nvr", "127.0.0.1");
    ASSERT_TRUE(online(id));
    EXPECT_EQ(login->LogoutDevice(id, 0), 1);
    EXPECT_EQ(dc()->getDeviceStatus(id), 0);

    // Same counts: nothing changes. Then the database holds other counts.
    bool changed = true;
    // The re-login thread may beat us to it; both answers are fine.
    const int r = login->LoginDevice(id, &changed);
    EXPECT_TRUE(r == 100 || r == 1) << r;
    if (r == 100) {
        EXPECT_FALSE(changed);
    }
    // The cached count changes before the logout: a re-login that comes
    // between the logout and our login sees the change as ours would
    // (changed after the logout, such a login would have rewritten it first).
    {
        CDeviceInfoManager* store = CDeviceInfoManager::Instance();
        std::lock_guard<std::recursive_mutex> lock(store->deviceLock());
        store->getDevice(id)->AnalogChan = 1;
    }
    EXPECT_EQ(login->LogoutDevice(id, 0), 1);
    changed = false;
    const int again = login->LoginDevice(id, &changed);
    if (again == 100) {
        EXPECT_TRUE(changed);
        EXPECT_EQ(dbValue(QString("SELECT AnalogChan FROM Devices WHERE ID=%1").arg(id)).toInt(), 4);
    }
    EXPECT_EQ(cached(id).AnalogChan, 4);
}

TEST_F(LoginModuleTest, FailuresAndUnsupportedFamilies)
{
    ASSERT_GT(simDevice("127.0.0.1", 4, "secret"), 0);
    const int wrong = storeDevice("nvr", "127.0.0.1", "bad");
    const int other = storeDevice("cam", "127.0.0.3", "pw", 5);
    ASSERT_TRUE(waitFor([&] { return !rec.eventsOf(1, 3, wrong).empty(); }));
    EXPECT_EQ(rec.eventsOf(1, 3, wrong)[0].v3, KESSA_CLIENT_ERROR_PASSWORD);
    EXPECT_EQ(cached(wrong).LoginResult, KESSA_CLIENT_ERROR_PASSWORD);
    // Dropped from the queues after a wrong password.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(rec.eventsOf(1, 3, wrong).size(), 1u);

    LogicMsg req;
    req.type = LOT_Request_LoginDevice;
    req.kind = LOGIC_MSG_REQUEST;
    req.sequenceId = 9;
    req.deviceId = other;
    router->PostRequest(req);
    ASSERT_TRUE(waitFor([&] { return rec.of(LOT_Request_LoginDevice, LOGIC_MSG_ANSWER).size() == 1; }));
    EXPECT_EQ(rec.of(LOT_Request_LoginDevice, LOGIC_MSG_ANSWER)[0].result, 0);
    // The status notice follows the answer.
    EXPECT_TRUE(waitFor([&] {
        bool statusZero = false;
        for (const LogicMsg& m : rec.of(LOT_Notify_DeviceStatus, LOGIC_MSG_NOTIFICATION))
            statusZero |= m.deviceId == other && m.param4 == 0;
        return statusZero;
    }));
    EXPECT_EQ(login->LoginDevice(424242, nullptr), -2);
}

TEST_F(LoginModuleTest, OfflineDeviceComesBack)
{
    const int simId = simDevice("127.0.0.1", 2);
    const int id = storeDevice("nvr", "127.0.0.1");
    ASSERT_TRUE(online(id));
    const int32_t handle = cached(id).LoginHandle;

    sim().setOnline(simId, false);
    ASSERT_TRUE(waitFor([&] { return dc()->getDeviceStatus(id) == 3; }));
    std::vector<LogicMsg> lost;
    ASSERT_TRUE(waitFor([&] {
        lost.clear();
        for (const LogicMsg& m : rec.of(LOT_Notify_DeviceStatus, LOGIC_MSG_NOTIFICATION)) {
            if (m.deviceId == id && m.param4 == handle)
                lost.push_back(m);
        }
        return !lost.empty();
    }));
    // The live-view handle answers a lost connection with the re-login notice.
    LogicMsg notice;
    notice.type = LOT_Request_Relogin;
    notice.kind = LOGIC_MSG_NOTIFICATION;
    notice.deviceId = id;
    notice.param4 = handle;
    router->PostRequest(notice);
    ASSERT_TRUE(waitFor([&] { return cached(id).LoginHandle == 0; }));
    EXPECT_EQ(dc()->getDeviceStatus(id) == 3 || dc()->getDeviceStatus(id) == 1, true);
    ASSERT_TRUE(waitFor([&] { return !rec.eventsOf(1, 3, id).empty() && rec.eventsOf(1, 3, id).back().v3 < 0; }));

    sim().setOnline(simId, true);
    ASSERT_TRUE(online(id, 5000));
    EXPECT_GT(cached(id).LoginHandle, 0);
    EXPECT_EQ(rec.eventsOf(1, 3, id).back().v3, 1);
}

// The SDK hands a closed session's number to the next login. A notice of a
// lost handle that arrives after the handle was closed (a second copy of it,
// or one that an explicit logout overtook) must not close that number again:
// it is another device's session by then.
TEST_F(LoginModuleTest, ALateNoticeOfALostHandleLeavesTheNextSessionOfItsNumberAlone)
{
    const int simA = simDevice("127.0.0.1", 2);
    const int a = storeDevice("a", "127.0.0.1");
    ASSERT_TRUE(online(a));
    const int32_t lost = cached(a).LoginHandle;
    sim().setOnline(simA, false);
    ASSERT_TRUE(waitFor([&] { return dc()->getDeviceStatus(a) == 3; }));
    LogicMsg notice;
    notice.type = LOT_Request_Relogin;
    notice.kind = LOGIC_MSG_NOTIFICATION;
    notice.deviceId = a;
    notice.param4 = lost;
    router->PostRequest(notice);
    ASSERT_TRUE(waitFor([&] { return cached(a).LoginHandle == 0; }));

    const int simB = simDevice("127.0.0.2", 2);
    const int b = storeDevice("b", "127.0.0.2");
    ASSERT_TRUE(online(b));
    ASSERT_EQ(cached(b).LoginHandle, lost) << "the simulator gives the freed number to the next login";

    auto loggedOut = [&] {
        size_t n = 0;
        for (const LogicMsg& m : rec.of(LOT_Notify_DeviceStatus, LOGIC_MSG_NOTIFICATION))
            n += m.deviceId == a && m.param4 == 0;
        return n;
    };
    const size_t before = loggedOut();
    // Without the fix the late copy closed b's session, which b never noticed.
    router->PostRequest(notice);
    LogicMsg logout = notice;   // handled after the copy: its status notice says the copy is done
    logout.param4 = 0;
    router->PostRequest(logout);
    ASSERT_TRUE(waitFor([&] { return loggedOut() > before; }));
    EXPECT_EQ(sim().sessionDevice(cached(b).LoginHandle), simB);
    EXPECT_EQ(dc()->getDeviceStatus(b), 2);
}

// The device's network restarts and the notice of its dropped session comes
// late; meanwhile an edit logs it out (closing that session) and logs it in
// again under the freed number. The late notice must not end the new login.
TEST_F(LoginModuleTest, TheLateNoticeOfASessionClosedSinceLeavesTheNewLoginOfItsNumber)
{
    const int simA = simDevice("127.0.0.1", 2);
    const int a = storeDevice("a", "127.0.0.1");
    ASSERT_TRUE(online(a));
    const int32_t first = cached(a).LoginHandle;
    constexpr int kNoticeMs = 3000;
    sim().setDisconnectNoticeMs(kNoticeMs);
    sim().setOnline(simA, false);
    sim().setOnline(simA, true);
    login->ReloginDevice(a);
    ASSERT_TRUE(waitFor([&] {
        return dc()->getDeviceStatus(a) == 2 && sim().sessionDevice(cached(a).LoginHandle) == simA;
    }));
    const int32_t second = cached(a).LoginHandle;
    ASSERT_EQ(second, first) << "the simulator gives the freed number to the next login";
    // Read on the simulator's event thread just after the notice's time: a
    // notice given there would have marked the device lost already.
    std::atomic<int> status{-1};
    std::atomic<int> session{-1};
    std::atomic<bool> read{false};
    sim().post(kNoticeMs + 1, [&] {
        status = dc()->getDeviceStatus(a);
        session = sim().sessionDevice(second);
        read = true;
    });
    ASSERT_TRUE(waitFor([&] { return read.load(); }, kNoticeMs + 15000));
    sim().setDisconnectNoticeMs(0);
    EXPECT_EQ(status.load(), 2);
    EXPECT_EQ(session.load(), simA);
    EXPECT_EQ(cached(a).LoginHandle, second);
}

TEST_F(LoginModuleTest, TenAlarmsBecomeTenNotificationsInOrder)
{
    const int simId = simDevice("127.0.0.1", 4);
    const int id = storeDevice("nvr", "127.0.0.1");
    ASSERT_TRUE(online(id));
    const int codes[10] = {1, 4, 6, 25, 11, 12, 5, 2, 3, 99};
    const int kinds[10] = {1, 2, 4, 3, 6, 5, 0, 1, 1, 0};
    const time_t before = std::time(nullptr);
    for (int i = 0; i < 10; ++i)
        sim().injectAlarm(simId, i % 4, codes[i], true);
    ASSERT_TRUE(waitFor([&] { return rec.of(LOT_Notify_Alarm, LOGIC_MSG_NOTIFICATION).size() == 10; }));
    const auto alarms = rec.of(LOT_Notify_Alarm, LOGIC_MSG_NOTIFICATION);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(alarms[i].deviceId, id);
        EXPECT_EQ(alarms[i].param1, kinds[i]) << i;
        EXPECT_EQ(alarms[i].channel, i % 4) << i;
        EXPECT_EQ(alarms[i].param2, 0) << i << ": a start";
        EXPECT_GE(alarms[i].param4, before - 2) << i;
        EXPECT_LE(alarms[i].param4, std::time(nullptr) + 2) << i;
    }
}

TEST_F(LoginModuleTest, QueuesHoldEachDeviceOnce)
{
    // The re-login thread is held inside a slow login, so what is queued
    // meanwhile stays queued for the test to read. The only login here is
    // the re-login thread's: the simulator journals it as it enters the
    // held call, and the device is "logging in" (1) until it returns.
    ASSERT_GT(simDevice("127.0.0.1", 4), 0);
    const int id = storeDevice("nvr", "127.0.0.1");
    ASSERT_TRUE(online(id));
    auto logins = [] {
        int n = 0;
        for (const devsim::JournalEntry& j : sim().journal())
            n += j.function == "Ardeva_Login";
        return n;
    };
    sim().delay("Ardeva_Login", 3000);
    sim().clearJournal();
    login->ReloginDevice(id);
    ASSERT_TRUE(waitFor([&] { return logins() == 1 && dc()->getDeviceStatus(id) == 1; }));
    login->PushUnreachable(5001);
    login->PushReachable(5001);
    login->PushUnreachable(5002);
    login->PushUnreachable(5002);
    const auto reach = login->reachableList();
    const auto unreach = login->unreachableList();
    // Still inside that one held login: the lists were read as queued.
    ASSERT_EQ(dc()->getDeviceStatus(id), 1);
    ASSERT_EQ(logins(), 1);
    EXPECT_EQ(std::count(reach.begin(), reach.end(), 5001), 1);
    EXPECT_EQ(std::count(unreach.begin(), unreach.end(), 5001), 0);
    EXPECT_EQ(std::count(unreach.begin(), unreach.end(), 5002), 1);
    EXPECT_EQ(std::count(reach.begin(), reach.end(), 5002), 0);
    sim().clearFaults();
    EXPECT_TRUE(online(id));
}

// The lost-connection clean-up of an older handle leaves the newer login alone.
TEST_F(LoginModuleTest, CleanUpOfAnOldHandleLeavesTheNewLogin)
{
    ASSERT_GT(simDevice("127.0.0.1", 4), 0);
    const int id = storeDevice("nvr", "127.0.0.1");
    ASSERT_TRUE(online(id));
    const int32_t first = cached(id).LoginHandle;
    ASSERT_GT(first, 0);
    // The SDK hands a freed handle out again: another client takes it while
    // the module's new login is held up, so the new login gets another one.
    sim().delay("Ardeva_Login", 300);
    login->ReloginDevice(id);
    devsim::Err err;
    const int taken = sim().login(devsim::Family::Maker, devsim::LoginBy::Address, "127.0.0.1", 34567, "admin", "pw",
                                  {}, nullptr, &err);
    ASSERT_EQ(taken, first);
    ASSERT_TRUE(waitFor([&] { return dc()->getDeviceStatus(id) == 2 && cached(id).LoginHandle != first; }));
    const int32_t second = cached(id).LoginHandle;
    ASSERT_GT(second, 0);

    EXPECT_EQ(login->LogoutDevice(id, first), 0);
    EXPECT_EQ(cached(id).LoginHandle, second);
    EXPECT_EQ(dc()->getDeviceStatus(id), 2);
}

// A login request for a device another thread is logging in does not hold
// up the module: a removal is served meanwhile, and the request gets its
// one answer once the running login has ended.
TEST_F(LoginModuleTest, LoginRequestDuringARunningLoginDoesNotBlockTheModule)
{
    ASSERT_GT(simDevice("127.0.0.1", 4), 0);
    ASSERT_GT(simDevice("127.0.0.2", 4), 0);
    const int other = storeDevice("other", "127.0.0.2");
    ASSERT_TRUE(online(other));
    sim().delay("Ardeva_Login", 3000);
    const int id = storeDevice("nvr", "127.0.0.1");
    ASSERT_TRUE(waitFor([&] { return dc()->getDeviceStatus(id) == 1; }, 5000));

    LogicMsg req;
    req.type = LOT_Request_LoginDevice;
    req.kind = LOGIC_MSG_REQUEST;
    req.sequenceId = 77;
    req.deviceId = id;
    router->PostRequest(req);
    EXPECT_GE(dc()->removeDevice(other), 0);
    EXPECT_EQ(dc()->getDeviceStatus(id), 1) << "the removal waited for the running login";
    EXPECT_TRUE(rec.of(LOT_Request_LoginDevice, LOGIC_MSG_ANSWER).empty());

    ASSERT_TRUE(online(id));
    ASSERT_TRUE(waitFor([&] { return !rec.of(LOT_Request_LoginDevice, LOGIC_MSG_ANSWER).empty(); }));
    sim().clearFaults();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto answers = rec.of(LOT_Request_LoginDevice, LOGIC_MSG_ANSWER);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].sequenceId, 77);
    EXPECT_EQ(answers[0].result, 1);
}

// An edit made while a login of the device is connecting survives it: the
// stale login is closed, and the device logs in with the edited record.
TEST_F(LoginModuleTest, EditDuringLoginIsKept)
{
    ASSERT_GT(simDevice("127.0.0.1", 4), 0);
    const int edited = simDevice("127.0.0.2", 4);
    ASSERT_GT(edited, 0);
    sim().delay("Ardeva_Login", 1000);
    const int id = storeDevice("nvr", "127.0.0.1");
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitFor([&] { return dc()->getDeviceStatus(id) == 1; }, 5000));
    Kessa_DeviceInfo edit = cached(id);
    std::strcpy(edit.Address, "127.0.0.2");
    std::strcpy(edit.Name, "renamed");
    ASSERT_EQ(dc()->editDevice(id, &edit), 0);

    ASSERT_TRUE(online(id));
    sim().clearFaults();
    const Kessa_DeviceInfo d = cached(id);
    EXPECT_STREQ(d.Address, "127.0.0.2");
    EXPECT_STREQ(d.Name, "renamed");
    EXPECT_EQ(sim().sessionDevice(d.LoginHandle), edited) << "logged in at the old address";
    EXPECT_EQ(dbValue(QString("SELECT Address FROM Devices WHERE ID=%1").arg(id)).toString().toStdString(),
              "127.0.0.2");
}

// An edit that lands just after the re-login thread's attempt succeeded
// (before that attempt has ended) is not lost: the device logs in again
// with the edited record.
TEST_F(LoginModuleTest, EditJustAfterAReloginSucceededIsKept)
{
    const int old = simDevice("127.0.0.1", 4);
    const int moved = simDevice("127.0.0.2", 4);
    ASSERT_GT(old, 0);
    ASSERT_GT(moved, 0);
    sim().setOnline(old, false);
    const int id = storeDevice("nvr", "127.0.0.1");
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitFor([&] { return !rec.eventsOf(1, 3, id).empty() && rec.eventsOf(1, 3, id).back().v3 < 0; }));

    // Shared: a copy of the hook may still run when the test has seen enough.
    auto editedOnce = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> lock(rec.mu);
        rec.whenLoggedIn = [this, id, editedOnce](intptr_t device) {
            if (device != id || editedOnce->exchange(true))
                return;
            Kessa_DeviceInfo edit = cached(id);
            std::strcpy(edit.Address, "127.0.0.2");
            EXPECT_EQ(dc()->editDevice(id, &edit), 0);
        };
    }
    sim().setOnline(old, true);
    ASSERT_TRUE(waitFor([&] { return editedOnce->load(); }, 10000));
    EXPECT_TRUE(waitFor([&] {
        const Kessa_DeviceInfo d = cached(id);
        return dc()->getDeviceStatus(id) == 2 && d.LoginHandle > 0 && sim().sessionDevice(d.LoginHandle) == moved;
    }, 10000)) << "the edit's re-login was lost";
    {
        std::lock_guard<std::mutex> lock(rec.mu);
        rec.whenLoggedIn = nullptr;
    }
}

// A lost-connection notice handled while the re-login thread's attempt that
// has just logged the device in is still under way (from the login's own
// event, so it lands exactly there). The notice of the session the device
// had before an edit, whose number the new login got again, leaves the new
// session alone; the notice of the new session queues the device again, and
// the attempt's end keeps that request.
TEST_F(LoginModuleTest, ALostConnectionNoticeHandledAsAReloginSucceedsLeavesTheDeviceLoggedIn)
{
    struct Case {
        const char* address;
        bool newSessionDrops;  // else the session before the edit dropped
    };
    int marker = 900000;
    for (const Case& c : {Case{"127.0.0.1", false}, Case{"127.0.0.2", true}}) {
        SCOPED_TRACE(c.address);
        const int simId = simDevice(c.address, 2);
        const int id = storeDevice(c.address, c.address);
        ASSERT_TRUE(online(id));
        auto lostNotice = [&](int32_t handle, LogicMsg* relogin) {
            return waitFor([&] {
                for (const LogicMsg& m : rec.of(LOT_Notify_DeviceStatus, LOGIC_MSG_NOTIFICATION)) {
                    if (m.deviceId == id && m.param4 == handle) {
                        // As the live-view handle answers it.
                        *relogin = LogicMsg{};
                        relogin->type = LOT_Request_Relogin;
                        relogin->kind = LOGIC_MSG_NOTIFICATION;
                        relogin->deviceId = id;
                        relogin->param4 = m.param4;
                        relogin->param5 = m.param5;
                        return true;
                    }
                }
                return false;
            });
        };
        // Posted behind the notice: its event says the module has handled the notice.
        auto handled = [&](const LogicMsg& notice) {
            router->PostRequest(notice);
            LogicMsg probe;
            probe.type = LOT_Request_GetAutoAddress;
            probe.kind = LOGIC_MSG_NOTIFICATION;
            probe.deviceId = ++marker;
            router->PostRequest(probe);
            return waitFor([&] { return !rec.eventsOf(1, 15, probe.deviceId).empty(); });
        };
        const int32_t before = cached(id).LoginHandle;
        LogicMsg held;
        if (!c.newSessionDrops) {
            // The drop is noticed while the record still holds the session;
            // the answer to it is held back.
            sim().setOnline(simId, false);
            ASSERT_TRUE(lostNotice(before, &held));
            sim().setOnline(simId, true);
        }
        struct Seen {
            std::atomic<bool> ran{false}, done{false}, handled{false}, sessionKept{false}, handleCleared{false};
            std::atomic<int32_t> handle{0};
        };
        auto seen = std::make_shared<Seen>();
        {
            std::lock_guard<std::mutex> lock(rec.mu);
            rec.whenLoggedIn = [&, seen](intptr_t device) {
                if (device != id || seen->ran.exchange(true))
                    return;
                struct Done {
                    Seen* seen;
                    ~Done() { seen->done = true; }
                } done{seen.get()};
                const int32_t now = cached(id).LoginHandle;
                seen->handle = now;
                LogicMsg notice = held;
                if (c.newSessionDrops) {
                    sim().setOnline(simId, false);
                    if (!lostNotice(now, &notice))
                        return;
                    sim().setOnline(simId, true);
                }
                seen->handled = handled(notice);
                seen->sessionKept = cached(id).LoginHandle == now && dc()->getDeviceStatus(id) == 2 &&
                                    sim().sessionDevice(now) == simId;
                seen->handleCleared = cached(id).LoginHandle == 0;
            };
        }
        login->ReloginDevice(id);   // as an edit of the device does
        ASSERT_TRUE(waitFor([&] { return seen->done.load(); }, 30000));
        ASSERT_TRUE(waitFor([&] {
            const Kessa_DeviceInfo d = cached(id);
            return dc()->getDeviceStatus(id) == 2 && d.LoginHandle > 0 && sim().sessionDevice(d.LoginHandle) == simId;
        })) << "the device stayed logged out, handle " << cached(id).LoginHandle << ", status "
            << dc()->getDeviceStatus(id);
        {
            std::lock_guard<std::mutex> lock(rec.mu);
            rec.whenLoggedIn = nullptr;
        }
        EXPECT_TRUE(seen->handled.load());
        if (c.newSessionDrops) {
            EXPECT_TRUE(seen->handleCleared.load()) << "the new session's own notice was not handled";
        } else {
            EXPECT_EQ(seen->handle.load(), before) << "the simulator gives the freed number to the next login";
            EXPECT_TRUE(seen->sessionKept.load()) << "the old session's notice ended the new login";
        }
    }
}

// A device whose session the SDK will not close any more (it dropped it
// itself) is still removed, and a logout still leaves it logged out: the
// handle is of no use either way.
TEST_F(LoginModuleTest, ASessionTheSdkRefusesToCloseStillEnds)
{
    const int simId = simDevice("127.0.0.1", 4);
    ASSERT_GT(simId, 0);
    ASSERT_GT(simDevice("127.0.0.2", 4), 0);
    const int kept = storeDevice("kept", "127.0.0.2");
    const int removed = storeDevice("removed", "127.0.0.1");
    ASSERT_TRUE(online(kept));
    ASSERT_TRUE(online(removed));
    sim().failAlways("Ardeva_Logout", -11200);

    EXPECT_EQ(login->LogoutDevice(kept, 0), 1);
    EXPECT_EQ(cached(kept).LoginHandle, 0);
    EXPECT_EQ(dc()->getDeviceStatus(kept), 0);

    EXPECT_GE(dc()->removeDevice(removed), 0);
    Kessa_DeviceInfo gone;
    EXPECT_FALSE(dc()->copyDeviceInfo(removed, &gone));
    sim().clearFaults();
}

namespace {

// Every online device's record holds its handle, and the handle leads back to it.
void expectSessionsFindTheirDevices(const std::vector<int>& ids)
{
    for (int id : ids) {
        ASSERT_EQ(CDataCenter::Instance()->getDeviceStatus(id), 2) << id;
        Kessa_DeviceInfo d;
        std::memset(&d, 0, sizeof d);
        ASSERT_TRUE(CDataCenter::Instance()->copyDeviceInfo(id, &d));
        ASSERT_GT(d.LoginHandle, 0) << "device " << id << " online without its handle";
        QMutexLocker lock(&CDeviceInfoManager::Instance()->deviceLock());
        const Kessa_DeviceInfo* found = CDataCenter::Instance()->getDeviceByLoginHandle(d.LoginHandle);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->ID, id);
    }
}

} // namespace

// A reload of the device list (a second load of the stores, the list after
// an import) keeps the sessions of the devices logged in: a drop is still
// reported as offline.
TEST_F(LoginModuleTest, ReloadOfTheListKeepsTheSessions)
{
    const char* addresses[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
    std::vector<int> sims, ids;
    for (const char* a : addresses) {
        sims.push_back(simDevice(a, 2));
        ASSERT_GT(sims.back(), 0);
        ids.push_back(storeDevice(a, a));
        ASSERT_GT(ids.back(), 0);
    }
    for (int id : ids)
        ASSERT_TRUE(online(id));
    dc()->startLoadThread();
    ASSERT_TRUE(dc()->waitForLoader(10000));
    ASSERT_NO_FATAL_FAILURE(expectSessionsFindTheirDevices(ids));

    const int32_t dropped = cached(ids[1]).LoginHandle;
    sim().setOnline(sims[1], false);
    ASSERT_TRUE(lossReported(ids[1], dropped));
    sim().setOnline(sims[1], true);
    // The live-view handle's answer to the lost connection (this test's
    // router callback stands in for it) queues the device again.
    LogicMsg notice;
    notice.type = LOT_Request_Relogin;
    notice.kind = LOGIC_MSG_NOTIFICATION;
    notice.deviceId = ids[1];
    notice.param4 = dropped;
    router->PostRequest(notice);
    ASSERT_TRUE(online(ids[1]));
    ASSERT_NO_FATAL_FAILURE(expectSessionsFindTheirDevices(ids));
}

// A reload while a login is connecting replaces the record the login started
// with: the handle goes to the record cached when the login ends.
TEST_F(LoginModuleTest, ReloadDuringLoginGivesTheHandleToTheListedRecord)
{
    const int simId = simDevice("127.0.0.1", 2);
    ASSERT_GT(simId, 0);
    sim().delay("Ardeva_Login", 1000);
    const int id = storeDevice("nvr", "127.0.0.1");
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitFor([&] { return dc()->getDeviceStatus(id) == 1; }, 5000));
    dc()->startLoadThread();
    ASSERT_TRUE(dc()->waitForLoader(10000));
    ASSERT_TRUE(online(id));
    sim().clearFaults();
    ASSERT_NO_FATAL_FAILURE(expectSessionsFindTheirDevices({id}));

    const int32_t handle = cached(id).LoginHandle;
    sim().setOnline(simId, false);
    ASSERT_TRUE(lossReported(id, handle));
}

// A reload that reads the device back for another connection (its address
// changed in the file, as an imported list does) drops the session from the
// record: the device is not counted online without it, and logs in again
// at its new address.
TEST_F(LoginModuleTest, AReloadForAnotherConnectionLogsTheDeviceInAgain)
{
    ASSERT_GT(simDevice("127.0.0.1", 2), 0);
    const int moved = simDevice("127.0.0.2", 2);
    ASSERT_GT(moved, 0);
    const int id = storeDevice("nvr", "127.0.0.1");
    ASSERT_TRUE(online(id));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "edit");
        db.setDatabaseName(m_dir.path() + "/data/users/op/devices.db");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QString("UPDATE Devices SET Address='127.0.0.2' WHERE ID=%1").arg(id)));
    }
    QSqlDatabase::removeDatabase("edit");
    dc()->startLoadThread();
    ASSERT_TRUE(dc()->waitForLoader(10000));
    EXPECT_TRUE(waitFor([&] {
        const Kessa_DeviceInfo d = cached(id);
        return dc()->getDeviceStatus(id) == 2 && d.LoginHandle > 0 && sim().sessionDevice(d.LoginHandle) == moved;
    })) << "handle " << cached(id).LoginHandle << ", status " << dc()->getDeviceStatus(id);
}
