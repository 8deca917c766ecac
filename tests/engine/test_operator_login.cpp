// Operator logins, local and cloud, as a table of cases over one session.
#include "KessaClient.h"

#include "api/CCloudClient.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include "KessaResult.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

using namespace kessa;

namespace {

// A scripted cloud service.
struct FakeCloud {
    // Static because the client hooks are plain functions with no object to carry state. The
    // values outlive a single test, so SetUp puts both results back to success with an empty list.
    static inline std::atomic<int> initResult{1};
    static inline std::atomic<int> listResult{0};
    static inline std::atomic<int> listCalls{0};
    static int init(const char* server, int port, int timeoutMs)
    {
        // The port and time-out are not passed to the login export, so these checks pin what the
        // login code supplies itself. A null server arriving here would fail the first check, so
        // the "cloud without server" row also shows that such a login is turned away earlier.
        EXPECT_STREQ(server, "cloud.example");
        EXPECT_EQ(port, 15010);
        EXPECT_EQ(timeoutMs, 5000);
        return initResult;
    }
    // One scripted number serves as both device count and error code. With -22 the loop does not
    // run, the buffer stays untouched and the login reports -7; with 3 the entries SN0000 to
    // SN0002 are written and 3 is returned.
    static int devices(char* buffer, const char*, const char*)
    {
        ++listCalls;
        const int n = listResult;
        for (int i = 0; i < n && i < 100; ++i) {
            CloudDeviceEntry e{};
            std::snprintf(e.serial, sizeof e.serial, "SN%04d", i);
            std::snprintf(e.name, sizeof e.name, "cloud cam %d", i);
            std::strcpy(e.user, "admin");
            std::strcpy(e.password, "pw");
            // Entries lie back to back in a raw char buffer, so each is built locally and copied
            // in, which needs no alignment from the buffer.
            std::memcpy(buffer + i * sizeof e, &e, sizeof e);
        }
        return n;
    }
};

class OperatorLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Set before the first use of the data centre, so that user folders are created under the
        // temporary directory.
        CCoreSettings::setApplicationFolder(m_dir.path());
        setCloudClient({&FakeCloud::init, &FakeCloud::devices});
        FakeCloud::initResult = 1;
        FakeCloud::listResult = 0;
        // The observer captures the fixture, so the data centre must be gone before the fixture
        // is; TearDown sees to that.
        dc()->setLoadObserver([this](CDataCenter::LoadStep s) {
            if (s == CDataCenter::LoadStep::Loaded)
                ++loads;
        });
        ASSERT_GT(dc()->addUser("op", "pw", 0xFFFF), 0);
    }
    void TearDown() override
    {
        setCloudClient({});
        dc()->waitForLoader(10000);
        // The router's modules stop before the stores they log devices into go.
        CMessageBroker::UnInstance();
        CDataCenter::UnInstance();
        CDeviceInfoManager::UnInstance();
        CUserInfoManager::UnInstance();
    }
    static CDataCenter* dc() { return CDataCenter::Instance(); }
    std::string user() { return dc()->getUserInfo().Name; }
    int kind() { return dc()->getUserInfo().AccountKind; }
    QString folder() { return dc()->getDataFolder(); }
    // Returns the total of finished loads since SetUp, not those since the last call, so callers
    // compare it with a running sum.
    int settle()
    {
        dc()->waitForLoader(10000);
        return loads;
    }

    QTemporaryDir m_dir;
    std::atomic<int> loads{0};
};

} // namespace

