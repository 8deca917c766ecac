// PTZ through the export, the live-view handle, the configuration module and
// the device's connection against the simulator: the tests look at what the
// simulated camera did and at the data centre's preset and tour caches.
#include "RoadTestSupport.h"
#include "SimClientSupport.h"

#include "DevSim.h"
#include "DevSimControl.h"
#include "KessaClient.h"
#include "api/CDataCenter.h"
#include "api/CMonitorHandle.h"
#include "engine/CConfigureMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

using namespace kessa;

namespace {

using roadtest::eventually;

// Cruise packing of the panel: cruise, preset, stay.
int cruiseValue(int cruise, int preset, int stay) { return cruise | (preset << 8) | (stay << 16); }

class PtzSim : public roadtest::SimClientTest
{
protected:
    void beforeStart() override { devsim::setCruiseSecondMs(100); }
    void afterStop() override { devsim::setCruiseSecondMs(1000); }
    int count(int type, int kind, intptr_t device)
    {
        int n = 0;
        for (const roadtest::Event& e : sink.events())
            n += e.type == type && e.kind == kind && e.v[0] == device;
        return n;
    }
    // A stored device, logged in, shown in live window `window` (channel 0).
    int addPlaying(const char* address, int port, int vendor, devsim::Family family, int window = 0)
    {
        const char* password = std::string(address) == "127.0.0.13" ? devsim::kChangedPassword : devsim::kFactoryPassword;
        const int id = Kessa_Client_AddDeviceByIP(address, port, "admin", password, vendor, nullptr, 0);
        EXPECT_GT(id, 0) << address;
        EXPECT_TRUE(roadtest::waitDeviceOnline(sink, id)) << address;
        m_sim = sim().findDevice(family, address, port);
        Kessa_Client_CreatePlayWindow(window, 0, 0);
        EXPECT_EQ(Kessa_Client_StartPreview(id, window, 0, 0, 0), 1);
        EXPECT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_RESULT, id) > 0; }));
        return id;
    }
    devsim::PtzState state()
    {
        devsim::PtzState s;
        EXPECT_TRUE(sim().ptzState(m_sim, 0, &s));
        return s;
    }
    bool waitState(const std::function<bool(const devsim::PtzState&)>& done)
    {
        return eventually([&] { return done(state()); }, 30);
    }
    int ptzCalls()
    {
        int n = 0;
        for (const devsim::JournalEntry& j : sim().journal())
            n += j.function.rfind("Ardeva_PTZControl", 0) == 0 || j.function == "Sentra_PTZControl";
        return n;
    }
    static QString key(int device) { return QString("%1:0").arg(device); }
    static bool cached(int device, int preset)
    {
        uint8_t record[CDataCenter::kPresetSize];
        return CDataCenter::Instance()->findPreset(key(device), preset, record) && record[1] == preset;
    }
    static int tourCount(int device, int tour) { return CDataCenter::Instance()->tourPresetCount(key(device), tour); }

    int m_sim = 0;
};

