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

// Gives the benchmarks one shared application, made on first use. An application that already
// exists is used as it is, since Qt allows one at a time.
QApplication* devtreeApplication()
{
    // Static because QApplication keeps references to argc and argv, which must stay valid as long
    // as it lives.
    static int argc = 1;
    static char name[] = "kessa_bench";
    static char* argv[] = {name, nullptr};
    // Runs without a display unless the caller has chosen a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (QApplication* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return existing;
    // Not deleted, so it lasts until the process ends, whichever benchmark runs last.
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
        devsim::DeviceProfile s;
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
        // The button has to be seen off before its return means anything: still enabled right
        // after the click, with 256 rows left from the iteration before, it would look like a
        // finished search. Both waits are limited by the same timer, so this one ends 20 seconds
        // after the click at the latest.
        while ((lan->rowCount() < 256 || !button->isEnabled()) && timer.elapsed() < 20000)
            app->processEvents(QEventLoop::WaitForMoreEvents, 5);
        seconds = timer.nsecsElapsed() / 1e9;
        // A search that ran out of time is still reported, with a time of about 20 seconds; the
        // "rows" counter then shows how many devices came.
        state.SetIterationTime(seconds);
    }
    state.counters["rows"] = double(lan->rowCount());
    // The page goes before the models it shows.
    delete page;
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    sim.reset(true);
}
BENCHMARK(BM_LanSearch256)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// ---- the device tree over 1,000 stored devices of 16 channels in 50 groups
#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"

#include <QPixmap>
#include <QThread>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Device i lies in groups[i % 50], which makes 20 devices and 320 channels a group. The ids are
// the client's, in the order of adding.
struct TreeFixture {
    bool ready = false;
    QString error;
    std::vector<long> ids;
    std::vector<int> groups;
};

// Logs in, stores the devices once (they log in to the simulator, so that
// their records know their 16 channels) and keeps them for every benchmark.
TreeFixture& treeFixture()
{
    static TreeFixture fx;
    static bool made = false;
    if (made)
        return fx;
    // One attempt for the whole process: after a failure the later benchmarks skip with the stored
    // error instead of going through the long waits again.
    made = true;
    QApplication* app = devtreeApplication();
    devsim::Simulator& sim = devsim::Simulator::instance();
    sim.reset(false);
    CModelManager::Instance();
    CGlobalLogic* f = CGlobalLogic::Instance();
    if (f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()) != 1) {
        fx.error = QStringLiteral("login refused");
        return fx;
    }
    int probe = 0;
    // Repeats until the stores accept a group, for about 20 seconds at most. Work on groups and
    // devices before that point would meet stores still loading.
    for (int attempt = 0; attempt < 400 && probe <= 0; ++attempt) {
        probe = f->addGroup(QStringLiteral("Bench probe %1").arg(attempt));
        if (probe <= 0)
            QThread::msleep(50);
    }
    if (probe <= 0) {
        fx.error = QStringLiteral("stores did not load");
        return fx;
    }
    f->removeGroup(probe);
    // what an earlier run left in the program folder's store
    Kessa_Client_RemoveAllDevice();
    {
        // Removes the groups of an earlier run by their name's beginning, so that other groups
        // stay. The count goes in as the room in the list and comes back as the number of groups,
        // hence the second bound of 128 in the loop.
        std::vector<Kessa_DeviceGroupInfo> old(128);
        int count = 128;
        f->getGroupList(old.data(), &count);
        for (int i = 0; i < count && i < 128; ++i) {
            if (QByteArray(old[size_t(i)].Name).startsWith("Bench group"))
                f->removeGroup(old[size_t(i)].ID);
        }
    }
    for (int g = 0; g < 50; ++g)
        fx.groups.push_back(f->addGroup(QStringLiteral("Bench group %1").arg(g)));
    for (int i = 0; i < 1000; ++i) {
        devsim::DeviceProfile s;
        s.name = "Tree " + std::to_string(i);
        s.address = "127.4." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        s.analog = 16;
        s.deviceType = 0;
        sim.addDevice(s);
        const int id = Kessa_Client_AddDeviceByIP(s.address.c_str(), 34567, "admin", "admin", 0, s.name.c_str(),
                                                  fx.groups[size_t(i % 50)]);
        // A refused device is left out here and shows up in the check of the size after the wait.
        if (id > 0)
            fx.ids.push_back(id);
    }
    // every record knows its channels once its device has logged in
    QElapsedTimer wait;
    wait.start();
    size_t known = 0;
    while (wait.elapsed() < 300000) {
        // Counted afresh in each round, so the wait ends when the records of all stored devices
        // show 16 channels in the same pass, or after 300 seconds.
        known = 0;
        for (long id : fx.ids) {
            Kessa_DeviceInfo d;
            Kessa_InitDeviceInfo(&d);
            if (f->getDeviceInfo(id, &d) > 0 && d.AnalogChan == 16)
                ++known;
        }
        if (known == fx.ids.size())
            break;
        // Events are processed between the rounds, so that work queued to this thread goes on
        // during the wait.
        app->processEvents(QEventLoop::AllEvents, 200);
    }
    if (fx.ids.size() != 1000 || known != fx.ids.size()) {
        fx.error = QStringLiteral("%1 devices stored, %2 logged in").arg(fx.ids.size()).arg(known);
        return fx;
    }
    fx.ready = true;
    return fx;
}

