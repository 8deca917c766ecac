// Contract of the dhnetsdk stand-in against the simulator.
#include "dhnetsdk.h"
#include "SdkTestKit.h"

#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

using namespace sdktest;
using devsim::Family;

namespace {

// This callback has no key frame flag, so false is passed each time and the key count in Frames
// stays 0. Tests here recognise a key frame by its first bytes instead.
void onData(int32_t handle, int32_t type, uint8_t* data, int32_t len, void* user)
{
    static_cast<Frames*>(user)->add(handle, type, data, size_t(len), false);
}

// The user pointer is the fixture's lost report, as given to DhNet_Init; expectOnce compares it
// with the report's own address.
void onDisconnect(int32_t handle, const char* address, int32_t port, void* user)
{
    static_cast<Report*>(user)->add(handle, address, port, user);
}

// Position reports; done -1 marks the end.
struct Positions {
    std::mutex mu;
    std::condition_variable cv;
    int calls = 0;
    int handle = 0;
    // done keeps the last real position, since the end mark -1 sets ended and is not stored here.
    int32_t total = 0, done = 0;
    bool ended = false;
    bool offCaller = true;
    // Taken when the object is built, so it must be created on the test's thread for offCaller to
    // mean anything.
    std::thread::id caller = std::this_thread::get_id();
    // Returns false if no end mark came within kWaitMs. The flag is tested under the lock, so an
    // end reported before the wait began is seen as well.
    bool waitEnd()
    {
        std::unique_lock<std::mutex> l(mu);
        return cv.wait_for(l, std::chrono::milliseconds(kWaitMs), [&] { return ended; });
    }
    bool waitCalls(int n)
    {
        std::unique_lock<std::mutex> l(mu);
        return cv.wait_for(l, std::chrono::milliseconds(kWaitMs), [&] { return calls >= n; });
    }
};

void onPosition(int32_t handle, int32_t total, int32_t done, void* user)
{
    auto* p = static_cast<Positions*>(user);
    {
        // The lock ends before the notify below, so a woken waiter does not run into a mutex that
        // is still held.
        std::lock_guard<std::mutex> l(p->mu);
        ++p->calls;
        p->handle = handle;
        p->total = total;
        if (done == -1)
            p->ended = true;
        else
            p->done = done;
        if (std::this_thread::get_id() == p->caller)
            p->offCaller = false;
    }
    p->cv.notify_all();
}

// Turns epoch seconds into local time. struct tm counts years from 1900 and months from 0, so
// tm_year 100 and tm_mon 0 become year 2000 and month 1.
DHNET_TIME fields(int64_t epoch)
{
    const time_t t = time_t(epoch);
    struct tm v {};
    localtime_r(&t, &v);
    return DHNET_TIME{v.tm_year + 1900, v.tm_mon + 1, v.tm_mday, v.tm_hour, v.tm_min, v.tm_sec};
}

// The inverse of fields(), also in local time, so times from the SDK can be compared and checked
// as plain numbers.
int64_t epoch(const DHNET_TIME& t)
{
    struct tm v {};
    v.tm_year = t.year - 1900;
    v.tm_mon = t.month - 1;
    v.tm_mday = t.day;
    v.tm_hour = t.hour;
    v.tm_min = t.minute;
    v.tm_sec = t.second;
    // A negative value lets mktime work out whether summer time applies; a fixed 0 would shift
    // summer times by an hour.
    v.tm_isdst = -1;
    return int64_t(mktime(&v));
}

class DhNetTest : public SimTest {
protected:
    // Device ids of the simulator, used to steer and inspect it. They are not the login handles
    // that the SDK functions take.
    int nvr = 0, cam = 0;
    Report lost;

