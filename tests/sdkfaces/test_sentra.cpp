// Contract of the Sentra (ONVIF client) stand-in against the simulator.
#include "Sentra.h"
#include "SdkTestKit.h"

using namespace sdktest;
using devsim::Family;

namespace {

void onData(int32_t handle, const SENTRA_FRAME_INFO* fi, uint8_t* data, int32_t len, void* user)
{
    static_cast<Frames*>(user)->add(handle, fi->kind, data, size_t(len), fi->keyFrame != 0);
}

// The user pointer is both the Report to fill and one of the values stored in it.
void onDisconnect(int32_t handle, const char* address, int32_t port, void* user)
{
    static_cast<Report*>(user)->add(handle, address, port, user);
}

class SentraTest : public SimTest {
protected:
    int recorder = 0, camera = 0;
    // The library holds a pointer to this from SetUp on. TearDown cleans the library up before the
    // fixture is destroyed, so no report can reach a dead object.
    Report lost;

    void SetUp() override
    {
        SimTest::SetUp();
        recorder = add(device(Family::Onvif, "127.0.1.1", 80, 3, 1, 2, 2));
        auto cam = device(Family::Onvif, "127.0.1.2", 8080, 1, 0, 1, 1);
        // Gives the sub stream its own codec, which the live stream test looks for in the first
        // bytes.
        cam.channels[0].sub.codec = devsim::Codec::H265;
        cam.channels[0].audio = true;
        camera = add(cam);
        ASSERT_TRUE(Sentra_Init());
        Sentra_SetDisconnectCallBack(onDisconnect, &lost);
        // Set for each test, so that the short time used by the login failure test does not carry
        // over.
        ASSERT_TRUE(Sentra_SetConnectTime(5000, 1));
    }
    void TearDown() override
    {
        Sentra_Cleanup();
        SimTest::TearDown();
    }
    // Logs in with the good credentials, by default to the recorder. It must return a handle above
    // 0, since 0 is the failure value, and SENTRA_OK in the error word.
    int32_t login(const char* address = "127.0.1.1", int port = 80)
    {
        int32_t err = 1;
        const int32_t h = Sentra_Login(address, port, "admin", "admin", 0, 0, nullptr, &err);
        EXPECT_GT(h, 0);
        EXPECT_EQ(err, SENTRA_OK);
        return h;
    }
};

TEST_F(SentraTest, LoginReportsDeviceInformationCapabilitiesAndVideoSources)
{
    const int32_t h = login();
    SENTRA_DEVICE_INFO info;
    int32_t got = 0;
    ASSERT_EQ(Sentra_GetDeviceInfo(h, 0, -1, &info, sizeof info, &got), SENTRA_OK);
    // The call reports the size of the record in bytes.
    EXPECT_EQ(got, 456);
    devsim::DeviceView v;
    ASSERT_TRUE(sim.device(recorder, &v));
    EXPECT_STREQ(info.serial, v.profile.serial.c_str());
    EXPECT_EQ(info.deviceKind, SENTRA_KIND_RECORDER);

    // The capability record: word 7 counts the alarm outputs. Only a whole
    // record is written; a short buffer gets the size needed and stays untouched.
    SENTRA_CAPABILITY cap;
    // Fills the record with a known pattern, so a 32-bit field that was not written still reads
    // 0x5A5A5A5A after the short call.
    std::memset(&cap, 0x5A, sizeof cap);
    EXPECT_EQ(Sentra_GetDevConfig(h, SENTRA_CFG_CAPABILITY, -1, &cap, 4, &got), SENTRA_ERR_SHORT_BUFFER);
    EXPECT_EQ(got, 160);
    EXPECT_EQ(cap.videoSources, 0x5A5A5A5A);
    ASSERT_EQ(Sentra_GetDevConfig(h, SENTRA_CFG_CAPABILITY, -1, &cap, sizeof cap, &got), SENTRA_OK);
    // Reads by position rather than by field name to pin the binary layout: word 7 starts at byte
    // 28.
    EXPECT_EQ(reinterpret_cast<int32_t*>(&cap)[7], 2);

    // The answer is either an index into the video source entries or an error code in the same
    // value, so it is checked before use, here against 0 and below against the count.
    const int32_t index = Sentra_QueryConfigValue(h, SENTRA_QUERY_VIDEO_SOURCE);
    ASSERT_GE(index, 0);
    // The record takes 9860 bytes, so it is kept on the heap.
    auto src = std::make_unique<SENTRA_VIDEO_SOURCES>();
    ASSERT_EQ(Sentra_GetDevConfig(h, SENTRA_CFG_VIDEO_SOURCES, -1, src.get(), sizeof *src, &got), SENTRA_OK);
    EXPECT_EQ(got, 9860);
    ASSERT_LT(index, src->count);
    int analog = 0, digital = 0;
    // The inputs are spread over six slots, so only their sums can be compared with the device's 3
    // analog and 1 digital channels.
    for (int i = 0; i < 6; ++i) {
        analog += src->entries[index].analog.inputs[i];
        digital += src->entries[index].digital.inputs[i];
    }
    EXPECT_EQ(analog, 3);
    EXPECT_EQ(digital, 1);
    EXPECT_EQ(Sentra_GetDevConfig(h, 99, -1, &cap, sizeof cap, &got), SENTRA_ERR_NOT_SUPPORTED);
    EXPECT_EQ(Sentra_QueryConfigValue(h, 7), SENTRA_ERR_NOT_SUPPORTED);

    // A single camera is kind 0.
    const int32_t c = login("127.0.1.2", 8080);
    ASSERT_EQ(Sentra_GetDeviceInfo(c, 0, -1, &info, sizeof info, &got), SENTRA_OK);
    EXPECT_EQ(info.deviceKind, SENTRA_KIND_CAMERA);
    EXPECT_TRUE(Sentra_Logout(c));
    EXPECT_TRUE(Sentra_Logout(h));
    EXPECT_FALSE(Sentra_Logout(h));
}

TEST_F(SentraTest, LoginFailuresGiveTheLibraryErrors)
{
    sim.setUserLocked(recorder, "admin", false);
    sim.addUser(recorder, "locked", "pw");
    sim.setUserLocked(recorder, "locked", true);
    struct Case {
        const char* address;
        int port;
        const char* user;
        const char* password;
        int32_t error;
    } cases[] = {
        {"127.0.1.1", 80, "admin", "wrong", SENTRA_ERR_AUTH},
        {"127.0.1.1", 80, "nobody", "admin", SENTRA_ERR_USER_NOT_FOUND},
        {"127.0.1.1", 80, "locked", "pw", SENTRA_ERR_USER_LOCKED},
        {"127.0.1.9", 80, "admin", "admin", SENTRA_ERR_CONNECT},
        {"127.0.1.1", 81, "admin", "admin", SENTRA_ERR_CONNECT},
        {nullptr, 80, "admin", "admin", SENTRA_ERR_PARAM},
        {"127.0.1.1", 80, nullptr, "admin", SENTRA_ERR_PARAM},
        {"127.0.1.1", 0, "admin", "admin", SENTRA_ERR_PARAM},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so a code left by the previous row cannot satisfy the check.
        int32_t err = 0;
        EXPECT_EQ(Sentra_Login(c.address, c.port, c.user, c.password, 0, 0, nullptr, &err), 0)
            << (c.address ? c.address : "null") << " " << (c.user ? c.user : "null");
        EXPECT_EQ(err, c.error) << (c.address ? c.address : "null") << " " << (c.user ? c.user : "null");
    }
    EXPECT_EQ(Sentra_Login("127.0.1.1", 80, "admin", "wrong", 0, 0, nullptr, nullptr), 0);  // no error word: no crash

    // Three wrong passwords lock the user.
    for (int i = 0; i < 2; ++i)
        Sentra_Login("127.0.1.1", 80, "admin", "bad", 0, 0, nullptr, nullptr);
    // The table row and the call without an error word already used two wrong passwords, so the
    // loop makes the third and fourth. The correct password is now refused as well.
    int32_t err = 0;
    EXPECT_EQ(Sentra_Login("127.0.1.1", 80, "admin", "admin", 0, 0, nullptr, &err), 0);
    EXPECT_EQ(err, SENTRA_ERR_USER_LOCKED);
    // Unlocks admin again, as the later logins to the recorder need that user.
    sim.setUserLocked(recorder, "admin", false);

    // Offline device; a scripted error; a delay beyond the connect time.
    sim.setOnline(camera, false);
    EXPECT_EQ(Sentra_Login("127.0.1.2", 8080, "admin", "admin", 0, 0, nullptr, &err), 0);
    EXPECT_EQ(err, SENTRA_ERR_CONNECT);
    sim.failNext("Sentra_Login", SENTRA_ERR_BUSY);
    EXPECT_EQ(Sentra_Login("127.0.1.1", 80, "admin", "admin", 0, 0, nullptr, &err), 0);
    EXPECT_EQ(err, SENTRA_ERR_BUSY);
    ASSERT_TRUE(Sentra_SetConnectTime(50, 2));
    // A delay of 400 ms is far beyond the connect time of 50, so the login gives up with a timeout
    // instead of waiting for the answer.
    sim.delay("Sentra_Login", 400);
    EXPECT_EQ(Sentra_Login("127.0.1.1", 80, "admin", "admin", 0, 0, nullptr, &err), 0);
    EXPECT_EQ(err, SENTRA_ERR_TIMEOUT);
    // Removes the delay. The next login succeeds with the same short connect time, which shows
    // that the delay caused the timeout.
    sim.clearFaults();
    EXPECT_GT(Sentra_Login("127.0.1.1", 80, "admin", "admin", 0, 0, nullptr, &err), 0);
    // Neither argument may be 0.
    EXPECT_FALSE(Sentra_SetConnectTime(0, 1));
    EXPECT_FALSE(Sentra_SetConnectTime(1000, 0));

    // Before initialisation nothing logs in.
    Sentra_Cleanup();
    EXPECT_EQ(Sentra_Login("127.0.1.1", 80, "admin", "admin", 0, 0, nullptr, &err), 0);
    EXPECT_EQ(err, SENTRA_ERR_NOT_INIT);
    ASSERT_TRUE(Sentra_Init());
}

TEST_F(SentraTest, LiveStreamsDeliverOnLibraryThreadsAndStopSynchronously)
{
    const int32_t h = login("127.0.1.2", 8080);
    Frames main, sub;
    SENTRA_CLIENT_INFO client{};
    // The client record is filled with the stream's address. It is optional: the sub stream below
    // passes null.
    const int32_t rm = Sentra_RealPlay(h, 0, 0, &client, onData, &main);
    ASSERT_GT(rm, 0);
    EXPECT_NE(std::string(client.uri).find("rtsp://127.0.1.2"), std::string::npos);
    const int32_t rs = Sentra_RealPlay(h, 0, 1, nullptr, onData, &sub);
    ASSERT_GT(rs, 0);
    EXPECT_NE(rm, rs);
    ASSERT_TRUE(main.waitFor(10));
    ASSERT_TRUE(sub.waitFor(10));
    {
        // Data keeps arriving on another thread, so the recorded fields are read under the lock.
        std::lock_guard<std::mutex> l(main.mu);
        EXPECT_TRUE(main.offCaller);
        EXPECT_EQ(main.lastHandle, rm);
        EXPECT_TRUE(main.keyFlags.front());
        EXPECT_TRUE(startsWithParameterSet(main.first));
    }
    EXPECT_TRUE(startsWithParameterSet(sub.first));
    // Byte 4 follows a four-byte start code and is the first byte of the H.265 unit header, with
    // the unit type in bits 1 to 6. For example 0x40 >> 1 is 32, the video parameter set. The
    // shift binds tighter than the mask.
    EXPECT_EQ(sub.first[4] >> 1 & 0x3F, 32);  // H.265 sub stream

    // A key frame on request: one of the next few frames is one.
    EXPECT_TRUE(Sentra_MakeKeyFrame(h, 0, 0));
    const int before = main.seen();
    // Makes sure the indexes read below exist. If 12 frames were seen, it waits for 15 and then
    // looks at indexes 12, 13 and 14.
    ASSERT_TRUE(main.waitFor(before + 3));
    {
        std::lock_guard<std::mutex> l(main.mu);
        bool key = false;
        for (int i = before; i < before + 3; ++i)
            key = key || main.keyFlags[size_t(i)];
        EXPECT_TRUE(key);
    }
    // The camera has a single channel, number 0.
    EXPECT_FALSE(Sentra_MakeKeyFrame(h, 5, 0));

    EXPECT_TRUE(Sentra_StopRealPlay(rm));
    EXPECT_TRUE(main.quiet());
    EXPECT_FALSE(Sentra_StopRealPlay(rm));
    EXPECT_TRUE(Sentra_Logout(h));  // also ends the sub stream
    EXPECT_TRUE(sub.quiet());
    // The logout has already removed the handle of the sub stream, so there is nothing left to
    // stop.
    EXPECT_FALSE(Sentra_StopRealPlay(rs));

    // Bad arguments open nothing.
    const int32_t r = login();
    // The recorder's 3 + 1 channels are numbered from 0, so 4 is the first invalid one. The next
    // calls spoil the stream number, the callback and the login handle in turn.
    EXPECT_EQ(Sentra_RealPlay(r, 4, 0, nullptr, onData, &main), 0);
    EXPECT_EQ(Sentra_RealPlay(r, 0, 2, nullptr, onData, &main), 0);
    EXPECT_EQ(Sentra_RealPlay(r, 0, 0, nullptr, nullptr, &main), 0);
    EXPECT_EQ(Sentra_RealPlay(12345, 0, 0, nullptr, onData, &main), 0);
}

TEST_F(SentraTest, OfflineMidStreamReportsTheDisconnectAndStopsData)
{
    const int32_t h = login();
    Frames f;
    const int32_t r = Sentra_RealPlay(h, 1, 1, nullptr, onData, &f);
    ASSERT_GT(r, 0);
    ASSERT_TRUE(f.waitFor(3));
    sim.setOnline(recorder, false);
    // Waits for the report before counting, because it arrives through a callback and not from
    // setOnline itself.
    ASSERT_TRUE(lost.wait());
    lost.expectOnce(h, "127.0.1.1", 80);
    EXPECT_TRUE(f.quiet());
    int32_t got = 0;
    SENTRA_DEVICE_INFO info;
    // The login handle stays known after the connection is lost: calls answer SENTRA_ERR_CONNECT
    // rather than SENTRA_ERR_HANDLE until the caller logs out.
    EXPECT_EQ(Sentra_GetDeviceInfo(h, 0, -1, &info, sizeof info, &got), SENTRA_ERR_CONNECT);
    EXPECT_FALSE(Sentra_MakeKeyFrame(h, 0, 0));
    // Unlike after a logout, the stream handle still exists here, so the stop succeeds.
    EXPECT_TRUE(Sentra_StopRealPlay(r));
    EXPECT_TRUE(Sentra_Logout(h));
    sim.setOnline(recorder, true);
    const int32_t again = login();
    // The new login must not reuse the old handle, or a late call with the old one would reach the
    // wrong session.
    EXPECT_NE(again, h);
}

TEST_F(SentraTest, PtzCommandsUseTheLibraryNumbering)
{
    const int32_t h = login();
    devsim::PtzState p;
    struct Case {
        int32_t command;
        // The zoom expected after the command. The rows build on each other, going to 1, then 2,
        // then back to 1, so their order matters.
        int zoom;
    } zooms[] = {{SENTRA_PTZ_ZOOM_IN, 1}, {SENTRA_PTZ_ZOOM_IN, 2}, {SENTRA_PTZ_ZOOM_OUT, 1}};
    for (const Case& c : zooms) {
        // Success is 1 for this call, not SENTRA_OK; failures give an error code in the same
        // value.
        EXPECT_EQ(Sentra_PTZControl(h, 1, c.command, 4, 0, 0, 0, 0), 1);
        ASSERT_TRUE(sim.ptzState(recorder, 1, &p));
        EXPECT_EQ(p.zoom, c.zoom) << c.command;
    }
    EXPECT_EQ(Sentra_PTZControl(h, 1, SENTRA_PTZ_UP, 2, 0, 0, 0, 0), 1);
    ASSERT_TRUE(sim.ptzState(recorder, 1, &p));
    EXPECT_EQ(p.moving, 0);
    // Differs from the command before only in the last argument: with 0 the state shows moving as
    // 0, with 1 it shows -1.
    EXPECT_EQ(Sentra_PTZControl(h, 1, SENTRA_PTZ_UP, 2, 0, 0, 0, 1), 1);
    ASSERT_TRUE(sim.ptzState(recorder, 1, &p));
    EXPECT_EQ(p.moving, -1);

    EXPECT_EQ(Sentra_PTZControl(h, 1, SENTRA_PTZ_PRESET_SET, 7, 0, 0, 0, 0), 1);
    ASSERT_TRUE(sim.ptzState(recorder, 1, &p));
    EXPECT_EQ(p.presets, std::vector<int>{7});
    // Comes between set and clear, while preset 7 still exists.
    EXPECT_EQ(Sentra_PTZControl(h, 1, SENTRA_PTZ_PRESET_GOTO, 7, 0, 0, 0, 0), 1);
    EXPECT_EQ(Sentra_PTZControl(h, 1, SENTRA_PTZ_PRESET_CLEAR, 7, 0, 0, 0, 0), 1);
    ASSERT_TRUE(sim.ptzState(recorder, 1, &p));
    EXPECT_TRUE(p.presets.empty());

    // Each of these calls has one bad argument: a channel beyond the recorder's four, a command
    // number above or below the supported ones, or an unknown handle.
    EXPECT_EQ(Sentra_PTZControl(h, 9, SENTRA_PTZ_UP, 2, 0, 0, 0, 0), SENTRA_ERR_CHANNEL);
    EXPECT_EQ(Sentra_PTZControl(h, 0, 18, 2, 0, 0, 0, 0), SENTRA_ERR_NOT_SUPPORTED);
    EXPECT_EQ(Sentra_PTZControl(h, 0, -3, 2, 0, 0, 0, 0), SENTRA_ERR_NOT_SUPPORTED);
    EXPECT_EQ(Sentra_PTZControl(777, 0, SENTRA_PTZ_UP, 2, 0, 0, 0, 0), SENTRA_ERR_HANDLE);
}

TEST_F(SentraTest, DiscoveryFindsOnlineOnvifDevicesWithinTheCapacity)
{
    add(device(Family::Maker, "127.0.1.3", 34567, 1, 0, 0, 0));  // not ONVIF: not found
    std::vector<SENTRA_DISCOVERY_INFO> recs(8);
    // The count goes in as the capacity of the array and comes back as the number of records
    // written, so it is set again before the searches that follow.
    int32_t count = 8;
    ASSERT_TRUE(Sentra_SearchDevice(recs.data(), &count, 3000));
    ASSERT_EQ(count, 2);
    devsim::DeviceView v;
    ASSERT_TRUE(sim.device(recorder, &v));
    // The order of the results is not relied on; the recorder is picked out by its port 80, as the
    // camera uses 8080.
    const SENTRA_DISCOVERY_INFO& r = recs[0].port == 80 ? recs[0] : recs[1];
    EXPECT_STREQ(r.address, "127.0.1.1");
    EXPECT_STREQ(r.mac, v.profile.mac.c_str());
    EXPECT_STREQ(r.serial, v.profile.serial.c_str());
    EXPECT_STREQ(r.mask, v.profile.mask.c_str());
    EXPECT_EQ(r.deviceKind, SENTRA_KIND_RECORDER);

    count = 1;
    ASSERT_TRUE(Sentra_SearchDevice(recs.data(), &count, 3000));
    // Two devices are online, but the capacity of 1 limits the result, and the search still
    // succeeds.
    EXPECT_EQ(count, 1);
    sim.setOnline(camera, false);
    count = 8;
    ASSERT_TRUE(Sentra_SearchDevice(recs.data(), &count, 3000));
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(Sentra_SearchDevice(nullptr, &count, 3000));
    EXPECT_FALSE(Sentra_SearchDevice(recs.data(), nullptr, 3000));
    // A capacity of 0 is refused, not treated as an empty search.
    count = 0;
    EXPECT_FALSE(Sentra_SearchDevice(recs.data(), &count, 3000));
}

TEST_F(SentraTest, ControlSetsTimeRebootsAndListens)
{
    const int32_t h = login();
    SENTRA_TIME t{};
    t.year = 2024;
    t.month = 5;
    t.day = 6;
    t.hour = 7;
    t.minute = 8;
    t.second = 9;
    // UTC minus local time is -60 minutes, so local time is one hour ahead of UTC.
    t.utcMinusLocalMinutes = -60;
    EXPECT_EQ(Sentra_ControlDevice(h, SENTRA_CTRL_SET_TIME, &t, sizeof t), SENTRA_OK);
    EXPECT_EQ(Sentra_ControlDevice(h, SENTRA_CTRL_SET_TIME, &t, 20), SENTRA_ERR_SHORT_BUFFER);
    EXPECT_EQ(Sentra_ControlDevice(h, SENTRA_CTRL_SET_TIME, nullptr, 60), SENTRA_ERR_PARAM);
    // The size is the full record again, so the month alone causes the refusal.
    t.month = 13;
    EXPECT_EQ(Sentra_ControlDevice(h, SENTRA_CTRL_SET_TIME, &t, sizeof t), SENTRA_ERR_PARAM);
    EXPECT_EQ(Sentra_ControlDevice(h, 3, nullptr, 0), SENTRA_ERR_NOT_SUPPORTED);

    EXPECT_TRUE(Sentra_StartListen(h));
    EXPECT_TRUE(Sentra_StopListen(h));
    EXPECT_FALSE(Sentra_StartListen(h + 1000));

    // Reboot: the device drops the login, then answers again.
    EXPECT_EQ(Sentra_ControlDevice(h, SENTRA_CTRL_REBOOT, nullptr, 0), SENTRA_OK);
    // Wait for the lost connection first. Otherwise waitOnline could return before the device has
    // gone down, and the new login could be dropped with the old one.
    ASSERT_TRUE(lost.wait());
    int32_t err = 0;
    ASSERT_TRUE(waitOnline(recorder));
    EXPECT_GT(Sentra_Login("127.0.1.1", 80, "admin", "admin", 0, 0, nullptr, &err), 0);
    // The device is back, but the login from before the reboot stays dead.
    EXPECT_EQ(Sentra_ControlDevice(h, SENTRA_CTRL_REBOOT, nullptr, 0), SENTRA_ERR_CONNECT);
}

TEST_F(SentraTest, UnknownHandlesAndScriptedFaultsNeverCrash)
{
    const int32_t bad = 4242;
    // Starts at -1, so the 0 expected below proves that the call writes the size even when it
    // fails.
    int32_t got = -1;
    char buf[16];
    EXPECT_EQ(Sentra_GetDeviceInfo(bad, 0, -1, buf, sizeof buf, &got), SENTRA_ERR_HANDLE);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(Sentra_GetDevConfig(bad, 0, -1, buf, sizeof buf, nullptr), SENTRA_ERR_HANDLE);
    EXPECT_EQ(Sentra_QueryConfigValue(bad, 46), SENTRA_ERR_HANDLE);
    EXPECT_EQ(Sentra_ControlDevice(bad, 0, nullptr, 0), SENTRA_ERR_HANDLE);
    EXPECT_FALSE(Sentra_StopListen(bad));
    EXPECT_FALSE(Sentra_Logout(bad));
    EXPECT_FALSE(Sentra_StopRealPlay(bad));

    const int32_t h = login();
    // The size is right, so the null buffer alone is at fault. The next call has a buffer of 16
    // bytes, which is too short, and gets the needed 456 back.
    EXPECT_EQ(Sentra_GetDeviceInfo(h, 0, -1, nullptr, 456, &got), SENTRA_ERR_PARAM);
    EXPECT_EQ(Sentra_GetDeviceInfo(h, 0, -1, buf, sizeof buf, &got), SENTRA_ERR_SHORT_BUFFER);
    EXPECT_EQ(got, 456);
    EXPECT_EQ(Sentra_GetDeviceInfo(h, 1, -1, buf, sizeof buf, &got), SENTRA_ERR_NOT_SUPPORTED);
    // The buffer is too short here as well, so the error shows that the third argument is checked
    // before the size.
    EXPECT_EQ(Sentra_GetDevConfig(h, 0, 17, buf, sizeof buf, &got), SENTRA_ERR_PARAM);

    // A real-play handle is no login handle and the other way round.
    Frames f;
    const int32_t r = Sentra_RealPlay(h, 0, 1, nullptr, onData, &f);
    ASSERT_GT(r, 0);
    EXPECT_FALSE(Sentra_Logout(r));
    EXPECT_FALSE(Sentra_StopRealPlay(h));

    sim.failNext("Sentra_GetDevConfig", SENTRA_ERR_NO_RIGHT);
    SENTRA_CAPABILITY cap;
    // failNext covers a single call: this one fails with the scripted code and the same call below
    // succeeds.
    EXPECT_EQ(Sentra_GetDevConfig(h, 0, -1, &cap, sizeof cap, &got), SENTRA_ERR_NO_RIGHT);
    EXPECT_EQ(Sentra_GetDevConfig(h, 0, -1, &cap, sizeof cap, &got), SENTRA_OK);
    // Unlike failNext, this fault stays until clearFaults, so both requests below fail.
    sim.failAlways("Sentra_MakeKeyFrame", SENTRA_ERR_BUSY);
    EXPECT_FALSE(Sentra_MakeKeyFrame(h, 0, 0));
    EXPECT_FALSE(Sentra_MakeKeyFrame(h, 0, 0));
    sim.clearFaults();
    EXPECT_TRUE(Sentra_MakeKeyFrame(h, 0, 0));
    EXPECT_TRUE(journalHas("Sentra_RealPlay"));

    // Cleanup ends everything: no data and no disconnect report afterwards.
    Sentra_Cleanup();
    // Counted after the cleanup, so frames delivered before it do not matter; from here on the
    // number must not change.
    const int n = f.seen();
    sim.setOnline(recorder, false);
    // Gives a late frame or disconnect report time to show up before the counts are checked.
    settle();
    EXPECT_EQ(f.seen(), n);
    EXPECT_EQ(lost.calls, 0);
    EXPECT_EQ(Sentra_GetDeviceInfo(h, 0, -1, buf, sizeof buf, &got), SENTRA_ERR_NOT_INIT);
    // TearDown cleans up once more and expects an initialised library, as SetUp left it.
    ASSERT_TRUE(Sentra_Init());
}

} // namespace
