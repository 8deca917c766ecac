// Drawing into native X11 windows under an Xvfb of the test's own.
#include "MediaSupport.h"

#include "Mirela.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <xcb/xcb.h>

using namespace media_test;
using namespace std::chrono_literals;

namespace {

constexpr int kW = 352, kH = 288;

// Linux lists one entry for each thread of the process in this directory.
int threadCount()
{
    int n = 0;
    for ([[maybe_unused]] const auto &task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Signed, so that a failed read can be marked with -1 and differences can go below zero.
struct Rgb { int r, g, b; };

// The last decoded picture, from the draw callback.
struct Decoded {
    std::mutex m;
    std::vector<uint8_t> yuv;
    int w = 0, h = 0;
    std::atomic<int> count{0};
    static void onDraw(int32_t, const uint8_t *yuv, int32_t size, int32_t w, int32_t h, void *user)
    {
        auto *self = static_cast<Decoded *>(user);
        std::lock_guard<std::mutex> lock(self->m);
        // Copies the picture, so that the test can sample it after the callback has returned.
        self->yuv.assign(yuv, yuv + size);
        self->w = w;
        self->h = h;
        // Raised last, still under the lock. A reader that sees count above zero therefore finds a
        // stored picture when it calls at.
        ++self->count;
    }
    // BT.601 limited range, as the player converts.
    Rgb at(double fx, double fy)
    {
        // Needs at least one stored picture, and fx and fy from 0 up to but not including 1.
        std::lock_guard<std::mutex> lock(m);
        const int x = int(fx * w), y = int(fy * h);
        // The planes follow each other: luma, then U at w * h = 101376, then V at 5 / 4 of that,
        // 126720. Chroma has half the width and height, so (88, 72) reads U at 101376 + 36 * 176 +
        // 44.
        const double Y = yuv[size_t(y) * w + x], U = yuv[size_t(w) * h + size_t(y / 2) * (w / 2) + x / 2],
                     V = yuv[size_t(w) * h * 5 / 4 + size_t(y / 2) * (w / 2) + x / 2];
        // Cuts to 0..255 and drops the fraction: a grey of Y = 235 gives 1.164 * 219 = 254.9, so
        // 254.
        auto clip = [](double v) { return v < 0 ? 0 : v > 255 ? 255 : int(v); };
        return {clip(1.164 * (Y - 16) + 1.596 * (V - 128)), clip(1.164 * (Y - 16) - 0.392 * (U - 128) - 0.813 * (V - 128)),
                clip(1.164 * (Y - 16) + 2.017 * (U - 128))};
    }
};

// Gives each test its own X server, a connection for reading windows back, and a feeder thread.
// Tests compare what a window shows with what the draw callback delivered, so they need no fixed
// picture data.
class PlayersX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but TearDown still runs, which is why it
        // checks c_.
        if (!xvfb_.running())
            GTEST_SKIP() << "Xvfb is not available";
        c_ = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c_));
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        gc_ = xcb_generate_id(c_);
        const uint32_t black = screen_->black_pixel;
        xcb_create_gc(c_, gc_, screen_->root, XCB_GC_FOREGROUND, &black);
        stream_ = privateStream(encode(false, kW, kH, 50), kW, kH, 25, 0);
    }
    void TearDown() override
    {
        // Runs also when a test left early through an assertion. The thread must be joined before
        // the members it uses are destroyed.
        stopFeeding();
        if (c_)
            xcb_disconnect(c_);
    }
    uint32_t window(int x, int w, int h)
    {
        const uint32_t win = xcb_generate_id(c_);
        const uint32_t back = screen_->black_pixel;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, win, screen_->root, int16_t(x), 0, uint16_t(w), uint16_t(h), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_BACK_PIXEL, &back);
        xcb_map_window(c_, win);
        xcb_aux_sync();
        return win;
    }
    // A request with a reply makes the server work through everything sent before it, so a
    // created, mapped or filled window is really there when this returns. The reply is allocated
    // by xcb and has to be freed.
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    // Wipes what the player last drew, so that any picture seen afterwards must have been drawn
    // since.
    void blacken(uint32_t win, int w, int h)
    {
        const xcb_rectangle_t r{0, 0, uint16_t(w), uint16_t(h)};
        xcb_poly_fill_rectangle(c_, win, gc_, 1, &r);
        xcb_aux_sync();
    }
    Rgb pixel(uint32_t win, int x, int y)
    {
        xcb_get_image_reply_t *img = xcb_get_image_reply(
            c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, win, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
        if (!img)
            return {-1, -1, -1};
        const uint8_t *p = xcb_get_image_data(img);
        // The server's 24-bit pixels arrive as blue, green, red.
        const Rgb rgb{p[2], p[1], p[0]};
        std::free(img);
        return rgb;
    }
    static bool near(Rgb a, Rgb b, int tol = 40)
    {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }
    // The window shows the decoded picture at the four quadrant centres.
    bool showsPicture(uint32_t win, int w, int h, Decoded &d, std::chrono::milliseconds limit = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            // Until a picture has been stored there is nothing for at to read.
            if (d.count > 0) {
                bool all = true;
                for (double fx : {0.25, 0.75})
                    for (double fy : {0.25, 0.75})
                        all = all && near(pixel(win, int(fx * w), int(fy * h)), d.at(fx, fy));
                if (all)
                    return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        const Rgb got = pixel(win, w / 4, h / 4), want = d.at(0.25, 0.25);
        ADD_FAILURE() << "window " << got.r << "," << got.g << "," << got.b << " picture " << want.r << "," << want.g
                      << "," << want.b << " after " << d.count << " frames";
        return false;
    }
    // Watches one point for 10 * 30 ms = 300 ms. It lies in the top left quadrant, which is red in
    // the test picture, so a single drawn frame would show.
    bool staysBlack(uint32_t win, int w, int h)
    {
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(30ms);
            if (!near(pixel(win, w / 4, h / 4), Rgb{0, 0, 0}, 2))
                return false;
        }
        return true;
    }
    // Feeds the stream over and over, as a camera does, until stopped.
    void startFeeding(int32_t port)
    {
        // The result of the input call is ignored: a full buffer or a closed port refuses data,
        // and some tests close the port while this still runs. The stop flag is checked before
        // every piece, so stopping takes only a few milliseconds.
        feeder_ = std::thread([this, port] {
            while (!stopFeed_) {
                for (size_t i = 0; i < stream_.size() && !stopFeed_; i += 4000) {
                    MIRELA_InputData(port, stream_.data() + i, uint32_t(std::min<size_t>(4000, stream_.size() - i)));
                    std::this_thread::sleep_for(2ms);
                }
            }
        });
    }
    // May be called twice, by the test and again by TearDown. The flag is not cleared, so a test
    // can start the feeder only once.
    void stopFeeding()
    {
        stopFeed_ = true;
        if (feeder_.joinable())
            feeder_.join();
    }

    // Declared first, so the server is up before SetUp connects and goes away after all other
    // members.
    Xvfb xvfb_;
    xcb_connection_t *c_ = nullptr;
    xcb_screen_t *screen_ = nullptr;
    uint32_t gc_ = 0;
    std::vector<uint8_t> stream_;
    std::thread feeder_;
    std::atomic<bool> stopFeed_{false};
};

} // namespace