    void SetUp() override
    {
        // The base class empties the simulator, so it has to run before the devices are added.
        SimTest::SetUp();
        // Four analog channels, no digital ones, two alarm inputs and three outputs. The tests
        // rely on these counts: channels 0 to 3 exist and 4 is the first bad one.
        nvr = add(device(Family::DhNet, "127.0.3.1", 37777, 4, 0, 2, 3));
        cam = add(device(Family::DhNet, "127.0.3.2", 37777, 1, 0, 1, 1));
        // lost is the user pointer of the disconnect callback, so a connection lost in any test of
        // this fixture is recorded there.
        ASSERT_TRUE(DhNet_Init(onDisconnect, &lost));
        DhNet_SetAutoReconnect(nullptr, nullptr);
        DhNet_SetConnectTime(5000, 2);
        DHNET_NETWORK_PARAM p{};
        p.waitMs = 8000;
        p.connectMs = 3000;
        p.connectTries = 3;
        p.subConnectGapMs = 100;
        DhNet_SetNetworkParam(&p);
    }
    void TearDown() override
    {
        // The SDK is shut down while the simulator still has its devices, the reverse of the order
        // in SetUp.
        DhNet_Cleanup();
        SimTest::TearDown();
    }
    int32_t login(const char* address = "127.0.3.1", DHNET_DEVICE_INFO* info = nullptr)
    {
        DHNET_DEVICE_INFO dummy;
        // Starts at a value that is not expected back, so the check below shows that the login
        // really wrote its code.
        int32_t err = -1;
        const int32_t h = DhNet_Login(address, 37777, "admin", "admin", info ? info : &dummy, &err);
        // A failed login returns 0, and the tests also expect a good handle to be greater than 1.
        EXPECT_GT(h, 1);
        EXPECT_EQ(err, DHNET_LOGIN_OK);
        return h;
    }
    // Today's record files of a channel.
    std::vector<DHNET_RECORDFILE_INFO> files(int32_t h, int channel, int capacity, int32_t* count)
    {
        const int64_t now = time(nullptr);
        // The span covers the last two days up to now, 2 * 86400 seconds, which fits the two
        // recorded days given to each test device.
        const DHNET_TIME b = fields(now - 2 * 86400), e = fields(now);
        std::vector<DHNET_RECORDFILE_INFO> out(static_cast<size_t>(capacity));
        // The buffer size is passed in bytes, while count comes back as a number of records.
        EXPECT_TRUE(DhNet_QueryRecordFile(h, channel, DHNET_RECORD_ALL, &b, &e, nullptr, out.data(),
                                          int32_t(out.size() * sizeof out[0]), count, 5000, 0));
        // Cuts the vector to the records really filled, so callers can loop over it without
        // looking at count.
        out.resize(size_t(*count));
        return out;
    }
};

// The device information must repeat the counts from the simulated profile. The rest checks that a
// login handle serves the clock and listen calls and is dead after the first logout.
TEST_F(DhNetTest, LoginFillsDeviceInformationAndSetsTheClock)
{
    DHNET_DEVICE_INFO info;
    const int32_t h = login("127.0.3.1", &info);
    EXPECT_EQ(info.channelCount, 4);
    EXPECT_EQ(info.alarmOutCount, 3);
    EXPECT_EQ(info.alarmInCount, 2);
    const DHNET_TIME now = fields(time(nullptr));
    EXPECT_TRUE(DhNet_SetDeviceTime(h, &now, 0));
    // Only the hour is changed from a time that was just accepted, so the refusal can come from
    // nothing else.
    DHNET_TIME bad = now;
    bad.hour = 25;
    EXPECT_FALSE(DhNet_SetDeviceTime(h, &bad, 0));
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_INVALID_PARAM);
    EXPECT_FALSE(DhNet_SetDeviceTime(h, nullptr, 0));
    EXPECT_TRUE(DhNet_StartListen(h));
    EXPECT_TRUE(DhNet_StopListen(h));
    EXPECT_TRUE(DhNet_Logout(h));
    // The second logout fails because the first one ended the handle; it must be reported as an
    // invalid handle, not ignored.
    EXPECT_FALSE(DhNet_Logout(h));
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_INVALID_HANDLE);
    EXPECT_FALSE(DhNet_StartListen(h));
}

