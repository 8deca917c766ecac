// Adding by id, editing and removing devices under a cloud account: the cloud
// hears first, its failures come back as client codes and leave the local
// store as it was; a local account never reaches the cloud.
#include "KessaClient.h"

#include "api/CCloudClient.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kessa;

namespace {

// A scripted cloud service that remembers what it was sent.
struct FakeCloud {
    // The members are static because the client table takes plain function pointers, with no
    // object to carry state. Values therefore last from one test to the next until reset is
    // called.
    static inline int result = 1;  // of add, change and delete
    static inline int calls = 0;
    static inline std::string account, accountPassword;
    static inline std::string serial, name, address, port, user, password;

    // Emptying the strings as well as the count keeps a value heard in an earlier case from
    // satisfying a later check.
    static void reset(int r)
    {
        result = r;
        calls = 0;
        account = accountPassword = serial = name = address = port = user = password = "";
    }
    // Shared by add, change and remove. Neither init nor devices comes through here, so a login
    // leaves the call count alone.
    static void heard(const char* a, const char* p)
    {
        ++calls;
        account = a;
        accountPassword = p;
    }
    static int init(const char*, int, int) { return 1; }
    // Reports an empty list and leaves the buffer untouched, so a cloud login brings no devices
    // into the local store.
    static int devices(char*, const char*, const char*) { return 0; }
    static int add(const CloudAddDevice* d, const char* a, const char* p)
    {
        heard(a, p);
        // The length is bounded by the array size, so a field filled to its last byte without a
        // terminator is still read correctly. The other fields are read the same way.
        serial = std::string(d->serial, strnlen(d->serial, sizeof d->serial));
        name = std::string(d->name, strnlen(d->name, sizeof d->name));
        address = std::string(d->address, strnlen(d->address, sizeof d->address));
        port = std::string(d->port, strnlen(d->port, sizeof d->port));
        user = std::string(d->user, strnlen(d->user, sizeof d->user));
        password = std::string(d->password, strnlen(d->password, sizeof d->password));
        return result;
    }
    // Address and port are not recorded for a change and keep whatever the last add or reset left
    // in them.
    static int change(const CloudDeviceEntry* d, const char* a, const char* p)
    {
        heard(a, p);
        serial = std::string(d->serial, strnlen(d->serial, sizeof d->serial));
        name = std::string(d->name, strnlen(d->name, sizeof d->name));
        user = std::string(d->user, strnlen(d->user, sizeof d->user));
        password = std::string(d->password, strnlen(d->password, sizeof d->password));
        return result;
    }
    static int remove(const char* s, const char* a, const char* p)
    {
        heard(a, p);
        serial = s;
        return result;
    }
};

// A stored device of cloud serial and name; its id.
int storeDevice(const std::string& serial, const std::string& name)
{
    // Goes to the data centre directly instead of through a client export, so the cloud service
    // does not hear of the device. The stray device further down depends on that. Both strings
    // must fit their fixed arrays, since strcpy does not check.
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    std::strcpy(d.CloudID, serial.c_str());
    std::strcpy(d.Name, name.c_str());
    d.LoginType = 2;
    return CDataCenter::Instance()->addDevice(&d);
}

// The stored record of the id; ID -1 when there is none.
Kessa_DeviceInfo stored(int id)
{
    Kessa_DeviceInfo d;
    std::memset(&d, 0, sizeof d);
    // Without the -1 a missing device would come back as an all-zero record, hard to tell from a
    // real one.
    if (!CDataCenter::Instance()->copyDeviceInfo(id, &d))
        d.ID = -1;
    return d;
}

// SetUp installs the fake but does not log in: each test picks a cloud or a local account first,
// and one swaps the client before doing so.
class CloudDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CCoreSettings::setApplicationFolder(m_dir.path());
        // The table is filled by position, so the order must stay init, devices, add, change,
        // remove. It is in place before any login, so the first cloud call already reaches the
        // fake.
        setCloudClient({&FakeCloud::init, &FakeCloud::devices, &FakeCloud::add, &FakeCloud::change,
                        &FakeCloud::remove});
        FakeCloud::reset(1);
    }
    void TearDown() override
    {
        // An empty table takes the fake out again, so later tests do not inherit it.
        setCloudClient({});
        // Lets a load that is still running end before the instances it works with are destroyed.
        dc()->waitForLoader(10000);
        CMessageBroker::UnInstance();
        CDataCenter::UnInstance();
        CDeviceInfoManager::UnInstance();
        CUserInfoManager::UnInstance();
    }
    static CDataCenter* dc() { return CDataCenter::Instance(); }
    // Kind 1 is the cloud account and gets a server address; the local kind passes null. Waiting
    // for the loader afterwards keeps device counts from shifting while a test compares them.
    void login(const char* user, const char* password, int kind)
    {
        ASSERT_EQ(Kessa_Client_UserLogin(user, password, kind, kind == 1 ? "127.0.0.1" : nullptr), 1);
        dc()->waitForLoader(10000);
    }

    QTemporaryDir m_dir;
};

