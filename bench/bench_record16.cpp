// Sixteen channels of the simulated 16-channel recorder recorded at once,
// windowless: by the weekly plan as the record-plan program records them
// (streams recorded, never decoded), and for comparison by the main
// program (decoded too). Process CPU over a stretch with the sixteen live
// sessions open but not recording (the simulator's streams and the
// sessions), then over the stretch while all sixteen record; the
// difference is what recording itself costs.
#include "KessaClient.h"
#include "KessaEvents.h"
#include "api/CDataCenter.h"
#include "api/CMonitorHandle.h"
#include "engine/DiskSpace.h"
#include "store/CCalendoManager.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CRecordSettingManager.h"
#include "store/CUserInfoManager.h"

#include "DevSim.h"

#include <QDir>
#include <QDirIterator>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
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

// The record-plan program's weekly plan of the recorder's sixteen channels:
// one period of every day, all day or only the first second of it.
void planSixteenChannels(int dev, bool allDay)
{
    for (int c = 0; c < 16; ++c) {
        Kessa_CalendoTimeInfo plan;
        std::memset(&plan, 0, sizeof plan);
        plan.DeviceID = dev;
        plan.Channel = c;
        for (Kessa_CalendoDay& day : plan.days) {
            day.PeriodNum = 1;
            day.periods[0] = {CALENDO_RECORD_NORMAL, 0, allDay ? 86399 : 1};
        }
        Kessa_Client_AddCalendoTime(&plan);
    }
    kessa::CCalendoManager::Instance()->readAllTimes();
}

void startClient(int kind)
{
    Kessa_Client_Init(0, &onEvent, nullptr, kind);
    Kessa_Client_UserLogin("admin", "qelto", 0, nullptr);
    kessa::CDataCenter::Instance()->waitForLoader(60000);
}

void stopClient()
{
    Kessa_Client_UnInit();
    kessa::CDeviceInfoManager::UnInstance();
    kessa::CUserInfoManager::UnInstance();
}

// range(0): client kind, 1 the record-plan program (recorded, never
// decoded), 0 the main program (decoded windowless); range(1): seconds.
void BM_SixteenChannelsRecording(benchmark::State& state)
{
    constexpr int kChannels = 16;
    const int kind = int(state.range(0));
    const int recordSeconds = int(state.range(1));
    for (auto _ : state) {
        QTemporaryDir dir;
        kessa::CCoreSettings::setApplicationFolder(dir.path());
        devsim::Simulator& sim = devsim::Simulator::instance();
        sim.reset(true);
        kessa::setDiskSpaceProvider([](const std::string&) { return int64_t(1) << 20; });
        g_shown = 0;
        const QString user = dir.path() + QStringLiteral("/data/users/admin");
        QDir().mkpath(user);
        {
            auto file = kessa::CCoreSettings::open(user);
            file->setValue(QStringLiteral("Calendo/DiskNo"), dir.path());
            file->setValue(QStringLiteral("Record/Disks"), QStringList{dir.path()});
            file->sync();
        }
        startClient(kind);
        const int dev = Kessa_Client_AddDeviceByIP("127.0.0.11", 34567, "admin", devsim::kFactoryPassword, 0, "recorder", 0);
        if (kind == 1) {
            // Only planned devices log in: plan the channels outside the
            // current time and start again, as the program starts.
            for (int c = 0; c < kChannels; ++c) {
                Kessa_CalendoDeviceInfo slot;
                std::memset(&slot, 0, sizeof slot);
                slot.ID = c + 1;
                slot.DeviceID = dev;
                slot.RecordChannel = c;
                Kessa_Client_AddCalendoDevice(slot);
            }
            planSixteenChannels(dev, false);
            stopClient();
            startClient(kind);
        }
        if (!waitFor([dev] { return kessa::CDataCenter::Instance()->getDeviceStatus(dev) == 2; }, 120)) {
            state.SkipWithError("the recorder did not come online");
            stopClient();
            break;
        }
        for (int c = 0; c < kChannels; ++c) {
            Kessa_Client_CreatePlayWindow(c, 0, 0);
            Kessa_Client_StartPreview(dev, c, c, 0, 0);
        }
        const bool open = waitFor([kind] {
            if (kind == 0)
                return g_shown >= kChannels;
            for (int c = 0; c < kChannels; ++c)
                if (Kessa_Client_IsWindowPlaying(c) != 1)
                    return false;
            return true;
        }, 60);
        if (!open) {
            state.SkipWithError("not every channel opens");
            stopClient();
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double opened = coreShareOver(recordSeconds / 3);

        const QString folder = dir.path() + (kind == 1 ? QStringLiteral("/Records/RecordFiles") : QStringLiteral("/Records"));
        if (kind == 1) {
            planSixteenChannels(dev, true);   // the schedule thread's next pass starts them
        } else {
            for (int c = 0; c < kChannels; ++c)
                kessa::CMonitorHandle::Instance()->startWindowRecord(c, folder.toLocal8Bit().constData());
        }
        const bool recording = waitFor([&] {
            for (int c = 0; c < kChannels; ++c)
                if (QDir(folder + QStringLiteral("/%1").arg(c + 1)).isEmpty(QDir::Files))
                    return false;
            return true;
        }, 30);
        if (!recording) {
            state.SkipWithError("not every channel records");
            stopClient();
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const int64_t bytes0 = bytesBelow(folder);
        const auto t0 = Clock::now();
        const double recorded = coreShareOver(recordSeconds);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const int64_t bytes = bytesBelow(folder) - bytes0;
        double load[3] = {};
        getloadavg(load, 3);

        state.counters["open_percent_per_channel"] = 100.0 * opened / kChannels;
        state.counters["recording_percent_per_channel"] = 100.0 * recorded / kChannels;
        state.counters["record_cost_percent_per_channel"] = 100.0 * (recorded - opened) / kChannels;
        state.counters["written_MB_per_s"] = double(bytes) / wall / 1e6;
        state.counters["load_average_1min"] = load[0];

        stopClient();
        kessa::setDiskSpaceProvider({});
        sim.reset(true);
    }
}

} // namespace

BENCHMARK(BM_SixteenChannelsRecording)->Args({1, 60})->Args({0, 60})->Iterations(1)->Unit(benchmark::kSecond);
