// The ONVIF, HCNetSDK and dhnetsdk connections against the simulator, as
// tables over the three families: logins and their failures, the live
// stream, key frames and reboot; then what each family does on its own.
#include "engine/COnvifConnect.h"
#include "engine/ISocketInterFace.h"
#include "store/CCoreSettings.h"

#include "DevSim.h"
#include "KessaResult.h"
#include "Wait.h"

#include <Sentra.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using devsim::Simulator;
using kessa::CreateVendorConnection;
using kessa::ISocketInterFace;

namespace {

// Drives the three vendor families through the shared connection interface against a simulator. A
// test adds a simulated device, fills a login record, calls ConnectDevice and opens a channel
// whose data reach a static callback with a sink as its user pointer. It then checks return codes,
// the sink's counters and the simulator's journal of SDK calls. The simulator is one shared
// object, so the fixture resets it around each test, and loops over the families that reuse
// addresses reset it between rounds.
Simulator& sim() { return Simulator::instance(); }

Kessa_DeviceInfo record(int vendor, const char* address, int loginType = 0, const char* user = "admin",
                        const char* password = "pw")
{
    // Initialised first, because the fields not assigned below keep the values set here.
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    // At most size minus one bytes are copied, so the last byte keeps what the initialisation left
    // there.
    std::strncpy(d.Address, address, sizeof d.Address - 1);
    std::strncpy(d.UserName, user, sizeof d.UserName - 1);
    std::strncpy(d.Password, password, sizeof d.Password - 1);
    d.LoginType = loginType;
    d.Vendor = vendor;
    return d;
}

struct Family {
    const char* name;
    int vendor;
    devsim::Family sim;
};
// The order matters: tests index their expectation tables by position here and also pick a family
// directly, such as kFamilies[1] for HCNetSDK.
const Family kFamilies[] = {
    {"ONVIF", KESSA_VENDOR_ONVIF, devsim::Family::Onvif},
    {"HCNetSDK", KESSA_VENDOR_HCNET, devsim::Family::HcNet},
    {"dhnetsdk", KESSA_VENDOR_DHNET, devsim::Family::DhNet},
};

bool journalHas(const std::string& function, const std::string& argsPrefix = "")
{
    // Compares only the beginning of the argument text. An empty prefix accepts any call of the
    // function, and "0, 3" would also accept "0, 30".
    for (const auto& j : sim().journal()) {
        if (j.function == function && j.args.compare(0, argsPrefix.size(), argsPrefix) == 0)
            return true;
    }
    return false;
}

class VendorConnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        kessa::CCoreSettings::setApplicationFolder(m_dir.path());
        sim().reset(false);
        sim().setConnectTimeoutMs(100);   // silent devices fail fast here
        sim().setRebootMs(100);
    }
    // Keeps one test's devices and scripted faults from reaching the next.
    void TearDown() override { sim().reset(false); }

    // A 4 + 1 channel device with two alarm outputs on 127.0.0.1.
    int addDevice(const Family& f, const char* address = "127.0.0.1")
    {
        devsim::DeviceProfile s;
        s.family = f.sim;
        s.address = address;
        // The login test expects this serial back in CloudID, and the cloud login test spells it
        // out as SER-dhnetsdk.
        s.serial = std::string("SER-") + f.name;
        s.password = "pw";
        s.analog = 4;
        s.digital = 1;
        s.alarmOut = 2;
        return sim().addDevice(s);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(VendorConnectTest, FactoryHasOneObjectPerFamily)
{
    for (const Family& f : kFamilies) {
        ISocketInterFace* conn = CreateVendorConnection(0, f.vendor);
        ASSERT_NE(conn, nullptr) << f.name;
        // The same object comes back for a different first argument, so connections are shared
        // between callers and the tests do not delete them.
        EXPECT_EQ(CreateVendorConnection(7, f.vendor), conn) << f.name;
        EXPECT_NE(conn, CreateVendorConnection(0, 0)) << f.name;
    }
}

TEST_F(VendorConnectTest, LoginsReportStatusSerialAndCounts)
{
    // dhnetsdk counts every channel as analogue; ONVIF keeps the device type it was given.
    const struct {
        // Rows follow kFamilies. The device has 4 analogue and 1 digital channel, which dhnetsdk
        // reports as 5 and 0.
        int analog, digital, deviceType;
    } expected[] = {{4, 1, 2}, {4, 1, 0}, {5, 0, 0}};
    for (size_t i = 0; i < 3; ++i) {
        const Family& f = kFamilies[i];
        ASSERT_GT(addDevice(f), 0) << f.name;
        ISocketInterFace* conn = CreateVendorConnection(0, f.vendor);
        for (const char* address : {"127.0.0.1", "localhost"}) {
            Kessa_DeviceInfo in = record(f.vendor, address);
            Kessa_DeviceInfo out = in;
            // Preset to a value that is not success, so the 1 checked below must have been written
            // by the login.
            out.LoginResult = -1;
            const int32_t h = conn->ConnectDevice(in, &out);
            ASSERT_GT(h, 0) << f.name << " " << address;
            EXPECT_EQ(out.LoginResult, 1) << f.name;
            EXPECT_EQ(std::string(out.CloudID), std::string("SER-") + f.name) << f.name;
            EXPECT_EQ(out.AnalogChan, expected[i].analog) << f.name;
            EXPECT_EQ(out.DigitalChan, expected[i].digital) << f.name;
            EXPECT_EQ(out.AlarmChan, 2) << f.name;
            EXPECT_EQ(out.DeviceType, expected[i].deviceType) << f.name;
            // Logged out here so that the second address starts a login of its own.
            EXPECT_EQ(conn->DisconnectDevice(h), 1) << f.name;
        }
    }
}

TEST_F(VendorConnectTest, FailedLoginsGiveTheirCodes)
{
    const int P = KESSA_CLIENT_ERROR_PASSWORD, U = KESSA_CLIENT_ERROR_USER_NOTEXIST,
              L = KESSA_CLIENT_ERROR_USER_LOCKED, O = KESSA_CLIENT_ERROR_OFFLINE,
              S = KESSA_CLIENT_ERROR_CONNECT_SERVER, I = KESSA_CLIENT_ERROR_INVALID_PARAM;
    // HCNetSDK has no code for a locked user (-1) and reports an absent
    // device as "server unreachable".
    const struct {
        const char* name;
        const char* address;
        const char* user;
        const char* password;
        int code[3];  // ONVIF, HCNetSDK, dhnetsdk
    } cases[] = {
        {"wrong password", "127.0.0.1", "admin", "bad", {P, P, P}},
        {"unknown user", "127.0.0.1", "nobody", "pw", {U, U, U}},
        {"locked user", "127.0.0.1", "locked", "pw", {L, I, L}},
        {"offline device", "127.0.0.2", "admin", "pw", {O, S, O}},
        {"nothing at the address", "127.0.0.9", "admin", "pw", {O, S, O}},
        {"unresolvable name", "no-such-host.invalid", "admin", "pw", {S, S, S}},
    };
    for (size_t i = 0; i < 3; ++i) {
        const Family& f = kFamilies[i];
        const int id = addDevice(f);
        sim().addUser(id, "locked", "pw");
        // The password is right for this user, so only the lock can make the login fail.
        sim().setUserLocked(id, "locked", true);
        sim().setOnline(addDevice(f, "127.0.0.2"), false);
        ISocketInterFace* conn = CreateVendorConnection(0, f.vendor);
        for (const auto& c : cases) {
            Kessa_DeviceInfo in = record(f.vendor, c.address, 0, c.user, c.password);
            Kessa_DeviceInfo out = in;
            // Preset to the success value, so a failed login that left the field alone would be
            // noticed.
            out.LoginResult = 1;
            EXPECT_LE(conn->ConnectDevice(in, &out), 0) << f.name << ": " << c.name;
            EXPECT_EQ(out.LoginResult, c.code[i]) << f.name << ": " << c.name;
        }
        // Removes the devices and the locked user, as the next family uses the same addresses.
        sim().reset(false);
    }
}

namespace {

struct StreamSink {
    // The counters are atomic because the test polls them while the stream may be delivering on
    // another thread.
    std::atomic<int> frames{0};
    std::atomic<int> afterStop{0};
    std::atomic<int> bareAccessUnits{0};
    std::atomic<int> dataType{-1};
    std::atomic<bool> stopped{false};
    static void onData(int32_t, int32_t type, uint8_t* data, int32_t length, void* user)
    {
        auto* self = static_cast<StreamSink*>(user);
        // Counted before the length check, so even an empty call after the stop shows up.
        if (self->stopped)
            ++self->afterStop;
        if (length <= 0)
            return;
        ++self->frames;
        // Kept from the latest frame; the initial -1 means that none has come yet.
        self->dataType = type;
        // The other makers' streams carry the picture without a private header.
        if (length >= 4 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || (data[2] == 0 && data[3] == 1)))
            ++self->bareAccessUnits;
    }
};

} // namespace