// A failed login reports twice, with different codes: the general error word from
// DhNet_GetLastError and the login code in the out parameter. Each case checks both.
TEST_F(DhNetTest, LoginFailuresGiveErrorWordAndLoginCode)
{
    sim.addUser(nvr, "locked", "pw");
    // This user logs in with the right password below, so the refusal must come from the lock and
    // not from the password check.
    sim.setUserLocked(nvr, "locked", true);
    struct Case {
        const char* address;
        const char* user;
        const char* password;
        uint32_t error;
        int32_t login;
    } cases[] = {
        {"127.0.3.1", "admin", "nope", DHNET_ERR_PASSWORD, DHNET_LOGIN_PASSWORD},
        {"127.0.3.1", "ghost", "admin", DHNET_ERR_USER_NOT_FOUND, DHNET_LOGIN_USER_NOT_FOUND},
        {"127.0.3.1", "locked", "pw", DHNET_ERR_USER_LOCKED, DHNET_LOGIN_USER_LOCKED},
        {"127.0.3.9", "admin", "admin", DHNET_ERR_CONNECT, DHNET_LOGIN_UNREACHABLE},
        {nullptr, "admin", "admin", DHNET_ERR_INVALID_PARAM, DHNET_LOGIN_PARAM},
        {"127.0.3.1", "admin", nullptr, DHNET_ERR_INVALID_PARAM, DHNET_LOGIN_PARAM},
    };
    DHNET_DEVICE_INFO info;
    for (const Case& c : cases) {
        int32_t err = 0;
        EXPECT_EQ(DhNet_Login(c.address, 37777, c.user, c.password, &info, &err), 0);
        EXPECT_EQ(DhNet_GetLastError(), c.error) << (c.user ? c.user : "null");
        EXPECT_EQ(err, c.login) << (c.user ? c.user : "null");
    }
    EXPECT_EQ(DhNet_Login("127.0.3.1", 37777, "admin", "nope", nullptr, nullptr), 0);  // no out words: no crash

    // A delay beyond the login wait times out; a scripted error comes back as it is.
    DHNET_NETWORK_PARAM p{};
    // Even both tries of 50 ms together make 100 ms, well below the scripted delay of 400 ms, so
    // the login has to give up.
    p.connectMs = 50;
    p.connectTries = 2;
    DhNet_SetNetworkParam(&p);
    sim.delay("DhNet_Login", 400);
    int32_t err = 0;
    EXPECT_EQ(DhNet_Login("127.0.3.1", 37777, "admin", "admin", &info, &err), 0);
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_LOGIN_TIMEOUT);
    EXPECT_EQ(err, DHNET_LOGIN_TIMEOUT);
    // The delay must go before the next case, or the login would time out again and hide the
    // scripted error.
    sim.clearFaults();
    // The fault applies to one call only: the same login with the same arguments succeeds two
    // calls later.
    sim.failNext("DhNet_Login", int(DHNET_ERR_BUSY));
    EXPECT_EQ(DhNet_Login("127.0.3.1", 37777, "admin", "admin", &info, &err), 0);
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_BUSY);
    EXPECT_EQ(err, DHNET_LOGIN_BUSY);
    EXPECT_GT(DhNet_Login("127.0.3.1", 37777, "admin", "admin", &info, &err), 1);

    DhNet_Cleanup();
    EXPECT_EQ(DhNet_Login("127.0.3.1", 37777, "admin", "admin", &info, &err), 0);
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_NOT_INIT);
    EXPECT_EQ(err, DHNET_LOGIN_NOT_INIT);
    // TearDown cleans up the SDK once more, so it is put back into the state in which SetUp left
    // it.
    ASSERT_TRUE(DhNet_Init(onDisconnect, &lost));
}

