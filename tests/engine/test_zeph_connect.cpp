// The maker's-protocol connection against the simulator: every login kind
// and its failures, the live stream, key frames, reboot, alarms and the
// record query pages.
#include "engine/CZephConnect.h"
#include "engine/ConvertSdkError.h"
#include "engine/ISocketInterFace.h"
#include "store/CCoreSettings.h"
#include "store/PasswordCipher.h"

#include "DevSim.h"
#include "KessaPrivateHead.h"
#include "KessaResult.h"
#include "Wait.h"

#include <Ardeva.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using devsim::Simulator;
using kessa::CreateVendorConnection;
using kessa::ISocketInterFace;

namespace {

// One simulator serves the whole process, so devices, users, faults and journal entries set by one
// test are still there for the next. The fixture therefore resets it on both sides of every test.
Simulator& sim() { return Simulator::instance(); }

// Builds a login record from text arguments. Each strncpy stops one byte short of its field, so
// the last byte keeps what Kessa_InitDeviceInfo put there; the init has to come first. The serial
// argument goes into CloudID for every login type: the tests pass a cloud serial there with type
// 2, a uuid with type 4 and nothing with type 0.
Kessa_DeviceInfo record(const char* address, int port, int loginType, const char* serial = "",
                        const char* user = "admin", const char* password = "pw", int vendor = 0)
{
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    std::strncpy(d.Address, address, sizeof d.Address - 1);
    std::strncpy(d.CloudID, serial, sizeof d.CloudID - 1);
    std::strncpy(d.UserName, user, sizeof d.UserName - 1);
    std::strncpy(d.Password, password, sizeof d.Password - 1);
    d.Port = port;
    d.LoginType = loginType;
    d.Vendor = vendor;
    return d;
}

class ZephConnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Points the settings at a temporary folder that lives as long as the fixture, before a
        // connection is created that may read them.
        kessa::CCoreSettings::setApplicationFolder(m_dir.path());
        sim().reset(false);
        sim().setConnectTimeoutMs(100);   // silent devices fail fast here
        devsim::DeviceProfile s;
        s.name = "nvr";
        s.address = "127.0.0.1";
        s.port = 34567;
        s.serial = "SERIAL0001";
        s.uuid = "uuid-0001";
        s.cloudSerial = "CLOUD0001";
        s.password = "pw";
        // The five numbers from here to deviceType all differ, so a login that mixes up two of the
        // fields fails the checks in EveryLoginKindSucceeds.
        s.analog = 4;
        s.digital = 2;
        s.alarmIn = 3;
        s.alarmOut = 1;
        s.deviceType = 5;
        m_device = sim().addDevice(s);
        ASSERT_GT(m_device, 0);
        conn = CreateVendorConnection(0, 0);
        ASSERT_NE(conn, nullptr);
    }
    void TearDown() override { sim().reset(false); }

    QTemporaryDir m_dir;
    int m_device = 0;
    ISocketInterFace* conn = nullptr;
};

} // namespace

TEST_F(ZephConnectTest, FactoryGivesOneObjectPerFamily)
{
    // Second arguments 0, 8 and 9 lead to the same object, also when the first one is 7 as in the
    // next line; 4 and 5 have no connection here and give null.
    EXPECT_EQ(CreateVendorConnection(0, 8), conn);
    EXPECT_EQ(CreateVendorConnection(7, 9), conn);
    EXPECT_EQ(CreateVendorConnection(0, 5), nullptr);
    EXPECT_EQ(CreateVendorConnection(0, 4), nullptr);
    // Releasing a family that has no object must not touch the existing one: the next call still
    // returns the fixture's pointer.
    kessa::ReleaseVendorConnection(0, 5);
    EXPECT_EQ(CreateVendorConnection(0, 0), conn);
}

