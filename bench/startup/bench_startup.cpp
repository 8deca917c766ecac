// Start-up of the real Norla program, Release build, on an Xvfb of the
// benchmark's own: from the start of the process to the first painting of
// the main window, with 1,000 stored devices in 50 groups and the
// automatic login. Ten starts; the medians of the whole and of the phases
// that the program's own step lines time (core start, login and store
// load, loadDevices, window shown), each from the step before it.
#include "NorlaRun.h"
#include "XvfbServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

using namespace startup_test;

namespace {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The "+N ms" of the first line containing needle, or -1.
double stamp(const NorlaRun& run, const QString& needle)
{
    const int at = run.indexOf(needle);
    if (at < 0)
        return -1;
    static const QRegularExpression ms(QStringLiteral("\\(\\+(\\d+) ms\\)"));
    const QRegularExpressionMatch m = ms.match(run.lines().at(at));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

void BM_NorlaStartToMainWindow_1000Devices50Groups(benchmark::State& state)
{
    constexpr int kStarts = 10;
    AppFolder folder;
    if (!folder.ok() || folder.seed(1000, 50, true) != 1000) {
        state.SkipWithError("the folder could not be prepared");
        return;
    }
    folder.setKeys({{QStringLiteral("GUI/showwizard"), false}});
    for (auto _ : state) {
        std::vector<double> total, early, core, login, devices, window;
        for (int i = 0; i < kStarts; ++i) {
            NorlaRun run(folder);
            QElapsedTimer clock;
            clock.start();
            if (!run.start() || !run.waitForLine(QStringLiteral("Norla main window first painted"), 60000)) {
                state.SkipWithError(qPrintable(QStringLiteral("no main window:\n") + run.output().right(2000)));
                return;
            }
            total.push_back(double(clock.nsecsElapsed()) / 1e6);
            int added = 0;
            for (const QString& line : run.lines())
                added += line.startsWith(QStringLiteral("deviceAdded ")) ? 1 : 0;
            if (added != 1000) {
                state.SkipWithError(qPrintable(QStringLiteral("%1 devices reached the models").arg(added)));
                return;
            }
            const double loginStart = stamp(run, QStringLiteral("Norla start-up 10:"));
            const double loggedIn = stamp(run, QStringLiteral("Norla start-up 11: automatic login"));
            const double pages = stamp(run, QStringLiteral("Norla start-up 14:"));
            const double loaded = stamp(run, QStringLiteral("Norla start-up 15:"));
            const double painted = stamp(run, QStringLiteral("Norla main window first painted"));
            early.push_back(stamp(run, QStringLiteral("Norla start-up 9:")));
            core.push_back(loginStart - stamp(run, QStringLiteral("Norla start-up 9:")));
            login.push_back(loggedIn - loginStart);
            devices.push_back(loaded - (pages >= 0 ? pages : loggedIn));
            window.push_back(painted - loaded);
            run.kill(SIGKILL);
            run.waitForExit(30000);
        }
        state.SetIterationTime(median(total) / 1000.0);
        state.counters["median_ms"] = median(total);
        state.counters["max_ms"] = *std::max_element(total.begin(), total.end());
        state.counters["to_single_instance_ms"] = median(early);
        state.counters["core_start_ms"] = median(core);
        state.counters["login_and_store_ms"] = median(login);
        state.counters["loadDevices_ms"] = median(devices);
        state.counters["window_ms"] = median(window);
    }
}
BENCHMARK(BM_NorlaStartToMainWindow_1000Devices50Groups)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Context switches (voluntary and involuntary) of each thread of a process,
// with the thread's name.
QMap<QString, QPair<QString, long long>> threadSwitches(qint64 pid)
{
    QMap<QString, QPair<QString, long long>> out;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!comm.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
            continue;
        long long n = 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches:"))
                n += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        out.insert(tid, {QString::fromLocal8Bit(comm.readAll().trimmed()), n});
    }
    return out;
}

// Norla with its main window open and nothing to do (automatic login, no
// device, no video): the wake-ups of its threads over 10 s, 3 s after the
// window was first painted. Each thread's rate goes to the error output.
void BM_NorlaIdleWakeups(benchmark::State& state)
{
    constexpr int kIdleSeconds = 10;
    AppFolder folder;
    if (!folder.ok() || folder.seed(0, 0, true) < 0) {
        state.SkipWithError("the folder could not be prepared");
        return;
    }
    folder.setKeys({{QStringLiteral("GUI/showwizard"), false}});
    for (auto _ : state) {
        NorlaRun run(folder);
        if (!run.start() || !run.waitForLine(QStringLiteral("Norla main window first painted"), 60000)) {
            state.SkipWithError(qPrintable(QStringLiteral("no main window:\n") + run.output().right(2000)));
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const auto before = threadSwitches(run.pid());
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const auto after = threadSwitches(run.pid());
        long long total = 0;
        std::vector<std::pair<long long, QString>> busiest;
        for (auto it = after.begin(); it != after.end(); ++it) {
            const long long n = it.value().second - before.value(it.key()).second;
            total += n;
            if (n > 0)
                busiest.emplace_back(n, it.value().first + QStringLiteral(" (") + it.key() + QLatin1Char(')'));
        }
        std::sort(busiest.rbegin(), busiest.rend());
        for (const auto& [n, name] : busiest)
            std::fprintf(stderr, "  %-32s %6.2f wake-ups/s\n", qPrintable(name), double(n) / seconds);
        state.SetIterationTime(seconds);
        state.counters["wakeups_per_s"] = double(total) / seconds;
        state.counters["threads"] = double(after.size());
        run.kill(SIGKILL);
        run.waitForExit(30000);
    }
}
BENCHMARK(BM_NorlaIdleWakeups)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    kessa_test::XvfbServer xvfb;
    if (!xvfb.running())
        return 77;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
