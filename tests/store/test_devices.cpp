// The devices-and-groups store, and the data centre's add, edit and remove rules.
#include "StoreTestEnv.h"

#include "KessaClient.h"
#include "KessaResult.h"
#include "store/PasswordCipher.h"

#include <QFile>

#include <functional>

using namespace kessa;
using namespace storetest;

namespace {

// Runs the data centre and its device store against a real devices.db in the admin's folder, while
// a substitute engine counts the calls made to it and gives the answers a test has set. A test
// usually adds devices through the data centre, then compares three things: the returned code, the
// cached record, and the rows that scalar reads straight from the file. Setting a non-zero
// LoginHandle on a cached record makes the device count as logged in, so its removal goes through
// the engine. Changes to the engine's answer fields stay in force for the calls that follow, so
// they must be set before the call they concern.
class Devices : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A device manager: the device exports refuse everyone else.
        login("admin", 0, true, USER_RIGHT_ALL);
    }
    QString devicesDb() const { return userFolder("admin") + "/devices.db"; }
    CDeviceInfoManager* store() { return CDeviceInfoManager::Instance(); }
    // The record starts zeroed and strcpy does not check the length, so the name has to fit in
    // Name. Returns the new group's ID, or a negative value when the group is refused.
    int addGroup(const char* name)
    {
        Kessa_DeviceGroupInfo g{};
        std::strcpy(g.Name, name);
        return dc()->addGroup(&g);
    }
    // Returns the new device's ID, which is above zero, or a negative error code. The record is
    // local, so the return value is the one way for a test to learn the ID.
    int add(const char* name, const char* address, int group = 0, const char* password = "pw")
    {
        Kessa_DeviceInfo d = deviceRecord(name, address, group, password);
        return dc()->addDevice(&d);
    }
    // Reopen everything from the files, as a new run does.
    void restart()
    {
        // With both singletons gone, whatever is found after the login must have come from the
        // files and not from a surviving cache. The data centre goes first because it works
        // through the store.
        CDataCenter::UnInstance();
        CDeviceInfoManager::UnInstance();
        login("admin", 0, true, USER_RIGHT_ALL);
    }
};

} // namespace

TEST_F(Devices, FreshFileHasOnlyTheDefaultGroup)
{
    EXPECT_TRUE(QFile::exists(devicesDb()));
    // The group count covers the default group held in memory, so one group here goes together
    // with zero rows in the Groups table below.
    ASSERT_EQ(store()->groupCount(), 1);
    EXPECT_STREQ(store()->getGroup(0)->Name, "Default Group");
    EXPECT_EQ(store()->deviceCount(), 0);
    EXPECT_EQ(dc()->getFirstDevice(), nullptr);
    EXPECT_EQ(scalar(devicesDb(), "SELECT COUNT(*) FROM Groups").toInt(), 0) << "the default group is never stored";
}