TEST_F(ZephConnectTest, EveryLoginKindSucceeds)
{
    // The expected serial depends on the login type. A login by address learns the device's own
    // serial, while one by cloud serial or uuid keeps the text it was given in CloudID.
    struct Case {
        const char* name;
        Kessa_DeviceInfo in;
        const char* serial;
    };
    const Case cases[] = {
        {"address", record("127.0.0.1", 34567, 0), "SERIAL0001"},
        {"domain name", record("localhost", 34567, 0), "SERIAL0001"},
        {"cloud serial keeps the cloud serial", record("", 0, 2, "CLOUD0001"), "CLOUD0001"},
        {"uuid keeps the uuid", record("", 0, 4, "uuid-0001"), "uuid-0001"},
        {"vendor 9", record("127.0.0.1", 34567, 0, "", "admin", "pw", 9), "SERIAL0001"},
    };
    for (const Case& c : cases) {
        Kessa_DeviceInfo out = c.in;
        // Preset to a value that is not success, so the 1 checked below must have been written by
        // ConnectDevice.
        out.LoginResult = -1;
        const int32_t h = conn->ConnectDevice(c.in, &out);
        // Stops at the first failure, because the handle is needed for the logout that ends each
        // round.
        ASSERT_GT(h, 0) << c.name;
        EXPECT_EQ(out.LoginResult, 1) << c.name;
        EXPECT_STREQ(out.CloudID, c.serial) << c.name;
        EXPECT_EQ(out.AnalogChan, 4) << c.name;
        EXPECT_EQ(out.DigitalChan, 2) << c.name;
        EXPECT_EQ(out.AlarmInputChan, 3) << c.name;
        EXPECT_EQ(out.AlarmChan, 1) << c.name;
        EXPECT_EQ(out.DeviceType, 5) << c.name;
        EXPECT_EQ(conn->DisconnectDevice(h), 1) << c.name;
    }
}

TEST_F(ZephConnectTest, FailedLoginsGiveTheirCodes)
{
    sim().setUserLocked(m_device, "locked", true);
    sim().addUser(m_device, "locked", "pw");
    sim().setUserLocked(m_device, "locked", true);
    devsim::DeviceProfile off;
    off.address = "127.0.0.2";
    off.serial = "OFF1";
    // A known device that is switched off and an address with no device at all are separate cases
    // below; both must end in the same offline code.
    const int offline = sim().addDevice(off);
    sim().setOnline(offline, false);

    struct Case {
        const char* name;
        Kessa_DeviceInfo in;
        int code;
    };
    const Case cases[] = {
        {"wrong password", record("127.0.0.1", 34567, 0, "", "admin", "bad"), KESSA_CLIENT_ERROR_PASSWORD},
        {"unknown user", record("127.0.0.1", 34567, 0, "", "nobody", "pw"), KESSA_CLIENT_ERROR_USER_NOTEXIST},
        {"locked user", record("127.0.0.1", 34567, 0, "", "locked", "pw"), KESSA_CLIENT_ERROR_USER_LOCKED},
        {"offline device", record("127.0.0.2", 34567, 0), KESSA_CLIENT_ERROR_OFFLINE},
        {"nothing at that address", record("127.0.0.9", 34567, 0), KESSA_CLIENT_ERROR_OFFLINE},
        {"unknown cloud serial", record("", 0, 2, "NOPE"), KESSA_CLIENT_ERROR_DEVICE_NOTEXIST},
        {"unresolvable name", record("no-such-host.invalid", 34567, 0), KESSA_CLIENT_ERROR_CONNECT_SERVER},
    };
    for (const Case& c : cases) {
        Kessa_DeviceInfo out = c.in;
        // Starts at the success value, so a failure path that forgets to write its code is caught.
        // The return value only tells that there is no handle; the reason is found in LoginResult.
        out.LoginResult = 1;
        const int32_t h = conn->ConnectDevice(c.in, &out);
        EXPECT_LE(h, 0) << c.name;
        EXPECT_EQ(out.LoginResult, c.code) << c.name;
    }
    // A name that does not resolve never reaches the SDK.
    sim().clearJournal();
    Kessa_DeviceInfo bad = record("no-such-host.invalid", 34567, 0);
    // The same record is input and output here. The journal was cleared just before, so login
    // entries from the cases above cannot spoil the search for Ardeva_Login.
    conn->ConnectDevice(bad, &bad);
    for (const auto& j : sim().journal())
        EXPECT_NE(j.function, "Ardeva_Login");
}

namespace {

// Counts delivered frames. The callback runs on another thread than the test, hence the atomics,
// and it gets the sink as a raw pointer, so the sink must outlive the stream.
struct StreamSink {
    std::atomic<int> frames{0};
    std::atomic<int> afterStop{0};
    std::atomic<bool> stopped{false};
    static void onData(int32_t, int32_t, uint8_t*, int32_t length, void* user)
    {
        auto* self = static_cast<StreamSink*>(user);
        if (length > 0)
            ++self->frames;
        // Counts every call after the stop, even one with no data, because after closing the
        // callback must not run at all.
        if (self->stopped)
            ++self->afterStop;
    }
};

} // namespace

