// The facade's local operation logs against the real core: each writer's
// record byte by byte, and each writer, run by its core event raised on a
// thread of its own, as a row of the logged-in user's logs.db; the keeping
// days the login log sets.
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CSqlLogManager.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// Returns only after the callback has returned, because the thread is joined. Work that the
// callback hands on to the main thread is still waiting then and needs the event loop, which is
// why callers wait for a marker signal afterwards.
void raise(int type, int kind, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f)
{
    std::thread t([=] { CGlobalLogic::onClientEvent(type, kind, a, b, c, d, e, f, CGlobalLogic::existing()); });
    t.join();
}

// The part of a log record that a writer chooses. The time is left out because it differs from run
// to run; operationRows() checks log type and status itself.
struct Row {
    int subType;
    int device;
    int channel;
    QByteArray text;
    bool operator==(const Row& o) const
    {
        return subType == o.subType && device == o.device && channel == o.channel && text == o.text;
    }
};

// QCOMPARE finds this overload through the argument's namespace and prints both rows when they
// differ, as {7, 5, 1, ""}. It frees the text with delete[], so the result has to come from
// qstrdup().
char* toString(const Row& r)
{
    return qstrdup(QByteArray("{" + QByteArray::number(r.subType) + ", " + QByteArray::number(r.device) + ", " +
                              QByteArray::number(r.channel) + ", \"" + r.text + "\"}")
                       .constData());
}

// Reads the rows back through the export signals: sub-type 0 takes all operations, from a day
// before now to a day after. The rows are collected while backupLogInfo() runs, so the list is
// complete when it returns. Without a manager the list is empty, which lets the QTRY macros poll
// this before the log exists.
QList<Row> operationRows()
{
    QList<Row> rows;
    CSqlLogManager* m = CSqlLogManager::existing();
    if (!m)
        return rows;
    auto c = QObject::connect(m, &CSqlLogManager::emitGetBackupLogInfo, [&rows](Kessa_LogInfo r, int) {
        // A failure here marks the test as failed but leaves only the lambda, so the row is
        // missing from the list as well.
        QVERIFY(r.LogType == 0 && r.Status == 0);
        // strnlen() stops at the end of the field, so a text that fills it without a closing zero
        // is not read past it.
        rows << Row{r.Type, r.DeviceID, r.Channel, QByteArray(r.Info, int(strnlen(r.Info, sizeof r.Info)))};
    });
    const QDateTime now = QDateTime::currentDateTime();
    m->backupLogInfo(now.addDays(-1), now.addDays(1), 0, 0, -1);
    QObject::disconnect(c);
    return rows;
}

void putInt(unsigned char* bytes, int offset, int32_t value)
{
    std::memcpy(bytes + offset, &value, 4);
}

} // namespace

// The tests share one login and one log file and run in the order declared. initTestCase() logs in
// and adds the device, writersTable() adds rows to those already there, and the saving days tests
// add further login rows. None of them may therefore assume an empty log; each measures against
// what it finds at its start.
class LogsWriters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void recordByteByByte_data();
    void recordByteByByte();
    void writersTable();
    void savingDaysOfTheLogin_data();
    void savingDaysOfTheLogin();

private:
    CGlobalLogic* f = nullptr;
    long device = 0;
};

void LogsWriters::initTestCase()
{
    // Has to come before the facade is created: the user's files are expected under this folder,
    // as the path check below shows.
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    f = CGlobalLogic::Instance(0);
    QCOMPARE(f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()), 1);
    // The login row is written when the core reports the user's stores
    // loaded; that first log write opens the user's file.
    QTRY_VERIFY_WITH_TIMEOUT(CSqlLogManager::existing() && CSqlLogManager::existing()->isOpened(), 30000);
    QCOMPARE(CSqlLogManager::existing()->file(),
             QCoreApplication::applicationDirPath() + QStringLiteral("/data/users/admin/logs.db"));
    // The row is written on another thread, so it is polled for. Exactly one row is expected, so
    // the file must hold no operation of the last day before the run.
    QTRY_COMPARE_WITH_TIMEOUT(operationRows().size(), 1, 10000);
    QCOMPARE(operationRows().at(0), (Row{1, -1, -1, ""}));
    // The id the core gives this device is used later by the one device operation case that must
    // succeed.
    device = Kessa_Client_AddDeviceByIP("10.7.7.7", 34567, "admin", "x", 0, "Writer", 0);
    QVERIFY(device > 0);
}

