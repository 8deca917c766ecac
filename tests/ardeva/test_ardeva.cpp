// Contract of the Ardeva stand-in: every function the core calls, against
// the device simulator, with results, out-values and callback threads.
#include "Ardeva.h"
#include "DecodeCheck.h"
#include "DevSim.h"
#include "KessaPrivateHead.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using devsim::Simulator;

// One instance collects what the library's callbacks report. They run on other threads, so mu
// guards the three containers, and the test thread takes it before reading them while callbacks
// may still come in.
struct Events {
    std::mutex mu;
    std::vector<int> disconnects;
    std::set<std::thread::id> threads;
    std::vector<std::vector<int32_t>> alarms;
};
Events* g_ev = nullptr;

// SetUp registers this for both Ardeva_Init and Ardeva_SetSubDisconnectCallBack, so both sources
// add to one list and disconnectCount() is their sum. The login handle is kept so a test can check
// which session dropped.
void onDisconnect(int32_t login, char* ip, int32_t port, void* user)
{
    auto* ev = static_cast<Events*>(user);
    std::lock_guard<std::mutex> lock(ev->mu);
    ev->disconnects.push_back(login);
    ev->threads.insert(std::this_thread::get_id());
    (void)ip;
    (void)port;
}

// Copies the message as whole 32-bit words, because buf is read after the callback has returned.
// len / 4 rounds down: 42 bytes give 10 words and the last 2 bytes are dropped. memcpy also avoids
// any demand on the alignment of buf.
ArdevaBool onMessage(int32_t login, char* buf, uint32_t len, void* user)
{
    auto* ev = static_cast<Events*>(user);
    std::lock_guard<std::mutex> lock(ev->mu);
    std::vector<int32_t> words(len / 4);
    std::memcpy(words.data(), buf, words.size() * 4);
    ev->alarms.push_back(words);
    ev->threads.insert(std::this_thread::get_id());
    (void)login;
    return 1;
}

// Converts to local time, not UTC. struct tm counts years from 1900 and months from 0, so tm_year
// 124 and tm_mon 0 become year 2024, month 1. Fields not set here, such as wday, stay zero.
ARDEVA_TIME timeOf(time_t t)
{
    struct tm tmv {};
    localtime_r(&t, &tmv);
    ARDEVA_TIME a{};
    a.year = tmv.tm_year + 1900;
    a.month = tmv.tm_mon + 1;
    a.day = tmv.tm_mday;
    a.hour = tmv.tm_hour;
    a.minute = tmv.tm_min;
    a.second = tmv.tm_sec;
    return a;
}

// The simulator is a single instance for the process, so it is reset before and after each test,
// and the library is set up and cleaned up around each one. Googletest builds a new fixture object
// per test, which gives every test an empty ev.
class ArdevaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first because the timings set below must survive it. They shorten
        // simulated waits so that the reboot, upgrade and download tests finish quickly.
        sim().reset(true);
        sim().setConnectTimeoutMs(100);   // silent devices fail fast here
        sim().setRebootMs(300);
        sim().setUpgradeStepMs(10);
        sim().setDownloadSeconds(2);
        g_ev = &ev;
        // A fatal assertion in SetUp makes googletest skip the test body, so no test runs on a
        // library that failed to start.
        ASSERT_GT(Ardeva_Init(onDisconnect, &ev), 0);
        Ardeva_SetMessCallBack(onMessage, &ev);
        Ardeva_SetSubDisconnectCallBack(onDisconnect, &ev);
        Ardeva_SetConnectTime(5000, 2);
    }
    void TearDown() override
    {
        // ev is a fixture member and outlives TearDown, so a callback arriving during the reset or
        // the cleanup still has a valid target.
        sim().reset(true);
        Ardeva_Cleanup();
    }
    static Simulator& sim() { return Simulator::instance(); }

    // Logs in with the password that fits the address and returns the handle. The check is an
    // EXPECT, so after a failure the test goes on with a handle that is not positive. Pass info to
    // preset fields before the login or to read the device's answer; otherwise a local one is
    // used.
    int32_t login(const char* addr = "127.0.0.11", ARDEVA_DEVICEINFO* info = nullptr)
    {
        ARDEVA_DEVICEINFO local{};
        int32_t err = 1;
        // The address is wrapped in std::string to compare characters; comparing the two const
        // char pointers would compare locations.
        const char* password = std::string(addr) == "127.0.0.13" ? devsim::kChangedPassword : devsim::kFactoryPassword;
        const int32_t h = Ardeva_Login(addr, 34567, "admin", password, info ? info : &local, &err, 0);
        EXPECT_GT(h, 0) << addr << " error " << err;
        return h;
    }
    // Returns false when no callback has been recorded yet, so wait for an event before asking. It
    // locks ev.mu itself, and the mutex is not recursive: a caller that already holds it would
    // deadlock.
    bool otherThreadsOnly()
    {
        std::lock_guard<std::mutex> lock(ev.mu);
        return !ev.threads.empty() && !ev.threads.count(std::this_thread::get_id());
    }
    // Takes the lock on each call, which makes it usable inside a waitFor predicate while
    // callbacks are still arriving.
    size_t disconnectCount()
    {
        std::lock_guard<std::mutex> lock(ev.mu);
        return ev.disconnects.size();
    }

    Events ev;
};