TEST_F(ZephConnectTest, LiveStreamKeyFrameAndReboot)
{
    Kessa_DeviceInfo in = record("127.0.0.1", 34567, 0);
    Kessa_DeviceInfo out = in;
    const int32_t login = conn->ConnectDevice(in, &out);
    ASSERT_GT(login, 0);

    StreamSink sink;
    // Channel 0, stream 1. The same pair is passed to MakeKeyFrame below, which addresses the
    // stream by login, channel and stream number and not by the handle returned here.
    const int32_t real = conn->ConnectChanel(login, 0, 1, 0, &StreamSink::onData, &sink);
    ASSERT_GT(real, 0);
    EXPECT_TRUE(waitFor([&] { return sink.frames >= 5; }));
    EXPECT_NE(conn->MakeKeyFrame(login, 0, 1), 0);
    EXPECT_NE(conn->DisconnectChanel(real, login, 0), 0);
    // Set only once DisconnectChanel has returned. Frames delivered while it was still closing are
    // allowed; a later one counts as a failure.
    sink.stopped = true;
    // The closed stream has left the callback table, so the lookup gives -1. Null output pointers
    // are accepted here.
    EXPECT_EQ(conn->GetStreamCallback(real, nullptr, nullptr), -1);
    // Leaves time for a stray frame to arrive; without the pause the zero below would prove
    // little.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sink.afterStop, 0);

    // The device has 4 analog and 2 digital channels, so channel 99 does not exist and the result
    // is 0 instead of a handle.
    EXPECT_EQ(conn->ConnectChanel(login, 99, 0, 0, &StreamSink::onData, &sink), 0);
    EXPECT_NE(conn->RebootDevice(login), 0);
}

namespace {

// Notes the kind of the first chunk a stream delivers.
struct FirstChunkSink {
    std::atomic<int> frames{0};
    // Stays -1 until a chunk with a readable head arrives, so a stream that delivers none cannot
    // pass for one that started correctly.
    std::atomic<int> firstKind{-1};
    static void onData(int32_t, int32_t, uint8_t* data, int32_t length, void* user)
    {
        auto* self = static_cast<FirstChunkSink*>(user);
        kessa::PrivateHeadInfo head;
        // Empty chunks and chunks whose head does not parse are skipped and not counted. "First"
        // therefore means the first chunk with a valid head.
        if (length <= 0 || !kessa::parsePrivateHead(data, size_t(length), &head))
            return;
        // The old count decides, so only the first chunk stores its kind. The count rises before
        // the kind is stored; a reader that waits for several frames, as the test does with three,
        // does not look in between.
        if (self->frames++ == 0)
            self->firstKind = head.kind;
    }
};

} // namespace

// The connection installs its data callback only after the stream started;
// the frames sent meanwhile reach nobody, and the device still starts the
// subscription at a key frame, so the decoder never begins on other frames.
TEST_F(ZephConnectTest, LiveStreamStartsAtAKeyFrame)
{
    Kessa_DeviceInfo in = record("127.0.0.1", 34567, 0);
    Kessa_DeviceInfo out = in;
    const int32_t login = conn->ConnectDevice(in, &out);
    ASSERT_GT(login, 0);
    for (int stream : {0, 1}) {
        sim().delay("Ardeva_SetRealDataCallBack", 150);   // several frame times without a listener
        // A new sink per stream, so the second round cannot pass on the first round's kind. It
        // lives on the loop's stack, so the stream has to be closed before the round ends.
        FirstChunkSink sink;
        const int32_t real = conn->ConnectChanel(login, 0, stream, 0, &FirstChunkSink::onData, &sink);
        ASSERT_GT(real, 0);
        EXPECT_TRUE(waitFor([&] { return sink.frames >= 3; }));
        EXPECT_EQ(sink.firstKind.load(), KESSA_FRAME_KEY) << "stream " << stream;
        sim().clearFaults();
        EXPECT_NE(conn->DisconnectChanel(real, login, 0), 0);
    }
    conn->DisconnectDevice(login);
}

namespace {

// Collects messages in arrival order. They come in on another thread, so the vector is only
// touched under the mutex, also when the test merely polls its size.
struct AlarmSink {
    std::mutex mu;
    std::vector<std::pair<int, int>> got;  // (login, kind)
    static void onMessage(int32_t login, int32_t kind, const char*, int32_t, void* user)
    {
        auto* self = static_cast<AlarmSink*>(user);
        std::lock_guard<std::mutex> lock(self->mu);
        self->got.emplace_back(login, kind);
    }
    size_t size()
    {
        std::lock_guard<std::mutex> lock(mu);
        return got.size();
    }
};

} // namespace

