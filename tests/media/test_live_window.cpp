// A simulated camera's live stream in native Qt windows under an Xvfb of the
// test's own: the stored device is logged in by the login module over the
// maker's connection, the live session binds its stream to the window's
// decode channel, and screenshots of the window must show the decoded
// picture.
#include "MediaFixtures.h"
#include "MediaSupport.h"

#include "DevSim.h"
#include "KessaDeviceRecords.h"
#include "Wait.h"
#include "media/CDecodeChannelRegistry.h"
#include "media/CRealSession.h"
#include "media/MediaSeams.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

// libxkbcommon-x11 (under Qt's xcb platform) strndup()s key names that are
// not NUL-terminated, which is legal but fails strict string checks.
extern "C" const char* __asan_default_options()
{
    return "intercept_strndup=0";
}

using namespace kessa;
using media_test::DeviceStore;
using namespace std::chrono_literals;

namespace {

constexpr int kPicW = 352, kPicH = 288;
constexpr int kWindowIndex = 5;

// A pane the player draws on: Qt paints nothing over it.
class VideoPane : public QWidget
{
public:
    VideoPane(int x, int w, int h)
    {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(x, 0, w, h);
        show();
    }
    QPaintEngine* paintEngine() const override { return nullptr; }
    uintptr_t handle() const { return uintptr_t(winId()); }
};

class LiveWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_xvfb = std::make_unique<media_test::Xvfb>();
        if (!s_xvfb->running())
            return;
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "media_live_window_tests";
        static char* argv[] = {name, nullptr};
        s_app = std::make_unique<QApplication>(argc, argv);
    }
    static void TearDownTestSuite()
    {
        s_app.reset();
        s_xvfb.reset();
    }

    void SetUp() override
    {
        if (!s_app)
            GTEST_SKIP() << "Xvfb is not available";
        ASSERT_TRUE(m_store.ready());
        // Pictures are drawn by the player here, never by the fisheye renderer.
        mediaHooks().supportsOpenGL = [](uintptr_t) { return false; };
        devsim::Simulator& sim = devsim::Simulator::instance();
        sim.reset(false);
        sim.setConnectTimeoutMs(100);   // silent devices fail fast here
        sim.setLoopSeconds(2);
        devsim::DeviceProfile profile;
        profile.address = "127.0.0.1";
        profile.port = 34567;
        profile.password = "pw";
        devsim::ChannelProfile channel;
        channel.main = {kPicW, kPicH, devsim::Codec::H264, 25};
        profile.channels = {channel};
        ASSERT_GT(sim.addDevice(profile), 0);

        // Logged in as a stored device is: by the login module.
        m_device = m_store.addAt("camera", "127.0.0.1", 34567, "admin", "pw");
        ASSERT_GT(m_device, 0);
        ASSERT_TRUE(waitFor([&] {
            return DeviceStore::dc()->getDeviceStatus(m_device) == 2 && DeviceStore::record(m_device).LoginHandle > 0;
        }));
        ASSERT_TRUE(CDecodeChannelRegistry::Instance()->init(320));

        m_x = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(m_x));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        m_gc = xcb_generate_id(m_x);
        const uint32_t black = screen->black_pixel;
        xcb_create_gc(m_x, m_gc, screen->root, XCB_GC_FOREGROUND, &black);
        m_snapshot = media_test::tempPath("live_window/pic.bmp");
    }
    void TearDown() override
    {
        mediaHooks() = MediaHooks{};
        if (m_x)
            xcb_disconnect(m_x);
        devsim::Simulator::instance().reset(false);
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(m_snapshot).parent_path(), error);
    }

    static QImage screenshot(const VideoPane& pane)
    {
        QCoreApplication::processEvents();
        return QApplication::primaryScreen()->grabWindow(WId(pane.handle())).toImage().convertToFormat(
            QImage::Format_RGB32);
    }
    void blacken(const VideoPane& pane)
    {
        const xcb_rectangle_t r{0, 0, uint16_t(pane.width()), uint16_t(pane.height())};
        xcb_poly_fill_rectangle(m_x, uint32_t(pane.handle()), m_gc, 1, &r);
        std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
    }

    // Share of a grid of points where the two pictures agree.
    static double agreement(const QImage& window, const QImage& picture)
    {
        int same = 0, all = 0;
        for (int gy = 1; gy < 12; ++gy) {
            for (int gx = 1; gx < 16; ++gx) {
                const int x = gx * window.width() / 16, y = gy * window.height() / 12;
                const QColor a = window.pixelColor(x, y), b = picture.pixelColor(x, y);
                ++all;
                same += std::abs(a.red() - b.red()) <= 40 && std::abs(a.green() - b.green()) <= 40 &&
                        std::abs(a.blue() - b.blue()) <= 40;
            }
        }
        return double(same) / all;
    }
    // The window shows the session's decoded picture: a screenshot agrees
    // with a snapshot of the decoded frame taken right after it, scaled to
    // the window (the picture moves, so a few points may differ).
    bool showsPicture(CRealSession& session, const VideoPane& pane)
    {
        double best = 0;
        const auto end = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < end) {
            const QImage shot = screenshot(pane);
            QImage picture;
            if (session.Capture(m_snapshot) && picture.load(QString::fromStdString(m_snapshot))) {
                EXPECT_EQ(QSize(kPicW, kPicH), picture.size());
                const QImage scaled = picture.convertToFormat(QImage::Format_RGB32)
                                          .scaled(shot.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                QImage black(shot.size(), QImage::Format_RGB32);
                black.fill(Qt::black);
                // A picture that is mostly black would prove nothing.
                EXPECT_LT(agreement(scaled, black), 0.5);
                best = std::max(best, agreement(shot, scaled));
                if (best >= 0.85)
                    return true;
            }
            std::this_thread::sleep_for(40ms);
        }
        ADD_FAILURE() << "best agreement " << best;
        return false;
    }
    bool staysBlack(const VideoPane& pane)
    {
        QImage black(pane.size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(40ms);
            if (agreement(screenshot(pane), black) < 1.0)
                return false;
        }
        return true;
    }

    static std::unique_ptr<media_test::Xvfb> s_xvfb;
    static std::unique_ptr<QApplication> s_app;
    media_test::DeviceStore m_store;
    int m_device = 0;
    xcb_connection_t* m_x = nullptr;
    uint32_t m_gc = 0;
    std::string m_snapshot;
};

