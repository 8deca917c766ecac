// The play engine's drawing into X11 windows of an Xvfb of the test's own,
// against one libswscale scaling conversion (with the colour details) of
// the same picture: bilinear, the drawing the engine did before it scaled
// the planes itself, and area, the best libswscale has for shrinking.
#include "Scaler.h"
#include "XDraw.h"
#include "XvfbServer.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace kessa::play;

namespace {

constexpr int kW = 704, kH = 576;

void rgbToYuv(int r, int g, int b, uint8_t &y, uint8_t &u, uint8_t &v)
{
    y = uint8_t(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
    u = uint8_t(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
    v = uint8_t(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
}

// Colour bars over the top half, a grey ramp below them, and 4x4 cells of
// black and white at the bottom (as the simulator's pane codes).
AVFrame *testPicture(AVPixelFormat format = AV_PIX_FMT_YUV420P)
{
    AVFrame *f = av_frame_alloc();
    f->format = format;
    f->width = kW;
    f->height = kH;
    if (av_frame_get_buffer(f, 0) < 0)
        return nullptr;
    static const int bars[8][3] = {{235, 235, 235}, {235, 235, 16},  {16, 235, 235}, {16, 235, 16},
                                   {235, 16, 235},  {235, 16, 16},   {16, 16, 235},  {16, 16, 16}};
    const int chromaShift = format == AV_PIX_FMT_YUV422P ? 0 : 1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t Y, U, V;
            if (y < kH / 2) {
                const int *c = bars[x * 8 / kW];
                rgbToYuv(c[0], c[1], c[2], Y, U, V);
            } else if (y < kH * 3 / 4) {
                Y = uint8_t(16 + x * 219 / kW);
                U = V = 128;
            } else {
                Y = ((x * 4 / kW) + (y - kH * 3 / 4) * 16 / kH) & 1 ? 235 : 16;
                U = V = 128;
            }
            f->data[0][y * f->linesize[0] + x] = Y;
            if (x % 2 == 0 && y % (1 << chromaShift) == 0) {
                f->data[1][(y >> chromaShift) * f->linesize[1] + x / 2] = U;
                f->data[2][(y >> chromaShift) * f->linesize[2] + x / 2] = V;
            }
        }
    return f;
}

// The former drawing: the hue rotated over the whole source chroma, then one
// scaling conversion of the rectangle with the colour details (bilinear, or
// the filter given).
std::vector<uint8_t> reference(const AVFrame *f, int sx, int sy, int sw, int sh, const Colour &c, int w, int h,
                               int filter = SWS_BILINEAR)
{
    const bool planar420 = f->format == AV_PIX_FMT_YUV420P;
    const int cw = (f->width + 1) / 2, ch = planar420 ? (f->height + 1) / 2 : f->height;
    std::vector<uint8_t> chroma(size_t(cw) * ch * 2);
    for (int p = 0; p < 2; ++p)
        for (int y = 0; y < ch; ++y)
            std::copy_n(f->data[1 + p] + y * f->linesize[1 + p], cw, chroma.data() + size_t(p * ch + y) * cw);
    if (c.hue != 64)
        rotateHue(chroma.data(), cw, chroma.data() + size_t(cw) * ch, cw, cw, ch, c.hue);
    const int cy = planar420 ? sy / 2 : sy;
    const uint8_t *src[4] = {f->data[0] + sy * f->linesize[0] + sx, chroma.data() + cy * cw + sx / 2,
                             chroma.data() + size_t(ch + cy) * cw + sx / 2, nullptr};
    const int srcStride[4] = {f->linesize[0], cw, cw, 0};
    SwsContext *s =
        sws_getContext(sw, sh, AVPixelFormat(f->format), w, h, AV_PIX_FMT_BGRA, filter, nullptr, nullptr, nullptr);
    int *inv, *table, srcRange, dstRange, b, ct, sat;
    sws_getColorspaceDetails(s, &inv, &srcRange, &table, &dstRange, &b, &ct, &sat);
    sws_setColorspaceDetails(s, inv, srcRange, table, dstRange, (c.brightness - 64) * (1 << 16) / 128,
                             c.contrast * (1 << 16) / 64, c.saturation * (1 << 16) / 64);
    // libswscale may write a few bytes beyond the last row.
    std::vector<uint8_t> out(size_t(w) * h * 4 + 256);
    uint8_t *dst[4] = {out.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {w * 4, 0, 0, 0};
    sws_scale(s, src, srcStride, 0, sh, dst, dstStride);
    sws_freeContext(s);
    out.resize(size_t(w) * h * 4);
    return out;
}

struct Difference {
    double mean = 0;   // over every colour sample
    double beyond = 0; // share of samples off by more than 24
};

Difference compare(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    Difference d;
    size_t n = 0, far = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (size_t k = 0; k < 3; ++k) {
            const int e = std::abs(int(a[i + k]) - int(b[i + k]));
            d.mean += e;
            far += e > 24;
            ++n;
        }
    d.mean /= double(n ? n : 1);
    d.beyond = double(far) / double(n ? n : 1);
    return d;
}

// One server for the program: the engine keeps its X connection.
kessa_test::XvfbServer &xvfb()
{
    static kessa_test::XvfbServer server("1920x1080x24");
    return server;
}

class Drawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb().running())
            GTEST_SKIP() << "Xvfb is not available";
        c_ = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c_));
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        x_ = XConnection::get();
        ASSERT_TRUE(x_);
    }
    void TearDown() override
    {
        if (c_)
            xcb_disconnect(c_);
    }
    uint32_t window(int w, int h)
    {
        const uint32_t win = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, win, screen_->root, 0, 0, uint16_t(w), uint16_t(h), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
        xcb_map_window(c_, win);
        sync(c_);
        return win;
    }
    static void sync(xcb_connection_t *c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }
    // What the window shows: the drawer's connection synchronised first,
    // so that its put has been handled.
    std::vector<uint8_t> shown(uint32_t win, int w, int h)
    {
        sync(x_->conn());
        xcb_get_image_reply_t *img = xcb_get_image_reply(
            c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, win, 0, 0, uint16_t(w), uint16_t(h), ~0u), nullptr);
        if (!img)
            return {};
        const uint8_t *p = xcb_get_image_data(img);
        std::vector<uint8_t> out(p, p + xcb_get_image_data_length(img));
        std::free(img);
        return out;
    }

    xcb_connection_t *c_ = nullptr;
    xcb_screen_t *screen_ = nullptr;
    std::shared_ptr<XConnection> x_;
};

