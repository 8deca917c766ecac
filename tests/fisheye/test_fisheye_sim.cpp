// The simulated fisheye camera through the whole core under Xvfb: its key
// frames carry the lens, the player reports it, and the decode channel's
// renderer thread takes the drawing until the preview stops.
#include "MediaSupport.h"
#include "OrbiskJournal.h"
#include "RoadTestSupport.h"
#include "SimClientSupport.h"

#include "DevSim.h"
#include "KessaClient.h"
#include "Orbisk.h"
#include "api/CDataCenter.h"
#include "engine/CLoginDeviceMdl.h"
#include "media/CDecodeChannelRegistry.h"
#include "media/CDecodeSoftChannel.h"
#include "media/COpenGLThread.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <thread>

#include "XTestWindow.h"
#undef None
#undef Bool
#undef Status

using namespace kessa;

namespace {

using roadtest::eventually;

using fisheye_test::journal;

std::shared_ptr<COpenGLThread> renderThreadOf(int window)
{
    auto channel = std::dynamic_pointer_cast<CDecodeSoftChannel>(CDecodeChannelRegistry::Instance()->getChannel(window));
    return channel ? channel->renderThread() : nullptr;
}

TEST(FisheyeSim, PreviewOfTheFisheyeCameraDrawsDewarped)
{
    // Mesa's driver stays loaded, so that its kept buffers are reported under its name.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW);
    media_test::Xvfb xvfb;
    ASSERT_TRUE(xvfb.running());
    media_test::XTestWindow pane(640, 480);
    ASSERT_NE(pane.display, nullptr);
    const Window window = pane.window;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CCoreSettings::setApplicationFolder(dir.path());
    devsim::Simulator::instance().reset(true);
    roadtest::EventSink sink;
    ASSERT_NO_FATAL_FAILURE(roadtest::startClient(sink));
    const int dev = Kessa_Client_AddDeviceByIP("127.0.0.18", 34567, "admin", devsim::kFactoryPassword, 0, nullptr, 0);
    ASSERT_GT(dev, 0);
    ASSERT_TRUE(roadtest::waitDeviceOnline(sink, dev));
    Orbisk_TestClearJournal();
    CDataCenter::Instance()->setOpenGLState(-1);
    Kessa_Client_CreatePlayWindow(0, uintptr_t(window), 0);
    Kessa_Client_StartPreview(dev, 0, 0, 0, 0);

    // The probe says yes under Mesa; the lens from the key frames reaches the renderer.
    ASSERT_TRUE(eventually([] {
        auto t = renderThreadOf(0);
        if (!t || !t->renderer())
            return false;
        int64_t up = 0, drawn = 0;
        Orbisk_TestCounts(t->renderer(), &up, &drawn, nullptr);
        return up > 0 && drawn > 0;
    })) << journal();
    EXPECT_EQ(CDataCenter::Instance()->getOpenGLState(), 1);
    EXPECT_NE(journal().find("Orbisk_SetFecParams 352 288 288 704 576"), std::string::npos) << journal();
    auto thread = renderThreadOf(0);
    ASSERT_TRUE(thread);
    EXPECT_TRUE(thread->isRunning());

    // Closing ends the render thread and releases the renderer.
    Kessa_Client_StopPreviewByWnd(0);
    ASSERT_TRUE(eventually([] { return renderThreadOf(0) == nullptr; }));
    EXPECT_TRUE(eventually([&] { return !thread->isRunning(); }));
    EXPECT_NE(journal().find("Orbisk_Release"), std::string::npos);
    thread.reset();

    roadtest::stopClient();
    devsim::Simulator::instance().reset(true);
}

} // namespace
