// Live view against the device simulator through the real engine: the
// maker's-protocol connection, the login module and the media pipeline,
// without a window (the players decode and draw nothing).
#include "RoadTestSupport.h"
#include "SimClientSupport.h"

#include "DevSim.h"
#include "KessaClient.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "engine/CLogicMdl.h"
#include "engine/CMonitorMdl.h"
#include "engine/CHKConnect.h"
#include "engine/CLoginDeviceMdl.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelRegistry.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace kessa;

namespace {

using roadtest::eventually;

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Holds the dispatcher thread in the event callback, so that what the
// modules answer meanwhile queues behind: it is held in the result of an
// open (in window 1, of a channel the camera lacks) until released. The
// sink still records every event.
class DispatcherGate
{
public:
    explicit DispatcherGate(roadtest::EventSink& sink)
        : m_sink(&sink)
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.sink = &sink;
        s.held = s.open = false;
    }
    ~DispatcherGate()
    {
        release();
        CMessageBroker::Instance()->setEventCallback(&roadtest::EventSink::callback, m_sink);
    }
    void hold(int device)
    {
        State& s = state();
        CMessageBroker::Instance()->setEventCallback(&callback, &s);
        Kessa_Client_StartPreview(device, 1, kMissingChannel, 0, 0);
        std::unique_lock<std::mutex> lock(s.mutex);
        ASSERT_TRUE(s.cond.wait_for(lock, std::chrono::seconds(20), [&] { return s.held; }));
    }
    void release()
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.open = true;
        s.cond.notify_all();
    }

private:
    static constexpr int kMissingChannel = 1;
    struct State {
        roadtest::EventSink* sink = nullptr;
        std::mutex mutex;
        std::condition_variable cond;
        bool held = false, open = false;
    };
    // Outlives every test: the dispatcher may still be leaving the callback.
    static State& state()
    {
        static State s;
        return s;
    }
    static void KESSA_CALL callback(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                                    intptr_t v5, intptr_t v6, void* user)
    {
        auto* s = static_cast<State*>(user);
        roadtest::EventSink::callback(type, kind, v1, v2, v3, v4, v5, v6, s->sink);
        if (type != KESSA_CLIENT_EVENT_REALPLAY || kind != KESSA_REALPLAY_RESULT || v2 != kMissingChannel)
            return;
        std::unique_lock<std::mutex> lock(s->mutex);
        s->held = true;
        s->cond.notify_all();
        s->cond.wait_for(lock, std::chrono::seconds(30), [s] { return s->open; });
    }
    roadtest::EventSink* m_sink;
};