// One export under test: run it for device n (prepared when it needs one),
// then say whether the local store shows its change.
struct Op {
    // Plain function pointers suffice because the lambdas in kOps capture nothing; what they need
    // arrives as the stored id and the case number n.
    const char* name;
    int (*prepare)(int n);                   // stored device id, or 0
    int (*run)(int id, int n);
    bool (*changedLocally)(int id, int n);
    // Adding by id answers with the new device's positive id, while edit and remove answer 0 when
    // they succeed.
    bool successResult(int r) const { return std::string(name) == "add by id" ? r > 0 : r == 0; }
};

std::string tag(const char* prefix, int n) { return prefix + std::to_string(n); }

const Op kOps[] = {
    {"add by id", [](int) { return 0; },
     [](int, int n) {
         // For n = 3 the export gets "ADD3_00:11", and the check below looks for "ADD3": the part
         // before the underscore becomes the stored serial.
         return Kessa_Client_AddDeviceByID((tag("ADD", n) + "_00:11").c_str(), "u", "p", 0, tag("added ", n).c_str(), 0);
     },
     [](int, int n) { return CDataCenter::Instance()->getDeviceByCloudID(tag("ADD", n).c_str()) != nullptr; }},
    {"edit", [](int n) { return storeDevice(tag("EDIT", n), tag("dev ", n)); },
     [](int id, int n) {
         Kessa_DeviceInfo e;
         Kessa_InitDeviceInfo(&e);
         std::strcpy(e.Name, tag("renamed ", n).c_str());
         std::strcpy(e.UserName, "nu");
         std::strcpy(e.Password, "np");
         std::strcpy(e.CloudID, tag("EDIT", n).c_str());
         e.LoginType = 2;
         e.GroupID = 3;
         return Kessa_Client_EditDevice(id, &e);
     },
     [](int id, int n) {
         // The record is not initialised, so its name may be read only after a successful copy;
         // the order around && ensures that. Comparing with a std::string compares the text, not
         // the array's address.
         Kessa_DeviceInfo d;
         return CDataCenter::Instance()->copyDeviceInfo(id, &d) && d.Name == tag("renamed ", n);
     }},
    {"remove", [](int n) { return storeDevice(tag("DEL", n), tag("gone ", n)); },
     [](int id, int) { return Kessa_Client_RemoveDevice(id); },
     [](int id, int) {
         // The record only receives the copy; here the change shows as the copy failing.
         Kessa_DeviceInfo d;
         return !CDataCenter::Instance()->copyDeviceInfo(id, &d);
     }},
};

} // namespace

// Runs each operation against each cloud result and checks three things together: what the cloud
// heard, what the caller got and whether the local store moved.
TEST_F(CloudDevicesTest, CloudAccountResultsAndLocalStore)
{
    login("c1", "cpw", 1);
    struct Result {
        int cloud;
        int client;
    };
    // Cloud results above 0 count as success, so 0 itself is a failure and becomes -1. Cloud -1
    // becomes 0, which is also what a successful edit or remove returns; for that row the check on
    // the local store is what tells the two apart.
    const Result results[] = {{1, 1}, {-22, -7}, {-21, -8}, {-12, -4}, {-3, -5}, {-30, -5}, {-9, -5}, {-1, 0}, {0, -1}, {-40, -1}};
    int n = 0;
    for (const Op& op : kOps)
        for (const Result& r : results) {
            // The number runs on across operations: adds use 1 to 10, edits 11 to 20, removes 21
            // to 30. Devices left behind by refused cases thus never share a serial with a later
            // one.
            ++n;
            const std::string what = std::string(op.name) + ", cloud " + std::to_string(r.cloud);
            const int id = op.prepare(n);
            // Adding by id prepares no device and its id is 0, so the check applies to the other
            // two.
            if (std::string(op.name) != "add by id") {
                ASSERT_GT(id, 0) << what;
            }
            // Counted after prepare, so the device stored for this case is already included.
            const int devices = dc()->getDeviceCount();
            // Reset comes after prepare and right before run, so the expected single call belongs
            // to the export under test.
            FakeCloud::reset(r.cloud);
            const int got = op.run(id, n);
            EXPECT_EQ(FakeCloud::calls, 1) << what;
            EXPECT_EQ(FakeCloud::account, "c1") << what;
            EXPECT_EQ(FakeCloud::accountPassword, "cpw") << what;
            const bool success = r.cloud > 0;
            if (success) {
                EXPECT_TRUE(op.successResult(got)) << what << " gave " << got;
            } else {
                EXPECT_EQ(got, r.client) << what;
            }
            EXPECT_EQ(op.changedLocally(id, n), success) << what;
            // A success moves the count differently per operation, by +1, 0 or -1, so the count is
            // compared for failures only.
            if (!success) {
                EXPECT_EQ(dc()->getDeviceCount(), devices) << what;
            }
        }
}

