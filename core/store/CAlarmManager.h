// The client alarm settings of each device channel: "alarmSetting.db" in the
// data folder (table Alarm, seven rows per channel, Type 0..6), mirrored in
// CAlarmSettingMap.
#ifndef KESSA_CALARMMANAGER_H
#define KESSA_CALARMMANAGER_H

#include "KessaCppRecords.h"
#include "store/CUserDataStore.h"
#include "store/StoreContext.h"

#include <mutex>

namespace kessa {

class CAlarmManager : public CUserDataStore
{
    Q_OBJECT
public:
    static CAlarmManager* Instance();
    static void UnInstance();
    static CAlarmManager* existingInstance();

    bool createTable();
    // Fills CAlarmSettingMap from the table; 1 read, 0 the query failed.
    int readAllAlarmSettings();
    // Inserts the seven rows of the record's channel; 1 when all succeeded.
    int addAlarmSetting(const Kessa_AlarmSettingInfo& record);
    // Rewrites the seven rows of the record's channel, inserting those that
    // are missing; 1 when all succeeded.
    int updateAlarmSetting(const Kessa_AlarmSettingInfo& record);
    // The table's lock. Whoever changes the map and the table together takes
    // it before CAlarmSettingMap's: the load and a folder switch hold it
    // while they fill or empty the map.
    std::recursive_mutex& tableLock() const { return m_dbLock; }

private:
    CAlarmManager();
    ~CAlarmManager() override;
    friend class CStoreInstance<CAlarmManager>;

    std::recursive_mutex& storeLock() const override { return m_dbLock; }
    // The map outlives the store, but its rows are those of the file left.
    void dropRows() override;
    void createTables() override { createTable(); }

    mutable std::recursive_mutex m_dbLock;
};

} // namespace kessa

#endif
