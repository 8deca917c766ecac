// The data centre: loader, user switch, database errors, core settings,
// LAN cache and PTZ caches.
#include "StoreTestEnv.h"

#include <QFile>
#include <QSettings>

#include <condition_variable>

using namespace kessa;
using namespace storetest;
using Step = CDataCenter::LoadStep;

namespace {

class DataCentre : public StoreTest
{
protected:
    // Returns what addDevice returns: the new ID when positive, 0 when the device was not stored.
    int add(const char* name, const char* address)
    {
        Kessa_DeviceInfo d = deviceRecord(name, address);
        return dc()->addDevice(&d);
    }
};

} // namespace

TEST_F(DataCentre, BeforeAnyLogin)
{
    EXPECT_TRUE(dc()->getDataFolder().isEmpty());
    const Kessa_UserInfo user = dc()->getUserInfo();
    // Compares the whole record as bytes, so no field can hold leftover data before a login.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&user), sizeof user), QByteArray(sizeof user, '\0'));
    // The range goes one past each end of a 32-bit mask. Shifting by -1 or 32 is undefined in C++,
    // so those bits must be answered with 0 by a range check.
    for (int bit = -1; bit <= 32; ++bit)
        EXPECT_EQ(dc()->getUserPower(bit), 0) << bit;
    // A null record gives -1, which keeps a wrong call apart from the 0 of a device that could not
    // be stored.
    EXPECT_EQ(dc()->addDevice(nullptr), -1);
    Kessa_DeviceInfo d = deviceRecord("early", "127.0.0.1");
    EXPECT_EQ(dc()->addDevice(&d), 0) << "no data folder: nothing is stored, nothing lands at the root";
    EXPECT_FALSE(QFile::exists("/devices.db"));
}

// The account kind picks the parent folder, users for 0 and cloudusers for 1, and the name picks
// the folder below it. Rights are single bits: (1 << 9) | 1 sets bits 9 and 0, so bit 1 reads as
// 0.
TEST_F(DataCentre, FoldersAndRights)
{
    Kessa_UserInfo user = userRecord("ann");
    user.Right = (1 << 9) | 1;
    dc()->setUserFolder(user);
    EXPECT_EQ(dc()->getDataFolder(), app() + "/data/users/ann");
    EXPECT_EQ(dc()->getUserPower(9), 1);
    EXPECT_EQ(dc()->getUserPower(0), 1);
    EXPECT_EQ(dc()->getUserPower(1), 0);
    dc()->setUserFolder(userRecord("ann", 1));
    EXPECT_EQ(dc()->getDataFolder(), app() + "/data/cloudusers/ann");
    EXPECT_EQ(CDataCenter::currentAccountKind(), 1);
    // Joined as it stands, this name would turn data/users/.. into data, the parent of all
    // accounts.
    dc()->setUserFolder(userRecord("..", 0));
    EXPECT_TRUE(dc()->getDataFolder().isEmpty()) << "a name that leaves its folder selects none";
}

TEST_F(DataCentre, LoaderRunsItsStepsInOrderAndReportsOnce)
{
    std::vector<Step> steps;
    dc()->setLoadObserver([&](Step s) { steps.push_back(s); });
    bool lockFreeAtEvent = false;
    EventRecorder::get().onEvent = [&](const Event& e) {
        if (e.type == KESSA_CLIENT_EVENT_MEDIA && e.kind == KESSA_MEDIA_STORES_LOADED) {
            // try_lock and not lock: if the event came with the data lock still held, the test
            // should fail here and not hang. A lock that was gained is given back at once, since
            // later calls need it.
            lockFreeAtEvent = dc()->dataLock().try_lock();
            if (lockFreeAtEvent)
                dc()->dataLock().unlock();
        }
    };
    login("admin");
    const std::vector<Step> expected = {
        Step::Groups, Step::RecordPlans, Step::Devices, Step::Router, Step::FirstDevice, Step::LinkCheck,
        Step::ViewProjects, Step::TourProjects, Step::XmlFiles, Step::Settings, Step::WindowSchedules,
        Step::AlarmSettings, Step::RecordThread, Step::Loaded,
    };
    // Comparing the whole list checks the order and also that no step is missing or runs twice.
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(engine.calls("router"), 1);
    EXPECT_EQ(engine.calls("linkcheck"), 1);
    EXPECT_EQ(engine.calls("recordthread"), 1);
    ASSERT_EQ(EventRecorder::get().count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED), 1);
    for (const Event& e : EventRecorder::get().events())
        if (e.kind == KESSA_MEDIA_STORES_LOADED) {
            EXPECT_EQ(e.v1, -1);
            EXPECT_EQ(e.v2, -1);
            EXPECT_EQ(e.v3, -1);
        }
    EXPECT_TRUE(lockFreeAtEvent) << "the event follows the release of the data lock";
}