TEST_F(VendorConnectTest, LiveStreamKeyFrameAndReboot)
{
    // Sub stream 352x288: ONVIF hands the aspect times 10,000 as data type.
    const int dataTypes[] = {352 * 10000 / 288, 2, 0};
    // For channel 99, HCNetSDK gives an error code, while the other two give 0, which is no valid
    // stream handle either.
    const int badChannel[] = {0, KESSA_CLIENT_ERROR_INVALID_PARAM, 0};
    for (size_t i = 0; i < 3; ++i) {
        const Family& f = kFamilies[i];
        const int id = addDevice(f);
        ASSERT_GT(id, 0);
        ISocketInterFace* conn = CreateVendorConnection(0, f.vendor);
        Kessa_DeviceInfo in = record(f.vendor, "127.0.0.1");
        Kessa_DeviceInfo out = in;
        const int32_t login = conn->ConnectDevice(in, &out);
        ASSERT_GT(login, 0) << f.name;

        StreamSink sink;
        // The sink goes in as the user pointer, and onData casts it back.
        const int32_t real = conn->ConnectChanel(login, 0, 1, 0, &StreamSink::onData, &sink);
        ASSERT_GT(real, 0) << f.name;
        EXPECT_TRUE(waitFor([&] { return sink.frames >= 5; })) << f.name;
        EXPECT_EQ(sink.bareAccessUnits.load(), sink.frames.load()) << f.name;
        // For ONVIF the expected value is 352 * 10000 / 288, which is 12222 in integer division.
        EXPECT_EQ(sink.dataType, dataTypes[i]) << f.name;
        EXPECT_EQ(conn->MakeKeyFrame(login, 0, 1), 1) << f.name;
        EXPECT_EQ(conn->MakeKeyFrame(login, 0, 0), 1) << f.name;
        EXPECT_EQ(conn->DisconnectChanel(real, login, 0), 1) << f.name;
        // Set only after DisconnectChanel has returned: frames that arrive during the call are
        // allowed, later ones are not.
        sink.stopped = true;
        // The stream handle must be unknown to the connection once the channel is closed.
        EXPECT_EQ(conn->GetStreamCallback(real, nullptr, nullptr), -1) << f.name;
        // Leaves time for a stray frame to arrive before the counter is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(sink.afterStop, 0) << f.name;

        EXPECT_EQ(conn->ConnectChanel(login, 99, 0, 0, &StreamSink::onData, &sink), badChannel[i]) << f.name;
        EXPECT_EQ(conn->RebootDevice(login), 1) << f.name;
        devsim::DeviceView view;
        // Read directly after the reboot call, since the fixture cuts the reboot time to 100 ms.
        ASSERT_TRUE(sim().device(id, &view));
        EXPECT_FALSE(view.online) << f.name << ": rebooting";
        sim().reset(false);
        // Set again after the reset, so the next family's reboot does not depend on whether a
        // reset keeps the value.
        sim().setRebootMs(100);
    }
}