TEST_F(ZephConnectTest, AlarmsAreMappedToKinds)
{
    const struct {
        int event;
        int kind;
    } table[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 0}, {6, 4}, {25, 3}, {11, 6}, {12, 5}, {7, 0}, {99, 0}};
    // Checks the mapping on its own, without a login. Several events share a kind (1, 2 and 3 all
    // give 1), and 5, 7 and 99 give 0.
    for (const auto& row : table)
        EXPECT_EQ(kessa::CZephConnect::AlarmKindOfEvent(row.event), row.kind) << row.event;

    AlarmSink sink;
    // RegisterCallBack takes one generic function type for its callbacks, so the compiler cannot
    // check the signature. onMessage must have exactly the parameters the connection uses for
    // device messages, or the call is undefined.
    conn->RegisterCallBack(kessa::CALLBACK_DEVICE_MESSAGE,
                           reinterpret_cast<kessa::GenericCallBack>(&AlarmSink::onMessage), &sink);
    Kessa_DeviceInfo in = record("127.0.0.1", 34567, 0);
    Kessa_DeviceInfo out = in;
    const int32_t login = conn->ConnectDevice(in, &out);
    ASSERT_GT(login, 0);
    ASSERT_NE(conn->ListenAlarm(login, true), 0);
    // Event 4 must arrive as kind 2 and event 6, in the next line, as kind 4, as in the table
    // above. Listening has to be switched on before the alarms are raised.
    sim().injectAlarm(m_device, 0, 4, true);
    sim().injectAlarm(m_device, 1, 6, true);
    ASSERT_TRUE(waitFor([&] { return sink.size() == 2; }));
    {
        // The callback is still registered and could append, so reading needs the lock. The block
        // ends before the callback is removed, so a message arriving then is not held up on this
        // mutex.
        std::lock_guard<std::mutex> lock(sink.mu);
        EXPECT_EQ(sink.got[0], std::make_pair(static_cast<int>(login), 2));
        EXPECT_EQ(sink.got[1], std::make_pair(static_cast<int>(login), 4));
    }
    // The connection outlives this test and holds a pointer to the sink on the stack, so the
    // callback is removed before the sink goes away.
    conn->RegisterCallBack(kessa::CALLBACK_DEVICE_MESSAGE, nullptr, nullptr);
    conn->DisconnectDevice(login);
}

TEST_F(ZephConnectTest, RecordTypeFromTheFileName)
{
    // The letter in brackets decides, and other tags such as [@1] and [0] are passed over. With
    // two letters the order in the name does not matter as such: [M][A] gives 2, while [A][R]
    // gives 3 although [A] comes first. A name without a tag also counts as 3.
    const struct {
        const char* name;
        int type;
    } table[] = {{"/a/00.00.00-01.00.00[R][@1][0].h264", 3}, {"x[M][A]", 2}, {"x[H]", 4}, {"x[A]", 1},
                 {"plain", 3}, {"x[A][R]", 3}};
    for (const auto& row : table)
        EXPECT_EQ(kessa::CZephConnect::RecordTypeOfName(row.name), row.type) << row.name;
}

namespace {

// Gathers the pages of one query: the size of each page, and the names of all pages in a row. One
// sink serves one query, as done is never set back.
struct QuerySink {
    std::mutex mu;
    std::vector<int> counts;
    std::vector<std::string> names;
    std::atomic<bool> done{false};
    static void onPage(int32_t, const RecordFileItem* items, int32_t count, void* user)
    {
        auto* self = static_cast<QuerySink*>(user);
        std::lock_guard<std::mutex> lock(self->mu);
        self->counts.push_back(count);
        for (int32_t i = 0; i < count; ++i)
            self->names.emplace_back(items[i].FileName);
        // A page that is not full is the last one. The 64 must equal the PageSize the tests ask
        // for, otherwise done comes too early or not at all. It is set under the mutex, so a test
        // that sees done and then locks finds the last page complete.
        if (count < 64)
            self->done = true;
    }
};

} // namespace

