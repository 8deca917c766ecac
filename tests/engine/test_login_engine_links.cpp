// The login module with the other families, the data centre's links into
// the engine (ping, removal) and the automatic address move.
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/CWriteLogThread.h"
#include "api/PingHost.h"
#include "engine/CLogicMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include "DevSim.h"
#include "LoginFixture.h"
#include "KessaResult.h"
#include "Wait.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using devsim::Simulator;
using namespace kessa;

namespace {

Simulator& sim() { return Simulator::instance(); }

struct Events {
    std::mutex mu;
    std::vector<std::pair<intptr_t, intptr_t>> logins;  // (device, value) of (1,3)
    static void onEvent(int type, int kind, intptr_t v1, intptr_t, intptr_t v3, intptr_t, intptr_t, intptr_t,
                        void* user)
    {
        auto* self = static_cast<Events*>(user);
        if (type != 1 || kind != 3)
            return;
        std::lock_guard<std::mutex> lock(self->mu);
        self->logins.emplace_back(v1, v3);
    }
    std::vector<intptr_t> of(int device)
    {
        std::lock_guard<std::mutex> lock(mu);
        std::vector<intptr_t> out;
        for (const auto& e : logins) {
            if (e.first == device)
                out.push_back(e.second);
        }
        return out;
    }
};

// A simulated subnet 127.0.0.0/24: an address answers the echo when an
// online simulated device sits there; this computer is 127.0.0.10.
bool simulatedPing(const char* host, int)
{
    const std::string h = host ? host : "";
    if (h.compare(0, 8, "127.0.0.") != 0)
        return false;
    for (const devsim::DeviceView& v : sim().devices()) {
        if (v.online && v.profile.address == h)
            return true;
    }
    return false;
}

bool simulatedInterface(QString* mac, QString* address, QString* mask)
{
    if (mac)
        *mac = "02:00:00:00:00:99";
    if (address)
        *address = "127.0.0.10";
    if (mask)
        *mask = "255.255.255.0";
    return true;
}

class EngineLinksTest : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginTiming t;
        t.reloginPauseMs = 20;
        t.reloginPingMs = 20;
        ASSERT_NO_FATAL_FAILURE(startCore(t, &Events::onEvent, &events));
    }

    int simDevice(devsim::Family family, const char* address, const char* serial = "", const char* mac = "")
    {
        devsim::DeviceProfile s;
        s.family = family;
        s.address = address;
        s.serial = serial;
        s.mac = mac;
        s.password = "pw";
        s.analog = 4;
        s.digital = 1;
        s.alarmOut = 2;
        return sim().addDevice(s);
    }
    int storeDevice(const char* name, const char* address, int vendor = 0, const char* serial = "",
                    const char* mac = "")
    {
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        std::strcpy(d.Name, name);
        std::strcpy(d.Address, address);
        std::strcpy(d.Password, "pw");
        std::strcpy(d.CloudID, serial);
        std::strcpy(d.MAC, mac);
        d.Vendor = vendor;
        return dc()->addDevice(&d);
    }
    static int journalCount(const std::string& function)
    {
        const auto j = sim().journal();
        return static_cast<int>(
            std::count_if(j.begin(), j.end(), [&](const devsim::JournalEntry& e) { return e.function == function; }));
    }
    static bool logHas(const QString& text)
    {
        const QString path = CWriteLogThread::Instance()->filePath();
        return waitFor([&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(f.readAll()).contains(text);
        }, 5000);
    }

    Events events;
};

} // namespace

TEST_F(EngineLinksTest, EveryFamilyLogsInThroughTheModule)
{
    const struct {
        const char* name;
        int vendor;
        devsim::Family family;
        const char* address;
        int analog, digital;
    } cases[] = {
        {"ONVIF", KESSA_VENDOR_ONVIF, devsim::Family::Onvif, "127.0.0.31", 4, 1},
        {"HCNetSDK", KESSA_VENDOR_HCNET, devsim::Family::HcNet, "127.0.0.32", 4, 1},
        {"dhnetsdk", KESSA_VENDOR_DHNET, devsim::Family::DhNet, "127.0.0.33", 5, 0},
    };
    for (const auto& c : cases) {
        ASSERT_GT(simDevice(c.family, c.address, c.name), 0) << c.name;
        const int id = storeDevice(c.name, c.address, c.vendor);
        ASSERT_GT(id, 0) << c.name;
        ASSERT_TRUE(online(id)) << c.name;
        const Kessa_DeviceInfo d = cached(id);
        EXPECT_GT(d.LoginHandle, 0) << c.name;
        EXPECT_EQ(d.LoginResult, 1) << c.name;
        EXPECT_STREQ(d.CloudID, c.name);
        EXPECT_EQ(d.AnalogChan, c.analog) << c.name;
        EXPECT_EQ(d.DigitalChan, c.digital) << c.name;
        EXPECT_EQ(d.AlarmChan, 2) << c.name;
        ASSERT_TRUE(waitFor([&] { return !events.of(id).empty(); })) << c.name;
        EXPECT_EQ(events.of(id).back(), 1) << c.name;
    }
}

