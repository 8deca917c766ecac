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

#include <algorithm>
#include <csignal>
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
