// The live pages in the real main window over the real core and the
// simulator, on a 1920x1080 Xvfb of the program's own (its CPU is not the
// program's). The program copies itself into a fresh folder first (the core
// keeps its stores beside the program). Pictures are known drawn when the
// pane shows its channel's block code on the screen.
//   BM_LiveGridSwitch1And64          a split button's click until the
//                                    layout is shown; the first switch to
//                                    64 (panes made and registered) apart,
//                                    at once and after the page's idle time,
//                                    and the native windows of such a page;
//   BM_LiveViewOf64SubStreamsRecalled  a view of 64 sub streams recalled
//                                    until every pane draws its channel;
//   BM_LiveSixteenPanesCpuAgainstPlainDecode  16 panes of 704x576 at 25 fps
//                                    for 30 s against a plain libavcodec
//                                    decode of the same 16 streams, and
//                                    that decode paced at 25 fps (after
//                                    the panes, and beside them: the
//                                    "_beside" counters); threads,
//                                    the processor time by thread name
//                                    (the players' own against the rest),
//                                    wake-ups per drawn picture, memory
//                                    per pane (and what the first pane
//                                    takes, apart from each further one);
//   BM_LiveSixtyFourPanesCpuAgainstPlainDecode  the same with 64 panes;
//   BM_LiveSixteenPanesAutoStream, BM_LiveSixtyFourPanesAutoStream  the
//                                    same with "Monitor/AutoStream" on;
//   BM_LivePtzPadPressAndRelease     pad press until the simulated camera
//                                    moves, release until it stops;
//   BM_LiveTourStepToSixteenPanes    a tour's step to a 16-pane sub-stream
//                                    project until every pane draws;
//   BM_LiveSnapshotClickToDialog     the pane's capture click until the
//                                    dialog shows the 1280x720 picture.
#include "LivePaneMarks.h"
#include "MainWindowSupport.h"
#include "XvfbServer.h"

#include "AllocatorSettings.h"
#include "CCaptureDialog.h"
#include "CCommandButton.h"
#include "CDisplayWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CMonitorWidget.h"
#include "CNorlaMainWidget.h"
#include "CPTZButtons.h"
#include "CPtzCtrlPanel.h"
#include "CRealPlayWidget.h"
#include "CVToolBtnPanel.h"
#include "CVideoWnd.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"
#include "KessaClient.h"
#include "QSubWidget.h"

#include "DevSim.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QStandardItem>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <memory>
#include <thread>
#include <vector>

namespace devsim {
// The simulator's loop of pictures carrying a block code (Video.cpp): the
// very frames its streams send.
std::shared_ptr<const VideoLoop> markedVideoLoop(int width, int height, Codec codec, int fps, int mark);
}

using live_marks::Mark;

