// The exported surface's rules: rights checked in the core (bit 10 for
// accounts, bit 4 for devices), the administrator kept, passwords listed only
// for an account manager, and the stored-data exports' round trips.
#include "KessaClient.h"

#include "StoreTestEnv.h"

#include "api/CCloudClient.h"
#include "api/CPlayWindowInfo.h"
#include "store/CRecordSettingManager.h"

#include <algorithm>
#include <cstring>

#include <QFile>
#include <QSettings>

using namespace kessa;
using namespace storetest;

namespace {

// Describes the caller of an exported function. The rights are a bit mask, and loggedIn tells
// whether the test calls loginAs at all.
struct Account {
    const char* name;
    int kind, type, rights;
    bool loggedIn;
};

// The rights are chosen to part the two bits. 1023 sets bits 0 to 9, so the operator may manage
// devices but not accounts; the manager has the account bit alone and is refused for devices.
// Tests pick the administrator as entry 3, so the order matters.
const Account kAccounts[] = {
    {"none", 0, 1, 0, false},
    {"operator", 0, 1, 1023, true},
    {"manager", 0, 1, 1 << USER_RIGHT_AUTHORITY, true},
    {"admin", 0, 0, USER_RIGHT_ALL, true},
    {"cloud", 1, 1, USER_RIGHT_ALL, true},
};

// Fixed answers in place of the cloud calls, so the tests need no cloud service. The device list
// call returns 0 and leaves its buffer untouched.
int cloudOk(const char*, int, int) { return 1; }
int cloudDevices(char*, const char*, const char*) { return 0; }
int cloudAdd(const CloudAddDevice*, const char*, const char*) { return 1; }
int cloudChange(const CloudDeviceEntry*, const char*, const char*) { return 1; }
int cloudDelete(const char*, const char*, const char*) { return 1; }

class Surface : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The last entry, the update check, stays null here; the update test puts its own function
        // there.
        setCloudClient({&cloudOk, &cloudDevices, &cloudAdd, &cloudChange, &cloudDelete, nullptr});
    }
    void TearDown() override
    {
        setCloudClient({});
        CMessageBroker::UnInstance();
        StoreTest::TearDown();
    }
    // Makes the account the current user directly in the data centre, without a password, then
    // waits up to ten seconds for the loader so that tests find loaded stores.
    void loginAs(const Account& a)
    {
        Kessa_UserInfo u = userRecord(a.name, a.kind);
        u.Type = a.type;
        u.Right = a.rights;
        dc()->setUserFolder(u);
        // Done before the loader starts, since SQLite would create devices.db but not the folder
        // it belongs in.
        QDir().mkpath(userFolder(a.name, a.kind));
        dc()->startLoadThread();
        ASSERT_TRUE(dc()->waitForLoader(10000));
    }
    QString usersDb() const { return app() + "/data/users/users.db"; }
    // What a refused call must leave as it was, read through fresh connections.
    QString stored(const QString& devicesDb) const
    {
        return scalar(usersDb(), "SELECT group_concat(Name || ':' || Password || ':' || Right, ',') FROM Users")
                   .toString() +
               "|" + scalar(devicesDb, "SELECT group_concat(Name || ':' || Password, ',') FROM Devices").toString() +
               "|" + scalar(devicesDb, "SELECT group_concat(Name, ',') FROM Groups").toString();
    }
};

} // namespace