TEST_F(ArdevaTest, LoginAnswers)
{
    // Each row is one login attempt: kind goes in as the last argument of Ardeva_Login and decides
    // how key is read. For a failing row, error must show up both in the out-value and in
    // Ardeva_GetLastError().
    struct Case {
        const char* key;
        uint16_t port;
        const char* user;
        const char* password;
        int32_t kind;
        int32_t error;   // 0: success
    } cases[] = {
        {"127.0.0.11", 34567, "admin", devsim::kFactoryPassword, 0, 0},
        {"127.0.0.11", 34567, "admin", "nope", 0, ARDEVA_ERR_PASSWORD},
        {"127.0.0.11", 34567, "guest", devsim::kFactoryPassword, 0, ARDEVA_ERR_NO_USER},
        {"127.0.0.99", 34567, "admin", "admin", 0, ARDEVA_ERR_OFFLINE},
        {"127.0.0.11", 1, "admin", devsim::kFactoryPassword, 0, ARDEVA_ERR_OFFLINE},
        {"sim-cloud-nvr16", 0, "admin", devsim::kFactoryPassword, ARDEVA_LOGIN_CLOUD_SN, 0},
        {"SIMUUID-NVR16-0001", 0, "admin", devsim::kFactoryPassword, ARDEVA_LOGIN_UUID, 0},
        {"no-such-cloud", 0, "admin", "admin", ARDEVA_LOGIN_CLOUD_SN, ARDEVA_ERR_NOT_FOUND},
        {"127.0.0.11", 34567, "admin", nullptr, 0, ARDEVA_ERR_PARAM},
        {"127.0.0.15", 80, "admin", devsim::kFactoryPassword, 0, ARDEVA_ERR_OFFLINE},   // the ONVIF camera does not speak it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ARDEVA_DEVICEINFO info{};
        // Starts non-zero so that a successful login has to write 0 itself; a login that left err
        // alone would fail the check.
        int32_t err = 12345;
        const int32_t h = Ardeva_Login(c.key, c.port, c.user, c.password, &info, &err, c.kind);
        if (c.error == 0) {
            ASSERT_GT(h, 0);
            EXPECT_EQ(err, 0);
            EXPECT_EQ(info.byChanNum, 16);
            EXPECT_EQ(info.iDigChannel, 0);
            EXPECT_EQ(info.byAlarmInPortNum, 4);
            EXPECT_EQ(info.byAlarmOutPortNum, 2);
            // Reached through the cloud, it reports the serial the cloud knows.
            EXPECT_STREQ(info.sSerialNumber, c.kind == ARDEVA_LOGIN_CLOUD_SN ? c.key : "SIMNVR160000001");
            // The first logout uses up the handle. The second must return 0, which shows that a
            // closed handle is refused.
            EXPECT_EQ(Ardeva_Logout(h), 1);
            EXPECT_EQ(Ardeva_Logout(h), 0) << "second logout";
        } else {
            EXPECT_LE(h, 0);
            EXPECT_EQ(err, c.error);
            EXPECT_EQ(Ardeva_GetLastError(), c.error);
        }
    }
    // Vendor type 9's flag passes in and survives.
    ARDEVA_DEVICEINFO info{};
    // The info struct is input as well as output: the flag has to be set before the call, and
    // filling in the answer must not wipe it.
    info.nLoginFlag = ARDEVA_VENDOR9_FLAG;
    const int32_t h = login("127.0.0.11", &info);
    EXPECT_EQ(info.nLoginFlag, ARDEVA_VENDOR9_FLAG);
    Ardeva_Logout(h);
    // Five wrong passwords lock the user.
    int32_t err = 0;
    // The lock is proven by the right password being refused afterwards. It stays in the
    // simulator's state, and the live stream test logs in to this same address, so the tests
    // depend on the reset between them when they share a process.
    for (int i = 0; i < 5; ++i)
        Ardeva_Login("127.0.0.12", 34567, "admin", "bad", &info, &err, 0);
    EXPECT_EQ(Ardeva_Login("127.0.0.12", 34567, "admin", devsim::kFactoryPassword, &info, &err, 0), 0);
    EXPECT_EQ(err, ARDEVA_ERR_USER_LOCKED);
    // The upgrade login.
    const int32_t ex = Ardeva_LoginEx("127.0.0.13", 34567, "admin", "admin", &err, 1, &info);
    // Ardeva_LoginEx takes its arguments in another order than Ardeva_Login: the error pointer
    // comes before the kind, and the info struct is last.
    EXPECT_GT(ex, 0);
    EXPECT_EQ(info.byChanNum, 1);
    Ardeva_Logout(ex);
}

// Gathers stream data from the callback thread. frames and types grow together, so index i in one
// belongs to index i in the other. count is atomic so that a waitFor predicate can poll it without
// the mutex.
struct Collected {
    std::mutex mu;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int32_t> types;
    std::set<std::thread::id> threads;
    std::atomic<int> count{0};
};

void onRealData(int32_t handle, int32_t type, uint8_t* buf, int32_t len, void* user)
{
    auto* c = static_cast<Collected*>(user);
    std::lock_guard<std::mutex> lock(c->mu);
    // Storage stops at 200 frames to bound memory, while count goes on. After a long stream count
    // can therefore exceed frames.size(), and loops must run over frames.size().
    if (c->frames.size() < 200) {
        c->frames.emplace_back(buf, buf + len);
        c->types.push_back(type);
    }
    c->threads.insert(std::this_thread::get_id());
    // Raised after the frame is stored, so a thread that sees count reach 12 can rely on 12 stored
    // frames, as long as the cap of 200 is not reached.
    ++c->count;
    (void)handle;
}

TEST_F(ArdevaTest, LiveStreamsDecodeMainAndSubH264AndH265)
{
    // The first address streams H.264 and the second H.265, each as a main stream (0) at 704x576
    // and a sub stream (1) at 352x288.
    struct Case {
        const char* addr;
        int stream;
        bool h265;
        int width, height;
    } cases[] = {
        {"127.0.0.11", 0, false, 704, 576},
        {"127.0.0.11", 1, false, 352, 288},
        {"127.0.0.12", 0, true, 704, 576},
        {"127.0.0.12", 1, true, 352, 288},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.addr) + (c.stream ? " sub" : " main"));
        const int32_t h = login(c.addr);
        ARDEVA_CLIENTINFO ci{};
        ci.nChannel = 0;
        ci.nStream = c.stream;
        const int32_t rp = Ardeva_RealPlay(h, &ci);
        ASSERT_GT(rp, 0);
        // Lives for one round of the loop. The callback holds its address, so the callback must be
        // cleared before the round ends.
        Collected got;
        ASSERT_EQ(Ardeva_SetRealDataCallBack(rp, onRealData, &got), 1);
        // A decoder can start only at a key frame. Asking for one makes it likely that enough of
        // the collected frames follow a key frame to be decoded.
        EXPECT_EQ(Ardeva_MakeKeyFrame(h, 0, c.stream), 1);
        ASSERT_TRUE(waitFor([&] { return got.count >= 12; }, 60000));
        ASSERT_EQ(Ardeva_SetRealDataCallBack(rp, nullptr, nullptr), 1);
        const int after = got.count;
        // The heads state 25 frames a second, one every 40 ms, so 120 ms spans about three frames.
        // A stream still delivering would have changed the count by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        EXPECT_EQ(got.count, after) << "no frame after the callback is cleared";
        EXPECT_EQ(Ardeva_StopRealPlay(rp, nullptr), 1);
        EXPECT_EQ(Ardeva_StopRealPlay(rp, nullptr), 0);

        std::lock_guard<std::mutex> lock(got.mu);
        EXPECT_FALSE(got.threads.count(std::this_thread::get_id()));
        // A fresh decoder per case, because the codec differs between devices and pictures and
        // errors must count for this stream alone.
        DecodeCheck dec(c.h265);
        bool keySeen = false;
        int fed = 0;
        for (size_t i = 0; i < got.frames.size(); ++i) {
            if (got.types[i] != ARDEVA_DATA_VIDEO)
                continue;
            kessa::PrivateHeadInfo hi;
            ASSERT_TRUE(kessa::parsePrivateHead(got.frames[i].data(), got.frames[i].size(), &hi));
            // One callback delivers exactly one frame: the private head and its payload fill the
            // buffer with nothing left over.
            ASSERT_EQ(hi.headSize + hi.payloadLength, got.frames[i].size());
            // Frames before the first key frame refer to pictures the decoder has not seen.
            // Feeding them would raise errors and break the comparison of pictures with fed.
            if (!keySeen && hi.kind != KESSA_FRAME_KEY)
                continue;
            // Size and rate are checked on key frames; other frames are not expected here to carry
            // them.
            if (hi.kind == KESSA_FRAME_KEY) {
                EXPECT_EQ(hi.width, c.width);
                EXPECT_EQ(hi.height, c.height);
                EXPECT_EQ(hi.frameRate, 25);
            }
            keySeen = true;
            // The private head is not part of the video bitstream, so the decoder gets the bytes
            // after it.
            dec.feed(got.frames[i].data() + hi.headSize, hi.payloadLength);
            ++fed;
        }
        // A decoder may hold back pictures until it sees more input. Without the flush, pictures
        // could fall short of fed.
        dec.flush();
        EXPECT_TRUE(keySeen);
        // Fewer than the 12 callbacks waited for, since audio frames and frames before the first
        // key frame are left out.
        EXPECT_GE(fed, 5);
        EXPECT_EQ(dec.errors, 0);
        EXPECT_EQ(dec.pictures, fed);
        EXPECT_EQ(dec.width, c.width);
        EXPECT_EQ(dec.height, c.height);
        Ardeva_Logout(h);
    }
}

