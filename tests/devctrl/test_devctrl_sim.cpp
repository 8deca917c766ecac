// Talk, reboot and clock through the exports, the real device-control
// module and the maker's-protocol connection against the simulator: the
// tests look at what the simulated device received and did.
#include "RoadTestSupport.h"
#include "SimClientSupport.h"

#include "DevSim.h"
#include "DevSimControl.h"
#include "KessaClient.h"
#include "Mirela.h"
#include "api/CAppThread.h"
#include "api/CDataCenter.h"
#include "engine/CDevControlMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "engine/CTalkSession.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

using namespace kessa;

namespace {

using roadtest::eventually;

// A 500 Hz tone: 16 samples a period, so every 320-sample block starts at
// the same phase and any block can be compared with the source.
std::vector<int16_t> knownTone()
{
    std::vector<int16_t> t(320);
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = int16_t(std::lround(9000 * std::sin(2 * M_PI * double(i % 16) / 16.0)));
    return t;
}

// G.711 keeps a sample within half its segment's step: under 1/32 of the
// magnitude, and 16 near zero.
bool withinG711(const std::vector<int16_t>& pcm, const std::vector<int16_t>& tone, size_t* bad)
{
    for (size_t i = 0; i < pcm.size(); ++i) {
        const int want = tone[i % 16];
        if (std::abs(pcm[i] - want) > std::abs(want) / 32 + 16) {
            *bad = i;
            return false;
        }
    }
    return !pcm.empty();
}

std::vector<int16_t> decodedAt499()
{
    const uint32_t n = MIRELA_TestGetDecodedPcm(CTalkSession::kPlaybackPort, nullptr, 0);
    std::vector<int16_t> out(n);
    if (n)
        MIRELA_TestGetDecodedPcm(CTalkSession::kPlaybackPort, out.data(), n);
    return out;
}

using roadtest::ParentRecorder;

LogicMsgEnvelope request(int type, int deviceId, int channel = 0)
{
    LogicMsgEnvelope e{};
    e.msg.type = type;
    e.msg.kind = LOGIC_MSG_REQUEST;
    e.msg.deviceId = deviceId;
    e.msg.channel = channel;
    e.sourceModule = MODULE_APPLICATION;
    e.destModule = MODULE_DEVICE_CONTROL;
    return e;
}

LogicMsgEnvelope MakeStopDeviceTalk(int deviceId)
{
    return CProcessBase::MakeNotify(LOT_Request_StopDeviceTalk, deviceId, MODULE_ROUTER, MODULE_DEVICE_CONTROL);
}

class DevCtrlSim : public roadtest::SimClientTest
{
protected:
    void beforeStart() override
    {
        sim().setRebootMs(300);
        const std::vector<int16_t> tone = knownTone();
        MIRELA_TestSetCaptureSource(tone.data(), uint32_t(tone.size()));
    }
    void afterStop() override
    {
        MIRELA_TestSetCaptureSource(nullptr, 0);
        sim().setRebootMs(2000);
    }
    int count(int type, int kind, intptr_t device, int resultIndex = -1, intptr_t result = 0)
    {
        int n = 0;
        for (const roadtest::Event& e : sink.events())
            n += e.type == type && e.kind == kind && e.v[0] == device
                 && (resultIndex < 0 || e.v[resultIndex] == result);
        return n;
    }
    bool waitCount(int type, int kind, intptr_t device, int atLeast, int resultIndex = -1, intptr_t result = 0)
    {
        return eventually([&] { return count(type, kind, device, resultIndex, result) >= atLeast; });
    }
    // Adds a stored device and waits for its login (vendor 0, the maker's protocol).
    int addOnline(const char* address, int port = 34567, int vendor = 0)
    {
        const char* password = std::string(address) == "127.0.0.13" ? devsim::kChangedPassword : devsim::kFactoryPassword;
        const int id = Kessa_Client_AddDeviceByIP(address, port, "admin", password, vendor, nullptr, 0);
        EXPECT_GT(id, 0) << address;
        EXPECT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_ONLINE, id, 1, 2, 1)) << address;
        return id;
    }
    int simId(const char* address, devsim::Family family = devsim::Family::Maker, int port = 34567)
    {
        return sim().findDevice(family, address, port);
    }
    int journalCount(const std::string& function, const std::string& args = std::string())
    {
        int n = 0;
        for (const devsim::JournalEntry& j : sim().journal())
            n += j.function == function && (args.empty() || j.args == args);
        return n;
    }
    // Whether the process-wide capture and port 499 are free (started and
    // closed again here).
    static bool captureFree()
    {
        auto cb = [](const uint8_t*, uint32_t, void*) {};
        if (!MIRELA_StartAudioCapture(cb, 16, 8000, 640, nullptr))
            return false;
        MIRELA_StopAudioCapture();
        return true;
    }
    static bool talkPortFree()
    {
        if (!MIRELA_OpenStream(CTalkSession::kPlaybackPort, nullptr, 0, 1024000))
            return false;
        MIRELA_CloseStream(CTalkSession::kPlaybackPort);
        return true;
    }
};

