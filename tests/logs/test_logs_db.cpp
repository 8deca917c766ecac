// The local log database on files of its own: the queue around the open,
// the writer, the paging and export of the log page, the purge.
#include "CSqlLogManager.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QThread>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QDateTime kBase(QDate(2026, 5, 10), QTime(12, 0, 0));

Kessa_LogInfo record(int logType, int subType, const QDateTime& when, int device = 7, int channel = 2,
                     const char* info = "text", int status = 0)
{
    Kessa_LogInfo r;
    std::memset(&r, 0, sizeof r);
    r.LogType = logType;
    r.Type = subType;
    r.Year = when.date().year();
    r.Month = when.date().month();
    r.Day = when.date().day();
    r.Hour = when.time().hour();
    r.Minute = when.time().minute();
    r.Second = when.time().second();
    r.DeviceID = device;
    r.Channel = channel;
    std::strncpy(r.Name, "Device", sizeof r.Name - 1);
    std::strncpy(r.Info, info, sizeof r.Info - 1);
    r.Count = -1;
    r.Status = status;
    return r;
}

// Every record is written by the time the manager is gone.
void writeAll(const QString& file, const std::vector<Kessa_LogInfo>& records)
{
    CSqlLogManager m(file);
    for (const Kessa_LogInfo& r : records)
        QCOMPARE(m.appendLog(r), 1);
}

// A manager whose file is open, for queries.
std::unique_ptr<CSqlLogManager> opened(const QString& file)
{
    auto m = std::make_unique<CSqlLogManager>(file);
    if (!QTest::qWaitFor([&] { return m->openAttemptEnded(); }, 10000))
        qWarning("the log store had not tried to open its file after 10 s");
    return m;
}

struct Page {
    QList<int> devices;  // the device id column carries the row number in these tests
    int page = -1, count = -1, first = -1, last = -1;
};

Page query(CSqlLogManager* m, int pageSize, const QDateTime& b, const QDateTime& e, int table, int sub, int dir)
{
    Page p;
    auto c1 = QObject::connect(m, &CSqlLogManager::queryLogInfoResult,
                               [&p](Kessa_LogInfo r) { p.devices << r.DeviceID; });
    auto c2 = QObject::connect(m, &CSqlLogManager::getQueryLogInfoNumResult, [&p](int page, int count, int f, int l) {
        p.page = page;
        p.count = count;
        p.first = f;
        p.last = l;
    });
    m->queryLogInfo(pageSize, b, e, table, sub, -1, dir);
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    return p;
}

QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

int rowCount(const QString& file, const char* table)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))) && q.next())
                n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return n;
}

// Voluntary and involuntary switches of each of the process's threads named
// name (the thread name a QThread takes from its class; threads it starts
// inherit it), by thread id.
QMap<QString, long long> threadSwitches(const char* name)
{
    QMap<QString, long long> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        long long n = 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches:"))
                n += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        out.insert(tid, n);
    }
    return out;
}

// The switches since before of the threads that are there now.
long long switchesSince(const QMap<QString, long long>& before, const QMap<QString, long long>& now)
{
    long long n = 0;
    for (auto it = now.begin(); it != now.end(); ++it)
        n += it.value() - before.value(it.key(), 0);
    return n;
}

} // namespace

class LogsDb : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void recordsBeforeTheOpenAreKept();
    void failedOpenRefusesAfterTheAttempt();
    void columnsOfBothTables();
    void pagingTable_data();
    void pagingTable();
    void pagingPastTheFixedPages();
    void boundsAreInclusive();
    void tableChangeRestartsPaging();
    void exportSequence();
    void purgeAfterOpenAndAfterSavingDays();
    void failingInsertLosesOnlyThatRecord();
    void stoppingWritesTheQueue();
    void queueIsBounded();
    void idleWriterSleepsUntilARecord();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void LogsDb::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath(QStringLiteral("logs.db"));
}