TEST_F(ArdevaTest, AudioChannelCarriesALawFrames)
{
    const int32_t h = login("127.0.0.13");
    ARDEVA_CLIENTINFO ci{};
    ci.nStream = 1;
    const int32_t rp = Ardeva_RealPlay(h, &ci);
    Collected got;
    Ardeva_SetRealDataCallBack(rp, onRealData, &got);
    // The predicate walks types, which the callback thread may be extending, so unlike a poll of
    // count it needs the lock. Counting by type is necessary because video frames arrive through
    // the same callback.
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(got.mu);
        return std::count(got.types.begin(), got.types.end(), ARDEVA_DATA_AUDIO) >= 2;
    }, 60000));
    Ardeva_StopRealPlay(rp, nullptr);
    std::lock_guard<std::mutex> lock(got.mu);
    for (size_t i = 0; i < got.frames.size(); ++i) {
        if (got.types[i] != ARDEVA_DATA_AUDIO)
            continue;
        kessa::PrivateHeadInfo hi;
        ASSERT_TRUE(kessa::parsePrivateHead(got.frames[i].data(), got.frames[i].size(), &hi));
        EXPECT_EQ(hi.kind, KESSA_FRAME_AUDIO);
        EXPECT_EQ(hi.audioCodec, KESSA_AUDIO_ALAW);
        EXPECT_EQ(hi.payloadLength, 320u);
    }
}

TEST_F(ArdevaTest, OfflineMidStreamDisconnectsAndStopsData)
{
    const int32_t h = login();
    ARDEVA_CLIENTINFO ci{};
    ci.nStream = 1;
    const int32_t rp = Ardeva_RealPlay(h, &ci);
    Collected got;
    Ardeva_SetRealDataCallBack(rp, onRealData, &got);
    // Data must be flowing before the device drops; otherwise an unchanged count later would prove
    // nothing.
    ASSERT_TRUE(waitFor([&] { return got.count >= 3; }, 60000));
    const int id = sim().findDevice(devsim::Family::Maker, "127.0.0.11", 34567);
    ASSERT_TRUE(sim().setOnline(id, false));
    // Sampled once setOnline has returned. The later comparison thus demands that no frame is
    // counted after that return, not merely that the stream dies out soon.
    const int after = got.count;
    ASSERT_TRUE(waitFor([&] { return disconnectCount() == 1; }));
    EXPECT_EQ(ev.disconnects.front(), h);
    EXPECT_TRUE(otherThreadsOnly());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(got.count, after);
    ARDEVA_DEVICEINFO info{};
    int32_t err = 0;
    EXPECT_EQ(Ardeva_Login("127.0.0.11", 34567, "admin", devsim::kFactoryPassword, &info, &err, 0), 0);
    EXPECT_EQ(err, ARDEVA_ERR_OFFLINE);
    // Losing the device ends the data but not the play handle. The caller still has to stop it,
    // and that stop must succeed.
    EXPECT_EQ(Ardeva_StopRealPlay(rp, nullptr), 1) << "the handle is still the caller's to stop";
    sim().setOnline(id, true);
    // The check sits inside login(), which expects a positive handle: the device accepts logins
    // again once it is back online.
    Ardeva_Logout(login());
}

TEST_F(ArdevaTest, ScriptedErrorsDelaysAndJournal)
{
    // The fault is used up by one call, which is why the plain login() below succeeds without
    // clearing anything.
    sim().failNext("Ardeva_Login", -11700);
    ARDEVA_DEVICEINFO info{};
    int32_t err = 0;
    EXPECT_EQ(Ardeva_Login("127.0.0.11", 34567, "admin", devsim::kFactoryPassword, &info, &err, 0), 0);
    EXPECT_EQ(err, -11700);
    const int32_t h = login();

    uint8_t buf[256];
    uint32_t ret = 0;
    // Stays in force until clearFaults(), hence the two identical calls. The configuration call
    // returns the code itself, whereas Ardeva_Login returns 0 and puts the code in err.
    sim().failAlways("Ardeva_GetDevConfig", -10000);
    EXPECT_EQ(Ardeva_GetDevConfig(h, 7, 0, buf, sizeof buf, &ret, 3000), -10000);
    EXPECT_EQ(Ardeva_GetDevConfig(h, 7, 0, buf, sizeof buf, &ret, 3000), -10000);
    sim().clearFaults();

    sim().delay("Ardeva_GetDevConfig", 300);
    // steady_clock is used because a change of the wall clock during the test must not alter the
    // measured delay.
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Ardeva_GetDevConfig(h, 7, 0, buf, sizeof buf, &ret, 3000), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
    // The same 300 ms delay now exceeds the call's limit of 100, so it ends in a timeout. The call
    // above allowed 3000 and went through.
    EXPECT_EQ(Ardeva_GetDevConfig(h, 7, 0, buf, sizeof buf, &ret, 100), ARDEVA_ERR_TIMEOUT);
    sim().clearFaults();

    bool seen = false;
    // Searches the whole journal, since later calls have added entries. The journal holds the
    // scripted code -11700 for the login, although the function itself returned 0.
    for (const auto& j : sim().journal())
        if (j.function == "Ardeva_Login" && j.args.find("127.0.0.11") != std::string::npos && j.result == -11700)
            seen = true;
    EXPECT_TRUE(seen);
    Ardeva_Logout(h);
}