// Devices of the live tree for which the test holds.
int countTreeDevices(const std::function<bool(QStandardItem*)>& test)
{
    int n = 0;
    QStandardItemModel* m = CModelManager::Instance()->getModel(ModelDeviceTree);
    for (int g = 0; g < m->rowCount(); ++g)
        for (int d = 0; d < m->item(g)->rowCount(); ++d)
            n += test(m->item(g)->child(d)) ? 1 : 0;
    return n;
}

int connectedCount()
{
    return countTreeDevices([](QStandardItem* device) { return device->data(RoleConnected).toInt() > 0; });
}

// Devices whose first channel shows the name the device answered (a
// connect makes it "Channel1" until the answer comes).
int namedCount()
{
    return countTreeDevices([](QStandardItem* device) {
        // The row count is tested first, because child(0) is null for a device without channels.
        return device->rowCount() > 0 && device->child(0)->text() == QLatin1String("CAM1");
    });
}

// Times the way from an empty model to a painted tree: load the stored devices, report them
// online, build the widget, expand it and draw it. How long the channel names take is measured
// beside it and given as a counter.
void BM_TreeLoadConnectPaint(benchmark::State& state)
{
    TreeFixture& fx = treeFixture();
    if (!fx.ready) {
        state.SkipWithError(fx.error.toStdString().c_str());
        return;
    }
    QApplication* app = devtreeApplication();
    CGlobalLogic* f = CGlobalLogic::Instance();
    std::vector<double> namedMs;
    for (auto _ : state) {
        // Drops the old models before the timer starts, so each iteration loads into new ones;
        // their removal is not timed, their creation is.
        CModelManager::UnInstance();
        QElapsedTimer timer;
        timer.start();
        CModelManager::Instance();
        // counted after the model's own slot has run (connected before this)
        int connected = 0;
        // The context object of the connection below. It is destroyed at the end of the iteration,
        // before the count it adds to, and takes the connection with it; otherwise the next
        // iteration's signals would write to a variable that is gone.
        QObject counter;
        QObject::connect(f, &CGlobalLogic::deviceConnected, &counter, [&connected](long) { ++connected; });
        f->loadDevices();
        // each device reported logged in through the facade's event callback
        for (long id : fx.ids)
            CGlobalLogic::onClientEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_ONLINE, id, 0, 1, 0, 0, 0, f);
        // The reports may reach the model through the event loop, so events run until each device
        // is counted. After 60 seconds the benchmark goes on with what it has.
        while (connected < int(fx.ids.size()) && timer.elapsed() < 60000)
            app->processEvents(QEventLoop::AllEvents, 5);
        CDeviceTreeWidget tree(nullptr, TreeLiveView);
        tree.resize(300, 800);
        tree.tree()->view()->expandAll();
        // grab() lays out and draws the widget into a pixmap without showing it, so the painting
        // happens here and not at some later event. Expanding first brings the devices and
        // channels into the layout.
        const QPixmap painted = tree.grab();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        benchmark::DoNotOptimize(painted.cacheKey());
        // not timed: until every device shows its channels' names, which
        // the requests made with the load and the reports ask for
        state.PauseTiming();
        while (namedCount() < int(fx.ids.size()) && timer.elapsed() < 60000)
            app->processEvents(QEventLoop::AllEvents, 5);
        // Measured from the same start as the load, so it includes the timed part above.
        namedMs.push_back(timer.nsecsElapsed() / 1e6);
        state.ResumeTiming();
    }
    std::sort(namedMs.begin(), namedMs.end());
    // With three iterations this is index 1, the middle of the sorted times.
    state.counters["named_ms_median"] = namedMs.empty() ? 0.0 : namedMs[namedMs.size() / 2];
    state.counters["named"] = double(namedCount());
    state.counters["devices"] = double(connectedCount());
}
BENCHMARK(BM_TreeLoadConnectPaint)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Times one tick of a group and whatever the models do in answer to it, down to its 20 devices.
void BM_TreeTickGroup(benchmark::State& state)
{
    TreeFixture& fx = treeFixture();
    if (!fx.ready) {
        state.SkipWithError(fx.error.toStdString().c_str());
        return;
    }
    QStandardItem* group = CModelManager::Instance()->findGroupItem(ModelCheckTree, fx.groups[0]);
    for (auto _ : state) {
        group->setCheckState(Qt::Checked);
        state.PauseTiming();
        // The untimed untick is needed for the next round: setting a state that an item already
        // has changes nothing, and the benchmark would measure an empty call.
        group->setCheckState(Qt::Unchecked);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeTickGroup)->Unit(benchmark::kMillisecond);

// Measures how long the playback tree takes to collect its ticked channels. The ticking of the
// groups comes before the loop and is not timed.
void BM_TreeWalkCheckedChannels(benchmark::State& state)
{
    TreeFixture& fx = treeFixture();
    if (!fx.ready) {
        state.SkipWithError(fx.error.toStdString().c_str());
        return;
    }
    CModelManager* m = CModelManager::Instance();
    for (int g : fx.groups)
        m->findGroupItem(ModelCheckTree, g)->setCheckState(Qt::Checked);
    CDeviceTreeWidget tree(nullptr, TreePlaybackDevice);
    size_t pairs = 0;
    for (auto _ : state)
        pairs = size_t(tree.getCheckedChannels().size());
    // To be held against the 16,000 channels that 1,000 devices of 16 make.
    state.counters["channels"] = double(pairs);
    // The check tree belongs to the shared models, so the ticks are taken back for the benchmarks
    // after this one.
    for (int g : fx.groups)
        m->findGroupItem(ModelCheckTree, g)->setCheckState(Qt::Unchecked);
}
BENCHMARK(BM_TreeWalkCheckedChannels)->Unit(benchmark::kMillisecond);

void BM_TreeDeviceOffline(benchmark::State& state)
{
    TreeFixture& fx = treeFixture();
    if (!fx.ready) {
        state.SkipWithError(fx.error.toStdString().c_str());
        return;
    }
    CModelManager* m = CModelManager::Instance();
    // The middle of the list: with 1,000 ids this is index 500, a device of the first group.
    const long id = fx.ids[fx.ids.size() / 2];
    for (auto _ : state) {
        // Calls the model's slot directly, so the time is that of the tree's own update, without
        // the simulator or the event loop.
        m->onDeviceDisconnected(id);
        state.PauseTiming();
        // Connects the device again outside the timing, so that each round takes an online device
        // offline.
        m->onDeviceConnected(id);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeDeviceOffline)->Unit(benchmark::kMillisecond);

} // namespace