TEST_F(DevCtrlSim, TalkRoundTripSendsALawFramesAndPlaysTheEcho)
{
    const int dev = addOnline("127.0.0.13");
    const int sd = simId("127.0.0.13");
    ASSERT_GT(sd, 0);
    EXPECT_EQ(Kessa_Client_StartTalk(dev), 1);
    ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STARTED, dev, 1));
    ASSERT_TRUE(eventually([&] { return devsim::talkRecord(sd).framesReceived >= 5; }));
    ASSERT_TRUE(eventually([&] { return decodedAt499().size() >= 4 * 320; }));

    const devsim::TalkRecord r = devsim::talkRecord(sd);
    EXPECT_EQ(r.malformed, 0);
    const std::vector<uint8_t> header{0x00, 0x00, 0x01, 0xFA, 0x0E, 0x02, 0x40, 0x01};
    for (const auto& f : r.frames) {
        ASSERT_EQ(f.size(), 328u);
        EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 8), header);
    }
    const std::vector<int16_t> tone = knownTone();
    size_t bad = 0;
    EXPECT_TRUE(withinG711(r.pcm, tone, &bad)) << "device sample " << bad;
    EXPECT_TRUE(withinG711(decodedAt499(), tone, &bad)) << "echo sample " << bad;

    EXPECT_EQ(Kessa_Client_StopTalk(dev), 1);
    ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STOPPED, dev, 1));
    EXPECT_EQ(journalCount("Ardeva_StopVoiceCom"), 1);
    // Stopped: capture and port are free and the device hears nothing more.
    const int received = devsim::talkRecord(sd).framesReceived;
    EXPECT_TRUE(captureFree());
    EXPECT_TRUE(talkPortFree());
    EXPECT_EQ(devsim::talkRecord(sd).framesReceived, received);
}

TEST_F(DevCtrlSim, ToneAnswerIsDecodedByPort499)
{
    const int dev = addOnline("127.0.0.13");
    const int sd = simId("127.0.0.13");
    devsim::setTalkAnswer(sd, devsim::TalkAnswer::Tone);
    Kessa_Client_StartTalk(dev);
    ASSERT_TRUE(eventually([&] { return decodedAt499().size() >= 8000; }));
    // The device's own tone: 400 Hz, amplitude 8000, whatever the microphone sent.
    const std::vector<int16_t> pcm = decodedAt499();
    int16_t peak = 0;
    for (int16_t s : pcm)
        peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
    EXPECT_NEAR(peak, 8000, 300);
    Kessa_Client_StopTalk(dev);
    ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STOPPED, dev, 1));
}