// Moves and lens steps on an ONVIF camera: a press changes the camera and
// starts a movement, a stop ends it; a move press reports (3,18) with its
// command and result.
TEST_F(PtzSim, MovesAndLensStepsChangeTheCameraAndAStopEndsThem)
{
    const int dev = addPlaying("127.0.0.15", 80, KESSA_VENDOR_ONVIF, devsim::Family::Onvif);
    struct Row {
        int command, pan, tilt, zoom, focus, iris;
    };
    const Row rows[] = {
        {0, 0, 3, 0, 0, 0},  {1, 0, -3, 0, 0, 0},  {2, -3, 0, 0, 0, 0},  {3, 3, 0, 0, 0, 0},
        {4, -3, 3, 0, 0, 0}, {5, 3, 3, 0, 0, 0},   {6, -3, -3, 0, 0, 0}, {7, 3, -3, 0, 0, 0},
        {8, 0, 0, 1, 0, 0},  {9, 0, 0, -1, 0, 0},  {10, 0, 0, 0, 1, 0},  {11, 0, 0, 0, -1, 0},
        {12, 0, 0, 0, 0, 1}, {13, 0, 0, 0, 0, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        const devsim::PtzState before = state();
        EXPECT_EQ(Kessa_Client_SendPTZCommand(0, r.command, 3, 0), 1);
        ASSERT_TRUE(waitState([&](const devsim::PtzState& s) { return s.moving == r.command; }));
        const devsim::PtzState after = state();
        EXPECT_EQ(after.pan - before.pan, r.pan);
        EXPECT_EQ(after.tilt - before.tilt, r.tilt);
        EXPECT_EQ(after.zoom - before.zoom, r.zoom);
        EXPECT_EQ(after.focus - before.focus, r.focus);
        EXPECT_EQ(after.iris - before.iris, r.iris);
        EXPECT_EQ(Kessa_Client_SendPTZCommand(0, r.command, 3, 1), 1);
        ASSERT_TRUE(waitState([&](const devsim::PtzState& s) { return s.moving == -1; }));
        EXPECT_EQ(state().position(), after.position());
    }
    // One (3,18) per move press, each with its command and result 0; none for lens steps or stops.
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PTZ_DONE, dev) >= 8; }));
    int seen = 0;
    for (const roadtest::Event& e : sink.events()) {
        if (e.type != KESSA_CLIENT_EVENT_MEDIA || e.kind != KESSA_MEDIA_PTZ_DONE)
            continue;
        EXPECT_EQ(e.v[2], seen);   // the commands in order
        EXPECT_EQ(e.v[3], 0);      // the result
        ++seen;
    }
    EXPECT_EQ(seen, 8);
}

// Set a preset, move away, goto: the position is back and the preset stays
// cached; a clear forgets it on the camera and in the cache.
TEST_F(PtzSim, PresetStoredThenRecalledRestoresThePosition)
{
    const int dev = addPlaying("127.0.0.13", 34567, 0, devsim::Family::Maker);
    for (int command : {3, 0}) {   // right, up
        Kessa_Client_SendPTZCommand(0, command, 4, 0);
        Kessa_Client_SendPTZCommand(0, command, 4, 1);
    }
    ASSERT_TRUE(waitState([](const devsim::PtzState& s) { return s.pan == 4 && s.tilt == 4 && s.moving == -1; }));
    const devsim::PtzPosition stored = state().position();

    Kessa_Client_SendPTZCommand(0, 17, 0, 5);
    ASSERT_TRUE(eventually([&] { return cached(dev, 5); }));
    EXPECT_EQ(state().presetPositions.at(5), stored);

    Kessa_Client_SendPTZCommand(0, 2, 7, 0);   // left, and zoom in
    Kessa_Client_SendPTZCommand(0, 2, 7, 1);
    Kessa_Client_SendPTZCommand(0, 8, 1, 0);
    Kessa_Client_SendPTZCommand(0, 8, 1, 1);
    ASSERT_TRUE(waitState([](const devsim::PtzState& s) { return s.pan == -3 && s.zoom == 1 && s.moving == -1; }));

    Kessa_Client_SendPTZCommand(0, 19, 0, 5);
    ASSERT_TRUE(waitState([&](const devsim::PtzState& s) { return s.position() == stored; }));
    EXPECT_TRUE(cached(dev, 5));   // a goto keeps the preset

    Kessa_Client_SendPTZCommand(0, 18, 0, 5);
    ASSERT_TRUE(eventually([&] { return !cached(dev, 5); }));
    EXPECT_EQ(state().presetPositions.count(5), 0u);
    EXPECT_TRUE(state().presets.empty());
}