TEST_F(CloudDevicesTest, WhatTheCloudIsSent)
{
    login("c1", "cpw", 1);

    // Registration: the serial part, the name, the placeholder address, the
    // default port and the login; never the device's own address.
    ASSERT_GT(Kessa_Client_AddDeviceByID("SNA_00:11", "u", "p", 0, "cam A", 0), 0);
    EXPECT_EQ(FakeCloud::serial, "SNA");
    EXPECT_EQ(FakeCloud::name, "cam A");
    EXPECT_EQ(FakeCloud::address, CCoreSettings::kDefaultCloudRegisterAddress);
    EXPECT_EQ(FakeCloud::port, "34567");
    EXPECT_EQ(FakeCloud::user, "u");
    EXPECT_EQ(FakeCloud::password, "p");
    {
        // The setting is written after the login and the next add already uses it, so the address
        // is not fixed when the account logs in.
        auto settings = CCoreSettings::openApplication();
        settings->setValue(CCoreSettings::kCloudRegisterAddressSetting, "10.20.30.40");
    }
    // With null arguments the serial stands in for the name and "admin" for the user.
    ASSERT_GT(Kessa_Client_AddDeviceByID("SNB_00:12", nullptr, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(FakeCloud::address, "10.20.30.40");
    EXPECT_EQ(FakeCloud::name, "SNB");
    EXPECT_EQ(FakeCloud::user, "admin");

    // Edit: the stored serial goes out, not the new one; the group drops to 0
    // unless the device is reached by UUID.
    struct EditCase {
        const char* name;
        int loginKind;
        int groupAfter;
    };
    // All three edits ask for group 7. Login kinds 2 and 0 end with group 0, and kind 4 keeps the
    // 7.
    const EditCase edits[] = {{"by serial", 2, 0}, {"by address", 0, 0}, {"by UUID", 4, 7}};
    int n = 0;
    for (const EditCase& c : edits) {
        ++n;
        const int id = storeDevice(tag("OLD", n), tag("before ", n));
        ASSERT_GT(id, 0) << c.name;
        // Starting from the stored record leaves the fields not set below at their current values.
        Kessa_DeviceInfo e = stored(id);
        std::strcpy(e.CloudID, "NEWSERIAL");
        std::strcpy(e.Name, tag("after ", n).c_str());
        e.LoginType = c.loginKind;
        e.GroupID = 7;
        EXPECT_EQ(Kessa_Client_EditDevice(id, &e), 0) << c.name;
        // In the first pass the cloud hears "OLD1", the serial it knows the device by, while the
        // local record takes "NEWSERIAL". The passes all store that same new serial, and none is
        // refused for it.
        EXPECT_EQ(FakeCloud::serial, tag("OLD", n)) << c.name;
        EXPECT_EQ(FakeCloud::name, tag("after ", n)) << c.name;
        EXPECT_EQ(stored(id).GroupID, c.groupAfter) << c.name;
        EXPECT_STREQ(stored(id).CloudID, "NEWSERIAL") << c.name;
    }

    // Remove: an unknown id is refused before the cloud is asked.
    FakeCloud::reset(1);
    // The count was reset just above because the adds and edits before it had raised it; 0 now
    // shows that the refusal came first.
    EXPECT_EQ(Kessa_Client_RemoveDevice(9999), -2);
    EXPECT_EQ(FakeCloud::calls, 0);
}

TEST_F(CloudDevicesTest, LocalAccountNeverReachesTheCloud)
{
    // The local account has to exist before it can log in, so it is added through the data centre
    // first.
    ASSERT_GT(dc()->addUser("op", "pw", 0xFFFF), 0);
    login("op", "pw", 0);
    const int id = Kessa_Client_AddDeviceByID("LOC_00:11", "u", "p", 0, "local cam", 0);
    ASSERT_GT(id, 0);
    Kessa_DeviceInfo e = stored(id);
    std::strcpy(e.Name, "local renamed");
    e.GroupID = 0;
    EXPECT_EQ(Kessa_Client_EditDevice(id, &e), 0);
    EXPECT_STREQ(stored(id).Name, "local renamed");
    EXPECT_EQ(Kessa_Client_RemoveDevice(id), 0);
    EXPECT_EQ(stored(id).ID, -1);
    // Nothing has reset the count since SetUp, so this one check covers the login, the add, the
    // edit and the remove.
    EXPECT_EQ(FakeCloud::calls, 0);
}

TEST_F(CloudDevicesTest, AgainstTheCloudStandIn)
{
    setCloudClient({});
    const QString file = m_dir.path() + "/cloud.json";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"accounts":[{"name":"c1","password":"cpw","devices":[
                   {"serial":"KEEP1","name":"kept","user":"admin","password":"x"}]}]})");
    }
    ASSERT_EQ(ZephCloudSim_Load(file.toLocal8Bit().constData()), 1);
    login("c1", "cpw", 1);
    // The one device is KEEP1, which the login brought over from the account's list.
    ASSERT_EQ(dc()->getDeviceCount(), 1);

    // What the account holds, as the service lists it.
    auto cloudDevices = [] {
        std::vector<char> buffer(NIMBREL_LIST_SIZE, 0);
        const int count = ZephCloudClient_GetDeviceByUserName(buffer.data(), "c1", "cpw");
        // A count of 0 or less gives an empty vector; a negative one used as a size would turn
        // into a huge allocation.
        std::vector<CloudDeviceEntry> out(count > 0 ? count : 0);
        if (count > 0)
            std::memcpy(out.data(), buffer.data(), out.size() * sizeof(CloudDeviceEntry));
        return out;
    };

    const int id = Kessa_Client_AddDeviceByID("NEW1_00:11", "u", "p", 0, "new cam", 0);
    ASSERT_GT(id, 0);
    // Must be an ASSERT, because the lines below index the second entry. The new device is listed
    // after KEEP1.
    ASSERT_EQ(cloudDevices().size(), 2u);
    EXPECT_STREQ(cloudDevices()[1].serial, "NEW1");
    EXPECT_STREQ(cloudDevices()[1].name, "new cam");

    // The service refuses a serial it holds already: nothing is added here.
    EXPECT_EQ(Kessa_Client_AddDeviceByID("NEW1_00:22", "u", "p", 0, "twin", 0), -5);
    // Still KEEP1 and NEW1: the different suffix "00:22" does not make "NEW1" another serial.
    EXPECT_EQ(dc()->getDeviceCount(), 2);

    Kessa_DeviceInfo e = stored(id);
    std::strcpy(e.Name, "renamed cam");
    std::strcpy(e.Password, "p2");
    EXPECT_EQ(Kessa_Client_EditDevice(id, &e), 0);
    EXPECT_STREQ(cloudDevices()[1].name, "renamed cam");
    EXPECT_STREQ(cloudDevices()[1].password, "p2");
    EXPECT_STREQ(stored(id).Name, "renamed cam");

    // A device the service does not know cannot be changed or removed.
    const int stray = storeDevice("STRAY", "stray");
    ASSERT_GT(stray, 0);
    Kessa_DeviceInfo s = stored(stray);
    std::strcpy(s.Name, "stray renamed");
    // The service's refusal comes back as -5 and the edit stops there, so the old name is still
    // stored.
    EXPECT_EQ(Kessa_Client_EditDevice(stray, &s), -5);
    EXPECT_STREQ(stored(stray).Name, "stray");
    EXPECT_EQ(Kessa_Client_RemoveDevice(stray), -5);
    // A removed device would give -1 here, so an equal id shows the record survived.
    EXPECT_EQ(stored(stray).ID, stray);

    EXPECT_EQ(Kessa_Client_RemoveDevice(id), 0);
    EXPECT_EQ(stored(id).ID, -1);
    ASSERT_EQ(cloudDevices().size(), 1u);
    EXPECT_STREQ(cloudDevices()[0].serial, "KEEP1");
    ZephCloudSim_Load(nullptr);
}