namespace {

// Counts the video chunks up to the first that starts a decoder (an H.264
// IDR picture or parameter set).
struct KeyWatch {
    std::atomic<int> chunks{0};
    std::atomic<int> firstKeyAt{0};   // 1-based; 0 none yet
    static void onData(int32_t, int32_t, uint8_t* data, int32_t length, void* user)
    {
        auto* self = static_cast<KeyWatch*>(user);
        // Only chunks that open with two zero bytes, as an H.264 start code does, are counted.
        // Five bytes are the least that hold a long start code and the NAL header.
        if (length < 5 || data[0] != 0 || data[1] != 0)
            return;
        const int n = ++self->chunks;
        // The bound i + 3 < length keeps the NAL header byte, read after a three-byte start code,
        // inside the chunk.
        for (int32_t i = 0; i + 3 < length; ++i)
            if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
                // The low five bits are the NAL unit type: 0x67 gives 7 (sequence parameter set),
                // 0x65 gives 5 (IDR picture) and 0x41 gives 1 (other picture).
                const int type = data[i + 3] & 0x1F;
                // The test for 0 keeps the first key position; later key frames do not move it.
                if ((type == 5 || type == 7) && self->firstKeyAt == 0)
                    self->firstKeyAt = n;
                // These types settle what the chunk is. Others, such as a picture parameter set
                // (8), are passed over and the scan goes on.
                if (type == 5 || type == 7 || type == 1)
                    break;
            }
    }
};

} // namespace