TEST_F(ZephConnectTest, RecordQueryPagesWithoutRepeats)
{
    Kessa_DeviceInfo in = record("127.0.0.1", 34567, 0);
    Kessa_DeviceInfo out = in;
    const int32_t login = conn->ConnectDevice(in, &out);
    ASSERT_GT(login, 0);

    RecordQueryCondition q{};
    q.LoginHandle = login;
    q.Channel = 0;
    q.EndTime = static_cast<int32_t>(std::time(nullptr));
    // Four days back from now, in seconds: 4 * 86400 = 345600.
    q.BeginTime = q.EndTime - 4 * 86400;
    q.PageSize = 64;
    QuerySink sink;
    // The 0 only says that the query was accepted; the files come later through onPage, so the
    // test waits for done.
    ASSERT_EQ(conn->QueryRecordFile(q, &QuerySink::onPage, &sink), 0);
    ASSERT_TRUE(waitFor([&] { return sink.done.load(); }));
    // Held to the end of the test. The second query needs its own sink, because its callback would
    // block on this mutex and done is already true here.
    std::lock_guard<std::mutex> lock(sink.mu);
    std::set<std::string> unique(sink.names.begin(), sink.names.end());
    EXPECT_EQ(unique.size(), sink.names.size());
    EXPECT_GT(sink.names.size(), 64u);  // three days of hourly files need more than one page

    // A span without files answers once with 0.
    QuerySink empty;
    // Seconds since 1970, so this span lies in the first days of January 1970, where the device
    // has no recordings.
    q.BeginTime = 100000;
    q.EndTime = 200000;
    ASSERT_EQ(conn->QueryRecordFile(q, &QuerySink::onPage, &empty), 0);
    ASSERT_TRUE(waitFor([&] { return empty.done.load(); }));
    // Gives a wrong second answer time to arrive, which would show as another entry in counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> lock2(empty.mu);
    EXPECT_EQ(empty.counts, std::vector<int>{0});
    conn->DisconnectDevice(login);
}

TEST_F(ZephConnectTest, DownloadNameFitsTheBuffer)
{
    Kessa_DeviceInfo in = record("127.0.0.1", 34567, 0);
    Kessa_DeviceInfo out = in;
    const int32_t login = conn->ConnectDevice(in, &out);
    ASSERT_GT(login, 0);
    const int32_t end = static_cast<int32_t>(std::time(nullptr)) - 3600;
    const std::string folder = m_dir.path().toStdString();
    for (const size_t size : {size_t(256), size_t(8)}) {
        // Exactly the given size on the heap, prefilled: no byte beyond it is
        // written, and the name ends within it.
        std::vector<char> name(size, 'x');
        // Asks for the ten minutes that ended an hour ago. The name is complete when the call
        // returns, so the download can be stopped at once; the recording itself is not looked at.
        const int32_t h = conn->DownLoadByTime(login, 0, end - 600, end, name.data(), name.size(), folder.c_str(),
                                               nullptr, 0, nullptr);
        ASSERT_GT(h, 0) << size;
        conn->StopDownLoad(h, 0, 0);
        // strnlen never reads past the buffer. If the end mark is missing it returns the full
        // size, and the next check fails instead of reading on.
        const std::string got(name.data(), ::strnlen(name.data(), name.size()));
        ASSERT_LT(got.size(), size) << "not terminated";
        const std::string prefix = folder + "/ch01_";
        // With 8 bytes only 7 characters fit, so just the part of the prefix that is there gets
        // compared. With 256 bytes the whole prefix must match. Channel 0 appears as ch01.
        const size_t n = std::min(got.size(), prefix.size());
        EXPECT_EQ(got.substr(0, n), prefix.substr(0, n)) << size;
        // A short buffer is filled up to the end mark, 8 - 1 = 7 characters. A large one holds the
        // prefix and 34 more characters.
        EXPECT_EQ(got.size(), size == 8 ? 7u : prefix.size() + 34) << got;
    }
    conn->DisconnectDevice(login);
}

