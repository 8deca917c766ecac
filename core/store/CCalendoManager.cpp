/*
 * Keeps the channels to record and their periods for each weekday in two tables, Devices and Time,
 * with a copy of each in memory. readAllDevices() and readAllTimes() fill the copies; look-ups
 * that take a source read either the copy or the table. Device changes go to the table first and
 * then to m_devices, while addTime() and removeTime() touch the table alone. m_dbLock guards the
 * file, m_deviceLock and m_timeLock one map each. Where two are needed, m_dbLock is taken first,
 * and new code has to keep that order.
 */
#include "store/CCalendoManager.h"
#include "api/KessaLog.h"

#include "api/CWriteLogThread.h"
#include "store/CCoreSettings.h"
#include "store/CoreHelpers.h"
#include "store/PasswordCipher.h"

#include <QMutexLocker>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstring>

namespace kessa {

namespace {

CStoreInstance<CCalendoManager> g_instance;

// Limits both the rows one load takes in and the records getAllDevices() copies out.
constexpr int kMaxSlots = KESSA_CALENDO_SLOTS;

void logLine(const QString& line)
{
    CWriteLogThread::Instance()->addLine(line);
}

void debugError(const QSqlQuery& query)
{
    KESSA_DEBUG() << "CCalendoManager:" << query.lastError().text();
}

// Devices columns 1..16 in table order.
const char* const kDeviceColumns =
    "DeviceID, Name, Address, Port, CloudID, MAC, UserName, Password, RecordChannel, ChannelName, "
    "StreamType, DeviceType, LoginType, VendorType, RecordLen, AlarmRecordLen";

// Binds 16 values in the order of kDeviceColumns. The INSERT and the UPDATE both rely on that
// order, so a new column has to be added to the list, to both statements and here at the same
// position.
void bindDevice(QSqlQuery& q, const Kessa_CalendoDeviceInfo& r)
{
    q.addBindValue(r.DeviceID);
    q.addBindValue(getField(r.Name));
    q.addBindValue(QString::fromLatin1(fieldBytes(r.Address, sizeof r.Address)));
    q.addBindValue(r.Port);
    q.addBindValue(QString::fromLatin1(fieldBytes(r.CloudID, sizeof r.CloudID)));
    q.addBindValue(QString::fromLatin1(fieldBytes(r.MAC, sizeof r.MAC)));
    q.addBindValue(getField(r.UserName));
    // The table gets the password as enciphered hex text; readDevice() needs the same key to turn
    // it back.
    q.addBindValue(encipherToHex(fieldBytes(r.Password, sizeof r.Password), CCoreSettings::devicePasswordKey()));
    q.addBindValue(r.RecordChannel);
    q.addBindValue(getField(r.ChannelName));
    q.addBindValue(r.StreamType);
    q.addBindValue(r.DeviceType);
    q.addBindValue(r.LoginType);
    q.addBindValue(r.VendorType);
    q.addBindValue(r.RecordLen);
    q.addBindValue(r.AlarmRecordLen);
}

// Expects a row of SELECT * on Devices, where ID is column 0 and the bound columns follow as 1 to
// 16.
void readDevice(const QSqlQuery& q, Kessa_CalendoDeviceInfo& r)
{
    // Each byte starts at zero, so a field not filled below reads as empty. This needs the record
    // to stay a plain struct.
    std::memset(&r, 0, sizeof r);
    r.ID = q.value(0).toInt();
    r.DeviceID = q.value(1).toInt();
    setField(r.Name, q.value(2).toString());
    setField(r.Address, q.value(3).toString());
    r.Port = q.value(4).toInt();
    setField(r.CloudID, q.value(5).toString());
    setField(r.MAC, q.value(6).toString());
    setField(r.UserName, q.value(7).toString());
    // A text that does not decipher, or gives more than kMaxPasswordBytes, leaves the password
    // empty; the rest of the record is still read.
    QByteArray plain;
    if (decipherFromHex(q.value(8).toString(), CCoreSettings::devicePasswordKey(), &plain)
        && plain.size() <= kMaxPasswordBytes)
        copyToField(r.Password, sizeof r.Password, plain);
    r.RecordChannel = q.value(9).toInt();
    setField(r.ChannelName, q.value(10).toString());
    r.StreamType = q.value(11).toInt();
    r.DeviceType = q.value(12).toInt();
    r.LoginType = q.value(13).toInt();
    r.VendorType = q.value(14).toInt();
    r.RecordLen = q.value(15).toInt();
    r.AlarmRecordLen = q.value(16).toInt();
}

// PeriodNum and the six periods of a day from a Time row (columns 4..22).
void readDay(const QSqlQuery& q, Kessa_CalendoDay& day)
{
    day.PeriodNum = q.value(4).toInt();
    // Each period takes three columns: period 0 is in 5, 6 and 7, period 5 in 20, 21 and 22.
    for (int n = 0; n < KESSA_CALENDO_PERIODS; ++n) {
        day.periods[n].RecordType = q.value(5 + 3 * n).toInt();
        day.periods[n].StartTime = q.value(6 + 3 * n).toInt();
        day.periods[n].EndTime = q.value(7 + 3 * n).toInt();
    }
}

// Binds the number of periods and then three values for each, 19 with six periods, in the order in
// which periodColumns() names them. Unused periods are bound too, as their columns may not be
// null.
void bindDay(QSqlQuery& q, const Kessa_CalendoDay& day)
{
    q.addBindValue(day.PeriodNum);
    for (const Kessa_CalendoPeriod& p : day.periods) {
        q.addBindValue(p.RecordType);
        q.addBindValue(p.StartTime);
        q.addBindValue(p.EndTime);
    }
}

// Lists the columns of a day with the suffix after each name, so that one list serves three
// statements. An empty suffix gives the names for INSERT, " = ?" gives "PeriodNum = ?,
// RecordType_0 = ?, StartTime_0 = ?" and so on for UPDATE, and a type gives the definitions for
// CREATE TABLE.
QString periodColumns(const char* suffix)
{
    QStringList columns{QStringLiteral("PeriodNum") + QLatin1String(suffix)};
    for (int n = 0; n < KESSA_CALENDO_PERIODS; ++n)
        for (const char* c : {"RecordType_", "StartTime_", "EndTime_"})
            columns << QLatin1String(c) + QString::number(n) + QLatin1String(suffix);
    return columns.join(QStringLiteral(", "));
}

} // namespace

CCalendoManager* CCalendoManager::Instance() { return g_instance.get(); }
void CCalendoManager::UnInstance() { g_instance.reset(); }
CCalendoManager* CCalendoManager::existingInstance() { return g_instance.existing(); }

CCalendoManager::CCalendoManager()
    : CUserDataStore(QStringLiteral("calendo"), QStringLiteral("calendo.db"))
{
    // Left to this constructor, since virtual calls made while the base is being built would not
    // reach the overrides of this class.
    reopen();
}

CCalendoManager::~CCalendoManager()
{
    // Holding the file's lock first keeps the usual order, as dropRows() takes the two map locks.
    QMutexLocker db(&m_dbLock);
    dropRows();
    closeFile();
}

// Empties the copies in memory and leaves the tables alone. The inner block releases the device
// lock before the time lock is taken, so the two are not held together.
void CCalendoManager::dropRows()
{
    {
        QMutexLocker locker(&m_deviceLock);
        m_devices.clear();
    }
    QMutexLocker locker(&m_timeLock);
    m_times.clear();
}

void CCalendoManager::openFailed()
{
    logLine(QStringLiteral("database calendo open failed, last error = %1").arg(lastOpenError()));
}

// Device 12, channel 3 gives "12:3", which the colon keeps apart from device 1, channel 23.
QString CCalendoManager::timeKey(int deviceId, int channel)
{
    return QStringLiteral("%1:%2").arg(deviceId).arg(channel);
}

// The result tells whether the account kind allows the tables, not whether a statement worked:
// with kind 0 it is true even when CREATE TABLE fails because the table is there.
bool CCalendoManager::createTable()
{
    QMutexLocker db(&m_dbLock);
    QStringList statements{
        QStringLiteral("CREATE TABLE Devices (ID INTEGER PRIMARY KEY AUTOINCREMENT, DeviceID INTEGER NOT NULL, "
                       "Name VARCHAR(64) NOT NULL, Address VARCHAR(64), Port INTEGER NOT NULL, CloudID VARCHAR(64), "
                       "MAC VARCHAR(32), UserName VARCHAR(64) NOT NULL, Password VARCHAR(64), "
                       "RecordChannel INTEGER NOT NULL, ChannelName VARCHAR(64), StreamType INTEGER, "
                       "DeviceType INTEGER, LoginType INTEGER NOT NULL, VendorType INTEGER, RecordLen INTEGER, "
                       "AlarmRecordLen INTEGER)"),
        QStringLiteral("CREATE TABLE Time (ID INTEGER PRIMARY KEY AUTOINCREMENT, DeviceID INTEGER NOT NULL, "
                       "Channel INTEGER NOT NULL, WeekDay INTEGER NOT NULL, %1)")
            .arg(periodColumns(" INTEGER NOT NULL")),
    };
    bool created = true;
    for (const QString& sql : statements) {
        // The plan belongs to local accounts only.
        if (storeAccountKind() != 0) {
            logLine(QStringLiteral("Create calendo table failed, account type is not Account_Local"));
            created = false;
            continue;
        }
        QSqlQuery query(connection());
        query.exec(sql);
    }
    return created;
}

// Copies the record into m_devices under its row ID. A known ID is overwritten in place, so the
// object stays where it is. The ID must be the one from the table, as later updates find the row
// by it.
void CCalendoManager::storeDevice(const Kessa_CalendoDeviceInfo& record)
{
    QMutexLocker locker(&m_deviceLock);
    auto& slot = m_devices[record.ID];
    if (slot)
        *slot = record;
    else
        slot = std::make_unique<Kessa_CalendoDeviceInfo>(record);
}

// Takes the record by value because the ID of a new row is written into it before it goes to
// memory. A record whose ID already has a row becomes an update.
int CCalendoManager::addDevice(Kessa_CalendoDeviceInfo record)
{
    QMutexLocker db(&m_dbLock);
    QSqlQuery lookup(connection());
    lookup.prepare(QStringLiteral("SELECT ID FROM Devices WHERE ID = ?"));
    lookup.addBindValue(record.ID);
    if (!lookup.exec()) {
        logLine(QStringLiteral("database insert device failed, select* from devices"));
        debugError(lookup);
        return 0;
    }
    // updateDevice() locks m_dbLock again on this thread, so that lock has to be recursive.
    if (lookup.next())
        return updateDevice(record);

    QSqlQuery insert(connection());
    insert.prepare(QStringLiteral("INSERT INTO Devices (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(QLatin1String(kDeviceColumns)));
    bindDevice(insert, record);
    const bool inserted = insert.exec();
    logLine(QStringLiteral("database insert device, result = %1").arg(inserted ? 1 : 0));
    if (!inserted) {
        debugError(insert);
        return 0;
    }
    // The table hands out the ID, so it is read back by device and channel to serve as the key in
    // m_devices.
    QSqlQuery id(connection());
    id.prepare(QStringLiteral("SELECT ID FROM Devices WHERE DeviceID = ? AND RecordChannel = ?"));
    id.addBindValue(record.DeviceID);
    id.addBindValue(record.RecordChannel);
    if (!id.exec()) {
        logLine(QStringLiteral("database insert device failed, select* from devices, device name = %1 ,deviceid=%2 ,channel=%3")
                    .arg(getField(record.Name)).arg(record.DeviceID).arg(record.RecordChannel));
        // The row is written by now, so this still counts as success; the record reaches memory
        // with the next readAllDevices().
        return 1;
    }
    if (id.next()) {
        record.ID = id.value(0).toInt();
        storeDevice(record);
    }
    return 1;
}

// Writes the row first and the copy in memory second, so after a failed statement m_devices still
// holds the old values.
int CCalendoManager::updateDevice(const Kessa_CalendoDeviceInfo& record)
{
    QMutexLocker db(&m_dbLock);
    QSqlQuery update(connection());
    update.prepare(QStringLiteral("UPDATE Devices SET DeviceID = ?, Name = ?, Address = ?, Port = ?, CloudID = ?, MAC = ?, "
                                  "UserName = ?, Password = ?, RecordChannel = ?, ChannelName = ?, StreamType = ?, "
                                  "DeviceType = ?, LoginType = ?, VendorType = ?, RecordLen = ?, AlarmRecordLen = ? "
                                  "WHERE ID = ?"));
    bindDevice(update, record);
    // The ID belongs to the WHERE at the end of the statement, so it is bound after the 16
    // columns.
    update.addBindValue(record.ID);
    if (!update.exec()) {
        debugError(update);
        logLine(QStringLiteral("database insert device failed, select* from devices"));
        return 0;
    }
    storeDevice(record);
    return 1;
}

// The buffer must have room for KESSA_CALENDO_SLOTS records, the limit of the loop. Returns how
// many were copied.
int CCalendoManager::getAllDevices(Kessa_CalendoDeviceInfo* buffer, int)
{
    if (!buffer)
        return 0;
    QMutexLocker locker(&m_deviceLock);
    int count = 0;
    for (const auto& entry : m_devices) {
        if (count == kMaxSlots)
            break;
        // A record without a positive device number is passed over and uses up no place in the
        // buffer.
        if (entry.second->DeviceID > 0)
            buffer[count++] = *entry.second;
    }
    return count;
}

// FromDatabase asks the table, where a failed query counts as "not there"; another source searches
// the copy in memory.
bool CCalendoManager::hasDevice(int deviceId, int source)
{
    if (source == FromDatabase) {
        QMutexLocker db(&m_dbLock);
        QSqlQuery query(connection());
        query.prepare(QStringLiteral("SELECT ID FROM Devices WHERE DeviceID = ?"));
        query.addBindValue(deviceId);
        return query.exec() && query.next();
    }
    QMutexLocker locker(&m_deviceLock);
    for (const auto& entry : m_devices)
        if (entry.second->DeviceID == deviceId)
            return true;
    return false;
}

// The slot is the row ID in Devices. 0 stands for no such channel and, when the table is asked,
// also for a failed query.
int CCalendoManager::getSlot(int deviceId, int channel, int source)
{
    if (source == FromDatabase) {
        QMutexLocker db(&m_dbLock);
        QSqlQuery query(connection());
        query.prepare(QStringLiteral("SELECT ID FROM Devices WHERE DeviceID = ? AND RecordChannel = ?"));
        query.addBindValue(deviceId);
        query.addBindValue(channel);
        return query.exec() && query.next() ? query.value(0).toInt() : 0;
    }
    QMutexLocker locker(&m_deviceLock);
    for (const auto& entry : m_devices)
        if (entry.second->DeviceID == deviceId && entry.second->RecordChannel == channel)
            return entry.second->ID;
    return 0;
}

// Reduces the stored number to 0 or 1: 2 gives 1, while 0 and negative numbers give 0. An unknown
// channel gives 0 too, so the result does not tell whether the channel exists.
int CCalendoManager::getStreamType(int deviceId, int channel)
{
    QMutexLocker locker(&m_deviceLock);
    int stream = 0;
    for (const auto& entry : m_devices)
        if (entry.second->DeviceID == deviceId && entry.second->RecordChannel == channel)
            stream = entry.second->StreamType > 0 ? 1 : 0;
    return stream;
}

// Writes one row per weekday, updating the row that is there or inserting a new one. A day that
// fails sets the result to 0, but the other days are still written and nothing is rolled back.
// m_times is not changed; readAllTimes() brings the new periods into memory.
int CCalendoManager::addTime(const Kessa_CalendoTimeInfo& record)
{
    QMutexLocker db(&m_dbLock);
    int result = 1;
    for (int d = 0; d < KESSA_CALENDO_DAYS; ++d) {
        QSqlQuery lookup(connection());
        lookup.prepare(QStringLiteral("SELECT ID FROM Time WHERE DeviceID = ? AND Channel = ? AND WeekDay = ?"));
        lookup.addBindValue(record.DeviceID);
        lookup.addBindValue(record.Channel);
        lookup.addBindValue(d);
        const bool looked = lookup.exec();
        if (!looked)
            debugError(lookup);
        if (looked && lookup.next()) {
            QSqlQuery update(connection());
            update.prepare(QStringLiteral("UPDATE Time SET %1 WHERE DeviceID = ? AND Channel = ? AND WeekDay = ?")
                               .arg(periodColumns(" = ?")));
            // The day's values fill the SET part, so they are bound before the three keys of the
            // WHERE.
            bindDay(update, record.days[d]);
            update.addBindValue(record.DeviceID);
            update.addBindValue(record.Channel);
            update.addBindValue(d);
            if (!update.exec()) {
                debugError(update);
                logLine(QStringLiteral("database insert Time, result = "));
                result = 0;
            }
            continue;
        }
        QSqlQuery insert(connection());
        // The second argument adds one ", ?" for each column of periodColumns(): with six periods
        // that is 19, and with the three keys 22 question marks in all.
        insert.prepare(QStringLiteral("INSERT INTO Time (DeviceID, Channel, WeekDay, %1) VALUES (?, ?, ?%2)")
                           .arg(periodColumns(""), QStringLiteral(", ?").repeated(1 + 3 * KESSA_CALENDO_PERIODS)));
        insert.addBindValue(record.DeviceID);
        insert.addBindValue(record.Channel);
        insert.addBindValue(d);
        bindDay(insert, record.days[d]);
        const bool inserted = insert.exec();
        logLine(QStringLiteral("database insert device, result = %1").arg(inserted ? 1 : 0));
        if (!inserted)
            result = 0;
    }
    return result;
}

// Removing a channel without rows also returns 1, since only a failed statement gives 0. m_times
// is not touched here.
int CCalendoManager::removeTime(int deviceId, int channel)
{
    QMutexLocker db(&m_dbLock);
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("DELETE FROM Time WHERE DeviceID = ? AND Channel = ?"));
    query.addBindValue(deviceId);
    query.addBindValue(channel);
    if (!query.exec()) {
        debugError(query);
        return 0;
    }
    return 1;
}

int CCalendoManager::getTime(Kessa_CalendoTimeInfo* out, int deviceId, int channel, int source)
{
    if (!out)
        return 0;
    // The copy holds all days at once, so *out is replaced as a whole; for an unknown channel it
    // is left as it was.
    if (source == FromMemory) {
        QMutexLocker locker(&m_timeLock);
        auto it = m_times.find(timeKey(deviceId, channel));
        if (it == m_times.end())
            return 0;
        *out = *it->second;
        return 1;
    }
    QMutexLocker db(&m_dbLock);
    int result = 0;
    // From the table only days that have a row are written. The others keep what the caller passed
    // in, so a caller that needs them empty has to clear *out first.
    for (int d = 0; d < KESSA_CALENDO_DAYS; ++d) {
        QSqlQuery query(connection());
        query.prepare(QStringLiteral("SELECT * FROM Time WHERE DeviceID = ? AND Channel = ? AND WeekDay = ?"));
        query.addBindValue(deviceId);
        query.addBindValue(channel);
        query.addBindValue(d);
        if (!query.exec()) {
            result = 0;
            continue;
        }
        if (query.next()) {
            out->DeviceID = deviceId;
            out->Channel = channel;
            readDay(query, out->days[d]);
            result = 1;
        }
    }
    return result;
}

// Loads for client kinds 0 and 1 only. An empty table still returns 1, unlike in readAllTimes().
int CCalendoManager::readAllDevices()
{
    const int kind = storeClientKind();
    if (kind != 0 && kind != 1)
        return 0;
    QMutexLocker db(&m_dbLock);
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM Devices"))) {
        logLine(QStringLiteral("database insert device failed, select* from devices"));
        return 0;
    }
    int read = 0;
    // The limit is tested before next(), so no row is fetched that would not be kept.
    while (read < kMaxSlots && query.next()) {
        Kessa_CalendoDeviceInfo record;
        readDevice(query, record);
        // Rows are merged into m_devices by ID; entries whose row is gone stay until dropRows().
        storeDevice(record);
        ++read;
    }
    return 1;
}

int CCalendoManager::readAllTimes()
{
    QMutexLocker db(&m_dbLock);
    // Held over the whole loop, so a reader of m_times waits until the rows are in.
    QMutexLocker locker(&m_timeLock);
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM Time")))
        return 0;
    int used = 0;
    while (query.next()) {
        const int deviceId = query.value(1).toInt();
        const int channel = query.value(2).toInt();
        const int day = query.value(3).toInt();
        // The weekday is the index into days, so a row with a number outside the array is skipped
        // before a record is made for it.
        if (day < 0 || day >= KESSA_CALENDO_DAYS)
            continue;
        // The rows of a channel, one per weekday, gather in one record. The first one creates it
        // zeroed, so days without a row have no periods.
        auto& slot = m_times[timeKey(deviceId, channel)];
        if (!slot) {
            slot = std::make_unique<Kessa_CalendoTimeInfo>();
            std::memset(slot.get(), 0, sizeof *slot);
        }
        slot->DeviceID = deviceId;
        slot->Channel = channel;
        readDay(query, slot->days[day]);
        ++used;
    }
    // A table without a usable row gives 0, the same as a failed query.
    return used > 0 ? 1 : 0;
}

} // namespace kessa