class LiveViewSim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CCoreSettings::setApplicationFolder(m_dir.path());
        roadtest::useQuickRelogin();
        devsim::Simulator::instance().reset(true);
        devsim::Simulator::instance().setConnectTimeoutMs(100);   // silent devices fail fast here
        m_threadsBefore = threadCount();
        ASSERT_NO_FATAL_FAILURE(roadtest::startClient(sink));
    }
    void TearDown() override
    {
        uninit();
        devsim::Simulator::instance().reset(true);
        CLoginDeviceMdl::setTiming(LoginTiming{});
    }
    void uninit()
    {
        if (m_done)
            return;
        m_done = true;
        roadtest::stopClient();
    }
    int count(int type, int kind, int index = -1, intptr_t want = 0)
    {
        int n = 0;
        for (const roadtest::Event& e : sink.events())
            n += e.type == type && e.kind == kind && (index < 0 || e.v[index] == want);
        return n;
    }
    // Adds a device and waits for its login.
    int addOnline(const char* address)
    {
        // The built-in devices (127.0.0.x) but Camera A have the factory account; this test's own the default one.
        const std::string at(address);
        const char* password = at.rfind("127.0.0.", 0) == 0 && at != "127.0.0.13" ? devsim::kFactoryPassword : "admin";
        const int id = Kessa_Client_AddDeviceByIP(address, 34567, "admin", password, 0, nullptr, 0);
        EXPECT_GT(id, 0) << address;
        EXPECT_TRUE(roadtest::waitDeviceOnline(sink, id)) << address;
        return id;
    }
    // Opens and waits until the window's first picture is decoded.
    void openAndDecode(int device, int window, int channel, int stream, uint8_t keep)
    {
        const int shown = count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN, 2, window);
        const int decoded = count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RESOLUTION_CHANGED, 0, window);
        Kessa_Client_StartPreview(device, window, channel, stream, keep);
        ASSERT_TRUE(eventually([&] {
            return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN, 2, window) > shown
                   && count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RESOLUTION_CHANGED, 0, window) > decoded;
        })) << "window " << window;
    }

    // The window's record names the device's channel.
    void expectShows(int window, int device, int channel)
    {
        int d = 0, c = -1;
        EXPECT_EQ(Kessa_Client_GetWndChannelInfo(window, &d, &c), 1) << "window " << window;
        EXPECT_EQ(d, device) << "window " << window;
        EXPECT_EQ(c, channel) << "window " << window;
    }
    // What the window asks reaches the player of the session it shows (once
    // that has decoded a picture, as a snapshot needs): a colour, read back
    // from the core and from the player, and a snapshot.
    void expectWindowActs(int window, int device, const std::vector<int>& colours)
    {
        const auto decoder = CDecodeChannelRegistry::Instance()->getChannel(window);
        ASSERT_TRUE(decoder && decoder->waitForPicture(std::chrono::seconds(10))) << "window " << window;
        const int changed = count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_COLOR_CHANGED);
        Kessa_Client_SetColorInfo(window, colours.data());
        ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_COLOR_CHANGED) > changed; }));
        int read[4] = {};
        Kessa_Client_GetColorInfo(window, read);
        EXPECT_EQ(std::vector<int>(read, read + 4), colours) << "window " << window;
        int b = 0, c = 0, s = 0, h = 0;
        ASSERT_TRUE(decoder->GetColor(&b, &c, &s, &h));
        EXPECT_EQ((std::vector<int>{b, c, s, h}), colours) << "window " << window << "'s player";
        const int shots = count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_CAPTURE_DONE, 0, device);
        EXPECT_EQ(Kessa_Client_CaptureByWnd(window, 0, nullptr), 1);
        EXPECT_TRUE(eventually(
            [&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_CAPTURE_DONE, 0, device) == shots + 1; }))
            << "window " << window;
    }

    QTemporaryDir m_dir;
    roadtest::EventSink sink;
    int m_threadsBefore = 0;
    bool m_done = false;
};

TEST_F(LiveViewSim, DeviceOfflineMidPreviewThenTheWindowReopens)
{
    const int dev = addOnline("127.0.0.13");
    Kessa_Client_CreatePlayWindow(0, 0, 0);
    openAndDecode(dev, 0, 0, 0, 0);
    int w = 0, h = 0;
    EXPECT_EQ(Kessa_Client_GetVideoSize(0, &w, &h), 1);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);

    devsim::Simulator& sim = devsim::Simulator::instance();
    const int simId = sim.findDevice(devsim::Family::Maker, "127.0.0.13", 34567);
    ASSERT_GT(simId, 0);
    sink.clear();
    ASSERT_TRUE(sim.setOnline(simId, false));
    ASSERT_TRUE(sink.waitForEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_OFFLINE));
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_DEVICE_DISCONNECTED, 2, 0), 1);
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_CLOSED, 2, 0), 1);
    EXPECT_EQ(Kessa_Client_IsWindowPlaying(0), 1) << "the window waits for its device";

    // Back: the login module logs it in again and reports it online; the
    // pane reopens its channel as the GUI does on that event.
    sink.clear();
    ASSERT_TRUE(sim.setOnline(simId, true));
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_ONLINE, 0, dev) > 0; }));
    openAndDecode(dev, 0, 0, 0, 1);
    int device = 0, channel = -1;
    EXPECT_EQ(Kessa_Client_GetWndChannelInfo(0, &device, &channel), 1);
    EXPECT_EQ(device, dev);
}