TEST_F(ArdevaTest, ConfigurationAbilitiesAndAddressChange)
{
    const int32_t h = login();
    SDK_SystemFunction cap{};
    uint32_t ret = 0;
    EXPECT_EQ(Ardeva_GetDevConfig(h, ARDEVA_CMD_SYSTEM_FUNCTION, -1, &cap, sizeof cap, &ret, 3000), 1);
    EXPECT_EQ(ret, 158u);
    EXPECT_EQ(cap.flags[79], 1);
    EXPECT_EQ(cap.flags[8], 1);
    // One byte less than the 158 the answer needs. The call must refuse rather than cut the data
    // short, and must set ret back to 0 from the previous 158.
    EXPECT_EQ(Ardeva_GetDevConfig(h, ARDEVA_CMD_SYSTEM_FUNCTION, -1, &cap, 157, &ret, 3000), ARDEVA_ERR_PARAM);
    EXPECT_EQ(ret, 0u);

    // back starts as zeros and block is filled with 0x5A, so equality at the end shows that all
    // 1680 bytes were stored and returned.
    std::vector<uint8_t> block(1680, 0x5A), back(1680);
    // Command 93 keeps a raw block as it is sent.
    EXPECT_EQ(Ardeva_SetDevConfig(h, 93, -1, block.data(), uint32_t(block.size()), 5000), 1);
    EXPECT_EQ(Ardeva_GetDevConfig(h, 93, -1, back.data(), uint32_t(back.size()), &ret, 3000), 1);
    EXPECT_EQ(back, block);
    // The next three calls each break one argument: a channel beyond the device's 16, a null
    // buffer, and a handle no login returned. They all give the same parameter error.
    EXPECT_EQ(Ardeva_GetDevConfig(h, 229, 99, back.data(), uint32_t(back.size()), &ret, 3000), ARDEVA_ERR_PARAM);
    EXPECT_EQ(Ardeva_GetDevConfig(h, 229, -1, nullptr, 10, &ret, 3000), ARDEVA_ERR_PARAM);
    EXPECT_EQ(Ardeva_SetDevConfig(9999, 229, -1, block.data(), 10, 5000), ARDEVA_ERR_PARAM);

    int32_t ability[4] = {};
    // This call answers with 1 or 0, unlike the configuration calls above, which return an error
    // code.
    EXPECT_EQ(Ardeva_GetDevAbility(h, ability, 7, 30000), 1);
    EXPECT_EQ(ability[1], 16);
    EXPECT_EQ(Ardeva_GetDevAbility(h, nullptr, 7, 30000), 0);

    devsim::DeviceView dv;
    // Ardeva_SetNetCommand gets no login handle, so the record itself must carry the device's MAC
    // and credentials. The MAC is read from the simulator so that it matches the device.
    sim().device(sim().findDevice(devsim::Family::Maker, "127.0.0.11", 34567), &dv);
    ARDEVA_NET_CONFIG net{};
    std::snprintf(net.sMac, sizeof net.sMac, "%s", dv.profile.mac.c_str());
    std::snprintf(net.UserName, sizeof net.UserName, "admin");
    std::snprintf(net.Password, sizeof net.Password, "wrong");
    // Addresses in the record are in network byte order: htonl puts 127, 0, 0, 99 in memory in
    // that sequence on any host.
    net.HostIP = htonl(0x7F000063);   // 127.0.0.99
    net.Submask = htonl(0xFF000000);
    net.GateWay = htonl(0x7F000001);
    net.TCPPort = 34568;
    net.nMode = 1;
    // The wrong password is tried first and must leave the device as it was, since the later call
    // with the right password still has to succeed.
    EXPECT_EQ(Ardeva_SetNetCommand(1, ARDEVA_CMD_NET_CHANGE, -1, &net, sizeof net, 7000), ARDEVA_ERR_NET_PASSWORD);
    std::snprintf(net.Password, sizeof net.Password, "%s", devsim::kFactoryPassword);
    // One byte short of the 400-byte record, which must be refused although its contents are now
    // valid.
    EXPECT_EQ(Ardeva_SetNetCommand(1, ARDEVA_CMD_NET_CHANGE, -1, &net, 399, 7000), ARDEVA_ERR_PARAM);
    EXPECT_EQ(Ardeva_SetNetCommand(1, ARDEVA_CMD_NET_CHANGE, -1, &net, sizeof net, 7000), 1);
    ARDEVA_DEVICEINFO info{};
    int32_t err = 0;
    const int32_t moved = Ardeva_Login("127.0.0.99", 34568, "admin", devsim::kFactoryPassword, &info, &err, 0);
    EXPECT_GT(moved, 0);
    Ardeva_Logout(moved);
}