// The observer parks the loader in its Devices step, which gives the test a moment when a load is
// surely running and holds the data lock. The mutex m guards the two flags and the load counter,
// as the loader thread and the test thread both use them.
TEST_F(DataCentre, ListingWaitsForTheLoadAndRestartDuringLoadDoesNothing)
{
    std::mutex m;
    std::condition_variable cv;
    bool atDevices = false, release = false;
    int loads = 0;
    dc()->setLoadObserver([&](Step s) {
        std::unique_lock<std::mutex> lock(m);
        if (s == Step::Groups)
            ++loads;
        // Only the first load is parked. A second one, if it ever started, would pass through and
        // show up in the counter.
        if (s != Step::Devices || loads > 1)
            return;
        atDevices = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
    });
    // The login is done in single steps so that the test gets control back while the load is still
    // running.
    dc()->setUserFolder(userRecord("admin"));
    QDir().mkpath(userFolder("admin"));
    dc()->startLoadThread();
    {
        std::unique_lock<std::mutex> lock(m);
        // Without this wait the try_lock below could succeed just because the loader had not yet
        // taken the lock.
        cv.wait(lock, [&] { return atDevices; });
    }
    EXPECT_FALSE(dc()->dataLock().try_lock()) << "a listing waits while the loader runs";
    // The call must neither start a second loader nor leave one queued for later; the counter is
    // therefore checked after the first load has ended.
    dc()->startLoadThread();  // a load is running: no second one
    {
        std::lock_guard<std::mutex> lock(m);
        // Set under the mutex, or the loader could test the flag, miss the notification and then
        // sleep on.
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(dc()->waitForLoader(10000));
    EXPECT_TRUE(dc()->dataLock().try_lock());
    // The successful try_lock above took the lock, so it has to be released here.
    dc()->dataLock().unlock();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(EventRecorder::get().count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED), 1);
}

// The counts from the data centre show the caches, the SQL queries show the files. Both must
// change with the user: a cache kept over the switch would show ann's device to bob, and a store
// left open would put bob's device into ann's file.
TEST_F(DataCentre, UserSwitchReopensTheStoresInTheNewFolder)
{
    login("ann");
    const int annDevice = add("ann-cam", "127.0.0.1");
    ASSERT_GT(annDevice, 0);
    login("bob");
    EXPECT_EQ(dc()->getDeviceCount(), 0) << "bob never sees ann's devices";
    ASSERT_GT(add("bob-cam", "127.0.0.2"), 0);
    EXPECT_EQ(scalar(userFolder("ann") + "/devices.db", "SELECT COUNT(*) FROM Devices").toInt(), 1);
    EXPECT_EQ(scalar(userFolder("bob") + "/devices.db", "SELECT Name FROM Devices").toString(), "bob-cam");
    login("ann");
    ASSERT_EQ(dc()->getDeviceCount(), 1);
    // The row is loaded again under the ID it was given before the switches.
    EXPECT_STREQ(dc()->getDeviceInfo(annDevice)->Name, "ann-cam");
}

TEST_F(DataCentre, CloudAccountWritesNothing)
{
    dc()->setUserFolder(userRecord("sky", 1));
    // The folder exists, so the missing devices.db at the end is due to the account kind and not
    // to a failed open.
    QDir().mkpath(userFolder("sky", 1));
    Kessa_DeviceInfo d = deviceRecord("cloud-cam", "");
    std::strcpy(d.CloudID, "SN9");
    d.LoginType = 2;
    // For this account kind the device gets its ID although no database stands behind it; a local
    // account without a store gets 0.
    ASSERT_EQ(dc()->addDevice(&d), 1);  // the cloud login fills the cache before the load
    dc()->startLoadThread();
    ASSERT_TRUE(dc()->waitForLoader(10000));
    EXPECT_EQ(dc()->getDeviceCount(), 1) << "the failing loads leave the caches";
    EXPECT_NE(dc()->getGroupInfo(0), nullptr);
    Kessa_DeviceGroupInfo g{};
    std::strcpy(g.Name, "sky group");
    EXPECT_EQ(dc()->addGroup(&g), 2) << "numbered from the cache, the default group counted";
    EXPECT_FALSE(QFile::exists(userFolder("sky", 1) + "/devices.db"));
}

