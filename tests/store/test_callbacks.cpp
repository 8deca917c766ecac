// The GUI's event callback and the engine's calls run with no core lock
// held: a callback may call any export, and lookups do not wait for a ping.
#include "StoreTestEnv.h"

#include "KessaClient.h"

#include <QFile>

using namespace kessa;
using namespace storetest;

namespace {
class Callbacks : public StoreTest {};

// Every LAN lookup that takes the LAN cache's lock.
void lanLookups()
{
    Kessa_LanDeviceInfo out;
    CDataCenter::Instance()->findLanDeviceByAddress("127.0.0.9", &out);
    CDataCenter::Instance()->getLanDeviceInfo("SN1_AA:BB", &out);
}
} // namespace

TEST_F(Callbacks, LanAnswerThatMovesADeviceHoldsNoLanLock)
{
    enum class Where { EventCallback, Ping };
    for (Where where : {Where::EventCallback, Where::Ping}) {
        SCOPED_TRACE(where == Where::Ping ? "ping" : "event callback");
        login("admin");
        Kessa_DeviceInfo d = deviceRecord("cam", "127.0.0.1");
        std::strcpy(d.CloudID, "SN1");
        std::strcpy(d.MAC, "AA:BB");
        const int id = dc()->addDevice(&d);
        ASSERT_GT(id, 0);
        dc()->setAutoModifyIP(1);

        LockProbe probe;
        if (where == Where::EventCallback)
            EventRecorder::get().onEvent = [&](const Event& e) {
                if (e.type == KESSA_CLIENT_EVENT_DEVICE && e.kind == KESSA_DEVICE_INFO_CHANGED)
                    probe.check(lanLookups);
            };
        else
            engine.onPing = [&] { probe.check(lanLookups); };
        Kessa_LanDeviceInfo lan;
        Kessa_InitLanDeviceInfo(&lan);
        std::strcpy(lan.IPAddress, "127.0.0.9");
        lan.TCPPort = 5000;
        dc()->setLanDeviceInfo("SN1_AA:BB", lan);
        EventRecorder::get().onEvent = nullptr;
        engine.onPing = nullptr;
        probe.join();

        EXPECT_EQ(probe.checks, 1);
        EXPECT_EQ(probe.blocked, 0) << "the LAN lookups waited for the LAN lock";
        EXPECT_STREQ(dc()->getDeviceInfo(id)->Address, "127.0.0.9");
        ASSERT_TRUE(dc()->removeAllDevices());
    }
}

TEST_F(Callbacks, DatabaseErrorIsRaisedOutsideTheCoreLocks)
{
    struct Case
    {
        const char* name;
        std::function<void()> open;  // opens a store that cannot be opened
        int errors;
    };
    const Case cases[] = {
        // users.db, opened while the data centre is created: a file stands
        // where its folder should be
        {"users.db at start",
         [this] {
             QFile blocker(CCoreSettings::applicationFolder() + "/data");
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
             blocker.close();
             dc();
         },
         1},
        // the per-user stores, opened by the loader under the data lock
        {"login without a folder", [this] { login("ghost", 0, /*makeFolder=*/false); }, 4},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = app() + "/case" + QString::number(++n);
        ASSERT_TRUE(QDir().mkpath(folder));
        CCoreSettings::setApplicationFolder(folder);
        LockProbe probe;
        EventRecorder::get().onEvent = [&](const Event& e) {
            if (e.type != KESSA_CLIENT_EVENT_MESSAGE || e.kind != KESSA_MESSAGE_DB_ERROR)
                return;
            probe.check([] {
                Kessa_UserInfo user;
                Kessa_Client_GetFirstUser(&user);
                Kessa_DeviceInfo list[4];
                int count = 4;
                Kessa_Client_GetLocalDeviceList(0, list, &count);
            });
        };
        EventRecorder::get().clear();
        c.open();
        EventRecorder::get().onEvent = nullptr;
        probe.join();
        EXPECT_EQ(probe.checks, c.errors);
        EXPECT_EQ(probe.blocked, 0) << "the callback ran under a core lock";
        for (const Event& e : EventRecorder::get().events())
            if (e.type == KESSA_CLIENT_EVENT_MESSAGE) {
                EXPECT_EQ(e.kind, KESSA_MESSAGE_DB_ERROR);
                EXPECT_EQ(e.v1 | e.v2 | e.v3, 0);
                EXPECT_FALSE(e.text.empty());
            }
        TearDown();
    }
}