void LogsWriters::cleanupTestCase()
{
    CGlobalLogic::UnInstance();
    // Taking down the facade must take the log manager with it.
    QVERIFY(!CSqlLogManager::existing());
}

void LogsWriters::recordByteByByte_data()
{
    QTest::addColumn<int>("subType");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QByteArray>("info");
    QTest::newRow("no text") << 7 << 12 << 3 << QString() << 64 << QByteArray();
    QTest::newRow("no device") << 1 << -1 << -1 << QString() << 64 << QByteArray();
    QTest::newRow("text") << 5 << 4 << 0 << QStringLiteral("Stream Type:Main Stream") << 64
                          << QByteArray("Stream Type:Main Stream");
    const QString cjk = QStringLiteral("View Name : ") + QString(30, QChar(0x89C6));  // 3 bytes each
    // 12 + 17 x 3 = 63 bytes: the 18th character would pass 64.
    QTest::newRow("CJK cut at 64") << 18 << -1 << -1 << cjk << 64 << cjk.left(12 + 17).toUtf8();
    const QString ascii(300, QLatin1Char('a'));
    QTest::newRow("ASCII cut at 64") << 19 << -1 << -1 << ascii << 64 << QByteArray(64, 'a');
    // Limit 64 lets 64 bytes of text through, but limit 256 stops at 255, so the byte after the
    // text must still be zero.
    QTest::newRow("download text cut at 256 to 255") << 11 << 4 << 1 << ascii << 256 << QByteArray(255, 'a');
}

void LogsWriters::recordByteByByte()
{
    QFETCH(int, subType);
    QFETCH(int, device);
    QFETCH(int, channel);
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QByteArray, info);
    // The record holds whole seconds. A stamp made at 12:00:00.700 reads back as 12:00:00.000,
    // which is earlier than the moment the test began, so the lower bound is moved back by one
    // second.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    const Kessa_LogInfo r = CGlobalLogic::makeOperationLog(subType, device, channel, text, limit);
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime stamp(QDate(r.Year, r.Month, r.Day), QTime(r.Hour, r.Minute, r.Second));
    QVERIFY(stamp >= before && stamp <= after);

    // The expected record is built from byte offsets and not through the struct's fields, so a
    // field that moves or changes size is noticed. All bytes start as zero, and those not set
    // below, such as 20 to 23, 36 to 39 and 48 to 111, must be zero in the real record too.
    unsigned char expected[sizeof(Kessa_LogInfo)];
    std::memset(expected, 0, sizeof expected);
    putInt(expected, 0, 0);
    putInt(expected, 4, subType);
    putInt(expected, 8, stamp.date().year());
    putInt(expected, 12, stamp.date().month());
    putInt(expected, 16, stamp.date().day());
    putInt(expected, 24, stamp.time().hour());
    putInt(expected, 28, stamp.time().minute());
    putInt(expected, 32, stamp.time().second());
    putInt(expected, 40, device);
    putInt(expected, 44, channel);
    putInt(expected, 112, -1);
    std::memcpy(expected + 116, info.constData(), size_t(info.size()));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&r), int(sizeof r)),
             QByteArray(reinterpret_cast<const char*>(expected), int(sizeof expected)));
}