TEST_F(EngineLinksTest, AddedDevicesArePinged)
{
    if (!pingHost("127.0.0.1", 500))
        GTEST_SKIP() << "ICMP echo is not permitted here";
    const struct {
        const char* name;
        const char* address;
        const char* result;
    } cases[] = {
        {"loopback", "127.0.0.1", "true"},
        {"a name that does not resolve", "no-such-host.invalid", "false"},
    };
    for (const auto& c : cases) {
        ASSERT_GT(storeDevice(c.name, c.address), 0) << c.name;
        EXPECT_TRUE(logHas(QString("Add device succeed, ping result = %1").arg(c.result))) << c.name;
    }
}

// Loopback always answers an echo, so the ping asks the simulator about
// its own addresses: a device there answers while it is up and stays
// silent for the whole time-out while it is off; an address no simulated
// device has gets the real echo.
TEST_F(EngineLinksTest, SimulatedDevicesAnswerThePingWhileUp)
{
    const int dev = simDevice(devsim::Family::HcNet, "127.0.0.41");
    ASSERT_GT(dev, 0);
    EXPECT_TRUE(pingHost("127.0.0.41", 200));
    ASSERT_TRUE(sim().setOnline(dev, false));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(pingHost("127.0.0.41", 150));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(150));
    // The data centre's ping of a new device goes the same way.
    ASSERT_GT(storeDevice("cam", "127.0.0.41", KESSA_VENDOR_HCNET), 0);
    EXPECT_TRUE(logHas("Add device succeed, ping result = false"));
    ASSERT_TRUE(sim().setOnline(dev, true));
    EXPECT_TRUE(pingHost("127.0.0.41", 200));
    ASSERT_TRUE(sim().removeDevice(dev));
    if (!pingHost("127.0.0.1", 500))
        GTEST_SKIP() << "ICMP echo is not permitted here";
    EXPECT_TRUE(pingHost("127.0.0.41", 1000)) << "the real echo of loopback";
}

// A device that does not answer keeps each login waiting for the connect
// time-out, so the re-login thread tries it once per time-out instead of
// every few milliseconds; once it is up it is logged in.
TEST_F(EngineLinksTest, SilentDeviceTakesTheConnectTimeOutPerTry)
{
    sim().setConnectTimeoutMs(400);
    const int dev = simDevice(devsim::Family::Maker, "127.0.0.42");
    ASSERT_GT(dev, 0);
    ASSERT_TRUE(sim().setOnline(dev, false));
    const int id = storeDevice("nvr", "127.0.0.42");
    ASSERT_GT(id, 0);
    std::vector<std::chrono::steady_clock::time_point> failures;
    for (size_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(waitFor([&] { return events.of(id).size() >= n; }, 10000));
        failures.push_back(std::chrono::steady_clock::now());
        EXPECT_LE(events.of(id).back(), 0) << "try " << n;
    }
    EXPECT_GE(failures[2] - failures[1], std::chrono::milliseconds(300));
    ASSERT_TRUE(sim().setOnline(dev, true));
    EXPECT_TRUE(online(id));
}

// The SDK hands a freed login handle to the next login: a removed
// device's handle comes back for another device, and a later connection
// loss of that device is its own, not the removed one's.
TEST_F(EngineLinksTest, ReusedLoginHandleBelongsToTheNewDevice)
{
    ASSERT_GT(simDevice(devsim::Family::Maker, "127.0.0.45"), 0);
    const int simB = simDevice(devsim::Family::Maker, "127.0.0.46");
    ASSERT_GT(simB, 0);
    const int a = storeDevice("a", "127.0.0.45");
    ASSERT_TRUE(online(a));
    const int32_t handle = cached(a).LoginHandle;
    ASSERT_GT(handle, 0);
    EXPECT_GE(dc()->removeDevice(a), 0);
    const int b = storeDevice("b", "127.0.0.46");
    ASSERT_TRUE(online(b));
    EXPECT_EQ(cached(b).LoginHandle, handle);
    const size_t tries = events.of(b).size();
    ASSERT_TRUE(sim().setOnline(simB, false));
    EXPECT_TRUE(waitFor([&] { return dc()->getDeviceStatus(b) == 3; }));
    // The clean-up the live-view handle asks for after a lost connection.
    EXPECT_EQ(login->LogoutDevice(b, handle), 1);
    ASSERT_TRUE(sim().setOnline(simB, true));
    EXPECT_TRUE(online(b));
    EXPECT_GT(events.of(b).size(), tries) << "logged in again";
}

