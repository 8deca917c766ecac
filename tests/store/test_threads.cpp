// Stores used from several threads at once (also run under ThreadSanitizer).
#include "StoreTestEnv.h"

#include "KessaClient.h"
#include "KessaResult.h"

#include <functional>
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
            // The scan grows with i, up to ids 1 to 59 on the last round, and so reaches records
            // of both threads. Copy and edit are two separate calls, so both threads may find 0 in
            // one record and both edit it; no check below depends on whose base stays.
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
    // A refused add is not counted, so this fails first when one of the 120 adds went wrong; the
    // checks after it tell whether the memory or the file lost it.
    EXPECT_EQ(added, 2 * kEach);
    EXPECT_EQ(dc()->getDeviceCount(), 2 * kEach);
    // Read straight from the database file, so the rows themselves are counted and not the store's
    // own list.
    EXPECT_EQ(scalar(userFolder("admin") + "/devices.db", "SELECT COUNT(*) FROM Devices").toInt(), 2 * kEach);
    EXPECT_EQ(scalar(userFolder("admin") + "/devices.db", "SELECT COUNT(*) FROM Groups").toInt(), 2 * kEach);
    // Loading over a store that is already filled must end with the same 120 devices, neither
    // doubled nor short.
    ASSERT_TRUE(CDeviceInfoManager::Instance()->readAllDevices());
    EXPECT_EQ(dc()->getDeviceCount(), 2 * kEach);
}

TEST_F(Threads, SameNameFromTwoThreadsIsStoredOnce)
{
    login("admin");
    std::atomic<int> stored{0}, refused{0};
    // Both threads run the same names, "same0" to "same39", so each name is offered twice: 80
    // calls, of which 40 must be stored and 40 refused, whichever thread comes first.
    auto adder = [&] {
        for (int i = 0; i < 40; ++i) {
            const QByteArray name = QString("same%1").arg(i).toLatin1();
            Kessa_DeviceInfo d = deviceRecord(name.constData(), "");
            // The conditional below picks one of the two atomics itself, not a copy, so the
            // increment stays atomic.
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
            // The account is checked right after its own thread added it, while the other thread
            // may be in the middle of adding another.
            EXPECT_EQ(dc()->verifyUserPassword(name.constData(), "pw"), 1);
        }
    };
    std::thread a(worker, 1), b(worker, 2);
    a.join();
    b.join();
    // Two workers with 30 accounts each make 60; the admin account checked above is the one more.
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
            // The data lock is taken before the device lock, and both are held for the whole walk,
            // because getFirstDevice and getNextDevice take no cursor from the caller. They are
            // released at the end of each round, which lets the loader in between two walks.
            QMutexLocker data(&dc()->dataLock());  // as the listing exports do
            QMutexLocker devices(&CDeviceInfoManager::Instance()->deviceLock());
            int n = 0;
            for (Kessa_DeviceInfo* d = dc()->getFirstDevice(); d; d = dc()->getNextDevice())
                ++n;
            // A load running at the same time must not show a half-filled list.
            EXPECT_EQ(n, 20);
        }
    });
    std::thread registry([&] {
        for (int i = 0; !stop; ++i) {
            // The remainders keep the ids within the 20 devices added above: i = 25 sets device 6
            // to status 1 and uses its channel 1.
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
        // Each load is waited for before the next one starts, so ten separate loads are counted at
        // the end.
        ASSERT_TRUE(dc()->waitForLoader(10000));
    }
    stop = true;
    lister.join();
    registry.join();
    // Ten of these events belong to the loads of the loop, each of which must be announced once.
    EXPECT_EQ(EventRecorder::get().count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED), 11);
}

TEST_F(Threads, RecordsAreCopiedUnderTheirLockWhileOthersRemoveThem)
{
    dc();
    const QString key = CDataCenter::channelKey(1, 0);
    // change runs on its own thread with a rising i while read runs on the test's thread, so read
    // has to accept the record as present or gone at any moment.
    struct Case
    {
        const char* name;
        std::function<void(int)> change;  // adds and removes the records read
        std::function<void()> read;       // copies them out
    };
    const Case cases[] = {
        {"account walk",
         [](int i) {
             const QByteArray name = QString("walk%1").arg(i % 4).toLatin1();
             CDataCenter::Instance()->addUser(name.constData(), "pw", 1);
             CDataCenter::Instance()->removeUser(name.constData());
         },
         [] {
             Kessa_UserInfo u;
             for (int more = Kessa_Client_GetFirstUser(&u); more; more = Kessa_Client_GetNextUser(&u))
                 EXPECT_NE(u.Name[0], '\0');
         }},
        {"login of an account that goes",
         [](int) {
             CDataCenter::Instance()->addUser("victim", "pw", 1);
             CDataCenter::Instance()->removeUser("victim");
         },
         [] {
             const int r = Kessa_Client_UserLogin("victim", "pw", 0, nullptr);
             // The account may be there or just removed when the login looks for it; both answers
             // are right, anything else is not.
             EXPECT_TRUE(r == 1 || r == KESSA_CLIENT_ERROR_USER_NOTEXIST) << r;
         }},
        {"preset",
         [&key](int i) {
             // Byte 1 is what findPreset is asked for below. Byte 2 only makes the records differ
             // and wraps at 256, so i = 300 stores 44.
             uint8_t preset[CDataCenter::kPresetSize] = {};
             preset[1] = 3;
             preset[2] = uint8_t(i);
             CDataCenter::Instance()->setPreset(key, preset);
             CDataCenter::Instance()->clearPreset(key, preset);
         },
         [&key] {
             uint8_t out[CDataCenter::kPresetSize];
             if (CDataCenter::Instance()->findPreset(key, 3, out)) {
                 EXPECT_EQ(out[1], 3);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> stop{false};
        std::thread changer([&] {
            // The changer sets the length of a case: after 500 rounds it raises stop, which ends
            // the reading loop below.
            for (int i = 0; i < 500 && !stop; ++i)
                c.change(i);
            stop = true;
        });
        while (!stop)
            c.read();
        changer.join();
    }
    // A load still running must end before the fixture is taken down.
    ASSERT_TRUE(dc()->waitForLoader(10000));
}