TEST_F(Surface, RightsAreCheckedInTheCore)
{
    // One exported call with the right it needs. The function gets the ids of the device and the
    // group made for that round and ignores those it does not use.
    struct Row {
        const char* what;
        int bit;
        std::function<int(int device, int group)> run;
    };
    const Row rows[] = {
        {"AddUser", USER_RIGHT_AUTHORITY, [](int, int) { return Kessa_Client_AddUser("newcomer", "pw", 3); }},
        {"EditUser", USER_RIGHT_AUTHORITY, [](int, int) { return Kessa_Client_EditUser("other", "other", "pw2", 1); }},
        {"RemoveUser", USER_RIGHT_AUTHORITY, [](int, int) { return Kessa_Client_RemoveUser("other"); }},
        {"AddGroup", USER_RIGHT_DEVICE_MANAGER, [](int, int) { return Kessa_Client_AddGroup("G2"); }},
        {"RemoveGroup", USER_RIGHT_DEVICE_MANAGER, [](int, int g) { return Kessa_Client_RemoveGroup(g); }},
        {"AddDeviceByIP", USER_RIGHT_DEVICE_MANAGER,
         [](int, int) { return Kessa_Client_AddDeviceByIP("10.9.9.9", 34567, "u", "p", 0, "byip", 0); }},
        {"AddDeviceByUUID", USER_RIGHT_DEVICE_MANAGER,
         [](int, int) { return Kessa_Client_AddDeviceByUUID("UUID9", "u", "p", 0, "byuuid", 0); }},
        {"AddDeviceByID", USER_RIGHT_DEVICE_MANAGER,
         [](int, int) { return Kessa_Client_AddDeviceByID("SN9_AA", "u", "p", 0, "byid", 0); }},
        {"EditDevice", USER_RIGHT_DEVICE_MANAGER,
         [](int d, int) {
             // The record needs a name and an address of its own, because the call receives a
             // complete device and not just the changes.
             Kessa_DeviceInfo e;
             Kessa_InitDeviceInfo(&e);
             std::strcpy(e.Name, "renamed");
             std::strcpy(e.Address, "127.0.0.1");
             return Kessa_Client_EditDevice(d, &e);
         }},
        {"EditDeviceByID", USER_RIGHT_DEVICE_MANAGER,
         [](int, int) { return Kessa_Client_EditDeviceByID("SN1", "u2", "p2", "cam2", 0); }},
        {"ExportDevicesDB", USER_RIGHT_DEVICE_MANAGER,
         [this](int, int) { return Kessa_Client_ExportDevicesDB(app()); }},
        {"ImportDevicesDB", USER_RIGHT_DEVICE_MANAGER,
         [this](int, int) { return Kessa_Client_ImportDevicesDB(app()); }},
        {"RemoveDevice", USER_RIGHT_DEVICE_MANAGER, [](int d, int) { return Kessa_Client_RemoveDevice(d); }},
        {"RemoveDeviceByID", USER_RIGHT_DEVICE_MANAGER,
         [](int, int) { return Kessa_Client_RemoveDeviceByID("SN1_AA:BB"); }},
        {"RemoveAllDevice", USER_RIGHT_DEVICE_MANAGER, [](int, int) { return Kessa_Client_RemoveAllDevice(); }},
    };
    // Every account meets every row, 5 times 15, or 75 rounds, and each removes devices, so the
    // time waited for a removal counts many times over.
    CDataCenter::setRemovalWaitMs(200);
    for (const Account& a : kAccounts) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(a.name) + " " + r.what);
            if (a.loggedIn)
                loginAs(a);
            // The user, group and device are made through the data centre, not through the
            // exported calls under test. Each row thus has something to edit or remove.
            dc()->addUser("other", "pw", 3);
            Kessa_DeviceGroupInfo g{};
            std::strcpy(g.Name, "G");
            const int group = dc()->addGroup(&g);
            Kessa_DeviceInfo d = deviceRecord("cam", "127.0.0.1", 0);
            // EditDeviceByID finds the device by this id alone, while RemoveDeviceByID is given id
            // and MAC joined by an underscore, "SN1_AA:BB".
            std::strcpy(d.CloudID, "SN1");
            std::strcpy(d.MAC, "AA:BB");
            const int device = dc()->addDevice(&d);
            // Accounts share users.db, but a logged-in user has a devices.db in a folder of their
            // own; without a login it lies in the application folder.
            const QString devicesDb = (a.loggedIn ? userFolder(a.name, a.kind) : app()) + "/devices.db";
            // Taken after the set-up calls and before the call under test, so a difference can
            // only come from that call.
            const QString before = stored(devicesDb);
            // For the operator, 1023 shifted right by 10 ends in 0 and the account calls are
            // refused; shifted by 4 it ends in 1 and the device calls pass. Without a login all
            // are refused.
            const bool allowed = a.loggedIn && ((a.rights >> r.bit) & 1);
            const int result = r.run(device, group);
            if (allowed) {
                // Only the right is tested here; an allowed call may still fail for another
                // reason.
                EXPECT_NE(result, KESSA_CLIENT_ERROR_NO_POWER);
            } else {
                EXPECT_EQ(result, KESSA_CLIENT_ERROR_NO_POWER);
                // The error code alone would not show a call that changed the data first and
                // refused afterwards.
                EXPECT_EQ(stored(devicesDb), before);
            }
            // Users live in a file that all accounts share, so leftovers would reach the next
            // round. The data is removed while the data centre still exists, and only then are the
            // three instances dropped.
            dc()->removeAllDevices();
            dc()->removeUser("other");
            dc()->removeUser("newcomer");
            CDataCenter::UnInstance();
            CDeviceInfoManager::UnInstance();
            CUserInfoManager::UnInstance();
        }
    }
}