void LogsDb::recordsBeforeTheOpenAreKept()
{
    // Appended at once after creation, from several threads, before the
    // writer can have opened the file: none is lost.
    {
        CSqlLogManager m(m_file);
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t)
            writers.emplace_back([&m, t] {
                for (int i = 0; i < 50; ++i)
                    m.appendLog(record(0, 5, kBase, t * 100 + i));
            });
        for (std::thread& t : writers)
            t.join();
    }
    QCOMPARE(rowCount(m_file, "operateLogInfo"), 200);
}

void LogsDb::failedOpenRefusesAfterTheAttempt()
{
    const QString file = m_dir->filePath(QStringLiteral("missing/folder/logs.db"));
    CSqlLogManager m(file);
    QVERIFY(QTest::qWaitFor([&] { return m.openAttemptEnded(); }, 10000));
    QVERIFY(!m.isOpened());
    QCOMPARE(m.appendLog(record(0, 1, kBase)), -1);
    QCOMPARE(m.queuedCount(), 0);
    // Queries and exports find nothing.
    const Page p = query(&m, 128, kBase.addDays(-1), kBase.addDays(1), 0, 0, 0);
    QVERIFY(p.devices.isEmpty());
    QCOMPARE(p.count, 128);
    QSignalSpy create(&m, &CSqlLogManager::emitCreateExcel);
    QSignalSpy close(&m, &CSqlLogManager::emitCloseExcel);
    m.backupLogInfo(kBase.addDays(-1), kBase.addDays(1), 0, 0, -1);
    QCOMPARE(create.count(), 0);
    QCOMPARE(close.count(), 1);
}

void LogsDb::columnsOfBothTables()
{
    writeAll(m_file, {record(0, 12, kBase, 3, 1, "operation text", 9), record(1, 4, kBase, 4, 2, "alarm text", 1),
                      record(2, 1, kBase, 5, 3)});
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("columns"));
    db.setDatabaseName(m_file);
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select time,DeviceID,ChannelID,LogType,SubLogType,DeviceName,Info,Status from "
                                      "operateLogInfo")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDateTime(), kBase);
        QCOMPARE(q.value(1).toInt(), 3);
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), 0);
        QCOMPARE(q.value(4).toInt(), 12);
        QCOMPARE(q.value(5).toString(), QStringLiteral("Device"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("operation text"));
        QCOMPARE(q.value(7).toInt(), 0);  // an operation's status is not kept
        QVERIFY(!q.next());
        QVERIFY(q.exec(QStringLiteral("select LogType,SubLogType,Info,Status from alarmLogInfo")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 4);
        QCOMPARE(q.value(2).toString(), QString());  // an alarm's text is not kept
        QCOMPARE(q.value(3).toInt(), 1);
        QVERIFY(!q.next());  // log type 2 went nowhere
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("columns"));
}

void LogsDb::pagingTable_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("subType");   // the filter given to the query (0 all)
    QTest::addColumn<int>("thirdCount");
    QTest::newRow("operations, all") << 0 << 0 << 128;
    QTest::newRow("operations, sub-type 5") << 0 << 5 << 44;
    QTest::newRow("alarms, all") << 1 << 0 << 128;
    QTest::newRow("alarms, kind 2 (index 3)") << 1 << 3 << 44;
}