namespace {

constexpr int kRecorders = 4;  // 16 channels each: 64 sub streams

struct Env
{
    CGlobalLogic* f = nullptr;
    std::unique_ptr<CNorlaMainWidget> window;
    int simRecorders[kRecorders] = {};
    long recorders[kRecorders] = {};
    int simHd = 0;  // a camera whose main stream is 1280x720
    long hd = 0;
    bool ok = false;
};

Env& env()
{
    static Env e;
    return e;
}

double cpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

CRealPlayWidget* page(int function)
{
    env().window->onSelectedFuction(function);
    auto* p = qobject_cast<CRealPlayWidget*>(CFuncWidgetManager::Instance()->getWidget(function));
    if (p)
        live_marks::waitFor([p] { return p->isVisible(); }, 5000);
    return p;
}
CVideoWnd* panes(CRealPlayWidget* p) { return p->display()->videoWnd(); }

void flushLayout()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

void clickSplit(CRealPlayWidget* p, int n)
{
    QAbstractButton* b = p->toolPanel()->splitGroup()->button(n);
    flushLayout();
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

// The split is on the screen: the panes laid out, painted, and the X
// server has taken the drawing (a one-pixel grab is a round trip).
void waitLayoutShown(CRealPlayWidget* p, int n)
{
    live_marks::waitFor(
        [&] {
            flushLayout();
            if (p->getWindowMode() != n)
                return false;
            CVideoWidget* last = panes(p)->paneAt(n - 1);
            CVideoWidget* beyond = n < 64 ? panes(p)->paneAt(n) : nullptr;
            return last && last->isVisible() && last->width() > 0 && !(beyond && beyond->isVisible());
        },
        10000, 0);
    p->display()->repaint();
    QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1, 1);
}

void closeAll(CRealPlayWidget* p)
{
    for (int i = 0; i < 64; ++i)
        env().f->stopPreviewByWnd(p->windowBase() + i);
    live_marks::waitFor([&] {
        for (int i = 0; i < panes(p)->createdCount(); ++i)
            if (panes(p)->paneAt(i)->isPlaying())
                return false;
        return true;
    });
}

struct Bound
{
    int pane;
    Mark mark;
};

bool everyPaneShows(CRealPlayWidget* p, const std::vector<Bound>& bound, int timeoutMs, int stepMs = 5)
{
    return live_marks::waitFor(
        [&] {
            const QImage screen = live_marks::grabScreen();
            for (const Bound& b : bound)
                if (!(live_marks::readMark(screen, panes(p)->paneAt(b.pane)) == b.mark))
                    return false;
            return true;
        },
        timeoutMs, stepMs);
}

// The page with no pane playing, laid out at the split; nullptr (and the
// benchmark skipped) without its environment.
CRealPlayWidget* preparedPage(benchmark::State& state, int number, int split)
{
    if (!env().ok) {
        state.SkipWithError("no environment");
        return nullptr;
    }
    CRealPlayWidget* p = page(number);
    closeAll(p);
    clickSplit(p, split);
    waitLayoutShown(p, split);
    return p;
}

void reportMedianAndLongest(benchmark::State& state, const std::vector<double>& ms)
{
    state.counters["median_ms"] = median(ms);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

// ---------------------------------------------------------------- grid

void BM_LiveGridSwitch1And64(benchmark::State& state)
{
    if (!env().ok) {
        state.SkipWithError("no environment");
        return;
    }
    // A page of its own, fresh: its first switch to 64 makes the panes.
    CRealPlayWidget* p = page(5);
    clickSplit(p, 1);
    waitLayoutShown(p, 1);
    QElapsedTimer clock;
    clock.start();
    clickSplit(p, 64);
    waitLayoutShown(p, 64);
    const double first = clock.nsecsElapsed() / 1e6;
    std::vector<double> to1, to64;
    int next = 1;
    for (auto _ : state) {
        clock.restart();
        clickSplit(p, next);
        waitLayoutShown(p, next);
        const double ms = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        (next == 1 ? to1 : to64).push_back(ms);
        next = next == 1 ? 64 : 1;
    }
    // Another fresh page, left alone until it has made its panes while idle
    // (as a page waits for the operator's first click), then switched.
    const qsizetype windowsBefore = QGuiApplication::allWindows().size();
    CRealPlayWidget* idle = page(4);
    clickSplit(idle, 1);
    waitLayoutShown(idle, 1);
    const bool built = live_marks::waitFor([idle] { return panes(idle)->madeCount() == 64; }, 20000);
    // The native windows the page made (each is made, mapped and laid out
    // on its own), its 64 panes' among them.
    state.counters["page_native_windows"] = double(QGuiApplication::allWindows().size() - windowsBefore);
    clock.restart();
    clickSplit(idle, 64);
    waitLayoutShown(idle, 64);
    const double firstAfterIdle = built ? clock.nsecsElapsed() / 1e6 : -1;
    state.counters["first_to64_ms"] = first;
    state.counters["first_to64_after_idle_ms"] = firstAfterIdle;
    state.counters["to64_median_ms"] = median(to64);
    state.counters["to1_median_ms"] = median(to1);
    state.counters["max_ms"] = std::max(to1.empty() ? 0 : *std::max_element(to1.begin(), to1.end()),
                                        to64.empty() ? 0 : *std::max_element(to64.begin(), to64.end()));
}
BENCHMARK(BM_LiveGridSwitch1And64)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- view

void BM_LiveViewOf64SubStreamsRecalled(benchmark::State& state)
{
    CRealPlayWidget* p = preparedPage(state, 2, 64);
    if (!p)
        return;
    std::vector<Bound> bound;
    for (int i = 0; i < 64; ++i) {
        env().f->startPreview(env().recorders[i / 16], i % 16, p->windowBase() + i, 1);
        bound.push_back({i, Mark{env().simRecorders[i / 16] & 0x3F, i % 16, 1}});
    }
    if (!everyPaneShows(p, bound, 60000)) {
        state.SkipWithError("the 64 sub streams did not show");
        return;
    }
    const int view = Kessa_Client_CreateViewProject("Sixty-four", p->windowBase(), 64);
    if (view <= 0) {
        state.SkipWithError("no view");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        closeAll(p);
        clickSplit(p, 4);
        waitLayoutShown(p, 4);
        QElapsedTimer clock;
        clock.start();
        p->onPlayView(view);
        if (!everyPaneShows(p, bound, 20000)) {
            state.SkipWithError("not every pane drew");
            break;
        }
        ms.push_back(clock.nsecsElapsed() / 1e6);
        state.SetIterationTime(ms.back() / 1000);
    }
    reportMedianAndLongest(state, ms);
    closeAll(p);
}
BENCHMARK(BM_LiveViewOf64SubStreamsRecalled)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- CPU

// A single-thread libavcodec decoder of the loop's frames, as plain as it
// gets: no pacing, no low-delay flag, every picture dropped at once.
class PlainDecoder {
public:
    PlainDecoder()
    {
        const AVCodec* dec = avcodec_find_decoder(AV_CODEC_ID_H264);
        c_ = avcodec_alloc_context3(dec);
        c_->thread_count = 1;
        avcodec_open2(c_, dec, nullptr);
        pkt_ = av_packet_alloc();
        frame_ = av_frame_alloc();
    }
    ~PlainDecoder()
    {
        av_frame_free(&frame_);
        av_packet_free(&pkt_);
        avcodec_free_context(&c_);
    }
    void decode(const devsim::EncodedFrame* f)
    {
        if (f) {
            pkt_->data = const_cast<uint8_t*>(f->data.data());
            pkt_->size = int(f->data.size());
        }
        avcodec_send_packet(c_, f ? pkt_ : nullptr);
        while (avcodec_receive_frame(c_, frame_) == 0)
            av_frame_unref(frame_);
    }

private:
    AVCodecContext* c_ = nullptr;
    AVPacket* pkt_ = nullptr;
    AVFrame* frame_ = nullptr;
};

// CPU seconds of a plain decode of the loop's frames (repeated until `count`
// frames) without pacing. The calling thread's own clock: the live panes go
// on playing meanwhile, and the process clock would count their work as the
// plain decode's.
double plainDecode(const devsim::VideoLoop& loop, int count)
{
    PlainDecoder d;
    const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < count; ++i)
        d.decode(&loop.frames[size_t(i) % loop.frames.size()]);
    d.decode(nullptr);
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
}

// CPU seconds of the same plain decode paced as a live stream comes: each
// loop on a thread of its own, one frame every 40 ms, for `count` frames.
// The floor of any player that shows pictures as they arrive: a thread that
// sleeps between frames finds its caches cold and its core slowed down.
double pacedDecode(const std::vector<std::shared_ptr<const devsim::VideoLoop>>& loops, int count)
{
    std::vector<double> cpu(loops.size());
    std::vector<std::thread> threads;
    for (size_t s = 0; s < loops.size(); ++s)
        threads.emplace_back([&, s] {
            PlainDecoder d;
            // Staggered as the simulator's streams are, not all at once.
            auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(40 * s / loops.size());
            const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            for (int i = 0; i < count; ++i) {
                std::this_thread::sleep_until(due);
                due += std::chrono::milliseconds(40);
                d.decode(&loops[s]->frames[size_t(i) % loops[s]->frames.size()]);
            }
            d.decode(nullptr);
            cpu[s] = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
        });
    for (std::thread& t : threads)
        t.join();
    double sum = 0;
    for (double c : cpu)
        sum += c;
    return sum;
}

// What the whole process holds and has done: its threads (by name), the
// context switches of all of them (each a wake-up of a sleeping thread or a
// preemption), its memory, and the pictures the players have drawn.
struct ProcessSample
{
    int threads = 0;
    uint64_t switches = 0;
    std::map<std::string, int> names;
    std::map<std::string, double> cpuByName;   // seconds on a processor, by thread name
    uint64_t playerSwitches = 0, playerWaits = 0; // of the play engine's port threads (all, voluntary)
    double anonMb = 0, shmemMb = 0;
    double rssMb = 0, pssMb = 0;
    uint64_t drawn = 0;
};

uint64_t statusField(const std::string& text, const char* key)
{
    const size_t at = text.find(key);
    return at == std::string::npos ? 0 : std::strtoull(text.c_str() + at + std::strlen(key), nullptr, 10);
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProcessSample sampleProcess()
{
    ProcessSample s;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const std::string status = readAll(task.path().string() + "/status");
        if (status.empty())
            continue; // ended meanwhile
        ++s.threads;
        const uint64_t switches =
            statusField(status, "\nvoluntary_ctxt_switches:") + statusField(status, "nonvoluntary_ctxt_switches:");
        s.switches += switches;
        const size_t name = status.find("Name:");
        if (name != std::string::npos) {
            const size_t from = status.find_first_not_of(" \t", name + 5);
            const std::string n = status.substr(from, status.find('\n', from) - from);
            s.names[n]++;
            // The first field of schedstat: nanoseconds this thread has run.
            s.cpuByName[n] += std::strtod(readAll(task.path().string() + "/schedstat").c_str(), nullptr) / 1e9;
            if (n == "play port") {
                s.playerSwitches += switches;
                s.playerWaits += statusField(status, "\nvoluntary_ctxt_switches:");
            }
        }
    }
    const std::string rollup = readAll("/proc/self/smaps_rollup");
    s.rssMb = double(statusField(rollup, "\nRss:")) / 1024;
    s.pssMb = double(statusField(rollup, "\nPss:")) / 1024;
    const std::string status = readAll("/proc/self/status");
    s.anonMb = double(statusField(status, "\nRssAnon:")) / 1024;
    s.shmemMb = double(statusField(status, "\nRssShmem:")) / 1024;
    // The players' own count of drawn pictures (the simulator's recorders
    // play through this library).
    using Drawn = uint64_t (*)();
    static const auto drawn = reinterpret_cast<Drawn>(dlsym(RTLD_DEFAULT, "MIRELA_TestGetDrawnPictures"));
    s.drawn = drawn ? drawn() : 0;
    return s;
}

// The threads the panes added, by name, to the benchmark's output.
void printThreadsAdded(const char* what, const ProcessSample& before, const ProcessSample& during)
{
    std::fprintf(stderr, "%s: threads %d -> %d;", what, before.threads, during.threads);
    for (const auto& [name, n] : during.names) {
        const auto it = before.names.find(name);
        const int added = n - (it == before.names.end() ? 0 : it->second);
        if (added)
            std::fprintf(stderr, " %s %+d", name.c_str(), added);
    }
    std::fprintf(stderr, "\n");
}

// Where the process's processor time went over a run, by thread name,
// largest first: the players' port threads against the simulated devices'
// sending threads and the rest. Threads that ended in the run are missing.
void printCpuByName(const char* what, const ProcessSample& before, const ProcessSample& after, double seconds)
{
    std::vector<std::pair<double, std::string>> used;
    for (const auto& [name, cpu] : after.cpuByName) {
        const auto it = before.cpuByName.find(name);
        const double cores = (cpu - (it == before.cpuByName.end() ? 0 : it->second)) / seconds;
        if (cores > 0.001)
            used.emplace_back(cores, name);
    }
    std::sort(used.rbegin(), used.rend());
    std::fprintf(stderr, "%s: cores by thread name:", what);
    for (const auto& [cores, name] : used)
        std::fprintf(stderr, " %s %.3f;", name.c_str(), cores);
    std::fprintf(stderr, "\n");
}

double cpuOf(const ProcessSample& s, const std::string& name)
{
    const auto it = s.cpuByName.find(name);
    return it == s.cpuByName.end() ? 0 : it->second;
}

// `count` panes (16: one recorder's channels; 64: all four recorders') of
// the page at that split, playing for 30 s, against the plain and the paced
// decode of their very streams in the same run; the process's threads,
// wake-ups per drawn picture and memory per pane beside it. With the
// automatic stream rule on, the page chooses the stream by its split as an
// operator's start does.
void panesAgainstDecode(benchmark::State& state, int count, bool autoStream)
{
    constexpr int kSeconds = 30;
    CRealPlayWidget* p = preparedPage(state, 2, count);
    if (!p)
        return;
    const QString userConfig = CMainIni::userConfigPath();
    QSettings(userConfig, QSettings::IniFormat).setValue(QStringLiteral("Monitor/AutoStream"), autoStream);
    const int stream = p->chooseStream(0, 0);
    QSettings(userConfig, QSettings::IniFormat).remove(QStringLiteral("Monitor/AutoStream"));
    const devsim::StreamProfile profile = stream == 0 ? devsim::StreamProfile{} : devsim::ChannelProfile{}.sub;
    // The streams' loops first: they are the simulated devices' memory, not
    // the panes'.
    std::vector<std::shared_ptr<const devsim::VideoLoop>> loops;
    std::vector<Bound> bound;
    double loopMb = 0;
    for (int i = 0; i < count; ++i) {
        const int sim = env().simRecorders[i / 16];
        const int mark = (sim & 0x3F) | (i % 16) << 6 | stream << 12;
        auto loop = devsim::markedVideoLoop(profile.width, profile.height, profile.codec, profile.fps, mark);
        if (!loop || loop->frames.empty()) {
            state.SkipWithError("no loop");
            return;
        }
        for (const devsim::EncodedFrame& f : loop->frames)
            loopMb += double(f.data.size()) / (1 << 20);
        loops.push_back(std::move(loop));
        bound.push_back({i, Mark{sim & 0x3F, i % 16, stream}});
    }
    malloc_trim(0);
    const ProcessSample idle = sampleProcess();
    // One pane first: what the process takes once, at its first preview
    // (the drawing probe's renderer, the codec's tables, the X connection),
    // apart from what each further pane adds.
    env().f->startPreview(env().recorders[0], 0, p->windowBase(), stream);
    if (!everyPaneShows(p, {bound.front()}, 60000)) {
        state.SkipWithError("the first stream did not show");
        closeAll(p);
        return;
    }
    const ProcessSample first = sampleProcess();
    for (int i = 1; i < count; ++i)
        env().f->startPreview(env().recorders[i / 16], i % 16, p->windowBase() + i, stream);
    if (!everyPaneShows(p, bound, 60000)) {
        state.SkipWithError("the streams did not show");
        closeAll(p);
        return;
    }
    for (auto _ : state) {
        const ProcessSample before = sampleProcess();
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        live_marks::settle(kSeconds * 1000);
        const double seconds = wall.nsecsElapsed() / 1e9;
        const double live = cpuSeconds() - cpu0;
        const ProcessSample after = sampleProcess();
        printThreadsAdded(autoStream ? "automatic stream" : "main stream", idle, after);
        printCpuByName(autoStream ? "automatic stream" : "main stream", before, after, seconds);
        // The same streams (their very frames), decoded plainly, 10 s of
        // each: the cost of a frame, as the live one is.
        constexpr int kPlainSeconds = 10;
        double plain = 0;
        for (const auto& loop : loops)
            plain += plainDecode(*loop, kPlainSeconds * profile.fps);
        const double plainCores = plain / kPlainSeconds;
        // And paced as they come, for 10 s: where the goal stands against
        // what no live player can go below on this machine.
        constexpr int kPacedSeconds = 10;
        const double paced = pacedDecode(loops, kPacedSeconds * profile.fps) / kPacedSeconds;
        // And side by side: the paced decode on threads of its own while the
        // panes go on playing, both over the same seconds. The machine's
        // speed moves by a third from run to run, and one after the other
        // the two figures can meet different machines.
        double pacedBeside = 0;
        const double besideCpu0 = cpuSeconds();
        QElapsedTimer beside;
        beside.start();
        std::thread besideThread([&] { pacedBeside = pacedDecode(loops, kPacedSeconds * profile.fps); });
        live_marks::settle(kPacedSeconds * 1000);
        besideThread.join();
        const double besideSeconds = beside.nsecsElapsed() / 1e9;
        const double liveBeside = (cpuSeconds() - besideCpu0 - pacedBeside) / besideSeconds;
        state.counters["live_cores_beside"] = liveBeside;
        state.counters["paced_cores_beside"] = pacedBeside / kPacedSeconds;
        state.counters["live_to_paced_beside"] = liveBeside / (pacedBeside / kPacedSeconds);
        const double drawn = double(after.drawn - before.drawn);
        state.SetIterationTime(seconds);
        state.counters["live_cores"] = live / seconds;
        state.counters["plain_cores"] = plainCores;
        state.counters["ratio"] = (live / seconds) / plainCores;
        state.counters["paced_cores"] = paced;
        state.counters["paced_ratio"] = paced / plainCores;
        state.counters["live_to_paced"] = (live / seconds) / paced;
        // The players' own threads (decode and drawing) apart from the rest
        // of the process: the simulated devices' senders, the core, Qt.
        const double players = (cpuOf(after, "play port") - cpuOf(before, "play port")) / seconds;
        state.counters["player_cores"] = players;
        state.counters["players_to_paced"] = players / paced;
        state.counters["stream"] = stream;
        state.counters["pane_w"] = panes(p)->paneAt(0)->width();
        state.counters["pane_h"] = panes(p)->paneAt(0)->height();
        state.counters["drawn_per_s"] = drawn / seconds;
        state.counters["threads"] = after.threads;
        state.counters["threads_per_pane"] = double(after.threads - idle.threads) / count;
        state.counters["wakeups_per_drawn"] = drawn > 0 ? double(after.switches - before.switches) / drawn : 0;
        state.counters["player_wakeups_per_drawn"] =
            drawn > 0 ? double(after.playerSwitches - before.playerSwitches) / drawn : 0;
        state.counters["player_waits_per_drawn"] =
            drawn > 0 ? double(after.playerWaits - before.playerWaits) / drawn : 0;
        state.counters["anon_mb_per_pane"] = (after.anonMb - idle.anonMb) / count;
        state.counters["shmem_mb_per_pane"] = (after.shmemMb - idle.shmemMb) / count;
        state.counters["rss_mb_per_pane"] = (after.rssMb - idle.rssMb) / count;
        state.counters["pss_mb_per_pane"] = (after.pssMb - idle.pssMb) / count;
        state.counters["first_pane_rss_mb"] = first.rssMb - idle.rssMb;
        state.counters["added_rss_mb_per_pane"] = (after.rssMb - first.rssMb) / (count - 1);
        state.counters["added_anon_mb_per_pane"] = (after.anonMb - first.anonMb) / (count - 1);
        state.counters["loop_mb_per_stream"] = loopMb / count;
    }
    closeAll(p);
}

void BM_LiveSixteenPanesCpuAgainstPlainDecode(benchmark::State& state) { panesAgainstDecode(state, 16, false); }
BENCHMARK(BM_LiveSixteenPanesCpuAgainstPlainDecode)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_LiveSixtyFourPanesCpuAgainstPlainDecode(benchmark::State& state) { panesAgainstDecode(state, 64, false); }
BENCHMARK(BM_LiveSixtyFourPanesCpuAgainstPlainDecode)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// The automatic stream rule on: the sub streams at these splits.
void BM_LiveSixteenPanesAutoStream(benchmark::State& state) { panesAgainstDecode(state, 16, true); }
BENCHMARK(BM_LiveSixteenPanesAutoStream)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_LiveSixtyFourPanesAutoStream(benchmark::State& state) { panesAgainstDecode(state, 64, true); }
BENCHMARK(BM_LiveSixtyFourPanesAutoStream)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- PTZ

devsim::PtzState ptzState(int simId)
{
    devsim::PtzState s;
    devsim::Simulator::instance().ptzState(simId, 0, &s);
    return s;
}

// Waits for the simulator's camera state with the event loop running and
// no sleep (the command leaves from the GUI thread).
bool waitMoving(int simId, int moving)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        if (ptzState(simId).moving == moving)
            return true;
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    return false;
}

