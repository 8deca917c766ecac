// The drawing's scale and colour conversion of one 704x576 4:2:0 picture at
// the pane sizes of 1, 4, 16 and 64 panes on a 1920x1080 page: the play
// engine's drawer against one libswscale conversion straight to the
// window's BGRA with its area, fast bilinear and bilinear filters, and
// against two passes: the planes scaled (by the engine's plane scaler to
// 4:2:0 or 4:2:2, or by libswscale's planar scaling with those filters),
// then converted unscaled (each context made once per size, as a drawer
// would keep it). The counter
// "diff_vs_area" is the mean difference of a colour sample from the area
// filter's picture.
#include "Scaler.h"
#include "XDraw.h"

#include "MediaSupport.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kW = 704, kH = 576;
constexpr int kSizes[4][2] = {{1920, 1080}, {960, 540}, {480, 270}, {240, 135}};

// A camera-like picture: smooth gradients, a fine texture and hard edges.
AVFrame* picture()
{
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = kW;
    f->height = kH;
    av_frame_get_buffer(f, 32);
    unsigned seed = 7;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) & 15) - 8;
            int v = 40 + x * 150 / kW + y * 50 / kH + noise;
            if ((x / 44 + y / 36) % 5 == 0)
                v = 235;
            f->data[0][y * f->linesize[0] + x] = uint8_t(std::clamp(v, 16, 235));
            if (x % 2 == 0 && y % 2 == 0) {
                f->data[1][(y / 2) * f->linesize[1] + x / 2] = uint8_t(128 + (x - kW / 2) * 60 / kW);
                f->data[2][(y / 2) * f->linesize[2] + x / 2] = uint8_t(128 + (y - kH / 2) * 60 / kH);
            }
        }
    return f;
}

void swsPicture(const AVFrame* f, int w, int h, int flags, SwsContext** keep, std::vector<uint8_t>* out)
{
    if (!*keep)
        *keep = sws_getContext(kW, kH, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
    out->resize(size_t(w) * h * 4 + 256);
    uint8_t* dst[4] = {out->data(), nullptr, nullptr, nullptr};
    const int stride[4] = {w * 4, 0, 0, 0};
    sws_scale(*keep, f->data, f->linesize, 0, kH, dst, stride);
}

double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t bytes)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i + 3 < bytes; i += 4)
        for (size_t k = 0; k < 3; ++k, ++n)
            sum += std::abs(int(a[i + k]) - int(b[i + k]));
    return n ? sum / double(n) : 0;
}