TEST_F(Surface, AdministratorStaysAndPasswordsListOnlyForAccountManagers)
{
    loginAs(kAccounts[3]);
    ASSERT_GT(Kessa_Client_AddUser("op", "secret", 1023), 0);
    ASSERT_NE(dc()->findUser("op"), nullptr);
    // Refused although the caller holds every right: the rule protects the account, whoever asks.
    EXPECT_EQ(Kessa_Client_RemoveUser("admin"), KESSA_CLIENT_ERROR_NO_POWER);
    EXPECT_NE(dc()->findUser("admin"), nullptr);
    // The edit is accepted, but the rights value 0 is not taken over; both the cached record and
    // the stored row keep the full rights.
    EXPECT_GE(Kessa_Client_EditUser("admin", "admin", "newpass", 0), 0);
    EXPECT_EQ(dc()->findUser("admin")->Right, USER_RIGHT_ALL);
    EXPECT_EQ(scalar(usersDb(), "SELECT Right FROM Users WHERE Type = 0").toInt(), USER_RIGHT_ALL);

    // 1023 lacks bit 10 and hides the passwords; the account bit alone, or a mask that contains
    // it, shows them.
    struct Case { int rights; bool shown; } cases[] = {{1023, false}, {1 << USER_RIGHT_AUTHORITY, true}, {0xFFFF, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        Kessa_UserInfo u = userRecord("admin");
        u.Type = 0;
        u.Right = c.rights;
        // Changes only the rights of the current user. No load is started, so the same two
        // accounts are listed in each case.
        dc()->setUserFolder(u);
        Kessa_UserInfo listed;
        int withPassword = 0, users = 0;
        for (int r = Kessa_Client_GetFirstUser(&listed); r == 1; r = Kessa_Client_GetNextUser(&listed)) {
            ++users;
            withPassword += listed.Password[0] != '\0';
        }
        // Without the right both users are still listed; only their password field comes back
        // empty.
        EXPECT_EQ(users, 2);
        EXPECT_EQ(withPassword, c.shown ? 2 : 0);
    }
}

TEST_F(Surface, EditDeviceResults)
{
    loginAs(kAccounts[3]);
    Kessa_DeviceInfo a = deviceRecord("cam a", "127.0.0.1");
    std::strcpy(a.CloudID, "SNA");
    Kessa_DeviceInfo b = deviceRecord("cam b", "127.0.0.2");
    std::strcpy(b.CloudID, "SNB");
    const int ida = dc()->addDevice(&a);
    ASSERT_GT(ida, 0);
    ASSERT_GT(dc()->addDevice(&b), 0);
    // A copy of the first device, so an edit changes nothing but the name.
    Kessa_DeviceInfo e = a;
    std::strcpy(e.Name, "cam c");
    EXPECT_EQ(Kessa_Client_EditDevice(ida, &e), 0);
    // EditDevice gives 0 for success and an error code for an unknown id. EditDeviceByID below
    // differs: 1 for success and 0 when no device has that id.
    EXPECT_EQ(Kessa_Client_EditDevice(9999, &e), KESSA_CLIENT_ERROR_DEVICE_NOTEXIST);
    std::strcpy(e.Name, "cam b");
    EXPECT_LT(Kessa_Client_EditDevice(ida, &e), 0) << "name taken";
    EXPECT_EQ(Kessa_Client_EditDeviceByID("SNA", "u", "p", "cam d", 0), 1);
    // The device edited through its cloud id is the one known by this number, so both calls reach
    // the same record.
    EXPECT_STREQ(dc()->getDeviceInfo(ida)->Name, "cam d");
    EXPECT_EQ(Kessa_Client_EditDeviceByID("NOSUCH", "u", "p", "x", 0), 0);
    EXPECT_LT(Kessa_Client_EditDeviceByID("SNA", "u", "p", "cam b", 0), 0) << "name taken";
    // A user name of 64 characters is refused with -1 before the name "x" can be stored.
    EXPECT_EQ(Kessa_Client_EditDeviceByID("SNA", std::string(64, 'u').c_str(), "p", "x", 0), -1);
}

// The sections run in one login and build on each other: the windows set playing for the view
// project also supply the device for the alarm settings further down.
TEST_F(Surface, StoredDataRoundTrips)
{
    loginAs(kAccounts[3]);
    // Tours.
    Kessa_ProjectInfo tour{};
    std::strcpy(tour.Name, "tour");
    tour.StayTime = 5;
    EXPECT_EQ(Kessa_Client_AppendTourProject(&tour), 1);
    EXPECT_EQ(Kessa_Client_GetTourProjectsCount(), 1);
    Kessa_ProjectInfo got{};
    ASSERT_EQ(Kessa_Client_GetFirstTourProject(&got), 1);
    EXPECT_STREQ(got.Name, "tour");
    // The walk ends with -2 and a null record gives -1, while a lookup by an index that does not
    // exist gives 0.
    EXPECT_EQ(Kessa_Client_GetNextTourProject(&got), -2);
    EXPECT_EQ(Kessa_Client_GetFirstTourProject(nullptr), -1);
    const int index = got.TourIndex;
    got.StayTime = 9;
    EXPECT_EQ(Kessa_Client_EditTourProject(index, &got), 1);
    Kessa_ProjectInfo again{};
    EXPECT_EQ(Kessa_Client_GetTourProject(index, &again), 1);
    EXPECT_EQ(again.StayTime, 9);
    EXPECT_EQ(Kessa_Client_GetTourProject(index + 100, &again), 0);
    EXPECT_EQ(Kessa_Client_RemoveTourProject(index), 1);
    EXPECT_EQ(Kessa_Client_GetTourProjectsCount(), 0);

    // Window schedules.
    Kessa_WindowRecordSchedule schedule{};
    // No schedule has been set for window 7 yet, so there is nothing to return.
    EXPECT_EQ(Kessa_Client_GetCalendo(7, &schedule), -1);
    schedule.Wnd = 7;
    schedule.Enable = 1;
    schedule.Begin = 60;
    schedule.End = 120;
    EXPECT_EQ(Kessa_Client_SetCalendo(&schedule), 1);
    Kessa_WindowRecordSchedule back{};
    EXPECT_EQ(Kessa_Client_GetCalendo(7, &back), 1);
    EXPECT_EQ(back.Begin, 60);
    EXPECT_EQ(back.End, 120);
    // Window numbers end at 255, so 256 is the first one refused.
    schedule.Wnd = 256;
    EXPECT_EQ(Kessa_Client_SetCalendo(&schedule), -1);

    // Views: two of four windows playing.
    CMessageBroker* broker = CMessageBroker::Instance();
    // Windows 0 and 2 play devices 10 and 12 on channels 0 and 2; windows 1 and 3 stay idle and
    // must come out as not valid.
    for (int w : {0, 2}) {
        broker->getWindow(w)->setPlayStatus(1);
        broker->getWindow(w)->setDeviceId(10 + w);
        broker->getWindow(w)->setChannel(w);
    }
    const int view = Kessa_Client_CreateViewProject("four", 0, 4);
    ASSERT_GT(view, 0);
    Kessa_ViewProjectInfo v{};
    ASSERT_EQ(Kessa_Client_GetViewProject(view, &v), 1);
    EXPECT_EQ(v.WindowMode, 4);
    EXPECT_EQ(v.windows[0].isValid, 1);
    EXPECT_EQ(v.windows[0].DeviceID, 10);
    EXPECT_EQ(v.windows[1].isValid, 0);
    EXPECT_EQ(v.windows[2].isValid, 1);
    EXPECT_EQ(v.windows[2].Channel, 2);
    // The codes tell the causes apart: -1 for a range that is refused, such as 65 windows when a
    // project holds 64; -23 for a range in which no window plays; -33 for a name already in use.
    EXPECT_EQ(Kessa_Client_CreateViewProject("x", 490, 10), -1);
    EXPECT_EQ(Kessa_Client_CreateViewProject("x", 0, 65), -1);
    EXPECT_EQ(Kessa_Client_CreateViewProject("x", 0, 0), -23);
    EXPECT_EQ(Kessa_Client_CreateViewProject("x", 4, 4), -23);
    EXPECT_EQ(Kessa_Client_CreateViewProject("x", 300, 10), -23) << "no live record above 255";
    EXPECT_EQ(Kessa_Client_CreateViewProject("four", 0, 4), -33);
    Kessa_ViewProjectInfo first{};
    EXPECT_EQ(Kessa_Client_GetFirstViewProject(&first), 1);
    // A single view was stored, since none of the refused calls left one behind.
    EXPECT_EQ(Kessa_Client_GetNextViewProject(&first), -2);
    EXPECT_EQ(Kessa_Client_RemoveViewProject(view), 1);
    EXPECT_EQ(Kessa_Client_GetViewProject(view, &v), 0);

    // Record plans: the 36-slot listing.
    Kessa_CalendoDeviceInfo planSlots[36];
    EXPECT_GE(Kessa_Client_GetAllCalendoDevices(planSlots, 0), 0);
    EXPECT_EQ(Kessa_Client_GetAllCalendoDevices(nullptr, 0), -1);

    // Recording settings reach the file's four keys.
    Kessa_RecordSettings rs;
    rs.leaveSpace = 700;
    rs.packageTime = 15;
    rs.isCover = true;
    rs.disks = {"/d1", "/d2"};
    EXPECT_EQ(Kessa_Client_SetRecordSettings(&rs), 1);
    Kessa_RecordSettings rback;
    EXPECT_EQ(Kessa_Client_GetRecordSettings(&rback), 1);
    EXPECT_EQ(rback.leaveSpace, 700);
    EXPECT_EQ(rback.disks.size(), 2u);
    EXPECT_EQ(Kessa_Client_GetRecordSettings(nullptr), 0);
    {
        // Opens the file itself, so the key names and the stored values are checked apart from the
        // exported getter.
        QSettings file(userFolder("admin") + "/config.ini", QSettings::IniFormat);
        EXPECT_EQ(file.value("Record/LeaveSpace").toInt(), 700);
        EXPECT_EQ(file.value("Record/PackageTime").toInt(), 15);
        EXPECT_TRUE(file.value("Record/IsCover").toBool());
        EXPECT_EQ(file.value("Record/Disks").toStringList(), QStringList({"/d1", "/d2"}));
    }

    // Alarm settings of a window with a channel, and of one without.
    Kessa_AlarmSettingInfo alarm;
    alarm.entries[3].Enable = 1;
    alarm.entries[3].SoundFile = "/s.wav";
    EXPECT_EQ(Kessa_Client_SetAlarmSettings(2, &alarm), 1);
    // The call fills in the device that the window is playing, here 10 + 2 = 12.
    EXPECT_EQ(alarm.deviceId, 12);
    Kessa_AlarmSettingInfo aback;
    EXPECT_EQ(Kessa_Client_GetAlarmSettings(2, &aback), 1);
    EXPECT_EQ(aback.entries[3].Enable, 1);
    EXPECT_EQ(aback.entries[3].SoundFile, "/s.wav");
    Kessa_AlarmSettingInfo none;
    // Window 5 plays nothing, which gives -1 and leaves the device at 0. A null record gives -2
    // for the same window, so the argument is looked at first.
    EXPECT_EQ(Kessa_Client_GetAlarmSettings(5, &none), -1);
    EXPECT_EQ(none.deviceId, 0);
    EXPECT_EQ(Kessa_Client_GetAlarmSettings(5, nullptr), -2);
    EXPECT_EQ(Kessa_Client_GetAlarmSettings(999, &none), -2);

    // Folders: terminated, or empty and -1.
    EXPECT_EQ(Kessa_Client_SetCapturePath("/captures/here"), 1);
    // Filled with letters, so that a terminator written by the failing call can be seen. The
    // folder has 14 characters and needs 15 bytes, but only 5 are offered.
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(Kessa_Client_GetCapturePath(small, sizeof small), -1);
    EXPECT_EQ(small[0], '\0');
    char big[64];
    EXPECT_EQ(Kessa_Client_GetCapturePath(big, sizeof big), 1);
    EXPECT_STREQ(big, "/captures/here");
    EXPECT_EQ(Kessa_Client_GetDownloadPath(small, sizeof small), -1);
    char path[KESSA_RECORD_PATH_LENGTH + 1];
    std::memset(path, 'r', sizeof path);
    path[0] = '/';
    // Makes a folder of 259 characters, the longest accepted; the second argument 1 stores it and
    // 0 reads it back.
    path[259] = '\0';
    EXPECT_EQ(Kessa_Client_RecordPath(path, 1), 1);
    char read[KESSA_RECORD_PATH_LENGTH];
    EXPECT_EQ(Kessa_Client_RecordPath(read, 0), 1);
    EXPECT_EQ(std::strlen(read), 259u);
    // One character more, 260 in all. The store must refuse it and not cut it, so the read below
    // still finds the earlier folder.
    path[259] = 'r';
    path[260] = '\0';
    EXPECT_EQ(Kessa_Client_RecordPath(path, 1), -1);
    EXPECT_EQ(Kessa_Client_RecordPath(read, 0), 1);
    EXPECT_EQ(std::strlen(read), 259u) << "the refused folder was not stored";
    EXPECT_EQ(Kessa_Client_RecordPath(nullptr, 0), 0);
    // Persisted: a new data centre reads the capture folder back.
    CDataCenter::UnInstance();
    loginAs(kAccounts[3]);
    EXPECT_EQ(Kessa_Client_GetCapturePath(big, sizeof big), 1);
    EXPECT_STREQ(big, "/captures/here");

    // LAN cache by its exact key.
    Kessa_LanDeviceInfo lan{};
    std::strcpy(lan.CloudID, "LANSN");
    std::strcpy(lan.MAC, "00:11:22:33:44:55");
    dc()->setLanDeviceInfo("LANSN", lan);
    Kessa_LanDeviceInfo lback{};
    EXPECT_EQ(Kessa_Client_GetLanDeviceInfo("LANSN", &lback), 1);
    EXPECT_STREQ(lback.MAC, "00:11:22:33:44:55");
    EXPECT_EQ(Kessa_Client_GetLanDeviceInfo("UNKNOWN", &lback), 0);
    EXPECT_EQ(Kessa_Client_GetLanDeviceInfo("LANSN", nullptr), -1);

    // Device list export, then import.
    Kessa_DeviceInfo d = deviceRecord("exported", "127.0.0.1");
    ASSERT_GT(dc()->addDevice(&d), 0);
    EXPECT_EQ(Kessa_Client_ExportDevicesDB(app()), 0);
    EXPECT_TRUE(QFile::exists(app() + "/devices.backup"));
    // Empties the list first, so the device found at the end must have come back through the
    // import.
    EXPECT_TRUE(dc()->removeAllDevices());
    EXPECT_GE(Kessa_Client_ImportDevicesDB(app()), 0);
    EXPECT_EQ(scalar(userFolder("admin") + "/devices.db", "SELECT COUNT(*) FROM Devices WHERE Name = 'exported'").toInt(), 1);
}

namespace {

// Answers the update check. The members are static because the client table takes a plain function
// pointer, which cannot carry an object; a test sets the answer and address before each call.
struct FakeUpdate {
    static inline int result = 1;
    static inline std::string url;
    static int run(CloudUpdateAnswer* answer, const char*, int)
    {
        answer->result = result;
        std::memset(answer->version, 'v', sizeof answer->version);  // no terminator of its own
        // Padded with zeros, and no terminator when the address fills the field.
        std::memset(answer->url, 0, sizeof answer->url);
        // Copies no more than the field holds; a shorter address is followed by the zeros written
        // just above.
        std::memcpy(answer->url, url.data(), std::min(url.size(), sizeof answer->url));
        std::memset(answer->notes, 'n', sizeof answer->notes);
        return result < 0 ? -1 : 0;
    }
};

} // namespace

TEST_F(Surface, UpdateCheckPassesOnlyTrustedAddresses)
{
    // The temporary settings object is destroyed at the end of this statement, which writes the
    // file before the first check reads it.
    QSettings(app() + "/config.ini", QSettings::IniFormat).setValue("Cloud/UpdateServer", "updates.example.org");
    setCloudClient({&cloudOk, &cloudDevices, &cloudAdd, &cloudChange, &cloudDelete, &FakeUpdate::run});
    // An address passes only with https and the configured host; a wrong scheme or host turns the
    // answer 2 into 0. A negative answer such as -5 becomes -1 even when the address itself would
    // pass.
    struct Case { std::string url; int answer; int result; bool copied; } cases[] = {
        {"https://updates.example.org/pkg.bin", 2, 2, true},
        {"http://updates.example.org/pkg.bin", 2, 0, false},
        {"https://elsewhere.example.net/pkg.bin", 2, 0, false},
        {"https://updates.example.org/pkg.bin", -5, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        FakeUpdate::url = c.url;
        FakeUpdate::result = c.answer;
        // The fill byte and the version passed in are remembered in a copy, so a refused answer
        // can be shown to have changed no byte of the buffer.
        std::vector<char> buffer(KESSA_UPDATE_BUFFER_SIZE, 'z');
        std::strcpy(buffer.data(), "1.0");
        const std::vector<char> handed = buffer;
        EXPECT_EQ(Kessa_Client_CheckAppUpdate(buffer.data()), c.result);
        if (c.copied) {
            // The answer's version and notes come without a terminator, so these lengths show that
            // the call adds one itself: 31 and 1023 characters, each followed by a zero.
            EXPECT_EQ(std::strlen(buffer.data()), 31u);
            EXPECT_STREQ(buffer.data() + KESSA_UPDATE_URL_OFFSET, c.url.c_str());
            EXPECT_EQ(std::strlen(buffer.data() + KESSA_UPDATE_NOTES_OFFSET), 1023u);
        } else {
            EXPECT_EQ(buffer, handed);
        }
    }
    EXPECT_EQ(Kessa_Client_CheckAppUpdate(nullptr), -1);
}

TEST_F(Surface, AddressCorrectionSwitchSetsTheRouterAndTheDataCentre)
{
    loginAs(kAccounts[3]);
    // Before the broker's router exists the call returns 0 and the data centre's switch stays off,
    // so the two cannot disagree.
    EXPECT_EQ(Kessa_Client_EnableAutoModDeviceIP(1), 0) << "no router";
    EXPECT_EQ(dc()->getAutoModifyIP(), 0);
    ASSERT_NE(CMessageBroker::Instance()->getRouter(), nullptr);
    EXPECT_EQ(Kessa_Client_EnableAutoModDeviceIP(1), 1);
    EXPECT_EQ(dc()->getAutoModifyIP(), 1);
    // Returns 1 for switching off as well: the result tells that the switch was set, not which way
    // it stands.
    EXPECT_EQ(Kessa_Client_EnableAutoModDeviceIP(0), 1);
    EXPECT_EQ(dc()->getAutoModifyIP(), 0);
}