// Kinds the device-control handle never asks for, posted as the module takes them.
TEST_F(DevCtrlSim, TalkKindsGiveTheirFrames)
{
    const int dev = addOnline("127.0.0.13");
    const int sd = simId("127.0.0.13");
    const std::vector<int16_t> tone = knownTone();
    struct Case {
        int kind;
        size_t size;
        std::vector<uint8_t> header;
    } cases[] = {
        {0, 648, {0x00, 0x00, 0x01, 0xF0, 0x07, 0x02, 0x80, 0x02}},
        {1, 648, {0x00, 0x00, 0x01, 0xF0, 0x07, 0x02, 0x80, 0x02}},
        {4, 328, {0x00, 0x00, 0x01, 0xF0, 0x0A, 0x02, 0x40, 0x01}},
        {3, 0, {}},
    };
    int started = 0, stopped = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        devsim::clearTalkRecord(sd);
        sim().clearJournal();
        LogicMsg m{};
        m.type = LOT_Request_StartTalk;
        m.kind = LOGIC_MSG_REQUEST;
        m.deviceId = dev;
        m.channel = c.kind;
        CAppThread::postMessage(&m);
        ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STARTED, dev, ++started));
        if (c.kind == 3) {
            // Empty frames: the connection is called with length 0, the device hears nothing.
            ASSERT_TRUE(eventually([&] { return journalCount("Ardeva_VoiceComSendData") >= 3; }));
            for (const devsim::JournalEntry& j : sim().journal())
                if (j.function == "Ardeva_VoiceComSendData") {
                    EXPECT_EQ(j.args.substr(j.args.find(", ")), ", 0");
                }
            EXPECT_EQ(devsim::talkRecord(sd).framesReceived, 0);
        } else {
            ASSERT_TRUE(eventually([&] { return devsim::talkRecord(sd).frames.size() >= 3; }));
            const devsim::TalkRecord r = devsim::talkRecord(sd);
            EXPECT_EQ(r.malformed, 0);
            for (const auto& f : r.frames) {
                ASSERT_EQ(f.size(), c.size);
                EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 8), c.header);
                if (c.kind <= 1) {
                    // The captured bytes, each lowered by 128.
                    const auto* raw = reinterpret_cast<const uint8_t*>(tone.data());
                    for (size_t i = 0; i < 640; ++i)
                        ASSERT_EQ(f[8 + i], uint8_t(raw[i] - 128)) << i;
                }
            }
            size_t bad = 0;
            EXPECT_TRUE(withinG711(r.pcm, tone, &bad)) << bad;
        }
        Kessa_Client_StopTalk(dev);
        ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STOPPED, dev, ++stopped));
    }
}

TEST_F(DevCtrlSim, SecondTalkStopsTheFirst)
{
    const int a = addOnline("127.0.0.13");
    const int b = addOnline("127.0.0.14");
    const int sa = simId("127.0.0.13"), sb = simId("127.0.0.14");
    Kessa_Client_StartTalk(a);
    ASSERT_TRUE(eventually([&] { return devsim::talkRecord(sa).framesReceived >= 2; }));
    Kessa_Client_StartTalk(b);
    ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STOPPED, a, 1));
    ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STARTED, b, 1));
    const int heardByA = devsim::talkRecord(sa).framesReceived;
    ASSERT_TRUE(eventually([&] { return devsim::talkRecord(sb).framesReceived >= 3; }));
    EXPECT_EQ(devsim::talkRecord(sa).framesReceived, heardByA);
    EXPECT_EQ(journalCount("Ardeva_StopVoiceCom"), 1);
    // A stop for the idle device leaves the running talk alone.
    Kessa_Client_StopTalk(a);
    Kessa_Client_StopTalk(b);
    ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STOPPED, b, 1));
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STOPPED, a), 1);
    EXPECT_TRUE(captureFree());
}