TEST_F(OperatorLoginTest, LocalAndCloudLogins)
{
    struct Case {
        const char* name;
        const char* user;
        const char* password;
        int kind;
        const char* server;
        // Only 1 lets a login go on to the device list. The other values end it there: -3 gives
        // -5, -12 gives -4, -1 gives 0 and 0 gives -1.
        int cloudInit;
        int cloudList;
        int result;
        const char* userAfter;   // logged-in user afterwards
        int kindAfter;
        bool reloads;
    };
    // Rows depend on their order, as each starts with the user the previous one left. Logging in
    // "op" twice loads once, while "c1" twice loads twice. The "../x" row has the same cloud
    // script as the successful "c1" row, so the name alone causes its refusal.
    const Case cases[] = {
        {"unknown local user", "nobody", "pw", 0, nullptr, 1, 0, -8, "", 0, false},
        {"wrong local password", "op", "bad", 0, nullptr, 1, 0, -7, "", 0, false},
        {"local login", "op", "pw", 0, nullptr, 1, 0, 1, "op", 0, true},
        {"same user again", "op", "pw", 0, nullptr, 1, 0, 1, "op", 0, false},
        {"same user, wrong password", "op", "bad", 0, nullptr, 1, 0, -7, "op", 0, false},
        {"kind 2", "op", "pw", 2, nullptr, 1, 0, -25, "op", 0, false},
        {"unknown kind", "op", "pw", 7, nullptr, 1, 0, 0, "op", 0, false},
        {"cloud without server", "op", "pw", 1, nullptr, 1, 0, -1, "op", 0, false},
        {"cloud unreachable", "c1", "pw", 1, "cloud.example", -3, 0, -5, "op", 0, false},
        {"cloud time-out", "c1", "pw", 1, "cloud.example", -12, 0, -4, "op", 0, false},
        {"cloud -1", "c1", "pw", 1, "cloud.example", -1, 0, 0, "op", 0, false},
        {"cloud other result", "c1", "pw", 1, "cloud.example", 0, 0, -1, "op", 0, false},
        {"cloud wrong password keeps the user", "c1", "pw", 1, "cloud.example", 1, -22, -7, "op", 0, false},
        {"cloud unknown user keeps the user", "c1", "pw", 1, "cloud.example", 1, -21, -8, "op", 0, false},
        {"cloud folder name refused", "../x", "pw", 1, "cloud.example", 1, 0, -1, "op", 0, false},
        {"cloud account with no devices", "c1", "pw", 1, "cloud.example", 1, 0, 1, "c1", 1, true},
        {"same cloud name again switches", "c1", "pw", 1, "cloud.example", 1, 0, 1, "c1", 1, true},
        {"local login after cloud", "op", "pw", 0, nullptr, 1, 0, 1, "op", 0, true},
    };
    // Grows by one for each reloading row and ends at 4. A load started by a refused login would
    // push the observed count above it.
    int expectedLoads = 0;
    for (const Case& c : cases) {
        // Both results must be in place before the login, which reads them while it runs.
        FakeCloud::initResult = c.cloudInit;
        FakeCloud::listResult = c.cloudList;
        EXPECT_EQ(Kessa_Client_UserLogin(c.user, c.password, c.kind, c.server), c.result) << c.name;
        expectedLoads += c.reloads ? 1 : 0;
        EXPECT_EQ(settle(), expectedLoads) << c.name;
        EXPECT_EQ(user(), c.userAfter) << c.name;
        EXPECT_EQ(kind(), c.kindAfter) << c.name;
    }
    EXPECT_EQ(Kessa_Client_UserLogin(nullptr, "pw", 0, nullptr), -1);
}

TEST_F(OperatorLoginTest, CloudDevicesAndFolders)
{
    // Starting from a local user makes the cloud login below a real switch, with the data folder
    // moving from users to cloudusers.
    ASSERT_EQ(Kessa_Client_UserLogin("op", "pw", 0, nullptr), 1);
    settle();
    EXPECT_EQ(folder(), m_dir.path() + "/data/users/op");
    EXPECT_TRUE(QDir(m_dir.path() + "/data/users/op").exists());

    FakeCloud::listResult = 3;
    ASSERT_EQ(Kessa_Client_UserLogin("c2", "pw", 1, "cloud.example"), 1);
    settle();
    EXPECT_EQ(folder(), m_dir.path() + "/data/cloudusers/c2");
    EXPECT_TRUE(QDir(m_dir.path() + "/data/cloudusers/c2").exists());
    const Kessa_UserInfo u = dc()->getUserInfo();
    EXPECT_EQ(u.ID, 2);
    EXPECT_EQ(u.Right, 0xFFFF);
    EXPECT_EQ(u.Type, 1);
    EXPECT_EQ(dc()->getDeviceCount(), 3);
    Kessa_DeviceInfo d;
    // Fatal, because the next line dereferences the same lookup. SN0001 is the entry with index 1,
    // hence the name "cloud cam 1".
    ASSERT_NE(dc()->getDeviceByCloudID("SN0001"), nullptr);
    ASSERT_TRUE(dc()->copyDeviceInfo(dc()->getDeviceByCloudID("SN0001")->ID, &d));
    EXPECT_STREQ(d.Name, "cloud cam 1");
    EXPECT_EQ(d.LoginType, 2);
    EXPECT_EQ(d.DeviceType, 2);
    EXPECT_EQ(d.GroupID, 0);
}

TEST_F(OperatorLoginTest, AgainstTheCloudStandIn)
{
    setCloudClient({});
    ZephCloudSim_Load(nullptr);
    ASSERT_EQ(Kessa_Client_UserLogin("op", "pw", 0, nullptr), 1);
    settle();
    // Both refusals come while "op" is logged in, and the user check after them shows that a
    // failed cloud login leaves that session alone.
    EXPECT_EQ(Kessa_Client_UserLogin("demo", "wrong", 1, "127.0.0.1"), KESSA_CLIENT_ERROR_PASSWORD);
    EXPECT_EQ(Kessa_Client_UserLogin("nobody", "demo", 1, "127.0.0.1"), KESSA_CLIENT_ERROR_USER_NOTEXIST);
    EXPECT_EQ(user(), "op");
    ASSERT_EQ(Kessa_Client_UserLogin("demo", "demo", 1, "127.0.0.1"), 1);
    settle();
    EXPECT_EQ(user(), "demo");
    EXPECT_EQ(kind(), 1);
    EXPECT_GT(dc()->getDeviceCount(), 0);
    // The cloud's list arrived. The recorder may already have logged in, and
    // a login writes back the serial the device reports in place of the
    // cloud's identity: either form shows the device is there.
    EXPECT_TRUE(dc()->getDeviceByCloudID("sim-cloud-nvr16") || dc()->getDeviceByCloudID("SIMNVR160000001"));
}