// Cruise edits and runs: the camera's cruise list and the tour cache follow
// add, remove and clear; a run visits the presets in turn until a stop, and
// marks the channel's tour state with the device; a cleared preset leaves
// the caches and every cruise.
TEST_F(PtzSim, CruisesAddedRunAndStoppedVisitTheirPresets)
{
    const int dev = addPlaying("127.0.0.13", 34567, 0, devsim::Family::Maker);
    Kessa_Client_SendPTZCommand(0, 17, 0, 1);   // preset 1 at the start
    Kessa_Client_SendPTZCommand(0, 3, 6, 0);
    Kessa_Client_SendPTZCommand(0, 3, 6, 1);
    Kessa_Client_SendPTZCommand(0, 17, 0, 2);   // preset 2 six steps right
    ASSERT_TRUE(eventually([&] { return cached(dev, 1) && cached(dev, 2); }));
    const devsim::PtzPosition a = state().presetPositions.at(1), b = state().presetPositions.at(2);
    ASSERT_FALSE(a == b);

    for (int tour : {3, 4}) {
        Kessa_Client_SendPTZCommand(0, 26, 0, cruiseValue(tour, 1, 1));
        Kessa_Client_SendPTZCommand(0, 26, 0, cruiseValue(tour, 2, 2));
    }
    ASSERT_TRUE(eventually([&] { return tourCount(dev, 3) == 2 && tourCount(dev, 4) == 2; }));
    const std::vector<devsim::CruisePoint> both{{1, 1}, {2, 2}};
    EXPECT_EQ(state().cruises.at(3), both);
    EXPECT_EQ(state().cruises.at(4), both);

    Kessa_Client_SendPTZCommand(0, 28, 0, 3);
    ASSERT_TRUE(waitState([](const devsim::PtzState& s) { return s.tourRunning == 3; }));
    int32_t ability[4] = {};
    ASSERT_TRUE(eventually([&] { return CDataCenter::Instance()->getChannelAbility(key(dev), ability) == 0; }));
    EXPECT_EQ(ability[2], dev);
    // The running cruise visits both presets, again and again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(waitState([&](const devsim::PtzState& s) { return s.cruisePoint == 1 && s.position() == b; }));
        ASSERT_TRUE(waitState([&](const devsim::PtzState& s) { return s.cruisePoint == 0 && s.position() == a; }));
    }
    Kessa_Client_SendPTZCommand(0, 29, 0, 3);
    ASSERT_TRUE(waitState([](const devsim::PtzState& s) { return s.tourRunning == -1; }));

    Kessa_Client_SendPTZCommand(0, 27, 0, cruiseValue(3, 2, 0));
    ASSERT_TRUE(eventually([&] { return tourCount(dev, 3) == 1; }));
    EXPECT_EQ(state().cruises.at(3), (std::vector<devsim::CruisePoint>{{1, 1}}));

    Kessa_Client_SendPTZCommand(0, 30, 0, 4);
    ASSERT_TRUE(eventually([&] { return tourCount(dev, 4) == 0; }));
    EXPECT_EQ(state().cruises.count(4), 0u);

    // Clearing preset 1 drops it from the preset cache and from cruise 3.
    Kessa_Client_SendPTZCommand(0, 18, 0, 1);
    ASSERT_TRUE(eventually([&] { return !cached(dev, 1); }));
    EXPECT_EQ(tourCount(dev, 3), 0);
    EXPECT_TRUE(state().cruises.at(3).empty());
    EXPECT_TRUE(cached(dev, 2));
}

// A cruise run for a device the data centre holds offline logs it in first,
// then runs.
TEST_F(PtzSim, TourRunForAnOfflineDeviceLogsInFirst)
{
    const int dev = addPlaying("127.0.0.13", 34567, 0, devsim::Family::Maker);
    Kessa_Client_SendPTZCommand(0, 17, 0, 1);
    Kessa_Client_SendPTZCommand(0, 26, 0, cruiseValue(2, 1, 1));
    ASSERT_TRUE(eventually([&] { return tourCount(dev, 2) == 1; }));
    sim().clearJournal();
    CDataCenter::Instance()->setDeviceStatus(dev, 0);

    Kessa_Client_SendPTZCommand(0, 28, 0, 2);
    ASSERT_TRUE(waitState([](const devsim::PtzState& s) { return s.tourRunning == 2; }));
    EXPECT_EQ(CDataCenter::Instance()->getDeviceStatus(dev), 2);
    const std::vector<devsim::JournalEntry> j = sim().journal();
    size_t login = j.size(), run = j.size();
    for (size_t i = 0; i < j.size(); ++i) {
        if (login == j.size() && j[i].function.rfind("Ardeva_Login", 0) == 0)
            login = i;
        if (j[i].function == "Ardeva_PTZControlEx")
            run = i;
    }
    ASSERT_LT(login, j.size());
    ASSERT_LT(run, j.size());
    EXPECT_LT(login, run);
}