// Answers keep arriving on the SDK's thread during and after the searches:
// they fill only the running search's array, within its capacity, and never
// one whose search has returned.
TEST_F(ZephConnectTest, LateSearchAnswersStayOutOfReturnedArrays)
{
    ARDEVA_SEARCH_DEVICE_EX late{};
    const uint8_t ip[4] = {127, 0, 0, 5};
    std::memcpy(late.HostIP, ip, 4);
    std::strcpy(late.sMac, "00:11:22:33:44:55");
    std::strcpy(late.sSerialNumber, "LATE0001");
    std::atomic<bool> stop{false};
    // Plays the SDK's thread and reports the same device without pause, both while a search runs
    // and between searches. Until the join below the test uses only EXPECT: an ASSERT would return
    // with the thread still running, and destroying a joinable std::thread ends the program.
    std::thread sdk([&] {
        while (!stop)
            kessa::CZephConnect::OnSdkSearchDevice(&late, conn);
    });
    // Keeps each search open for a while, so that answers from the thread fall inside it and count
    // reaches at least 1.
    sim().delay("Ardeva_SearchDeviceEx", 20);
    for (int i = 0; i < 10; ++i) {
        // A new heap array for each round, freed when the round ends. An answer written after the
        // search returned would land in freed memory, which a memory checker reports.
        auto found = std::make_unique<Kessa_LanDeviceInfo[]>(2);
        int32_t count = -1;
        EXPECT_TRUE(conn->SearchDevice_V2(found.get(), 2, &count, 100, 0));
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 2);
    }
    Kessa_LanDeviceInfo kept[2];
    std::memset(kept, 0x5A, sizeof kept);
    int32_t count = -1;
    // Capacity 0 with a real array: the search still succeeds and sets count from -1 to 0, but may
    // not write an entry. The fill pattern shows any byte that was touched.
    EXPECT_TRUE(conn->SearchDevice_V2(kept, 0, &count, 100, 0));
    EXPECT_EQ(count, 0);
    stop = true;
    // Joined before the bytes are read, so answers that came after the last search are covered too
    // and nobody writes during the comparison.
    sdk.join();
    const auto* bytes = reinterpret_cast<const unsigned char*>(kept);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof kept, [](unsigned char b) { return b == 0x5A; }));
}

TEST(StreamTable, EntriesComeAndGo)
{
    // The table is used directly, with made-up handles and no login. It belongs to the shared
    // connection, so the entry has to be removed again.
    ISocketInterFace* conn = CreateVendorConnection(0, 0);
    ASSERT_NE(conn, nullptr);
    int user = 0;
    auto cb = [](int32_t, int32_t, uint8_t*, int32_t, void* u) { ++*static_cast<int*>(u); };
    EXPECT_EQ(conn->SetStreamCallback(77, cb, &user), 0);
    kessa::RealDataCallBack got = nullptr;
    void* gotUser = nullptr;
    EXPECT_EQ(conn->GetStreamCallback(77, &got, &gotUser), 0);
    EXPECT_EQ(gotUser, &user);
    uint8_t byte = 0;
    conn->DeliverStreamData(77, 1, &byte, 1);
    // Handle 78 has no entry, so its data is dropped without an error and the counter stays at 1.
    conn->DeliverStreamData(78, 1, &byte, 1);
    EXPECT_EQ(user, 1);
    EXPECT_EQ(conn->RemoveStream(77), 0);
    // A second removal finds nothing and says so with -1, and so does the lookup that follows.
    EXPECT_EQ(conn->RemoveStream(77), -1);
    EXPECT_EQ(conn->GetStreamCallback(77, &got, &gotUser), -1);
}

