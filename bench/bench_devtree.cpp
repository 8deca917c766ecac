// The device manager's LAN search: 256 simulated own-protocol devices that
// answer at once, from the click on "IPV4 Search" until the LAN table lists
// 256 rows and the button is enabled again. Goal: under 3 s.
#include "CDeviceManagerWidget.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "ui_DeviceManagerWidget.h"

#include <DevSim.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <string>

namespace {

QApplication* devtreeApplication()
{
    static int argc = 1;
    static char name[] = "kessa_bench";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (QApplication* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return existing;
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

void BM_LanSearch256(benchmark::State& state)
{
    QApplication* app = devtreeApplication();
    QTemporaryDir folder;
    CMainIni::setApplicationFolder(folder.path());
    devsim::Simulator& sim = devsim::Simulator::instance();
    sim.reset(false);
    for (int i = 0; i < 256; ++i) {
        devsim::DeviceSpec s;
        s.name = "Bench " + std::to_string(i);
        s.address = "127.1." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
        sim.addDevice(s);
    }
    CModelManager* models = CModelManager::Instance();
    auto* page = new CDeviceManagerWidget(nullptr);
    QStandardItemModel* lan = models->getModel(ModelLanSearch);
    QPushButton* button = page->form()->ReSearchBtn;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        button->click();
        // the button goes off with the search's start, on again at its end
        while (button->isEnabled() && timer.elapsed() < 10000)
            app->processEvents(QEventLoop::WaitForMoreEvents, 5);
        while ((lan->rowCount() < 256 || !button->isEnabled()) && timer.elapsed() < 20000)
            app->processEvents(QEventLoop::WaitForMoreEvents, 5);
        seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
    }
    state.counters["rows"] = double(lan->rowCount());
    delete page;
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    sim.reset(true);
}
BENCHMARK(BM_LanSearch256)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