TEST_F(Devices, RoundTripWithEncipheredPasswordsSurvivesReopen)
{
    const int group = addGroup("Floor 1");
    // ID 0 belongs to the default group, so the first stored group gets 1.
    EXPECT_EQ(group, 1);
    // The temporary QByteArray lives only until the end of this statement, so the record has to
    // hold its own copy of the 40 characters.
    Kessa_DeviceInfo d = deviceRecord("gate", "127.0.0.5", group, QByteArray(40, 's').constData());
    std::strcpy(d.MAC, "00:11:22:33:44:55");
    std::strcpy(d.CloudID, "SERIAL01");
    d.Port = 4000;
    d.AnalogChan = 4;
    d.DigitalChan = 8;
    d.AlarmChan = 2;
    d.AlarmInputChan = 3;
    d.LoginType = 2;
    d.Vendor = 1;
    d.DeviceType = 5;
    const int id = dc()->addDevice(&d);
    ASSERT_GT(id, 0);
    // addDevice also writes the new ID into the caller's record.
    EXPECT_EQ(d.ID, id);
    // The single use is the cache's own. getDevice and getDeviceInfo do not add to it;
    // acquireDevice does.
    EXPECT_EQ(store()->getDevice(id)->UseCount, 1);

    // Read past the store to see the column as it is on disk. It must differ from the clear text,
    // and upper-casing must leave it unchanged, so it holds no lower-case letter.
    const QString stored = scalar(devicesDb(), "SELECT Password FROM Devices").toString();
    EXPECT_NE(stored, QString(QByteArray(40, 's')));
    EXPECT_EQ(stored, stored.toUpper());

    restart();
    // The whole core reads the one cached record.
    Kessa_DeviceInfo* back = dc()->getDeviceInfo(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back, store()->getDevice(id));
    EXPECT_STREQ(back->Name, "gate");
    EXPECT_STREQ(back->Address, "127.0.0.5");
    EXPECT_EQ(QByteArray(back->Password), QByteArray(40, 's')) << "longer than 32 bytes, deciphered whole";
    EXPECT_STREQ(back->MAC, "00:11:22:33:44:55");
    EXPECT_STREQ(back->CloudID, "SERIAL01");
    EXPECT_STREQ(back->UserName, "admin");
    EXPECT_EQ(back->GroupID, group);
    EXPECT_EQ(back->Port, 4000);
    EXPECT_EQ(back->AnalogChan, 4);
    EXPECT_EQ(back->DigitalChan, 8);
    EXPECT_EQ(back->AlarmChan, 2);
    EXPECT_EQ(back->AlarmInputChan, 3);
    EXPECT_EQ(back->LoginType, 2);
    EXPECT_EQ(back->Vendor, 1);
    EXPECT_EQ(back->DeviceType, 5);
    // A record read from the file starts like a newly added one, with the cache as its one holder.
    EXPECT_EQ(back->UseCount, 1);
    ASSERT_NE(dc()->getGroupInfo(group), nullptr);
    EXPECT_STREQ(dc()->getGroupInfo(group)->Name, "Floor 1");
}