// Runs each writer in turn and compares the whole log after each one, so a missing, extra, doubled
// or misplaced row is pinned to the case that caused it.
void LogsWriters::writersTable()
{
    Kessa_ViewProjectInfo view;
    std::memset(&view, 0, sizeof view);
    std::strcpy(view.Name, "Lobby");
    Kessa_RecordInfo file;
    std::memset(&file, 0, sizeof file);
    file.DeviceID = 9;
    file.Channel = 2;
    const QDateTime begin(QDate(2026, 1, 2), QTime(3, 4, 5));
    file.BeginTime = begin.toSecsSinceEpoch();
    // One hour, one minute and one second later, so that each part of the time changes: 03:04:05
    // becomes 04:05:06 in the download text.
    file.EndTime = begin.addSecs(3600 + 60 + 1).toSecsSinceEpoch();
    const long dev = device;

    struct Case {
        const char* what;
        std::function<void()> run;
        QList<Row> rows;  // rows this case adds, in order
    };
    // The order of the cases matters, since they share one facade. The end of a local playback is
    // raised without device 8, yet its row names device 8 and channel 3, which come from the
    // playback cases before it.
    const QList<Case> cases = {
        {"start record (1,13)", [] { raise(1, 13, 5, 1, 0, 0, 0, 0); }, {{7, 5, 1, ""}}},
        {"stop record (1,14)", [] { raise(1, 14, 5, 1, 0, 0, 0, 0); }, {{8, 5, 1, ""}}},
        {"talk on (1,5)", [] { raise(1, 5, 5, 3, 0, 0, 0, 0); }, {{14, 5, 0, ""}}},
        {"talk off (1,6)", [] { raise(1, 6, 5, 3, 0, 0, 0, 0); }, {{15, 5, 0, ""}}},
        {"talk status 3 writes nothing", [this] { f->onUpdateTalkStatus(5, 3); }, {}},
        {"preview main stream (2,0)", [] { raise(2, 0, 6, 2, 0, 0, 0, 0); }, {{5, 6, 2, "Stream Type:Main Stream"}}},
        {"preview sub stream (2,0)", [] { raise(2, 0, 6, 2, 1, 0, 0, 0); }, {{5, 6, 2, "Stream Type:Sub Stream"}}},
        {"preview failed (2,0) writes nothing", [] { raise(2, 0, 6, 2, 0, 0, 0, -1); }, {}},
        {"preview stopped (2,1)", [] { raise(2, 1, 6, 2, 0, 0, 0, 0); }, {{6, 6, 2, ""}}},
        {"PTZ (3,18)", [] { raise(3, 18, 5, 2, 0, 0, 0, 0); }, {{16, 5, 2, ""}}},
        {"sound on (3,19)", [] { raise(3, 19, 5, 2, 1, 0, 0, 0); }, {{12, 5, 2, ""}}},
        {"sound off (3,19)", [] { raise(3, 19, 5, 2, 0, 0, 0, 0); }, {{13, 5, 2, ""}}},
        {"sound value 7 (3,19)", [] { raise(3, 19, 5, 2, 7, 0, 0, 0); }, {{0, 5, 2, ""}}},
        {"colour (3,20)", [] { raise(3, 20, 5, 2, 0, 0, 0, 0); }, {{17, 5, 2, ""}}},
        {"view removed (3,22)", [&view] { raise(3, 22, -1, -1, -1, intptr_t(&view), 0, 0); },
         {{19, -1, -1, "View Name : Lobby"}}},
        {"device playback stopped (3,15)", [] { raise(3, 15, 8, 1, 0, 0, 0, 1); },
         {{9, 8, 1, "Device Playback"}}},
        {"local playback (3,15)", [] { raise(3, 15, 8, 3, 1, 0, 0, 0); }, {{10, 8, 3, "Local Playback"}}},
        {"playback kind 2", [] { raise(3, 15, 8, 3, 5, 0, 0, 2); }, {{0, 8, 3, "Unknow"}}},
        {"playback kind 9", [] { raise(3, 15, 8, 3, 0, 0, 0, 9); }, {{9, 8, 3, "Unknow"}}},
        {"playback of device 0 writes nothing", [] { raise(3, 15, 0, 3, 0, 0, 0, 1); }, {}},
        // Local playback state: its end writes a stop log each time.
        {"end of a local playback",
         [this] {
             std::thread t([this] { CGlobalLogic::onPlayPosition(3, -1, 10, 0, f); });
             t.join();
         },
         {{10, 8, 3, "Local Playback"}}},
        {"download", [this, &file] { f->writeDownloadLog(file); },
         {{11, 9, 2, "2026-01-02 03:04:05-04:05:06"}}},
        {"view saved", [this] { f->writeViewLog(18, QStringLiteral("Hall")); }, {{18, -1, -1, "View Name : Hall"}}},
        {"view called", [this] { f->writeViewLog(20, QStringLiteral("Hall")); }, {{20, -1, -1, "View Name : Hall"}}},
        {"device operation of id 0", [this] { QCOMPARE(f->writeDeviceOperationLog(0), 0); }, {}},
        {"device operation of an unknown id", [this] { QVERIFY(f->writeDeviceOperationLog(99999) < 1); }, {}},
        {"device operation", [this, dev] { QCOMPARE(f->writeDeviceOperationLog(dev), 1); }, {{26, -1, -1, "admin"}}},
    };
    f->playbackLogState = 2;
    // Starts from the rows already logged, the login among them; each case then appends its own
    // rows and the marker row.
    QList<Row> expected = operationRows();
    QSignalSpy marker(f, &CGlobalLogic::closeVideoRsp);
    for (const Case& c : cases) {
        c.run();
        // A row every case writes follows, so that one that writes nothing
        // is seen to have written nothing.
        raise(1, 13, 77, 7, 0, 0, 0, 0);
        // This event makes the facade emit closeVideoRsp, which shows that the events raised
        // before it have been handled. wait() counts only a signal that arrives while it runs the
        // event loop, so nothing between this line and the wait may process events.
        raise(3, 1, 0, 0, 1, 0, 0, 0);
        QVERIFY2(marker.wait(5000), c.what);
        expected << c.rows << Row{7, 77, 7, ""};
        // The writer's thread may lag behind, so this waits until enough rows are there. It
        // accepts more than expected, and leaves it to the exact comparison below to fail on a
        // surplus row and print it.
        QTRY_VERIFY2_WITH_TIMEOUT(operationRows().size() >= expected.size(), c.what, 10000);
        QCOMPARE(operationRows(), expected);
    }
}