// The planes scaled first into an intermediate at the window's size, then
// converted unscaled by libswscale: the engine's own plane scaler (to 4:2:0
// or 4:2:2) or libswscale's planar scaling with one of its filters.
struct TwoPass {
    int flags = 0;       // 0: the engine's plane scaler
    bool chroma422 = false;
    SwsContext* planar = nullptr;
    SwsContext* packed = nullptr;
    kessa::play::PlaneScaler luma, chroma;
    std::vector<uint8_t> planes;
    ~TwoPass()
    {
        sws_freeContext(planar);
        sws_freeContext(packed);
    }
    void run(const AVFrame* f, int w, int h, uint8_t* out)
    {
        const int cw = (w + 1) / 2, ch = chroma422 ? h : (h + 1) / 2;
        const AVPixelFormat mid = chroma422 ? AV_PIX_FMT_YUV422P : AV_PIX_FMT_YUV420P;
        planes.resize(size_t(w) * h + 2 * size_t(cw) * ch + 256);
        uint8_t* p[4] = {planes.data(), planes.data() + size_t(w) * h, planes.data() + size_t(w) * h + size_t(cw) * ch,
                         nullptr};
        int ps[4] = {w, cw, cw, 0};
        if (flags) {
            if (!planar)
                planar = sws_getContext(kW, kH, AV_PIX_FMT_YUV420P, w, h, mid, flags, nullptr, nullptr, nullptr);
            sws_scale(planar, f->data, f->linesize, 0, kH, p, ps);
        } else {
            luma.configure(kW, kH, w, h);
            chroma.configure(kW / 2, kH / 2, cw, ch);
            luma.scale(f->data[0], f->linesize[0], p[0], w);
            chroma.scale(f->data[1], f->linesize[1], p[1], cw);
            chroma.scale(f->data[2], f->linesize[2], p[2], cw);
        }
        if (!packed)
            packed = sws_getContext(w, h, mid, w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* dst[4] = {out, nullptr, nullptr, nullptr};
        const int stride[4] = {w * 4, 0, 0, 0};
        sws_scale(packed, p, ps, 0, h, dst, stride);
    }
};

// range(0): the size (0: 1 pane ... 3: 64 panes); range(1): 0 the engine's
// drawer; one libswscale conversion with 1 area, 2 fast bilinear, 3
// bilinear; two passes: 4 the engine's plane scaler to 4:2:0, 5 to 4:2:2,
// libswscale's planar scaling to 4:2:0 with 6 area, 7 fast bilinear, 8
// bilinear.
// The drawers' X connection, on an Xvfb of the benchmark's own; none (the
// benchmark skipped) without one.
std::shared_ptr<kessa::play::XConnection> benchConnection(benchmark::State& state)
{
    static media_test::Xvfb xvfb;
    auto x = kessa::play::XConnection::get();
    if (!x)
        state.SkipWithError("no X connection");
    return x;
}

void BM_PaneScaleConvert(benchmark::State& state)
{
    auto x = benchConnection(state);
    if (!x)
        return;
    const int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
    const int method = int(state.range(1));
    AVFrame* f = picture();
    SwsContext* area = nullptr;
    std::vector<uint8_t> want;
    swsPicture(f, w, h, SWS_AREA, &area, &want);
    sws_freeContext(area);
    kessa::play::WindowDrawer drawer(x);
    SwsContext* sws = nullptr;
    const int oneFlags[] = {0, SWS_AREA, SWS_FAST_BILINEAR, SWS_BILINEAR};
    TwoPass two;
    two.chroma422 = method == 5;
    two.flags = method == 6 ? SWS_AREA : method == 7 ? SWS_FAST_BILINEAR : method == 8 ? SWS_BILINEAR : 0;
    std::vector<uint8_t> out(kessa::play::WindowDrawer::convertedBytes(w, h));
    for (auto _ : state) {
        if (method == 0)
            drawer.convert(f, 0, 0, kW, kH, kessa::play::Colour{}, w, h, out.data());
        else if (method <= 3)
            swsPicture(f, w, h, oneFlags[method], &sws, &out);
        else
            two.run(f, w, h, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["diff_vs_area"] = meanDifference(out, want, size_t(w) * h * 4);
    sws_freeContext(sws);
    av_frame_free(&f);
}
BENCHMARK(BM_PaneScaleConvert)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 8}})->Unit(benchmark::kMicrosecond);

// The engine's drawer on a picture that is no longer in the cache, as a
// live pane meets it after the decoder has gone on to other work.
// range(0): the size as above; range(1): 0 in the cache, 1 out of the
// second-level cache (other work of 4 MB since), 2 out of every cache.
void BM_PaneDrawerColdPicture(benchmark::State& state)
{
    auto x = benchConnection(state);
    if (!x)
        return;
    const int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
    AVFrame* f = picture();
    kessa::play::WindowDrawer drawer(x);
    std::vector<uint8_t> out(kessa::play::WindowDrawer::convertedBytes(w, h));
    std::vector<uint8_t> other(4u << 20, 1);
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(1) == 1)
            for (size_t i = 0; i < other.size(); i += 64)
                other[i] = uint8_t(other[i] + 1);
        else if (state.range(1) == 2)
            for (int p = 0; p < 3; ++p)
                for (int y = 0; y < (p ? kH / 2 : kH); ++y)
                    for (int x0 = 0; x0 < (p ? kW / 2 : kW); x0 += 64)
                        __builtin_ia32_clflush(f->data[p] + y * f->linesize[p] + x0);
        benchmark::DoNotOptimize(other.data());
        state.ResumeTiming();
        drawer.convert(f, 0, 0, kW, kH, kessa::play::Colour{}, w, h, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    av_frame_free(&f);
}
BENCHMARK(BM_PaneDrawerColdPicture)->ArgsProduct({{2, 3}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

} // namespace
