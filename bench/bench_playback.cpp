// Record search, playback and download: a local search over 10,000 indexed
// recordings; from Kessa_Client_PlaybackByFile to the first picture drawn
// into an X window (an Xvfb of the benchmark's own), median over 50 opens;
// and a download through the core against the simulator writing the same
// span directly in the same run.
#include "KessaClient.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "engine/CLogicMdl.h"
#include "engine/CPlayBackMdl.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CStorageManager.h"
#include "store/CUserInfoManager.h"

#include "DevSim.h"
#include "MediaSupport.h"

#include "BenchStoresLoaded.h"
#include "BenchXWindow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Written on the threads that deliver client events and read by the benchmark thread, hence
// atomic. Only g_online is reset for each core; the waits on g_closed and g_downloaded take the
// value beforehand and wait for it to grow.
std::atomic<int> g_online{0}, g_opened{0}, g_closed{0}, g_downloaded{0};
std::mutex g_recordsLock;
std::vector<Kessa_RecordInfo> g_records;

// The client's event callback turns events into counters that waitUntil can poll. A record arrives
// as a pointer in v4 and is copied into g_records under the lock, so the benchmark reads its own
// copy. A time download counts as finished only at progress 1000; lower progress values are
// ignored.
void KESSA_CALL onPlaybackEvent(int type, int kind, intptr_t, intptr_t, intptr_t v3, intptr_t v4, intptr_t,
                                intptr_t v6, void*)
{
    bench::noteEvent(type, kind);
    if (type == KESSA_CLIENT_EVENT_DEVICE && kind == KESSA_DEVICE_ONLINE && v3 == 1)
        ++g_online;
    else if (type == KESSA_CLIENT_EVENT_DEVICE && kind == KESSA_DEVICE_RECORD_FOUND && v4) {
        std::lock_guard<std::mutex> lock(g_recordsLock);
        g_records.push_back(*reinterpret_cast<const Kessa_RecordInfo*>(v4));
    } else if (type == KESSA_CLIENT_EVENT_MEDIA && kind == KESSA_MEDIA_PLAYBACK_OPENED)
        ++g_opened;
    else if (type == KESSA_CLIENT_EVENT_MEDIA && kind == KESSA_MEDIA_PLAYBACK_CLOSED)
        ++g_closed;
    else if (type == KESSA_CLIENT_EVENT_MEDIA && kind == KESSA_MEDIA_DOWNLOAD_TIME_PROGRESS && v6 == 1000)
        ++g_downloaded;
}

// Polls every 200 microseconds, which is therefore also roughly the resolution of the times
// measured with it. The condition is tested before the deadline, so one that already holds returns
// true without sleeping; false means the time ran out.
template <class Pred>
bool waitUntil(Pred pred, int seconds = 120)
{
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// One logged-in client on an empty temporary folder. dir is destroyed after the destructor body
// has run, so the folder still exists while the client and its stores shut down.
struct PlaybackCore {
    QTemporaryDir dir;
    int device = 0;
    bool loaded = false;
    explicit PlaybackCore(const char* address = nullptr)
    {
        // The folder has to be set before the client starts, so that the stores work in this
        // temporary directory.
        kessa::CCoreSettings::setApplicationFolder(dir.path());
        devsim::Simulator::instance().reset(true);
        // Cleared before the client starts, so an online event counted for an earlier core cannot
        // end the wait below.
        g_online = 0;
        Kessa_Client_Init(0, &onPlaybackEvent, nullptr, 0);
        // Taken before the login, because the wait needs the count as it was before this login
        // caused its own load.
        const int loads = bench::storesLoadedCount();
        Kessa_Client_UserLogin("admin", "qelto", 0, nullptr);
        loaded = bench::waitStoresLoaded(loads);
        // Without an address no device is added and device stays 0, which is enough for the local
        // search.
        if (address) {
            device = Kessa_Client_AddDeviceByIP(address, 34567, "admin", "admin", 0, nullptr, 0);
            waitUntil([] { return g_online > 0; });
        }
    }
    ~PlaybackCore()
    {
        // The client goes down first, while the stores it works with still exist; only then are
        // the store instances dropped, so the next core does not continue with this one's.
        Kessa_Client_UnInit();
        kessa::CStorageManager::UnInstance();
        kessa::CDeviceInfoManager::UnInstance();
        kessa::CUserInfoManager::UnInstance();
        devsim::Simulator::instance().reset(true);
    }
};

// Local midnight at the start of yesterday, in seconds since the epoch. The whole day is over, so
// a span inside it never reaches into the future.
int64_t yesterday()
{
    return QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)).toSecsSinceEpoch();
}


} // namespace

