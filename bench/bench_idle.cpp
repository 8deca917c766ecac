// What the core costs doing nothing: logged in with the simulator's default
// set of seven devices online, no live video, 10 s idle. Process CPU comes
// from /proc/self/stat, thread wake-ups from the voluntary and involuntary
// context switches in /proc/self/task/*/status.
//
// The core's threads are those that appear after the simulator is up and
// before the idle span begins (dispatcher, router and modules, the login
// module's threads, the alarm handle, the error log, the loader, ...); the
// benchmark's own threads and the simulator's event thread exist before and
// are counted apart. Live video would add the players' and the simulator's
// stream threads; there is none here.
#include "KessaClient.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include "DevSim.h"

#include "BenchStoresLoaded.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Guards g_online, which the event callback fills while the benchmark's thread polls its size.
std::mutex g_onlineMutex;
// Holds device ids, so a device that reports online twice still counts once.
std::set<intptr_t> g_online;

// Every event is passed to bench::noteEvent before the filter, because the wait for the stores
// relies on it. Only an online event with v3 equal to 1 adds its device id, v1. Nothing is removed
// when a device drops, so the set means "has been online since the last clear".
void KESSA_CALL onEvent(int type, int kind, intptr_t v1, intptr_t, intptr_t v3, intptr_t, intptr_t, intptr_t,
                        void*)
{
    bench::noteEvent(type, kind);
    if (type == KESSA_CLIENT_EVENT_DEVICE && kind == KESSA_DEVICE_ONLINE && v3 == 1) {
        std::lock_guard<std::mutex> lock(g_onlineMutex);
        g_online.insert(v1);
    }
}

size_t onlineCount()
{
    std::lock_guard<std::mutex> lock(g_onlineMutex);
    return g_online.size();
}

// Voluntary and involuntary switches are added up into one number, running since the thread began;
// a rate needs the difference of two samples.
struct ThreadSample {
    std::string name;
    long long switches = 0;
};

// Skips "." and ".."; the other entries are thread ids. If the directory can't be opened the list
// is empty.
std::vector<int> taskIds()
{
    std::vector<int> ids;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                ids.push_back(std::atoi(e->d_name));
        closedir(d);
    }
    return ids;
}

std::map<int, ThreadSample> sampleThreads()
{
    std::map<int, ThreadSample> out;
    for (int tid : taskIds()) {
        const std::string dir = "/proc/self/task/" + std::to_string(tid);
        std::ifstream status(dir + "/status");
        // A thread may end between the listing and this open; it is then left out of the sample.
        if (!status)
            continue;
        ThreadSample s;
        std::string line;
        while (std::getline(status, line)) {
            long long v = 0;
            // sscanf matches from the start of the line, so the first pattern does not also catch
            // the "nonvoluntary" line. The space in the format accepts the tab that the kernel
            // writes.
            if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %lld", &v) == 1 ||
                std::sscanf(line.c_str(), "nonvoluntary_ctxt_switches: %lld", &v) == 1)
                s.switches += v;
            else if (line.compare(0, 5, "Name:") == 0)
                s.name = line.substr(line.find_first_not_of(" \t", 5));
        }
        out[tid] = s;
    }
    return out;
}

