// Live sessions: binding a device stream to the window's decode channel,
// failure clean-up, the picture-size event, volume and snapshots; first over
// journalled players, then over the real players with an encoded stream.
#include "FakePlayers.h"
#include "FakeSocket.h"
#include "MediaFixtures.h"
#include "MediaSupport.h"

#include "KessaEvents.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "media/CDecodeChannelRegistry.h"
#include "media/CRealSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <random>
#include <thread>

using namespace kessa;
namespace fs = std::filesystem;

namespace {

// Drives CRealSession against a scripted vendor connection and checks what reaches the connection,
// the window's decode channel and the event callback. OpenVideo hands the session's data callback
// to FakeConnection; bytes passed to feed() run through it into the channel's player, and a
// changed picture size comes back through the message broker to onEvent. Most tests replace the
// player functions with journalled ones whose picture size and volume are globals, while the last
// one decodes a real encoded stream. The broker, registry, data centre and player table are
// process-wide, so SetUp and TearDown set them around each test.
constexpr int kLogin = 11;

// A connection that hands out one stream; feed() plays the SDK thread.
class FakeConnection : public kessa_test::FakeSocket
{
public:
    // Tests change these two to script the answers. A connectResult above zero accepts the stream
    // and doubles as the handle that feed() passes to the callback; zero or less refuses it.
    int32_t connectResult = 7;
    int32_t disconnectResult = 1;
    std::atomic<int> connects{0}, disconnects{0};
    int32_t lastLogin = 0, lastChannel = -1, lastStream = -1;
    uintptr_t lastWindow = 0;

