// The picture of a remote playback in its window, through the exports, the
// maker's connection, the players and the device simulator, under an Xvfb
// of the test's own. The simulator's pictures are known before encoding, so
// what the window shows is compared pixel by pixel with the picture the
// recording holds, within the loss of the encoder and the colour rounding.
#include "PlaybackSimEnv.h"

#include "XvfbServer.h"

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace playbacktest;

namespace {

constexpr int kPicW = 352, kPicH = 288, kFps = 25;
constexpr int kWindow = 256;

struct Rgb {
    int r, g, b;
};

// Limited-range BT.601, as a player turns decoded pictures into colours.
Rgb toRgb(int y, int u, int v)
{
    const double c = 1.164 * (y - 16), d = u - 128, e = v - 128;
    auto clamp = [](double x) { return std::clamp(int(x + 0.5), 0, 255); };
    return {clamp(c + 1.596 * e), clamp(c - 0.392 * d - 0.813 * e), clamp(c + 2.017 * d)};
}

// How far a window shows picture `index`: the mean difference over every
// pixel and channel, and the share of pixels with a channel off by more
// than 40.
struct Difference {
    double mean = 1e9, far = 1;
};

Difference compare(const std::vector<uint8_t>& bgrx, int index, int mark)
{
    const std::vector<uint8_t> yuv = devsim::testPicture(kPicW, kPicH, index, kFps, mark);
    const uint8_t* py = yuv.data();
    const uint8_t* pu = py + kPicW * kPicH;
    const uint8_t* pv = pu + (kPicW / 2) * (kPicH / 2);
    double sum = 0;
    int far = 0;
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x) {
            const int c = (y / 2) * (kPicW / 2) + x / 2;
            const Rgb want = toRgb(py[y * kPicW + x], pu[c], pv[c]);
            const uint8_t* got = bgrx.data() + (size_t(y) * kPicW + x) * 4;
            const int d[3] = {std::abs(got[2] - want.r), std::abs(got[1] - want.g), std::abs(got[0] - want.b)};
            sum += d[0] + d[1] + d[2];
            far += *std::max_element(d, d + 3) > 40;
        }
    Difference out;
    out.mean = sum / (3.0 * kPicW * kPicH);
    out.far = double(far) / (kPicW * kPicH);
    return out;
}

class PlaybackWindow : public PlaybackSim
{
protected:
    static void SetUpTestSuite()
    {
        // The core's OpenGL probe loads Mesa's driver and would unload it
        // again; kept loaded, the buffers it keeps and its threads are
        // reported under its name, which the sanitizers' suppressions know.
        for (const char* name : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                 "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
            dlopen(name, RTLD_NOW);
        s_xvfb = std::make_unique<kessa_test::XvfbServer>();
    }
    static void TearDownTestSuite() { s_xvfb.reset(); }

    void SetUp() override
    {
        if (!s_xvfb->running())
            GTEST_SKIP() << "Xvfb is not available";
        PlaybackSim::SetUp();
        m_x = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(m_x));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        m_win = xcb_generate_id(m_x);
        const uint32_t black = screen->black_pixel;
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, m_win, screen->root, 0, 0, kPicW, kPicH, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &black);
        xcb_map_window(m_x, m_win);
        std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
        Kessa_Client_CreatePlayWindow(kWindow, uintptr_t(m_win), 1);
    }
    void TearDown() override
    {
        if (!s_xvfb->running())
            return;
        PlaybackSim::TearDown();
        if (m_x) {
            xcb_destroy_window(m_x, m_win);
            xcb_disconnect(m_x);
        }
    }

    // The window's pixels, 32-bit BGRX rows of a depth-24 window.
    std::vector<uint8_t> screenshot()
    {
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            m_x, xcb_get_image(m_x, XCB_IMAGE_FORMAT_Z_PIXMAP, m_win, 0, 0, kPicW, kPicH, ~0u), nullptr);
        std::vector<uint8_t> out;
        if (img && xcb_get_image_data_length(img) >= kPicW * kPicH * 4) {
            const uint8_t* data = xcb_get_image_data(img);
            out.assign(data, data + size_t(kPicW) * kPicH * 4);
        }
        std::free(img);
        return out;
    }

    static std::unique_ptr<kessa_test::XvfbServer> s_xvfb;
    xcb_connection_t* m_x = nullptr;
    xcb_window_t m_win = 0;
};

std::unique_ptr<kessa_test::XvfbServer> PlaybackWindow::s_xvfb;

} // namespace

// By file: once paused, the window holds one picture, and it is one of the
// recording's pictures (not black, not another size, not other colours).
TEST_F(PlaybackWindow, WindowShowsTheRecordedPicture)
{
    devsim::DeviceProfile s;
    s.name = "Pictures";
    s.address = "127.0.6.30";
    s.recordDays = 1;
    s.recordFileSeconds = 600;
    devsim::ChannelProfile channel;
    channel.main = {kPicW, kPicH, devsim::Codec::H264, kFps};
    s.channels = {channel};
    const int dev = addDevice(s);
    // The recording carries its channel's block code: the device's and channel 0's.
    int mark = -1;
    for (const devsim::DeviceView& v : devsim::Simulator::instance().devices())
        if (v.profile.address == s.address)
            mark = v.id & 0x3F;
    ASSERT_GE(mark, 0);
    const std::vector<Kessa_RecordInfo> files = search(dev, 0, -1, 144);
    ASSERT_EQ(files.size(), 144u);
    clear();
    ASSERT_EQ(Kessa_Client_PlaybackByFile(kWindow, &files[0], 1, 0, 0, &PlaybackSim::onPosition, this), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_STOPPED, 1,
                           [](const Event& e) { return e.v[2] == 0; }));
    // Playing: the reports run and the window is no longer black.
    ASSERT_TRUE(waitFor([&] { return positions(kWindow).size() >= 2; }));
    ASSERT_TRUE(waitFor([&] {
        const std::vector<uint8_t> shot = screenshot();
        return !shot.empty() && std::any_of(shot.begin(), shot.end(), [](uint8_t v) { return v > 60; });
    }));

    ASSERT_EQ(Kessa_Client_PasuePlayback(kWindow), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_PAUSED, 1));
    // Held: two screenshots a quarter second apart agree.
    std::vector<uint8_t> held;
    ASSERT_TRUE(waitFor([&] {
        const std::vector<uint8_t> a = screenshot();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        held = screenshot();
        return !held.empty() && a == held;
    }));

    // The closest picture of the loop (at most ten seconds of it).
    Difference best;
    int bestIndex = -1;
    for (int i = 0; i < 10 * kFps; ++i) {
        const Difference d = compare(held, i, mark);
        if (d.mean < best.mean) {
            best = d;
            bestIndex = i;
        }
    }
    ASSERT_GE(bestIndex, 0);
    EXPECT_LT(best.mean, 5.0) << "picture " << bestIndex;
    EXPECT_LT(best.far, 0.01) << "picture " << bestIndex;
    // The comparison tells pictures apart: two frames on, the box and the
    // stripes have moved.
    const Difference other = compare(held, bestIndex + 2, mark);
    EXPECT_GT(other.mean, 2 * best.mean + 2) << "picture " << bestIndex;
    Kessa_Client_StopPlayback(kWindow);
}
