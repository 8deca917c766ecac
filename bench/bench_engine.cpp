// The device engine: 256 simulated devices added at once until the last is
// online (wall time and process CPU), and one link-check round over 1,000
// devices.
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "engine/CLogicMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include "DevSim.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

using namespace kessa;

namespace {

// The folder must be set before anything asks CDataCenter for its data folder, and that folder
// must exist on disk before the loader thread starts. Waiting for the loader keeps callers from
// adding devices while stored data is still being read.
void loginAs(const QString& folder)
{
    CCoreSettings::setApplicationFolder(folder);
    CDataCenter* dc = CDataCenter::Instance();
    Kessa_UserInfo user;
    std::memset(&user, 0, sizeof user);
    std::strcpy(user.Name, "bench");
    dc->setUserFolder(user);
    QDir().mkpath(dc->getDataFolder());
    dc->startLoadThread();
    dc->waitForLoader(-1);
}

// The singletons go first and the simulator is reset last, so the simulated devices stay up while
// the core is taken down.
void shutdown()
{
    CMessageBroker::UnInstance();
    CDataCenter::UnInstance();
    CDeviceInfoManager::UnInstance();
    CUserInfoManager::UnInstance();
    devsim::Simulator::instance().reset(false);
}

Kessa_DeviceInfo deviceAt(int i)
{
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    std::snprintf(d.Name, sizeof d.Name, "device %d", i);
    std::snprintf(d.Address, sizeof d.Address, "127.1.%d.%d", i / 250, i % 250 + 1);
    std::strcpy(d.Password, "admin");
    return d;
}

// Counts the CPU time of every thread in the process, the simulator's as well as the core's.
double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void BM_256DevicesOnline(benchmark::State& state)
{
    const int n = 256;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        devsim::Simulator& sim = devsim::Simulator::instance();
        sim.reset(false);
        for (int i = 0; i < n; ++i) {
            devsim::DeviceProfile s;
            s.address = deviceAt(i).Address;
            s.password = "admin";
            sim.addDevice(s);
        }
        loginAs(dir.path());
        CDataCenter* dc = CDataCenter::Instance();
        // Fetched for its side effect while the clock is paused, so the work of a first call stays
        // out of the measured time.
        CMessageBroker::Instance()->getRouter();
        std::vector<int> ids;
        const double cpu0 = processCpuSeconds();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            Kessa_DeviceInfo d = deviceAt(i);
            ids.push_back(dc->addDevice(&d));
        }
        // The order of the waits doesn't matter: a device that is already online costs one status
        // read, so the loop ends with the slowest one. The 1 ms sleep limits both the polling cost
        // and the error in the result.
        for (int id : ids) {
            while (dc->getDeviceStatus(id) != 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        state.counters["last_online_s"] = seconds;
        state.counters["cpu_s"] = processCpuSeconds() - cpu0;
        shutdown();
        state.ResumeTiming();
    }
}
// Real time is reported because the work happens on other threads while this one mostly sleeps.
BENCHMARK(BM_256DevicesOnline)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pass of the link check over 1,000 stored devices at the working ping
// time-out and pause (every address answers on loopback).
void BM_LinkCheckRound1000(benchmark::State& state)
{
    QTemporaryDir dir;
    loginAs(dir.path());
    CDataCenter* dc = CDataCenter::Instance();
    for (int i = 0; i < 1000; ++i) {
        Kessa_DeviceInfo d = deviceAt(i);
        // Goes straight into the store instead of through addDevice, which the first benchmark
        // uses to bring devices online.
        CDeviceInfoManager::Instance()->insertDevice(d);
    }
    CLogicMdl* router = CMessageBroker::Instance()->getRouter();
    auto* login = dynamic_cast<CLoginDeviceMdl*>(router->module(MODULE_LOGIN));
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        login->CheckAllDevLinkStatus();
        state.counters["cpu_s"] = processCpuSeconds() - cpu0;
    }
    // Must be read before shutdown() removes the data center.
    state.counters["devices"] = dc->getDeviceCount();
    shutdown();
}
BENCHMARK(BM_LinkCheckRound1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
