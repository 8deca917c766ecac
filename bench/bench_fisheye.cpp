// The fisheye renderer: a 1920x1920 fisheye picture at 25 pictures a second,
// fed as the player's draw callback delivers it, dewarped as Grid_4R into a
// 1280x720 X window (an Xvfb of the benchmark's own, Mesa's software GL).
// Each iteration is one second of pictures; the counters give the process
// CPU time per wall second (cores) and the pictures drawn and dropped.
#include "Orbisk.h"
#include "media/COpenGLThread.h"

#include "MediaSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#undef None
#undef Bool
#undef Status

namespace {

using Clock = std::chrono::steady_clock;

// Covers all threads of the process, so the renderer's work on its own thread is included.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Stands in as the render option hook and discards what it is given.
void ignoreRenderOption(int, int) {}

void BM_FisheyeGrid4R1920At25fps(benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the display connection below has been
    // closed.
    media_test::Xvfb xvfb;
    if (!xvfb.running()) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X connection");
        return;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1280, 720, 0, 0, 0);
    XMapWindow(display, window);
    // Pushes the create and map requests through to the X server before the window's id is handed
    // to the render thread.
    XSync(display, False);
    kessa::COpenGLThread::setRenderOptionHook(&ignoreRenderOption);
    {
        // The inner scope ends the thread object before its hook is removed and its window
        // destroyed.
        constexpr int kPort = 3, kSide = 1920;
        kessa::COpenGLThread thread(kPort, uintptr_t(window), nullptr);
        int32_t info[6] = {1 << 8, 0, 0, 0, 0, 0};
        thread.onPlayerInfo(kPort, 4, info);
        // The renderer does not have to exist when onPlayerInfo returns, so it is polled for up to
        // 10 seconds.
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (!thread.renderer() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!thread.renderer()) {
            state.SkipWithError("no renderer");
        } else {
            thread.onSetVRMountAndShapeType(0, 7);
            // One and a half bytes a pixel, the size of a 4:2:0 picture: 1920 * 1920 * 3 / 2 =
            // 5,529,600 bytes.
            std::vector<uint8_t> picture(size_t(kSide) * kSide * 3 / 2);
            // A repeating ramp instead of a flat picture: byte 13 is 7, byte 26 is 14, and the
            // cast wraps past 255.
            for (size_t i = 0; i < picture.size(); ++i)
                picture[i] = uint8_t(i * 7 / 13);
            int64_t drawn0 = 0, dropped0 = 0;
            Orbisk_TestCounts(thread.renderer(), nullptr, &drawn0, &dropped0);
            const double cpu0 = processCpuSeconds();
            const auto wall0 = Clock::now();
            // An absolute schedule kept across iterations. A late picture does not push back the
            // ones after it, since sleep_until returns at once for a time already past. 25 steps
            // of 40 ms make the one second of an iteration.
            auto due = wall0;
            for (auto _ : state) {
                for (int i = 0; i < 25; ++i) {
                    std::this_thread::sleep_until(due);
                    due += std::chrono::milliseconds(40);
                    thread.onDecodedFrame(kPort, picture.data(), int32_t(picture.size()), kSide, kSide);
                }
            }
            const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
            int64_t drawn = 0, dropped = 0, uploaded = 0;
            Orbisk_TestCounts(thread.renderer(), &uploaded, &drawn, &dropped);
            // 1.0 means one core kept fully busy for the whole run.
            state.counters["cpu_cores"] = (processCpuSeconds() - cpu0) / wall;
            state.counters["drawn_per_s"] = double(drawn - drawn0) / wall;
            state.counters["uploaded_per_s"] = double(uploaded) / wall;
            state.counters["dropped"] = double(dropped - dropped0);
        }
        // Reached with or without a renderer, so the thread is stopped on both paths.
        thread.Stop();
    }
    kessa::COpenGLThread::setRenderOptionHook(nullptr);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}
BENCHMARK(BM_FisheyeGrid4R1920At25fps)->Iterations(5)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