// Follows two streams of one channel from opening to stop. Data needs both an open stream and a
// callback, and taking either away must end it before the call returns.
TEST_F(DhNetTest, LiveDataFlowsThroughTheCallersCallbackUntilCleared)
{
    const int32_t h = login();
    // Channel 3 is the last of the four, so this also checks the upper limit; channel 4 is refused
    // further down.
    const int32_t main = DhNet_RealPlay(h, 3, 0, DHNET_RTYPE_MAIN);
    ASSERT_GT(main, 1);
    const int32_t sub = DhNet_RealPlay(h, 3, 0, DHNET_RTYPE_SUB);
    ASSERT_GT(sub, 1);
    Frames fm, fs;
    settle();
    EXPECT_EQ(fm.seen(), 0);  // nothing before a callback is set
    ASSERT_TRUE(DhNet_SetRealDataCallBack(main, onData, &fm));
    ASSERT_TRUE(DhNet_SetRealDataCallBack(sub, onData, &fs));
    ASSERT_TRUE(fm.waitFor(5));
    ASSERT_TRUE(fs.waitFor(5));
    {
        std::lock_guard<std::mutex> l(fm.mu);
        EXPECT_TRUE(fm.offCaller);
        EXPECT_EQ(fm.lastHandle, main);
        EXPECT_EQ(fm.dataType, DHNET_DATA_STREAM);
        // The stream was already open before the callback was set, yet the first chunk must be one
        // a decoder can start with.
        EXPECT_TRUE(startsWithParameterSet(fm.first));
    }
    EXPECT_TRUE(DhNet_MakeKeyFrame(h, 3, 0));
    EXPECT_TRUE(DhNet_MakeKeyFrame(h, 3, 1));
    // The last argument picks the stream: 0 and 1 are accepted, 2 does not exist. The next call
    // has a good stream but a channel beyond the last.
    EXPECT_FALSE(DhNet_MakeKeyFrame(h, 3, 2));
    EXPECT_FALSE(DhNet_MakeKeyFrame(h, 4, 0));
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_CHANNEL);

    // Clearing the callback is synchronous; so is the stop.
    ASSERT_TRUE(DhNet_SetRealDataCallBack(main, nullptr, nullptr));
    // Any chunk still on its way after the clear would raise the count during the pause. fm is a
    // local object, so later calls would write into dead memory once the test ends.
    EXPECT_TRUE(fm.quiet());
    // Clearing the callback left the stream open, so the first stop succeeds and only the second
    // one fails.
    EXPECT_TRUE(DhNet_StopRealPlay(main));
    EXPECT_FALSE(DhNet_StopRealPlay(main));
    EXPECT_TRUE(DhNet_StopRealPlay(sub));
    // This stream was stopped with its callback still set, so here the stop alone must end the
    // data.
    EXPECT_TRUE(fs.quiet());

    EXPECT_EQ(DhNet_RealPlay(h, 4, 0, DHNET_RTYPE_MAIN), 0);
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_CHANNEL);
    EXPECT_EQ(DhNet_RealPlay(h, 0, 0, 7), 0);
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_INVALID_PARAM);
    // Left running on purpose, so that the logout below has an open stream to end.
    const int32_t def = DhNet_RealPlay(h, 0, 0, DHNET_RTYPE_DEFAULT);
    EXPECT_GT(def, 1);
    EXPECT_FALSE(DhNet_SetRealDataCallBack(h, onData, &fm));  // a login handle is no stream
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_INVALID_HANDLE);
    EXPECT_TRUE(DhNet_Logout(h));
    EXPECT_FALSE(DhNet_StopRealPlay(def));  // the logout ended it
}

// When the device drops out, the SDK reports it once and the data stops, but both handles stay
// known until the caller gives them back.
TEST_F(DhNetTest, OfflineMidStreamReportsTheDisconnectAndStopsData)
{
    const int32_t h = login("127.0.3.2");
    const int32_t r = DhNet_RealPlay(h, 0, 0, DHNET_RTYPE_SUB);
    ASSERT_GT(r, 1);
    Frames f;
    ASSERT_TRUE(DhNet_SetRealDataCallBack(r, onData, &f));
    ASSERT_TRUE(f.waitFor(3));
    sim.setOnline(cam, false);
    ASSERT_TRUE(lost.wait());
    // The report must carry the login handle, not the stream's, and come exactly once although a
    // stream was open too.
    lost.expectOnce(h, "127.0.3.2", 37777);
    EXPECT_TRUE(f.quiet());
    EXPECT_FALSE(DhNet_MakeKeyFrame(h, 0, 0));
    // A connect error, not an invalid handle: the login still exists, only the device behind it is
    // gone.
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_CONNECT);
    EXPECT_FALSE(DhNet_SetRealDataCallBack(r, onData, &f));
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_CONNECT);
    // Stop and logout must work without the device, or a caller could not free its handles after a
    // disconnect.
    EXPECT_TRUE(DhNet_StopRealPlay(r));
    EXPECT_TRUE(DhNet_Logout(h));
}