TEST_F(DataCentre, MissingDataFolderGivesTheErrorEventAndClearResults)
{
    login("ghost", 0, /*makeFolder=*/false);
    int dbErrors = 0;
    for (const Event& e : EventRecorder::get().events())
        if (e.type == KESSA_CLIENT_EVENT_MESSAGE && e.kind == KESSA_MESSAGE_DB_ERROR) {
            ++dbErrors;
            EXPECT_FALSE(e.text.empty());
        }
    // devices, record plans, views, tours; the settings step then makes the
    // folder (its pictures folder), so the alarm settings open
    EXPECT_EQ(dbErrors, 4) << "one per store opened there";
    // The load runs to its end and reports even when stores fail to open, so whoever waits for
    // this event is not left waiting.
    EXPECT_EQ(EventRecorder::get().count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED), 1);
    EXPECT_EQ(dc()->getFirstDevice(), nullptr);
    // With a store that did not open, adding returns 0 and must not crash.
    EXPECT_EQ(add("cam", "127.0.0.1"), 0);
    Kessa_DeviceGroupInfo g{};
    std::strcpy(g.Name, "G");
    EXPECT_EQ(dc()->addGroup(&g), 0);
}

TEST_F(DataCentre, UnwritableFoldersGiveTheErrorEvent)
{
    // A file where the folders should be: nothing below it can be made.
    QFile blocker(app() + "/data");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The first call creates the data centre, which opens users.db, so the blocking file has to be
    // in place before it.
    dc();
    EXPECT_EQ(EventRecorder::get().count(KESSA_CLIENT_EVENT_MESSAGE, KESSA_MESSAGE_DB_ERROR), 1) << "users.db";
    EXPECT_EQ(dc()->verifyUserPassword("admin", "qelto"), -8) << "no account can log in";
    EXPECT_EQ(dc()->addUser("x", "y", 1), 0);
    dc()->setUserFolder(userRecord("admin"));
    dc()->startLoadThread();
    ASSERT_TRUE(dc()->waitForLoader(10000));
    // The recorder is not cleared in between: the one error from users.db plus six from the load
    // make 7. Here the settings step cannot create the folder either, so stores that open late in
    // the load fail as well.
    EXPECT_EQ(EventRecorder::get().count(KESSA_CLIENT_EVENT_MESSAGE, KESSA_MESSAGE_DB_ERROR), 7)
        << "devices, calendo, view, tour, storage and alarmSetting databases";
    EXPECT_EQ(add("cam", "127.0.0.1"), 0);
}

TEST_F(DataCentre, ShutdownWaitsForARunningLoad)
{
    // Written by the loader thread and read by the test thread, hence atomic. The sleep in the
    // observer keeps the load running long enough for the shutdown to meet it.
    std::atomic<bool> inLoad{false};
    dc()->setLoadObserver([&](Step s) {
        if (s == Step::Devices) {
            inLoad = true;
            QThread::msleep(200);
        }
    });
    dc()->setUserFolder(userRecord("admin"));
    QDir().mkpath(userFolder("admin"));
    dc()->startLoadThread();
    while (!inLoad)
        QThread::msleep(1);
    CDataCenter::UnInstance();  // must neither crash nor delete a store under the loader
    // Once the shutdown has returned, the device manager must be gone too, with no loader left
    // that could still use it.
    EXPECT_EQ(CDeviceInfoManager::existingInstance(), nullptr);
    EXPECT_EQ(EventRecorder::get().count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED), 0) << "a cancelled load reports nothing";
}