// utime + stime of the whole process, in seconds.
double processCpuSeconds()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Numbering starts at 3 because the process id and the name have been cut off: from "7 (a b) S
    // 1 ..." the first field read is "S", field 3. User time is then field 14 and system time
    // field 15, both in clock ticks.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        else if (i == 15)
            stime = std::stoull(field);
    }
    // With 100 ticks a second, 250 ticks give 2.5 s, and one tick over the 10 s span is 0.1
    // percent of a core.
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The same quantity from a clock with a much finer step than the ticks of /proc, reported beside
// it as a second reading.
double processCpuClockSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_IdleSevenDevicesOnline(benchmark::State& state)
{
    constexpr int kIdleSeconds = 10;
    for (auto _ : state) {
        QTemporaryDir dir;
        kessa::CCoreSettings::setApplicationFolder(dir.path());
        devsim::Simulator& sim = devsim::Simulator::instance();
        sim.reset(true);
        const std::vector<devsim::DeviceProfile> set = devsim::Simulator::builtInSet();
        // Taken after the simulator's reset and before Kessa_Client_Init: a thread id found here
        // is later counted as not the core's.
        const std::map<int, ThreadSample> before = sampleThreads();

        {
            // The block releases the mutex before the core starts, as onEvent takes the same one.
            std::lock_guard<std::mutex> lock(g_onlineMutex);
            g_online.clear();
        }
        Kessa_Client_Init(0, &onEvent, nullptr, 0);
        // Read before the login, so that a load finishing during the login call still counts as a
        // new one.
        const int loads = bench::storesLoadedCount();
        Kessa_Client_UserLogin("admin", "qelto", 0, nullptr);
        if (!bench::waitStoresLoaded(loads)) {
            state.SkipWithError("the stores did not load");
            Kessa_Client_UnInit();
            break;
        }
        for (const devsim::DeviceProfile& s : set) {
            // A family other than the three tested is added as KESSA_VENDOR_ZEPH.
            const int vendor = s.family == devsim::Family::Onvif   ? KESSA_VENDOR_ONVIF
                               : s.family == devsim::Family::HcNet ? KESSA_VENDOR_HCNET
                               : s.family == devsim::Family::DhNet ? KESSA_VENDOR_DHNET
                                                                   : KESSA_VENDOR_ZEPH;
            Kessa_Client_AddDeviceByIP(s.address.c_str(), s.port, s.user.c_str(), s.password.c_str(), vendor,
                                       s.name.c_str(), 0);
        }
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (onlineCount() < set.size() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Tests the count again, not the clock, so a device that arrives just at the deadline is
        // accepted.
        if (onlineCount() < set.size()) {
            state.SkipWithError("not every device came online");
            Kessa_Client_UnInit();
            break;
        }
        // The link check and the last login's notices end well within this.
        std::this_thread::sleep_for(std::chrono::seconds(2));

        // The threads are sampled before the CPU clocks are read here, and after them at the end,
        // which keeps the cost of walking /proc out of the CPU figures.
        const std::map<int, ThreadSample> start = sampleThreads();
        const double cpu0 = processCpuSeconds(), clock0 = processCpuClockSeconds();
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = processCpuSeconds() - cpu0, clock = processCpuClockSeconds() - clock0;
        const std::map<int, ThreadSample> end = sampleThreads();

        long long coreWakes = 0, otherWakes = 0;
        int coreThreads = 0;
        std::vector<std::pair<long long, std::string>> busiest;
        const int self = int(gettid());
        for (const auto& [tid, s] : end) {
            const auto at = start.find(tid);
            // A thread that started during the span has no first sample and counts from zero. With
            // 1,200 switches at the start and 1,350 at the end, n is 150, or 15 wake-ups a second
            // over 10 s.
            const long long n = s.switches - (at != start.end() ? at->second.switches : 0);
            if (before.count(tid) || tid == self) {
                otherWakes += n;
                continue;
            }
            ++coreThreads;
            coreWakes += n;
            if (n > 0)
                busiest.emplace_back(n, s.name + " (" + std::to_string(tid) + ")");
        }
        // Sorting through reverse iterators puts the largest count first.
        std::sort(busiest.rbegin(), busiest.rend());
        for (const auto& [n, name] : busiest)
            std::fprintf(stderr, "  %-32s %6.1f wake-ups/s\n", name.c_str(), double(n) / seconds);

        state.counters["core_wakeups_per_s"] = double(coreWakes) / seconds;
        state.counters["other_wakeups_per_s"] = double(otherWakes) / seconds;
        state.counters["core_threads"] = coreThreads;
        // Percent of one core: 0.05 s of CPU time in 10 s gives 0.5.
        state.counters["cpu_percent_stat"] = 100.0 * cpu / seconds;
        state.counters["cpu_percent_clock"] = 100.0 * clock / seconds;

        // The core stops before the two stores it uses are released, and the simulator is reset
        // once nothing is connected to it.
        Kessa_Client_UnInit();
        kessa::CDeviceInfoManager::UnInstance();
        kessa::CUserInfoManager::UnInstance();
        sim.reset(true);
    }
}

} // namespace

BENCHMARK(BM_IdleSevenDevicesOnline)->Iterations(1)->Unit(benchmark::kSecond);
