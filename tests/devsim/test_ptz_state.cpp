// PTZ state of the simulated cameras: moves, presets that store and restore
// the position, and per-channel cruises that visit their presets in turn.
#include "DevSim.h"
#include "DevSimControl.h"
#include "Wait.h"

#include <gtest/gtest.h>

namespace {

using devsim::CruisePoint;
using devsim::Err;
using devsim::PtzPosition;
using devsim::PtzState;

class PtzStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sim.reset(true);
        device = sim.findDevice(devsim::Family::Maker, "127.0.0.11", 34567);   // 16 channels
        session = sim.login(devsim::Family::Maker, devsim::LoginBy::Address, "127.0.0.11", 34567, "admin", devsim::kFactoryPassword,
                            {}, nullptr, nullptr);
        ASSERT_GT(session, 0);
    }
    void TearDown() override
    {
        devsim::setCruiseSecondMs(1000);
        sim.reset(true);
    }
    PtzState state(int channel)
    {
        PtzState p;
        EXPECT_TRUE(sim.ptzState(device, channel, &p));
        return p;
    }
    Err ptz(int channel, int command, int v1, int v2 = 0, int v3 = 0, bool stop = false)
    {
        return sim.ptz(session, channel, command, v1, v2, v3, stop);
    }
    // Moves the camera of the channel to pan p (right by p at speed p).
    void panTo(int channel, int p)
    {
        const PtzState s = state(channel);
        ASSERT_EQ(ptz(channel, p >= s.pan ? 3 : 2, std::abs(p - s.pan)), Err::Ok);
        ASSERT_EQ(ptz(channel, 3, 0, 0, 0, true), Err::Ok);
        ASSERT_EQ(state(channel).pan, p);
    }

    devsim::Simulator& sim = devsim::Simulator::instance();
    int device = 0;
    int session = 0;
};

TEST_F(PtzStateTest, MovesAndLensStepsChangeTheCameraAndStopEndsThem)
{
    const struct {
        int command;
        int pan, tilt, zoom, focus, iris;
    } cases[] = {
        {0, 0, 3, 0, 0, 0}, {1, 0, -3, 0, 0, 0}, {2, -3, 0, 0, 0, 0}, {3, 3, 0, 0, 0, 0},
        {4, -3, 3, 0, 0, 0}, {7, 3, -3, 0, 0, 0}, {8, 0, 0, 1, 0, 0}, {9, 0, 0, -1, 0, 0},
        {10, 0, 0, 0, 1, 0}, {11, 0, 0, 0, -1, 0}, {12, 0, 0, 0, 0, 1}, {13, 0, 0, 0, 0, -1},
    };
    int channel = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(ptz(channel, c.command, 3), Err::Ok);
        PtzState p = state(channel);
        EXPECT_EQ(p.moving, c.command);
        EXPECT_EQ(p.pan, c.pan);
        EXPECT_EQ(p.tilt, c.tilt);
        EXPECT_EQ(p.zoom, c.zoom);
        EXPECT_EQ(p.focus, c.focus);
        EXPECT_EQ(p.iris, c.iris);
        ASSERT_EQ(ptz(channel, c.command, 3, 0, 0, true), Err::Ok);
        EXPECT_EQ(state(channel).moving, -1);
        ++channel;   // a fresh camera each time
    }
}

TEST_F(PtzStateTest, GotoRestoresThePresetPositionTakenFromValueOne)
{
    panTo(1, 40);
    ASSERT_EQ(ptz(1, 8, 1), Err::Ok);   // zoom in
    ASSERT_EQ(ptz(1, 17, 5, 99), Err::Ok);
    const PtzPosition at5 = state(1).position();
    EXPECT_EQ(state(1).presets, std::vector<int>{5});
    EXPECT_EQ(state(1).presetPositions.count(99), 0u);
    panTo(1, -20);
    ASSERT_EQ(ptz(1, 19, 5), Err::Ok);
    EXPECT_EQ(state(1).position(), at5);
    // Setting again overwrites; an unknown preset cannot be reached; a clear forgets.
    panTo(1, 7);
    ASSERT_EQ(ptz(1, 17, 5), Err::Ok);
    panTo(1, 0);
    ASSERT_EQ(ptz(1, 19, 5), Err::Ok);
    EXPECT_EQ(state(1).pan, 7);
    EXPECT_EQ(ptz(1, 19, 6), Err::BadParam);
    ASSERT_EQ(ptz(1, 18, 5), Err::Ok);
    EXPECT_TRUE(state(1).presets.empty());
    EXPECT_EQ(ptz(1, 19, 5), Err::BadParam);
    // Channels keep their own presets.
    EXPECT_TRUE(state(2).presetPositions.empty());
}