TEST_F(Drawing, MatchesOneScalingConversionAtPaneSizesWithEveryAdjustment)
{
    // The bounds are the bilinear conversion's; the area filter is sharper
    // than the engine's tent, more so where edges are much of the picture.
    struct Case {
        const char *what;
        int w, h;
        Colour colour;
        Region region;
        double mean = 1.5, beyond = 0.02;
    };
    const Region whole{};
    const Region zoom{true, 100, 60, 420, 300};
    const Case cases[] = {
        {"one pane", 1900, 1040, {}, whole},
        {"pane of 4", 950, 520, {}, whole},
        {"pane of 16", 424, 234, {}, whole},
        {"pane of 64", 210, 110, {}, whole, 2.0},
        {"pane of 64, every adjustment", 210, 110, {90, 40, 100, 80}, whole, 3.5, 0.04},
        {"pane code size", 160, 90, {}, whole},
        {"odd size", 301, 167, {}, whole},
        // Its chroma falls on pairs of columns as the conversion takes them.
        {"odd width", 301, 168, {}, whole},
        {"unscaled", kW, kH, {}, whole},
        {"enlarged", 1280, 720, {}, whole},
        {"wider, lower", 900, 200, {}, whole},
        {"brighter", 424, 234, {100, 64, 64, 64}, whole},
        {"darker", 424, 234, {20, 64, 64, 64}, whole},
        {"more contrast", 424, 234, {64, 100, 64, 64}, whole},
        {"less saturation", 424, 234, {64, 64, 10, 64}, whole},
        {"hue turned", 424, 234, {64, 64, 64, 100}, whole},
        {"everything", 352, 288, {80, 50, 90, 30}, whole},
        {"digital zoom", 424, 234, {}, zoom},
        {"zoom enlarged with hue", 800, 600, {64, 64, 64, 20}, zoom},
    };
    AVFrame *f = testPicture();
    ASSERT_TRUE(f);
    WindowDrawer drawer(x_);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t win = window(c.w, c.h);
        ASSERT_TRUE(drawer.draw(win, f, c.region, c.colour));
        const std::vector<uint8_t> got = shown(win, c.w, c.h);
        ASSERT_EQ(got.size(), size_t(c.w) * c.h * 4);
        const bool z = c.region.enabled;
        for (const int filter : {SWS_BILINEAR, SWS_AREA}) {
            SCOPED_TRACE(filter == SWS_AREA ? "area" : "bilinear");
            const std::vector<uint8_t> want = reference(f, z ? 100 : 0, z ? 60 : 0, z ? 320 : kW, z ? 240 : kH,
                                                        c.colour, c.w, c.h, filter);
            const Difference d = compare(got, want);
            const bool area = filter == SWS_AREA;
            EXPECT_LT(d.mean, c.mean + (area ? 2.5 : 0)) << c.w << "x" << c.h;
            // Colour edges may fall a chroma sample apart at odd sizes.
            EXPECT_LT(d.beyond, c.beyond + (area ? 0.04 : 0)) << c.w << "x" << c.h;
        }
        xcb_destroy_window(c_, win);
    }
    av_frame_free(&f);
}

