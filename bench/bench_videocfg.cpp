// The video configuration pages from the menu click until the page is
// enabled and filled, over the real core and simulator: the encode entry
// (a 3.9 MB record, then its two rate lists) and the overlay page (1.37 MB).
// Goal: each under 300 ms.
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CEncodeConfig.h"
#include "CEncodeMediaConfig.h"
#include "CGlobalLogic.h"
#include "KessaClient.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "COutputModeConfig.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"

#include <DevSim.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QStandardItem>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

QApplication* videoApplication()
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

template <typename Done>
bool pump(QApplication* app, Done done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        app->processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// A logged-in client with one simulated camera, and the configuration window bound to its channel 0.
struct VideoBench {
    QApplication* app = videoApplication();
    QTemporaryDir folder;
    CDeviceConfigWidget* window = nullptr;
    long device = 0;
    bool ready = false;

    VideoBench()
    {
        CMainIni::setApplicationFolder(folder.path());
        CMainIni::resetCache();
        devsim::Simulator::instance().reset(true);
        FancyMessageBox::Instance();
        CModelManager* models = CModelManager::Instance();
        CGlobalLogic* f = CGlobalLogic::Instance();
        if (f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()) != 1)
            return;
        int probe = 0;
        pump(app, [&] { return (probe = f->addGroup(QStringLiteral("Probe"))) > 0; }, 20000);
        f->removeGroup(probe);
        // what an earlier run left in the program folder's store
        Kessa_Client_RemoveAllDevice();
        f->loadDevices();
        models->startRefresh();
        device = f->addDevice(0, 0, QStringLiteral("127.0.0.13"), 34567, QString(), QStringLiteral("admin"),
                              QStringLiteral("admin"), QStringLiteral("Camera A"), 0);
        window = new CDeviceConfigWidget;
        window->resize(1200, 760);
        window->show();
        pump(app, [&] {
            QStandardItem* item = models->findDeviceItem(ModelDeviceTree, device);
            return item && item->data(RoleConnected).toInt() > 0;
        }, 30000);
        emit window->bindDeviceChannel(device, 0);
        ready = pump(app, [&] { return window->menu()->isEnabled() && window->menu()->isFunctionShown(18); }, 10000);
    }
    ~VideoBench()
    {
        delete window;
        CModelManager::UnInstance();
        CGlobalLogic::UnInstance();
    }
};

void BM_EncodePageFilled(benchmark::State& state)
{
    VideoBench b;
    auto* encode = b.window ? b.window->pageOf<CEncodeConfig>(18) : nullptr;
    if (!encode || !b.ready) {
        state.SkipWithError("no client");
        return;
    }
    CEncodeMediaConfig* media = encode->mediaPage();
    QComboBox* rates = media->findChild<QComboBox*>(QStringLiteral("comboBoxBitRateMain"));
    for (auto _ : state) {
        b.window->onReturnMainPanel();
        rates->clear();
        QElapsedTimer t;
        t.start();
        b.window->onFunctionSelected(18);
        pump(b.app, [&] { return media->isEnabled() && rates->count() > 0; }, 10000);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_EncodePageFilled)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OverlayPageFilled(benchmark::State& state)
{
    VideoBench b;
    auto* page = b.window ? b.window->pageOf<COutputModeConfig>(39) : nullptr;
    if (!page || !b.ready) {
        state.SkipWithError("no client");
        return;
    }
    for (auto _ : state) {
        b.window->onReturnMainPanel();
        b.app->processEvents();
        QElapsedTimer t;
        t.start();
        b.window->onFunctionSelected(39);
        pump(b.app, [&] { return page->isEnabled() && page->isConfigLoaded(); }, 10000);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_OverlayPageFilled)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