void BM_LivePtzPadPressAndRelease(benchmark::State& state)
{
    CRealPlayWidget* p = preparedPage(state, 2, 4);
    if (!p)
        return;
    panes(p)->SetActiveWnd(0);
    p->onActiveWnd(0);
    p->onRealPlay(env().recorders[1], 0, 0, 1);
    auto* pane = qobject_cast<CMonitorWidget*>(panes(p)->paneAt(0));
    live_marks::waitFor([&] { return pane->isPlaying() && pane->subWidget()->bar()->isVisible(); });
    QToolButton* ptzButton = nullptr;
    for (QToolButton* b : pane->subWidget()->bar()->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("PTZ"))
            ptzButton = b;
    CPtzCtrlPanel* panel = panes(p)->ptzPanel();
    if (!ptzButton || !panel) {
        state.SkipWithError("no PTZ button");
        return;
    }
    flushLayout();
    QTest::mouseClick(ptzButton, Qt::LeftButton, {}, ptzButton->rect().center());
    live_marks::waitFor([&] { return panel->isVisible(); });
    const QPoint up(46, 4);
    QWidget* b = panel->pad()->buttonAt(up);
    if (!b) {
        state.SkipWithError("no pad sector");
        return;
    }
    std::vector<double> press, release;
    const int sim = env().simRecorders[1];
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QTest::mousePress(b, Qt::LeftButton, {}, up);
        if (!waitMoving(sim, 0)) {
            state.SkipWithError("the camera did not move");
            break;
        }
        press.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        QTest::mouseRelease(b, Qt::LeftButton, {}, up);
        if (!waitMoving(sim, -1)) {
            state.SkipWithError("the camera did not stop");
            break;
        }
        release.push_back(clock.nsecsElapsed() / 1e6);
        state.SetIterationTime((press.back() + release.back()) / 1000);
    }
    state.counters["press_median_ms"] = median(press);
    state.counters["release_median_ms"] = median(release);
    panel->hide();
    closeAll(p);
}
BENCHMARK(BM_LivePtzPadPressAndRelease)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- tour