// The first picture never waits for the loop's next key frame: whether the
// stream's first frame came before the connection's table entry (ONVIF,
// HCNetSDK) or before the data callback was set (dhnetsdk, held up here),
// the caller's stream starts on a key frame at once.
TEST_F(VendorConnectTest, LiveStreamStartsAtAKeyFrame)
{
    for (const Family& f : kFamilies) {
        ASSERT_GT(addDevice(f), 0);
        ISocketInterFace* conn = CreateVendorConnection(0, f.vendor);
        Kessa_DeviceInfo in = record(f.vendor, "127.0.0.1");
        Kessa_DeviceInfo out = in;
        const int32_t login = conn->ConnectDevice(in, &out);
        ASSERT_GT(login, 0) << f.name;
        sim().delay("DhNet_SetRealDataCallBack", 150);
        KeyWatch watch;
        const int32_t real = conn->ConnectChanel(login, 0, 0, 0, &KeyWatch::onData, &watch);
        ASSERT_GT(real, 0) << f.name;
        // With three chunks seen, the first two have been examined, which is all the bound below
        // needs.
        ASSERT_TRUE(waitFor([&] { return watch.chunks >= 3; })) << f.name;
        EXPECT_GE(watch.firstKeyAt.load(), 1) << f.name;
        // A value of 0 would mean no key frame at all, hence the lower bound above. A 2 still
        // passes, which leaves room for one chunk ahead of the key frame.
        EXPECT_LE(watch.firstKeyAt.load(), 2) << f.name;
        // Lifts the delay before the stream and the session are closed.
        sim().clearFaults();
        conn->DisconnectChanel(real, login, 0);
        conn->DisconnectDevice(login);
        sim().reset(false);
    }
}

// HCNetSDK hands a freed user id to the next login, as the SDK does: the
// connection's handle (the id plus 1) comes back after a logout.
TEST_F(VendorConnectTest, HcUserIdsAreReusedAfterLogout)
{
    const Family& f = kFamilies[1];
    ASSERT_GT(addDevice(f), 0);
    ASSERT_GT(addDevice(f, "127.0.0.2"), 0);
    ISocketInterFace* conn = CreateVendorConnection(0, f.vendor);
    Kessa_DeviceInfo a = record(f.vendor, "127.0.0.1"), b = record(f.vendor, "127.0.0.2");
    Kessa_DeviceInfo out;
    const int32_t first = conn->ConnectDevice(a, &out);
    ASSERT_GT(first, 0);
    const int32_t second = conn->ConnectDevice(b, &out);
    // Both sessions are open at once, so the second needs a handle of its own, here a higher one.
    ASSERT_GT(second, first);
    EXPECT_EQ(conn->DisconnectDevice(first), 1);
    EXPECT_EQ(conn->ConnectDevice(b, &out), first);
    // Ends the third login, which now owns this handle.
    conn->DisconnectDevice(first);
    conn->DisconnectDevice(second);
}

