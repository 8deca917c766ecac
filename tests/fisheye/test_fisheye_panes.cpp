// The fisheye camera's live pane while the GUI opens and closes other
// panes, through the whole core under Xvfb with real widgets: the player's
// first pictures make the render thread and find the pane's widget, which
// only the GUI thread may do while widgets come and go.
#include "MediaSupport.h"
#include "OrbiskJournal.h"
#include "RoadTestSupport.h"
#include "SimClientSupport.h"

#include "DevSim.h"
#include "KessaClient.h"
#include "api/CDataCenter.h"
#include "media/CDecodeChannelRegistry.h"
#include "media/CDecodeSoftChannel.h"
#include "media/COpenGLThread.h"
#include "store/CCoreSettings.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>

using namespace kessa;

namespace {

using roadtest::eventually;
using fisheye_test::journal;

std::shared_ptr<COpenGLThread> renderThreadOf(int window)
{
    auto channel = std::dynamic_pointer_cast<CDecodeSoftChannel>(CDecodeChannelRegistry::Instance()->getChannel(window));
    return channel ? channel->renderThread() : nullptr;
}

TEST(FisheyePanes, PanesComeAndGoWhileTheFisheyeDraws)
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW);
    media_test::Xvfb xvfb;
    ASSERT_TRUE(xvfb.running());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "fisheye_pane_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CCoreSettings::setApplicationFolder(dir.path());
    devsim::Simulator::instance().reset(true);
    roadtest::EventSink sink;
    ASSERT_NO_FATAL_FAILURE(roadtest::startClient(sink));
    const int dev = Kessa_Client_AddDeviceByIP("127.0.0.18", 34567, "admin", devsim::kFactoryPassword, 0, nullptr, 0);
    ASSERT_GT(dev, 0);
    ASSERT_TRUE(roadtest::waitDeviceOnline(sink, dev));
    CDataCenter::Instance()->setOpenGLState(-1);

    // Other panes opened and closed, as a page of the live view changes.
    auto churn = [] {
        for (int i = 0; i < 8; ++i) {
            auto* other = new QWidget;
            other->setAttribute(Qt::WA_NativeWindow);
            other->resize(64, 48);
            other->show();
            (void)other->winId();
            QCoreApplication::processEvents();
            delete other;
        }
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        auto pane = std::make_unique<QWidget>();
        pane->setAttribute(Qt::WA_NativeWindow);
        pane->setAttribute(Qt::WA_PaintOnScreen);
        pane->setUpdatesEnabled(false);
        pane->resize(352, 288);
        pane->show();
        Kessa_Client_CreatePlayWindow(0, uintptr_t(pane->winId()), 0);
        Kessa_Client_StartPreview(dev, 0, 0, 0, 0);
        ASSERT_TRUE(eventually([&] {
            churn();
            auto t = renderThreadOf(0);
            return t && t->renderer();
        })) << journal();
        Kessa_Client_StopPreviewByWnd(0);
        ASSERT_TRUE(eventually([&] {
            churn();
            return renderThreadOf(0) == nullptr;
        }));
        QCoreApplication::processEvents();
    }

    roadtest::stopClient();
    devsim::Simulator::instance().reset(true);
}

} // namespace
