// Listing the stored devices by position: one GetLocalDeviceList call over
// 1,000 devices, which holds the data and device locks while it walks.
#include "KessaClient.h"
#include "api/CDataCenter.h"
#include "api/IDeviceEngineLinks.h"
#include "store/CCoreSettings.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace kessa;

namespace {
IDeviceEngineLinks g_listEngine;  // no router, no ping
}

static void BM_GetLocalDeviceList_1000Devices(benchmark::State& state)
{
    QTemporaryDir dir;
    CCoreSettings::setApplicationFolder(dir.path());
    CDataCenter* dc = CDataCenter::Instance();
    dc->setEngineLinks(&g_listEngine);
    Kessa_UserInfo user;
    std::memset(&user, 0, sizeof user);
    std::strcpy(user.Name, "bench");
    dc->setUserFolder(user);
    QDir().mkpath(dc->getDataFolder());
    dc->startLoadThread();
    dc->waitForLoader(-1);
    for (int i = 0; i < 1000; ++i) {
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        std::snprintf(d.Name, sizeof d.Name, "device %d", i);
        std::snprintf(d.Address, sizeof d.Address, "127.1.%d.%d", i / 250, i % 250 + 1);
        dc->addDevice(&d);
    }
    // Allocated once, outside the loop, so that no allocation is timed.
    std::vector<Kessa_DeviceInfo> list(1000);
    for (auto _ : state) {
        // Passed by address, so it is set back to the full 1,000 before each call and every
        // iteration asks for the same list.
        int count = int(list.size());
        benchmark::DoNotOptimize(Kessa_Client_GetLocalDeviceList(0, list.data(), &count));
    }
    // Shows that the calls really ran over the expected number of devices; read while the data
    // center still exists.
    state.counters["devices"] = dc->getDeviceCount();
    CDataCenter::UnInstance();
}
BENCHMARK(BM_GetLocalDeviceList_1000Devices)->Unit(benchmark::kMicrosecond);