// rows indexed recordings of one channel in ten window folders, every one a
// file; the search has room for 1,024 (as the playback page gives it) and
// must still report every row it lists.
static void localSearchOver(benchmark::State& state, int rows)
{
    PlaybackCore core;
    if (!core.loaded) {
        state.SkipWithError("the stores did not load");
        return;
    }
    kessa::CStorageManager* index = kessa::CStorageManager::Instance();
    const int64_t t0 = 1766000000;
    for (int i = 0; i < rows; ++i) {
        // Rows go round folders 1 to 10: row 0 goes to folder 1, row 9 to folder 10 and row 10 to
        // folder 1 again. The first ten rows thus meet each folder once, and only they create it.
        const QString folder = core.dir.path() + QStringLiteral("/Records/%1").arg(i % 10 + 1);
        if (i < 10)
            QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/%1.avi").arg(20251217000000000LL + i);
        {
            // Creates an empty file, closed at the end of this block before its row enters the
            // index.
            QFile f(file);
            f.open(QIODevice::WriteOnly);
        }
        RecordFileEntry e;
        std::memset(&e, 0, sizeof e);
        e.DeviceID = 1;
        // Each recording lasts 60 seconds and starts where the previous one ends, so 10,000 rows
        // fill exactly the 600,000 seconds that the search asks for.
        e.BeginTime = int32_t(t0 + i * 60);
        e.EndTime = e.BeginTime + 60;
        e.RecordType = 4;
        std::snprintf(e.FilePath, sizeof e.FilePath, "%s", file.toLocal8Bit().constData());
        index->addRecordFile(e);
    }
    std::vector<Kessa_RecordInfo> out(1024);
    auto search = [&] {
        // Goes in as the room in out and comes back changed by the call, so it is set anew for
        // every search. With 10,000 rows a good search returns 10,000 while count stays at 1,024.
        int count = int(out.size());
        const int found =
            Kessa_Client_QureyLocalRecordByChannel(1, 0, t0, t0 + int64_t(rows) * 60, 0, out.data(), &count);
        benchmark::DoNotOptimize(found);
        return found == rows && count == 1024;
    };
    // The first search right after the last file was written lists every
    // folder; later ones find them unchanged, as a search does a few seconds
    // after a recording was closed.
    const auto first = Clock::now();
    if (!search())
        state.SkipWithError("not every record found");
    state.counters["first_search_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - first).count();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    for (auto _ : state) {
        if (!search())
            state.SkipWithError("not every record found");
    }
}

static void BM_LocalSearchOver10000Records(benchmark::State& state)
{
    localSearchOver(state, 10000);
}
BENCHMARK(BM_LocalSearchOver10000Records)->Unit(benchmark::kMillisecond);

static void BM_LocalSearchOver100000Records(benchmark::State& state)
{
    localSearchOver(state, 100000);
}
BENCHMARK(BM_LocalSearchOver100000Records)->Unit(benchmark::kMillisecond);