TEST_F(EngineLinksTest, RemovingALoggedInDeviceLogsItOut)
{
    ASSERT_GT(simDevice(devsim::Family::Maker, "127.0.0.1"), 0);
    const int id = storeDevice("nvr", "127.0.0.1");
    ASSERT_TRUE(online(id));
    sim().clearJournal();

    EXPECT_GE(dc()->removeDevice(id), 0);
    Kessa_DeviceInfo gone;
    EXPECT_FALSE(dc()->copyDeviceInfo(id, &gone));
    EXPECT_EQ(journalCount("Ardeva_Logout"), 1);
    EXPECT_EQ(dc()->getDeviceStatus(id), 0);
    EXPECT_EQ(dc()->removeDevice(424242), KESSA_CLIENT_ERROR_DEVICE_NOTEXIST);
}

// Another device's lost-connection clean-up that ends while a removal waits
// does not answer the removal: it returns only after its own logout.
TEST_F(EngineLinksTest, LostConnectionCleanUpDoesNotAnswerARemoval)
{
    ASSERT_GT(simDevice(devsim::Family::Maker, "127.0.0.1"), 0);
    ASSERT_GT(simDevice(devsim::Family::Maker, "127.0.0.2"), 0);
    const int removed = storeDevice("removed", "127.0.0.1");
    const int lost = storeDevice("lost", "127.0.0.2");
    ASSERT_TRUE(online(removed));
    ASSERT_TRUE(online(lost));
    const int32_t removedHandle = cached(removed).LoginHandle;
    const int32_t lostHandle = cached(lost).LoginHandle;
    sim().clearJournal();
    sim().delay("Ardeva_Logout", 300);

    LogicMsg notice{};
    notice.type = LOT_Request_Relogin;
    notice.kind = LOGIC_MSG_NOTIFICATION;
    notice.deviceId = lost;
    notice.param4 = lostHandle;
    router->PostRequest(notice);
    ASSERT_TRUE(waitFor([&] {
        const auto j = sim().journal();
        return std::any_of(j.begin(), j.end(), [&](const devsim::JournalEntry& e) {
            return e.function == "Ardeva_Logout" && e.args == std::to_string(lostHandle);
        });
    }));
    // The clean-up's logout is under way; the removal's notice queues behind it.
    EXPECT_GE(dc()->removeDevice(removed), 0);
    EXPECT_EQ(sim().sessionDevice(removedHandle), 0) << "the removal returned before its logout";
    sim().clearFaults();
}

TEST_F(EngineLinksTest, AutomaticMoveKeepsTheAddressOnlyForTheSameDevice)
{
    LoginNetwork net;
    net.ping = &simulatedPing;
    net.hostInterface = &simulatedInterface;
    CLoginDeviceMdl::setNetwork(net);
    dc()->setAutoModifyIP(1);
    login->EnableAutoModDeviceIP(true);

    // Stored serial, serial the device reports, where it is moved, whether
    // the move is kept. The first case's LAN record holds .11 afterwards, so
    // the second move skips it.
    const struct {
        const char* name;
        const char* stored;
        const char* reported;
        const char* movedTo;
        bool kept;
    } cases[] = {
        {"the same device", "MOVE01", "MOVE01", "127.0.0.11", true},
        {"another device answers there", "OTHER01", "MOVE02", "127.0.0.12", false},
    };
    for (const auto& c : cases) {
        const char* mac = "02:00:00:00:00:20";
        const int simId = simDevice(devsim::Family::Maker, "127.0.0.20", c.reported, mac);
        ASSERT_GT(simId, 0) << c.name;
        // The device went to another network and answers nowhere here; the
        // LAN search last saw it at its stored address.
        ASSERT_EQ(sim().changeNetwork(mac, "admin", "pw", "127.1.0.5", "255.0.0.0", "127.1.0.1", 34567),
                  devsim::Err::Ok);
        const QString key = QString("%1_%2").arg(c.stored, mac);
        Kessa_LanDeviceInfo lan;
        Kessa_InitLanDeviceInfo(&lan);
        std::strcpy(lan.IPAddress, "127.0.0.20");
        std::strcpy(lan.MAC, mac);
        std::strcpy(lan.CloudID, c.stored);
        dc()->setLanDeviceInfo(key, lan);
        sim().clearJournal();
        const int id = storeDevice(c.name, "127.0.0.20", 0, c.stored, mac);
        ASSERT_GT(id, 0);

        ASSERT_TRUE(waitFor([&] { return journalCount("Ardeva_SetNetCommand") == 1; })) << c.name;
        // The journal has the call as it enters; the device moves as it returns.
        devsim::DeviceView view;
        (void)waitFor([&] { return sim().device(simId, &view) && view.profile.address == c.movedTo; });
        ASSERT_TRUE(sim().device(simId, &view));
        EXPECT_EQ(view.profile.address, c.movedTo) << c.name << ": the first free address after this computer's";
        if (c.kept) {
            ASSERT_TRUE(online(id)) << c.name;
            EXPECT_STREQ(cached(id).Address, c.movedTo) << c.name;
        } else {
            // Several more rounds: the credentials are not sent out again.
            ASSERT_TRUE(waitFor([&] { return events.of(id).size() >= 3; })) << c.name;
            EXPECT_EQ(journalCount("Ardeva_SetNetCommand"), 1) << c.name;
            EXPECT_STREQ(cached(id).Address, "127.0.0.20") << c.name;
            EXPECT_NE(dc()->getDeviceStatus(id), 2) << c.name;
        }
        EXPECT_EQ(dc()->removeDevice(id) >= 0, true) << c.name;
        sim().reset(false);
    }
}

