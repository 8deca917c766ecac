// The facade's tray form in a client-kind-1 process over the real core and
// simulator: every alarm kind records (motion as 2, the rest as 1) whatever
// the alarm switches say, a start from now - pre-record to now + 15 and a
// stop at now; address and decoder events change nothing; no local log;
// the core writes the recording to the plan disk; nothing records for an
// operator without the record right.
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "Calendo.h"
#include "FancyMessageBox.h"
#include "Skin.h"
#include "UserPaths.h"
#include "GuiTestSupport.h"
#include "store/CIniStore.h"

#include <DevSim.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

QMutex g_lock;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;
std::atomic<bool> g_diskChosen{false};

void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("CGlobalLogic::st"))) {
        QMutexLocker l(&g_lock);
        g_lines << text;
    }
    // The core's disk round names the plan disk it records on (its state
    // lines say no disk yet).
    if (text.startsWith(QLatin1String("record disk /")))
        g_diskChosen = true;
    if (g_previous && type != QtDebugMsg)
        g_previous(type, context, text);
}

QStringList takeLines()
{
    QMutexLocker l(&g_lock);
    QStringList out = g_lines;
    g_lines.clear();
    return out;
}

} // namespace

class TrayFacade : public QObject
{
    Q_OBJECT

    std::unique_ptr<Calendo> dialog;
    QTemporaryDir disk;
    int camera = 0;
    int simCamera = 0;   // the camera's id in the simulator
    CGlobalLogic* f = nullptr;