std::unique_ptr<media_test::Xvfb> LiveWindowTest::s_xvfb;
std::unique_ptr<QApplication> LiveWindowTest::s_app;

} // namespace

TEST_F(LiveWindowTest, StreamShowsInTheWindowMovesAndStopsOnClose)
{
    VideoPane first(0, 320, 240), second(400, 480, 360);
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::processEvents();
        return first.isVisible() && second.isVisible();
    }));
    CRealSession session(m_device, 0, kWindowIndex);
    ASSERT_TRUE(session.OpenVideo(first.handle(), kWindowIndex));
    EXPECT_TRUE(showsPicture(session, first));

    // To the other window: the first is no longer drawn.
    ASSERT_TRUE(session.SetWnd(second.handle()));
    EXPECT_TRUE(showsPicture(session, second));
    blacken(first);
    EXPECT_TRUE(staysBlack(first));

    // And back.
    ASSERT_TRUE(session.SetWnd(first.handle()));
    EXPECT_TRUE(showsPicture(session, first));
    blacken(second);
    EXPECT_TRUE(staysBlack(second));

    // Closing stops the stream and the drawing.
    EXPECT_EQ(0, session.CloseVideo(first.handle()));
    EXPECT_EQ(0, session.m_realHandle);
    blacken(first);
    EXPECT_TRUE(staysBlack(first));
    EXPECT_FALSE(CDecodeChannelRegistry::Instance()->getChannel(kWindowIndex)->isOpened());
}
