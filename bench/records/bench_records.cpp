// The record plan pages with 36 plan channels over the real core (stores
// only): the "Device Set" tab shown (goal under 200 ms), a "Time Set"
// channel switch (under 50 ms), a save to 35 copy targets (under 300 ms),
// and Apply on "All" of the record settings page (under 300 ms).
#include "CCalendoDeviceSetWidget.h"
#include "CCalendoTimeSetWidget.h"
#include "CCheckCombox.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CRecordSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <cstring>
#include <memory>

namespace {

// Times four user actions on the record plan pages, each against stores that a PlanFixture fills
// for that benchmark alone. A benchmark checks the fixture's ok, builds its page after the fixture
// so that the page is destroyed first, and times just the action by hand. Showing the tab and
// switching the channel include the event processing that follows; saving and applying time the
// click alone. The one QApplication is created on first use and serves every later fixture.
QApplication* recordsApplication()
{
    // Static because QApplication keeps references to argc and argv for its whole life, longer
    // than this call.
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

// The administrator logged in over a fresh folder, 36 plan channels on 9
// devices stored, each with a weekly plan.
struct PlanFixture {
    // As a member it is removed after the destructor's body, so the folder outlasts the core that
    // uses it.
    QTemporaryDir folder;
    bool ok = false;
    PlanFixture()
    {
        recordsApplication();
        CMainIni::setApplicationFolder(folder.path());
        CMainIni::resetCache();
        CGlobalLogic* f = CGlobalLogic::Instance();
        if (f->userLogin("admin", "qelto", 0, QString()) != 1)
            return;
        QElapsedTimer t;
        t.start();
        int probe = 0, attempt = 0;
        // An added group shows that the store takes writes. Each attempt uses a new name, with 20
        // ms between attempts.
        while ((probe = f->addGroup(QStringLiteral("Probe %1").arg(++attempt))) <= 0 && t.elapsed() < 20000)
            QThread::msleep(20);
        f->removeGroup(probe);
        for (int slot = 1; slot <= 36; ++slot) {
            Kessa_CalendoDeviceInfo d;
            std::memset(&d, 0, sizeof d);
            d.ID = slot;
            // Slots 1 to 36 map to devices 1 to 9 and channels 0 to 3: slot 6 gives device 5 / 4 +
            // 1 = 2 and channel 5 % 4 = 1, named CAM2.
            d.DeviceID = (slot - 1) / 4 + 1;
            d.RecordChannel = (slot - 1) % 4;
            std::snprintf(d.Name, sizeof d.Name, "Recorder %d", d.DeviceID);
            std::snprintf(d.ChannelName, sizeof d.ChannelName, "CAM%d", d.RecordChannel + 1);
            f->addCalendoDevice(d);
            Kessa_CalendoTimeInfo plan;
            std::memset(&plan, 0, sizeof plan);
            plan.DeviceID = d.DeviceID;
            plan.Channel = d.RecordChannel;
            // One period a day, from second 0 to 86399 (23:59:59); the other periods stay zero
            // from the memset.
            for (auto& day : plan.days)
                day.periods[0] = {CALENDO_RECORD_NORMAL, 0, 86399};
            f->addCalendoTime(&plan);
        }
        ok = true;
    }
    ~PlanFixture()
    {
        CModelManager::UnInstance();
        CGlobalLogic::UnInstance();
    }
};

void BM_DeviceSetShown36(benchmark::State& state)
{
    PlanFixture fx;
    if (!fx.ok) {
        state.SkipWithError("no login");
        return;
    }
    CCalendoDeviceSetWidget tab;
    tab.resize(1400, 800);
    for (auto _ : state) {
        // Hidden untimed, since show() on a visible widget would do nothing and leave nothing to
        // measure.
        tab.hide();
        QElapsedTimer t;
        t.start();
        tab.show();
        QCoreApplication::processEvents();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["cards"] = double(tab.items().size());
}
BENCHMARK(BM_DeviceSetShown36)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TimeSetChannelSwitch(benchmark::State& state)
{
    PlanFixture fx;
    if (!fx.ok) {
        state.SkipWithError("no login");
        return;
    }
    CCalendoTimeSetWidget tab;
    tab.resize(1400, 800);
    tab.show();
    QCoreApplication::processEvents();
    int index = 0;
    for (auto _ : state) {
        // Moves on before each switch, because setting the current index again emits no change.
        // The 36 iterations visit 1 to 35 and end on 0.
        index = (index + 1) % 36;
        QElapsedTimer t;
        t.start();
        tab.channelCombo()->setCurrentIndex(index);
        QCoreApplication::processEvents();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_TimeSetChannelSwitch)->Iterations(36)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TimeSetSaveTo35Targets(benchmark::State& state)
{
    PlanFixture fx;
    if (!fx.ok) {
        state.SkipWithError("no login");
        return;
    }
    CCalendoTimeSetWidget tab;
    tab.show();
    QCoreApplication::processEvents();
    // Toggled once, outside the loop, so that every timed save has the same targets.
    tab.copyCombo()->toggleItem(0);   // "All": every other channel
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // click() runs directly connected slots before it returns, so no event processing is
        // needed inside the timing.
        tab.saveButton()->click();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_TimeSetSaveTo35Targets)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RecordSettingsApplyAll(benchmark::State& state)
{
    PlanFixture fx;
    if (!fx.ok) {
        state.SkipWithError("no login");
        return;
    }
    CRecordSettings page;
    page.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        page.applyButton()->click();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_RecordSettingsApplyAll)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