    int32_t ConnectChanel(int32_t login, int32_t channel, int32_t stream, uintptr_t window, RealDataCallBack cb,
                          void* user) override
    {
        ++connects;
        lastLogin = login;
        lastChannel = channel;
        lastStream = stream;
        lastWindow = window;
        // A refused stream leaves no callback behind, so feed() has nobody to call for it.
        if (connectResult > 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_callback = cb;
            m_user = user;
        }
        return connectResult;
    }
    int32_t DisconnectChanel(int32_t, int32_t, int32_t) override
    {
        ++disconnects;
        // The feeder must be joined before the lock is taken: it needs the same mutex inside
        // feed(), so joining it while holding the lock could deadlock.
        stopFeeder();
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared even when disconnectResult reports a refusal. Once this method returns, feed()
        // no longer reaches the session.
        m_callback = nullptr;
        return disconnectResult;
    }
    void feed(const uint8_t* data, int32_t length)
    {
        // The lock is held throughout the callback, so DisconnectChanel() cannot clear the pointer
        // while a chunk is being delivered. The mutex is not recursive, so the callback must not
        // come back into this connection on the same thread.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_callback)
            m_callback(connectResult, 1, const_cast<uint8_t*>(data), length, m_user);
    }
    // Feeds the bytes in random chunks on a thread of its own until stopped.
    void startFeeder(std::vector<uint8_t> bytes, bool loop)
    {
        // An earlier feeder has to be joined before this call, because assigning to a std::thread
        // that is still joinable ends the process.
        m_stop = false;
        m_feeder = std::thread([this, bytes = std::move(bytes), loop] {
            // The fixed seed repeats the same chunk sizes, 1 to 3000 bytes, on each run, so chunk
            // borders fall at arbitrary but reproducible places in the stream.
            std::mt19937 random(5);
            do {
                for (size_t at = 0; at < bytes.size() && !m_stop;) {
                    const size_t n = std::min(bytes.size() - at, size_t(1 + random() % 3000));
                    feed(bytes.data() + at, int32_t(n));
                    at += n;
                }
            } while (loop && !m_stop);
        });
    }
    // Waits until a feeder without loop has put in all its bytes.
    void joinFeeder()
    {
        if (m_feeder.joinable())
            m_feeder.join();
    }
    void stopFeeder()
    {
        // The flag is looked at between chunks, so a stream may be cut short. The thread id check
        // keeps a call made from the feeder itself from joining its own thread.
        m_stop = true;
        if (m_feeder.joinable() && m_feeder.get_id() != std::this_thread::get_id())
            m_feeder.join();
    }
    // Joining here matters because destroying a joinable std::thread terminates the process.
    ~FakeConnection() override { stopFeeder(); }

private:
    std::mutex m_mutex;
    RealDataCallBack m_callback = nullptr;
    void* m_user = nullptr;
    std::thread m_feeder;
    std::atomic<bool> m_stop{false};
};

// For a picture-size event v1 is the window index, v2 the width and v3 the height, as the expected
// lists in the tests show.
struct Event {
    int type, kind;
    intptr_t v1, v2, v3;
    bool operator==(const Event& o) const
    {
        return type == o.type && kind == o.kind && v1 == o.v1 && v2 == o.v2 && v3 == o.v3;
    }
};

// Events may arrive on the feeder thread while the test thread reads them, so this mutex guards
// the list. SetUp empties it, and counts therefore start at zero for each test.
std::mutex g_eventMutex;
std::condition_variable g_eventWake;
std::vector<Event> g_events;

void KESSA_CALL onEvent(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t, intptr_t, intptr_t,
                        void*)
{
    std::lock_guard<std::mutex> lock(g_eventMutex);
    g_events.push_back({type, kind, v1, v2, v3});
    g_eventWake.notify_all();
}

std::vector<Event> sizeEvents()
{
    std::lock_guard<std::mutex> lock(g_eventMutex);
    std::vector<Event> out;
    for (const Event& e : g_events)
        if (e.type == KESSA_CLIENT_EVENT_MEDIA && e.kind == KESSA_MEDIA_RESOLUTION_CHANGED)
            out.push_back(e);
    return out;
}

// Counts all size events since SetUp, not just new ones: a test waiting for its second event
// passes 2. The condition is checked before sleeping, so an event that has already arrived is not
// missed; false means 20 seconds went by.
bool waitForSizeEvents(size_t count)
{
    std::unique_lock<std::mutex> lock(g_eventMutex);
    return g_eventWake.wait_for(lock, std::chrono::seconds(20), [&] {
        size_t n = 0;
        for (const Event& e : g_events)
            n += e.kind == KESSA_MEDIA_RESOLUTION_CHANGED;
        return n >= count;
    });
}

// Picture size and volume of the journalled maker's player.
std::atomic<int> g_width{0}, g_height{0}, g_volume{0};
int32_t fakePictureSize(int32_t, int32_t* w, int32_t* h)
{
    fake::journal().record("Mirela.GetPictureSize");
    *w = g_width;
    *h = g_height;
    // A width of zero makes the call fail, which stands for a player that does not know its
    // picture size yet.
    return g_width > 0;
}
int32_t fakeSetVolume(int32_t, uint16_t v)
{
    g_volume = v;
    return 1;
}
uint32_t fakeGetVolume(int32_t)
{
    // The junk in the upper half makes the volume test fail if the session uses the whole 32-bit
    // value.
    return uint32_t(g_volume.load()) | 0xABCD0000u; // only the low 16 bits count
}

class SessionTest : public ::testing::Test
{
protected:
    FakeConnection connection;
    int device = 0;

