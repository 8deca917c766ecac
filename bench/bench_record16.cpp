// Sixteen channels of the simulated 16-channel recorder recorded at once,
// windowless as the record-plan program shows them. Process CPU over a
// stretch with the sixteen live sessions open but not recording (the
// simulator's streams, the sessions and their decoders), then over the same
// stretch while all sixteen record; the difference is what recording costs.
#include "KessaClient.h"
#include "KessaEvents.h"
#include "api/CDataCenter.h"
#include "api/CMonitorHandle.h"
#include "engine/DiskSpace.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CRecordSettingManager.h"
#include "store/CUserInfoManager.h"

#include "DevSim.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> g_shown{0};

void KESSA_CALL onEvent(int type, int kind, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, void*)
{
    if (type == KESSA_CLIENT_EVENT_MEDIA && kind == KESSA_MEDIA_VIDEO_SHOWN)
        ++g_shown;
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Share of one core the process used over the given time.
double coreShareOver(int seconds)
{
    const double cpu0 = processCpuSeconds();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return (processCpuSeconds() - cpu0) / wall;
}

int64_t bytesBelow(const QString& folder)
{
    int64_t total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

bool waitFor(const std::function<bool()>& done, int seconds)
{
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!done() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
}

void BM_SixteenChannelsRecording(benchmark::State& state)
{
    constexpr int kChannels = 16;
    const int recordSeconds = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir dir;
        kessa::CCoreSettings::setApplicationFolder(dir.path());
        devsim::Simulator& sim = devsim::Simulator::instance();
        sim.reset(true);
        kessa::setDiskSpaceProvider([](const std::string&) { return int64_t(1) << 20; });
        g_shown = 0;
        Kessa_Client_Init(0, &onEvent, nullptr, 0);
        Kessa_Client_UserLogin("admin", "qelto", 0, nullptr);
        kessa::CDataCenter::Instance()->waitForLoader(60000);
        const int dev = Kessa_Client_AddDeviceByIP("127.0.0.11", 34567, "admin", "admin", 0, "recorder", 0);
        if (!waitFor([dev] { return kessa::CDataCenter::Instance()->getDeviceStatus(dev) == 2; }, 120)) {
            state.SkipWithError("the recorder did not come online");
            Kessa_Client_UnInit();
            break;
        }
        for (int c = 0; c < kChannels; ++c) {
            Kessa_Client_CreatePlayWindow(c, 0, 0);
            Kessa_Client_StartPreview(dev, c, c, 0, 0);
        }
        if (!waitFor([] { return g_shown >= kChannels; }, 60)) {
            state.SkipWithError("not every channel shows");
            Kessa_Client_UnInit();
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double open = coreShareOver(recordSeconds / 3);

        const QString folder = dir.path() + QStringLiteral("/Records");
        {
            kessa::CRecordSettingManager* settings = kessa::CRecordSettingManager::Instance();
            std::lock_guard<std::mutex> lock(settings->lock());
            settings->recordDisks = {dir.path().toStdString()};
        }
        for (int c = 0; c < kChannels; ++c)
            kessa::CMonitorHandle::Instance()->startWindowRecord(c, folder.toLocal8Bit().constData());
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const int64_t bytes0 = bytesBelow(folder);
        const auto t0 = Clock::now();
        const double recording = coreShareOver(recordSeconds);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const int64_t bytes = bytesBelow(folder) - bytes0;
        double load[3] = {};
        getloadavg(load, 3);

        state.counters["open_percent_per_channel"] = 100.0 * open / kChannels;
        state.counters["recording_percent_per_channel"] = 100.0 * recording / kChannels;
        state.counters["record_cost_percent_per_channel"] = 100.0 * (recording - open) / kChannels;
        state.counters["written_MB_per_s"] = double(bytes) / wall / 1e6;
        state.counters["load_average_1min"] = load[0];

        Kessa_Client_StopAllRecord();
        Kessa_Client_UnInit();
        kessa::CDeviceInfoManager::UnInstance();
        kessa::CUserInfoManager::UnInstance();
        kessa::setDiskSpaceProvider({});
        sim.reset(true);
    }
}

} // namespace

BENCHMARK(BM_SixteenChannelsRecording)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);
