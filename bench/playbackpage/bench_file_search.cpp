// The playback page's file-mode search over 16 channels of a simulated
// recorder across its three days of hourly files (over 1,000), from the
// Search click until the last row is listed in both the file list and the
// time list (goal under 1 s). The real core and simulator, the page alone.
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CPlaybackRecordList.h"
#include "CPlaybackRecordTime.h"
#include "CPlaybackSearchDevice.h"
#include "CPlaybackToolBtnPanel.h"
#include "CPlaybackWidget.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"
#include "store/CIniStore.h"

#include "DevSim.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <functional>

namespace {

bool waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// Rows of the file list; *timeRows: the records the time list holds.
int rows(CPlaybackWidget& page, int* timeRows)
{
    *timeRows = 0;
    for (int row = 0; row < CPlaybackRecordTime::kRows; ++row)
        *timeRows += page.timeList()->rowRecords(row).size();
    return page.fileList()->model()->rowCount();
}

void BM_FileModeSearch16Channels3Days(benchmark::State& state)
{
    QTemporaryDir folder;
    CMainIni::setApplicationFolder(folder.path());
    CMainIni::resetCache();
    FancyMessageBox::Instance();
    CModelManager* models = CModelManager::Instance();
    CGlobalLogic* f = CGlobalLogic::Instance(0);
    auto done = [&] {
        CModelManager::UnInstance();
        CGlobalLogic::UnInstance();
        CGlobalData::UnInstance();
    };
    if (f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()) != 1) {
        state.SkipWithError("no login");
        done();
        return;
    }
    int probe = 0;
    waitFor([&] { return (probe = f->addGroup(QStringLiteral("Probe"))) > 0; }, 20000);
    f->removeGroup(probe);
    // The core keeps its stores beside the program: a recorder an earlier run
    // left there would refuse this run's by its name.
    for (int i = 0; i < 100; ++i) {
        Kessa_DeviceInfo stale;
        Kessa_InitDeviceInfo(&stale);
        if (f->getFirstDevice(&stale) < 1 || stale.ID < 1 || f->removeDevice(stale.ID) < 1)
            break;
    }
    devsim::DeviceProfile profile;
    profile.name = "Search16";
    profile.address = "127.0.0.91";
    profile.analog = 16;
    profile.recordDays = 3;
    profile.recordFileSeconds = 3600;
    devsim::Simulator::instance().addDevice(profile);
    const long recorder = f->addDevice(0, 0, QStringLiteral("127.0.0.91"), 34567, QString(), QStringLiteral("admin"),
                                       QStringLiteral("admin"), QStringLiteral("Search16"), 0);
    f->loadDevices();
    models->startRefresh();
    {
        CPlaybackWidget page(256);
        page.resize(1900, 1040);
        page.show();
        const bool ready = waitFor(
            [&] {
                QStandardItem* d = models->findDeviceItem(ModelDeviceTree, recorder);
                return d && d->data(RoleConnected).toInt() > 0 &&
                       models->findChannelItem(ModelCheckTree, recorder, 15, NodeChannel);
            },
            30000);
        if (!ready) {
            state.SkipWithError("recorder not online");
        } else {
            for (int ch = 0; ch < 16; ++ch)
                models->findChannelItem(ModelCheckTree, recorder, ch, NodeChannel)->setCheckState(Qt::Checked);
            page.toolBar()->modeChoice()->setCurrentIndex(0);  // file mode
            const QDate today = QDate::currentDate();
            page.deviceForm()->beginEdit()->setDateTime(QDateTime(today.addDays(-3), QTime(0, 0)));
            page.deviceForm()->endEdit()->setDateTime(QDateTime(today, QTime(23, 59, 59)));
            // A first search to learn how many rows the answer holds.
            page.deviceForm()->searchButton()->click();
            int fileRows = 0, timeRows = 0, last = -1;
            QElapsedTimer quiet;
            quiet.start();
            waitFor(
                [&] {
                    int t = 0;
                    const int n = rows(page, &t) + t;
                    if (n != last) {
                        last = n;
                        quiet.restart();
                    }
                    return n > 0 && quiet.elapsed() > 2000;
                },
                60000);
            fileRows = rows(page, &timeRows);
            for (auto _ : state) {
                // Search empties both panels before the answers come.
                QElapsedTimer t;
                t.start();
                page.deviceForm()->searchButton()->click();
                const bool listed = waitFor(
                    [&] {
                        int tr = 0;
                        return rows(page, &tr) == fileRows && tr == timeRows;
                    },
                    30000);
                state.SetIterationTime(t.nsecsElapsed() / 1e9);
                if (!listed) {
                    state.SkipWithError("the rows never all arrived");
                    break;
                }
            }
            state.counters["files"] = fileRows;
            state.counters["timeRows"] = timeRows;
        }
    }
    done();
}
BENCHMARK(BM_FileModeSearch16Channels3Days)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