    // One device store serves the whole suite, so devices added by one test are still there for
    // the next.
    static void SetUpTestSuite() { s_store = std::make_unique<media_test::DeviceStore>(); }
    static void TearDownTestSuite() { s_store.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_store->ready());
        {
            std::lock_guard<std::mutex> lock(g_eventMutex);
            g_events.clear();
        }
        g_width = 0;
        g_height = 0;
        fake::journal().clear();
        // Runs after construction, so the virtual call reaches the override of a derived fixture.
        // Without the fakes the player table is left as it is, which is the linked one that
        // TearDown puts back.
        if (useFakePlayers()) {
            PlayerCalls table = fake::players();
            table.mirela.GetPictureSize = &fakePictureSize;
            table.mirela.SetVolume = &fakeSetVolume;
            table.mirela.GetVolume = &fakeGetVolume;
            setPlayerCalls(table);
        }
        ASSERT_TRUE(CDecodeChannelRegistry::Instance()->init(320));
        CMessageBroker::Instance()->setEventCallback(&onEvent, nullptr);
        CDataCenter::Instance()->setClientKind(0);
        CDataCenter::Instance()->setFluencyLevel(5);
        device = storeDevice(KESSA_VENDOR_ZEPH);
        OverrideVendorConnection(&connection);
    }
    void TearDown() override
    {
        // Sessions local to the test body are already destroyed here, so their destructors still
        // found the fake connection. The override must be dropped before the fixture, which owns
        // that connection, goes away.
        connection.stopFeeder();
        OverrideVendorConnection(nullptr);
        CMessageBroker::Instance()->setEventCallback(nullptr, nullptr);
        CDataCenter::Instance()->setClientKind(0);
        CDataCenter::Instance()->setFluencyLevel(4);
        setPlayerCalls(linkedPlayerCalls());
    }
    // A new logged-in device of the vendor type in the data centre.
    static int storeDevice(int vendor)
    {
        // The counter gives each device a name of its own, since the store outlives the single
        // test.
        static int serial = 0;
        const std::string name = "camera " + std::to_string(++serial);
        return s_store->add(name.c_str(), vendor, kLogin);
    }
    virtual bool useFakePlayers() const { return true; }
    static std::shared_ptr<CDecodeChannel> channel(int window)
    {
        return CDecodeChannelRegistry::Instance()->getChannel(window);
    }
    // Delivers one small chunk on the calling thread. The callback has finished when this returns,
    // so tests can look at the events at once without waiting.
    void feedChunk()
    {
        const uint8_t chunk[16] = {0, 0, 1, 0xFC};
        connection.feed(chunk, sizeof chunk);
    }

    static std::unique_ptr<media_test::DeviceStore> s_store;
};

std::unique_ptr<media_test::DeviceStore> SessionTest::s_store;

} // namespace

// Checks that device channel, stream number, login and window handle all arrive unchanged at the
// connection, and that the decode channel opens on the same window handle.
TEST_F(SessionTest, OpenVideoBindsTheStreamToTheWindowChannel)
{
    CRealSession session(device, 2, 9);
    session.m_stream = 1;
    ASSERT_TRUE(session.OpenVideo(0x5000, 9));
    EXPECT_EQ(7, session.m_realHandle);
    EXPECT_EQ(9, session.m_window.load());
    EXPECT_EQ(kLogin, connection.lastLogin);
    EXPECT_EQ(2, connection.lastChannel);
    EXPECT_EQ(1, connection.lastStream);
    EXPECT_EQ(0x5000u, connection.lastWindow);
    EXPECT_TRUE(channel(9)->isOpened());
    EXPECT_EQ(0x5000u, channel(9)->GetPlayWnd());
    const auto calls = fake::journal().take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Mirela.SetFluency"), calls.end());

    // Opening again moves the stream: the old one stops first.
    connection.connectResult = 8;
    // The second connect answers 8 after the first gave 7, so the handle shows that the session
    // dropped the old stream and kept the new one.
    ASSERT_TRUE(session.OpenVideo(0x5000, 9));
    EXPECT_EQ(1, connection.disconnects.load());
    EXPECT_EQ(8, session.m_realHandle);

    EXPECT_EQ(0, session.CloseVideo(0x5000));
    EXPECT_EQ(0, session.m_realHandle);
    EXPECT_EQ(-1, session.m_window.load());
    EXPECT_FALSE(channel(9)->isOpened());
}

TEST_F(SessionTest, RefusedStreamLeavesNoOpenChannel)
{
    struct Case {
        int clientKind;
        int32_t connectResult;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {0, -1}, {1, 0}, {1, -1}}) {
        CDataCenter::Instance()->setClientKind(c.clientKind);
        connection.connectResult = c.connectResult;
        // Holding this pointer keeps the old channel object alive. A replacement therefore cannot
        // reuse its address, and the pointer comparison at the end of the loop is reliable.
        const auto before = channel(20);
        CRealSession session(device, 0, 20);
        EXPECT_FALSE(session.OpenVideo(0x77, 20)) << c.clientKind << "/" << c.connectResult;
        EXPECT_EQ(0, session.m_realHandle);
        EXPECT_FALSE(before->isOpened());
        // The record-only client gives the channel back to the registry.
        EXPECT_EQ(c.clientKind == 1, before != channel(20)) << c.clientKind;
    }
}