TEST_F(DevCtrlSim, RemovingATalkingDeviceEndsItsTalk)
{
    const int dev = addOnline("127.0.0.13");
    const int sd = simId("127.0.0.13");
    Kessa_Client_StartTalk(dev);
    ASSERT_TRUE(eventually([&] { return devsim::talkRecord(sd).framesReceived >= 2; }));
    Kessa_Client_RemoveDevice(dev);
    ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STOPPED, dev, 1));
    EXPECT_TRUE(captureFree());
    EXPECT_TRUE(talkPortFree());
    // And the next talk starts.
    const int other = addOnline("127.0.0.14");
    Kessa_Client_StartTalk(other);
    ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STARTED, other, 1));
}

// A talk whose device has left the data centre by the time the stop comes
// still ends: capture, port and voice talk (the module on the test thread).
TEST_F(DevCtrlSim, StopAfterTheDeviceLeftTheDataCentre)
{
    const int dev = addOnline("127.0.0.13");
    const int sd = simId("127.0.0.13");
    ParentRecorder parent;
    CDevControlMdl module(&parent);
    ASSERT_EQ(module.HandleRequest(request(LOT_Request_StartTalk, dev, 2)), 0);
    ASSERT_TRUE(eventually([&] { return devsim::talkRecord(sd).framesReceived >= 2; }));
    Kessa_Client_RemoveDevice(dev);
    Kessa_DeviceInfo gone;
    ASSERT_TRUE(eventually([&] { return !CDataCenter::Instance()->copyDeviceInfo(dev, &gone); }));
    module.HandleNotify(MakeStopDeviceTalk(dev));
    EXPECT_TRUE(captureFree());
    EXPECT_TRUE(talkPortFree());
    EXPECT_EQ(journalCount("Ardeva_StopVoiceCom"), 1);
}

// Refused starts answer -3 and leave capture and port closed; the module is
// driven on the test thread over the live data centre and simulator.
TEST_F(DevCtrlSim, RefusedStartsAnswerOfflineAndCloseEverything)
{
    const int onvif = addOnline("127.0.0.15", 80, 1);
    const int offline = Kessa_Client_AddDeviceByIP("127.0.0.99", 34567, "admin", "admin", 0, nullptr, 0);
    ASSERT_GT(offline, 0);
    ParentRecorder parent;
    CDevControlMdl module(&parent);
    for (int dev : {onvif, offline}) {
        SCOPED_TRACE(dev);
        EXPECT_EQ(module.HandleRequest(request(LOT_Request_StartTalk, dev, 2)), KESSA_CLIENT_ERROR_OFFLINE);
        EXPECT_TRUE(parent.drain().empty());
        EXPECT_TRUE(captureFree());
        EXPECT_TRUE(talkPortFree());
        EXPECT_EQ(count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STARTED, dev), 0);
    }
    // An unknown device: -1; a stop of a device without capture (vendor 1): answer 0, no event.
    EXPECT_EQ(module.HandleRequest(request(LOT_Request_StartTalk, 4242, 2)), -1);
    EXPECT_EQ(module.HandleRequest(request(LOT_Request_StopTalk, onvif)), 0);
    const auto answers = parent.drain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].msg.kind, LOGIC_MSG_ANSWER);
    EXPECT_EQ(answers[0].msg.result, 0);
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STOPPED, onvif), 0);
    // One session per device, under "%ld" of its id.
    EXPECT_EQ(module.sessionCount(), 3);
    EXPECT_EQ(module.getTalkSession(std::to_string(onvif), 0)->deviceId(), onvif);
}

TEST_F(DevCtrlSim, RebootTakesTheDeviceOfflineAndBack)
{
    const int dev = addOnline("127.0.0.13");
    EXPECT_EQ(Kessa_Client_RebootDevice(dev), 1);
    ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_REBOOT_RESULT, dev, 1));
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_REBOOT_RESULT, dev, 2, 1), 1);
    EXPECT_EQ(journalCount("Ardeva_ControlDevice"), 1);
    ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_OFFLINE, dev, 1));
    // Back after the reboot time: logged in again.
    ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_ONLINE, dev, 2, 2, 1));
}