TEST_F(ArdevaTest, RecordSearchPagesBy64Files)
{
    const int32_t h = login();
    ARDEVA_FINDINFO q{};
    q.nChannelN0 = 2;
    // Read once, so the paged search and the simulator's own count cover the same window.
    const time_t now = time(nullptr);
    q.startTime = timeOf(now - 4 * 86400);
    q.endTime = timeOf(now);
    devsim::Err e;
    // The reference count comes straight from the simulator in one request, so it does not depend
    // on the paging under test.
    const size_t expected =
        sim().findFiles(h, 2, 0, now - 4 * 86400, now, 100000, &e).size();
    // With 64 files or fewer the first page would hold everything and the step to the next page
    // would go untested.
    ASSERT_GT(expected, 64u);
    std::vector<ARDEVA_FILE_DATA> page(64);
    size_t total = 0;
    std::vector<int> sizes;
    // The bound of 10 pages keeps a search that does not advance from looping forever; the total
    // would then differ from expected.
    for (int guard = 0; guard < 10; ++guard) {
        int32_t n = -1;
        ASSERT_EQ(Ardeva_FindFile(h, &q, page.data(), int32_t(page.size() * sizeof(ARDEVA_FILE_DATA)), &n, 5000), 1);
        sizes.push_back(n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(page[size_t(i)].ch, 2);
            const std::string name = page[size_t(i)].sFileName;
            const int t = page[size_t(i)].nLast;
            // The mark in the file name must agree with the type in nLast: 3 is [R], 2 is [M], 4
            // is [H], and other values are taken as [A].
            const char* mark = t == 3 ? "[R]" : t == 2 ? "[M]" : t == 4 ? "[H]" : "[A]";
            EXPECT_NE(name.find(mark), std::string::npos) << name;
        }
        total += size_t(n);
        // A page that is not full is the last one. If the number of files were an exact multiple
        // of 64, one more call would return 0 and end the loop here.
        if (n != 64)
            break;
        // There is no cursor: the next page starts where the last file ended. The total matches
        // only if that file is not returned again and the one after it is not skipped.
        q.startTime = page[63].stEndTime;
        q.startTime.wday = 0;
    }
    EXPECT_EQ(total, expected);
    EXPECT_EQ(sizes.front(), 64);
    EXPECT_LT(sizes.back(), 64);
    // Type filter and a short buffer.
    int32_t n = 0;
    // The paging loop moved startTime forward, so it is set back to make the filtered search cover
    // the full four days.
    q.startTime = timeOf(now - 4 * 86400);
    q.nFileType = 2;
    ASSERT_EQ(Ardeva_FindFile(h, &q, page.data(), int32_t(page.size() * sizeof(ARDEVA_FILE_DATA)), &n, 5000), 1);
    for (int i = 0; i < n; ++i)
        EXPECT_NE(std::string(page[size_t(i)].sFileName).find("[M]"), std::string::npos);
    EXPECT_LT(Ardeva_FindFile(h, &q, page.data(), 100, &n, 5000), 1);
    EXPECT_LT(Ardeva_FindFile(h, nullptr, page.data(), 188, &n, 5000), 1);
    Ardeva_Logout(h);
}

TEST_F(ArdevaTest, DeviceLogPages)
{
    const int32_t h = login();
    ARDEVA_LOG_QUERY q{};
    const time_t now = time(nullptr);
    q.stBeginTime = timeOf(now - 30 * 86400);
    // The end lies a minute ahead, so entries stamped with the current second still fall inside
    // the range.
    q.stEndTime = timeOf(now + 60);
    std::vector<char> buf(ARDEVA_LOG_PAGE_SIZE);
    std::vector<int32_t> counts;
    int expectPos = 0;
    for (int guard = 0; guard < 10; ++guard) {
        ASSERT_EQ(Ardeva_QueryLog(h, &q, buf.data(), int32_t(buf.size()), 4000), 1);
        int32_t count;
        // A page is a 4-byte count followed by entries of 160 bytes, so entry i starts at 4 + i *
        // 160; entry 2 is at byte 324. memcpy reads them without relying on the buffer's
        // alignment.
        std::memcpy(&count, buf.data(), 4);
        counts.push_back(count);
        ARDEVA_LOG_ITEM item;
        for (int i = 0; i < count; ++i) {
            std::memcpy(&item, buf.data() + 4 + i * 160, sizeof item);
            // expectPos is not reset between pages, so a repeated or missing entry at a page
            // boundary shows up as a wrong position.
            EXPECT_EQ(item.nPosition, expectPos++);
            EXPECT_GT(std::strlen(item.sType), 0u);
            EXPECT_GE(item.stTime.year, 2020);
        }
        if (count < ARDEVA_LOG_PAGE_ENTRIES)
            break;
        // item still holds the last entry of the page. The first page ends at position 127, so the
        // next query starts at 128.
        q.nPosition = item.nPosition + 1;
    }
    // 300 entries in all: two full pages of 128 and a rest of 44, whose short count ends the loop.
    EXPECT_EQ(counts, (std::vector<int32_t>{128, 128, 44}));
    EXPECT_EQ(Ardeva_QueryLog(h, nullptr, buf.data(), int32_t(buf.size()), 4000), 0);
    // Two bytes cannot even hold the count in front of the entries.
    EXPECT_EQ(Ardeva_QueryLog(h, &q, buf.data(), 2, 4000), 0);
    Ardeva_Logout(h);
}

// onPlayData passes its untyped user pointer on to onRealData, which casts it to Collected.
// Collected therefore has to stay the first base, so that both casts give the same address.
struct PlayCollected : Collected {
    std::vector<std::pair<int32_t, int32_t>> positions;
};

// Adapts onRealData to the playback callback type, which differs by its int32_t return value.
int32_t onPlayData(int32_t handle, int32_t type, uint8_t* buf, int32_t len, void* user)
{
    onRealData(handle, type, buf, len, user);
    return 0;
}

// Stores progress as pairs of total and done. A done value of -1 marks the end of a playback or
// download, and the tests wait for it as the last pair.
void onPos(int32_t handle, int32_t total, int32_t done, void* user)
{
    auto* c = static_cast<PlayCollected*>(user);
    std::lock_guard<std::mutex> lock(c->mu);
    c->positions.emplace_back(total, done);
    c->threads.insert(std::this_thread::get_id());
    (void)handle;
}

