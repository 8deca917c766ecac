// Device simulator: start-up of the default set with its video loops, and the cost of streaming
// 64 channels at 25 fps to a null consumer (encoding happens before timing).
#include "DevSim.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Start-up with what a first open of every default camera waits for: the
// default set loaded and each of its streams' loops read from the loop
// folder the build wrote (a loop missing there would be encoded, counted in
// "encoded").
void BM_DevSimDefaultSetStartUp(benchmark::State& state)
{
    const std::string folder = devsim::loopFolder();
    int encoded = 0;
    for (auto _ : state) {
        devsim::Simulator::instance().reset(true);
        for (const devsim::DeviceView& d : devsim::Simulator::instance().devices())
            for (const devsim::StreamProfile& st : {d.profile.channels.front().main, d.profile.channels.front().sub}) {
                bool enc = false;
                devsim::storeLoop(st.width, st.height, st.codec, st.fps, 2, folder, &enc);
                encoded += enc ? 1 : 0;
            }
    }
    state.counters["encoded"] = encoded;
}
BENCHMARK(BM_DevSimDefaultSetStartUp)->Unit(benchmark::kMillisecond);

void BM_DevSim64ChannelsAt25Fps(benchmark::State& state)
{
    devsim::Simulator& sim = devsim::Simulator::instance();
    sim.reset(false);
    devsim::DeviceProfile profile;
    profile.address = "127.0.0.50";
    profile.analog = 64;
    const int dev = sim.addDevice(profile);
    (void)dev;
    devsim::Err err;
    const int s = sim.login(devsim::Family::Maker, devsim::LoginBy::Address, "127.0.0.50", 34567, "admin", "admin",
                            {}, nullptr, &err);
    devsim::videoLoop(704, 576, devsim::Codec::H264, 25);   // encode before timing
    std::atomic<int64_t> bytes{0}, frames{0};
    std::mutex startedLock;
    std::condition_variable allStarted;
    int started = 0;
    std::vector<std::unique_ptr<std::atomic<bool>>> first;
    for (int ch = 0; ch < 64; ++ch)
        first.push_back(std::make_unique<std::atomic<bool>>(false));
    std::vector<int> streams;
    for (int ch = 0; ch < 64; ++ch)
        streams.push_back(sim.openLive(s, ch, 0, [&, ch](const devsim::Frame& f) {
            bytes += int64_t(f.size);
            ++frames;
            if (!first[size_t(ch)]->exchange(true)) {
                std::lock_guard<std::mutex> lock(startedLock);
                if (++started == 64)
                    allStarted.notify_all();
            }
        }, &err));
    // Each channel's marked pictures are encoded on its first open; timing
    // starts once every channel sends (bounded, a first build encodes 64).
    {
        std::unique_lock<std::mutex> lock(startedLock);
        allStarted.wait_for(lock, std::chrono::minutes(5), [&] { return started == 64; });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (auto _ : state) {
        const double c0 = cpuSeconds();
        const int64_t f0 = frames;
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.counters["cpu_cores"] = (cpuSeconds() - c0) / wall;
        state.counters["fps_total"] = double(frames - f0) / wall;
    }
    for (int id : streams)
        sim.closeStream(id);
    sim.reset(true);
}
BENCHMARK(BM_DevSim64ChannelsAt25Fps)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