// A short reboot: the device is logged in again (the link check found it
// reachable) before the dispatcher handles the notice of the lost
// connection. The notice still closes the windows of that connection, and
// the device is reported online after them, so that a client reopening on
// that event finds its closed windows.
TEST_F(LiveViewSim, LossNoticeHandledAfterTheReturnStillClosesTheWindows)
{
    const int dev = addOnline("127.0.0.13");
    Kessa_Client_CreatePlayWindow(0, 0, 0);
    Kessa_Client_CreatePlayWindow(1, 0, 0);
    openAndDecode(dev, 0, 0, 0, 0);

    // The dispatcher is held, so the loss notice queues behind.
    DispatcherGate gate(sink);
    ASSERT_NO_FATAL_FAILURE(gate.hold(dev));
    devsim::Simulator& sim = devsim::Simulator::instance();
    const int simId = sim.findDevice(devsim::Family::Maker, "127.0.0.13", 34567);
    CDataCenter* dc = CDataCenter::Instance();
    sink.clear();
    const bool back = sim.setOnline(simId, false) && eventually([&] { return dc->getDeviceStatus(dev) == 3; })
                      && sim.setOnline(simId, true);
    if (back)
        CMessageBroker::Instance()->getRouter()->AddReachableDevice(dev);
    const bool relogged = back && eventually([&] { return dc->getDeviceStatus(dev) == 2; });
    gate.release();
    ASSERT_TRUE(relogged);

    EXPECT_TRUE(eventually([&] {
        return count(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_DEVICE_DISCONNECTED, 2, 0) == 1
               && count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_CLOSED, 2, 0) == 1;
    }));
    // Online once by the login, once more after the windows closed.
    ASSERT_TRUE(eventually([&] {
        const std::vector<roadtest::Event> events = sink.events();
        int lastClosed = -1, lastOnline = -1;
        for (int i = 0; i < int(events.size()); ++i) {
            const roadtest::Event& e = events[size_t(i)];
            if (e.type == KESSA_CLIENT_EVENT_REALPLAY && e.kind == KESSA_REALPLAY_DEVICE_DISCONNECTED)
                lastClosed = i;
            if (e.type == KESSA_CLIENT_EVENT_DEVICE && e.kind == KESSA_DEVICE_ONLINE && e.v[0] == dev && e.v[2] == 1)
                lastOnline = i;
        }
        return lastClosed >= 0 && lastOnline > lastClosed;
    }));
    EXPECT_EQ(dc->getDeviceStatus(dev), 2) << "the newer login is left alone";

    // Reopened as the GUI does on that event: the window draws again.
    openAndDecode(dev, 0, 0, 0, 1);
}

// A channel moved to another window (on another page): the close of its
// former window is answered only after the open in the new one is done. The
// former window still closes, and only it.
TEST_F(LiveViewSim, MovedChannelClosesItsFormerWindow)
{
    const int dev = addOnline("127.0.0.13");
    for (int window : {0, 1, 64})
        Kessa_Client_CreatePlayWindow(window, 0, 0);
    openAndDecode(dev, 0, 0, 0, 0);
    auto* monitor = dynamic_cast<CMonitorMdl*>(CMessageBroker::Instance()->getRouter()->module(MODULE_LIVEVIEW));
    ASSERT_NE(monitor, nullptr);

    sink.clear();
    {
        DispatcherGate gate(sink);
        ASSERT_NO_FATAL_FAILURE(gate.hold(dev));
        // As the live page opens a channel: closed wherever it plays, then
        // opened in the page's active window.
        Kessa_Client_StopPreview(dev, 0);
        Kessa_Client_StartPreview(dev, 64, 0, 1, 0);
        const bool moved = eventually([&] { return monitor->sessionWindow(dev, 0) == 64 && monitor->sessionOpen(dev, 0); });
        gate.release();
        ASSERT_TRUE(moved);
    }
    ASSERT_TRUE(eventually([&] {
        return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_CLOSED, 2, 0) == 1
               && count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN, 2, 64) == 1;
    }));
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_CLOSED, 2, 0), 1);
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_CLOSED, 2, 64), 0);
    EXPECT_EQ(Kessa_Client_IsWindowPlaying(0), 0);
    EXPECT_EQ(Kessa_Client_IsWindowPlaying(64), 1);
    expectShows(64, dev, 0);

    // What the new window asks acts on the moved session; the old window has none.
    expectWindowActs(64, dev, {90, 70, 60, 50});
    EXPECT_EQ(Kessa_Client_CaptureByWnd(0, 0, nullptr), 0);

    // The old window is free: it shows another camera while the moved one plays on.
    const int other = addOnline("127.0.0.12");
    openAndDecode(other, 0, 2, 0, 0);
    expectShows(0, other, 2);
    expectShows(64, dev, 0);
    EXPECT_EQ(Kessa_Client_IsWindowPlaying(64), 1);
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_CLOSED, 2, 64), 0);
}