TEST_F(ArdevaTest, PlaybackAndDownloads)
{
    const int32_t h = login();
    ARDEVA_FINDINFO q{};
    const time_t now = time(nullptr);
    q.startTime = timeOf(now - 2 * 86400);
    q.endTime = timeOf(now);
    std::vector<ARDEVA_FILE_DATA> files(64);
    int32_t n = 0;
    ASSERT_EQ(Ardeva_FindFile(h, &q, files.data(), int32_t(64 * sizeof(ARDEVA_FILE_DATA)), &n, 5000), 1);
    ASSERT_GT(n, 0);

    PlayCollected play;
    // Here one user pointer serves both callbacks. Ardeva_PlayBackByTime below takes a separate
    // one for each, and the order of the two callbacks is reversed.
    const int32_t ph = Ardeva_PlayBackByName(h, &files[0], onPos, onPlayData, &play);
    ASSERT_GT(ph, 0);
    EXPECT_EQ(Ardeva_PlayBackControl(ph, ARDEVA_PLAY_FAST, 2), 1);
    ASSERT_TRUE(waitFor([&] { return play.count >= 30; }, 60000));
    EXPECT_EQ(Ardeva_PlayBackControl(ph, ARDEVA_PLAY_PAUSE, 0), 1);
    EXPECT_EQ(Ardeva_PlayBackControl(ph, ARDEVA_PLAY_RESUME, 0), 1);
    EXPECT_EQ(Ardeva_PlayBackControl(ph, ARDEVA_PLAY_SLOW, 1), 1);
    EXPECT_EQ(Ardeva_PlayBackControl(ph, ARDEVA_PLAY_SEEK, 3590), 1);
    // An unknown command is refused, and the playback must carry on, since its end is still
    // awaited below.
    EXPECT_EQ(Ardeva_PlayBackControl(ph, 99, 0), 0);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(play.mu);
        return !play.positions.empty() && play.positions.back().second == -1;
    }, 60000)) << "the end of the file is reported";
    EXPECT_EQ(Ardeva_StopPlayBack(ph), 1);
    EXPECT_EQ(Ardeva_StopPlayBack(ph), 0);
    {
        std::lock_guard<std::mutex> lock(play.mu);
        kessa::PrivateHeadInfo hi;
        ASSERT_TRUE(kessa::parsePrivateHead(play.frames[0].data(), play.frames[0].size(), &hi));
        // Playback has to open with a key frame, and its head must carry the recording's own time,
        // here the start of files[0], rather than the time of the test.
        EXPECT_EQ(hi.kind, KESSA_FRAME_KEY);
        EXPECT_EQ(hi.year, files[0].stBeginTime.year);
        EXPECT_EQ(hi.hour, files[0].stBeginTime.hour);
        EXPECT_EQ(hi.minute, 0);
        EXPECT_FALSE(play.threads.count(std::this_thread::get_id()));
    }

    // Used for input and output: the two times select the recording, and Ardeva_GetFileByTime
    // later writes the name it chose into sSavedFileName.
    ARDEVA_PLAYFILEINFO span{};
    span.stBeginTime = files[1].stBeginTime;
    span.stEndTime = files[1].stEndTime;
    PlayCollected byTime;
    const int32_t pt = Ardeva_PlayBackByTime(h, &span, onPlayData, &byTime, onPos, &byTime);
    ASSERT_GT(pt, 0);
    ASSERT_TRUE(waitFor([&] { return byTime.count >= 3; }, 60000));
    EXPECT_EQ(Ardeva_StopPlayBack(pt), 1);

    // The process id in the folder name keeps test runs going on at the same time from sharing
    // files.
    const auto dir = std::filesystem::temp_directory_path() / ("ardeva_dl_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    PlayCollected dl;
    const int32_t dt = Ardeva_GetFileByTime(h, &span, dir.c_str(), 1, onPos, &dl, nullptr);
    ASSERT_GT(dt, 0);
    // The saved file is opened only after the end marker, when its first bytes are sure to have
    // been requested and written.
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(dl.mu);
        return !dl.positions.empty() && dl.positions.back().second == -1;
    }));
    EXPECT_EQ(Ardeva_StopGetFile(dt), 1);
    const std::string saved = span.sSavedFileName;
    // rfind with start position 0 can match only at the beginning, so this tests that the
    // generated name lies in the requested folder.
    ASSERT_EQ(saved.rfind(dir.string(), 0), 0u) << saved;
    FILE* f = fopen(saved.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint8_t head[4] = {};
    EXPECT_EQ(fread(head, 1, 4, f), 4u);
    fclose(f);
    // The fourth byte is the frame kind in the start code, so the saved file has to begin with a
    // key frame, as a player needs.
    EXPECT_EQ(head[3], KESSA_START_KEY);

    PlayCollected dn;
    const std::string target = (dir / "byname.h264").string();
    const int32_t dh = Ardeva_GetFileByName(h, &files[0], target.c_str(), onPos, &dn, nullptr);
    ASSERT_GT(dh, 0);
    // Stopped right after the start, without waiting for the end marker: a download must be
    // stoppable while it is still running.
    EXPECT_EQ(Ardeva_StopGetFile(dh), 1);
    // A folder that does not exist fails at the call itself with 0, not later through the position
    // callback.
    EXPECT_EQ(Ardeva_GetFileByTime(h, &span, "/no/such/folder", 1, onPos, &dl, nullptr), 0);
    EXPECT_EQ(Ardeva_PlayBackByName(h, nullptr, onPos, onPlayData, &play), 0);
    std::filesystem::remove_all(dir);
    Ardeva_Logout(h);
}

struct Talk {
    std::mutex mu;
    std::vector<char> echoed;
    std::set<std::thread::id> threads;
};

// Appends to what came before, so the comparison with the sent bytes holds even if the echo
// arrives in several pieces.
void onVoice(int32_t handle, char* data, int32_t len, int32_t flag, void* user)
{
    auto* t = static_cast<Talk*>(user);
    std::lock_guard<std::mutex> lock(t->mu);
    t->echoed.insert(t->echoed.end(), data, data + len);
    t->threads.insert(std::this_thread::get_id());
    (void)handle;
    (void)flag;
}