TEST_F(Drawing, OtherFormatsStillScaleInOneConversion)
{
    AVFrame *p = testPicture(AV_PIX_FMT_YUV422P);
    ASSERT_TRUE(p);
    WindowDrawer drawer(x_);
    const uint32_t win = window(424, 234);
    ASSERT_TRUE(drawer.draw(win, p, Region{}, Colour{}));
    const Difference d = compare(shown(win, 424, 234), reference(p, 0, 0, kW, kH, Colour{}, 424, 234));
    EXPECT_LT(d.mean, 0.01);
    av_frame_free(&p);
}

// Every output is a weighted mean with weights summing exactly to one: a flat plane
// stays exactly flat at any size, also through the vectorised paths' tails.
TEST(PlaneScaler, FlatPlanesStayFlatAtAnySize)
{
    const int sizes[][4] = {{704, 576, 424, 234}, {704, 576, 160, 90}, {352, 288, 1900, 1040},
                            {5, 3, 97, 61},       {97, 61, 5, 3},      {704, 576, 704, 300},
                            {704, 576, 300, 576}, {64, 64, 64, 64},    {1, 1, 33, 17}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]) + " to " + std::to_string(s[2]) + "x" +
                     std::to_string(s[3]));
        for (const uint8_t level : {uint8_t(0), uint8_t(17), uint8_t(255)}) {
            std::vector<uint8_t> src(size_t(s[0]) * s[1], level), dst(size_t(s[2]) * s[3], uint8_t(level + 1));
            PlaneScaler scaler;
            ASSERT_TRUE(scaler.configure(s[0], s[1], s[2], s[3]));
            scaler.scale(src.data(), s[0], dst.data(), s[2]);
            EXPECT_EQ(std::count(dst.begin(), dst.end(), level), std::ptrdiff_t(dst.size())) << int(level);
        }
    }
    PlaneScaler none;
    EXPECT_FALSE(none.configure(704, 576, 0, 90));
}

