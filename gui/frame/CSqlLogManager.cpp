/*
 * Keeps a user's operation and alarm logs in one SQLite file, written by one thread from a queue.
 * appendLog() fills m_queue, run() empties it in batches through writeBatch() and insert(), and a
 * requested purge waits until the queue is empty. m_mutex guards the queue and the state flags;
 * m_wake carries requests to the writer and the writer's end to the destructor. Queries use a
 * second connection, which can open only after the writer has opened the file, and page by row id
 * from the remembered first and last id of each page.
 */
#include "CSqlLogManager.h"

#include "CMainIni.h"
#include "LocalText.h"
#include "UserPaths.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <chrono>
#include <cstring>

CSqlLogManager* CSqlLogManager::s_instance = nullptr;

namespace {

constexpr int kInitialPages = 128;
// The most records in one transaction: 2500 waiting ones are written as 1000, 1000 and 500.
constexpr int kBatch = 1000;
// A second connection of the same file waits for the other's write instead
// of failing at once.
const char kConnectOptions[] = "QSQLITE_BUSY_TIMEOUT=5000";

// AUTOINCREMENT does not give an id twice, so ids remembered from earlier pages stay usable as
// limits even after a purge has deleted rows.
const char kCreateOperate[] =
    "create table operateLogInfo(id INTEGER primary key AUTOINCREMENT,time DateTime,DeviceID int,ChannelID int,"
    "LogType int,SubLogType int, DeviceName varchar(64),Info varchar(256),Status int)";
const char kCreateAlarm[] =
    "create table alarmLogInfo(id INTEGER primary key AUTOINCREMENT, time DateTime,DeviceID int,ChannelID int,"
    "LogType int,SubLogType int, DeviceName varchar(64),Info varchar(256),Status int)";
const char kInsertOperate[] =
    "INSERT INTO operateLogInfo(time,DeviceID,ChannelID,LogType,SubLogType, DeviceName,Info,Status)VALUES "
    "(:time,:DeviceID,:ChannelID,:LogType,:SubLogType, :DeviceName,:Info,:Status)";
const char kInsertAlarm[] =
    "INSERT INTO alarmLogInfo(time,DeviceID,ChannelID,LogType,SubLogType, DeviceName,Info,Status)VALUES "
    "(:time,:DeviceID,:ChannelID,:LogType,:SubLogType,:DeviceName,:Info,:Status)";

QString connectionName(const char* prefix, const void* owner)
{
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(quintptr(owner), 0, 16);
}

QDateTime recordTime(const Kessa_LogInfo& r)
{
    return QDateTime(QDate(r.Year, r.Month, r.Day), QTime(r.Hour, r.Minute, r.Second));
}

QDateTime toSecond(const QDateTime& t)
{
    // Cuts the milliseconds, as records are made with whole seconds: a range starting at
    // 10:00:05.700 then still includes a row of 10:00:05.
    return QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch());
}

// The row as a record: the fields the log page shows.
Kessa_LogInfo rowRecord(const QSqlQuery& q, bool withName)
{
    Kessa_LogInfo r;
    std::memset(&r, 0, sizeof r);
    const QDateTime t = q.value(QStringLiteral("time")).toDateTime();
    r.LogType = q.value(QStringLiteral("LogType")).toInt();
    r.Type = q.value(QStringLiteral("SubLogType")).toInt();
    r.Year = t.date().year();
    r.Month = t.date().month();
    r.Day = t.date().day();
    r.Hour = t.time().hour();
    r.Minute = t.time().minute();
    r.Second = t.time().second();
    r.DeviceID = q.value(QStringLiteral("DeviceID")).toInt();
    r.Channel = q.value(QStringLiteral("ChannelID")).toInt();
    LocalText::copyInto(r.Info, int(sizeof r.Info), q.value(QStringLiteral("Info")).toString(), 64);
    if (withName)
        LocalText::copyInto(r.Name, int(sizeof r.Name), q.value(QStringLiteral("DeviceName")).toString(), 64);
    r.Status = q.value(QStringLiteral("Status")).toInt();
    return r;
}

bool rowMatches(const QSqlQuery& q, const QDateTime& begin, const QDateTime& end, int table, int subType)
{
    const QDateTime t = toSecond(q.value(QStringLiteral("time")).toDateTime());
    if (!t.isValid() || t < toSecond(begin) || t > toSecond(end))
        return false;
    if (q.value(QStringLiteral("LogType")).toInt() != table)
        return false;
    if (subType == 0)
        return true;
    // Subtype 0 means every kind, so alarm kinds are asked for one higher, which leaves stored
    // kind 0 reachable: subType 3 finds stored 2 for alarms, but stored 3 for operations.
    const int wanted = table == 1 ? subType - 1 : subType;
    return q.value(QStringLiteral("SubLogType")).toInt() == wanted;
}

