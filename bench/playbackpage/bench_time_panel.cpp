// The time panel of the playback page: 16 rows holding 1,000 record spans,
// one drag step and one wheel step, each followed by a full repaint of the
// panel (axle, rows and tree) as the screen would get it.
#include "CTimeAxle.h"
#include "CTimePanel.h"
#include "CTimePanelItem.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QWheelEvent>

namespace {

QApplication* g_app = nullptr;

void fill(CTimePanel& panel)
{
    while (panel.rowCount() < 16)
        panel.addRow();
    const QDateTime day(QDate(2026, 5, 1), QTime(0, 0));
    const QColor colours[] = {Qt::green, Qt::yellow, Qt::red, Qt::blue};
    for (int i = 0; i < 1000; ++i) {
        const int row = i % 16;
        const int slot = i / 16;  // 63 spans a row, 20 minutes apart
        const QDateTime begin = day.addSecs(qint64(slot) * 1370);
        panel.addTime(row, begin, begin.addSecs(1200), colours[i % 4]);
    }
    for (int row = 0; row < 16; ++row)
        panel.setCurrentTime(row, day.addSecs(43200));
}

void BM_TimePanelDragStepRepaint(benchmark::State& state)
{
    CTimePanel panel;
    panel.resize(1600, 16 * 26 + 60);
    fill(panel);
    panel.show();
    QCoreApplication::processEvents();
    int direction = 1;
    for (auto _ : state) {
        panel.axle()->drag(direction);
        direction = -direction;
        benchmark::DoNotOptimize(panel.grab());  // the panel with its axle, tree and rows, rendered
    }
}
BENCHMARK(BM_TimePanelDragStepRepaint)->Unit(benchmark::kMillisecond);

void BM_TimePanelWheelStepRepaint(benchmark::State& state)
{
    CTimePanel panel;
    panel.resize(1600, 16 * 26 + 60);
    fill(panel);
    panel.show();
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        // Down the ladder and back up: every step changes the scale.
        const int delta = (step++ / 4) % 2 == 0 ? -120 : 120;
        QWheelEvent e(QPointF(50, 10), QPointF(50, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(panel.axle(), &e);
        benchmark::DoNotOptimize(panel.grab());  // the panel with its axle, tree and rows, rendered
    }
}
BENCHMARK(BM_TimePanelWheelStepRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_app = &app;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