TEST_F(PtzStateTest, CruiseEditsAndAClearedPresetLeavingEveryCruise)
{
    for (int preset : {1, 2, 3}) {
        panTo(0, preset * 10);
        ASSERT_EQ(ptz(0, 17, preset), Err::Ok);
    }
    ASSERT_EQ(ptz(0, 26, 1, 1, 5), Err::Ok);
    ASSERT_EQ(ptz(0, 26, 1, 2, 6), Err::Ok);
    ASSERT_EQ(ptz(0, 26, 1, 2, 7), Err::Ok);   // a preset may repeat
    ASSERT_EQ(ptz(0, 26, 2, 3, 4), Err::Ok);
    ASSERT_EQ(ptz(0, 26, 2, 2, 4), Err::Ok);
    EXPECT_EQ(ptz(0, 26, 1, 9, 5), Err::BadParam);   // no such preset
    EXPECT_EQ(state(0).cruises.at(1), (std::vector<CruisePoint>{{1, 5}, {2, 6}, {2, 7}}));
    ASSERT_EQ(ptz(0, 27, 1, 2), Err::Ok);   // the first point of preset 2 goes
    EXPECT_EQ(state(0).cruises.at(1), (std::vector<CruisePoint>{{1, 5}, {2, 7}}));
    EXPECT_EQ(ptz(0, 27, 1, 3), Err::BadParam);
    ASSERT_EQ(ptz(0, 18, 2), Err::Ok);
    EXPECT_EQ(state(0).cruises.at(1), (std::vector<CruisePoint>{{1, 5}}));
    EXPECT_EQ(state(0).cruises.at(2), (std::vector<CruisePoint>{{3, 4}}));
    ASSERT_EQ(ptz(0, 30, 2), Err::Ok);
    EXPECT_EQ(state(0).cruises.count(2), 0u);
    EXPECT_TRUE(state(5).cruises.empty());
}

TEST_F(PtzStateTest, ARunningCruiseVisitsItsPresetsUntilStopped)
{
    devsim::setCruiseSecondMs(20);
    for (int preset : {1, 2}) {
        panTo(3, preset * 10);
        ASSERT_EQ(ptz(3, 17, preset), Err::Ok);
    }
    ASSERT_EQ(ptz(3, 26, 4, 1, 2), Err::Ok);
    ASSERT_EQ(ptz(3, 26, 4, 2, 2), Err::Ok);
    EXPECT_EQ(ptz(3, 28, 7), Err::BadParam);   // an empty cruise does not run
    ASSERT_EQ(ptz(3, 28, 4), Err::Ok);
    EXPECT_EQ(state(3).tourRunning, 4);
    // It goes round: both presets are visited, more than once.
    int changes = 0, last = state(3).pan;
    ASSERT_TRUE(waitFor([&] {
        const int pan = state(3).pan;
        EXPECT_TRUE(pan == 10 || pan == 20) << pan;
        changes += pan != last;
        last = pan;
        return changes >= 3;
    }));
    ASSERT_EQ(ptz(3, 29, 4), Err::Ok);
    const PtzState stopped = state(3);
    EXPECT_EQ(stopped.tourRunning, -1);
    // Stopped: the camera stays where it was.
    devsim::setCruiseSecondMs(1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(state(3).pan, stopped.pan);
    // A manual move also ends a cruise.
    ASSERT_EQ(ptz(3, 28, 4), Err::Ok);
    ASSERT_EQ(ptz(3, 2, 1), Err::Ok);
    EXPECT_EQ(state(3).tourRunning, -1);
}

} // namespace