const char* selectOf(int table)
{
    // Fixed statements: the table argument only chooses between them.
    return table == 1 ? "select * from alarmLogInfo ORDER BY id" : "select * from operateLogInfo ORDER BY id";
}

} // namespace

// ---------------------------------------------------------------- life cycle

QString CSqlLogManager::userLogFile(const QString& applicationFolder, const QString& user, int accountKind)
{
    const QString folder = UserPaths::accountFolder(applicationFolder, user, accountKind);
    // An empty name makes openFile() fail, and the manager then refuses records.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/logs.db");
}

// The first call fixes the file for the account logged in at that time; after a change of account
// UnInstance() must come before the next call. Without a login the manager still exists, but has
// no file.
CSqlLogManager* CSqlLogManager::Instance()
{
    if (!s_instance) {
        Kessa_UserInfo user;
        std::memset(&user, 0, sizeof user);
        QString file;
        if (Kessa_Client_GetLoginedUser(&user) >= 0)
            file = userLogFile(CMainIni::applicationFolder(), LocalText::read(user.Name, int(sizeof user.Name)),
                               user.AccountKind);
        s_instance = new CSqlLogManager(file);
    }
    return s_instance;
}

CSqlLogManager* CSqlLogManager::existing()
{
    return s_instance;
}

void CSqlLogManager::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CSqlLogManager::CSqlLogManager(const QString& file)
    : m_file(file),
      m_connection(connectionName("logs", this)),
      m_queryConnection(connectionName("logs-query", this)),
      m_firstIds(kInitialPages, 0),
      m_lastIds(kInitialPages, 0)
{
    qRegisterMetaType<Kessa_LogInfo>("Kessa_LogInfo");
    start(QThread::InheritPriority);
}

CSqlLogManager::~CSqlLogManager()
{
    {
        // The end of run() is seen through the standard lock, so the thread
        // checker knows the members are no longer touched.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_stop = true;
        m_wake.notify_all();
        if (isRunning())
            m_wake.wait(lock, [this] { return m_finished; });
    }
    // m_finished is set shortly before run() returns, so the thread itself may still be ending; a
    // QThread must not be destroyed before that.
    wait();
    if (m_queryOpened)
        QSqlDatabase::database(m_queryConnection, false).close();
    if (QSqlDatabase::contains(m_queryConnection))
        QSqlDatabase::removeDatabase(m_queryConnection);
}

// ---------------------------------------------------------------- queue

int CSqlLogManager::appendLog(Kessa_LogInfo info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Until the opening attempt ends, records are queued without knowing whether the file opens.
    // After a failed attempt, or with a full queue, the new record is refused with -1 and the
    // older ones stay.
    if ((m_openEnded && !m_opened) || m_queue.size() >= kQueueLimit)
        return -1;
    m_queue.append(info);
    m_wake.notify_one();
    return 1;
}

void CSqlLogManager::setLogSavingDays(int days)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Several calls before the writer wakes end in one purge with the latest value.
    m_savingDays = days;
    m_purgePending = true;
    m_wake.notify_one();
}

// purge() calls this on the writer thread, so purge() must run without m_mutex held: the mutex is
// not recursive.
int CSqlLogManager::logSavingDays() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_savingDays;
}

bool CSqlLogManager::openAttemptEnded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openEnded;
}

bool CSqlLogManager::isOpened() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_opened;
}

// Records already taken into the writer's batch are not counted, so 0 does not mean that
// everything is in the file.
int CSqlLogManager::queuedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

// ---------------------------------------------------------------- writer thread

bool CSqlLogManager::openFile()
{
    if (m_file.isEmpty())
        return false;
    // Qt allows a connection only in the thread that made it, so it is added here, on the writer
    // thread, and removed at the end of run().
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_file);
    db.setConnectOptions(QLatin1String(kConnectOptions));
    if (!db.open()) {
        qWarning().noquote() << "CSqlLogManager: cannot open" << m_file << db.lastError().text();
        return false;
    }
    // Both run at every opening; an existing table only makes them fail.
    QSqlQuery(QLatin1String(kCreateOperate), db);
    QSqlQuery(QLatin1String(kCreateAlarm), db);
    return true;
}

