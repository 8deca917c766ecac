// The video configuration pages from the menu click until the page is
// enabled and filled, over the real core and simulator: the encode entry
// (a 3.9 MB record, then its two rate lists) and the overlay page (1.37 MB);
// on a recorder of 64 digital channels with 32 configurations each, the
// digital channel page, its status page (64 rows) and the channel mode page
// (32 modes). Goal: each under 300 ms.
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CEncodeConfig.h"
#include "CEncodeMediaConfig.h"
#include "CGlobalLogic.h"
#include "KessaClient.h"
#include "CMainIni.h"
#include "CChannelModeConfig.h"
#include "CDigitalChannelConfig.h"
#include "CDigitalChannelStatusConfig.h"
#include "CModelManager.h"
#include "COutputModeConfig.h"
#include "KessaConfigRecords.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"

#include <DevSim.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QStandardItemModel>
#include <QStandardItem>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Qt allows one application object per process and keeps references to argc and argv, so both are
// static and an existing application is reused.
QApplication* videoApplication()
{
    static int argc = 1;
    static char name[] = "kessa_bench";
    static char* argv[] = {name, nullptr};
    // Qt reads the platform when the application is constructed, so the variable has to be set
    // before that. A value already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (QApplication* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return existing;
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// Runs the event loop until done holds or ms have passed. The time is looked at only between
// rounds of events, and the result is asked afresh at the end, so a condition met in the last
// round still counts as success.
template <typename Done>
bool pump(QApplication* app, Done done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        app->processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// The recorder of the channel page benchmarks: 64 digital channels of 32
// configurations each, 32 channel modes.
int addLargeRecorder()
{
    devsim::Simulator& sim = devsim::Simulator::instance();
    devsim::DeviceProfile s;
    s.name = "Recorder 64";
    s.address = "127.0.20.1";
    // With no analog channels, the digital channels are the only ones this recorder has.
    s.analog = 0;
    s.digital = 64;
    const int id = sim.addDevice(s);
    std::vector<uint8_t> digital;
    // The simulator's own record is the starting point, so fields the loop leaves alone keep their
    // values. It is edited in place through the struct pointer and then stored under the same
    // record number, 48; the vector must not be resized in between.
    sim.configRecord(id, 48, -1, sizeof(DIGIT_CHANNEL_CONFIG_INFO), &digital);
    auto* r = reinterpret_cast<DIGIT_CHANNEL_CONFIG_INFO*>(digital.data());
    for (int k = 0; k < 64; ++k) {
        r->channels[k].enable = 1;
        r->channels[k].connectedConfig = 1;
        for (int c = 0; c < 32; ++c) {
            DIGIT_REMOTE_CONFIG& e = r->channels[k].remotes[c];
            std::snprintf(e.address, sizeof e.address, "127.0.21.%d", c + 1);
            std::strcpy(e.userName, "admin");
            std::strcpy(e.password, "admin");
            e.port = 34567;
            // The name is written at a byte offset inside the entry instead of through a member,
            // with 64 bytes as the limit including the terminator. Channel 3, configuration 7
            // becomes "cfg 3-7", so each entry can be told apart.
            std::snprintf(reinterpret_cast<char*>(&e) + KESSA_DIGIT_REMOTE_NAME_AT, 64, "cfg %d-%d", k, c);
        }
    }
    sim.setConfigRecord(id, 48, -1, digital);
    // This record is built from bytes: the count at 132, then entries of 64 bytes from 136. Entry
    // 2 therefore starts at 264, and the 32 entries end at 2184, which the size of the struct has
    // to cover.
    std::vector<uint8_t> modes(sizeof(CHANNEL_MODE_CONFIG), 0);
    const int32_t count = 32;
    std::memcpy(modes.data() + 132, &count, 4);
    // The three bytes cycle with different periods so that the rows differ: mode 9 gets 2, 2 and
    // 0.
    for (int m = 0; m < 32; ++m) {
        modes[size_t(136 + 64 * m + 3)] = uint8_t(m % 8 + 1);           // 1080P
        modes[size_t(136 + 64 * m + 32 + 3)] = uint8_t(m % 4 + 1);      // AHDH
        modes[size_t(136 + 64 * m + 10)] = uint8_t(m % 3);              // 5M
    }
    sim.setConfigRecord(id, 66, -1, modes);
    return id;
}

// A logged-in client with one simulated device, and the configuration window bound to it.
struct VideoBench {
    // Declared first, so the application exists before the other members are initialised and
    // before the constructor makes a widget.
    QApplication* app = videoApplication();
    QTemporaryDir folder;
    CDeviceConfigWidget* window = nullptr;
    long device = 0;
    // Stays false when the login fails or the menu never offers the page; the benchmarks then skip
    // instead of timing.
    bool ready = false;

    // Each benchmark call builds its own client and takes it down again, so the setup is repeated
    // but never falls inside a timed section. A failed login returns early with window still null,
    // which callers must check before asking for a page.
    explicit VideoBench(bool largeRecorder = false)
    {
        // Every VideoBench has a new temporary folder within the same process, so the cached
        // settings are dropped along with the change of folder.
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
        if (largeRecorder) {
            addLargeRecorder();
            device = f->addDevice(0, 0, QStringLiteral("127.0.20.1"), 34567, QString(), QStringLiteral("admin"),
                                  QStringLiteral("admin"), QStringLiteral("Recorder 64"), 0);
        } else {
            device = f->addDevice(0, 0, QStringLiteral("127.0.0.13"), 34567, QString(), QStringLiteral("admin"),
                                  QStringLiteral("admin"), QStringLiteral("Camera A"), 0);
        }
        window = new CDeviceConfigWidget;
        window->resize(1200, 760);
        window->show();
        pump(app, [&] {
            // The item is looked up on every round, because it is null until the tree has a row
            // for the device.
            QStandardItem* item = models->findDeviceItem(ModelDeviceTree, device);
            return item && item->data(RoleConnected).toInt() > 0;
        }, 30000);
        emit window->bindDeviceChannel(device, largeRecorder ? -1 : 0);
        // The menu counts as ready only when it shows an entry that the benchmarks need: 36 for
        // the recorder, 18 for the camera.
        const int function = largeRecorder ? 36 : 18;
        ready = pump(app, [&] { return window->menu()->isEnabled() && window->menu()->isFunctionShown(function); },
                     10000);
    }
    ~VideoBench()
    {
        // The window goes before the models and the logic its pages work with. Deleting it is
        // harmless when the login failed and it is null.
        delete window;
        CModelManager::UnInstance();
        CGlobalLogic::UnInstance();
    }

    // From the menu click until the page is enabled and `filled` holds.
    template <typename Page, typename Filled>
    void run(benchmark::State& state, int function, Filled filled)
    {
        // The page is fetched once, outside the timing; a null window gives a null page and ends
        // in the skip below.
        auto* page = window ? window->pageOf<Page>(function) : nullptr;
        if (!page || !ready) {
            state.SkipWithError("no client");
            return;
        }
        for (auto _ : state) {
            // Going back to the main panel and handling the pending events first keeps leftovers
            // of the previous iteration out of the measured time.
            window->onReturnMainPanel();
            app->processEvents();
            QElapsedTimer t;
            t.start();
            window->onFunctionSelected(function);
            // Loaded and enabled alone do not prove that the rows are there, so the caller's own
            // condition is asked too. It comes last and is evaluated only once the other two hold.
            if (!pump(app, [&] { return page->isEnabled() && page->isConfigLoaded() && filled(page); }, 10000)) {
                state.SkipWithError("not filled");
                return;
            }
            // Manual time is given in seconds, hence the division of nanoseconds by 1e9.
            state.SetIterationTime(t.nsecsElapsed() / 1e9);
        }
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
        // Emptied before the click, so that a count above zero can only come from this iteration's
        // fill and not from the previous one. This is why the benchmark has its own loop instead
        // of using run.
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

void BM_DigitalChannelPageFilled(benchmark::State& state)
{
    VideoBench b(true);
    // 32 rows are the configurations of one channel, as addLargeRecorder stored them; the status
    // page below waits for 64, one for each channel.
    b.run<CDigitalChannelConfig>(state, 36, [](CDigitalChannelConfig* p) { return p->model()->rowCount() == 32; });
}
BENCHMARK(BM_DigitalChannelPageFilled)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DigitalChannelStatusPageFilled(benchmark::State& state)
{
    VideoBench b(true);
    b.run<CDigitalChannelStatusConfig>(state, 38,
                                       [](CDigitalChannelStatusConfig* p) { return p->model()->rowCount() == 64; });
}
BENCHMARK(BM_DigitalChannelStatusPageFilled)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ChannelModePageFilled(benchmark::State& state)
{
    VideoBench b(true);
    b.run<CChannelModeConfig>(state, 37, [](CChannelModeConfig* p) { return p->model()->rowCount() == 32; });
}
BENCHMARK(BM_ChannelModePageFilled)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