// A window not playing, a bad window, or an unknown command posts nothing;
// the export answers 1 all the same.
TEST_F(PtzSim, BadArgumentsPostNothing)
{
    const int dev = addPlaying("127.0.0.13", 34567, 0, devsim::Family::Maker);
    Kessa_Client_CreatePlayWindow(1, 0, 0);   // made, never playing
    struct Row {
        int window, command;
    };
    const Row rows[] = {{-1, 3},  {1, 3},  {1, 17}, {2, 19}, {255, 28}, {100000, 3}, {0, -1}, {0, 14},
                        {0, 15},  {0, 16}, {0, 20}, {0, 23}, {0, 25},   {0, 31},     {0, 99}};
    sim().clearJournal();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.window << " " << r.command);
        EXPECT_EQ(Kessa_Client_SendPTZCommand(r.window, r.command, 1, 1), 1);
        EXPECT_FALSE(CMonitorHandle::Instance()->sendPtzCommand(r.window, r.command, 1, 1));
    }
    // A good command afterwards is the first and only one the camera sees.
    Kessa_Client_SendPTZCommand(0, 17, 0, 9);
    ASSERT_TRUE(eventually([&] { return cached(dev, 9); }));
    EXPECT_EQ(ptzCalls(), 1);
}

// The offline road at the module: whatever the login answers, a device that
// is still offline gets one failure answer and no second login.
TEST_F(PtzSim, TourRunLoginAnswersEndTheRequestOnce)
{
    const int dev = addPlaying("127.0.0.13", 34567, 0, devsim::Family::Maker);
    CDataCenter::Instance()->setDeviceStatus(dev, 0);
    roadtest::ParentRecorder parent;
    CConfigureMdl module(&parent);
    for (int loginResult : {1, 100, 0, -1, -11}) {
        SCOPED_TRACE(loginResult);
        LogicMsgEnvelope run{};
        run.msg.type = LOT_Request_PtzTourRun;
        run.msg.kind = LOGIC_MSG_REQUEST;
        run.msg.deviceId = dev;
        run.msg.param1 = 28;
        run.msg.param2 = 2;
        run.sourceModule = MODULE_APPLICATION;
        run.destModule = MODULE_CONFIG;
        EXPECT_EQ(module.HandleRequest(run), 0);
        std::vector<LogicMsgEnvelope> out = parent.drain();
        ASSERT_EQ(out.size(), 1u);
        const LogicMsgEnvelope login = out[0];
        EXPECT_EQ(login.msg.type, LOT_Request_LoginDevice);
        EXPECT_EQ(login.msg.kind, LOGIC_MSG_REQUEST);
        EXPECT_EQ(login.sourceModule, MODULE_CONFIG);
        EXPECT_EQ(login.destModule, MODULE_LOGIN);

        LogicMsgEnvelope pending;
        ASSERT_EQ(module.TakePendingRequest(login.msg.sequenceId, pending), 0);
        LogicMsgEnvelope answer;
        CProcessBase::MakeAnswer(login, answer, loginResult);
        module.HandleResponse(answer, pending);
        out = parent.drain();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].msg.type, LOT_Request_PtzTourRun);
        EXPECT_EQ(out[0].msg.kind, LOGIC_MSG_ANSWER);
        EXPECT_EQ(out[0].msg.result, -1);
        EXPECT_EQ(out[0].destModule, MODULE_APPLICATION);
    }
    EXPECT_EQ(state().tourRunning, -1);
}

} // namespace