TEST_F(ArdevaTest, PtzTalkClockAlarmsAndReboot)
{
    const int32_t h = login();
    const int id = sim().findDevice(devsim::Family::Maker, "127.0.0.11", 34567);
    // The same command is sent with 0 and then 1, a start and a stop. Afterwards the simulator
    // shows pan at 4 and moving at -1, so the movement took effect and ended.
    EXPECT_EQ(Ardeva_PTZControl(h, 1, 3, 0, 4), 1);
    EXPECT_EQ(Ardeva_PTZControl(h, 1, 3, 1, 4), 1);
    EXPECT_EQ(Ardeva_PTZControlEx(h, 1, 17, 5, 0, 0, 0), 1);   // the preset is value 1
    ARDEVA_PTZ_RECORD rec{1, 2, 3, 0};
    EXPECT_EQ(Ardeva_PTZControlRecord(h, 1, &rec), 1);
    EXPECT_EQ(Ardeva_PTZControlRecord(h, 1, nullptr), 0);
    EXPECT_EQ(Ardeva_PTZControl(h, 99, 0, 0, 1), 0);
    devsim::PtzState ptz;
    // Read from the simulator rather than through the library, to prove that the commands reached
    // the device and did not merely return 1.
    ASSERT_TRUE(sim().ptzState(id, 1, &ptz));
    EXPECT_EQ(ptz.pan, 4);
    EXPECT_EQ(ptz.moving, -1);
    EXPECT_EQ(ptz.presets, std::vector<int>{5});

    Talk talk;
    const int32_t th = Ardeva_StartVoiceCom(h, onVoice, &talk);
    ASSERT_GT(th, 0);
    std::vector<char> frame(8 + 320, 0x11);
    EXPECT_EQ(Ardeva_VoiceComSendData(th, frame.data(), int32_t(frame.size())), 1);
    // An empty send succeeds but adds nothing to the echo, so the wait below can ask for exactly
    // the 328 bytes of the first send.
    EXPECT_EQ(Ardeva_VoiceComSendData(th, frame.data(), 0), 1);
    // frame holds 328 bytes, so the length of 5000 has to be refused before any data is read.
    EXPECT_EQ(Ardeva_VoiceComSendData(th, frame.data(), 5000), 0);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(talk.mu);
        return talk.echoed.size() == frame.size();
    }));
    EXPECT_EQ(Ardeva_StopVoiceCom(th), 1);
    EXPECT_EQ(Ardeva_VoiceComSendData(th, frame.data(), 10), 0);
    {
        std::lock_guard<std::mutex> lock(talk.mu);
        EXPECT_EQ(talk.echoed, frame);
        EXPECT_FALSE(talk.threads.count(std::this_thread::get_id()));
    }

    ASSERT_EQ(Ardeva_SetupAlarmChan(h), 1);
    sim().injectAlarm(id, 3, 4, true);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(ev.mu);
        return ev.alarms.size() == 1;
    }));
    {
        std::lock_guard<std::mutex> lock(ev.mu);
        const auto& w = ev.alarms[0];
        // Fatal, because the lines below index into w. The words are two values given to
        // injectAlarm, the state, then the time starting with year and month.
        ASSERT_GE(w.size(), 10u);
        EXPECT_EQ(w[0], 3);
        EXPECT_EQ(w[1], 4);
        EXPECT_EQ(w[2], 0) << "the state word of a start";
        EXPECT_GE(w[3], 2020);
        EXPECT_TRUE(w[4] >= 1 && w[4] <= 12);
    }
    EXPECT_EQ(Ardeva_CloseAlarmChan(h), 1);
    sim().injectAlarm(id, 3, 4, false);
    // Nothing signals that an alarm was not delivered, so the test gives a late one 50 ms to
    // appear before it expects the count to be unchanged.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ev.alarms.size(), 1u);
    EXPECT_TRUE(otherThreadsOnly());

    ARDEVA_TIME t = timeOf(time(nullptr));
    EXPECT_EQ(Ardeva_SetSystemDateTime(h, &t, nullptr), 1);
    t.month = 13;
    EXPECT_EQ(Ardeva_SetSystemDateTime(h, &t, nullptr), 0);

    EXPECT_EQ(Ardeva_ControlDevice(h, 0, 4000), 1);
    // The disconnect marks the start of the restart. SetUp sets that to 300 ms, and the login just
    // below must fall inside this window to be refused.
    ASSERT_TRUE(waitFor([&] { return disconnectCount() == 1; }));
    ARDEVA_DEVICEINFO info{};
    int32_t err = 0;
    EXPECT_EQ(Ardeva_Login("127.0.0.11", 34567, "admin", devsim::kFactoryPassword, &info, &err, 0), 0);
    // Repeats the login until the device is back, since no callback announces it.
    ASSERT_TRUE(waitFor([&] {
        return Ardeva_Login("127.0.0.11", 34567, "admin", devsim::kFactoryPassword, &info, &err, 0) > 0;
    }));
}

struct Found {
    std::mutex mu;
    std::vector<ARDEVA_SEARCH_DEVICE_EX> devices;
    std::set<std::thread::id> threads;
};

void onFound(ARDEVA_SEARCH_DEVICE_EX* d, void* user)
{
    auto* f = static_cast<Found*>(user);
    std::lock_guard<std::mutex> lock(f->mu);
    // Copies the record, so the list does not depend on d staying valid after the callback
    // returns.
    f->devices.push_back(*d);
    f->threads.insert(std::this_thread::get_id());
}

TEST_F(ArdevaTest, LanSearchReturnsTheDefaultDevices)
{
    std::vector<char> buf(200000);
    int32_t len = 0;
    ASSERT_EQ(Ardeva_SearchDevice(buf.data(), int32_t(buf.size()), &len, 3000), 1);
    // Seven records of 400 bytes make 2800. Together with the set of seven different addresses
    // below, this rules out duplicates, which a set alone would hide.
    ASSERT_EQ(len, 7 * 400);
    std::set<std::string> addrs;
    for (int i = 0; i < len / 400; ++i) {
        ARDEVA_NET_CONFIG rec;
        std::memcpy(&rec, buf.data() + i * 400, sizeof rec);
        char a[INET_ADDRSTRLEN];
        in_addr ia{};
        // HostIP is already in network byte order, the form s_addr expects, so it is assigned
        // without conversion.
        ia.s_addr = rec.HostIP;
        addrs.insert(inet_ntop(AF_INET, &ia, a, sizeof a));
        EXPECT_EQ(rec.TCPPort, 34567);
        EXPECT_GT(std::strlen(rec.sMac), 0u);
    }
    EXPECT_EQ(addrs, (std::set<std::string>{"127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.18",
                                            "127.0.0.19", "127.0.0.23"}));
    // 800 bytes hold exactly two records. The call still succeeds and returns as many as fit
    // instead of failing.
    ASSERT_EQ(Ardeva_SearchDevice(buf.data(), 800, &len, 3000), 1);
    EXPECT_EQ(len, 800) << "limited to the buffer";
    EXPECT_EQ(Ardeva_SearchDevice(nullptr, 800, &len, 3000), 0);

    Found found;
    ASSERT_EQ(Ardeva_SearchDeviceEx(64, onFound, &found, 3000), 1);
    // Checked without waiting: the search must have reported its devices by the time it returns.
    EXPECT_EQ(found.devices.size(), 7u);   // the default set's maker devices
    EXPECT_FALSE(found.threads.count(std::this_thread::get_id()));
    EXPECT_EQ(found.devices[0].TCPPort, 34567);
    // In this record HostIP is indexed byte by byte, with 127 first, whereas ARDEVA_NET_CONFIG
    // stores the address as one integer.
    EXPECT_EQ(found.devices[0].HostIP[0], 127);
}

// Records upgrade progress as pairs of total and sent. A negative sent value ends the sequence,
// both on success and on failure.
struct UpgradeLog {
    std::mutex mu;
    std::vector<std::pair<int32_t, int32_t>> steps;
    std::set<std::thread::id> threads;
    int32_t channel = 0;
};

void onUpgrade(int32_t login, int32_t channel, int32_t total, int32_t sent, void* user)
{
    auto* u = static_cast<UpgradeLog*>(user);
    std::lock_guard<std::mutex> lock(u->mu);
    u->steps.emplace_back(total, sent);
    u->channel = channel;
    u->threads.insert(std::this_thread::get_id());
    (void)login;
}

