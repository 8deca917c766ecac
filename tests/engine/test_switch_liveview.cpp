// An operator switch with live video open, through the exports, the
// dispatcher, the live-view and login modules and the simulator: the leaving
// operator's windows close, their streams and device sessions end, and the
// next operator starts with nothing of theirs showing.
#include "RoadTestSupport.h"
#include "SimClientSupport.h"

#include "DevSim.h"
#include "KessaClient.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "engine/CLogicMdl.h"
#include "engine/CMonitorMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include "Wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kessa;

namespace {

int calls(const char* function)
{
    int n = 0;
    for (const devsim::JournalEntry& e : devsim::Simulator::instance().journal())
        n += e.function == function ? 1 : 0;
    return n;
}

class SwitchLiveView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CCoreSettings::setApplicationFolder(m_dir.path());
        LoginTiming timing;
        timing.reloginPauseMs = 20;
        CLoginDeviceMdl::setTiming(timing);
        devsim::Simulator::instance().reset(true);
        ASSERT_NO_FATAL_FAILURE(roadtest::startClient(sink));
    }
    void TearDown() override
    {
        roadtest::stopClient();
        devsim::Simulator::instance().reset(true);
        CLoginDeviceMdl::setTiming(LoginTiming{});
    }
    int count(int type, int kind, int index = -1, intptr_t want = 0)
    {
        int n = 0;
        for (const roadtest::Event& e : sink.events())
            n += e.type == type && e.kind == kind && (index < 0 || e.v[index] == want);
        return n;
    }

    static CMonitorMdl* liveView()
    {
        return dynamic_cast<CMonitorMdl*>(CMessageBroker::Instance()->getRouter()->module(MODULE_LIVEVIEW));
    }

    QTemporaryDir m_dir;
    roadtest::EventSink sink;
};

} // namespace

// While a picture shows in one window and an open is still under way in
// another: one that fails at the device, one that succeeds after the switch.
TEST_F(SwitchLiveView, LeavingOperatorsVideoAndSessionsClose)
{
    devsim::Simulator& sim = devsim::Simulator::instance();
    const int dev = Kessa_Client_AddDeviceByIP("127.0.0.11", 34567, "admin", devsim::kFactoryPassword, 0, nullptr, 0);
    ASSERT_GT(dev, 0);
    ASSERT_GT(Kessa_Client_AddUser("second", "pw", 0xFFFF), 0);
    Kessa_Client_CreatePlayWindow(0, 0, 0);
    Kessa_Client_CreatePlayWindow(1, 0, 0);
    const char* const lateCalls[] = {"Ardeva_RealPlay", "Ardeva_SetRealDataCallBack"};
    for (const char* late : lateCalls) {
        SCOPED_TRACE(late);
        if (std::string(late) != lateCalls[0]) {
            ASSERT_EQ(Kessa_Client_UserLogin("admin", "qelto", 0, nullptr), 1);
            ASSERT_TRUE(CDataCenter::Instance()->waitForLoader(10000));
        }
        ASSERT_TRUE(waitFor([&] { return CDataCenter::Instance()->getDeviceStatus(dev) == 2; }, 30000));
        const int shown = count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN, 2, 0);
        Kessa_Client_StartPreview(dev, 0, 0, 0, 0);
        ASSERT_TRUE(waitFor([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN, 2, 0) > shown; }, 30000));
        ASSERT_EQ(Kessa_Client_IsWindowPlaying(0), 1);
        Kessa_DeviceInfo d;
        ASSERT_EQ(Kessa_Client_GetDeviceInfo(dev, &d), 1);
        const int32_t handle = d.LoginHandle;
        ASSERT_GT(handle, 0);

        // The second window's open (another channel) waits in the device
        // when the operator changes.
        sim.delay(late, 300);
        const int entered = calls(late);
        const int stops = calls("Ardeva_StopRealPlay");
        Kessa_Client_StartPreview(dev, 1, 1, 1, 0);
        ASSERT_TRUE(waitFor([&] { return calls(late) > entered; }, 10000));

        ASSERT_EQ(Kessa_Client_UserLogin("second", "pw", 0, nullptr), 1);
        ASSERT_TRUE(CDataCenter::Instance()->waitForLoader(10000));
        EXPECT_EQ(sim.sessionDevice(handle), 0) << "the device stays logged in";
        EXPECT_EQ(CDataCenter::Instance()->getDeviceStatus(dev), 0);
        EXPECT_EQ(Kessa_Client_IsWindowPlaying(0), 0);
        // The shown stream ends; the late open leaves no stream and nothing showing.
        EXPECT_TRUE(waitFor([&] { return calls("Ardeva_StopRealPlay") > stops; }, 10000)) << "the stream stays open";
        EXPECT_TRUE(waitFor([&] {
            return !liveView()->sessionOpen(dev, 0) && !liveView()->sessionOpen(dev, 1) &&
                   Kessa_Client_IsWindowPlaying(1) == 0;
        }, 10000));
        sim.clearFaults();
    }
}