TEST_F(SessionTest, OpenVideoNeedsDeviceConnectionAndChannel)
{
    CRealSession unknown(device + 1000, 0, 3);
    EXPECT_FALSE(unknown.OpenVideo(1, 3));
    CRealSession session(device, 0, 3);
    // The registry was set up with 320 channels, so index 320 is the first one past the end.
    EXPECT_FALSE(session.OpenVideo(1, 320)); // no channel for that window
    // A vendor type without a connection family.
    OverrideVendorConnection(nullptr);
    CRealSession other(storeDevice(5), 0, 3);
    EXPECT_FALSE(other.OpenVideo(1, 3));
    // The first two attempts ran with the fake connection in place, so a count of zero shows that
    // they failed before any stream was requested.
    EXPECT_EQ(0, connection.connects.load());
}

TEST_F(SessionTest, PictureSizeEventOncePerChange)
{
    CRealSession session(device, 0, 33);
    ASSERT_TRUE(session.OpenVideo(1, 33));
    // Seven chunks give three events: 0x0 is no size, 704x576 is new, its repeat is silent,
    // 352x288 is a change, and 704x576 counts again because the comparison is with the last size,
    // not with all sizes seen.
    const std::vector<std::pair<int, int>> sizes = {{0, 0},     {704, 576}, {704, 576}, {352, 288},
                                                    {352, 288}, {704, 576}, {704, 576}};
    for (const auto& s : sizes) {
        g_width = s.first;
        g_height = s.second;
        feedChunk();
    }
    const std::vector<Event> expected = {{3, 7, 33, 704, 576}, {3, 7, 33, 352, 288}, {3, 7, 33, 704, 576}};
    EXPECT_EQ(expected, sizeEvents());
    // The last size survives a close: reopening with it raises nothing.
    EXPECT_EQ(0, session.CloseVideo(1));
    ASSERT_TRUE(session.OpenVideo(1, 33));
    feedChunk();
    EXPECT_EQ(3u, sizeEvents().size());
    session.CloseVideo(1);
}

// The player does report 640x480 here, so the empty event list comes from the device's vendor type
// and not from a missing size.
TEST_F(SessionTest, OnvifChannelsNeverReportAPictureSize)
{
    g_width = 640;
    g_height = 480;
    CRealSession session(storeDevice(KESSA_VENDOR_ONVIF), 0, 34);
    ASSERT_TRUE(session.OpenVideo(1, 34));
    feedChunk();
    feedChunk();
    EXPECT_TRUE(sizeEvents().empty());
}

TEST_F(SessionTest, VolumeLevelsReadBackUnchanged)
{
    CRealSession session(device, 0, 35);
    ASSERT_TRUE(session.OpenVideo(1, 35));
    // The round trip is sensitive to rounding. If both directions cut the fraction, level 1 would
    // go out as 6553 and come back as 6553 * 10 / 65535 = 0.
    for (int level = 0; level <= 10; ++level) {
        ASSERT_TRUE(session.SetVolume(level));
        int read = -1;
        ASSERT_TRUE(session.GetVolume(&read));
        EXPECT_EQ(level, read);
    }
    // The loop ended on level 10, which has to map to the full 16-bit range.
    EXPECT_EQ(65535, g_volume.load());
    EXPECT_FALSE(session.GetVolume(nullptr));
}

TEST_F(SessionTest, CloseVideoResults)
{
    // Refused stop: -100, and the channel is cleared all the same.
    {
        CRealSession session(device, 0, 36);
        ASSERT_TRUE(session.OpenVideo(1, 36));
        connection.disconnectResult = 0;
        EXPECT_EQ(-100, session.CloseVideo(1));
        EXPECT_EQ(-1, session.m_window.load());
        EXPECT_FALSE(channel(36)->isOpened());
        // Accepting stops again matters for the next block, which expects CloseVideo to return 0.
        connection.disconnectResult = 1;
    }
    // Device removed from the store meanwhile: the stream still stops.
    {
        CRealSession session(device, 0, 37);
        ASSERT_TRUE(session.OpenVideo(1, 37));
        // The connection has already counted the stops of the block above, so only the difference
        // is compared.
        const int before = connection.disconnects;
        ASSERT_TRUE(media_test::DeviceStore::remove(device));
        EXPECT_EQ(0, session.CloseVideo(1));
        EXPECT_EQ(before + 1, connection.disconnects.load());
        EXPECT_FALSE(channel(37)->isOpened());
        EXPECT_EQ(0, session.m_realHandle);
    }
    // A session that never opened closes quietly.
    CRealSession idle(storeDevice(KESSA_VENDOR_ZEPH), 0, 38);
    EXPECT_EQ(0, idle.CloseVideo(0));
}