// Each output's weights sum to one and are centred about where the output pixel's
// centre falls on the source (away from the edges, where the edge repeats);
// none lies beyond the tent's reach.
TEST(PlaneScaler, FiltersAreTentsCentredOnTheOutputPixels)
{
    const int ratios[][2] = {{704, 424}, {576, 234}, {704, 160}, {288, 1040}, {352, 1900}, {100, 100}, {7, 3}};
    for (const auto &r : ratios) {
        SCOPED_TRACE(std::to_string(r[0]) + " to " + std::to_string(r[1]));
        const int from = r[0], to = r[1];
        const double s = double(from) / to, radius = std::max(1.0, s);
        const PlaneScaler::Filter f = PlaneScaler::makeFilter(from, to);
        for (int i = 0; i < to; ++i) {
            const double c = (i + 0.5) * s - 0.5;
            int sum = 0;
            double centre = 0;
            for (int k = 0; k < f.taps; ++k) {
                const int w = f.weights[size_t(i * f.taps + k)], j = f.start[size_t(i)] + k;
                sum += w;
                centre += double(w) * j;
                if (w > 0 && j > 0 && j < from - 1) {
                    ASSERT_LT(std::abs(j - c), radius) << "output " << i << " tap " << j;
                }
            }
            ASSERT_EQ(sum, PlaneScaler::kWeightOne) << "output " << i;
            if (c - radius > 0 && c + radius < from - 1) {
                ASSERT_NEAR(centre / PlaneScaler::kWeightOne, c, 0.15) << "output " << i; // sampled tents lean a little
            }
        }
    }
}

// The vectorised rows, the columns (by byte permutes where the processor
// has them and a group of 32 outputs' taps lie within 128 bytes, else by
// turned strips) and their edges give what the filters say, pixel for pixel
// (rows first, each pass rounded to 8 bits).
TEST(PlaneScaler, VectorisedPassesGiveTheFiltersResult)
{
    const bool permutes = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    struct Size {
        int sw, sh, dw, dh;
        bool byPermutes; // where the processor has them
    };
    const Size sizes[] = {
        {704, 576, 424, 234, true},   // 16 panes
        {704, 576, 240, 135, true},   // 64 panes: three pairs of taps
        {704, 576, 300, 576, true},   // across only: the source rows read in place
        {352, 288, 1900, 1040, true}, // enlarged
        {40, 30, 20, 15, true},       // one group, less than 32 outputs
        {33, 17, 70, 40, true},       // the last group short
        {704, 576, 301, 167, true},
        {704, 576, 160, 90, false},    // a group's taps over 128 bytes
        {1920, 1080, 240, 135, false}, // more than four pairs of taps
        {97, 61, 5, 3, false},
    };
    for (const Size &s : sizes) {
        SCOPED_TRACE(std::to_string(s.sw) + "x" + std::to_string(s.sh) + " to " + std::to_string(s.dw) + "x" +
                     std::to_string(s.dh));
        const int sw = s.sw, sh = s.sh, dw = s.dw, dh = s.dh;
        std::vector<uint8_t> src(size_t(sw) * sh);
        uint32_t seed = 12345;
        for (uint8_t &v : src)
            v = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
        const PlaneScaler::Filter rows = PlaneScaler::makeFilter(sh, dh), columns = PlaneScaler::makeFilter(sw, dw);
        std::vector<uint8_t> mid(size_t(sw) * dh), want(size_t(dw) * dh);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < sw; ++x) {
                unsigned a = PlaneScaler::kWeightOne / 2;
                for (int k = 0; k < rows.taps; ++k)
                    a += src[size_t(rows.start[size_t(y)] + k) * sw + x] * rows.weights[size_t(y * rows.taps + k)];
                mid[size_t(y) * sw + x] = uint8_t(a >> PlaneScaler::kWeightBits);
            }
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                unsigned a = PlaneScaler::kWeightOne / 2;
                for (int k = 0; k < columns.taps; ++k)
                    a += mid[size_t(y) * sw + size_t(columns.start[size_t(x)] + k)] *
                         columns.weights[size_t(x * columns.taps + k)];
                want[size_t(y) * dw + x] = uint8_t(a >> PlaneScaler::kWeightBits);
            }
        PlaneScaler scaler;
        ASSERT_TRUE(scaler.configure(sw, sh, dw, dh));
        EXPECT_EQ(scaler.acrossByPermutes(), permutes && s.byPermutes);
        std::vector<uint8_t> got(size_t(dw) * dh);
        scaler.scale(src.data(), sw, got.data(), dw);
        EXPECT_EQ(got, want);
    }
}

} // namespace
