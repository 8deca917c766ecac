// Contract of the HCNetSDK stand-in against the simulator.
#include "HCNetSDK.h"
#include "SdkTestKit.h"

using namespace sdktest;
using devsim::Family;

namespace {

// Drives the NET_DVR calls against one simulated recorder, which the fixture registers before it
// initialises the library for each test. Calls refuse with false or a negative value, and the
// reason has to be read with NET_DVR_GetLastError on the same thread before another call replaces
// it. A live stream gets a Frames object as its user pointer; this callback hands each block of
// data to it, and the tests wait on that object or check that it has gone quiet. The callback has
// no key frame mark to pass on, so it gives false.
void onData(int32_t handle, uint32_t type, uint8_t* data, uint32_t len, void* user)
{
    static_cast<Frames*>(user)->add(handle, int(type), data, len, false);
}

// Global because GoogleTest builds a new fixture for each test while the library's id counter is
// expected to run on. Only the first login() in the process must return 0.
bool g_loggedIn = false;  // user ids start at 0 in a fresh process

// The recorder has 2 analog and 3 digital channels, so valid channel numbers run from 1 to 5. It
// also has 4 alarm inputs and 5 alarm outputs.
class HcNetTest : public SimTest {
protected:
    int nvr = 0;

    void SetUp() override
    {
        SimTest::SetUp();
        nvr = add(device(Family::HcNet, "127.0.2.1", 8000, 2, 3, 4, 5));
        ASSERT_TRUE(NET_DVR_Init());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, so streams a test left open end before the base fixture is torn
        // down.
        NET_DVR_Cleanup();
        SimTest::TearDown();
    }
    // A null info is replaced by a local record, because the library refuses a null pointer with
    // NET_DVR_ERR_PARAMETER. The checks are EXPECT, not ASSERT, since ASSERT needs a function that
    // returns void.
    int32_t login(NET_DVR_DEVICE_INFO* info = nullptr)
    {
        NET_DVR_DEVICE_INFO dummy;
        const int32_t id = NET_DVR_Login_V30("127.0.2.1", 8000, "admin", "admin", info ? info : &dummy);
        if (!g_loggedIn) {
            EXPECT_EQ(id, 0);
        }
        g_loggedIn = true;
        EXPECT_GE(id, 0);
        return id;
    }
};

TEST_F(HcNetTest, LoginFillsTheDeviceInformationAndUserIdsStartAtZero)
{
    NET_DVR_DEVICE_INFO info;
    const int32_t id = login(&info);
    devsim::DeviceView v;
    ASSERT_TRUE(sim.device(nvr, &v));
    EXPECT_STREQ(info.serialNumber, v.profile.serial.c_str());
    EXPECT_EQ(info.analogChannels, 2);
    EXPECT_EQ(info.digitalChannels, 3);
    EXPECT_EQ(info.alarmOutCount, 5);
    EXPECT_EQ(info.alarmInCount, 4);
    EXPECT_EQ(info.startChannel, 1);
    const int32_t second = login();
    // The first login is still open here, so the same user can hold two ids at once, and they are
    // consecutive.
    EXPECT_EQ(second, id + 1);
    EXPECT_TRUE(NET_DVR_Logout(id));
    EXPECT_FALSE(NET_DVR_Logout(id));
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_USER_NOT_FOUND));
    EXPECT_TRUE(NET_DVR_Logout(second));
}