static void BM_PlaybackByFileToFirstDrawnPicture(benchmark::State& state)
{
    // Declared before the window and the core, so it is destroyed last and the X server outlives
    // everything that draws into it.
    media_test::Xvfb xvfb;
    if (!xvfb.running()) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    bench::XWindow window;
    if (window.win == 0) {
        state.SkipWithError("no X connection");
        return;
    }
    PlaybackCore core("127.0.0.13");
    if (!core.loaded) {
        state.SkipWithError("the stores did not load");
        return;
    }
    {
        // The list is global and may still hold records of an earlier run, which would satisfy the
        // wait below too early.
        std::lock_guard<std::mutex> lock(g_recordsLock);
        g_records.clear();
    }
    Kessa_Client_QueryDeviceRecord(core.device, 0, yesterday(), yesterday() + 86399, 0, 0);
    waitUntil([] {
        std::lock_guard<std::mutex> lock(g_recordsLock);
        return g_records.size() >= 24;
    });
    Kessa_RecordInfo first;
    {
        // Copied out under the lock, since a further record event could make the vector move its
        // elements.
        std::lock_guard<std::mutex> lock(g_recordsLock);
        first = g_records.front();
    }
    Kessa_Client_CreatePlayWindow(256, uintptr_t(window.win), 1);
    std::vector<double> ms;
    for (auto _ : state) {
        // The old picture must be gone before the clock starts, otherwise drawn() would be true at
        // once and the open would seem to take no time.
        window.clear();
        waitUntil([&] { return !window.drawn(); });
        const auto start = Clock::now();
        Kessa_Client_PlaybackByFile(256, &first, 1, 0, 0, nullptr, nullptr);
        if (!waitUntil([&] { return window.drawn(); }, 30)) {
            state.SkipWithError("nothing drawn");
            break;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        ms.push_back(elapsed * 1000);
        // Read before the stop, so a close event that arrives during the call is not missed. The
        // next open waits for it and does not overlap this playback.
        const int closed = g_closed;
        Kessa_Client_StopPlayback(256);
        waitUntil([&] { return g_closed > closed; });
    }
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        // With 50 samples this is index 25, the upper of the two middle values.
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["max_ms"] = ms.back();
    }
}
// Manual time leaves clearing the window, stopping and waiting for the close out of the result.
BENCHMARK(BM_PlaybackByFileToFirstDrawnPicture)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same 60-second span written by the simulator directly and downloaded
// through the core; the counter is direct time / core time.
static void BM_DownloadThroughTheCoreAgainstDirect(benchmark::State& state)
{
    PlaybackCore core("127.0.0.13");
    if (!core.loaded) {
        state.SkipWithError("the stores did not load");
        return;
    }
    devsim::Simulator& sim = devsim::Simulator::instance();
    sim.setDownloadSeconds(60);
    devsim::Simulator::setDownloadStepMs(0);
    // Starts two hours after yesterday's midnight, normally 02:00:00 to 02:01:00.
    const int64_t begin = yesterday() + 7200, end = begin + 60;
    // A login of the benchmark's own, separate from the core's, so the direct download bypasses
    // the client.
    const int session = sim.login(devsim::Family::Maker, devsim::LoginBy::Address, "127.0.0.13", 34567, "admin",
                                  "admin", {}, nullptr, nullptr);
    const std::string path = core.dir.path().toStdString() + "/direct.h264";
    // Times one download from opening to the callback's -1. The stream is closed after the clock
    // has been read but before done goes out of scope, because the callback holds a reference to
    // done.
    auto writeDirectly = [&] {
        std::atomic<bool> done{false};
        const auto t = Clock::now();
        const int id = sim.openDownload(session, 0, begin, end, path, [&](int, int64_t, int64_t d) {
            if (d == -1)
                done = true;
        }, nullptr);
        waitUntil([&] { return done.load(); });
        const double seconds = std::chrono::duration<double>(Clock::now() - t).count();
        sim.closeStream(id);
        return seconds;
    };
    writeDirectly();  // the simulator encodes its video at first use
    double direct = 0, through = 0;
    int runs = 0;
    for (auto _ : state) {
        // Direct and core downloads alternate, so a change in the machine's load affects both
        // sums.
        direct += writeDirectly();
        Clock::time_point t;

        Kessa_DownloadByTimeInfo span;
        std::memset(&span, 0, sizeof span);
        span.DeviceID = core.device;
        span.BeginTime = begin;
        span.EndTime = end;
        const int before = g_downloaded;
        t = Clock::now();
        Kessa_Client_DownloadByTime(&span, nullptr, nullptr);
        waitUntil([&] { return g_downloaded > before; });
        const double elapsed = std::chrono::duration<double>(Clock::now() - t).count();
        through += elapsed;
        state.SetIterationTime(elapsed);
        ++runs;
        // The finished download closes itself before the next one starts.
        waitUntil([&] {
            // Asks the playback module itself, since the progress event can come before the
            // session is gone. If the module is not found the condition is false and the wait goes
            // on.
            auto* module = dynamic_cast<kessa::CPlayBackMdl*>(
                kessa::CMessageBroker::Instance()->getRouter()->module(kessa::MODULE_PLAYBACK));
            return module && !module->hasSession(core.device, 0, 3);
        });
    }
    // The step is set through a static function and not tied to this core, so the 0 used for
    // measuring would otherwise stay in force for later benchmarks.
    devsim::Simulator::setDownloadStepMs(20);
    sim.logout(session);
    // Below 1 the core is slower: 2 seconds direct against 2.5 through the core gives 0.8.
    if (runs > 0 && through > 0)
        state.counters["direct_over_core"] = direct / through;
}
BENCHMARK(BM_DownloadThroughTheCoreAgainstDirect)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
