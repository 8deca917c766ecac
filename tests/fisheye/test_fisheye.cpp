// The fisheye renderer thread with the Orbisk stand-in under Xvfb (Mesa):
// information frames, gestures, the probe's comparison, and dewarped
// pictures read back from the window compared with pixels computed from the
// scene the synthetic fisheye picture was made of.
#include "MediaSupport.h"
#include "OrbiskJournal.h"

#include "Orbisk.h"
#include "api/CDataCenter.h"
#include "media/CDecodeSoftChannel.h"
#include "media/COpenGLThread.h"
#include "media/MediaSeams.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros clash with the names above.
#include <X11/Xlib.h>
#undef None
#undef Bool
#undef Status

using namespace kessa;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPort = 7;
constexpr int kPicture = 512;   // the synthetic fisheye picture, square
constexpr int kWinW = 320, kWinH = 240;

bool eventually(const std::function<bool()>& condition, int seconds = 20)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

using fisheye_test::journal;

std::mutex g_optionMutex;
std::vector<std::pair<int, int>> g_options;
void recordOption(int port, int value)
{
    std::lock_guard<std::mutex> lock(g_optionMutex);
    g_options.emplace_back(port, value);
}
std::vector<std::pair<int, int>> options()
{
    std::lock_guard<std::mutex> lock(g_optionMutex);
    return g_options;
}

// Six information words with the fisheye mode in byte 1 of word 0.
std::vector<int32_t> fisheyeInfo(int mode, uint16_t centreX = 0)
{
    std::vector<int32_t> w(6, 0);
    w[0] = int32_t(uint32_t(mode) << 8 | uint32_t(centreX) << 16);
    return w;
}

// ---- the scene and the synthetic picture --------------------------------

struct Rgb {
    int r, g, b;
};

// Directions in camera coordinates (z the lens axis, y down in the picture):
// four sectors of azimuth centred on 0, 90, 180 and 270 degrees, darker
// within 35 degrees of the axis.
Rgb scene(double theta, double phi, bool* nearEdge)
{
    const double deg = std::fmod(phi * 180 / kPi + 360 + 45, 360);
    const double thetaDeg = theta * 180 / kPi;
    *nearEdge = std::fmod(deg, 90) < 4 || std::fmod(deg, 90) > 86 || std::fabs(thetaDeg - 35) < 4
                || thetaDeg > 86;
    static const Rgb colours[4] = {{220, 40, 40}, {40, 200, 40}, {40, 40, 220}, {220, 220, 220}};
    Rgb c = colours[int(deg / 90) % 4];
    if (thetaDeg < 35)
        c = {c.r / 2, c.g / 2, c.b / 2};
    return c;
}

// An equidistant fisheye picture of the scene: the inscribed circle is 90
// degrees from the axis. YUV 4:2:0, BT.601 studio range.
std::vector<uint8_t> fisheyePicture()
{
    const int n = kPicture;
    std::vector<uint8_t> yuv(size_t(n) * n * 3 / 2, 0);
    std::vector<Rgb> rgb(size_t(n) * n, Rgb{0, 0, 0});
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
            const double r = std::sqrt(dx * dx + dy * dy) / (n / 2.0);
            if (r > 1)
                continue;
            bool edge;
            rgb[size_t(y) * n + x] = scene(r * kPi / 2, std::atan2(dy, dx), &edge);
        }
    auto yOf = [](const Rgb& c) { return 16 + (66 * c.r + 129 * c.g + 25 * c.b + 128) / 256; };
    for (size_t i = 0; i < rgb.size(); ++i)
        yuv[i] = uint8_t(yOf(rgb[i]));
    uint8_t* u = yuv.data() + size_t(n) * n;
    uint8_t* v = u + size_t(n) * n / 4;
    for (int y = 0; y < n / 2; ++y)
        for (int x = 0; x < n / 2; ++x) {
            int su = 0, sv = 0;
            for (int k = 0; k < 4; ++k) {
                const Rgb& c = rgb[size_t(2 * y + k / 2) * n + 2 * x + k % 2];
                su += 128 + (-38 * c.r - 74 * c.g + 112 * c.b + 128) / 256;
                sv += 128 + (112 * c.r - 94 * c.g - 18 * c.b + 128) / 256;
            }
            u[size_t(y) * n / 2 + x] = uint8_t(su / 4);
            v[size_t(y) * n / 2 + x] = uint8_t(sv / 4);
        }
    return yuv;
}