void LogsDb::pagingTable()
{
    QFETCH(int, table);
    QFETCH(int, subType);
    QFETCH(int, thirdCount);
    // 300 matching rows, numbered 1-300 in the device column; between them
    // rows of another sub-type (filtered ones only) and rows outside the span.
    const int matching = table == 0 ? 5 : 2;
    std::vector<Kessa_LogInfo> rows;
    int n = 0;
    for (int i = 1; i <= 300; ++i) {
        rows.push_back(record(table, matching, kBase.addSecs(i), i));
        if (i % 50 == 0) {
            rows.push_back(record(table, matching, kBase.addDays(-3), 1000 + ++n));  // before the span
            if (subType != 0)
                rows.push_back(record(table, matching + 1, kBase.addSecs(i), 2000 + n));
        }
    }
    writeAll(m_file, rows);
    auto m = opened(m_file);
    QVERIFY(m->isOpened());
    const QDateTime b = kBase.addDays(-1);
    const QDateTime e = kBase.addDays(1);

    struct Step {
        int direction;
        QList<int> rows;
        int page;
        int count;
    };
    const Step steps[] = {
        {0, range(1, 128), 0, 128},
        {2, range(129, 256), 1, 128},
        {2, range(257, 300), 2, thirdCount},
        {1, range(129, 256), 1, 128},   // back to the second page
        {1, range(1, 128), 0, 128},
        {1, range(1, 128), 0, 128},     // "previous" on the first page stays
        {2, range(129, 256), 1, 128},
    };
    for (const Step& s : steps) {
        const Page p = query(m.get(), 128, b, e, table, subType, s.direction);
        QCOMPARE(p.devices, s.rows);
        QCOMPARE(p.page, s.page);
        QCOMPARE(p.count, s.count);
        QVERIFY(p.first > 0 && p.last >= p.first);
    }
}

void LogsDb::pagingPastTheFixedPages()
{
    std::vector<Kessa_LogInfo> rows;
    for (int i = 1; i <= 140; ++i)
        rows.push_back(record(0, 5, kBase.addSecs(i), i));
    writeAll(m_file, rows);
    auto m = opened(m_file);
    const QDateTime b = kBase.addDays(-1);
    const QDateTime e = kBase.addDays(1);
    // Pages of one row: 140 pages, past the 128 the state once held.
    QCOMPARE(query(m.get(), 1, b, e, 0, 5, 0).devices, QList<int>{1});
    for (int i = 2; i <= 140; ++i) {
        const Page p = query(m.get(), 1, b, e, 0, 5, 2);
        QCOMPARE(p.devices, QList<int>{i});
        QCOMPARE(p.page, i - 1);
    }
    const Page end = query(m.get(), 1, b, e, 0, 5, 2);
    QVERIFY(end.devices.isEmpty());
    QCOMPARE(end.count, 0);
    QCOMPARE(query(m.get(), 1, b, e, 0, 5, 1).devices, QList<int>{140});
    QCOMPARE(query(m.get(), 1, b, e, 0, 5, 1).devices, QList<int>{139});
}

void LogsDb::boundsAreInclusive()
{
    const QDateTime b = kBase;
    const QDateTime e = kBase.addSecs(60);
    writeAll(m_file, {record(0, 5, b.addSecs(-1), 1), record(0, 5, b, 2), record(0, 5, e, 3),
                      record(0, 5, e.addSecs(1), 4)});
    auto m = opened(m_file);
    QCOMPARE(query(m.get(), 128, b, e, 0, 0, 0).devices, (QList<int>{2, 3}));
    // Bounds with milliseconds count to the second.
    QCOMPARE(query(m.get(), 128, b.addMSecs(400), e.addMSecs(400), 0, 0, 0).devices, (QList<int>{2, 3}));
}