TEST_F(PlayersX11, DrawsTheDecodedPictureScaledIntoTheWindow)
{
    const uint32_t win = window(0, 320, 200);
    Decoded d;
    ASSERT_TRUE(MIRELA_OpenStream(0, nullptr, 0, 4096000));
    MIRELA_SetDrawCallBack(0, &Decoded::onDraw, &d);
    ASSERT_TRUE(MIRELA_Play(0, win));
    startFeeding(0);
    EXPECT_TRUE(showsPicture(win, 320, 200, d));

    // A display region of the top-left quadrant fills the window with it.
    const MIRELA_RECT r{0, 0, kW / 2, kH / 2};
    ASSERT_TRUE(MIRELA_SetDisplayRegion(0, 0, &r, 0, 1));
    bool regionShown = false;
    for (int i = 0; i < 100 && !regionShown; ++i) {
        std::this_thread::sleep_for(20ms);
        // Without the region this point near the bottom right corner would show the lower right
        // quadrant. With it, the point maps to about (0.47, 0.48) of the picture, inside the same
        // quadrant as (0.2, 0.2).
        regionShown = near(pixel(win, 300, 190), d.at(0.2, 0.2));
    }
    EXPECT_TRUE(regionShown);
    stopFeeding();
    EXPECT_TRUE(MIRELA_CloseStream(0));
}