bool CSqlLogManager::insert(const Kessa_LogInfo& info)
{
    if (info.LogType != 0 && info.LogType != 1)
        return true;  // neither an operation nor an alarm: dropped
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    const bool alarm = info.LogType == 1;
    if (!q.prepare(QLatin1String(alarm ? kInsertAlarm : kInsertOperate)))
        return false;
    q.bindValue(QStringLiteral(":time"), recordTime(info));
    q.bindValue(QStringLiteral(":DeviceID"), info.DeviceID);
    q.bindValue(QStringLiteral(":ChannelID"), info.Channel);
    q.bindValue(QStringLiteral(":LogType"), info.LogType);
    q.bindValue(QStringLiteral(":SubLogType"), info.Type);
    q.bindValue(QStringLiteral(":DeviceName"), LocalText::read(info.Name, int(sizeof info.Name)));
    q.bindValue(QStringLiteral(":Info"), alarm ? QString(QLatin1String("")) : LocalText::read(info.Info, int(sizeof info.Info)));
    // Only alarms keep their status; an operation's row gets 0 whatever the record holds.
    q.bindValue(QStringLiteral(":Status"), alarm ? info.Status : 0);
    return q.exec();
}

void CSqlLogManager::writeBatch(const QList<Kessa_LogInfo>& batch)
{
    // One transaction per batch keeps a burst of alarms cheap; when a
    // record fails, the batch is written again one record at a time, so
    // that only the failing record is lost.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (db.transaction()) {
        bool all = true;
        for (const Kessa_LogInfo& r : batch) {
            if (!insert(r)) {
                all = false;
                break;
            }
        }
        if (all && db.commit())
            return;
        // Undoes the part already inserted, or the loop below would write it twice: if the third
        // of four fails, the first two are taken back, then all but the third are written singly.
        db.rollback();
    }
    for (const Kessa_LogInfo& r : batch)
        if (!insert(r))
            qWarning().noquote() << "CSqlLogManager: a log record was not written" << r.LogType << r.Type;
}

// Counts the days back from the newest row, not from today, and for each table apart. Rows from 1
// March to 10 April span 40 days; with 30 to keep, the excess is 10, and rows before 11 March, at
// the oldest row's time of day, are deleted.
void CSqlLogManager::purge()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const int days = logSavingDays();
    static const char* const tables[][2] = {
        {"select min(time), max(time) from operateLogInfo", "DELETE FROM operateLogInfo WHERE time < :time"},
        {"select min(time), max(time) from alarmLogInfo", "DELETE FROM alarmLogInfo WHERE time < :time"},
    };
    for (const auto& t : tables) {
        QSqlQuery span(db);
        if (!span.exec(QLatin1String(t[0])) || !span.next())
            continue;
        const QDateTime oldest = span.value(0).toDateTime();
        const QDateTime newest = span.value(1).toDateTime();
        if (!oldest.isValid() || !newest.isValid())
            continue;
        const qint64 excess = oldest.daysTo(newest) - days;
        if (excess <= 0)
            continue;
        QSqlQuery del(db);
        del.prepare(QLatin1String(t[1]));
        del.bindValue(QStringLiteral(":time"), oldest.addDays(excess));
        if (!del.exec())
            qWarning().noquote() << "CSqlLogManager: purge failed" << del.lastError().text();
    }
}

void CSqlLogManager::run()
{
    const bool ok = openFile();
    // The purge is part of the opening: queries find the file purged.
    if (ok)
        purge();
    {
        // The flags and the clearing share one lock, so no record can slip in between and stay
        // queued with nowhere to go.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_opened = ok;
        m_openEnded = true;
        if (!ok)
            m_queue.clear();  // nowhere to write them
    }
    // Emitted without the lock: a slot connected directly may call isOpened() or appendLog(),
    // which take it.
    emit opened(ok);

    for (;;) {
        QList<Kessa_LogInfo> batch;
        bool purgeNow = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Asleep until a record, a purge or the stop comes; each of them notifies.
            m_wake.wait(lock, [this] { return !m_queue.isEmpty() || m_purgePending || m_stop; });
            // The order of the tests sets the priority: records first, then a purge, and the stop
            // only when neither is left, so what was queued before the stop is still handled.
            if (!m_queue.isEmpty()) {
                const int n = qMin(int(m_queue.size()), kBatch);
                batch = m_queue.mid(0, n);
                m_queue.erase(m_queue.begin(), m_queue.begin() + n);
            } else if (m_purgePending) {
                // After the records queued before it.
                m_purgePending = false;
                purgeNow = true;
            } else {
                break;  // stopping, and the queue is written
            }
        }
        if (!batch.isEmpty()) {
            if (ok)
                writeBatch(batch);
            continue;
        }
        if (ok && purgeNow)
            purge();
        // Sent even when the file is not open, so that whoever waits for the purge gets an answer.
        emit purged();
    }

    if (ok) {
        QSqlDatabase::database(m_connection, false).close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_finished = true;
    m_wake.notify_all();
}

// ---------------------------------------------------------------- queries (GUI thread)

bool CSqlLogManager::openQueryConnection()
{
    if (m_queryOpened)
        return true;
    // Once isOpened() is true the writer has tried to create the tables and has run the first
    // purge.
    if (m_file.isEmpty() || !isOpened())
        return false;
    QSqlDatabase db = QSqlDatabase::contains(m_queryConnection)
                          ? QSqlDatabase::database(m_queryConnection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_queryConnection);
    db.setDatabaseName(m_file);
    db.setConnectOptions(QLatin1String(kConnectOptions));
    m_queryOpened = db.open();
    return m_queryOpened;
}

