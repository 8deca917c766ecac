// The configuration window over the real core and a simulated camera:
// a device click until the menu shows its buttons (its capability record
// read), a menu click until Alarm Output is filled, and a show of the
// Overlay page (a 1.4 MB record) until filled. Goal: medians under 300 ms.
// The alarm pages on a recorder of 64 analog and 64 digital channels
// (128-item lists, 64 PTZ items): alarm input open until filled and a switch
// of its alarm type, motion detection open until filled (300 ms each), and
// motion's Setting until the area dialog shows the 1280 x 720 snapshot (500 ms).
#include "CAlarmInputConfig.h"
#include "CAlarmOutputConfig.h"
#include "CAreaSelect.h"
#include "CMotionDetectArea.h"
#include "CVDMotionDetect.h"
#include "CVideoDetectConfig.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "COutputModeConfig.h"
#include "DeviceConfigTarget.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"
#include "store/CCoreSettings.h"

#include <DevSim.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QStandardItem>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>

namespace {

// The static argc and argv outlive the application, which refers to them for as long as it exists.
// The application itself is not deleted, so it is still there when main takes the client down.
QApplication* application()
{
    static int argc = 1;
    static char name[] = "kessa_bench_devconfig";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return existing;
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// Needs the application to exist, since it drives the event loop. The condition is tested before
// the first round, so one that already holds returns without handling any event, and once more at
// the end, so a change in the last round is not reported as a timeout.
bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// The client logged in over the simulator with two cameras; torn down at exit.
struct Client {
    QTemporaryDir folder;
    CDeviceConfigWidget* window = nullptr;
    // The ids that addDevice returned; 0 until the camera has been added, and a value of 0 or less
    // means that it was refused.
    long cameras[2] = {0, 0};
    long recorder = 0;   // 64 analog + 64 digital channels, 128 inputs
    // Set as the very last step of the constructor. Every benchmark tests it before it touches
    // window, which is still null after an early return.
    bool ready = false;

    // Builds the whole setup in order: application, settings folders, simulator, login, devices,
    // window. A step that fails prints its reason to stderr and returns, so the benchmarks skip
    // with a plain message while the cause can be read there.
    Client()
    {
        application();
        // The client's settings and the core's stores both go to the temporary folder. This is
        // done before the login, so that the login already works with the new folder.
        CMainIni::setApplicationFolder(folder.path());
        kessa::CCoreSettings::setApplicationFolder(folder.path());
        CMainIni::resetCache();
        FancyMessageBox::Instance();
        devsim::Simulator& sim = devsim::Simulator::instance();
        sim.reset(false);
        CModelManager* models = CModelManager::Instance();
        CGlobalLogic* f = CGlobalLogic::Instance();
        const int login = f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString());
        if (login != 1) {
            std::fprintf(stderr, "login: %d\n", login);
            return;
        }
        int probe = 0;
        int attempt = 0;
        waitUntil([&] { return (probe = f->addGroup(QStringLiteral("Probe %1").arg(++attempt))) > 0; }, 20000);
        if (probe <= 0) {
            std::fprintf(stderr, "the stores did not load\n");
            return;
        }
        f->removeGroup(probe);
        f->loadDevices();
        models->startRefresh();
        // One device at a time: the simulated camera is added first, then the client's device at
        // the same address, and the next one starts only after this one is connected. Camera 1 is
        // "Bench camera 1" at 127.0.26.2.
        for (int i = 0; i < 2; ++i) {
            devsim::DeviceProfile s;
            s.name = "Bench camera " + std::to_string(i);
            s.address = "127.0.26." + std::to_string(i + 1);
            s.deviceType = 2;
            s.alarmIn = 1;
            s.alarmOut = 3;
            sim.addDevice(s);
            cameras[i] = f->addDevice(0, 0, QString::fromStdString(s.address), 34567, QString(),
                                      QStringLiteral("admin"), QStringLiteral("admin"),
                                      QString::fromStdString(s.name), 0);
            const long id = cameras[i];
            auto connected = [&] {
                QStandardItem* item = models->findDeviceItem(ModelDeviceTree, id);
                return item && item->data(RoleConnected).toInt() > 0;
            };
            // The id is tested first, so a refused device fails at once instead of waiting 20
            // seconds for a connection that cannot come.
            if (id <= 0 || !waitUntil(connected, 20000)) {
                std::fprintf(stderr, "camera %d: %ld\n", i, id);
                return;
            }
        }
        {
            devsim::DeviceProfile s;
            s.name = "Bench recorder";
            s.address = "127.0.26.10";
            s.analog = 64;
            s.digital = 64;
            s.alarmIn = 128;
            s.alarmOut = 16;
            // 64 analog and 64 digital channels make 128 entries, and each one gets a 1280 x 720
            // main stream. Changing either channel count means changing this size as well.
            s.channels.resize(128);
            for (devsim::ChannelProfile& ch : s.channels)
                ch.main = devsim::StreamProfile{1280, 720, devsim::Codec::H264, 25};
            sim.addDevice(s);
            recorder = f->addDevice(0, 0, QString::fromStdString(s.address), 34567, QString(), QStringLiteral("admin"),
                                    QStringLiteral("admin"), QString::fromStdString(s.name), 0);
            const long id = recorder;
            auto connected = [&] {
                QStandardItem* item = models->findDeviceItem(ModelDeviceTree, id);
                return item && item->data(RoleConnected).toInt() > 0;
            };
            // The recorder is given 30 seconds to connect, against 20 for a camera.
            if (id <= 0 || !waitUntil(connected, 30000)) {
                std::fprintf(stderr, "recorder: %ld\n", id);
                return;
            }
        }
        // Created only after all three devices are connected, so connecting is no part of what the
        // first benchmark measures.
        window = new CDeviceConfigWidget;
        window->resize(1200, 800);
        window->show();
        ready = true;
    }
    ~Client()
    {
        // The window is deleted while the models and the logic still exist, and the simulator is
        // reset only after the client's side is gone.
        delete window;
        CModelManager::UnInstance();
        CGlobalLogic::UnInstance();
        CGlobalData::UnInstance();
        devsim::Simulator::instance().reset(true);
    }

    // A click on a camera: the window and its menu bind it; done when the
    // menu has read the camera's capability record.
    bool bind(long deviceId, int channel = -1)
    {
        // The condition is first tested right after the signal returns, so the binding must have
        // dropped the loaded state of the previous device by then; otherwise the wait would end at
        // once. False means that 10 seconds passed without a filled menu.
        emit window->bindDeviceChannel(deviceId, channel);
        CDeviceConfigPanel* menu = window->menu();
        return waitUntil([&] { return menu->isConfigLoaded() && menu->isEnabled(); }, 10000);
    }

    // The page must be the one that functionId opens, because the wait looks at this page only. As
    // in bind, a page still marked as loaded from an earlier show would end the wait immediately.
    bool show(int functionId, CConfigPageBase* page)
    {
        window->onFunctionSelected(functionId);
        return waitUntil([&] { return page->isConfigLoaded() && page->isEnabled(); }, 10000);
    }
};

// Built at the first call and shared by all benchmarks, so login and connecting happen once. It is
// held by pointer so that main decides when it is destroyed; nothing may call this after that. The
// result can be a client that is not ready.
Client& client()
{
    static Client* c = new Client;
    return *c;
}

void BM_DeviceClickUntilMenuShown(benchmark::State& state)
{
    Client& c = client();
    if (!c.ready) {
        state.SkipWithError("no client");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The cameras alternate 0, 1, 0, 1, so each click in the loop changes the device and the
        // menu has to bind anew. The 20 iterations give 10 clicks to each.
        if (!c.bind(c.cameras[n++ % 2])) {
            state.SkipWithError("the menu did not fill");
            return;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_DeviceClickUntilMenuShown)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MenuClickUntilAlarmOutputFilled(benchmark::State& state)
{
    Client& c = client();
    // Binding happens here, outside the loop, so the time covers the page alone and not the
    // reading of the capability record.
    if (!c.ready || !c.bind(c.cameras[0])) {
        state.SkipWithError("no client");
        return;
    }
    auto* page = c.window->alarmOutputPage();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!c.show(25, page)) {
            state.SkipWithError("the page did not fill");
            return;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        // Done after the time is taken, so that the next iteration opens the page from the menu
        // again without the way back being counted.
        c.window->onReturnMainPanel();
    }
}
BENCHMARK(BM_MenuClickUntilAlarmOutputFilled)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OverlayPageShowUntilFilled(benchmark::State& state)
{
    Client& c = client();
    if (!c.ready || !c.bind(c.cameras[1])) {
        state.SkipWithError("no client");
        return;
    }
    auto* page = c.window->pageOf<COutputModeConfig>(39);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!c.show(39, page)) {
            state.SkipWithError("the page did not fill");
            return;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        c.window->onReturnMainPanel();
    }
    // The size of the page's record is reported next to the time, which ties the result to the
    // amount of data read.
    state.counters["bytes"] = double(page->configSize());
}
BENCHMARK(BM_OverlayPageShowUntilFilled)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AlarmInputOpenUntilFilled(benchmark::State& state)
{
    Client& c = client();
    // Channel 65: the recorder's own input 66 and the camera on digital channel 1.
    if (!c.ready || !c.bind(c.recorder, 65)) {
        state.SkipWithError("no client");
        return;
    }
    auto* page = c.window->pageOf<CAlarmInputConfig>(24);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!c.show(24, page)) {
            state.SkipWithError("the page did not fill");
            return;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        c.window->onReturnMainPanel();
    }
    // The length of the record channel list after the last fill, to show that the time was
    // measured with the long lists of the large recorder.
    state.counters["items"] = double(page->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"))->count());
}
BENCHMARK(BM_AlarmInputOpenUntilFilled)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AlarmInputSwitchOfAlarmType(benchmark::State& state)
{
    Client& c = client();
    if (!c.ready || !c.bind(c.recorder, 65)) {
        state.SkipWithError("no client");
        return;
    }
    auto* page = c.window->pageOf<CAlarmInputConfig>(24);
    auto* kinds = page->findChild<QComboBox*>(QStringLiteral("comboBoxAlarmType"));
    // The loop switches between index 0 and index 1, so both must exist. With a single entry there
    // would be nothing to switch to and the time would mean nothing.
    if (!c.show(24, page) || kinds->count() != 2) {
        state.SkipWithError("both kinds not offered");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The index runs 1, 0, 1, 0. A combo box reports a change only when the index differs, so
        // from the second iteration on each step is a real switch.
        kinds->setCurrentIndex(++n % 2);
        // Handles what the switch has posted, such as layout and repaint requests, inside the
        // measured time.
        QCoreApplication::processEvents();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    c.window->onReturnMainPanel();
}
BENCHMARK(BM_AlarmInputSwitchOfAlarmType)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MotionOpenUntilFilled(benchmark::State& state)
{
    Client& c = client();
    if (!c.ready || !c.bind(c.recorder, 0)) {
        state.SkipWithError("no client");
        return;
    }
    auto* container = c.window->pageOf<CVideoDetectConfig>(23);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        c.window->onFunctionSelected(23);
        // Asked for after the function is selected and checked for null on each pass. Unlike the
        // other pages, the wait is on this inner page and not on the container, so show is not
        // used.
        CVDMotionDetect* motion = container->motionPage();
        if (!motion || !waitUntil([&] { return motion->isConfigLoaded() && motion->isEnabled(); }, 10000)) {
            state.SkipWithError("the motion tab did not fill");
            return;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        c.window->onReturnMainPanel();
    }
}
BENCHMARK(BM_MotionOpenUntilFilled)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// Notes when the area dialog shows with a picture (from its show event) and
// closes it again once its own loop runs.
class DialogShowWatch : public QObject
{
public:
    // The watch does not own the dialog, which must outlive it because the destructor takes the
    // filter off again.
    explicit DialogShowWatch(CAreaSelect* dialog)
        : m_dialog(dialog)
    {
        dialog->installEventFilter(this);
    }
    ~DialogShowWatch() override { m_dialog->removeEventFilter(this); }

    // Has to be called before each click: it arms the watch again, and without it the old value in
    // shown would make the filter ignore the next dialog.
    void start()
    {
        shown = -1;
        m_timer.start();
    }

    // Nanoseconds from start to the show event, or -1 as long as no dialog with a picture has been
    // shown.
    qint64 shown = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first show after start counts. A dialog that appears without a picture is
        // neither timed nor closed, and the benchmark reports that as a failure when its wait runs
        // out.
        if (watched == m_dialog && event->type() == QEvent::Show && shown < 0 && m_dialog->grid()->hasPicture()) {
            shown = m_timer.nsecsElapsed();
            // Rejecting directly would hide the dialog before its modal loop has started, and that
            // loop would then have nothing to end it. The zero timer fires once the loop runs, and
            // is dropped if the dialog is destroyed first.
            QTimer::singleShot(0, m_dialog, &QDialog::reject);
        }
        // The event is passed on, so the dialog still handles its own show.
        return false;
    }

private:
    CAreaSelect* m_dialog;
    QElapsedTimer m_timer;
};

void BM_MotionSettingUntilAreaDialogShown(benchmark::State& state)
{
    Client& c = client();
    if (!c.ready || !c.bind(c.recorder, 0)) {
        state.SkipWithError("no client");
        return;
    }
    auto* container = c.window->pageOf<CVideoDetectConfig>(23);
    c.window->onFunctionSelected(23);
    CVDMotionDetect* motion = container->motionPage();
    if (!motion || !waitUntil([&] { return motion->isConfigLoaded() && motion->isEnabled(); }, 10000) ||
        !motion->regionLoaded()) {
        state.SkipWithError("the motion tab did not fill");
        return;
    }
    QToolButton* setting = nullptr;
    // Several buttons share this object name, so the topmost direct child is taken as Setting: of
    // two at y 40 and y 200, the first wins. Their positions can be compared because they have the
    // same parent. A change of the page's layout can make this pick another button.
    for (QToolButton* b : motion->findChildren<QToolButton*>(QStringLiteral("NormalControlButton"),
                                                             Qt::FindDirectChildrenOnly))
        if (!setting || b->geometry().y() < setting->geometry().y())
            setting = b;
    // Motion on, as the operator ticks it before the region can be set.
    if (auto* on = motion->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable")); on && !on->isChecked())
        on->click();
    // Tested after the tick above, since that is what may enable the button.
    if (!setting || !setting->isEnabled()) {
        state.SkipWithError("Setting is not offered");
        return;
    }
    CAreaSelect* area = motion->areaSelect();
    int pictures = 0;
    // The lambda refers to the local counter, while the window and the motion page live on in the
    // shared client. The connection is kept so that it can be cut before the counter goes out of
    // scope.
    const QMetaObject::Connection counting =
        QObject::connect(c.window, &CDeviceConfigWidget::updateCapturePic, motion, [&](const QString&) { ++pictures; });
    // The dialog runs modal: its show is noted from its own loop and closes it.
    DialogShowWatch watch(area);
    for (auto _ : state) {
        watch.start();
        setting->click();
        // Waiting until the dialog is hidden as well makes sure that the next click starts from a
        // closed one.
        waitUntil([&] { return watch.shown >= 0 && !area->isVisible(); }, 10000);
        if (watch.shown < 0) {
            std::fprintf(stderr, "pictures %d, dialog %d, picture %d, asked from a visible page %d\n", pictures,
                         int(area->isVisible()), int(area->grid()->hasPicture()), int(motion->isVisible()));
            state.SkipWithError("the area dialog did not show the picture");
            // Leaves the loop instead of the function, so the disconnect and the return to the
            // main panel below still happen.
            break;
        }
        // The time noted at the show event is used, so closing the dialog is not counted.
        state.SetIterationTime(watch.shown / 1e9);
    }
    QObject::disconnect(counting);
    c.window->onReturnMainPanel();
}
BENCHMARK(BM_MotionSettingUntilAreaDialogShown)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The client is destroyed here, after the last benchmark and before static objects are, so its
    // window and singletons go while Qt is still fully usable.
    delete &client();
    return 0;
}
