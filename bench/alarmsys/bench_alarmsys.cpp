// The alarm, log and system pages under load, driven as the operator drives
// them: the client log tab over 100,000 rows (Search, and Next at page 500),
// a device log page of 128 simulator entries, 10,000 alarms into the alarm
// list, clearing a full list of 90,000, and a backup of a data folder with
// 1,000 devices, 100,000 log rows and 50 pictures of 1 MB. The stores are
// the core's own, beside the program (as for the other page benchmarks).
#include "CAlarmInfoWidget.h"
#include "CBackupWidget.h"
#include "CGlobalLogic.h"
#include "CLogInfoClient.h"
#include "CLogInfoDevice.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CSqlLogManager.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"
#include "XvfbServer.h"

#include <DevSim.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <cstring>
#include <ctime>

namespace {

devsim::Simulator& sim() { return devsim::Simulator::instance(); }

// Runs the event loop for the whole time given. It is for letting queued work settle where there
// is no condition to wait for; otherwise waitFor returns sooner.
void pump(int ms)
{
    QDeadlineTimer d(ms);
    while (!d.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Processes events on the calling thread until the condition holds, so widgets and queued slots
// move on while a benchmark waits. The condition is tested before the deadline: one that already
// holds returns true at once, even with ms at 0.
template <class Pred>
bool waitFor(Pred pred, int ms)
{
    QDeadlineTimer d(ms);
    while (!pred()) {
        if (d.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
    }
    return true;
}

// Counts the operation rows over a read-only connection of its own. The where text is appended
// straight after the table name, so it must begin with a space. The result is -1 when the file
// can't be opened or the query fails, which keeps a failure apart from an empty table.
int countRows(const QString& file, const QString& where)
{
    const QString name = QStringLiteral("bench_probe");
    // The inner block ends the life of the QSqlDatabase handle before removeDatabase; Qt warns of
    // a connection still in use if a handle to it remains.
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM operateLogInfo") + where) && q.next())
                n = q.value(0).toInt();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

// What the benchmarks share. While ready is false, error holds the reason that NEED_FIXTURE
// reports.
struct Fixture {
    bool ready = false;
    QString error;
    // The id the client gave the camera; cameraSim below is the simulator's id for the same
    // device. Searches take the first, setLogs and injectAlarm the second.
    long camera = 0;
    int cameraSim = 0;
    // The day of the 100,000 rows. It is taken once, so a run that passes midnight still searches
    // the day it filled.
    QDate logDay;
};

// Logged in as the administrator, with one simulated camera (300 log
// entries) and 100,000 operation rows of yesterday in "logs.db".
Fixture& fixture()
{
    static Fixture fx;
    static bool made = false;
    if (made)
        return fx;
    // Set before the work starts, so a setup that failed is not tried again: later benchmarks get
    // the same error at once instead of waiting through the timeouts once more.
    made = true;
    sim().reset(false);
    sim().setConnectTimeoutMs(100);
    FancyMessageBox::Instance();
    CModelManager::Instance();
    CGlobalLogic* f = CGlobalLogic::Instance();
    if (f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()) != 1) {
        fx.error = QStringLiteral("login refused");
        return fx;
    }
    // A group that can be added shows that the stores are loaded. Up to 400 tries with 50 ms
    // between them give the load about 20 seconds, and each try uses a new name.
    int probe = 0;
    for (int attempt = 0; attempt < 400 && probe <= 0; ++attempt) {
        probe = f->addGroup(QStringLiteral("Bench probe %1").arg(attempt));
        if (probe <= 0)
            QThread::msleep(50);
    }
    if (probe <= 0) {
        fx.error = QStringLiteral("stores did not load");
        return fx;
    }
    // The probe group has done its work, and devices kept by an earlier run must go, or they would
    // add to the load and to the backup's count of 1,000.
    f->removeGroup(probe);
    Kessa_Client_RemoveAllDevice();
    CMainIni::setLoginInfo(QStringLiteral("admin"), QString(), 0);

    devsim::DeviceProfile s;
    s.name = "Bench log camera";
    s.address = "127.0.40.1";
    fx.cameraSim = sim().addDevice(s);
    std::vector<devsim::LogEntry> entries;
    // One entry a second, beginning an hour ago: the last, i = 299, lies 3,301 seconds back, so
    // none is in the future.
    const int64_t now = time(nullptr);
    for (int i = 0; i < 300; ++i) {
        devsim::LogEntry e;
        e.type = 5;
        e.typeText = "LogIn";
        e.content = "user" + std::to_string(i) + ",Login ok";
        e.time = now - 3600 + i;
        entries.push_back(e);
    }
    sim().setLogs(fx.cameraSim, entries);
    fx.camera = f->addDevice(0, 0, QStringLiteral("127.0.40.1"), 34567, QString(), QStringLiteral("admin"),
                             QStringLiteral("admin"), QStringLiteral("Bench log camera"), 0);
    // Adding the device returns before it is usable; a positive login handle in its record is the
    // sign to go on. The record is zeroed for each poll, so an old handle can't satisfy the test.
    if (!waitFor([&] {
            Kessa_DeviceInfo d;
            std::memset(&d, 0, sizeof d);
            return f->getDeviceInfo(fx.camera, &d) == 1 && d.LoginHandle > 0;
        }, 20000)) {
        fx.error = QStringLiteral("camera not logged in");
        return fx;
    }

    CSqlLogManager* logs = CSqlLogManager::Instance();
    // Two questions in this order: first that the attempt to open has ended, then whether it
    // succeeded. Asking isOpened() alone could take an open still under way for a failure.
    if (!waitFor([&] { return logs->openAttemptEnded(); }, 10000) || !logs->isOpened()) {
        fx.error = QStringLiteral("logs.db not opened");
        return fx;
    }
    fx.logDay = QDate::currentDate().addDays(-1);
    const QString where = QStringLiteral(" WHERE time LIKE '%1%'").arg(fx.logDay.toString(QStringLiteral("yyyy-MM-dd")));
    // Written straight into the file in one transaction (the manager's
    // queue would take minutes on a sanitizer build); the same columns and
    // time form as its writer.
    const int have = countRows(logs->file(), where);
    {
        const QString name = QStringLiteral("bench_fill");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(logs->file());
            // The log manager has the same file open, so a lock held by it is waited for up to 10
            // seconds instead of failing the statement at once.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            if (db.open()) {
                db.transaction();
                QSqlQuery q(db);
                q.prepare(QStringLiteral("INSERT INTO operateLogInfo(time,DeviceID,ChannelID,LogType,SubLogType,"
                                         "DeviceName,Info,Status) VALUES (?,?,?,0,?,'',?,0)"));
                // Starts at the number of rows already there, so a repeated run on the same day
                // only fills up: with 40,000 found it writes i = 40,000 to 99,999, with 100,000
                // nothing. A failed count of -1 starts at 0.
                for (int i = have < 0 ? 0 : have; i < 100000; ++i) {
                    // The remainder keeps the time inside the day's 86,400 seconds. Row 86,000
                    // starts again at 00:00:00, and the last row, 99,999, gets 13,999 seconds,
                    // which is 03:53:19.
                    q.addBindValue(QDateTime(fx.logDay, QTime(0, 0, 0).addSecs(i % 86000)));
                    q.addBindValue(int(fx.camera));
                    q.addBindValue(i % 16);
                    q.addBindValue(1 + i % 20);
                    q.addBindValue(QStringLiteral("bench row"));
                    q.exec();
                }
                db.commit();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
    // The single inserts are not checked; this count, read back from the file, decides whether the
    // fixture is usable. It also catches a connection that did not open or a commit that failed.
    if (countRows(logs->file(), where) < 100000) {
        fx.error = QStringLiteral("log rows not written: %1").arg(countRows(logs->file(), where));
        return fx;
    }
    fx.ready = true;
    return fx;
}

// Declares fx in the benchmark that uses it and returns from that benchmark when the setup failed.
// It must therefore stand directly in the function's body, once, before the measuring loop.
#define NEED_FIXTURE(state)                                                                                          \
    Fixture& fx = fixture();                                                                                         \
    if (!fx.ready) {                                                                                                 \
        state.SkipWithError(fx.error.toUtf8().constData());                                                          \
        return;                                                                                                      \
    }

// Times two clicks, the search and the step to page 500, and adds them up as the iteration's time.
// The clicks between them are left out. No events are processed in between, so the figures cover
// the work done inside the clicks, not a later repaint.
void BM_ClientLogSearchAndNextAtPage500(benchmark::State& state)
{
    NEED_FIXTURE(state)
    CLogInfoClient tab;
    tab.resize(1200, 700);
    tab.show();
    tab.kindBox()->setCurrentIndex(0);
    tab.beginEdit()->setDateTime(QDateTime(fx.logDay, QTime(0, 0, 0)));
    tab.endEdit()->setDateTime(QDateTime(fx.logDay, QTime(23, 59, 59)));
    double search = 0, next500 = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        tab.searchButton()->click();
        search = t.nsecsElapsed() / 1e6;
        // The search shows index 0 and these 498 clicks lead to index 498, so the next click, the
        // timed one, opens index 499.
        for (int page = 1; page < 499; ++page)
            tab.nextButton()->click();
        t.restart();
        tab.nextButton()->click();  // to page 500 (index 499)
        next500 = t.nsecsElapsed() / 1e6;
        state.SetIterationTime((search + next500) / 1e3);
    }
    // The counters hold the values of the last iteration, while the benchmark's own time is the
    // mean over its iterations.
    state.counters["search_ms"] = search;
    state.counters["next_at_500_ms"] = next500;
    state.counters["rows"] = tab.model()->rowCount();
}
BENCHMARK(BM_ClientLogSearchAndNextAtPage500)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DeviceLogPage128(benchmark::State& state)
{
    NEED_FIXTURE(state)
    CLogInfoDevice tab;
    tab.resize(1200, 700);
    // The item's data carries the client's device id, by which the page knows the device to ask.
    tab.deviceBox()->addItem(QStringLiteral("Bench log camera"), int(fx.camera));
    tab.show();
    double ms = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        tab.searchButton()->click();
        // The simulator holds 300 entries, so a first page of 128 leaves 172 more and Next has to
        // be enabled. Waiting for both covers the end of the request as well as the rows.
        if (!waitFor([&] { return tab.model()->rowCount() == 128 && tab.nextButton()->isEnabled(); }, 10000)) {
            state.SkipWithError("page did not come");
            return;
        }
        ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["page_ms"] = ms;
}
BENCHMARK(BM_DeviceLogPage128)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TenThousandAlarmsListed(benchmark::State& state)
{
    NEED_FIXTURE(state)
    CMainIni::setVideoLoss(true);
    // The limit lies above the 10,000 alarms injected, since the wait below needs exactly that
    // many rows.
    CMainIni::setMaxAlarmInfoNum(30000);
    CAlarmInfoWidget page;
    page.resize(1200, 700);
    page.show();
    QStandardItemModel* model = CModelManager::Instance()->getModel(ModelAlarmList);
    double afterLast = 0;
    for (auto _ : state) {
        CModelManager::Instance()->onClearList();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 10000; ++i)
            sim().injectAlarm(fx.cameraSim, 0, 5, i & 1);
        // Taken after the last injection: afterLast is the time the list still needs to catch up
        // from here, while the iteration's time also includes the injecting.
        const qint64 injected = t.nsecsElapsed();
        if (!waitFor([&] { return model->rowCount() == 10000; }, 60000)) {
            state.SkipWithError("alarms missing");
            return;
        }
        afterLast = (t.nsecsElapsed() - injected) / 1e6;
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["after_last_ms"] = afterLast;
    // 1 when the page's own counter agrees with the model, otherwise 0.
    state.counters["counter_ok"] = page.counterButton()->text() == QStringLiteral("10000/10000");
    CModelManager::Instance()->onClearList();
}
BENCHMARK(BM_TenThousandAlarmsListed)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// Notes a paint of the alarm table's viewport while the list holds one row.
class OneRowPainted : public QObject
{
public:
    explicit OneRowPainted(const QStandardItemModel* model)
        : m_model(model)
    {
    }
    // Stays true once set; the benchmark resets it before each measured part.
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_model->rowCount() == 1)
            painted = true;
        // The base class returns false, so the event still reaches the viewport and the table is
        // really painted.
        return QObject::eventFilter(watched, event);
    }

private:
    const QStandardItemModel* m_model;
};

// Measures from the click on Clear, with 90,000 rows in the list, until one new alarm is in the
// model, in the counter's text and painted. The model alone would not do, since it changes before
// the table is drawn.
void BM_FullListClearedAndNextAlarmShown(benchmark::State& state)
{
    NEED_FIXTURE(state)
    CMainIni::setVideoLoss(true);
    CMainIni::setMaxAlarmInfoNum(90000);
    CAlarmInfoWidget page;
    page.resize(1200, 700);
    page.show();
    CModelManager* models = CModelManager::Instance();
    QStandardItemModel* model = models->getModel(ModelAlarmList);
    OneRowPainted shown(model);
    page.table()->viewport()->installEventFilter(&shown);
    Kessa_LogInfo a;
    std::memset(&a, 0, sizeof a);
    a.LogType = 1;
    a.Year = 2026;
    a.Month = 12;
    a.Day = 19;
    a.DeviceID = int32_t(fx.camera);
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        models->onClearList();
        // Fills through the model's slot directly, without the simulator; this part is preparation
        // and is not in the reported time.
        while (model->rowCount() < 90000)
            models->onAlarmInfo(a);
        // Lets the work queued by the filling run off before the clock starts. The flag is reset
        // after it, so a paint from the previous iteration's single row doesn't count.
        pump(50);
        shown.painted = false;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        page.clearButton()->click();
        sim().injectAlarm(fx.cameraSim, 1, 5, 1);
        if (!waitFor([&] {
                return model->rowCount() == 1 && page.counterButton()->text() == QStringLiteral("1/1") && shown.painted;
            }, 10000)) {
            state.SkipWithError("next alarm missing");
            return;
        }
        ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["clear_and_next_ms"] = ms;
    models->onClearList();
    // Back to the limit that the 10,000 alarm benchmark uses.
    CMainIni::setMaxAlarmInfoNum(30000);
}
BENCHMARK(BM_FullListClearedAndNextAlarmShown)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The folder backupChooser hands out in place of a user's choice. It is a global because the
// chooser is a plain function and can't carry the path itself.
QString g_backupFolder;
QString backupChooser(QWidget*, int, const QString&, const QString&) { return g_backupFolder; }

void BM_BackupThousandDevicesAndLogs(benchmark::State& state)
{
    NEED_FIXTURE(state)
    CGlobalLogic* f = CGlobalLogic::Instance();
    for (int i = 0; i < 999; ++i)
        f->addDevice(0, 0, QStringLiteral("127.3.%1.%2").arg(i / 200).arg(i % 200 + 1), 34567, QString(),
                     QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Bench %1").arg(i), 0);
    const QString maps = CBackupWidget::dataFolder() + QStringLiteral("/maps");
    QDir().mkpath(maps);
    const QByteArray picture(1 << 20, 'p');
    for (int i = 0; i < 50; ++i) {
        QFile p(maps + QStringLiteral("/bench%1.png").arg(i));
        if (p.open(QIODevice::WriteOnly))
            p.write(picture);
    }
    QTemporaryDir target;
    g_backupFolder = target.path();
    CBackupWidget::setChooser(backupChooser);
    CBackupWidget page;
    page.show();
    page.backupBrowseButton()->click();
    double ms = 0;
    for (auto _ : state) {
        // Emptied before the click, so that the success text of an earlier iteration can't pass
        // for this one's.
        FancyMessageBox::Instance()->setText(QString());
        QElapsedTimer t;
        t.start();
        page.backupButton()->click();
        ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1e3);
        if (FancyMessageBox::Instance()->text() != QStringLiteral("Backup data succeed")) {
            state.SkipWithError("backup failed");
            return;
        }
    }
    state.counters["backup_ms"] = ms;
    // Counts the files copied into "maps"; at 1 MB a picture the number of files serves as the
    // number of megabytes.
    state.counters["backup_MB"] = double(QDir(target.path() + QStringLiteral("/maps")).entryList(QDir::Files).size());
    CBackupWidget::setChooser(nullptr);
    QDir(maps).removeRecursively();
    // Takes the fixture's camera away too, so a benchmark that needs fx.camera must be registered
    // before this one.
    Kessa_Client_RemoveAllDevice();
}
BENCHMARK(BM_BackupThousandDevicesAndLogs)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Declared before the application, so that the display is there when QApplication connects and
    // is still there when it is destroyed. Without a running server main leaves before anything of
    // Qt is created.
    kessa_test::XvfbServer xvfb;
    if (!xvfb.running())
        return 77;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The singletons go while the application object still exists.
    CSqlLogManager::UnInstance();
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    return 0;
}