void BM_LiveTourStepToSixteenPanes(benchmark::State& state)
{
    CRealPlayWidget* p = preparedPage(state, 3, 1);
    if (!p)
        return;
    CGlobalLogic* f = env().f;
    // One project of one pane and one of 16 sub streams of another
    // recorder, a few seconds each.
    Kessa_ProjectInfo one{};
    one.TourIndex = -1;
    qstrncpy(one.Name, "One", sizeof one.Name);
    one.WindowMode = 1;
    one.StayTime = 2;
    one.windows[0] = Kessa_ProjectWindow{1, {}, int32_t(env().recorders[3]), 0, 1};
    Kessa_ProjectInfo sixteen{};
    sixteen.TourIndex = -1;
    qstrncpy(sixteen.Name, "Sixteen", sizeof sixteen.Name);
    sixteen.WindowMode = 16;
    sixteen.StayTime = 4;
    std::vector<Bound> bound;
    for (int i = 0; i < 16; ++i) {
        sixteen.windows[i] = Kessa_ProjectWindow{1, {}, int32_t(env().recorders[2]), i, 1};
        bound.push_back({i, Mark{env().simRecorders[2] & 0x3F, i, 1}});
    }
    if (f->appendTourProject(&one) <= 0 || f->appendTourProject(&sixteen) <= 0) {
        state.SkipWithError("no tour projects");
        return;
    }
    // The step begins when the tour switches the page to 16 panes.
    QElapsedTimer clock;
    bool stepped = false;
    QMetaObject::Connection c = QObject::connect(f, &CGlobalLogic::tourChangeWindowMode, [&](int n) {
        if (n == 16) {
            clock.start();
            stepped = true;
        }
    });
    QAbstractButton* tour = p->toolPanel()->tourButton();
    flushLayout();
    QTest::mouseClick(tour, Qt::LeftButton, {}, tour->rect().center());
    std::vector<double> ms;
    for (auto _ : state) {
        stepped = false;
        if (!live_marks::waitFor([&] { return stepped; }, 30000, 1)) {
            state.SkipWithError("no step to 16 panes");
            break;
        }
        if (!everyPaneShows(p, bound, 7000)) {
            static std::string why;
            why = "not every pane drew: split " + std::to_string(p->getWindowMode());
            const QImage screen = live_marks::grabScreen();
            for (const Bound& b : bound) {
                const Mark m = live_marks::readMark(screen, panes(p)->paneAt(b.pane));
                int d = 0, ch = 0;
                const int info = Kessa_Client_GetWndChannelInfo(p->windowBase() + b.pane, &d, &ch);
                why += " " + std::to_string(m.device) + "/" + std::to_string(m.channel) + "/" + std::to_string(m.stream)
                       + "[" + std::to_string(info) + "," + std::to_string(Kessa_Client_IsWindowPlaying(p->windowBase() + b.pane))
                       + "," + std::to_string(panes(p)->paneAt(b.pane)->isPlaying()) + "]";
            }
            state.SkipWithError(why.c_str());
            break;
        }
        ms.push_back(clock.nsecsElapsed() / 1e6);
        state.SetIterationTime(ms.back() / 1000);
    }
    QObject::disconnect(c);
    flushLayout();
    QTest::mouseClick(tour, Qt::LeftButton, {}, tour->rect().center());
    live_marks::waitFor([] { return Kessa_Client_IsTouring() == 0; });
    reportMedianAndLongest(state, ms);
    closeAll(p);
}
BENCHMARK(BM_LiveTourStepToSixteenPanes)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- snapshot