    void alarm(int kind, int state)
    {
        CGlobalLogic::onClientEvent(KESSA_CLIENT_EVENT_ALARM, kind, camera, 0, intptr_t(QDateTime::currentSecsSinceEpoch()),
                                    state, 0, 0, f);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(disk.isValid());
        // Before this test's handler wraps Qt Test's, which the harness
        // could then no longer keep other threads' lines off.
        kessa_test::keepOtherThreadsOffQtTestLog();
        g_previous = qInstallMessageHandler(collect);
        const QString folder = QCoreApplication::applicationDirPath();
        CMainIni::setApplicationFolder(folder);
        // Every alarm switch off, a pre-record time of 5 s.
        kessa::CIniStore::write(CMainIni::applicationConfigPath(),
                                {{"AlarmGlobal/VideoLoss", false}, {"AlarmGlobal/IOAlarm", false},
                                 {"AlarmGlobal/MotionDetect", false}, {"AlarmGlobal/BlindDetect", false},
                                 {"AlarmGlobal/PreRecordTime", 5}});
        CMainIni::resetCache();
        QDir().mkpath(folder + "/data/users/admin");
        kessa::CIniStore::write(UserPaths::userConfigPath(folder, "admin"),
                                {{"Calendo/DiskNo", disk.path()}, {"Calendo/DiskReserveSpace", 0},
                                 {"Calendo/OverWrite", false}});
        applySkin();
        FancyMessageBox::Instance();
        devsim::Simulator::instance().setConnectTimeoutMs(100);
        devsim::DeviceProfile s;
        s.name = "Yard";
        s.address = "127.0.0.71";
        s.analog = 1;
        s.deviceType = 2;
        simCamera = devsim::Simulator::instance().addDevice(s);
        QVERIFY(simCamera > 0);

        // The plan is made as the record plan page makes it, in the main
        // program's kind; the tray then runs over it.
        f = CGlobalLogic::Instance(0);
        QCOMPARE(f->userLogin("admin", "qelto", 0, QString()), 1);
        // The stores load after the login; the adds below wait for the load in the core.
        camera = f->addDevice(0, 0, "127.0.0.71", 34567, QString(), "admin", "admin", "Yard", 0);
        QVERIFY2(camera > 0, qPrintable(QString::number(camera)));
        Kessa_CalendoDeviceInfo slot;
        std::memset(&slot, 0, sizeof slot);
        slot.ID = 1;
        slot.DeviceID = camera;
        std::strcpy(slot.Name, "Yard");
        std::strcpy(slot.Address, "127.0.0.71");
        slot.Port = 34567;
        std::strcpy(slot.UserName, "admin");
        std::strcpy(slot.Password, "admin");
        slot.RecordChannel = 0;
        slot.DeviceType = 2;
        slot.RecordLen = 10;
        slot.AlarmRecordLen = 60;
        QCOMPARE(f->addCalendoDevice(slot), 1);
        Kessa_CalendoTimeInfo plan;
        std::memset(&plan, 0, sizeof plan);
        plan.DeviceID = camera;
        plan.Channel = 0;
        for (auto& day : plan.days)
            day.periods[0] = {CALENDO_RECORD_ALARM | CALENDO_RECORD_MOTION, 0, 86399};
        QCOMPARE(f->addCalendoTime(&plan), 1);
        CGlobalLogic::UnInstance();
        // The main program's own log of that phase goes; the tray keeps none.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(folder + "/data/users/admin/logs.db" + suffix);

        // Only the tray's own disk round counts.
        g_diskChosen = false;
        f = CGlobalLogic::Instance(1);
        QCOMPARE(f->clientKind(), 1);
        dialog = std::make_unique<Calendo>();
        dialog->setAccount("admin", "qelto");
        QCOMPARE(dialog->login(), 1);
        // Online, the core opens the planned channel in its slot's window;
        // an alarm before its disk round has chosen the plan disk records nothing.
        QTRY_VERIFY_WITH_TIMEOUT(Kessa_Client_IsWindowPlaying(0) == 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(g_diskChosen.load(), 30000);
    }

    // The largest file of that kind's folder on the disk (0 when none).
    qint64 recorded(const QString& kindFolder)
    {
        qint64 largest = 0;
        QDirIterator it(disk.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1Char('/') + kindFolder + QLatin1Char('/')))
                largest = qMax(largest, QFileInfo(path).size());
        }
        return largest;
    }

    void cleanupTestCase()
    {
        dialog.reset();
        CGlobalLogic::UnInstance();
        qInstallMessageHandler(g_previous);
    }

    // The camera's own motion alarm (the first alarm of the run): its start
    // starts the motion recording, a file from the start on, and its end
    // stops it.
    void cameraMotionRecordsFromItsStart()
    {
        takeLines();
        QSet<QString> earlier;
        QDirIterator it(disk.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            earlier.insert(it.next());
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        devsim::Simulator::instance().injectAlarm(simCamera, 0, 4, true);
        QStringList lines;
        QTRY_VERIFY_WITH_TIMEOUT((lines += takeLines(), !lines.isEmpty()), 10000);
        const QStringList start = lines.first().split(' ');
        QCOMPARE(start.value(0), QStringLiteral("CGlobalLogic::startAlarmRecord"));
        QCOMPARE(start.value(3).toInt(), 2);
        QString file;
        QTRY_VERIFY_WITH_TIMEOUT(!(file = newestMotionFile(earlier)).isEmpty() && QFileInfo(file).size() > 10 * 1024,
                                 20000);
        // Named by the time it began: at the alarm, less the pre-record time.
        const QDateTime named = QDateTime::fromString(QFileInfo(file).completeBaseName().left(14),
                                                      QStringLiteral("yyyyMMddhhmmss"));
        QVERIFY2(named.isValid(), qPrintable(file));
        QVERIFY2(named.toSecsSinceEpoch() >= before - 6 && named.toSecsSinceEpoch() <= QDateTime::currentSecsSinceEpoch(),
                 qPrintable(file));
        lines.clear();
        devsim::Simulator::instance().injectAlarm(simCamera, 0, 4, false);
        QTRY_VERIFY_WITH_TIMEOUT((lines += takeLines(), !lines.isEmpty()), 10000);
        QCOMPARE(lines.first().split(' ').value(0), QStringLiteral("CGlobalLogic::stopAlarmRecord"));
    }

    QString newestMotionFile(const QSet<QString>& earlier)
    {
        QDirIterator it(disk.path(), QDir::Files, QDirIterator::Subdirectories);
        QString newest;
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral("/Motion/")) && !earlier.contains(path) && path > newest)
                newest = path;
        }
        return newest;
    }

    void everyAlarmKindStartsAndStops_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("recordKind");
        QTest::newRow("video loss") << 0 << 1;
        QTest::newRow("input") << 1 << 1;
        QTest::newRow("motion") << 2 << 2;
        QTest::newRow("masking") << 4 << 1;
        QTest::newRow("other") << 5 << 1;
    }

    void everyAlarmKindStartsAndStops()
    {
        QFETCH(int, kind);
        QFETCH(int, recordKind);
        takeLines();
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        alarm(kind, 0);
        QStringList lines;
        QTRY_VERIFY((lines += takeLines(), !lines.isEmpty()));
        const QStringList start = lines.first().split(' ');
        QCOMPARE(start.value(0), QStringLiteral("CGlobalLogic::startAlarmRecord"));
        QCOMPARE(start.value(1).toInt(), camera);
        QCOMPARE(start.value(2).toInt(), 0);
        QCOMPARE(start.value(3).toInt(), recordKind);
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        QVERIFY(start.value(4).toLongLong() >= before - 5 && start.value(4).toLongLong() <= after - 5);
        QCOMPARE(start.value(5).toLongLong(), start.value(4).toLongLong() + 20);
        // The core records the channel: a file of the kind grows on the disk.
        const QString kindFolder = recordKind == 2 ? QStringLiteral("Motion") : QStringLiteral("Alarm");
        const qint64 size = recorded(kindFolder);
        QTRY_VERIFY_WITH_TIMEOUT(recorded(kindFolder) > size + 10 * 1024, 20000);
        lines.clear();
        alarm(kind, 1);
        QTRY_VERIFY((lines += takeLines(), !lines.isEmpty()));
        const QStringList stop = lines.first().split(' ');
        QCOMPARE(stop.value(0), QStringLiteral("CGlobalLogic::stopAlarmRecord"));
        QCOMPARE(stop.value(3).toInt(), recordKind);
        QCOMPARE(stop.value(4), stop.value(5));
        QVERIFY(stop.value(4).toLongLong() >= before);
    }

    void addressAndDecoderEventsChangeNothing()
    {
        QSignalSpy address(f, &CGlobalLogic::updateGetAutoGetAddressInfo);
        QSignalSpy modified(f, &CGlobalLogic::updateModifyDeviceIPResult);
        QSignalSpy decoder(f, &CGlobalLogic::updateDecoderStatus);
        char record[64] = {};
        CGlobalLogic::onClientEvent(1, 15, camera, 0, 1, 0, 0, 0, f);
        CGlobalLogic::onClientEvent(1, 16, camera, 0, 1, 0, 0, 0, f);
        CGlobalLogic::onClientEvent(4, 5, camera, 0, 1, intptr_t(record), 0, 0, f);
        QTest::qWait(100);
        QCOMPARE(address.count(), 0);
        QCOMPARE(modified.count(), 0);
        QCOMPARE(decoder.count(), 0);
    }

    void noLocalLog()
    {
        const QString folder = QCoreApplication::applicationDirPath() + "/data/users/admin";
        QVERIFY(QDir(folder).exists());
        QVERIFY(!QFile::exists(folder + "/logs.db"));
    }

    void withoutTheRecordRightNothingRecords()
    {
        QVERIFY(f->addUser("viewer", "pw1", 1) > 0);
        dialog->setAccount("viewer", "pw1");
        QCOMPARE(dialog->login(), 1);
        QCOMPARE(dialog->loginState(), -15);
        takeLines();
        alarm(1, 0);
        alarm(2, 0);
        QTest::qWait(200);
        QCOMPARE(takeLines(), QStringList());
    }
};

int main(int argc, char** argv)
{
    kessa_test::GuiStart start;
    start.xcb = true;
    start.quitOnLastWindowClosed = false;
    return kessa_test::runOnXvfb<TrayFacade>(argc, argv, start);
}
#include "test_tray_facade.moc"