TEST_F(DevCtrlSim, ClockAnHourOffIsSetToLocalTime)
{
    const int dev = addOnline("127.0.0.13");
    const int sd = simId("127.0.0.13");
    ASSERT_TRUE(sim().setClockOffset(sd, 3600));
    int64_t before = 0;
    ASSERT_TRUE(sim().deviceTime(sd, &before));
    ASSERT_GT(before - int64_t(std::time(nullptr)), 3500);
    EXPECT_EQ(Kessa_Client_SycDeviceTime(dev), 1);
    ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TIME_SYNC_RESULT, dev, 1));
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TIME_SYNC_RESULT, dev, 2, 1), 1);
    int64_t after = 0;
    ASSERT_TRUE(sim().deviceTime(sd, &after));
    EXPECT_LE(std::llabs(after - int64_t(std::time(nullptr))), 2);
}

// Unknown or impossible device ids: each export answers 1 and the module
// reports the failure as its event does.
TEST_F(DevCtrlSim, BadDeviceIds)
{
    const int ids[] = {0, -1, 987654};
    for (int id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Kessa_Client_StartTalk(id), 1);
        EXPECT_EQ(Kessa_Client_RebootDevice(id), 1);
        EXPECT_EQ(Kessa_Client_SycDeviceTime(id), 1);
        EXPECT_EQ(Kessa_Client_StopTalk(id), 1);
        EXPECT_EQ(Kessa_Client_SetFishEyeMode(id, 0, 1), 1);
        // Unknown: reboot and clock report 0, the stop succeeds, no talk starts.
        ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_REBOOT_RESULT, id, 1, 2, 0));
        ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TIME_SYNC_RESULT, id, 1, 2, 0));
        ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STOPPED, id, 1));
        EXPECT_EQ(count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_TALK_STARTED, id), 0);
    }
    EXPECT_EQ(journalCount("Ardeva_ControlDevice"), 0);
    EXPECT_EQ(journalCount("Ardeva_StartVoiceCom"), 0);
    EXPECT_TRUE(captureFree());
    // No fisheye mode reached a device: a known one's, asked for after
    // them, is the first and only the simulator writes.
    auto fisheyeWrites = [&] {
        int n = 0;
        for (const devsim::JournalEntry& j : sim().journal())
            n += j.function == "Ardeva_SetDevConfig" && j.args.find(", 224, -1, 64,") != std::string::npos;
        return n;
    };
    const int dev = addOnline("127.0.0.13");
    EXPECT_EQ(Kessa_Client_SetFishEyeMode(dev, 0, 1), 1);
    ASSERT_TRUE(eventually([&] { return fisheyeWrites() >= 1; }));
    EXPECT_EQ(fisheyeWrites(), 1);
}

} // namespace

// ---- tour --------------------------------------------------------------

#include "engine/CMonitorProcess.h"
#include "api/CMessageBroker.h"
#include "api/CPlayWindowInfo.h"
#include "store/CTourInfoManager.h"

#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// A clock the test drives in lock step with the tour thread: each step lets
// one sleep pass (advancing the time by its length) and returns when the
// thread sleeps again, so everything the thread did in between is done.
class StepClock : public kessa::ITourClock
{
public:
    explicit StepClock(int64_t startSeconds) : m_ms(startSeconds * 1000) {}
    int64_t nowSeconds() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ms / 1000;
    }
    int64_t nowMs()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ms;
    }
    void sleepMs(int ms, const std::atomic<uint8_t>& running) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_sleeps;
        m_cond.notify_all();
        m_cond.wait(lock, [&] { return m_go || running.load() != 1; });
        if (m_go) {
            m_go = false;
            m_ms += ms;
        }
    }
    void wake() override
    {
        { std::lock_guard<std::mutex> lock(m_mutex); }
        m_cond.notify_all();
    }
    // Waits for the thread's first sleep.
    bool waitSleeping()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::seconds(30), [&] { return m_sleeps > m_seen; }) && (m_seen = m_sleeps, true);
    }
    bool step()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_go = true;
        m_cond.notify_all();
        const bool ok = m_cond.wait_for(lock, std::chrono::seconds(30), [&] { return m_sleeps > m_seen; });
        m_seen = m_sleeps;
        return ok;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int64_t m_ms;
    uint64_t m_sleeps = 0, m_seen = 0;
    bool m_go = false;
};