// A playing channel opened in another window without a close first moves
// there: the former window's player is closed (it holds no picture of the
// stream any more), what the new window asks acts on the moved session, and
// the former window shows another camera while the moved one plays on.
TEST_F(LiveViewSim, AChannelOpenedInAnotherWindowMovesThereAndFreesTheFormerPlayer)
{
    const int dev = addOnline("127.0.0.13");
    for (int window : {0, 5})
        Kessa_Client_CreatePlayWindow(window, 0, 0);
    openAndDecode(dev, 0, 0, 0, 0);
    auto* monitor = dynamic_cast<CMonitorMdl*>(CMessageBroker::Instance()->getRouter()->module(MODULE_LIVEVIEW));
    ASSERT_NE(monitor, nullptr);
    const auto former = CDecodeChannelRegistry::Instance()->getChannel(0);
    ASSERT_TRUE(former && former->isOpened());

    // The session keeps its picture size: no new size event, the new
    // window's player decodes the moved stream.
    sink.clear();
    Kessa_Client_StartPreview(dev, 5, 0, 0, 1);
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN, 2, 5) == 1; }));
    ASSERT_TRUE(eventually([&] { return monitor->sessionWindow(dev, 0) == 5 && monitor->sessionOpen(dev, 0); }));
    EXPECT_EQ(monitor->sessionCount(), 1u);
    EXPECT_FALSE(former->isOpened()) << "the former window's player still holds the moved stream";

    // What window 5 asks reaches the moved session's player.
    expectWindowActs(5, dev, {100, 40, 70, 30});

    // The former window is free for another camera; the moved one plays on.
    const int other = addOnline("127.0.0.12");
    openAndDecode(other, 0, 2, 0, 1);
    EXPECT_TRUE(former->isOpened());
    expectShows(0, other, 2);
    expectShows(5, dev, 0);
    EXPECT_EQ(Kessa_Client_IsWindowPlaying(5), 1);
    EXPECT_TRUE(monitor->sessionOpen(dev, 0));
    EXPECT_EQ(monitor->sessionWindow(dev, 0), 5);
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_CLOSED, 2, 5), 0);
}

// An open of a device removed since (a view recalled after the removal)
// fails: the window does not wait for a device that never returns.
TEST_F(LiveViewSim, OpenOfARemovedDeviceFailsAndLeavesTheWindowIdle)
{
    const int dev = addOnline("127.0.0.13");
    Kessa_Client_CreatePlayWindow(0, 0, 0);
    ASSERT_GE(Kessa_Client_RemoveDevice(dev), 0);
    ASSERT_TRUE(eventually([&] {
        Kessa_DeviceInfo info;
        Kessa_InitDeviceInfo(&info);
        return Kessa_Client_GetDeviceInfo(dev, &info) < 1;
    }));
    sink.clear();
    Kessa_Client_StartPreview(dev, 0, 0, 0, 0);
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_CLOSED, 2, 0) == 1; }));
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_RESULT, 0, dev), 1);
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN), 0);
    EXPECT_EQ(Kessa_Client_IsWindowPlaying(0), 0);
}

// HCNetSDK reports no lost connection itself: the connection's watch pings
// its devices, the simulator stops answering for one taken offline, and the
// windows close and come back as for the other families.
TEST_F(LiveViewSim, HcNetDeviceOfflineMidPreviewIsNoticed)
{
    CHKConnect::setWatchTiming(100, 100);
    const int dev = Kessa_Client_AddDeviceByIP("127.0.0.16", 8000, "admin", devsim::kFactoryPassword, KESSA_VENDOR_HCNET, nullptr, 0);
    ASSERT_GT(dev, 0);
    auto onlineEvents = [&] {
        int n = 0;
        for (const roadtest::Event& e : sink.events())
            n += e.type == KESSA_CLIENT_EVENT_DEVICE && e.kind == KESSA_DEVICE_ONLINE && e.v[0] == dev && e.v[2] == 1;
        return n;
    };
    ASSERT_TRUE(eventually([&] { return onlineEvents() > 0; }));
    Kessa_Client_CreatePlayWindow(0, 0, 0);
    Kessa_Client_StartPreview(dev, 0, 0, 0, 0);
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN, 2, 0) > 0; }));

    devsim::Simulator& sim = devsim::Simulator::instance();
    const int simId = sim.findDevice(devsim::Family::HcNet, "127.0.0.16", 8000);
    ASSERT_GT(simId, 0);
    sink.clear();
    ASSERT_TRUE(sim.setOnline(simId, false));
    ASSERT_TRUE(sink.waitForEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_OFFLINE));
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_DEVICE_DISCONNECTED, 2, 0) > 0; }));
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_CLOSED, 2, 0), 1);

    sink.clear();
    ASSERT_TRUE(sim.setOnline(simId, true));
    ASSERT_TRUE(eventually([&] { return onlineEvents() > 0; }));
    Kessa_Client_StartPreview(dev, 0, 0, 0, 1);
    EXPECT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN, 2, 0) > 0; }));
    CHKConnect::setWatchTiming(0, 0);
}