TEST_F(PlayersX11, MovesToAnotherWindowAndBack)
{
    // The windows cover 0 to 200 and 400 to 700 across, so neither hides the other when pixels are
    // read back.
    const uint32_t a = window(0, 200, 150), b = window(400, 300, 240);
    Decoded d;
    ASSERT_TRUE(MIRELA_OpenStream(1, nullptr, 0, 4096000));
    MIRELA_SetDrawCallBack(1, &Decoded::onDraw, &d);
    ASSERT_TRUE(MIRELA_Play(1, a));
    startFeeding(1);
    ASSERT_TRUE(showsPicture(a, 200, 150, d));
    ASSERT_TRUE(MIRELA_Play(1, b));
    EXPECT_TRUE(showsPicture(b, 300, 240, d));
    blacken(a, 200, 150);
    EXPECT_TRUE(staysBlack(a, 200, 150)) << "the old window is no longer drawn";
    ASSERT_TRUE(MIRELA_Play(1, 0)) << "resume without a window keeps the window";
    // The window already showed the picture; after the wipe only new drawing can bring it back.
    blacken(b, 300, 240);
    EXPECT_TRUE(showsPicture(b, 300, 240, d));
    ASSERT_TRUE(MIRELA_Play(1, a));
    EXPECT_TRUE(showsPicture(a, 200, 150, d));
    stopFeeding();
    EXPECT_TRUE(MIRELA_CloseStream(1));
}

// A colour other than the neutral one changes what the window shows against
// the decoded picture: brighter, darker, and back to the picture itself; and
// the brightness still acts at another contrast, saturation and hue.
TEST_F(PlayersX11, ColourChangesWhatTheWindowShows)
{
    const uint32_t win = window(0, 320, 240);
    Decoded d;
    ASSERT_TRUE(MIRELA_OpenStream(3, nullptr, 0, 4096000));
    MIRELA_SetDrawCallBack(3, &Decoded::onDraw, &d);
    ASSERT_TRUE(MIRELA_Play(3, win));
    startFeeding(3);
    ASSERT_TRUE(showsPicture(win, 320, 240, d));
    // How much brighter the window is than the picture, over the sampled points.
    auto offset = [&] {
        int sum = 0;
        for (double fx : {0.25, 0.5, 0.75})
            for (double fy : {0.25, 0.5, 0.75}) {
                const Rgb shown = pixel(win, int(fx * 320), int(fy * 240)), decoded = d.at(fx, fy);
                sum += (shown.r + shown.g + shown.b) - (decoded.r + decoded.g + decoded.b);
            }
        // Nine points with three channels each make 27 differences, so this is the mean per
        // channel.
        return sum / 27;
    };
    // Tries for up to 250 * 20 ms = 5 s, as a new colour shows only with a later drawn picture.
    auto reaches = [&](const std::function<bool(int)>& wanted) {
        for (int i = 0; i < 250; ++i) {
            if (wanted(offset()))
                return true;
            std::this_thread::sleep_for(20ms);
        }
        ADD_FAILURE() << "offset " << offset();
        return false;
    };
    struct Case { int32_t brightness; std::function<bool(int)> wanted; const char* what; };
    for (const Case& k : {Case{128, [](int o) { return o > 25; }, "brighter"},
                          Case{0, [](int o) { return o < -25; }, "darker"},
                          Case{64, [](int o) { return std::abs(o) < 8; }, "the picture again"}}) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(MIRELA_SetColor(3, 0, k.brightness, 64, 64, 64));
        EXPECT_TRUE(reaches(k.wanted));
    }

    // Brightness at a colour other than the neutral one: the darkest and the
    // brightest settings still lie far apart, as they do at the neutral one
    // (some 150 there). Each reading is compared with the one before it, read
    // once it is steady: two readings a few pictures apart agree.
    auto afterFrames = [&](int frames) {
        const int until = d.count + frames;
        for (int i = 0; i < 400 && d.count < until; ++i)
            std::this_thread::sleep_for(5ms);
        return d.count >= until;
    };
    auto steady = [&](int *out) {
        // Takes two readings three frames apart and accepts them when they differ by at most 4, so
        // a picture drawn with the previous colour is not taken for the new state.
        for (int i = 0; i < 50; ++i) {
            if (!afterFrames(3))
                break;
            const int first = offset();
            if (!afterFrames(3))
                break;
            const int second = offset();
            if (std::abs(first - second) <= 4) {
                *out = second;
                return true;
            }
        }
        ADD_FAILURE() << "no steady reading after " << d.count << " frames";
        return false;
    };
    const int32_t contrast = 90, saturation = 30, hue = 80;
    int before = 0;
    ASSERT_TRUE(MIRELA_SetColor(3, 0, 128, contrast, saturation, hue));
    ASSERT_TRUE(steady(&before));
    // The lambdas hold before by reference and so see its value at the time they run. If the
    // bright reading was 60, the first case needs less than 10; if that settles at -40, the second
    // needs more than 10.
    for (const Case &k : {Case{0, [&before](int o) { return o < before - 50; }, "darker at another colour"},
                          Case{128, [&before](int o) { return o > before + 50; }, "brighter at another colour"}}) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(MIRELA_SetColor(3, 0, k.brightness, contrast, saturation, hue));
        EXPECT_TRUE(reaches(k.wanted)) << "the reading before " << before;
        ASSERT_TRUE(steady(&before));
    }
    stopFeeding();
    EXPECT_TRUE(MIRELA_CloseStream(3));
}