void BM_LiveSnapshotClickToDialog(benchmark::State& state)
{
    CRealPlayWidget* p = preparedPage(state, 2, 4);
    if (!p)
        return;
    panes(p)->SetActiveWnd(0);
    p->onActiveWnd(0);
    p->onRealPlay(env().hd, 0, 0, 1);
    auto* pane = qobject_cast<CMonitorWidget*>(panes(p)->paneAt(0));
    if (!everyPaneShows(p, {{0, Mark{env().simHd & 0x3F, 0, 0}}}, 30000)) {
        state.SkipWithError("the camera did not show");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer clock;
        double shown = -1;
        // Polled each millisecond inside the dialog's own loop; Cancel
        // closes it (and removes the file).
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<CCaptureDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || d->labelSize->text() != QStringLiteral("1280*720")
                || d->Picture->pixmap().isNull())
                return;
            d->repaint();
            QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1, 1);
            shown = clock.nsecsElapsed() / 1e6;
            poll.stop();
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        });
        poll.start();
        flushLayout();
        clock.start();
        QTest::mouseClick(pane->captureButton(), Qt::LeftButton);
        if (!live_marks::waitFor([&] { return shown >= 0 && !QApplication::activeModalWidget(); }, 10000)) {
            poll.stop();
            state.SkipWithError("no dialog with the picture");
            break;
        }
        ms.push_back(shown);
        state.SetIterationTime(shown / 1000);
    }
    reportMedianAndLongest(state, ms);
    closeAll(p);
}
BENCHMARK(BM_LiveSnapshotClickToDialog)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- set-up