void LogsWriters::savingDaysOfTheLogin_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<int>("days");
    QTest::newRow("7 becomes 30") << QVariant(7) << 30;
    QTest::newRow("90 stays") << QVariant(90) << 90;
    // An invalid QVariant stands for a key that is absent from the file, and 30 days are expected
    // then.
    QTest::newRow("missing") << QVariant() << 30;
    QTest::newRow("31 stays") << QVariant(31) << 31;
}

void LogsWriters::savingDaysOfTheLogin()
{
    QFETCH(QVariant, setting);
    QFETCH(int, days);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/data/users/admin");
    QVERIFY(QDir().mkpath(folder));
    const QString path = kessa::CIniStore::filePath(folder);
    if (setting.isValid()) {
        kessa::CIniStore ini(path);
        ini.setValue(QStringLiteral("System/LogSavingdays"), setting);
        // The value has to be in the file before the login event below makes the facade set the
        // keeping days.
        QVERIFY(ini.sync());
    } else {
        // The key leaves the file; every other line stays.
        QFile file(path);
        QByteArray kept;
        if (file.open(QIODevice::ReadOnly)) {
            // The match ignores case and indentation, and looks at the start of the line only, so
            // it finds the key whatever its value. If the file does not exist, kept stays empty
            // and an empty file is created below.
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.trimmed().toLower().startsWith("logsavingdays"))
                    kept += line + '\n';
            file.close();
        }
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kept);
    }
    // 1 is none of the expected results, so a login that failed to set the days could not pass on
    // a value left by the row before.
    CSqlLogManager::existing()->setLogSavingDays(1);
    // Only rows of sub-type 1 are counted, because the log also holds the rows of the tests before
    // this one.
    auto logins = [] {
        const QList<Row> rows = operationRows();
        return int(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.subType == 1; }));
    };
    const int before = logins();
    QSignalSpy marker(f, &CGlobalLogic::closeVideoRsp);
    // The login event, followed by the marker event as in writersTable(). Once the marker has
    // arrived the days can be read at once, while the login row still has to pass through the
    // writer's thread and is polled for.
    raise(3, 21, -1, -1, -1, 0, 0, 0);
    raise(3, 1, 0, 0, 1, 0, 0, 0);
    QVERIFY(marker.wait(5000));
    QCOMPARE(CSqlLogManager::existing()->logSavingDays(), days);
    QTRY_COMPARE_WITH_TIMEOUT(logins(), before + 1, 10000);
}

// Creates the application object before any test runs; initTestCase() needs it for
// applicationDirPath().
QTEST_MAIN(LogsWriters)
#include "test_logs_writers.moc"
