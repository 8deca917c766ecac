// The stores at login: loading 1,000 devices and 50 groups, and adding
// 1,000 devices one by one through the data centre.
#include "api/CDataCenter.h"
#include "api/IDeviceEngineLinks.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

using namespace kessa;

namespace {

IDeviceEngineLinks g_quietEngine;  // no router, no ping: the store alone is measured

// The folder is taken from the user before the load thread starts, and mkpath creates it in case
// it does not exist yet. The name must fit user.Name with its terminator, as strcpy does not
// check.
void loginAs(const char* name)
{
    CDataCenter* dc = CDataCenter::Instance();
    dc->setEngineLinks(&g_quietEngine);
    Kessa_UserInfo user;
    std::memset(&user, 0, sizeof user);
    std::strcpy(user.Name, name);
    dc->setUserFolder(user);
    QDir().mkpath(dc->getDataFolder());
    dc->startLoadThread();
    dc->waitForLoader(-1);
}

void addDevices(int count, int groups)
{
    for (int i = 0; i < count; ++i) {
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        std::snprintf(d.Name, sizeof d.Name, "device %d", i);
        std::snprintf(d.Address, sizeof d.Address, "127.0.%d.%d", i / 250, i % 250 + 1);
        std::snprintf(d.Password, sizeof d.Password, "password%d", i);
        // With 50 groups, devices 0 to 49 go to groups 1 to 50 and device 50 starts at 1 again. No
        // groups gives 0 and avoids a modulo by zero.
        d.GroupID = groups ? i % groups + 1 : 0;
        CDataCenter::Instance()->addDevice(&d);
    }
}

void shutdown()
{
    CDataCenter::UnInstance();
}

} // namespace

static void BM_LoadAtLogin_1000Devices50Groups(benchmark::State& state)
{
    QTemporaryDir dir;
    CCoreSettings::setApplicationFolder(dir.path());
    loginAs("bench");
    for (int g = 0; g < 50; ++g) {
        Kessa_DeviceGroupInfo group{};
        std::snprintf(group.Name, sizeof group.Name, "group %d", g);
        CDataCenter::Instance()->addGroup(&group);
    }
    addDevices(1000, 50);
    // The adds above are not timed; each iteration loads the same 1,000 devices again.
    for (auto _ : state) {
        CDataCenter::Instance()->startLoadThread();
        CDataCenter::Instance()->waitForLoader(-1);
    }
    state.counters["devices"] = CDataCenter::Instance()->getDeviceCount();
    shutdown();
}
BENCHMARK(BM_LoadAtLogin_1000Devices50Groups)->Unit(benchmark::kMillisecond);

static void BM_Add1000DevicesOneByOne(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder for each iteration, so no run adds to the devices of the one before.
        QTemporaryDir dir;
        CCoreSettings::setApplicationFolder(dir.path());
        loginAs("bench");
        state.ResumeTiming();
        addDevices(1000, 0);
        state.PauseTiming();
        shutdown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Add1000DevicesOneByOne)->Unit(benchmark::kMillisecond)->Iterations(3);