// 64 windows on 16 devices at once, decoding; then all closed and the core
// shut down: no stream, session or thread of the core is left.
TEST_F(LiveViewSim, SixtyFourWindowsOnSixteenDevices)
{
    constexpr int kDevices = 16, kChannels = 4;
    devsim::Simulator& sim = devsim::Simulator::instance();
    int ids[kDevices];
    for (int d = 0; d < kDevices; ++d) {
        devsim::DeviceProfile profile;
        profile.name = "Recorder " + std::to_string(d);
        profile.address = "127.0.3." + std::to_string(d + 1);
        profile.analog = kChannels;
        ASSERT_GT(sim.addDevice(profile), 0);
        ids[d] = addOnline(profile.address.c_str());
    }
    const int threadsWithDevices = threadCount();
    for (int w = 0; w < kDevices * kChannels; ++w) {
        Kessa_Client_CreatePlayWindow(w, 0, 0);
        Kessa_Client_StartPreview(ids[w / kChannels], w, w % kChannels, 1, 0);
    }
    ASSERT_TRUE(eventually([&] {
        return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RESOLUTION_CHANGED) >= kDevices * kChannels;
    }, 120));
    // The shown events come from the render threads, not in step with the sizes.
    EXPECT_TRUE(eventually([&] {
        return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN) >= kDevices * kChannels;
    }, 30));
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN), kDevices * kChannels);
    for (int w = 0; w < kDevices * kChannels; ++w)
        Kessa_Client_StopPreviewByWnd(w);
    ASSERT_TRUE(eventually([&] {
        return count(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_CLOSED) == kDevices * kChannels;
    }));
    EXPECT_TRUE(eventually([&] { return threadCount() <= threadsWithDevices; }))
        << "stream and player threads end with their windows";
    uninit();
    EXPECT_TRUE(eventually([&] { return threadCount() <= m_threadsBefore; }))
        << threadCount() << " threads after shutdown, " << m_threadsBefore << " before";
}

} // namespace

namespace {

// Holds the real-play result back until the stream thread has reported the
// picture size: the order a loaded machine can give.
struct LateResult {
    roadtest::EventSink* sink = nullptr;
    std::mutex mutex;
    std::condition_variable cond;
    bool sized = false;
    static void KESSA_CALL callback(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                                    intptr_t v5, intptr_t v6, void* user)
    {
        auto* self = static_cast<LateResult*>(user);
        if (type == KESSA_CLIENT_EVENT_REALPLAY && kind == KESSA_REALPLAY_RESULT) {
            std::unique_lock<std::mutex> lock(self->mutex);
            self->cond.wait_for(lock, std::chrono::seconds(20), [&] { return self->sized; });
        }
        roadtest::EventSink::callback(type, kind, v1, v2, v3, v4, v5, v6, self->sink);
        if (type == KESSA_CLIENT_EVENT_MEDIA && kind == KESSA_MEDIA_RESOLUTION_CHANGED) {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->sized = true;
            self->cond.notify_all();
        }
    }
};

} // namespace

// A stream starts at a key frame, so its size can be known before the
// window's result is out: a client listening from the result on still gets it.
TEST_F(LiveViewSim, PictureSizeKnownBeforeTheResultIsReportedAfterItToo)
{
    devsim::DeviceProfile profile;
    profile.name = "Early size";
    profile.address = "127.0.4.1";
    ASSERT_GT(devsim::Simulator::instance().addDevice(profile), 0);
    const int dev = addOnline(profile.address.c_str());
    LateResult late;
    late.sink = &sink;
    CMessageBroker::Instance()->setEventCallback(&LateResult::callback, &late);
    Kessa_Client_CreatePlayWindow(0, 0, 0);
    Kessa_Client_StartPreview(dev, 0, 0, 0, 0);
    auto sizeAfterResult = [&] {
        bool result = false;
        for (const roadtest::Event& e : sink.events()) {
            if (e.type == KESSA_CLIENT_EVENT_REALPLAY && e.kind == KESSA_REALPLAY_RESULT && e.v[0] == dev)
                result = true;
            else if (result && e.type == KESSA_CLIENT_EVENT_MEDIA && e.kind == KESSA_MEDIA_RESOLUTION_CHANGED
                     && e.v[0] == 0 && e.v[1] > 0 && e.v[2] > 0)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(eventually(sizeAfterResult, 30));
    // Clearing waits for the calls under way, which still use `late`.
    CMessageBroker::Instance()->setEventCallback(nullptr, nullptr);
    EXPECT_TRUE(late.sized);
    CMessageBroker::Instance()->setEventCallback(&roadtest::EventSink::callback, &sink);
}