// A frame being handed over when the stream is removed: RemoveStream returns
// only after that delivery ends, so the caller may free itself; a callback
// that removes its own stream is not made to wait for itself.
namespace {
struct SlowSink {
    ISocketInterFace* conn = nullptr;
    bool removeItself = false;
    // inside tells the test that a delivery has begun, finished that the callback has run to its
    // end. The gap between them is when a removal has to wait.
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    std::atomic<int> frames{0};
    static void onData(int32_t handle, int32_t, uint8_t*, int32_t, void* user)
    {
        auto* s = static_cast<SlowSink*>(user);
        ++s->frames;
        s->inside = true;
        if (s->removeItself) {
            // Runs on the delivering thread, in the middle of its own delivery. If RemoveStream
            // waited here, finished would never be set and the test would hang at the join.
            s->conn->RemoveStream(handle);
        } else {
            // Widens the window in which a RemoveStream that does not wait returns.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        s->finished = true;
    }
};
} // namespace

TEST(StreamTable, RemoveWaitsForTheFrameInFlight)
{
    for (const bool removeItself : {false, true}) {
        ISocketInterFace* conn = CreateVendorConnection(0, 0);
        ASSERT_NE(conn, nullptr);
        SlowSink sink;
        sink.conn = conn;
        sink.removeItself = removeItself;
        ASSERT_EQ(conn->SetStreamCallback(91, &SlowSink::onData, &sink), 0);
        uint8_t byte = 0;
        std::thread sdk([&] { conn->DeliverStreamData(91, 1, &byte, 1); });
        if (!removeItself) {
            // Without this wait RemoveStream could run before the delivery starts, and there would
            // be nothing for it to wait for.
            ASSERT_TRUE(waitFor([&] { return sink.inside.load(); }));
            EXPECT_EQ(conn->RemoveStream(91), 0);
            EXPECT_TRUE(sink.finished.load()) << "RemoveStream returned while a frame was delivered";
        }
        sdk.join();
        EXPECT_TRUE(sink.finished.load()) << removeItself;
        // After the removal, from outside or from within the callback, a further delivery must
        // find no entry; the frame count stays at 1.
        conn->DeliverStreamData(91, 1, &byte, 1);
        EXPECT_EQ(sink.frames.load(), 1) << removeItself;
        EXPECT_EQ(conn->GetStreamCallback(91, nullptr, nullptr), -1) << removeItself;
    }
}

TEST(DerivedSerial, FromTheMacPlusFive)
{
    char serial[64];
    // The last byte of the address is raised by five, 0x9a + 5 = 0x9f, and the colons are dropped.
    // The digest of "00123456789f" is then the serial, 16 characters long.
    kessa::DeriveSerialFromMac("00:12:34:56:78:9a", serial, sizeof serial);
    char expected[64];
    ASSERT_TRUE(kessa::md5HexDigest(expected, sizeof expected, "00123456789f", 0));
    EXPECT_STREQ(serial, expected);
    EXPECT_EQ(std::strlen(serial), 16u);
}

namespace {

// Logs in as admin on port 34567 and gives back both results: the handle through the pointer and
// the filled record, whose LoginResult holds the reason when no handle came.
Kessa_DeviceInfo loginOf(ISocketInterFace* conn, const char* address, const char* password, int32_t* handle)
{
    Kessa_DeviceInfo in = record(address, 34567, 0, "", "admin", password);
    Kessa_DeviceInfo out = in;
    *handle = conn->ConnectDevice(in, &out);
    return out;
}

} // namespace

// A device that compares the search end inclusively returns the last file
// of a full page again at the top of the next one (the next page is asked
// from the end of the 64th file): the query reports every file once.
TEST_F(ZephConnectTest, RecordQueryDropsTheFileAPageRepeats)
{
    // Removes the fixture's device, so that one with the repeating search can take its address.
    // m_device must not be used after this.
    sim().reset(false);
    devsim::DeviceProfile s;
    s.address = "127.0.0.1";
    s.password = "pw";
    s.searchRepeatsBoundary = true;
    ASSERT_GT(sim().addDevice(s), 0);
    int32_t login = 0;
    loginOf(conn, "127.0.0.1", "pw", &login);
    ASSERT_GT(login, 0);
    RecordQueryCondition q{};
    q.LoginHandle = login;
    q.Channel = 0;
    q.EndTime = static_cast<int32_t>(std::time(nullptr));
    q.BeginTime = q.EndTime - 4 * 86400;
    q.PageSize = 64;
    devsim::Err err;
    // Asks the simulator directly, with a limit far above the expected number, to get the full
    // list the paged query is measured against.
    const auto all = sim().findFiles(login, 0, 0, q.BeginTime, q.EndTime, 100000, &err);
    ASSERT_GT(all.size(), 64u);
    // Over 64 and under 128 files, so a second page is needed. With 100 files, for example, the
    // second request returns the 64th file again and 36 new ones; the repeat is dropped and 100
    // names remain.
    ASSERT_LT(all.size(), 128u);
    // Confirms that this device really repeats the boundary file. Otherwise the test would pass
    // without the case it is meant for.
    const auto second = sim().findFiles(login, 0, 0, all[63].end, q.EndTime, 64, &err);
    ASSERT_FALSE(second.empty());
    ASSERT_EQ(second.front().name, all[63].name) << "the device repeats the boundary file";
    // Drops the entries made so far, so that the page count at the end covers only the query
    // below.
    sim().clearJournal();

    QuerySink sink;
    ASSERT_EQ(conn->QueryRecordFile(q, &QuerySink::onPage, &sink), 0);
    ASSERT_TRUE(waitFor([&] { return sink.done.load(); }));
    std::lock_guard<std::mutex> lock(sink.mu);
    // The sizes must agree before the names are compared by index.
    ASSERT_EQ(sink.names.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(sink.names[i], all[i].name) << i;
    int pages = 0;
    for (const auto& j : sim().journal())
        pages += j.function == "Ardeva_FindFile";
    EXPECT_EQ(pages, 2);
    conn->DisconnectDevice(login);
}

// A recorder serves a limited number of streams at once and answers one
// more with its limit's error; a stream closed makes room again.
TEST_F(ZephConnectTest, RecorderRefusesStreamsOverItsLimit)
{
    devsim::DeviceProfile s;
    s.address = "127.0.0.2";
    s.password = "pw";
    s.analog = 4;
    s.maxStreams = 2;
    ASSERT_GT(sim().addDevice(s), 0);
    int32_t login = 0;
    loginOf(conn, "127.0.0.2", "pw", &login);
    ASSERT_GT(login, 0);
    StreamSink sink;
    const int32_t a = conn->ConnectChanel(login, 0, 0, 0, &StreamSink::onData, &sink);
    // Another channel and another stream number than the first; both streams count towards the
    // device's limit of 2.
    const int32_t b = conn->ConnectChanel(login, 1, 1, 0, &StreamSink::onData, &sink);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(conn->ConnectChanel(login, 2, 0, 0, &StreamSink::onData, &sink), 0);
    // ConnectChanel itself returns just 0, so it must leave the SDK's last error as it was for the
    // caller. Read it before the next SDK call.
    EXPECT_EQ(Ardeva_GetLastError(), ARDEVA_ERR_BUSY);
    EXPECT_EQ(kessa::ConvertSdkError(Ardeva_GetLastError(), 0), KESSA_CLIENT_ERROR_SDK_11);
    EXPECT_NE(conn->DisconnectChanel(a, login, 0), 0);
    // The same request that was refused above works now that one stream is closed.
    const int32_t c = conn->ConnectChanel(login, 2, 0, 0, &StreamSink::onData, &sink);
    EXPECT_GT(c, 0);
    conn->DisconnectChanel(b, login, 1);
    conn->DisconnectChanel(c, login, 2);
    conn->DisconnectDevice(login);
}

// Login handles are reused after logout, as the SDK's are; faults can be
// scripted for one device; a lock-out by wrong passwords ends after its time.
TEST_F(ZephConnectTest, HandlesFaultsAndLockOutsAsOnRealDevices)
{
    devsim::DeviceProfile s;
    s.address = "127.0.0.3";
    s.password = "pw";
    s.lockAfterWrongPasswords = 2;
    s.lockSeconds = 1;
    const int other = sim().addDevice(s);
    ASSERT_GT(other, 0);

    int32_t first = 0, again = 0;
    loginOf(conn, "127.0.0.1", "pw", &first);
    ASSERT_GT(first, 0);
    EXPECT_NE(conn->DisconnectDevice(first), 0);
    loginOf(conn, "127.0.0.3", "pw", &again);
    EXPECT_EQ(again, first) << "the freed handle is handed out again";
    conn->DisconnectDevice(again);

    // Limited to one device by the last argument; the login to the fixture's device below has to
    // succeed while the fault is active.
    sim().failAlways("Ardeva_Login", ARDEVA_ERR_OFFLINE, other);
    int32_t h = 0;
    EXPECT_EQ(loginOf(conn, "127.0.0.3", "pw", &h).LoginResult, KESSA_CLIENT_ERROR_OFFLINE);
    loginOf(conn, "127.0.0.1", "pw", &h);
    EXPECT_GT(h, 0) << "the fault is the other device's only";
    conn->DisconnectDevice(h);
    sim().clearFaults();

    // Both wrong attempts still answer with the password error, even the second, which reaches the
    // limit. The lock shows from the next attempt on, and then even the right password is refused.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(loginOf(conn, "127.0.0.3", "wrong", &h).LoginResult, KESSA_CLIENT_ERROR_PASSWORD);
    EXPECT_EQ(loginOf(conn, "127.0.0.3", "pw", &h).LoginResult, KESSA_CLIENT_ERROR_USER_LOCKED);
    // Tries the right password until a handle comes. The lock lasts one second, so ten seconds
    // leave ample room on a slow machine. The handle of the successful try is the one closed at
    // the end.
    EXPECT_TRUE(waitFor([&] {
        loginOf(conn, "127.0.0.3", "pw", &h);
        return h > 0;
    }, 10000)) << "the lock-out ends";
    conn->DisconnectDevice(h);
}