// Sends one page of matching rows: direction 2 is the next page, 1 the previous, anything else the
// first. If page 0 ended with id 20, next looks for ids above 20, and previous then reads page 0
// again from its first id.
void CSqlLogManager::queryLogInfo(int pageSize, const QDateTime& begin, const QDateTime& end, int table,
                                  int subType, int, int direction)
{
    bool takeAll = true;
    int after = 0;     // direction 2: ids above this
    int from = 0;      // direction 1: ids from this
    // Ids of one table mean nothing in the other, so a change of table starts at the first page
    // whatever the direction.
    if (table != m_table) {
        m_table = table;
        m_page = 0;
        m_firstIds.fill(0);
        m_lastIds.fill(0);
    } else if (direction == 2) {
        ++m_page;
        if (m_page >= m_firstIds.size()) {
            m_firstIds.resize(m_page + 1);
            m_lastIds.resize(m_page + 1);
        }
        // The new page starts with its neighbour's limits, so that if no row matches, a further
        // step still continues from the same id.
        m_firstIds[m_page] = m_firstIds[m_page - 1];
        m_lastIds[m_page] = m_lastIds[m_page - 1];
        after = m_lastIds[m_page - 1];
        takeAll = false;
    } else if (direction == 1) {
        // "Previous" on the first page stays there.
        if (m_page > 0) {
            m_firstIds[m_page] = 0;
            m_lastIds[m_page] = 0;
            --m_page;
        }
        from = m_firstIds[m_page];
        takeAll = false;
    } else {
        m_page = 0;
        m_firstIds.fill(0);
        m_lastIds.fill(0);
    }

    int sent = 0;
    if (openQueryConnection()) {
        QSqlQuery q(QSqlDatabase::database(m_queryConnection, false));
        q.setForwardOnly(true);
        // The page's start and the kinds narrowed in SQL (values bound), so
        // that a page deep in a large log does not read every row before
        // it; the checks below still decide each row.
        QString sql = QLatin1String(table == 1 ? "select * from alarmLogInfo" : "select * from operateLogInfo");
        sql += QLatin1String(" where LogType = ?");
        if (subType != 0)
            sql += QLatin1String(" and SubLogType = ?");
        if (!takeAll && direction == 2)
            sql += QLatin1String(" and id > ?");
        else if (!takeAll && direction == 1)
            sql += QLatin1String(" and id >= ?");
        sql += QLatin1String(" ORDER BY id");
        bool prepared = q.prepare(sql);
        if (prepared) {
            // The values fill the question marks by position, so these calls must follow the order
            // of the conditions added above.
            q.addBindValue(table);
            if (subType != 0)
                q.addBindValue(table == 1 ? subType - 1 : subType);
            if (!takeAll && direction == 2)
                q.addBindValue(after);
            else if (!takeAll && direction == 1)
                q.addBindValue(from);
        }
        if (prepared && q.exec()) {
            // The time range is not in the SQL, so rows outside it are read and skipped without
            // counting towards the page.
            while (sent < pageSize && q.next()) {
                const int id = q.value(QStringLiteral("id")).toInt();
                if (!takeAll && direction == 2 && id <= after)
                    continue;
                if (!takeAll && direction == 1 && id < from)
                    continue;
                if (!rowMatches(q, begin, end, table, subType))
                    continue;
                if (sent == 0)
                    m_firstIds[m_page] = id;
                m_lastIds[m_page] = id;
                ++sent;
                emit queryLogInfoResult(rowRecord(q, false));
            }
        }
    }
    // Comes after the rows, and also when the file could not be opened, so each query ends with
    // this signal.
    emit getQueryLogInfoNumResult(m_page, subType != 0 ? sent : pageSize, m_firstIds[m_page], m_lastIds[m_page]);
}

// Reads the whole table and leaves the paging state alone. The receiver gets the create signal,
// the matching rows numbered from 1, and the close signal, which comes even when nothing could be
// read.
void CSqlLogManager::backupLogInfo(const QDateTime& begin, const QDateTime& end, int table, int subType, int)
{
    if (openQueryConnection()) {
        QSqlQuery q(QSqlDatabase::database(m_queryConnection, false));
        q.setForwardOnly(true);
        if (q.exec(QLatin1String(selectOf(table)))) {
            emit emitCreateExcel();
            int row = 0;
            while (q.next()) {
                if (rowMatches(q, begin, end, table, subType))
                    emit emitGetBackupLogInfo(rowRecord(q, subType != 0), ++row);
            }
        }
    }
    emit emitCloseExcel();
}