// A fault scripted for one device leaves the others alone.
TEST_F(VendorConnectTest, LoginFaultsForOneDevice)
{
    // One name per family, in the order of kFamilies.
    const char* loginFunction[] = {"Sentra_Login", "NET_DVR_Login_V30", "DhNet_Login"};
    for (size_t i = 0; i < 3; ++i) {
        const Family& f = kFamilies[i];
        ASSERT_GT(addDevice(f), 0);
        const int other = addDevice(f, "127.0.0.2");
        ASSERT_GT(other, 0);
        sim().failAlways(loginFunction[i], 7, other);
        ISocketInterFace* conn = CreateVendorConnection(0, f.vendor);
        Kessa_DeviceInfo a = record(f.vendor, "127.0.0.1"), b = record(f.vendor, "127.0.0.2");
        Kessa_DeviceInfo out;
        const int32_t ok = conn->ConnectDevice(a, &out);
        EXPECT_GT(ok, 0) << f.name;
        EXPECT_LE(conn->ConnectDevice(b, &out), 0) << f.name;
        conn->DisconnectDevice(ok);
        sim().reset(false);
    }
}

// A stop the SDK refuses still ends the data for the caller, who is freed
// right after DisconnectChanel returns.
TEST_F(VendorConnectTest, NoDataAfterARefusedStop)
{
    const char* stopFunction[] = {"Sentra_StopRealPlay", "NET_DVR_StopRealPlay", "DhNet_StopRealPlay"};
    for (size_t i = 0; i < 3; ++i) {
        const Family& f = kFamilies[i];
        ASSERT_GT(addDevice(f), 0) << f.name;
        ISocketInterFace* conn = CreateVendorConnection(0, f.vendor);
        Kessa_DeviceInfo in = record(f.vendor, "127.0.0.1");
        Kessa_DeviceInfo out = in;
        const int32_t login = conn->ConnectDevice(in, &out);
        ASSERT_GT(login, 0) << f.name;
        // Lives for one round of the loop only, so a callback arriving later would write to a
        // destroyed object.
        StreamSink sink;
        const int32_t real = conn->ConnectChanel(login, 0, 0, 0, &StreamSink::onData, &sink);
        ASSERT_GT(real, 0) << f.name;
        // Data must be flowing first, otherwise silence after the stop would prove nothing.
        ASSERT_TRUE(waitFor([&] { return sink.frames > 0; })) << f.name;
        sim().failNext(stopFunction[i], 5);
        // The refusal is passed on as 0, where an accepted stop gives 1.
        EXPECT_EQ(conn->DisconnectChanel(real, login, 0), 0) << f.name;
        sink.stopped = true;
        // Room for frames that would still arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(sink.afterStop, 0) << f.name;
        conn->DisconnectDevice(login);
        sim().reset(false);
    }
}

TEST_F(VendorConnectTest, HcHandlesAreTheSdkValuesPlusOne)
{
    ASSERT_GT(addDevice(kFamilies[1]), 0);
    ISocketInterFace* conn = CreateVendorConnection(0, KESSA_VENDOR_HCNET);
    Kessa_DeviceInfo in = record(KESSA_VENDOR_HCNET, "127.0.0.1");
    Kessa_DeviceInfo out = in;
    const int32_t login = conn->ConnectDevice(in, &out);
    ASSERT_GT(login, 0);
    // The user id as the journal shows it: a login handle of 1 stands for user 0.
    const std::string sdkUser = std::to_string(login - 1);
    // Dropped after the login, so the matches below come from the calls that follow.
    sim().clearJournal();

    StreamSink sink;
    // Channel 2 here must appear as 3 in the journal.
    const int32_t real = conn->ConnectChanel(login, 2, 0, 0, &StreamSink::onData, &sink);
    ASSERT_GT(real, 0);
    // Channels count from 1 in the SDK; stream 0 is the main stream, 1 the sub stream.
    EXPECT_TRUE(journalHas("NET_DVR_RealPlay_V30", sdkUser + ", 3, 0"));
    conn->MakeKeyFrame(login, 2, 0);
    // The same channel with stream 1 leads to a different SDK function, so the stream shows in the
    // function name and not in the arguments.
    conn->MakeKeyFrame(login, 2, 1);
    EXPECT_TRUE(journalHas("NET_DVR_MakeKeyFrame", sdkUser + ", 3"));
    EXPECT_TRUE(journalHas("NET_DVR_MakeKeyFrameSub", sdkUser + ", 3"));
    conn->DisconnectChanel(real, login, 2);
    // Stream handles are shifted in the same way as login handles.
    EXPECT_TRUE(journalHas("NET_DVR_StopRealPlay", std::to_string(real - 1)));
    EXPECT_EQ(conn->DisconnectDevice(login), 1);
    EXPECT_TRUE(journalHas("NET_DVR_Logout", sdkUser));
    // The operations the family does not offer.
    EXPECT_EQ(conn->QueryRecordFile(RecordQueryCondition{}, nullptr, nullptr), KESSA_CLIENT_ERROR_NOT_SUPPORT);
    EXPECT_EQ(conn->ModifyDeviceIP(nullptr), KESSA_CLIENT_ERROR_NOT_SUPPORT);
    // This one answers a plain 0, not the "not supported" code of the two above.
    EXPECT_EQ(conn->ListenAlarm(login, true), 0);
}