bool start()
{
    Env& e = env();
    mainwindow_test::prepareApplicationFolder();
    {
        QSettings app(CMainIni::applicationConfigPath(), QSettings::IniFormat);
        app.setValue(QStringLiteral("Local/OneWndTourTime"), 1);
        app.sync();
        CMainIni::resetCache();
    }
    FancyMessageBox::Instance();
    CModelManager* models = CModelManager::Instance();
    e.f = CGlobalLogic::Instance(0);
    if (e.f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()) != 1)
        return false;
    int probe = 0;
    if (!live_marks::waitFor([&] { return (probe = e.f->addGroup(QStringLiteral("Probe"))) > 0; }, 20000))
        return false;
    e.f->removeGroup(probe);
    devsim::Simulator& sim = devsim::Simulator::instance();
    std::vector<long> all;
    for (int r = 0; r < kRecorders; ++r) {
        devsim::DeviceProfile recorder;
        recorder.name = "Recorder" + std::to_string(r + 1);
        recorder.address = "127.0.6." + std::to_string(r + 1);
        recorder.analog = 16;
        e.simRecorders[r] = sim.addDevice(recorder);
        e.recorders[r] = e.f->addDevice(0, 0, QString::fromStdString(recorder.address), 34567, QString(),
                                        QStringLiteral("admin"), QStringLiteral("admin"),
                                        QString::fromStdString(recorder.name), 0);
        all.push_back(e.recorders[r]);
    }
    devsim::DeviceProfile camera;
    camera.name = "Hd";
    camera.address = "127.0.6.20";
    camera.analog = 1;
    devsim::ChannelProfile channel;
    channel.main = devsim::StreamProfile{1280, 720, devsim::Codec::H264, 25};
    camera.channels.push_back(channel);
    e.simHd = sim.addDevice(camera);
    e.hd = e.f->addDevice(0, 0, QStringLiteral("127.0.6.20"), 34567, QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("Hd"), 0);
    all.push_back(e.hd);
    for (long id : all)
        if (id <= 0)
            return false;
    e.f->loadDevices();
    models->startRefresh();
    e.window = std::make_unique<CNorlaMainWidget>(nullptr, CNorlaMainWidget::windowFlagsFromSettings(), 0);
    e.window->resize(1900, 1040);
    e.window->move(0, 0);
    e.window->show();
    if (!QTest::qWaitForWindowExposed(e.window.get()))
        return false;
    return live_marks::waitFor(
        [&] {
            for (long id : all) {
                QStandardItem* d = models->findDeviceItem(ModelDeviceTree, id);
                if (!d || d->data(RoleConnected).toInt() <= 0 || !CGlobalData::Instance()->findDeviceState(id))
                    return false;
            }
            return true;
        },
        60000);
}

void stop()
{
    Env& e = env();
    e.window.reset();
    CFuncWidgetManager::UnInstance();
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    delete FancyMessageBox::Instance();
}

} // namespace

int main(int argc, char** argv)
{
    fixAllocatorThresholds(); // as Norla's main does
    const int status = mainwindow_test::runFromFreshFolder(argc, argv);
    if (status >= 0)
        return status;
    kessa_test::XvfbServer xvfb("1920x1080x24");
    if (!xvfb.running()) {
        std::fprintf(stderr, "the live benchmarks need /usr/bin/Xvfb\n");
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Norla"));
    env().ok = start();
    if (!env().ok)
        std::fprintf(stderr, "the live benchmarks could not set up the main window and devices\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stop();
    return env().ok ? 0 : 1;
}