TEST_F(Devices, AddChecks)
{
    const int group = addGroup("G");
    ASSERT_GT(add("taken", "127.0.0.1"), 0);
    // Every byte of Name gets filled, which leaves no terminating zero, so the record has to be
    // refused and not treated as holding a valid string.
    Kessa_DeviceInfo unterminated = deviceRecord("x", "127.0.0.9");
    std::memset(unterminated.Name, 'n', sizeof unterminated.Name);

    // The rows run in order against one store, so an accepted row is already there for the rows
    // after it. A result of 1 stands for any valid ID.
    struct { const char* name; const char* address; int group; int result; } cases[] = {
        {"taken", "127.0.0.2", 0, KESSA_CLIENT_ERROR_DEVICE_NAMEHASEXIST},
        {"taken", "127.0.0.1", 0, KESSA_CLIENT_ERROR_DEVICE_NAMEHASEXIST},  // name wins over address
        {"other", "127.0.0.1", 0, KESSA_CLIENT_ERROR_DEVICE_IPHASEXIST},
        {"other", "127.0.0.2", 77, KESSA_CLIENT_ERROR_GROUP_NOTEXIST},
        {"cloud1", "", 0, 1},                                                // no address: not compared
        {"cloud2", "", 0, 1},
        {"grouped", "127.0.0.3", group, 1},
    };
    for (const auto& c : cases) {
        Kessa_DeviceInfo d = deviceRecord(c.name, c.address, c.group);
        const int result = dc()->addDevice(&d);
        // The exact ID depends on how many devices were added before, so positive results are
        // folded to 1, while error codes are compared as they are.
        EXPECT_EQ(result > 0 ? 1 : result, c.result) << c.name << " " << c.address;
        // For these two results the caller's record must also come back with ID -1, so that it
        // cannot be taken for a stored device.
        if (c.result == -12 || c.result == -13) {
            EXPECT_EQ(d.ID, -1);
        }
    }
    EXPECT_EQ(dc()->addDevice(nullptr), KESSA_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(dc()->addDevice(&unterminated), KESSA_CLIENT_ERROR_INVALID_PARAM);
    // The four are taken, cloud1, cloud2 and grouped; none of the refused records left anything
    // behind.
    EXPECT_EQ(store()->deviceCount(), 4);

    // A new device is pinged and handed to the engine, and gets a window.
    const int id = add("new", "127.0.0.4");
    EXPECT_EQ(engine.calls("reachable", id), 1);
    EXPECT_EQ(engine.calls("window", id), 1);
    // From here the substitute ping fails, so the next add must report the device as unreachable
    // where the previous one was reported reachable.
    engine.pingAnswer = false;
    const int quiet = add("quiet", "127.0.0.6");
    EXPECT_EQ(engine.calls("unreachable", quiet), 1);
}

TEST_F(Devices, ThousandDeviceLimit)
{
    engine.pingAnswer = false;
    for (int i = 0; i < 999; ++i)
        ASSERT_GT(add(qPrintable(QString("d%1").arg(i)), qPrintable(QString("10.0.%1.%2").arg(i / 250).arg(i % 250))), 0);
    EXPECT_GT(add("d999", "10.9.9.9"), 0) << "the 1,000th is accepted";
    EXPECT_EQ(add("d1000", "10.9.9.10"), KESSA_CLIENT_ERROR_DEVICE_LIMIT);
    EXPECT_EQ(add("d0", "10.0.0.0"), KESSA_CLIENT_ERROR_DEVICE_LIMIT) << "the limit comes before every other check";
    EXPECT_EQ(dc()->getDeviceCount(), 1000);
}

TEST_F(Devices, EditChecks)
{
    const int a = add("a", "127.0.0.1");
    const int b = add("b", "127.0.0.2");
    Kessa_DeviceInfo edit;
    // copyDeviceInfo fills a separate record, so changing edit does not touch the cache until
    // editDevice accepts it.
    ASSERT_TRUE(dc()->copyDeviceInfo(a, &edit));

    std::strcpy(edit.Name, "b");
    EXPECT_EQ(dc()->editDevice(a, &edit), -1) << "name of another device";
    // An unused name leaves the unknown ID as the one reason to refuse the next call.
    std::strcpy(edit.Name, "fresh");
    EXPECT_EQ(dc()->editDevice(999, &edit), KESSA_CLIENT_ERROR_DEVICE_NOTEXIST);
    std::strcpy(edit.Name, "a");
    EXPECT_EQ(dc()->editDevice(a, nullptr), KESSA_CLIENT_ERROR_INVALID_PARAM);

    // field change -> whether the device logs in again
    struct { const char* what; std::function<void(Kessa_DeviceInfo&)> change; bool relogin; } cases[] = {
        {"name", [](Kessa_DeviceInfo& d) { std::strcpy(d.Name, "renamed"); }, false},
        {"group", [](Kessa_DeviceInfo& d) { d.GroupID = 0; d.AnalogChan = 9; }, false},
        {"port", [](Kessa_DeviceInfo& d) { d.Port = 1234; }, true},
        {"address", [](Kessa_DeviceInfo& d) { std::strcpy(d.Address, "127.0.0.9"); }, true},
        {"password", [](Kessa_DeviceInfo& d) { std::strcpy(d.Password, "new"); }, true},
        {"user", [](Kessa_DeviceInfo& d) { std::strcpy(d.UserName, "root"); }, true},
        {"login kind", [](Kessa_DeviceInfo& d) { d.LoginType = 4; }, true},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case means an edit differs from the stored record only by that
        // case's change. The address case, for example, already carries port 1234 from the case
        // before it, so its login is due to the address alone.
        ASSERT_TRUE(dc()->copyDeviceInfo(a, &edit));
        c.change(edit);
        // The counters keep growing through the loop, so each case compares the difference. An
        // accepted edit must raise exactly one change event, whether or not it causes a new login.
        const int relogins = engine.calls("relogin", a);
        const int events = EventRecorder::get().count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_INFO_CHANGED);
        EXPECT_EQ(dc()->editDevice(a, &edit), 0) << c.what;
        EXPECT_EQ(engine.calls("relogin", a) - relogins, c.relogin ? 1 : 0) << c.what;
        EXPECT_EQ(EventRecorder::get().count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_INFO_CHANGED) - events, 1) << c.what;
    }
    EXPECT_STREQ(dc()->getDeviceInfo(a)->Password, "new");
    // Device b still has the port it was added with, so none of the edits of a reached it.
    EXPECT_EQ(dc()->getDeviceInfo(b)->Port, 34567);

    // An edit does not overwrite what the login module keeps.
    dc()->getDeviceInfo(a)->LoginHandle = 42;
    ASSERT_TRUE(dc()->copyDeviceInfo(a, &edit));
    edit.LoginHandle = 0;
    EXPECT_EQ(dc()->editDevice(a, &edit), 0);
    EXPECT_EQ(dc()->getDeviceInfo(a)->LoginHandle, 42);
}

