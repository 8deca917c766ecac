// The configuration road against the simulator: from the export to the
// event callback for a get and a save of the common network record (type 2)
// and of a channel's camera parameters (type 45); the 3.9 MB encode record
// (type 41) apart.
#include "KessaClient.h"
#include "KessaConfigRecords.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "engine/CLogicMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include "DevSim.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using namespace kessa;

namespace {

// Counts finished gets and saves together. The events carry no match to a request here, so
// roundTrip needs requests to be made one at a time.
std::atomic<long> g_configEvents{0};

void KESSA_CALL onConfigEvent(int type, int kind, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, void*)
{
    // The release order pairs with the acquire load in roundTrip, which may wait on another thread
    // than the one reporting the event.
    if (type == KESSA_CLIENT_EVENT_CONFIG && (kind == KESSA_CONFIG_EVENT_GOT || kind == KESSA_CONFIG_EVENT_SAVED))
        g_configEvents.fetch_add(1, std::memory_order_release);
}

// Brings up the core with one simulated four-channel device, logged in and ready for requests, and
// takes it down again. The steps build on each other: folder and simulator first, then the core,
// the operator, the loaded stores and the device.
struct ConfigCore {
    ConfigCore()
    {
        // Set before the core starts, so that its files go to the temporary folder.
        CCoreSettings::setApplicationFolder(dir.path());
        devsim::Simulator::instance().reset(false);
        devsim::DeviceProfile s;
        s.address = "127.0.8.1";
        s.password = "pw";
        s.analog = 4;
        devsim::Simulator::instance().addDevice(s);
        Kessa_Client_Init(0, &onConfigEvent, nullptr, 0);
        Kessa_UserInfo op;
        std::memset(&op, 0, sizeof op);
        std::strcpy(op.Name, "bench");
        op.Right = 0xFFFF;
        CDataCenter::Instance()->setUserFolder(op);
        QDir().mkpath(CDataCenter::Instance()->getDataFolder());
        CDataCenter::Instance()->startLoadThread();
        // The stores are loaded before the device is added; -1 sets no time limit.
        CDataCenter::Instance()->waitForLoader(-1);
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        std::strcpy(d.Name, "bench device");
        std::strcpy(d.Address, "127.0.8.1");
        std::strcpy(d.Password, "pw");
        device = CDataCenter::Instance()->addDevice(&d);
        // The login goes straight to the router's login module, so no event of it has to be
        // awaited here.
        auto* login = dynamic_cast<CLoginDeviceMdl*>(CMessageBroker::Instance()->getRouter()->module(MODULE_LOGIN));
        bool changed = false;
        login->LoginDevice(device, &changed);
    }
    // The client stops first, then the singletons behind it are dropped. The temporary folder is a
    // member and is removed after this body, when they are gone.
    ~ConfigCore()
    {
        Kessa_Client_UnInit();
        CMessageBroker::UnInstance();
        CDataCenter::UnInstance();
        CDeviceInfoManager::UnInstance();
        CUserInfoManager::UnInstance();
        devsim::Simulator::instance().reset(false);
    }
    QTemporaryDir dir;
    int device = 0;
};

// One export call and the wait for its event, in microseconds.
template <class Call>
double roundTrip(Call call)
{
    // Read before the call, because the event may come before the call returns: at a count of 7
    // the wait ends at 8, whichever comes first.
    const long target = g_configEvents.load() + 1;
    const auto t0 = std::chrono::steady_clock::now();
    call();
    // Yields instead of sleeping, since a sleep would be coarse against times in microseconds. The
    // wait has no limit and relies on each request ending in an event.
    while (g_configEvents.load(std::memory_order_acquire) < target)
        std::this_thread::yield();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// Sorts the times in place and reads them by position; the list must not be empty. For 2,000
// requests these are indexes 1000 and 1980; for 50 they are 25 and 49, so p99 is then the slowest
// one.
void report(benchmark::State& state, std::vector<double>& micros)
{
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

// Arguments: configuration type, 0 get / 1 save, number of requests.
void BM_ConfigRoundTrip(benchmark::State& state)
{
    ConfigCore core;
    const int type = int(state.range(0));
    const bool saveIt = state.range(1) != 0;
    const int requests = int(state.range(2));
    const KessaConfigTypeInfo* row = Kessa_ConfigTypeInfo(type);
    // Types kept per channel are asked for on channel 1, the others with -1 for no channel.
    const int channel = row->perChannel ? 1 : -1;
    // Sized from the type's table row, so one loop serves small records and the encode record
    // alike.
    std::vector<char> record(size_t(row->size), 0x11);
    std::vector<double> micros;
    micros.reserve(size_t(requests));
    for (auto _ : state) {
        micros.clear();
        for (int i = 0; i < requests; ++i)
            micros.push_back(roundTrip([&] {
                if (saveIt)
                    Kessa_Client_SetDeviceConfig(core.device, channel, type, record.data(), row->size);
                else
                    Kessa_Client_GetDeviceConfig(core.device, channel, type, record.data(), row->size, -1);
            }));
    }
    report(state, micros);
    state.SetItemsProcessed(int64_t(state.iterations()) * requests);
}
// One iteration is enough because the repeating happens inside, n requests for each row of
// arguments.
BENCHMARK(BM_ConfigRoundTrip)
    ->ArgNames({"type", "save", "n"})
    ->Args({KESSA_CONFIG_NET_COMMON, 0, 2000})
    ->Args({KESSA_CONFIG_NET_COMMON, 1, 2000})
    ->Args({KESSA_CONFIG_CAMERA_PARAM, 0, 2000})
    ->Args({KESSA_CONFIG_CAMERA_PARAM, 1, 2000})
    ->Args({KESSA_CONFIG_ENCODE, 0, 50})
    ->Args({KESSA_CONFIG_ENCODE, 1, 50})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