// Walks through the record functions in the order a client uses them: the query gives the file
// records, and the first of them then feeds the playback and the download.
TEST_F(DhNetTest, RecordQueryPlaybackAndDownload)
{
    const int32_t h = login();
    int32_t count = 0;
    auto all = files(h, 1, 100, &count);
    // More than two records are needed so that the query with room for one, further down, really
    // has to cut the list.
    ASSERT_GT(count, 2);
    for (const auto& f : all) {
        EXPECT_EQ(f.channel, 1);
        EXPECT_LT(epoch(f.begin), epoch(f.end));
        // startCluster carries the begin time as epoch seconds in 32 bits. The download uses it to
        // find the file, as the changed record at the end shows.
        EXPECT_EQ(uint32_t(epoch(f.begin)), f.startCluster);
        EXPECT_GT(f.size, 0u);
    }
    // A buffer for one record returns one.
    auto one = files(h, 1, 1, &count);
    EXPECT_EQ(count, 1);
    // Compares the whole record byte by byte: a small buffer must give the same first record as a
    // large one, not just some record.
    EXPECT_EQ(std::memcmp(&one[0], &all[0], sizeof one[0]), 0);

    // No file in a future span is success with none; bad arguments fail.
    const DHNET_TIME fb = fields(time(nullptr) + 86400), fe = fields(time(nullptr) + 2 * 86400);
    DHNET_RECORDFILE_INFO buf[4];
    EXPECT_TRUE(DhNet_QueryRecordFile(h, 1, 0, &fb, &fe, nullptr, buf, sizeof buf, &count, 5000, 0));
    EXPECT_EQ(count, 0);
    // 100 bytes do not hold even one record. That is an error, unlike a buffer that is merely too
    // small for all of them.
    EXPECT_FALSE(DhNet_QueryRecordFile(h, 1, 0, &fb, &fe, nullptr, buf, 100, &count, 5000, 0));
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_SHORT_BUFFER);
    EXPECT_FALSE(DhNet_QueryRecordFile(h, 1, 0, &fe, &fb, nullptr, buf, sizeof buf, &count, 5000, 0));
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_INVALID_PARAM);
    EXPECT_FALSE(DhNet_QueryRecordFile(h, 1, 0, nullptr, &fe, nullptr, buf, sizeof buf, &count, 5000, 0));
    EXPECT_FALSE(DhNet_QueryRecordFile(h, 1, 0, &fb, &fe, nullptr, nullptr, sizeof buf, &count, 5000, 0));
    EXPECT_FALSE(DhNet_QueryRecordFile(h, 9, 0, &fb, &fe, nullptr, buf, sizeof buf, &count, 5000, 0));
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_CHANNEL);
    sim.delay("DhNet_QueryRecordFile", 300);
    // The wait of 50 ms is shorter than the scripted delay of 300 ms. The same call succeeded
    // above with 5000 ms, so only the time can be the cause.
    EXPECT_FALSE(DhNet_QueryRecordFile(h, 1, 0, &fb, &fe, nullptr, buf, sizeof buf, &count, 50, 0));
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_TIMEOUT);
    sim.clearFaults();

    // Playback of two seconds of a file: data, position and its end.
    const DHNET_RECORDFILE_INFO& f = all[0];
    DHNET_TIME end = f.begin;
    end.second += 2;
    Frames data;
    Positions pos;
    // Positions and data have separate callbacks, each with its own user pointer, so the two
    // collectors do not mix.
    const int32_t p = DhNet_PlayBackByTime(h, 1, &f.begin, &end, 0, onPosition, &pos, onData, &data);
    ASSERT_GT(p, 1);
    ASSERT_TRUE(data.waitFor(3));
    EXPECT_TRUE(DhNet_PausePlayBack(p, 1));
    // The playback has to be resumed before the wait for its end, because a paused one would not
    // get there.
    EXPECT_TRUE(DhNet_PausePlayBack(p, 0));
    EXPECT_TRUE(DhNet_SeekPlayBack(p, 1));
    EXPECT_FALSE(DhNet_SeekPlayBack(p, -1));
    ASSERT_TRUE(pos.waitEnd());
    {
        std::lock_guard<std::mutex> l(pos.mu);
        EXPECT_EQ(pos.handle, p);
        EXPECT_GT(pos.total, 0);
        EXPECT_TRUE(pos.offCaller);
    }
    {
        std::lock_guard<std::mutex> l(data.mu);
        EXPECT_TRUE(data.offCaller);
        EXPECT_EQ(data.lastHandle, p);
        EXPECT_TRUE(startsWithParameterSet(data.first));
    }
    // Playback and download handles are not interchangeable. The refused call must leave the
    // playback alive, which the next stop shows.
    EXPECT_FALSE(DhNet_StopDownload(p));  // a playback is no download
    EXPECT_TRUE(DhNet_StopPlayBack(p));
    EXPECT_FALSE(DhNet_StopPlayBack(p));
    EXPECT_EQ(DhNet_PlayBackByTime(h, 1, &end, &f.begin, 0, onPosition, &pos, onData, &data), 0);
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_INVALID_PARAM);

    // Download by the file record: the file is written and the end reported.
    char path[] = "/tmp/dhnet_download_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // mkstemp is used only to get a unique, empty file. The SDK takes a path and opens it itself,
    // so the descriptor is closed first.
    close(fd);
    Positions dl;
    const int32_t d = DhNet_DownloadByRecordFile(h, &f, path, onPosition, &dl);
    ASSERT_GT(d, 1);
    ASSERT_TRUE(dl.waitEnd());
    struct stat st {};
    ASSERT_EQ(stat(path, &st), 0);
    // The file was empty before the download, so its size shows that data was written and not only
    // that the end was reported.
    EXPECT_GT(st.st_size, 1000);
    EXPECT_FALSE(DhNet_PausePlayBack(d, 1));  // a download is no playback
    // A download that has reached its end still holds its handle until it is stopped.
    EXPECT_TRUE(DhNet_StopDownload(d));
    unlink(path);

    DHNET_RECORDFILE_INFO wrong = f;
    // No recorded file begins at this shifted value, so the record, though otherwise correct,
    // matches nothing.
    wrong.startCluster += 17;
    EXPECT_EQ(DhNet_DownloadByRecordFile(h, &wrong, path, onPosition, &dl), 0);
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_NO_FILE);
    EXPECT_EQ(DhNet_DownloadByRecordFile(h, &f, nullptr, onPosition, &dl), 0);
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_INVALID_PARAM);
    EXPECT_EQ(DhNet_DownloadByRecordFile(h, nullptr, path, onPosition, &dl), 0);
}