namespace {

// Records the count of each page callback, in order, under a lock. The count can also carry an
// error code, so it is stored as it comes and not added up.
struct QuerySink {
    std::mutex mu;
    std::vector<int> counts;
    static void onPage(int32_t, const RecordFileItem*, int32_t count, void* user)
    {
        auto* self = static_cast<QuerySink*>(user);
        std::lock_guard<std::mutex> lock(self->mu);
        self->counts.push_back(count);
    }
};

} // namespace

TEST_F(VendorConnectTest, OnvifRenumbersPtzAndHasNoRecords)
{
    // Commands 8 and 9 change places, 15 to 18 each drop by one, and 0 and 19 pass through
    // unchanged.
    const struct {
        int in, out;
    } ptz[] = {{8, 9}, {9, 8}, {15, 14}, {16, 15}, {17, 16}, {18, 17}, {0, 0}, {19, 19}};
    for (const auto& row : ptz)
        EXPECT_EQ(kessa::COnvifConnect::LibraryPtzCommand(row.in), row.out) << row.in;

    ASSERT_GT(addDevice(kFamilies[0]), 0);
    ISocketInterFace* conn = CreateVendorConnection(0, KESSA_VENDOR_ONVIF);
    QuerySink sink;
    RecordQueryCondition q{};
    // No login has been made; the query must be refused whatever the handle is.
    q.LoginHandle = 77;
    EXPECT_EQ(conn->QueryRecordFile(q, &QuerySink::onPage, &sink), KESSA_CLIENT_ERROR_NOT_SUPPORT);
    // The refusal arrives twice, as the return value and as one callback carrying the code, so a
    // caller that only waits for its callback also learns of it.
    ASSERT_EQ(sink.counts.size(), 1u);
    EXPECT_EQ(sink.counts[0], KESSA_CLIENT_ERROR_NOT_SUPPORT);

    // An address with a colon (kind 5) reaches the library as written.
    sim().clearJournal();
    Kessa_DeviceInfo v6 = record(KESSA_VENDOR_ONVIF, "localhost", 5);
    conn->ConnectDevice(v6, &v6);
    EXPECT_TRUE(journalHas("Sentra_Login", "localhost"));
    // With login type 0 the same name is resolved first, and the library receives 127.0.0.1.
    Kessa_DeviceInfo named = record(KESSA_VENDOR_ONVIF, "localhost", 0);
    const int32_t h = conn->ConnectDevice(named, &named);
    EXPECT_TRUE(journalHas("Sentra_Login", "127.0.0.1"));
    ASSERT_GT(h, 0);
    EXPECT_EQ(conn->PTZControl(h, 8, 0, kessa::PtzParam{4, 0, 0, 0}, 0, 0, 0), 1);
    // The caller's command 8 reaches the library as 9, as in the table above.
    EXPECT_TRUE(journalHas("Sentra_PTZControl", std::to_string(h) + ", 0, 9"));
    conn->DisconnectDevice(h);
}