TEST_F(ArdevaTest, FirmwareUpgradeProgressSequence)
{
    const auto file = std::filesystem::temp_directory_path() / ("fw_" + std::to_string(getpid()) + ".bin");
    {
        FILE* f = fopen(file.c_str(), "wb");
        // The size of 10000 bytes is what the progress callback must later report as the total.
        std::vector<char> data(10000, 7);
        fwrite(data.data(), 1, data.size(), f);
        fclose(f);
    }
    ARDEVA_DEVICEINFO info{};
    int32_t err = 0;
    const int32_t up = Ardeva_LoginEx("127.0.0.13", 34567, "admin", "admin", &err, 1, &info);
    ASSERT_GT(up, 0);
    UpgradeLog log;
    const int32_t uh = Ardeva_Upgrade(up, file.c_str(), 0, onUpgrade, &log);
    ASSERT_GT(uh, 0);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(log.mu);
        return !log.steps.empty() && log.steps.back().second == -1;
    }));
    {
        std::lock_guard<std::mutex> lock(log.mu);
        ASSERT_GE(log.steps.size(), 3u);
        int32_t last = -1;
        // Leaves out the last entry, which is the -1 end marker. Starting last at -1 lets the
        // first step be 0, and from there the sent value may stay or rise but not fall.
        for (size_t i = 0; i + 1 < log.steps.size(); ++i) {
            EXPECT_EQ(log.steps[i].first, 10000);
            EXPECT_GE(log.steps[i].second, last);
            last = log.steps[i].second;
        }
        EXPECT_EQ(last, 10000);
        // The callback's channel argument carries the upgrade handle that Ardeva_Upgrade returned,
        // which lets a caller tell several upgrades apart.
        EXPECT_EQ(log.channel, uh);
        EXPECT_FALSE(log.threads.count(std::this_thread::get_id()));
    }
    // The state can still be queried after the end marker; the handle lasts until it is closed,
    // and a second close is refused.
    EXPECT_EQ(Ardeva_GetUpgradeState(uh), ARDEVA_UPGRADE_DONE);
    EXPECT_EQ(Ardeva_CloseUpgradeHandle(uh), 1);
    EXPECT_EQ(Ardeva_CloseUpgradeHandle(uh), 0);
    // The device restarts after the upgrade.
    ASSERT_TRUE(waitFor([&] { return disconnectCount() >= 1; }));

    ASSERT_TRUE(waitFor([&] {
        return Ardeva_LoginEx("127.0.0.14", 34567, "admin", devsim::kFactoryPassword, &err, 1, &info) > 0;
    }));
    const int32_t up2 = Ardeva_LoginEx("127.0.0.14", 34567, "admin", devsim::kFactoryPassword, &err, 1, &info);
    UpgradeLog bad;
    const int32_t uh2 = Ardeva_UpgradeEx(up2, "/no/such/firmware.bin", 1, onUpgrade, &bad);
    // A missing firmware file does not fail the call. A handle comes back first, and the failure
    // follows through the state and one callback with a total of 0 and a negative value.
    ASSERT_GT(uh2, 0);
    ASSERT_TRUE(waitFor([&] { return Ardeva_GetUpgradeState(uh2) == ARDEVA_UPGRADE_FAILED; }));
    {
        std::lock_guard<std::mutex> lock(bad.mu);
        // The state was polled, not the callback, so the failure step must already be recorded
        // when the state turns to failed.
        ASSERT_EQ(bad.steps.size(), 1u);
        EXPECT_EQ(bad.steps[0].first, 0);
        EXPECT_LT(bad.steps[0].second, 0);
    }
    EXPECT_EQ(Ardeva_Upgrade(up2, nullptr, 0, onUpgrade, &bad), 0);
    std::filesystem::remove(file);
}

TEST_F(ArdevaTest, BadHandlesAndNullPointersFailCleanly)
{
    const int32_t bad = 424242;
    // Starts at 7 so that the check below shows a failed read sets the returned length to 0.
    uint32_t ret = 7;
    char buf[64];
    EXPECT_EQ(Ardeva_Logout(bad), 0);
    EXPECT_EQ(Ardeva_SetupAlarmChan(bad), 0);
    EXPECT_EQ(Ardeva_CloseAlarmChan(bad), 0);
    EXPECT_EQ(Ardeva_RealPlay(bad, nullptr), 0);
    ARDEVA_CLIENTINFO ci{};
    EXPECT_EQ(Ardeva_RealPlay(bad, &ci), 0);
    EXPECT_EQ(Ardeva_SetRealDataCallBack(bad, nullptr, nullptr), 0);
    EXPECT_EQ(Ardeva_MakeKeyFrame(bad, 0, 0), 0);
    EXPECT_LT(Ardeva_GetDevConfig(bad, 7, 0, buf, sizeof buf, &ret, 3000), 0);
    EXPECT_EQ(ret, 0u);
    // The pointer for the returned length is optional on the failure path: with null, the call
    // still has to come back with an error.
    EXPECT_LT(Ardeva_GetDevConfig(bad, 7, 0, buf, sizeof buf, nullptr, 3000), 0);
    EXPECT_LT(Ardeva_SetDevConfig(bad, 7, 0, nullptr, 4, 3000), 0);
    EXPECT_LT(Ardeva_SetNetCommand(1, 20, -1, nullptr, 400, 7000), 0);
    EXPECT_LT(Ardeva_SetNetCommand(1, 21, -1, buf, 400, 7000), 0);
    EXPECT_EQ(Ardeva_PlayBackControl(bad, 0, 0), 0);
    EXPECT_EQ(Ardeva_StopGetFile(bad), 0);
    EXPECT_EQ(Ardeva_StartVoiceCom(bad, onVoice, nullptr), 0);
    EXPECT_EQ(Ardeva_StopVoiceCom(bad), 0);
    EXPECT_EQ(Ardeva_SetSystemDateTime(bad, nullptr, nullptr), 0);
    EXPECT_EQ(Ardeva_ControlDevice(bad, 0, 4000), 0);
    EXPECT_EQ(Ardeva_SearchDeviceEx(4, nullptr, nullptr, 100), 0);
    EXPECT_EQ(Ardeva_GetUpgradeState(bad), 0);
    // With a null error pointer the code has nowhere to go, so Ardeva_GetLastError() is the one
    // way left to learn the reason.
    EXPECT_EQ(Ardeva_Login(nullptr, 1, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(Ardeva_GetLastError(), ARDEVA_ERR_PARAM);
}

} // namespace