TEST_F(DhNetTest, LanSearchRespectsTheBuffer)
{
    add(device(Family::HcNet, "127.0.3.5", 8000, 1, 0, 0, 0));  // other family: not found
    std::vector<char> buf(10 * sizeof(DHNET_SEARCH_INFO) + 3);
    int32_t bytes = -1;
    // Starting one byte into the buffer leaves the records unaligned, which the function must cope
    // with. The results are therefore copied out with memcpy and not read in place.
    ASSERT_TRUE(DhNet_SearchDevices(buf.data() + 1, int32_t(buf.size() - 1), &bytes, 3000));
    // The out value counts bytes, not devices. Two records are expected, the fixture's two
    // devices, although there is room for ten.
    ASSERT_EQ(bytes, int32_t(2 * sizeof(DHNET_SEARCH_INFO)));
    DHNET_SEARCH_INFO r[2];
    std::memcpy(r, buf.data() + 1, sizeof r);
    // The order of the results is not fixed, so the recorder is picked by its address.
    const DHNET_SEARCH_INFO& a = std::string(r[0].address) == "127.0.3.1" ? r[0] : r[1];
    devsim::DeviceView v;
    ASSERT_TRUE(sim.device(nvr, &v));
    EXPECT_STREQ(a.address, "127.0.3.1");
    EXPECT_STREQ(a.mac, v.profile.mac.c_str());
    EXPECT_EQ(a.port, 37777);
    EXPECT_EQ(a.channels, 4);

    ASSERT_TRUE(DhNet_SearchDevices(buf.data(), int32_t(sizeof(DHNET_SEARCH_INFO)), &bytes, 3000));
    // With room for one record the search returns one and succeeds; only a buffer smaller than a
    // single record, as in the next call, is an error.
    EXPECT_EQ(bytes, int32_t(sizeof(DHNET_SEARCH_INFO)));
    EXPECT_FALSE(DhNet_SearchDevices(buf.data(), 100, &bytes, 3000));
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_SHORT_BUFFER);
    EXPECT_FALSE(DhNet_SearchDevices(nullptr, 1000, &bytes, 3000));
    EXPECT_FALSE(DhNet_SearchDevices(buf.data(), 1000, nullptr, 3000));
}

