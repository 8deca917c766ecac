/*
 * Reads and writes one table row per device channel and alarm kind, and fills CAlarmSettingMap
 * from those rows. The add and update calls change the table only, so their caller has to change
 * the map itself or load again. The methods that run queries hold m_dbLock from start to end, and
 * the load takes the map's lock after it; taking the two the other way round could deadlock. Sound
 * file names are local 8-bit text in the records and QString on the way to the table.
 */
#include "store/CAlarmManager.h"

#include "store/CAlarmSettingMap.h"

#include <QMutexLocker>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace kessa {

namespace {
CStoreInstance<CAlarmManager> g_instance;

QString soundFileText(const Kessa_AlarmSettingEntry& e)
{
    return QString::fromLocal8Bit(e.SoundFile.data(), int(e.SoundFile.size()));
}
}

CAlarmManager* CAlarmManager::Instance() { return g_instance.get(); }
void CAlarmManager::UnInstance() { g_instance.reset(); }
CAlarmManager* CAlarmManager::existingInstance() { return g_instance.existing(); }

CAlarmManager::CAlarmManager()
    : CUserDataStore(QStringLiteral("alarmSetting"), QStringLiteral("alarmSetting.db"))
{
    // Called from this constructor and not the base's, where a virtual call would not yet reach
    // this class's createTables() and dropRows().
    reopen();
}

CAlarmManager::~CAlarmManager()
{
    // Waits for a query still running on another thread before the file is closed.
    QMutexLocker db(&m_dbLock);
    closeFile();
}

bool CAlarmManager::createTable()
{
    QMutexLocker db(&m_dbLock);
    QSqlQuery query(connection());
    // The statement's result is not looked at: on a file that already has the table it fails and
    // leaves the rows as they are.
    query.exec(QStringLiteral("CREATE TABLE Alarm (ID INTEGER PRIMARY KEY AUTOINCREMENT, DevID INTEGER NOT NULL, "
                              "Channel INTEGER NOT NULL, Type INTEGER NOT NULL, Enable INTEGER NOT NULL, "
                              "Sound INTEGER NOT NULL, SoundFile VARCHAR(256) NOT NULL, MaxWnd INTEGER NOT NULL)"));
    return true;
}

int CAlarmManager::readAllAlarmSettings()
{
    QMutexLocker db(&m_dbLock);
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM Alarm")))
        return 0;
    CAlarmSettingMap* map = CAlarmSettingMap::Instance();
    // Held over the whole loop, so no thread that takes this lock sees a half-loaded map.
    // findOrCreate() locks it again, which a recursive mutex allows.
    QMutexLocker locker(&map->mutex());
    while (query.next()) {
        // Columns are read by position, in the order of CREATE TABLE with ID as 0, so a new column
        // belongs at the end.
        Kessa_AlarmSettingInfo* record = map->findOrCreate(query.value(1).toInt(), query.value(2).toInt());
        const int type = query.value(3).toInt();
        // The type is the index into entries, so a number outside the array is skipped; the
        // channel's record exists by then all the same.
        if (type < 0 || type >= Kessa_AlarmSettingInfo::kEntries)
            continue;
        Kessa_AlarmSettingEntry& e = record->entries[type];
        e.Enable = query.value(4).toInt() != 0 ? 1 : 0;
        e.Sound = query.value(5).toInt() != 0 ? 1 : 0;
        e.SoundFile = query.value(6).toString().toLocal8Bit().toStdString();
        e.MaxWnd = query.value(7).toInt() != 0 ? 1 : 0;
    }
    return 1;
}

int CAlarmManager::addAlarmSetting(const Kessa_AlarmSettingInfo& record)
{
    QMutexLocker db(&m_dbLock);
    int result = 1;
    // Each kind is a statement of its own: a failed one turns the result to 0, and the others are
    // still tried.
    for (int k = 0; k < Kessa_AlarmSettingInfo::kEntries; ++k) {
        const Kessa_AlarmSettingEntry& e = record.entries[k];
        QSqlQuery query(connection());
        query.prepare(QStringLiteral("INSERT INTO Alarm (DevID, Channel, Type, Enable, Sound, SoundFile, MaxWnd) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?)"));
        query.addBindValue(record.deviceId);
        query.addBindValue(record.channel);
        query.addBindValue(k);
        query.addBindValue(int(e.Enable));
        query.addBindValue(int(e.Sound));
        query.addBindValue(soundFileText(e));
        query.addBindValue(int(e.MaxWnd));
        if (!query.exec())
            result = 0;
    }
    return result;
}

int CAlarmManager::updateAlarmSetting(const Kessa_AlarmSettingInfo& record)
{
    QMutexLocker db(&m_dbLock);
    int result = 1;
    for (int k = 0; k < Kessa_AlarmSettingInfo::kEntries; ++k) {
        const Kessa_AlarmSettingEntry& e = record.entries[k];
        QSqlQuery query(connection());
        query.prepare(QStringLiteral("UPDATE Alarm SET Enable = ?, Sound = ?, SoundFile = ?, MaxWnd = ? "
                                     "WHERE DevID = ? AND Channel = ? AND Type = ?"));
        // Values go in the order of the question marks: the three keys come last here but first in
        // the insert below.
        query.addBindValue(int(e.Enable));
        query.addBindValue(int(e.Sound));
        query.addBindValue(soundFileText(e));
        query.addBindValue(int(e.MaxWnd));
        query.addBindValue(record.deviceId);
        query.addBindValue(record.channel);
        query.addBindValue(k);
        if (!query.exec()) {
            result = 0;
            continue;
        }
        // With rows for types 0 to 5 only, the pass for type 6 affects 0 rows and goes on to the
        // insert.
        if (query.numRowsAffected() > 0)
            continue;
        // No row of this kind yet: an update that wrote nothing is no success.
        QSqlQuery insert(connection());
        insert.prepare(QStringLiteral("INSERT INTO Alarm (DevID, Channel, Type, Enable, Sound, SoundFile, MaxWnd) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"));
        insert.addBindValue(record.deviceId);
        insert.addBindValue(record.channel);
        insert.addBindValue(k);
        insert.addBindValue(int(e.Enable));
        insert.addBindValue(int(e.Sound));
        insert.addBindValue(soundFileText(e));
        insert.addBindValue(int(e.MaxWnd));
        if (!insert.exec())
            result = 0;
    }
    return result;
}

void CAlarmManager::dropRows()
{
    CAlarmSettingMap::Instance()->clear();
}

} // namespace kessa