Kessa_ProjectInfo project(int stay, int mode, std::initializer_list<std::array<int, 4>> entries)
{
    Kessa_ProjectInfo p;
    std::memset(&p, 0, sizeof p);
    p.StayTime = stay;
    p.WindowMode = mode;
    for (const auto& e : entries) {
        Kessa_ProjectWindow& w = p.windows[e[0]];
        w.isValid = 1;
        w.DeviceID = e[1];
        w.Channel = e[2];
        w.Stream = e[3];
    }
    return p;
}

class TourSim : public DevCtrlSim
{
protected:
    static constexpr int64_t kStart = 1700000000;
    void SetUp() override
    {
        DevCtrlSim::SetUp();
        CMonitorProcess::resetSwitchTime();
        CMonitorProcess::setClock(&clock);
        for (int i = 0; i < 8; ++i)
            Kessa_Client_CreatePlayWindow(i, 0, 0);
    }
    void TearDown() override
    {
        Kessa_Client_StopTour();
        DevCtrlSim::TearDown();
        CMonitorProcess::setClock(nullptr);
        CMonitorProcess::resetSwitchTime();
    }
    CPlayWindowInfo* window(int i) { return CMessageBroker::Instance()->getWindow(i); }
    std::vector<intptr_t> modes()
    {
        std::vector<intptr_t> out;
        for (const roadtest::Event& e : sink.events())
            if (e.type == KESSA_CLIENT_EVENT_MEDIA && e.kind == KESSA_MEDIA_TOUR_WINDOW_MODE)
                out.push_back(e.v[2]);
        return out;
    }
    // Steps until the next switch; its time in ms since the start.
    int64_t nextSwitch(int limitSteps = 1000)
    {
        const size_t before = modes().size();
        for (int i = 0; i < limitSteps; ++i) {
            if (!clock.step())
                return -1;
            if (modes().size() > before)
                return clock.nowMs() - kStart * 1000;
        }
        return -1;
    }
    // Waits until the live-view module has answered n opens, so that no
    // late answer marks a window the tour has closed since.
    void settle(int n)
    {
        ASSERT_TRUE(eventually([&] {
            int got = 0;
            for (const roadtest::Event& e : sink.events())
                got += e.type == KESSA_CLIENT_EVENT_REALPLAY && e.kind == KESSA_REALPLAY_RESULT;
            return got >= n;
        }));
    }
    // Windows 0-7: the device shown, 0 when closed.
    std::vector<int> shown()
    {
        std::vector<int> out;
        for (int i = 0; i < 8; ++i)
            out.push_back(window(i)->state() == 1 ? window(i)->deviceId() : 0);
        return out;
    }

    StepClock clock{kStart};
};