TEST_F(DhNetTest, PtzRebootAndUnknownHandles)
{
    const int32_t h = login();
    devsim::PtzState p;
    EXPECT_TRUE(DhNet_PTZControl(h, 2, DHNET_PTZ_RIGHT, 3, 0));
    ASSERT_TRUE(sim.ptzState(nvr, 2, &p));
    // The pan value follows the speed argument: one step of speed 3 to the right moves it from 0
    // to 3.
    EXPECT_EQ(p.pan, 3);
    EXPECT_TRUE(DhNet_PTZControl(h, 2, DHNET_PTZ_ZOOM_IN, 1, 0));
    ASSERT_TRUE(sim.ptzState(nvr, 2, &p));
    EXPECT_EQ(p.zoom, 1);
    EXPECT_TRUE(DhNet_PTZControl(h, 2, DHNET_PTZ_RIGHT, 3, 1));
    ASSERT_TRUE(sim.ptzState(nvr, 2, &p));
    // The last argument 1 stops the movement, and -1 is the simulator's value for a camera at
    // rest.
    EXPECT_EQ(p.moving, -1);
    EXPECT_FALSE(DhNet_PTZControl(h, 2, 14, 1, 0));
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_NOT_SUPPORTED);
    EXPECT_FALSE(DhNet_PTZControl(h, 8, 0, 1, 0));
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_CHANNEL);

    // One number that belongs to no login is given to each kind of call, and each must refuse it
    // by its own failure value: false for most, 0 for RealPlay.
    const int32_t bad = 77;
    EXPECT_FALSE(DhNet_Logout(bad));
    EXPECT_FALSE(DhNet_RebootDev(bad));
    EXPECT_FALSE(DhNet_PTZControl(bad, 0, 0, 1, 0));
    EXPECT_FALSE(DhNet_StopPlayBack(bad));
    EXPECT_FALSE(DhNet_StopDownload(bad));
    EXPECT_FALSE(DhNet_SeekPlayBack(bad, 1));
    EXPECT_EQ(DhNet_RealPlay(bad, 0, 0, 2), 0);
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_INVALID_HANDLE);

    // The scripted refusal hits the first reboot only. The device stays up, so the second call can
    // reach it through the same handle.
    sim.failNext("DhNet_RebootDev", int(DHNET_ERR_NO_RIGHT));
    EXPECT_FALSE(DhNet_RebootDev(h));
    EXPECT_EQ(DhNet_GetLastError(), DHNET_ERR_NO_RIGHT);
    EXPECT_TRUE(DhNet_RebootDev(h));
    // The reboot makes itself known through the disconnect callback, with the handle of the login
    // that was lost.
    ASSERT_TRUE(lost.wait());
    EXPECT_EQ(lost.handle, h);
    // A login before the device is back would fail, and the reboot takes the 300 ms set in the
    // base fixture.
    ASSERT_TRUE(waitOnline(nvr));
    const int32_t again = login();
    // The old login does not come back to life with the device. A new one gets its own handle, and
    // the old one still has to be logged out.
    EXPECT_NE(again, h);
    EXPECT_TRUE(DhNet_Logout(h));
}

} // namespace
