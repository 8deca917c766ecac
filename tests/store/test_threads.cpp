// Stores used from several threads at once (also run under ThreadSanitizer).
#include "StoreTestEnv.h"

#include <thread>

using namespace kessa;
using namespace storetest;

namespace {
class Threads : public StoreTest {};
}

TEST_F(Threads, DeviceStoreFromTwoThreadsAtOnce)
{
    login("admin");
    constexpr int kEach = 60;
    std::atomic<int> added{0};
    auto adder = [&](int base) {
        for (int i = 0; i < kEach; ++i) {
            const QByteArray name = QString("t%1-%2").arg(base).arg(i).toLatin1();
            const QByteArray address = QString("10.%1.0.%2").arg(base).arg(i).toLatin1();
            Kessa_DeviceInfo d = deviceRecord(name.constData(), address.constData());
            if (dc()->addDevice(&d) > 0)
                ++added;
            // Reads and edits of what the other thread adds.
            Kessa_DeviceInfo copy;
            for (int id = 1; id <= i; ++id)
                if (dc()->copyDeviceInfo(id, &copy) && copy.AnalogChan == 0) {
                    copy.AnalogChan = base;
                    dc()->editDevice(id, &copy);
                }
            Kessa_DeviceGroupInfo g{};
            std::snprintf(g.Name, sizeof g.Name, "g%d-%d", base, i);
            dc()->addGroup(&g);
        }
    };
    std::thread a(adder, 1), b(adder, 2);
    a.join();
    b.join();
    EXPECT_EQ(added, 2 * kEach);
    EXPECT_EQ(dc()->getDeviceCount(), 2 * kEach);
    EXPECT_EQ(scalar(userFolder("admin") + "/devices.db", "SELECT COUNT(*) FROM Devices").toInt(), 2 * kEach);
    EXPECT_EQ(scalar(userFolder("admin") + "/devices.db", "SELECT COUNT(*) FROM Groups").toInt(), 2 * kEach);
    ASSERT_TRUE(CDeviceInfoManager::Instance()->readAllDevices());
    EXPECT_EQ(dc()->getDeviceCount(), 2 * kEach);
}

TEST_F(Threads, SameNameFromTwoThreadsIsStoredOnce)
{
    login("admin");
    std::atomic<int> stored{0}, refused{0};
    auto adder = [&] {
        for (int i = 0; i < 40; ++i) {
            const QByteArray name = QString("same%1").arg(i).toLatin1();
            Kessa_DeviceInfo d = deviceRecord(name.constData(), "");
            const int r = dc()->addDevice(&d);
            (r > 0 ? stored : refused)++;
        }
    };
    std::thread a(adder), b(adder);
    a.join();
    b.join();
    EXPECT_EQ(stored, 40);
    EXPECT_EQ(refused, 40);
}

TEST_F(Threads, AccountsFromTwoThreadsAndLoginChecks)
{
    dc();
    auto worker = [&](int base) {
        for (int i = 0; i < 30; ++i) {
            const QByteArray name = QString("u%1-%2").arg(base).arg(i).toLatin1();
            EXPECT_GT(dc()->addUser(name.constData(), "pw", 1), 0);
            EXPECT_EQ(dc()->verifyUserPassword("admin", "qelto"), 1);
            EXPECT_EQ(dc()->verifyUserPassword(name.constData(), "pw"), 1);
        }
    };
    std::thread a(worker, 1), b(worker, 2);
    a.join();
    b.join();
    EXPECT_EQ(CUserInfoManager::Instance()->userCount(), 61);
}

TEST_F(Threads, LoadsListingsAndRegistryTogether)
{
    login("admin");
    for (int i = 0; i < 20; ++i) {
        const QByteArray name = QString("d%1").arg(i).toLatin1();
        Kessa_DeviceInfo d = deviceRecord(name.constData(), "");
        ASSERT_GT(dc()->addDevice(&d), 0);
    }
    std::atomic<bool> stop{false};
    std::thread lister([&] {
        while (!stop) {
            QMutexLocker data(&dc()->dataLock());  // as the listing exports do
            QMutexLocker devices(&CDeviceInfoManager::Instance()->deviceLock());
            int n = 0;
            for (Kessa_DeviceInfo* d = dc()->getFirstDevice(); d; d = dc()->getNextDevice())
                ++n;
            EXPECT_EQ(n, 20);
        }
    });
    std::thread registry([&] {
        for (int i = 0; !stop; ++i) {
            dc()->setDeviceStatus(i % 20 + 1, i % 3);
            dc()->setChannelOpenState(CDataCenter::channelKey(i % 20 + 1, i % 4), i, i);
            dc()->updateChannelStates(i % 20 + 1, 0, 0);
            Kessa_LanDeviceInfo lan;
            Kessa_InitLanDeviceInfo(&lan);
            dc()->setLanDeviceInfo(QString("S%1_M").arg(i % 5), lan);
        }
    });
    for (int i = 0; i < 10; ++i) {
        dc()->startLoadThread();
        ASSERT_TRUE(dc()->waitForLoader(10000));
    }
    stop = true;
    lister.join();
    registry.join();
    EXPECT_EQ(EventRecorder::get().count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED), 11);
}