// The inner scope ends the session without CloseVideo, so the single disconnect counted afterwards
// comes from the destructor.
TEST_F(SessionTest, DestroyingAnOpenSessionStopsItsStream)
{
    {
        CRealSession session(device, 0, 39);
        ASSERT_TRUE(session.OpenVideo(1, 39));
    }
    EXPECT_EQ(1, connection.disconnects.load());
    EXPECT_FALSE(channel(39)->isOpened());
}

TEST_F(SessionTest, CloseWithoutAChannelStillForgetsTheStream)
{
    {
        CRealSession session(device, 0, 40);
        ASSERT_TRUE(session.OpenVideo(1, 40));
        // Points the session far past the registry's 320 channels. CloseVideo can then find no
        // channel, yet it must still stop the stream and zero the handle, or the destructor would
        // stop it a second time.
        session.m_window = 100000;  // no channel there any more
        EXPECT_EQ(0, session.CloseVideo(1));
        EXPECT_EQ(1, connection.disconnects.load());
        EXPECT_EQ(0, session.m_realHandle);
    }
    // The destructor has no stale handle left to stop.
    EXPECT_EQ(1, connection.disconnects.load());
    // The session lost its way to this channel and left it open, so the test closes it itself; the
    // next test uses window 40 too.
    channel(40)->close();
}

TEST_F(SessionTest, ChannelOperationsNeedAnOpenChannel)
{
    CRealSession session(device, 0, 40);
    EXPECT_FALSE(session.SetWnd(5));
    EXPECT_FALSE(session.SetColor(1, 2, 3, 4));
    EXPECT_FALSE(session.DisplayRegion(5, 0, 0, 8, 8, 0, 0, true));
    EXPECT_FALSE(session.OpenSound());
    // A failed OpenSound must leave the flag alone; it follows the channel's real state and not
    // the request.
    EXPECT_FALSE(session.m_soundOn);
    EXPECT_FALSE(session.Capture("/tmp/none.bmp"));
    ASSERT_TRUE(session.OpenVideo(1, 40));
    EXPECT_TRUE(session.SetWnd(5));
    EXPECT_TRUE(session.SetColor(1, 2, 3, 4));
    EXPECT_TRUE(session.OpenSound());
    EXPECT_TRUE(session.m_soundOn);
    EXPECT_TRUE(session.CloseSound());
    EXPECT_FALSE(session.m_soundOn);
    session.CloseVideo(5);
}