// The level is clamped to 1..7, so 0 loads as 1 and 9 as 7. The file is written under its old
// spelling each time, so each round also passes through the renaming to config.ini.
TEST_F(DataCentre, SettingsAreLoadedWithTheirDefaults)
{
    QDir().mkpath(userFolder("admin"));
    // FluencyLevel -> loaded level
    const std::pair<int, int> fluency[] = {{0, 1}, {1, 1}, {6, 6}, {7, 7}, {9, 7}};
    for (const auto& f : fluency) {
        {
            QSettings s(userFolder("admin") + "/Config.ini", QSettings::IniFormat);
            s.setValue("Local/FluencyLevel", f.first);
            s.setValue("Record/Disks", QStringList{"/mnt/a", "/mnt/b"});
        }
        login("admin");
        EXPECT_EQ(dc()->getFluencyLevel(), f.second) << f.first;
        // Both singletons are dropped so that the next login loads from scratch. The file then
        // gets its old name back; otherwise the next round would write a second file beside
        // config.ini.
        CDataCenter::UnInstance();
        CDeviceInfoManager::UnInstance();
        QFile::rename(userFolder("admin") + "/config.ini", userFolder("admin") + "/Config.ini");
    }
    login("admin");
    EXPECT_EQ(dc()->getCapturePath(), userFolder("admin") + "/pictures");
    EXPECT_TRUE(QDir(userFolder("admin") + "/pictures").exists());
    EXPECT_EQ(dc()->getDownloadPath(), userFolder("admin") + "/downloads");
    // Only the disks were written by the test; the other record values are the defaults for
    // missing keys.
    const CDataCenter::RecordSettingsValues record = dc()->loadedRecordSettings();
    EXPECT_EQ(record.leaveSpace, 0);
    EXPECT_EQ(record.packageTime, 30);
    EXPECT_FALSE(record.cover);
    EXPECT_EQ(record.disks, (QStringList{"/mnt/a", "/mnt/b"}));
    EXPECT_TRUE(dc()->readAutoSyncSystemTime());

    dc()->setRecordPath("/records");
    EXPECT_TRUE(dc()->savePaths());
    QSettings s(userFolder("admin") + "/config.ini", QSettings::IniFormat);
    EXPECT_EQ(s.value("Path/RecordPath").toString(), "/records");
    // The capture path was never set here, so its default stands in the file next to the changed
    // record path.
    EXPECT_EQ(s.value("Path/CapturePath").toString(), userFolder("admin") + "/pictures");
}

// Without a login there is no user folder, and the settings fall back to the application folder.
TEST_F(DataCentre, PathsBeforeLoginGoToTheApplicationFolder)
{
    dc()->setCapturePath("/snapshots");
    dc()->savePaths();
    EXPECT_EQ(QSettings(app() + "/config.ini", QSettings::IniFormat).value("Path/CapturePath").toString(), "/snapshots");
    EXPECT_EQ(dc()->userSettingsFolder(), app());
}

TEST_F(DataCentre, LanAnswersMoveADeviceOnlyWithAutomaticCorrection)
{
    login("admin");
    // Name and address are equal on purpose: only such a name may follow the address when it is
    // corrected.
    Kessa_DeviceInfo d = deviceRecord("127.0.0.1", "127.0.0.1");
    std::strcpy(d.CloudID, "SN1");
    std::strcpy(d.MAC, "AA:BB");
    const int id = dc()->addDevice(&d);
    ASSERT_GT(id, 0);
    Kessa_LanDeviceInfo lan;
    Kessa_InitLanDeviceInfo(&lan);
    std::strcpy(lan.IPAddress, "127.0.0.9");
    std::strcpy(lan.CloudID, "SN1");
    std::strcpy(lan.MAC, "AA:BB");
    lan.TCPPort = 5000;

    dc()->setLanDeviceInfo("SN1_AA:BB", lan);
    Kessa_LanDeviceInfo out;
    EXPECT_EQ(dc()->getLanDeviceInfo("SN1_AA:BB", &out), 1) << "any answer is cached";
    EXPECT_STREQ(dc()->getDeviceInfo(id)->Address, "127.0.0.1") << "correction is off";

    dc()->setAutoModifyIP(1);
    // Counted before the answer arrives, so the later comparison shows that the correction itself
    // causes no new login.
    const int relogins = engine.calls("relogin", id);
    dc()->setLanDeviceInfo("SN1_AA:BB", lan);
    EXPECT_STREQ(dc()->getDeviceInfo(id)->Address, "127.0.0.9");
    EXPECT_STREQ(dc()->getDeviceInfo(id)->Name, "127.0.0.9") << "a name that was the address follows it";
    EXPECT_EQ(dc()->getDeviceInfo(id)->Port, 5000);
    EXPECT_EQ(engine.calls("relogin", id), relogins);
    EXPECT_GE(engine.calls("reachable", id), 2);

    // Loose keys, the lookups by address, and a null output.
    dc()->setLanDeviceInfo("ZZ_11:22", lan);
    EXPECT_EQ(dc()->getLanDeviceInfo("000000000000_AA:BB", &out), 1);
    EXPECT_EQ(dc()->getLanDeviceInfo("000000000000_CC", &out), 0);
    EXPECT_EQ(dc()->getLanDeviceInfo("SN1", &out), 0);
    EXPECT_EQ(dc()->getLanDeviceInfo("SN1_AA:BB", nullptr), -1);
    EXPECT_EQ(dc()->findLanDeviceByAddress("127.0.0.9", &out), 1);
    EXPECT_EQ(dc()->findLanDeviceByAddress("127.0.0.8", &out), 0);
    EXPECT_EQ(dc()->countLanDevicesByAddress(lan), 2);
}