TEST_F(HcNetTest, LoginFailuresSetTheLastError)
{
    sim.addUser(nvr, "locked", "pw");
    sim.setUserLocked(nvr, "locked", true);
    NET_DVR_DEVICE_INFO info;
    // Each row spoils one part of a login that would otherwise work, so the expected error can
    // only come from that part.
    struct Case {
        const char* address;
        uint16_t port;
        const char* user;
        const char* password;
        NET_DVR_DEVICE_INFO* info;
        uint32_t error;
    } cases[] = {
        {"127.0.2.1", 8000, "admin", "wrong", &info, NET_DVR_ERR_PASSWORD},
        {"127.0.2.1", 8000, "ghost", "admin", &info, NET_DVR_ERR_USER_NOT_FOUND},
        {"127.0.2.1", 8000, "locked", "pw", &info, NET_DVR_ERR_USER_LOCKED},
        {"127.0.2.9", 8000, "admin", "admin", &info, NET_DVR_ERR_CONNECT},
        {nullptr, 8000, "admin", "admin", &info, NET_DVR_ERR_PARAMETER},
        {"127.0.2.1", 8000, "admin", "admin", nullptr, NET_DVR_ERR_PARAMETER},
        {"127.0.2.1", 0, "admin", "admin", &info, NET_DVR_ERR_PARAMETER},
    };
    for (const Case& c : cases) {
        EXPECT_LT(NET_DVR_Login_V30(c.address, c.port, c.user, c.password, c.info), 0);
        EXPECT_EQ(NET_DVR_GetLastError(), c.error) << (c.user ? c.user : "null");
    }
    // The credentials are the good ones again; an offline device gives the same error as an
    // address where no device exists.
    sim.setOnline(nvr, false);
    EXPECT_LT(NET_DVR_Login_V30("127.0.2.1", 8000, "admin", "admin", &info), 0);
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_CONNECT));
    sim.setOnline(nvr, true);
    // The scripted fault applies to the next login only, and its code must come out unchanged as
    // the last error.
    sim.failNext("NET_DVR_Login_V30", NET_DVR_ERR_TIMEOUT);
    EXPECT_LT(NET_DVR_Login_V30("127.0.2.1", 8000, "admin", "admin", &info), 0);
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_TIMEOUT));

    // The last error belongs to the thread that failed.
    std::thread([] { EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_NONE)); }).join();

    NET_DVR_Cleanup();
    EXPECT_LT(NET_DVR_Login_V30("127.0.2.1", 8000, "admin", "admin", &info), 0);
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_NOT_INIT));
    EXPECT_FALSE(NET_DVR_Cleanup());
    // Leaves the library initialised, as SetUp did, for the cleanup in TearDown.
    ASSERT_TRUE(NET_DVR_Init());
}

TEST_F(HcNetTest, LiveStreamsAndKeyFrames)
{
    const int32_t id = login();
    Frames main, sub;
    NET_DVR_CLIENT_INFO c{};
    c.channel = 1;
    c.linkMode = NET_DVR_LINK_MAIN;
    const int32_t rm = NET_DVR_RealPlay_V30(id, &c, onData, &main);
    ASSERT_GE(rm, 0);
    c.channel = 5;  // the last digital channel
    c.linkMode = NET_DVR_LINK_SUB;
    const int32_t rs = NET_DVR_RealPlay_V30(id, &c, onData, &sub);
    ASSERT_GE(rs, 0);
    EXPECT_NE(rm, rs);
    ASSERT_TRUE(main.waitFor(5));
    ASSERT_TRUE(sub.waitFor(5));
    {
        // The stream is still running, so its callback may be writing to these fields; the lock
        // keeps the reads consistent.
        std::lock_guard<std::mutex> l(main.mu);
        EXPECT_TRUE(main.offCaller);
        EXPECT_EQ(main.lastHandle, rm);
        EXPECT_EQ(main.dataType, NET_DVR_DATA_STREAM);
        EXPECT_TRUE(startsWithParameterSet(main.first));
    }
    EXPECT_TRUE(startsWithParameterSet(sub.first));

    EXPECT_TRUE(NET_DVR_MakeKeyFrame(id, 1));
    EXPECT_TRUE(NET_DVR_MakeKeyFrameSub(id, 5));
    // With 2 + 3 = 5 channels counted from 1, both 0 and 6 lie just outside the range.
    EXPECT_FALSE(NET_DVR_MakeKeyFrame(id, 0));
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_CHANNEL));
    EXPECT_FALSE(NET_DVR_MakeKeyFrameSub(id, 6));
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_CHANNEL));

    EXPECT_TRUE(NET_DVR_StopRealPlay(rm));
    // No data may arrive once the stop has returned, because the Frames object belongs to the
    // caller. The handle is used up too, so a second stop fails.
    EXPECT_TRUE(main.quiet());
    EXPECT_FALSE(NET_DVR_StopRealPlay(rm));
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_HANDLE));
    EXPECT_TRUE(NET_DVR_StopRealPlay(rs));

    // The first two rows miss the channel range on either side. The third has a valid channel, so
    // its link mode 3 is what gets refused.
    struct Bad {
        int32_t channel, link;
        uint32_t error;
    } bads[] = {{0, 0, NET_DVR_ERR_CHANNEL}, {6, 0, NET_DVR_ERR_CHANNEL}, {1, 3, NET_DVR_ERR_PARAMETER}};
    for (const Bad& b : bads) {
        c.channel = b.channel;
        c.linkMode = b.link;
        EXPECT_LT(NET_DVR_RealPlay_V30(id, &c, onData, &main), 0);
        EXPECT_EQ(NET_DVR_GetLastError(), b.error);
    }
    EXPECT_LT(NET_DVR_RealPlay_V30(id, nullptr, onData, &main), 0);
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_PARAMETER));
    // Makes the request valid again, so the next two refusals come from the user id and from the
    // scripted fault.
    c.channel = 1;
    c.linkMode = 0;
    EXPECT_LT(NET_DVR_RealPlay_V30(id + 50, &c, onData, &main), 0);
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_USER_NOT_FOUND));
    sim.failNext("NET_DVR_RealPlay_V30", NET_DVR_ERR_TOO_MANY_LINKS);
    EXPECT_LT(NET_DVR_RealPlay_V30(id, &c, onData, &main), 0);
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_TOO_MANY_LINKS));
}