void LogsDb::tableChangeRestartsPaging()
{
    std::vector<Kessa_LogInfo> rows;
    for (int i = 1; i <= 10; ++i) {
        rows.push_back(record(0, 5, kBase.addSecs(i), i));
        rows.push_back(record(1, 0, kBase.addSecs(i), 100 + i));
    }
    writeAll(m_file, rows);
    auto m = opened(m_file);
    const QDateTime b = kBase.addDays(-1);
    const QDateTime e = kBase.addDays(1);
    QCOMPARE(query(m.get(), 4, b, e, 0, 0, 0).devices, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(query(m.get(), 4, b, e, 0, 0, 2).devices, (QList<int>{5, 6, 7, 8}));
    const Page alarms = query(m.get(), 4, b, e, 1, 0, 2);
    QCOMPARE(alarms.devices, (QList<int>{101, 102, 103, 104}));
    QCOMPARE(alarms.page, 0);
    const Page back = query(m.get(), 4, b, e, 0, 0, 1);
    QCOMPARE(back.devices, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(back.page, 0);
}

void LogsDb::exportSequence()
{
    std::vector<Kessa_LogInfo> rows;
    for (int i = 1; i <= 6; ++i)
        rows.push_back(record(0, i % 2 ? 7 : 8, kBase.addSecs(i), i));
    rows.push_back(record(0, 7, kBase.addDays(5), 99));
    writeAll(m_file, rows);
    auto m = opened(m_file);
    for (int sub : {0, 7}) {
        QList<QByteArray> seq;
        auto c1 = connect(m.get(), &CSqlLogManager::emitCreateExcel, this, [&] { seq << "create"; });
        auto c2 = connect(m.get(), &CSqlLogManager::emitGetBackupLogInfo, this, [&](Kessa_LogInfo r, int row) {
            seq << QByteArray::number(row) + ":" + QByteArray::number(r.DeviceID) + ":" + QByteArray(r.Name);
        });
        auto c3 = connect(m.get(), &CSqlLogManager::emitCloseExcel, this, [&] { seq << "close"; });
        m->backupLogInfo(kBase.addDays(-1), kBase.addDays(1), 0, sub, -1);
        disconnect(c1);
        disconnect(c2);
        disconnect(c3);
        if (sub == 0)
            QCOMPARE(seq, (QList<QByteArray>{"create", "1:1:", "2:2:", "3:3:", "4:4:", "5:5:", "6:6:", "close"}));
        else  // with a filter the device name comes along
            QCOMPARE(seq, (QList<QByteArray>{"create", "1:1:Device", "2:3:Device", "3:5:Device", "close"}));
    }
}

void LogsDb::purgeAfterOpenAndAfterSavingDays()
{
    const QDateTime newest = kBase;
    auto rows = [&](const QList<int>& daysBack, int table) {
        std::vector<Kessa_LogInfo> out;
        for (int d : daysBack)
            out.push_back(record(table, 1, newest.addDays(-d), d));
        return out;
    };
    auto devices = [](CSqlLogManager* m, int table) {
        QList<int> out;
        auto c = QObject::connect(m, &CSqlLogManager::emitGetBackupLogInfo,
                                  [&out](Kessa_LogInfo r, int) { out << r.DeviceID; });
        m->backupLogInfo(kBase.addYears(-1), kBase.addYears(1), table, 0, -1);
        QObject::disconnect(c);
        return out;
    };
    // Written without a purge: the keeping days are set high first.
    {
        CSqlLogManager m(m_file);
        m.setLogSavingDays(1000);
        for (const auto& r : rows({100, 50, 29, 0}, 0))
            m.appendLog(r);
        for (const auto& r : rows({45, 10, 0}, 1))
            m.appendLog(r);
    }
    // Opening purges with the default 30 days: what is older than the
    // newest row less 30 days goes, in each table by its own newest row.
    auto m = opened(m_file);
    QCOMPARE(m->logSavingDays(), 30);
    QCOMPARE(devices(m.get(), 0), (QList<int>{29, 0}));
    QCOMPARE(devices(m.get(), 1), (QList<int>{10, 0}));
    // After new rows, a setting of fewer days purges again, after the
    // records queued before it.
    for (const auto& r : rows({20, 3}, 0))
        m->appendLog(r);
    // Signals of the writer's thread reach this one queued.
    int purges = 0;
    connect(m.get(), &CSqlLogManager::purged, this, [&purges] { ++purges; }, Qt::QueuedConnection);
    m->setLogSavingDays(15);
    QVERIFY(QTest::qWaitFor([&] { return purges == 1; }, 10000));
    QCOMPARE(devices(m.get(), 0), (QList<int>{0, 3}));
    QCOMPARE(devices(m.get(), 1), (QList<int>{10, 0}));
}

void LogsDb::failingInsertLosesOnlyThatRecord()
{
    // The file refuses one row (device 666) as a full disk or a damaged
    // page would refuse it.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
        db.setDatabaseName(m_file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral(
            "create table operateLogInfo(id INTEGER primary key AUTOINCREMENT,time DateTime,DeviceID int,ChannelID int,"
            "LogType int,SubLogType int, DeviceName varchar(64),Info varchar(256),Status int)")));
        QVERIFY(q.exec(QStringLiteral("create trigger refuse before insert on operateLogInfo when NEW.DeviceID = 666 "
                                      "begin select raise(abort, 'refused'); end")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
    {
        CSqlLogManager m(m_file);
        for (int device : {1, 2, 666, 3, 4})
            QCOMPARE(m.appendLog(record(0, 5, kBase, device)), 1);
    }
    {
        CSqlLogManager m(m_file);
        QCOMPARE(m.appendLog(record(0, 5, kBase, 666)), 1);
        QCOMPARE(m.appendLog(record(0, 5, kBase, 5)), 1);
    }
    auto m = opened(m_file);
    QCOMPARE(query(m.get(), 128, kBase.addDays(-1), kBase.addDays(1), 0, 0, 0).devices,
             (QList<int>{1, 2, 3, 4, 5}));
}

void LogsDb::stoppingWritesTheQueue()
{
    // 5,000 records are still queued when the manager is deleted.
    {
        CSqlLogManager m(m_file);
        QVERIFY(QTest::qWaitFor([&] { return m.openAttemptEnded(); }, 10000));
        for (int i = 0; i < 5000; ++i)
            QCOMPARE(m.appendLog(record(i % 2, 1, kBase, i)), 1);
    }
    QCOMPARE(rowCount(m_file, "operateLogInfo"), 2500);
    QCOMPARE(rowCount(m_file, "alarmLogInfo"), 2500);
}

void LogsDb::queueIsBounded()
{
    auto m = opened(m_file);
    QVERIFY(m->isOpened());
    // Another connection holds the file, so the writer waits in its first
    // batch while the queue fills (released whatever the outcome).
    struct Holder {
        QSqlDatabase db;
        explicit Holder(const QString& file)
        {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            db.setDatabaseName(file);
            if (db.open())
                QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
        }
        ~Holder()
        {
            QSqlQuery(db).exec(QStringLiteral("COMMIT"));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        }
    };
    auto holder = std::make_unique<Holder>(m_file);
    QVERIFY(holder->db.isOpen());
    // The writer may have taken one batch before it blocked.
    int accepted = 0;
    while (accepted < CSqlLogManager::kQueueLimit + 10000 && m->appendLog(record(0, 5, kBase, accepted)) == 1)
        ++accepted;
    QVERIFY2(accepted >= CSqlLogManager::kQueueLimit, qPrintable(QString::number(accepted)));
    QCOMPARE(m->queuedCount(), CSqlLogManager::kQueueLimit);
    QCOMPARE(m->appendLog(record(0, 5, kBase, -1)), -1);
    holder.reset();
    m.reset();
    // Everything that was queued is written once the file is free.
    QVERIFY(rowCount(m_file, "operateLogInfo") >= CSqlLogManager::kQueueLimit);
}

void LogsDb::idleWriterSleepsUntilARecord()
{
    auto m = opened(m_file);
    QVERIFY(m->isOpened());
    QCOMPARE(m->appendLog(record(0, 1, kBase, 1)), 1);
    QVERIFY(QTest::qWaitFor([&] { return rowCount(m_file, "operateLogInfo") == 1; }, 10000));
    QVERIFY(!threadSwitches("CSqlLogManager").isEmpty());  // the writer is found by its name
    // Nothing queued for a second and a half: the writer stays asleep.
    const QMap<QString, long long> before = threadSwitches("CSqlLogManager");
    QThread::msleep(1500);
    QCOMPARE(switchesSince(before, threadSwitches("CSqlLogManager")), 0);
    // A record wakes it at once.
    QCOMPARE(m->appendLog(record(1, 1, kBase, 2)), 1);
    QVERIFY(QTest::qWaitFor([&] { return rowCount(m_file, "alarmLogInfo") == 1; }, 10000));
}

QTEST_GUILESS_MAIN(LogsDb)
#include "test_logs_db.moc"