TEST_F(TourSim, FourProjectsInTurnOnAFakeClock)
{
    const int a = addOnline("127.0.0.13");
    const int b = addOnline("127.0.0.14");
    CTourInfoManager* store = CTourInfoManager::Instance();
    Kessa_ProjectInfo p1 = project(10, 4, {{0, a, 0, 1}, {1, a, 0, 1}, {2, b, 0, 1}, {3, b, 0, 1}});
    Kessa_ProjectInfo p2 = project(5, 1, {{0, b, 0, 1}});
    Kessa_ProjectInfo p3 = project(20, 9, {});          // every entry invalid: the windows close
    Kessa_ProjectInfo p4 = project(3, 16, {{5, a, 0, 1}});
    for (Kessa_ProjectInfo* p : {&p1, &p2, &p3, &p4})
        ASSERT_TRUE(store->appendProject(*p));

    EXPECT_EQ(Kessa_Client_StartTour(0), 1);
    EXPECT_EQ(Kessa_Client_IsTouring(), 1);
    ASSERT_TRUE(clock.waitSleeping());
    // The first step takes the time; a switch happens once the switch time
    // lies in the past (whole seconds), and each stay counts from there.
    EXPECT_EQ(nextSwitch(), 1000);
    settle(4);
    EXPECT_EQ(shown(), (std::vector<int>{a, a, b, b, 0, 0, 0, 0}));
    EXPECT_EQ(nextSwitch(), 12000);
    settle(5);
    EXPECT_EQ(shown(), (std::vector<int>{b, 0, 0, 0, 0, 0, 0, 0}));
    // Listing the projects moves the store's cursor, not the tour's.
    ASSERT_NE(store->getFirstProject(), nullptr);
    store->getNextProject();
    store->getNextProject();
    EXPECT_EQ(nextSwitch(), 18000);
    EXPECT_EQ(shown(), (std::vector<int>(8, 0)));
    EXPECT_EQ(nextSwitch(), 39000);
    settle(6);
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0, 0, a, 0, 0}));
    EXPECT_EQ(nextSwitch(), 43000);   // round two starts with the first project
    settle(10);
    EXPECT_EQ(modes(), (std::vector<intptr_t>{4, 1, 9, 16, 4}));

    // A restart within the stay (switch time 53 s) keeps the switch time.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(clock.step());
    EXPECT_EQ(Kessa_Client_StopTour(), 1);
    EXPECT_EQ(Kessa_Client_IsTouring(), 0);
    EXPECT_EQ(shown(), (std::vector<int>(8, 0)));
    EXPECT_EQ(Kessa_Client_StartTour(0), 1);
    ASSERT_TRUE(clock.waitSleeping());
    EXPECT_EQ(nextSwitch(), 54000);
    EXPECT_EQ(modes().back(), 4);
    settle(14);
    EXPECT_EQ(shown(), (std::vector<int>{a, a, b, b, 0, 0, 0, 0}));
    EXPECT_EQ(Kessa_Client_StopTour(), 1);
    EXPECT_EQ(shown(), (std::vector<int>(8, 0)));
}

// A tour on the system clock that is still running when the core shuts
// down: the shutdown ends it before the windows and the broker go.
TEST_F(DevCtrlSim, ShutdownEndsARunningTour)
{
    const int a = addOnline("127.0.0.13");
    Kessa_ProjectInfo p = project(1, 4, {{0, a, 0, 1}});
    ASSERT_TRUE(CTourInfoManager::Instance()->appendProject(p));
    Kessa_Client_CreatePlayWindow(0, 0, 0);
    CMonitorProcess::resetSwitchTime();
    EXPECT_EQ(Kessa_Client_StartTour(0), 1);
    ASSERT_TRUE(waitCount(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_TOUR_WINDOW_MODE, 0, 2));
    // TearDown shuts the core down with the tour running.
}

TEST_F(TourSim, WithoutProjectsNothingSwitches)
{
    EXPECT_EQ(Kessa_Client_StartTour(2), 1);
    ASSERT_TRUE(clock.waitSleeping());
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(clock.step());
    EXPECT_TRUE(modes().empty());
    EXPECT_EQ(Kessa_Client_StopTour(), 1);
    // Bad window bases are refused.
    for (int base : {-1, 256, 100000})
        EXPECT_EQ(Kessa_Client_StartTour(base), 0) << base;
    EXPECT_EQ(Kessa_Client_IsTouring(), 0);
}

} // namespace