// A device that answers nowhere and whose LAN record has no hardware
// address cannot be moved: it is re-queued, and the next try waits for the
// re-login pause instead of following at once.
std::atomic<int> g_unmovablePings{0};
bool countUnmovablePing(const char* host, int timeoutMs)
{
    if (host && std::strcmp(host, "127.0.0.30") == 0 && timeoutMs == CLoginDeviceMdl::timing().reloginPingMs &&
        ++g_unmovablePings == 1) {
        // From the first try on the pause outlasts the test.
        LoginTiming t = CLoginDeviceMdl::timing();
        t.reloginPauseMs = 600000;
        CLoginDeviceMdl::setTiming(t);
    }
    return false;
}

TEST_F(EngineLinksTest, UnmovableDeviceWaitsForTheNextTry)
{
    g_unmovablePings = 0;
    LoginNetwork net;
    net.ping = &countUnmovablePing;
    net.hostInterface = &simulatedInterface;
    CLoginDeviceMdl::setNetwork(net);
    dc()->setAutoModifyIP(1);
    login->EnableAutoModDeviceIP(true);
    Kessa_LanDeviceInfo lan;
    Kessa_InitLanDeviceInfo(&lan);
    std::strcpy(lan.IPAddress, "127.0.0.30");
    std::strcpy(lan.CloudID, "HOT01");
    dc()->setLanDeviceInfo("HOT01_", lan);
    const int id = storeDevice("unmovable", "127.0.0.30", 0, "HOT01");
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitFor([&] { return g_unmovablePings.load() >= 1; }));
    // Room for the tries a loop without a pause would make.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(g_unmovablePings.load(), 1);
    const auto queued = login->unreachableList();
    EXPECT_EQ(std::count(queued.begin(), queued.end(), id), 1);
}

TEST_F(EngineLinksTest, RecordPlanProgramLogsInOnlyPlannedDevices)
{
    dc()->setClientKind(1);
    ASSERT_GT(simDevice(devsim::Family::Maker, "127.0.0.1"), 0);
    const int id = storeDevice("nvr", "127.0.0.1");
    ASSERT_GT(id, 0);
    // Taken from the queue and dropped without a login.
    ASSERT_TRUE(waitFor([&] {
        const auto r = login->reachableList(), u = login->unreachableList();
        return std::count(r.begin(), r.end(), id) + std::count(u.begin(), u.end(), id) == 0;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(events.of(id).empty());
    EXPECT_EQ(dc()->getDeviceStatus(id), 0);

    Kessa_CalendoDeviceInfo plan;
    std::memset(&plan, 0, sizeof plan);
    plan.ID = 1;
    plan.DeviceID = id;
    std::strcpy(plan.Name, "nvr");
    std::strcpy(plan.Address, "127.0.0.1");
    plan.RecordChannel = 0;
    ASSERT_EQ(dc()->addCalendoDevice(plan), 1);
    router->ReloginDevice(id);
    ASSERT_TRUE(online(id));
    dc()->setClientKind(0);
}