TEST_F(SessionTest, CaptureMakesTheFolderFirst)
{
    const fs::path root = fs::path(media_test::tempPath("capture_folders"));
    // Folders left from an earlier run would let the directory checks pass without Capture having
    // made anything.
    fs::remove_all(root);
    CRealSession session(device, 0, 41);
    ASSERT_TRUE(session.OpenVideo(1, 41));
    struct Case {
        std::string path;
        fs::path folder;
    };
    // The folder ends at the last separator of either kind. On Linux a backslash is an ordinary
    // character in a file name, so the second case makes one folder literally named x\y, while the
    // third makes n inside m.
    const std::vector<Case> cases = {
        {(root / "a/b/c/pic.bmp").string(), root / "a/b/c"},
        {(root / "x\\y\\pic.bmp").string(), root / "x\\y"},
        {(root / "m/n\\pic.bmp").string(), root / "m/n"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(session.Capture(c.path)) << c.path;
        EXPECT_TRUE(fs::is_directory(c.folder)) << c.path;
    }
    session.CloseVideo(1);
    fs::remove_all(root);
}

// The stream thread feeds while the module's thread closes: the connection
// stops its callbacks before the channel goes.
TEST_F(SessionTest, ClosingWhileTheStreamFlows)
{
    // The feeder loops over these bytes until it is stopped, so only the disconnect inside
    // CloseVideo can end it. The close may hit the stream before its first chunk or in the middle
    // of one, and twenty rounds vary that timing.
    const std::vector<uint8_t> bytes(64 * 1024, 0x11);
    for (int round = 0; round < 20; ++round) {
        CRealSession session(device, 0, 42);
        ASSERT_TRUE(session.OpenVideo(1, 42));
        // A different width in each round gives the stream thread a new size to report while the
        // close is going on.
        g_width = 100 + round;
        g_height = 50;
        connection.startFeeder(bytes, true);
        std::this_thread::yield();
        EXPECT_EQ(0, session.CloseVideo(1));
    }
}

// --- over the real players ---

namespace {

class RealPlayerSessionTest : public SessionTest
{
protected:
    bool useFakePlayers() const override { return false; }
};

bool bmpSize(const std::string& path, int* width, int* height)
{
    const auto bytes = media_test::readFile(path);
    // The file header takes 14 bytes and the info header 40, so a shorter file cannot hold the
    // fields read below. This also rejects a missing snapshot if it reads as empty.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    int32_t w, h;
    // Width and height are 32-bit little-endian values at offsets 18 and 22, copied because the
    // buffer need not be aligned for them. A negative height marks rows stored from the top down,
    // so only its size counts.
    std::memcpy(&w, bytes.data() + 18, 4);
    std::memcpy(&h, bytes.data() + 22, 4);
    *width = w;
    *height = h < 0 ? -h : h;
    return true;
}

} // namespace

TEST_F(RealPlayerSessionTest, EncodedStreamReportsEachPictureSizeOnceAndSnapshots)
{
    const auto small = media_test::encode(false, 352, 288, 12);
    const auto large = media_test::encode(false, 704, 576, 12);
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(large.empty());
    const uint32_t time = media_test::timeWord(2024, 3, 1, 12, 0, 0);
    CRealSession session(device, 0, 43);
    ASSERT_TRUE(session.OpenVideo(0, 43)); // headless: decoded, not drawn

    // The small stream may be cut off as soon as its size is reported; stopFeeder also joins the
    // thread, which startFeeder needs before it starts the next one.
    connection.startFeeder(media_test::privateStream(small, 352, 288, 25, time), false);
    ASSERT_TRUE(waitForSizeEvents(1));
    connection.stopFeeder();
    connection.startFeeder(media_test::privateStream(large, 704, 576, 25, time), false);
    // The large stream is fed to its end, so that the player has the whole of it to decode for the
    // snapshot below.
    connection.joinFeeder();
    ASSERT_TRUE(waitForSizeEvents(2));
    const std::vector<Event> expected = {{3, 7, 43, 352, 288}, {3, 7, 43, 704, 576}};
    EXPECT_EQ(expected, sizeEvents());

    // A snapshot of the decoded picture, once the player has decoded the
    // larger stream (its size is known from the header before that).
    const std::string path = media_test::tempPath("session_snapshot/pic.bmp");
    fs::remove_all(fs::path(path).parent_path());
    int w = 0, h = 0;
    // A snapshot may fail or still show the 352x288 picture, so the loop goes on until the file
    // measures 704x576. It gives up after 400 tries, with pauses adding up to 10 seconds at most.
    for (int i = 0; i < 400 && !(w == 704 && h == 576); ++i) {
        if (!session.Capture(path) || !bmpSize(path, &w, &h))
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(704, w);
    EXPECT_EQ(576, h);
    EXPECT_TRUE(fs::is_directory(fs::path(path).parent_path()));

    // Colour reads back what was set.
    ASSERT_TRUE(session.SetColor(70, 60, 50, 40));
    int b = 0, c = 0, s = 0, hue = 0;
    // Read from the decode channel rather than the session, which shows that the values arrived
    // there and in the same order.
    ASSERT_TRUE(channel(43)->GetColor(&b, &c, &s, &hue));
    EXPECT_EQ((std::vector<int>{70, 60, 50, 40}), (std::vector<int>{b, c, s, hue}));
    EXPECT_EQ(0, session.CloseVideo(0));
    fs::remove_all(fs::path(path).parent_path());
}
