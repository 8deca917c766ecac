// Live view against the simulator through the whole core: from
// Kessa_Client_StartPreview to the first picture drawn into an X window (an
// Xvfb of the benchmark's own; the window is polled), median, 95th
// percentile and longest of 50 opens of a 1280x720 camera; and 64 windowless windows on 16 recorders opened at once
// until every one has its first picture (picture-size event).
#include "KessaClient.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include "DevSim.h"
#include "MediaSupport.h"

#include "BenchStoresLoaded.h"
#include "BenchXWindow.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWindows = 64;

// Per window: pictures decoded (picture-size events) and closes reported.
std::array<std::atomic<int>, kWindows> g_decoded{};
std::array<std::atomic<int>, kWindows> g_closed{};
std::atomic<int> g_online{0};
// Woken by every counted event: a waiter on the counts sleeps until one comes.
std::mutex g_eventMutex;
std::condition_variable g_eventCv;

void KESSA_CALL onEvent(int type, int kind, intptr_t v1, intptr_t, intptr_t v3, intptr_t, intptr_t, intptr_t,
                        void*)
{
    bench::noteEvent(type, kind);
    if (type == KESSA_CLIENT_EVENT_MEDIA && kind == KESSA_MEDIA_RESOLUTION_CHANGED && v1 >= 0 && v1 < kWindows)
        ++g_decoded[size_t(v1)];
    else if (type == KESSA_CLIENT_EVENT_REALPLAY && kind == KESSA_REALPLAY_CLOSED && v3 >= 0 && v3 < kWindows)
        ++g_closed[size_t(v3)];
    else if (type == KESSA_CLIENT_EVENT_DEVICE && kind == KESSA_DEVICE_ONLINE)
        ++g_online;
    else
        return;
    // Under the lock: a waiter between its test and its sleep misses nothing.
    { std::lock_guard<std::mutex> lock(g_eventMutex); }
    g_eventCv.notify_all();
}

// Until the counts that the events keep satisfy pred: asleep between events
// (a waiter that spins takes a core from the players it waits for).
template <class Pred>
bool waitForEvents(Pred pred, int seconds = 60)
{
    std::unique_lock<std::mutex> lock(g_eventMutex);
    return g_eventCv.wait_for(lock, std::chrono::seconds(seconds), pred);
}

// Until pred, which no event reports (a window's pixels): polled.
template <class Pred>
bool waitFor(Pred pred, int seconds = 60)
{
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The core up, logged in as the administrator, with the given devices online.
struct Core {
    QTemporaryDir dir;
    bool loaded = false;
    explicit Core(const std::vector<std::string>& addresses)
    {
        kessa::CCoreSettings::setApplicationFolder(dir.path());
        devsim::Simulator::instance().reset(true);
        g_online = 0;
        Kessa_Client_Init(0, &onEvent, nullptr, 0);
        const int loads = bench::storesLoadedCount();
        Kessa_Client_UserLogin("admin", "qelto", 0, nullptr);
        loaded = bench::waitStoresLoaded(loads);
        for (const std::string& a : addresses)
            ids.push_back(Kessa_Client_AddDeviceByIP(a.c_str(), 34567, "admin", "admin", 0, nullptr, 0));
        waitForEvents([&] { return g_online >= int(addresses.size()); });
        for (int w = 0; w < kWindows; ++w)
            Kessa_Client_CreatePlayWindow(w, 0, 0);
    }
    ~Core()
    {
        Kessa_Client_UnInit();
        kessa::CDeviceInfoManager::UnInstance();
        kessa::CUserInfoManager::UnInstance();
        devsim::Simulator::instance().reset(true);
    }
    std::vector<int> ids;
};

void closeWindow(int w)
{
    const int closed = g_closed[size_t(w)];
    Kessa_Client_StopPreviewByWnd(w);
    waitForEvents([&] { return g_closed[size_t(w)] > closed; });
}


void BM_LiveViewStartPreviewToFirstDrawnPicture(benchmark::State& state)
{
    media_test::Xvfb xvfb;
    if (!xvfb.running()) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    bench::XWindow window;
    if (!window.ok()) {
        state.SkipWithError("no X connection");
        return;
    }
    Core core({"127.0.0.13"});
    if (!core.loaded) {
        state.SkipWithError("the stores did not load");
        return;
    }
    Kessa_Client_CreatePlayWindow(0, uintptr_t(window.win), 0);
    // One untimed open first: the simulator encodes the channel's marked
    // pictures on its first open, which no device does.
    Kessa_Client_StartPreview(core.ids[0], 0, 0, 0, 0);
    waitFor([&] { return window.drawn(); });
    closeWindow(0);
    std::vector<double> ms;
    for (auto _ : state) {
        window.clear();
        waitFor([&] { return !window.drawn(); });
        const auto start = Clock::now();
        Kessa_Client_StartPreview(core.ids[0], 0, 0, 0, 0);
        if (!waitFor([&] { return window.drawn(); })) {
            state.SkipWithError("nothing drawn");
            break;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        ms.push_back(elapsed * 1000);
        closeWindow(0);
    }
    if (!ms.empty()) {
        state.counters["first_ms"] = ms.front();
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        // The tail: an open that starts its decoder on other than a key
        // frame waits for the next one, a whole key-frame interval.
        state.counters["p95_ms"] = ms[std::min(ms.size() - 1, (ms.size() * 95 + 99) / 100 - 1)];
        state.counters["max_ms"] = ms.back();
    }
}
BENCHMARK(BM_LiveViewStartPreviewToFirstDrawnPicture)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LiveViewSixtyFourWindowsAtOnce(benchmark::State& state)
{
    devsim::Simulator::instance().reset(true);
    std::vector<std::string> addresses;
    for (int d = 0; d < 16; ++d)
        addresses.push_back("127.0.4." + std::to_string(d + 1));
    Core core({});
    if (!core.loaded) {
        state.SkipWithError("the stores did not load");
        return;
    }
    for (const std::string& a : addresses) {
        devsim::DeviceProfile profile;
        profile.name = "Recorder " + a;
        profile.address = a;
        profile.analog = 4;
        devsim::Simulator::instance().addDevice(profile);
        core.ids.push_back(Kessa_Client_AddDeviceByIP(a.c_str(), 34567, "admin", "admin", 0, nullptr, 0));
    }
    waitForEvents([&] { return g_online >= 16; });
    std::vector<double> ms;
    for (auto _ : state) {
        std::array<int, kWindows> before;
        for (int w = 0; w < kWindows; ++w)
            before[size_t(w)] = g_decoded[size_t(w)];
        const auto start = Clock::now();
        for (int w = 0; w < kWindows; ++w)
            Kessa_Client_StartPreview(core.ids[size_t(w / 4)], w, w % 4, 1, 0);
        const bool all = waitForEvents([&] {
            for (int w = 0; w < kWindows; ++w)
                if (g_decoded[size_t(w)] <= before[size_t(w)])
                    return false;
            return true;
        });
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        ms.push_back(elapsed * 1000);
        for (int w = 0; w < kWindows; ++w)
            closeWindow(w);
        if (!all) {
            state.SkipWithError("not every window got a picture");
            break;
        }
    }
    if (!ms.empty()) {
        // The first opens read the 64 channels' pictures from the
        // simulator's files and make the process's first preview.
        state.counters["first_ms"] = ms.front();
        std::sort(ms.begin() + 1, ms.end());
        state.counters["later_median_ms"] = ms.size() > 1 ? ms[1 + (ms.size() - 1) / 2] : ms.front();
    }
}
BENCHMARK(BM_LiveViewSixtyFourWindowsAtOnce)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