TEST_F(Devices, RemoveChecks)
{
    const int offline = add("offline", "127.0.0.1");
    const int online = add("online", "127.0.0.2");
    const int failing = add("failing", "127.0.0.3");
    // The handles split the three devices over the two ways of removal: offline keeps no handle
    // and skips the engine, the other two have to be logged out first.
    dc()->getDeviceInfo(online)->LoginHandle = 7;
    dc()->getDeviceInfo(failing)->LoginHandle = 8;
    // Gives the device a status other than 0, so that the 0 read after its removal shows that the
    // status was dropped with it.
    dc()->setDeviceStatus(online, 2);

    EXPECT_EQ(dc()->removeDevice(999), KESSA_CLIENT_ERROR_DEVICE_NOTEXIST);
    EXPECT_EQ(dc()->removeDevice(offline), 0);
    EXPECT_EQ(engine.calls("close", offline), 0) << "a device that is not logged in is forgotten at once";
    EXPECT_EQ(dc()->getDeviceInfo(offline), nullptr);

    EXPECT_EQ(dc()->removeDevice(online), 0);
    EXPECT_EQ(engine.calls("close", online), 1);
    EXPECT_EQ(dc()->getDeviceInfo(online), nullptr);
    EXPECT_EQ(dc()->getDeviceStatus(online), 0);

    // The engine now answers the logout with -3, and removeDevice must hand that value on to its
    // caller.
    engine.removalAnswer = -3;
    EXPECT_EQ(dc()->removeDevice(failing), -3);
    EXPECT_NE(dc()->getDeviceInfo(failing), nullptr) << "a failed logout keeps the device";

    // Three devices were added and two removed; the remaining row is the one whose logout failed.
    EXPECT_EQ(scalar(devicesDb(), "SELECT COUNT(*) FROM Devices").toInt(), 1);
}

TEST_F(Devices, RemovalTimesOutAndKeepsTheDevice)
{
    // Shortens the wait for the engine's answer, because the first removal below has to run into
    // the limit.
    CDataCenter::setRemovalWaitMs(50);
    const int id = add("stuck", "127.0.0.1");
    dc()->getDeviceInfo(id)->LoginHandle = 3;
    engine.answerRemoval = false;
    // No answer arrives within 50 ms, so the removal gives up and leaves the device cached, which
    // lets the caller try again.
    EXPECT_EQ(dc()->removeDevice(id), KESSA_CLIENT_ERROR_TIMEOUT);
    EXPECT_NE(dc()->getDeviceInfo(id), nullptr);
    // A late answer does not confuse the next removal.
    dc()->finishRemoval(id, 0);
    // The answer posted above came while no removal was waiting, so this second removal must wait
    // for and use an answer of its own.
    engine.answerRemoval = true;
    EXPECT_EQ(dc()->removeDevice(id), 0);
    EXPECT_EQ(dc()->getDeviceInfo(id), nullptr);
}