TEST_F(DataCentre, PresetAndTourCaches)
{
    const QString key = CDataCenter::channelKey(1, 0);
    // Byte 1 holds the preset number, by which the record is found again. Byte 10 is just content
    // that tells the two versions apart.
    uint8_t preset[68] = {};
    preset[1] = 3;
    preset[10] = 'a';
    dc()->setPreset(key, preset);
    preset[10] = 'b';
    dc()->setPreset(key, preset);
    uint8_t found[68] = {};
    ASSERT_TRUE(dc()->findPreset(key, 3, found));
    EXPECT_EQ(found[10], 'b') << "one record per preset number";
    EXPECT_FALSE(dc()->findPreset(key, 3, nullptr));

    // A tour request is the tour number in byte 0 followed by the 68-byte preset record, so the
    // preset number moves from byte 1 to byte 2.
    uint8_t request[69] = {};
    request[0] = 1;  // tour 1
    std::memcpy(request + 1, preset, 68);
    dc()->addTourPreset(key, request);
    dc()->addTourPreset(key, request);
    request[2] = 4;  // preset 4 in the same tour
    dc()->addTourPreset(key, request);
    // A tour may hold the same preset more than once: 3, 3 and 4 make three entries.
    EXPECT_EQ(dc()->tourPresetCount(key, 1), 3);
    dc()->removeTourPreset(key, request, 7);  // outside the list
    EXPECT_EQ(dc()->tourPresetCount(key, 1), 3);
    // With -1 the entry is found by its preset number, not by position, which leaves 3, 3.
    dc()->removeTourPreset(key, request, -1);  // the first preset 4
    EXPECT_EQ(dc()->tourPresetCount(key, 1), 2);

    dc()->clearPreset(key, preset);
    // Clearing a preset and taking it out of the tours are separate calls; the second removes both
    // entries of preset 3 at once.
    dc()->removePresetFromTours(key, preset);
    EXPECT_FALSE(dc()->findPreset(key, 3, found));
    EXPECT_EQ(dc()->tourPresetCount(key, 1), 0);
    dc()->addTourPreset(key, request);
    dc()->clearTour(key, 1);
    EXPECT_EQ(dc()->tourPresetCount(key, 1), 0);
}

TEST_F(DataCentre, RegistryLookupsOfUnknownKeys)
{
    int32_t four[4];
    EXPECT_EQ(dc()->getDeviceStatus(5), 0);
    // Here -1 means that nothing is known and the array is not to be read; status and record state
    // answer 0 for unknown keys.
    EXPECT_EQ(dc()->getChannelAbility("5:0", four), -1);
    EXPECT_EQ(dc()->getRecordState("5:0"), 0);
    // Setting creates the entry even though no device 5 is registered.
    EXPECT_EQ(dc()->setChannelAbility("5:0", 1, 2, 3, 4), 0);
    ASSERT_EQ(dc()->getChannelAbility("5:0", four), 0);
    EXPECT_EQ(four[3], 4);
    dc()->setRecordState("5:0", 1);
    EXPECT_EQ(dc()->getRecordState("5:0"), 1);
    uint8_t decoder[424] = {};
    dc()->setDecoderInfo(decoder);
    EXPECT_EQ(dc()->decoderInfoCount(), 1);
}