// The documented perspective view (ceiling mount): looks towards azimuth
// pan, tilt degrees from the axis, horizontal field of view fov.
void viewRay(double pan, double tilt, double fov, double u, double v, double aspect, double out[3])
{
    const double p = pan * kPi / 180, t = tilt * kPi / 180;
    const double f[3] = {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
    const double up[3] = {0, 0, -1};
    double r[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    const double rn = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    for (double& x : r)
        x /= rn;
    const double tu[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    const double tx = std::tan(fov * kPi / 360), ty = tx * aspect;
    double n = 0;
    for (int i = 0; i < 3; ++i) {
        out[i] = f[i] + u * tx * r[i] + v * ty * tu[i];
        n += out[i] * out[i];
    }
    for (int i = 0; i < 3; ++i)
        out[i] /= std::sqrt(n);
}

class Fisheye : public ::testing::Test
{
protected:
    void SetUp() override
    {
        COpenGLThread::setRenderOptionHook(&recordOption);
        {
            std::lock_guard<std::mutex> lock(g_optionMutex);
            g_options.clear();
        }
        Orbisk_TestClearJournal();
    }
    void TearDown() override
    {
        if (m_display) {
            if (m_window)
                XDestroyWindow(m_display, m_window);
            XCloseDisplay(m_display);
        }
        COpenGLThread::setRenderOptionHook(nullptr);
    }
    // An X window on the Xvfb display; false when there is no display.
    bool openWindow()
    {
        keepDriverLoaded();
        if (!m_xvfb.running())
            return false;
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return false;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, kWinW, kWinH, 0, 0, 0);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
        return true;
    }
    // Turns the renderer on through an information frame and waits for it.
    bool startRenderer(COpenGLThread& t)
    {
        const std::vector<int32_t> on = fisheyeInfo(1);
        t.onPlayerInfo(kPort, 4, on.data());
        // Started once the information of the frame (the last command) is applied.
        const bool started = eventually([&] {
            return t.renderer() != nullptr && journal().find("Orbisk_SetFecParams") != std::string::npos;
        });
        keepDriverLoaded();
        return started;
    }
    // Mesa's driver keeps buffers it never frees; loaded to the end, they
    // are reported under its name, which the leak suppressions know.
    static void keepDriverLoaded()
    {
        static const bool loaded = [] {
            for (const char* name : {"swrast_dri.so", "kms_swrast_dri.so"})
                dlopen((std::string("/usr/lib/x86_64-linux-gnu/dri/") + name).c_str(), RTLD_NOW);
            return true;
        }();
        (void)loaded;
    }

    media_test::Xvfb m_xvfb;
    Display* m_display = nullptr;
    Window m_window = 0;
};

TEST(FisheyeProbe, ShadingVersionComparedAsText)
{
    const struct {
        const char* version;
        bool supported;
    } cases[] = {
        {"4.50", true}, {"4.60 NVIDIA", true}, {"1.50", true}, {"3.30 Mesa", true},
        {"1.30", false}, {"1.10", false}, {"1.4", false}, {"", false}, {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(COpenGLThread::shadingVersionSupported(c.version), c.supported) << (c.version ? c.version : "null");
}

TEST_F(Fisheye, ProbeUnderMesaSupportsOpenGL)
{
    ASSERT_TRUE(openWindow());
    COpenGLThread probe(0, uintptr_t(m_window), nullptr);
    EXPECT_EQ(probe.IsSupportOpenGL(), 1);
    keepDriverLoaded();
}

// Information frames before the thread runs: mode 0 and display rectangles
// are only stored; a foreign port is ignored.
TEST_F(Fisheye, InformationFramesWhileNotRunning)
{
    COpenGLThread t(kPort, 0, nullptr);
    const std::vector<int32_t> off = fisheyeInfo(0, 321);
    t.onPlayerInfo(kPort + 1, 4, off.data());
    EXPECT_TRUE(t.queuedCommands().empty());
    t.onPlayerInfo(kPort, 4, off.data());
    EXPECT_EQ(t.queuedCommands(), std::deque<int>{COpenGLThread::kFisheyeParams});
    int32_t words[6];
    t.fisheyeWords(words);
    EXPECT_EQ(words[0], off[0]);
    uint8_t rects[64] = {};
    rects[1] = 1;
    t.onPlayerInfo(kPort, 8, rects);
    EXPECT_EQ(t.queuedCommands().size(), 1u);
    EXPECT_FALSE(t.isRunning());
    EXPECT_TRUE(options().empty());
    t.Reset();
    EXPECT_TRUE(t.queuedCommands().empty());
}

TEST_F(Fisheye, ModeOnStartsTheRendererModeOffGivesTheDrawingBack)
{
    ASSERT_TRUE(openWindow());
    COpenGLThread t(kPort, uintptr_t(m_window), nullptr);
    std::atomic<int> fishType{-1};
    QObject::connect(&t, &COpenGLThread::setVRFishType, [&](int type, int, int) { fishType = type; });
    // Display rectangles that came before the thread are applied once it runs.
    uint8_t rects[64] = {};
    rects[1] = 2;
    const uint16_t r[8] = {10, 20, 300, 400, 1, 2, 3, 4};
    std::memcpy(rects + 4, r, sizeof r);
    t.onPlayerInfo(kPort, 8, rects);
    ASSERT_TRUE(startRenderer(t));
    EXPECT_EQ(options(), (std::vector<std::pair<int, int>>{{kPort, 0}}));
    ASSERT_TRUE(eventually([&] { return fishType.load() == 1; }));
    t.onPlayerInfo(kPort, 8, rects);
    ASSERT_TRUE(eventually([&] { return journal().find("Orbisk_DisplayRect 1 2 3 4 8192 8192") != std::string::npos; }));
    const std::string j = journal();
    const char* order[] = {"Orbisk_Create", "Orbisk_SetAttribute PLATFORM Windows", "Orbisk_Prepare",
                           "Orbisk_Init 320 240", "Orbisk_SetFecParams 0 0 0 0 0",
                           "Orbisk_DisplayRect 10 20 300 400 8192 8192"};
    size_t at = 0;
    for (const char* step : order) {
        const size_t found = j.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << " in\n" << j;
        at = found;
    }
    // Mode 3 selects the second lens type.
    const std::vector<int32_t> mode3 = fisheyeInfo(3);
    t.onPlayerInfo(kPort, 4, mode3.data());
    ASSERT_TRUE(eventually([&] { return Orbisk_GetType(t.renderer()) == 1; }));
    // Off: the thread ends with its renderer released, the player draws again.
    const std::vector<int32_t> off = fisheyeInfo(0);
    t.onPlayerInfo(kPort, 4, off.data());
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(t.renderer(), nullptr);
    EXPECT_EQ(options().back(), std::make_pair(kPort, 1));
    EXPECT_NE(journal().find("Orbisk_Release"), std::string::npos);
}

TEST_F(Fisheye, GesturesReachTheRenderer)
{
    ASSERT_TRUE(openWindow());
    COpenGLThread t(kPort, uintptr_t(m_window), nullptr);
    ASSERT_TRUE(startRenderer(t));
    const struct {
        int gesture, x, y, extra;
        const char* calls;
    } cases[] = {
        {0, 10, 20, 0, "Orbisk_OnTouchDown 10 20\n"},
        {2, 30, 20, 0, "Orbisk_OnTouchMove 30 20\n"},
        {1, 30, 20, 0, "Orbisk_OnTouchUp 30 20\nOrbisk_AutoAdjust\n"},
        {3, 40, 60, 20, "Orbisk_OnTouchUp 40 60\nOrbisk_OnTouchFling 2000 3000\n"},
        {3, 40, 60, 0, ""},
        {4, 50, 50, 1, "Orbisk_OnTouchDown 50 50\nOrbisk_OnTouchPinchScale 106\n"},
        {4, 50, 50, -1, "Orbisk_OnTouchDown 50 50\nOrbisk_OnTouchPinchScale 89\n"},
        {9, 1, 1, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gesture);
        Orbisk_TestClearJournal();
        t.onVRMouseEventType(c.gesture, c.x, c.y, c.extra);
        EXPECT_EQ(journal(), c.calls);
    }
    // A move pans the view in focus; mount 4 keeps the mount, the shape changes.
    float before = 0, after = 0;
    t.onSetVRMountAndShapeType(1, 5);
    ASSERT_TRUE(Orbisk_TestView(t.renderer(), 0, &before, nullptr, nullptr));
    t.onVRMouseEventType(0, 100, 100, 0);
    t.onVRMouseEventType(2, 60, 100, 0);
    ASSERT_TRUE(Orbisk_TestView(t.renderer(), 0, &after, nullptr, nullptr));
    EXPECT_NE(before, after);
    t.onSetVRMountAndShapeType(4, 7);
    EXPECT_EQ(Orbisk_GetCameraMount(t.renderer()), 1);
    EXPECT_EQ(Orbisk_GetShape(t.renderer()), 7);
    t.Stop();
    EXPECT_FALSE(t.isRunning());
}

// A stop while pictures and gestures still arrive from other threads: the
// renderer goes only once none of them is on it, and later ones find none.
TEST_F(Fisheye, StopWhilePicturesAndGesturesArriveReleasesTheRendererSafely)
{
    ASSERT_TRUE(openWindow());
    COpenGLThread t(kPort, uintptr_t(m_window), nullptr);
    ASSERT_TRUE(startRenderer(t));
    const std::vector<uint8_t> picture(size_t(kPicture) * kPicture * 3 / 2, 128);
    std::atomic<bool> done{false};
    std::atomic<int> pictures{0}, gestures{0};
    std::thread decoder([&] {
        while (!done) {
            t.onDecodedFrame(kPort, picture.data(), int32_t(picture.size()), kPicture, kPicture);
            ++pictures;
        }
    });
    std::thread gui([&] {
        for (int i = 0; !done; ++i) {
            t.onVRMouseEventType(i % 3 == 0 ? 0 : 2, 100 + i % 50, 100, 0);
            t.onSetVRMountAndShapeType(0, i % 2 ? 5 : 7);
            ++gestures;
        }
    });
    EXPECT_TRUE(eventually([&] { return pictures > 20 && gestures > 20; }));
    Orbisk_TestClearJournal();
    t.Stop();
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(t.renderer(), nullptr);
    // Some calls after the stop, on no renderer.
    const int after = pictures + 20;
    EXPECT_TRUE(eventually([&] { return pictures > after; }));
    done = true;
    decoder.join();
    gui.join();
    const std::string calls = journal();
    EXPECT_NE(calls.find("Orbisk_Release"), std::string::npos);
    EXPECT_EQ(calls.find("Orbisk_", calls.find("Orbisk_Release") + 1), std::string::npos) << calls;
}

// Shapes 5 and 7 of a synthetic fisheye picture, read back from the window,
// against the colours of the scene along each pixel's ray.
TEST_F(Fisheye, DewarpedViewsMatchTheScene)
{
    ASSERT_TRUE(openWindow());
    COpenGLThread t(kPort, uintptr_t(m_window), nullptr);
    ASSERT_TRUE(startRenderer(t));
    std::vector<uint8_t> pixels(size_t(kWinW) * kWinH * 4);
    Orbisk_TestLastDraw(t.renderer(), nullptr, 0, nullptr, nullptr);   // reading back on
    const std::vector<uint8_t> picture = fisheyePicture();
    struct Pane {
        int x0, y0, w, h;
        double pan;
    };
    const struct {
        int shape;
        std::vector<Pane> panes;
    } shapes[] = {
        {5, {{0, 0, kWinW, kWinH, 0}}},
        {7, {{0, 0, kWinW / 2, kWinH / 2, 0}, {kWinW / 2, 0, kWinW / 2, kWinH / 2, 90},
             {0, kWinH / 2, kWinW / 2, kWinH / 2, 180}, {kWinW / 2, kWinH / 2, kWinW / 2, kWinH / 2, 270}}},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.shape);
        t.onSetVRMountAndShapeType(0, s.shape);
        int64_t drawnAtStart = 0;
        Orbisk_TestCounts(t.renderer(), nullptr, &drawnAtStart, nullptr);
        t.onDecodedFrame(kPort, picture.data(), int32_t(picture.size()), kPicture, kPicture);
        // Two draws after the upload: the read-back holds this shape's picture.
        ASSERT_TRUE(eventually([&] {
            int64_t up = 0, drawn = 0;
            Orbisk_TestCounts(t.renderer(), &up, &drawn, nullptr);
            return up >= 1 && drawn >= drawnAtStart + 2;
        }));
        int w = 0, h = 0;
        ASSERT_TRUE(Orbisk_TestLastDraw(t.renderer(), pixels.data(), int32_t(pixels.size()), &w, &h));
        ASSERT_EQ(w, kWinW);
        ASSERT_EQ(h, kWinH);
        int compared = 0, wrong = 0;
        for (const Pane& p : s.panes)
            for (int y = p.y0 + 2; y < p.y0 + p.h - 2; y += 7)
                for (int x = p.x0 + 2; x < p.x0 + p.w - 2; x += 7) {
                    const double u = 2 * (x + 0.5 - p.x0) / p.w - 1, v = 1 - 2 * (y + 0.5 - p.y0) / p.h;
                    double d[3];
                    viewRay(p.pan, 50, 80, u, v, double(p.h) / p.w, d);
                    const double theta = std::acos(d[2]), phi = std::atan2(d[1], d[0]);
                    bool edge = false;
                    const Rgb want = theta > kPi / 2 ? Rgb{0, 0, 0} : scene(theta, phi, &edge);
                    if (edge)
                        continue;
                    const uint8_t* px = pixels.data() + (size_t(h - 1 - y) * w + x) * 4;
                    ++compared;
                    if (std::abs(px[0] - want.r) > 24 || std::abs(px[1] - want.g) > 24 || std::abs(px[2] - want.b) > 24) {
                        if (++wrong <= 5)
                            ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(px[0]) << " " << int(px[1])
                                          << " " << int(px[2]) << ", scene " << want.r << " " << want.g << " "
                                          << want.b;
                    }
                }
        EXPECT_GT(compared, 500);
        EXPECT_EQ(wrong, 0);
    }
    t.Stop();
    EXPECT_FALSE(t.isRunning());
}

// The channel's hooks: nothing without OpenGL; with it the first callback
// makes the thread and returns none, later ones feed it; a stop of the
// preview ends and releases it.
TEST_F(Fisheye, ChannelMakesAndReleasesItsRenderThread)
{
    ASSERT_TRUE(openWindow());
    CDataCenter* dc = CDataCenter::Instance();
    const int state = dc->getOpenGLState();
    CDecodeSoftChannel channel(kPort);
    channel.SetPlayWnd(uintptr_t(m_window));
    EXPECT_EQ(channel.getRenderThread(), nullptr);
    EXPECT_EQ(channel.renderThread(), nullptr) << "not previewing: none is made";
    channel.allowRenderThread(true);
    EXPECT_EQ(channel.getRenderThread(), nullptr);
    auto thread = channel.getRenderThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->port(), kPort);
    channel.releaseRenderThread();
    EXPECT_EQ(channel.renderThread(), nullptr);
    EXPECT_FALSE(thread->isRunning());
    EXPECT_EQ(channel.getRenderThread(), nullptr);
    EXPECT_EQ(channel.renderThread(), nullptr) << "released: a late callback makes none";
    dc->setOpenGLState(state);
}

// A pane as the GUI's video widgets show themselves to the core: the
// fisheye type comes in, gestures and the mount go out.
class Pane : public QObject
{
    Q_OBJECT
public:
    int links() const
    {
        return receivers(SIGNAL(sig_setVRMountAndShapeType(int,int))) + receivers(SIGNAL(sig_vrMouseEventType(int,int,int,int)));
    }
signals:
    void sig_setVRFishType(int type, int mount, int shape);
    void sig_setVRMountAndShapeType(int mount, int shape);
    void sig_vrMouseEventType(int gesture, int x, int y, int extra);
};

// The player makes the render thread on its own thread while the GUI
// thread may be closing the pane: the pane is looked up and linked on the
// GUI thread only, and a release (from any thread) before the link is made
// leaves none behind; a made link carries the type to the pane on the GUI
// thread and ends with the view off.
TEST_F(Fisheye, ChannelLinksThePaneOnTheGuiThreadOnly)
{
    ASSERT_TRUE(openWindow());
    int argc = 1;
    char name[] = "fisheye_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const std::thread::id gui = std::this_thread::get_id();
    CDataCenter* dc = CDataCenter::Instance();
    const int state = dc->getOpenGLState();

    const struct {
        const char* name;
        bool releaseBeforeTheGuiRuns;
    } cases[] = {{"linked, then released", false}, {"released before the link is made", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pane pane;
        std::mutex lock;
        std::vector<std::thread::id> lookups;
        std::vector<std::pair<std::thread::id, int>> types;
        QObject::connect(&pane, &Pane::sig_setVRFishType, [&](int type, int, int) {
            types.emplace_back(std::this_thread::get_id(), type);
        });
        mediaHooks().findWidget = [&](uintptr_t window) -> QObject* {
            std::lock_guard<std::mutex> hold(lock);
            lookups.push_back(std::this_thread::get_id());
            return window == uintptr_t(m_window) ? &pane : nullptr;
        };
        {
            CDecodeSoftChannel channel(kPort);
            channel.SetPlayWnd(uintptr_t(m_window));
            QCoreApplication::sendPostedEvents();
            channel.allowRenderThread(true);
            std::thread([&] { EXPECT_EQ(channel.getRenderThread(), nullptr); }).join();
            auto thread = channel.renderThread();
            ASSERT_NE(thread, nullptr);
            if (c.releaseBeforeTheGuiRuns) {
                std::thread([&] { channel.releaseRenderThread(); }).join();
                QCoreApplication::sendPostedEvents();
                EXPECT_EQ(pane.links(), 0);
            } else {
                QCoreApplication::sendPostedEvents();
                EXPECT_EQ(pane.links(), 2);
                std::thread([&] { emit thread->setVRFishType(2, 1, 3); }).join();
                QCoreApplication::sendPostedEvents();
                ASSERT_EQ(types.size(), 1u);
                EXPECT_EQ(types[0], std::make_pair(gui, 2));
                // Gestures reach the thread (no renderer yet: nothing to turn).
                emit pane.sig_vrMouseEventType(0, 10, 10, 0);
                std::thread([&] { channel.releaseRenderThread(); }).join();
                QCoreApplication::sendPostedEvents();
                EXPECT_EQ(pane.links(), 0);
                ASSERT_EQ(types.size(), 2u);
                EXPECT_EQ(types[1], std::make_pair(gui, 0)) << "the view is off";
                emit thread->setVRFishType(2, 1, 3);
                QCoreApplication::sendPostedEvents();
                EXPECT_EQ(types.size(), 2u) << "released: the thread no longer reaches the pane";
            }
            EXPECT_FALSE(thread->isRunning());
        }
        QCoreApplication::sendPostedEvents();
        std::lock_guard<std::mutex> hold(lock);
        EXPECT_FALSE(lookups.empty()) << "the window of SetPlayWnd is looked up";
        for (std::thread::id id : lookups)
            EXPECT_EQ(id, gui) << "a widget looked up off the GUI thread";
        EXPECT_EQ(pane.links(), 0);
    }
    mediaHooks().findWidget = nullptr;
    dc->setOpenGLState(state);
}

} // namespace

#include "test_fisheye.moc"