TEST_F(PlayersX11, RenderOffAndCloseStopDrawing)
{
    const uint32_t win = window(0, 160, 120);
    Decoded d;
    ASSERT_TRUE(MIRELA_OpenStream(2, nullptr, 0, 4096000));
    MIRELA_SetDrawCallBack(2, &Decoded::onDraw, &d);
    ASSERT_TRUE(MIRELA_Play(2, win));
    startFeeding(2);
    ASSERT_TRUE(showsPicture(win, 160, 120, d));

    const uint8_t clientDraws = 0, playerDraws = 1;
    ASSERT_TRUE(MIRELA_SetRenderOption(2, 1, &clientDraws));
    // Lets a picture that was being drawn when the option changed finish, so it cannot land after
    // the wipe.
    std::this_thread::sleep_for(100ms);
    blacken(win, 160, 120);
    const int before = d.count;
    EXPECT_TRUE(staysBlack(win, 160, 120));
    EXPECT_GT(d.count, before) << "draw callbacks go on";
    ASSERT_TRUE(MIRELA_SetRenderOption(2, 1, &playerDraws));
    EXPECT_TRUE(showsPicture(win, 160, 120, d));

    // The feeder is still running, so this also shows that input after the close brings no drawing
    // back.
    EXPECT_TRUE(MIRELA_CloseStream(2));
    blacken(win, 160, 120);
    EXPECT_TRUE(staysBlack(win, 160, 120));
    stopFeeding();
}

TEST_F(PlayersX11, NotAWindowDecodesWithoutDrawing)
{
    Decoded d;
    ASSERT_TRUE(MIRELA_OpenStream(3, nullptr, 0, 4096000));
    MIRELA_SetDrawCallBack(3, &Decoded::onDraw, &d);
    ASSERT_TRUE(MIRELA_Play(3, 0x7FFFFFF0)); // no such window
    for (size_t i = 0; i < stream_.size(); i += 4000)
        MIRELA_InputData(3, stream_.data() + i, uint32_t(std::min<size_t>(4000, stream_.size() - i)));
    for (int i = 0; i < 500 && d.count < 50; ++i)
        std::this_thread::sleep_for(10ms);
    // The stream goes in once, so each of its 50 frames must be decoded exactly once, the last one
    // too.
    EXPECT_EQ(d.count, 50);
    EXPECT_TRUE(MIRELA_CloseStream(3));
}

// A playing port decodes and draws on its one player thread: a pane costs
// one thread, and a picture reaches its window without a hop to another.
TEST_F(PlayersX11, APlayingPortDrawsOnItsOnePlayerThread)
{
    const uint32_t win = window(0, 240, 136);
    Decoded d;
    // Counted before the port is opened, so every thread the player starts for it is included.
    const int before = threadCount();
    ASSERT_TRUE(MIRELA_OpenStream(5, nullptr, 0, 4096000));
    MIRELA_SetDrawCallBack(5, &Decoded::onDraw, &d);
    ASSERT_TRUE(MIRELA_Play(5, win));
    startFeeding(5);
    // The picture must be visible before threads are counted; only then are decoding and drawing
    // both known to be at work.
    ASSERT_TRUE(showsPicture(win, 240, 136, d));
    EXPECT_EQ(threadCount() - before, 2) << "the test's feeder and the port's player thread";
    stopFeeding();
    EXPECT_TRUE(MIRELA_CloseStream(5));
}