TEST_F(VendorConnectTest, DhRecordQueryAndCloudLogin)
{
    ASSERT_GT(addDevice(kFamilies[2]), 0);
    ISocketInterFace* conn = CreateVendorConnection(0, KESSA_VENDOR_DHNET);
    sim().clearJournal();
    Kessa_DeviceInfo cloud = record(KESSA_VENDOR_DHNET, "", 2);
    // The serial of the device added above, so the refusal is not due to an unknown device.
    std::strcpy(cloud.CloudID, "SER-dhnetsdk");
    EXPECT_EQ(conn->ConnectDevice(cloud, &cloud), KESSA_CLIENT_ERROR_NOT_SUPPORT);
    // The code comes back both as the return value and in the record, which serves as input and
    // output at once.
    EXPECT_EQ(cloud.LoginResult, KESSA_CLIENT_ERROR_NOT_SUPPORT);
    // The login is turned down before any SDK call is made.
    EXPECT_FALSE(journalHas("DhNet_Login"));

    Kessa_DeviceInfo in = record(KESSA_VENDOR_DHNET, "127.0.0.1");
    const int32_t login = conn->ConnectDevice(in, &in);
    ASSERT_GT(login, 0);
    const struct {
        const char* name;
        // Seconds since 1970: the first span runs from 24 to 23 hours ago, the second lies within
        // the first days of January 1970.
        int32_t begin, end;
        bool some;
    } spans[] = {
        {"an hour of yesterday", static_cast<int32_t>(std::time(nullptr) - 86400),
         static_cast<int32_t>(std::time(nullptr) - 86400 + 3600), true},
        {"a span before any recording", 100000, 200000, false},
    };
    for (const auto& s : spans) {
        QuerySink sink;
        RecordQueryCondition q{};
        q.LoginHandle = login;
        q.Channel = 0;
        q.BeginTime = s.begin;
        q.EndTime = s.end;
        q.PageSize = 64;
        // Finding nothing is still a success: the call returns 1 and the sink gets one page with a
        // count of 0, which tells an empty span from a failed query.
        EXPECT_EQ(conn->QueryRecordFile(q, &QuerySink::onPage, &sink), 1) << s.name;
        ASSERT_EQ(sink.counts.size(), 1u) << s.name;
        if (s.some)
            EXPECT_GT(sink.counts[0], 0) << s.name;
        else
            EXPECT_EQ(sink.counts[0], 0) << s.name;
    }
    conn->DisconnectDevice(login);
}

TEST_F(VendorConnectTest, LanSearchKeepsToTheCapacity)
{
    // Covers ONVIF and dhnetsdk, the first and third entries of kFamilies.
    for (size_t i : {size_t(0), size_t(2)}) {
        const Family& f = kFamilies[i];
        // Four devices against a capacity of three, so the search has one more to report than
        // fits.
        for (int n = 0; n < 4; ++n) {
            const std::string address = "127.0.0." + std::to_string(10 + n);
            ASSERT_GT(addDevice(f, address.c_str()), 0);
        }
        ISocketInterFace* conn = CreateVendorConnection(0, f.vendor);
        std::vector<Kessa_LanDeviceInfo> found(4);
        // The filler turns the fourth record into a guard: its 32-bit Family reads 0x5A5A5A5A for
        // as long as nothing writes there.
        std::memset(found.data(), 0x5A, found.size() * sizeof(Kessa_LanDeviceInfo));
        int32_t count = -1;
        EXPECT_TRUE(conn->SearchDevice(found.data(), 3, &count, 200)) << f.name;
        // The count is the number of records stored, not the number of devices present.
        EXPECT_EQ(count, 3) << f.name;
        EXPECT_EQ(found[0].Family, f.vendor) << f.name;
        EXPECT_EQ(std::strncmp(found[0].IPAddress, "127.0.0.", 8), 0) << f.name;
        EXPECT_NE(found[0].MAC[0], '\0') << f.name;
        EXPECT_EQ(found[3].Family, 0x5A5A5A5A) << f.name << ": written past the capacity";
        sim().reset(false);
    }
}