TEST_F(HcNetTest, RebootDropsTheLoginAndItsStreams)
{
    const int32_t id = login();
    Frames f;
    NET_DVR_CLIENT_INFO c{};
    c.channel = 2;
    c.linkMode = NET_DVR_LINK_SUB;
    const int32_t r = NET_DVR_RealPlay_V30(id, &c, onData, &f);
    ASSERT_GE(r, 0);
    ASSERT_TRUE(f.waitFor(3));
    EXPECT_TRUE(NET_DVR_RebootDVR(id));
    // The device restarts: its stream ends and the old user id is dead.
    for (int i = 0; i < kWaitMs / 10 && NET_DVR_MakeKeyFrame(id, 1); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above polls about every 10 ms and ends at the first refused key frame, so this
    // reads the error of that call.
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_CONNECT));
    ASSERT_TRUE(waitOnline(nvr));  // back only after the connections dropped
    EXPECT_TRUE(f.quiet());
    NET_DVR_DEVICE_INFO info;
    const int32_t again = NET_DVR_Login_V30("127.0.2.1", 8000, "admin", "admin", &info);
    EXPECT_GE(again, 0);
    // The stream and the old login are dead but still registered: the caller can release both
    // without an error, even after a new login.
    EXPECT_TRUE(NET_DVR_StopRealPlay(r));
    EXPECT_TRUE(NET_DVR_Logout(id));
    EXPECT_FALSE(NET_DVR_RebootDVR(12345));
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_USER_NOT_FOUND));
    sim.failNext("NET_DVR_RebootDVR", NET_DVR_ERR_NO_RIGHT);
    EXPECT_FALSE(NET_DVR_RebootDVR(again));
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_NO_RIGHT));
}

TEST_F(HcNetTest, CleanupEndsEveryStreamAndLogin)
{
    const int32_t id = login();
    Frames f;
    NET_DVR_CLIENT_INFO c{};
    c.channel = 1;
    const int32_t r = NET_DVR_RealPlay_V30(id, &c, onData, &f);
    ASSERT_GE(r, 0);
    ASSERT_TRUE(f.waitFor(2));
    EXPECT_TRUE(NET_DVR_Cleanup());
    EXPECT_TRUE(f.quiet());
    // The missing initialisation is reported before the handle is looked at, hence not
    // NET_DVR_ERR_HANDLE.
    EXPECT_FALSE(NET_DVR_StopRealPlay(r));
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_NOT_INIT));
    ASSERT_TRUE(NET_DVR_Init());
    // A new initialisation does not bring back ids from before the cleanup.
    EXPECT_FALSE(NET_DVR_Logout(id));
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(NET_DVR_ERR_USER_NOT_FOUND));
}

} // namespace