// An answer counts only if it names the device being removed. In the first case the removal of A
// times out, then the removal of B receives an answer for A: B must ignore it, time out too and
// stay listed. In the second case B gets its own answer and goes.
TEST_F(Devices, RemovalTakesOnlyTheLogoutOfItsOwnDevice)
{
    CDataCenter::setRemovalWaitMs(100);
    struct Case
    {
        const char* name;
        bool answerIsEarlier;  // the answer names the earlier, timed-out removal's device
        int result;
        bool removed;
    };
    const Case cases[] = {
        {"late answer of the earlier removal", true, KESSA_CLIENT_ERROR_TIMEOUT, false},
        {"its own answer", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int earlier = add("A", "127.0.0.1"), next = add("B", "127.0.0.2");
        ASSERT_GT(earlier, 0);
        ASSERT_GT(next, 0);
        dc()->getDeviceInfo(earlier)->LoginHandle = 11;
        dc()->getDeviceInfo(next)->LoginHandle = 12;
        // Leaves A's removal abandoned without an answer, which is the state that a late answer
        // would come from.
        engine.answerRemoval = false;
        ASSERT_EQ(dc()->removeDevice(earlier), KESSA_CLIENT_ERROR_TIMEOUT);

        engine.answerRemoval = true;
        // A value of -1 makes the engine answer for the device it was asked about; an ID makes it
        // name that device instead.
        engine.answerFor = c.answerIsEarlier ? earlier : -1;
        EXPECT_EQ(dc()->removeDevice(next), c.result);
        EXPECT_EQ(dc()->getDeviceInfo(next) == nullptr, c.removed);
        EXPECT_NE(dc()->getDeviceInfo(earlier), nullptr);
        engine.answerFor = -1;
        // The next case adds A and B again and would be refused if their names or addresses were
        // still in use. In the second case B is already gone, so the call also has to accept an ID
        // with no device.
        for (int id : {earlier, next})
            dc()->removeDeviceState(id);
    }
}

TEST_F(Devices, FailedDeleteKeepsTheRecordAndIsReported)
{
    struct Case
    {
        const char* name;
        int loginHandle;
        std::function<int(int device, int group)> remove;  // through the export
        // What the export returns while deleting is refused, and what it returns afterwards. The
        // meaning of 0 depends on the export: for RemoveDevice it is success and -3 a failure,
        // while the other exports return 1 for success and 0 for failure.
        int failed, done;
    };
    const Case cases[] = {
        {"RemoveDevice", 0, [](int d, int) { return Kessa_Client_RemoveDevice(d); }, -3, 0},
        {"RemoveDevice, logged in", 5, [](int d, int) { return Kessa_Client_RemoveDevice(d); }, -3, 0},
        {"RemoveDeviceByID", 0, [](int, int) { return Kessa_Client_RemoveDeviceByID("SN1_AA:BB"); }, 0, 1},
        {"RemoveAllDevice", 0, [](int, int) { return Kessa_Client_RemoveAllDevice(); }, 0, 1},
        {"RemoveGroup", 0, [](int, int g) { return Kessa_Client_RemoveGroup(g); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int group = addGroup("G");
        Kessa_DeviceInfo d = deviceRecord("cam", "127.0.0.1", group);
        // CloudID and MAC joined by an underscore give SN1_AA:BB, the text with which the
        // RemoveDeviceByID case finds this device.
        std::strcpy(d.CloudID, "SN1");
        std::strcpy(d.MAC, "AA:BB");
        const int id = dc()->addDevice(&d);
        ASSERT_GT(id, 0);
        ASSERT_GT(group, 0);
        // With handle 5 the logout succeeds first and only the delete fails, so even a device that
        // was logged out must stay listed.
        dc()->getDeviceInfo(id)->LoginHandle = c.loginHandle;
        // Every DELETE fails, as on a busy or read-only file.
        ASSERT_TRUE(execute(devicesDb(), {"CREATE TRIGGER keepDevices BEFORE DELETE ON Devices "
                                          "BEGIN SELECT RAISE(ABORT, 'kept'); END",
                                          "CREATE TRIGGER keepGroups BEFORE DELETE ON Groups "
                                          "BEGIN SELECT RAISE(ABORT, 'kept'); END"}));
        // RAISE(ABORT) makes the DELETE fail and undoes its changes, so cache and tables must
        // still agree: one device and one group in both.
        EXPECT_EQ(c.remove(id, group), c.failed);
        EXPECT_NE(dc()->getDeviceInfo(id), nullptr) << "listed as long as it is stored";
        EXPECT_NE(dc()->getGroupInfo(group), nullptr);
        EXPECT_EQ(scalar(devicesDb(), "SELECT COUNT(*) FROM Devices").toInt(), 1);
        EXPECT_EQ(scalar(devicesDb(), "SELECT COUNT(*) FROM Groups").toInt(), 1);

        ASSERT_TRUE(execute(devicesDb(), {"DROP TRIGGER keepDevices", "DROP TRIGGER keepGroups"}));
        EXPECT_EQ(c.remove(id, group), c.done);
        // In several cases the device has gone by now, so removing all devices has to succeed on
        // an empty store as well.
        EXPECT_TRUE(dc()->removeAllDevices());
        // The result is not checked because the RemoveGroup case has already removed the group,
        // and removing an unknown group returns false.
        dc()->removeGroup(group);
        EXPECT_EQ(scalar(devicesDb(), "SELECT COUNT(*) FROM Devices").toInt(), 0);
        EXPECT_EQ(scalar(devicesDb(), "SELECT COUNT(*) FROM Groups").toInt(), 0);
    }
}

TEST_F(Devices, RemoveBySerialAndAll)
{
    Kessa_DeviceInfo d = deviceRecord("cam", "");
    std::strcpy(d.CloudID, "SN1");
    std::strcpy(d.MAC, "AA:BB");
    ASSERT_GT(dc()->addDevice(&d), 0);
    ASSERT_GT(add("other", "127.0.0.2"), 0);
    // Both halves must be present and match: a serial alone, an empty half or a different MAC must
    // leave the device in place.
    for (const char* text : {"SN1", "SN1_", "_AA:BB", "SN1_AA:CC"})
        EXPECT_FALSE(dc()->removeDeviceBySerial(text)) << text;
    EXPECT_TRUE(dc()->removeDeviceBySerial("SN1_AA:BB"));
    EXPECT_EQ(dc()->getDeviceCount(), 1);
    EXPECT_TRUE(dc()->removeAllDevices());
    EXPECT_EQ(dc()->getDeviceCount(), 0);
}

TEST_F(Devices, ForgettingKeepsOtherDevicesChannelStates)
{
    const int one = add("one", "127.0.0.1");
    // The keys and IDs below are written out for device 1, so the test makes sense only if the
    // first device gets that ID.
    ASSERT_EQ(one, 1);
    // The other IDs begin with the digit 1 too. Forgetting device 1 must therefore match the key
    // up to the colon: "1:" fits "1:0" but not "10:0" or "199:2".
    for (int dev : {1, 10, 19, 100, 199})
        for (int ch = 0; ch < 3; ++ch)
            dc()->setChannelOpenState(CDataCenter::channelKey(dev, ch), dev, ch);
    dc()->setDeviceStatus(1, 2);
    uint8_t ability[2304] = {};
    dc()->setDeviceAbility(1, ability);
    dc()->removeDeviceState(1);
    int32_t a, b;
    EXPECT_FALSE(dc()->getChannelOpenState("1:0", &a, &b));
    EXPECT_FALSE(dc()->hasDeviceAbility(1));
    for (int dev : {10, 19, 100, 199}) {
        EXPECT_TRUE(dc()->getChannelOpenState(CDataCenter::channelKey(dev, 2), &a, &b)) << dev;
        EXPECT_EQ(a, dev);
    }
    // The same care is needed when updating: every channel key of device 10 starts with "10:", so
    // "10:1" changes to 0 while "100:1" keeps 100.
    dc()->updateChannelStates(10, 0, 0);
    ASSERT_TRUE(dc()->getChannelOpenState("10:1", &a, &b));
    EXPECT_EQ(a, 0);
    ASSERT_TRUE(dc()->getChannelOpenState("100:1", &a, &b));
    EXPECT_EQ(a, 100);
}

TEST_F(Devices, FailedUpdateLeavesTheCache)
{
    const int id = add("kept", "127.0.0.1");
    // With no table called Devices, both the UPDATE of the edit and the SELECT of the later reload
    // fail.
    ASSERT_TRUE(execute(devicesDb(), {"ALTER TABLE Devices RENAME TO Elsewhere"}));
    Kessa_DeviceInfo edit;
    ASSERT_TRUE(dc()->copyDeviceInfo(id, &edit));
    edit.Port = 1;
    EXPECT_EQ(dc()->editDevice(id, &edit), -3);
    EXPECT_EQ(dc()->getDeviceInfo(id)->Port, 34567) << "the cache changes only after the statement";
    EXPECT_FALSE(store()->readAllDevices());
    EXPECT_NE(dc()->getDeviceInfo(id), nullptr) << "a failed load leaves the cache";
}

TEST_F(Devices, SharedRecordsOutliveRemoval)
{
    const int id = add("held", "127.0.0.1");
    Kessa_DeviceInfo* held = store()->acquireDevice(id);
    ASSERT_NE(held, nullptr);
    // One use for the cache and one for this holder. Forgetting the device gives up the cache's
    // use only, so the record stays in memory.
    EXPECT_EQ(held->UseCount, 2);
    dc()->removeDeviceState(id);
    // The flag is how a holder can tell that the device it still reads is no longer listed.
    EXPECT_EQ(held->Removed, 1);
    EXPECT_STREQ(held->Name, "held") << "still readable by its holder";
    releaseDeviceInfo(held);  // the last holder frees it (the sanitizer checks)

    // A reload drops records from the cache but not from their holders.
    const int again = add("again", "127.0.0.2");
    Kessa_DeviceInfo* kept = store()->acquireDevice(again);
    ASSERT_TRUE(store()->readAllDevices());
    // The reload builds new records, so a pointer obtained without acquireDevice must not be kept
    // across it. Comparing the addresses is meaningful because kept is still held and its memory
    // cannot have been reused.
    EXPECT_NE(store()->getDevice(again), kept);
    EXPECT_STREQ(kept->Name, "again");
    releaseDeviceInfo(kept);
}

TEST_F(Devices, LookupsAndGroups)
{
    Kessa_DeviceInfo d = deviceRecord("cam", "127.0.0.1");
    std::strcpy(d.CloudID, "SERIAL");
    std::strcpy(d.MAC, "AA:BB:CC");
    const int id = dc()->addDevice(&d);
    dc()->getDeviceInfo(id)->LoginHandle = 11;
    dc()->getDeviceInfo(id)->UpgradeHandle = 12;
    // The text must start with CloudID, an underscore and the whole MAC. Text after a space is
    // tolerated, but not at any length: the row with 24 characters is found and the one with 36 is
    // not.
    struct { QString serial; bool found; } serials[] = {
        {"SERIAL_AA:BB:CC", true}, {"SERIAL_AA:BB:CC trailing", true}, {"SERIAL_AA:BB", false},
        {"OTHER_AA:BB:CC", false}, {"SERIALAA:BB:CC", false}, {QString("SERIAL_AA:BB:CC ") + QString(20, 'x'), false},
    };
    for (const auto& s : serials)
        EXPECT_EQ(dc()->getDeviceBySerial(s.serial) != nullptr, s.found) << s.serial.toStdString();
    EXPECT_EQ(dc()->getDeviceByCloudID("SERIAL")->ID, id);
    EXPECT_EQ(dc()->getDeviceByName("cam")->ID, id);
    EXPECT_EQ(dc()->getDeviceByName("Cam"), nullptr);
    EXPECT_EQ(dc()->getDeviceByLoginHandle(11)->ID, id);
    EXPECT_EQ(dc()->getDeviceByUpgradeHandle(12)->ID, id);
    // Positions run from 0 to the count minus one; anything outside that gives null.
    EXPECT_EQ(dc()->getDeviceAt(0)->ID, id);
    EXPECT_EQ(dc()->getDeviceAt(-1), nullptr);
    EXPECT_EQ(dc()->getDeviceAt(1), nullptr);

    Kessa_DeviceGroupInfo g{};
    std::strcpy(g.Name, "Hall");
    ASSERT_GT(dc()->addGroup(&g), 0);
    Kessa_DeviceGroupInfo dup{};
    std::strcpy(dup.Name, "Hall");
    // A refused group, like a refused device, comes back with ID -1 in the caller's record.
    EXPECT_EQ(dc()->addGroup(&dup), -1);
    EXPECT_EQ(dup.ID, -1);
    EXPECT_FALSE(dc()->removeGroup(99)) << "an unknown group";
    EXPECT_TRUE(dc()->removeGroup(g.ID));
    EXPECT_FALSE(dc()->removeGroup(0)) << "the default group stays ...";
    EXPECT_NE(dc()->getGroupInfo(0), nullptr);
    // Group 0 has no row in the table, so the load itself has to put it back.
    EXPECT_TRUE(store()->readAllGroups());
    EXPECT_NE(dc()->getGroupInfo(0), nullptr) << "... and is there after the next load";
    EXPECT_EQ(dc()->getGroupCount(), 1);
}

TEST_F(Devices, SaveDeviceRewritesTheCachedRecord)
{
    const int id = add("cam", "127.0.0.1");
    dc()->getDeviceInfo(id)->AnalogChan = 16;  // as the login module does after a login
    // saveDevice takes only an ID and writes what the cache holds, so the value set directly on
    // the cached record reaches the table.
    dc()->saveDevice(id);
    dc()->saveDevice(12345);  // unknown: nothing
    EXPECT_EQ(scalar(devicesDb(), "SELECT AnalogChan FROM Devices").toInt(), 16);
}
