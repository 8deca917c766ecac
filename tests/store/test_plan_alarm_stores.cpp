// The record-plan store, the alarm settings store and the loader hooks, on a
// logged-in operator's data folder.
#include "../store/StoreTestEnv.h"

#include "store/CAlarmManager.h"
#include "store/CAlarmSettingMap.h"
#include "store/CCalendoManager.h"
#include "store/CTourInfoManager.h"
#include "store/CViewProjectInfoManager.h"

#include <QFile>

using namespace kessa;
using storetest::scalar;

namespace {

// Drives the record-plan and alarm-setting stores through the data centre and compares results,
// memory and the operator's SQLite files. The builder functions make zeroed records with
// recognisable values, and the fixture reads and changes the files over connections of its own.
// Such a change is visible to FromDatabase queries at once, but to FromMemory queries only after a
// load, so tests call a read function or log in again first. The last test switches between
// operators to show that each login replaces what the stores hold in memory.
Kessa_CalendoDeviceInfo slot(int id, int deviceId, int channel, const char* password = "secret")
{
    Kessa_CalendoDeviceInfo r;
    std::memset(&r, 0, sizeof r);
    r.ID = id;
    r.DeviceID = deviceId;
    r.RecordChannel = channel;
    std::snprintf(r.Name, sizeof r.Name, "dev %d", deviceId);
    std::strncpy(r.Password, password, sizeof r.Password - 1);
    std::strncpy(r.UserName, "admin", sizeof r.UserName - 1);
    r.StreamType = channel % 2;
    r.RecordLen = 10;
    r.AlarmRecordLen = 60;
    return r;
}

// Zeroing the whole record also clears any padding, which the memcmp in the round-trip test relies
// on. Each day starts at its index times 100, so day 3 starts at 300 and swapped days would show.
// Period 5 is filled although PeriodNum is 1, to show that all the periods are stored.
Kessa_CalendoTimeInfo week(int deviceId, int channel)
{
    Kessa_CalendoTimeInfo t;
    std::memset(&t, 0, sizeof t);
    t.DeviceID = deviceId;
    t.Channel = channel;
    for (int d = 0; d < KESSA_CALENDO_DAYS; ++d) {
        t.days[d].PeriodNum = 1;
        t.days[d].periods[0] = Kessa_CalendoPeriod{CALENDO_RECORD_NORMAL, d * 100, 86399};
        t.days[d].periods[5] = Kessa_CalendoPeriod{CALENDO_RECORD_ALARM, 1, 2};
    }
    return t;
}

class PlanAlarmStores : public storetest::StoreTest
{
protected:
    QString db(const char* file) const { return userFolder("op") + QLatin1Char('/') + QLatin1String(file); }
    int count(const char* file, const char* sql) const { return scalar(db(file), QLatin1String(sql)).toInt(); }
    void exec(const char* file, const char* sql) const
    {
        {
            // Query and connection live in an inner block, because Qt requires both to be gone
            // before removeDatabase is called for the name. That also frees the name for the next
            // call.
            QSqlDatabase side = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("exec"));
            side.setDatabaseName(db(file));
            ASSERT_TRUE(side.open());
            QSqlQuery q(side);
            // ASSERT_TRUE leaves only the function it stands in, which therefore has to return
            // void.
            ASSERT_TRUE(q.exec(QLatin1String(sql))) << sql;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("exec"));
    }
};

} // namespace

TEST_F(PlanAlarmStores, PlanSlotsSaveListAndClear)
{
    login("op");
    Kessa_CalendoDeviceInfo all[KESSA_CALENDO_SLOTS];
    EXPECT_EQ(dc()->getAllCalendoDevices(all, 0), 0);
    // The page saves all 36 slots, unused ones with -1.
    for (int id = 1; id <= KESSA_CALENDO_SLOTS; ++id)
        ASSERT_EQ(dc()->addCalendoDevice(id <= 3 ? slot(id, 10 + id, id - 1) : slot(id, -1, -1)), 1);
    EXPECT_EQ(count("calendo.db", "SELECT COUNT(*) FROM Devices"), 36);
    // Together with the 36 rows this shows that the slot number given by the page is used as the
    // row ID.
    EXPECT_EQ(count("calendo.db", "SELECT MAX(ID) FROM Devices"), 36);
    const QString hex = scalar(db("calendo.db"), QStringLiteral("SELECT Password FROM Devices WHERE ID = 2")).toString();
    EXPECT_NE(hex, QStringLiteral("secret"));

    // Saving again only updates; clearing slot 3 keeps its row.
    for (int id = 1; id <= KESSA_CALENDO_SLOTS; ++id)
        ASSERT_EQ(dc()->addCalendoDevice(id <= 2 ? slot(id, 10 + id, id - 1) : slot(id, -1, -1)), 1);
    EXPECT_EQ(count("calendo.db", "SELECT COUNT(*) FROM Devices"), 36);
    // Saving an unchanged slot again must leave the same enciphered text in the row.
    EXPECT_EQ(scalar(db("calendo.db"), QStringLiteral("SELECT Password FROM Devices WHERE ID = 2")).toString(), hex);

    // The list skips slots without a device, so it gives 2 entries although the table keeps 36
    // rows.
    ASSERT_EQ(dc()->getAllCalendoDevices(all, 0), 2);
    EXPECT_EQ(all[0].ID, 1);
    EXPECT_EQ(all[1].DeviceID, 12);
    EXPECT_STREQ(all[1].Password, "secret");
    // The window is the slot number: device 12 on channel 1 was saved in slot 2. A result of 0
    // means that no slot records that channel.
    EXPECT_EQ(dc()->getCalendoWindow(12, 1, CCalendoManager::FromMemory), 2);
    EXPECT_EQ(dc()->getCalendoWindow(12, 1, CCalendoManager::FromDatabase), 2);
    EXPECT_EQ(dc()->getCalendoWindow(13, 2, CCalendoManager::FromMemory), 0);  // cleared
    EXPECT_EQ(dc()->getCalendoWindow(99, 0, CCalendoManager::FromDatabase), 0);
    EXPECT_TRUE(dc()->isCalendoChannel(11, CCalendoManager::FromDatabase));
    EXPECT_FALSE(dc()->isCalendoChannel(13, CCalendoManager::FromMemory));
    // The stream comes from the slot, which was built with channel % 2: 1 for channel 1 and 0 for
    // channel 0.
    EXPECT_EQ(dc()->getCalendoStream(12, 1), 1);
    EXPECT_EQ(dc()->getCalendoStream(11, 0), 0);

    // A reload reads the clear-text password back; at most 36 rows are read.
    for (int i = 0; i < 6; ++i)
        exec("calendo.db", "INSERT INTO Devices (DeviceID, Name, Port, UserName, RecordChannel, LoginType) "
                           "VALUES (50, 'x', 1, 'u', 0, 0)");
    // Gives all 42 rows a device, so the limit on rows read is the only thing that can hold the
    // list at 36. The array passed in has no room for more.
    exec("calendo.db", "UPDATE Devices SET DeviceID = ID + 100, RecordChannel = 0");
    // The rows were changed behind the store's back, so memory has to be loaded again before the
    // list can show them.
    CCalendoManager::Instance()->readAllDevices();
    EXPECT_EQ(dc()->getAllCalendoDevices(all, 0), 36);
    EXPECT_EQ(all[35].ID, 36);
    EXPECT_STREQ(all[0].Password, "secret");
}

TEST_F(PlanAlarmStores, PlanTimesPerWeekDay)
{
    login("op");
    const Kessa_CalendoTimeInfo plan = week(5, 1);
    ASSERT_EQ(dc()->addCalendoTime(plan), 1);
    ASSERT_EQ(dc()->addCalendoTime(plan), 1);  // updates, no second set of rows
    EXPECT_EQ(count("calendo.db", "SELECT COUNT(*) FROM Time WHERE DeviceID = 5 AND Channel = 1"), 7);

    Kessa_CalendoTimeInfo back;
    // Cleared for the same reason as in week: memcmp compares padding bytes too.
    std::memset(&back, 0, sizeof back);
    ASSERT_EQ(dc()->getCalendoTime(&back, 5, 1, CCalendoManager::FromDatabase), 1);
    EXPECT_EQ(std::memcmp(&back, &plan, sizeof plan), 0);

    // Only the days that have a row are written.
    exec("calendo.db", "DELETE FROM Time WHERE WeekDay IN (0, 2, 4, 6)");
    Kessa_CalendoTimeInfo partial;
    // The fill pattern marks untouched memory. An int made of four 0x5A bytes reads 0x5A5A5A5A, so
    // days 0 and 6, whose rows were deleted, must still show that value, while day 1 is
    // overwritten with its start of 100.
    std::memset(&partial, 0x5A, sizeof partial);
    ASSERT_EQ(dc()->getCalendoTime(&partial, 5, 1, CCalendoManager::FromDatabase), 1);
    EXPECT_EQ(partial.days[1].periods[0].StartTime, 100);
    EXPECT_EQ(partial.days[0].PeriodNum, 0x5A5A5A5A);
    EXPECT_EQ(partial.days[6].periods[5].EndTime, 0x5A5A5A5A);

    // The in-memory copy after a load; a WeekDay outside 0-6 is skipped.
    exec("calendo.db", "INSERT INTO Time SELECT NULL, DeviceID, Channel, 7, PeriodNum, RecordType_0, StartTime_0, "
                       "EndTime_0, RecordType_1, StartTime_1, EndTime_1, RecordType_2, StartTime_2, EndTime_2, "
                       "RecordType_3, StartTime_3, EndTime_3, RecordType_4, StartTime_4, EndTime_4, RecordType_5, "
                       "StartTime_5, EndTime_5 FROM Time WHERE WeekDay = 1");
    // The row with WeekDay 7 has no place in days, whose last index is 6, so the load must pass
    // over it and still succeed.
    ASSERT_EQ(CCalendoManager::Instance()->readAllTimes(), 1);
    Kessa_CalendoTimeInfo memory;
    std::memset(&memory, 0, sizeof memory);
    ASSERT_EQ(dc()->getCalendoTime(&memory, 5, 1, CCalendoManager::FromMemory), 1);
    EXPECT_EQ(memory.days[3].periods[0].StartTime, 300);
    EXPECT_EQ(memory.days[0].periods[0].RecordType, 0);
    EXPECT_EQ(dc()->getCalendoTime(&memory, 5, 2, CCalendoManager::FromMemory), 0);

    ASSERT_EQ(dc()->removeCalendoTime(5, 1), 1);
    EXPECT_EQ(dc()->getCalendoTime(&back, 5, 1, CCalendoManager::FromDatabase), 0);
}

// Every change that fails at its statement says so.
TEST_F(PlanAlarmStores, PlanFailureResults)
{
    login("op");
    ASSERT_EQ(dc()->addCalendoDevice(slot(1, 7, 0)), 1);
    // Without the Time table, saving and removing plan times both fail. The trigger is narrower:
    // the slot's row can still be found, but its UPDATE is refused.
    exec("calendo.db", "DROP TABLE Time");
    exec("calendo.db", "CREATE TRIGGER refuse BEFORE UPDATE ON Devices BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_EQ(dc()->addCalendoTime(week(7, 0)), 0);
    EXPECT_EQ(dc()->removeCalendoTime(7, 0), 0);
    EXPECT_EQ(dc()->addCalendoDevice(slot(1, 8, 0)), 0);                    // update refused
    EXPECT_EQ(CCalendoManager::Instance()->updateDevice(slot(1, 8, 0)), 0);
    // Slot 1 still belongs to device 7 in memory. Had memory been changed before the statement
    // ran, it would now name device 8, which the table never accepted.
    EXPECT_EQ(dc()->getCalendoWindow(7, 0, CCalendoManager::FromMemory), 1);  // memory unchanged
    exec("calendo.db", "DROP TABLE Devices");
    EXPECT_EQ(dc()->addCalendoDevice(slot(2, 9, 0)), 0);                    // lookup fails
}

TEST_F(PlanAlarmStores, PlanTablesOnlyForLocalAccounts)
{
    login("cloudy", 1);
    EXPECT_EQ(dc()->addCalendoDevice(slot(1, 7, 0)), 0);
    Kessa_CalendoDeviceInfo all[KESSA_CALENDO_SLOTS];
    EXPECT_EQ(dc()->getAllCalendoDevices(all, 0), 0);
    // sqlite_master lists everything defined in a database, so zero means that no table was
    // created for this kind of account.
    EXPECT_EQ(scalar(userFolder("cloudy", 1) + QStringLiteral("/calendo.db"),
                     QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toInt(), 0);
}

TEST_F(PlanAlarmStores, AlarmSettingsSetReloadAndPartialTable)
{
    login("op");
    CAlarmSettingMap* map = CAlarmSettingMap::Instance();
    // As the setting export does: create the record and its rows, then set.
    bool created = false;
    // The pointer refers to the map's own record, which is why later steps can check the map
    // through stored.
    Kessa_AlarmSettingInfo* stored = map->findOrCreate(401, 3, &created);
    ASSERT_TRUE(created);
    ASSERT_EQ(CAlarmManager::Instance()->addAlarmSetting(*stored), 1);
    Kessa_AlarmSettingInfo given;
    given.deviceId = 401;
    given.channel = 3;
    // The values differ by kind, so entries written to the wrong place would show: Enable
    // alternates, and only kind 6 has MaxWnd set. The file name holds a UTF-8 letter outside ASCII
    // to check that the text survives storing.
    for (int k = 0; k < 7; ++k) {
        given.entries[k].Enable = k % 2;
        given.entries[k].Sound = 0;
        given.entries[k].MaxWnd = k == 6;
        given.entries[k].SoundFile = "/sounds/Alarm-\xC3\xA4" + std::to_string(k) + ".wav";
    }
    ASSERT_EQ(dc()->setAlarmSetting(stored, given), 1);
    EXPECT_EQ(stored->entries[3].SoundFile, given.entries[3].SoundFile);
    EXPECT_EQ(count("alarmSetting.db", "SELECT COUNT(*) FROM Alarm WHERE DevID = 401 AND Channel = 3"), 7);
    // 0 + 1 + 2 + 3 + 4 + 5 + 6 = 21, which fits one row for each kind.
    EXPECT_EQ(count("alarmSetting.db", "SELECT SUM(Type) FROM Alarm WHERE DevID = 401"), 21);

    // A partial table: only Type 2 of a channel, plus a row of no kind.
    exec("alarmSetting.db", "INSERT INTO Alarm (DevID, Channel, Type, Enable, Sound, SoundFile, MaxWnd) "
                            "VALUES (402, 0, 2, 5, 0, 'two.wav', 1), (402, 0, 9, 1, 1, 'x', 1)");
    // Channels from 100 up never meet another device's.
    exec("alarmSetting.db", "INSERT INTO Alarm (DevID, Channel, Type, Enable, Sound, SoundFile, MaxWnd) "
                            "VALUES (403, 100, 0, 1, 1, 'a', 0), (404, 0, 0, 0, 0, 'b', 0)");
    // Changed in memory alone, so the reload below has to bring the stored name back.
    stored->entries[3].SoundFile = "changed in memory";
    ASSERT_EQ(CAlarmManager::Instance()->readAllAlarmSettings(), 1);

    // A load must reuse the existing record, because pointers handed out earlier, such as stored,
    // remain in use.
    EXPECT_EQ(map->find(401, 3), stored);  // updated in place
    EXPECT_EQ(stored->entries[3].SoundFile, given.entries[3].SoundFile);
    EXPECT_EQ(stored->entries[6].MaxWnd, 1);
    const Kessa_AlarmSettingInfo* partial = map->find(402, 0);
    ASSERT_NE(partial, nullptr);
    // The row holds 5; any non-zero value is expected to be read as 1.
    EXPECT_EQ(partial->entries[2].Enable, 1);
    EXPECT_EQ(partial->entries[2].Sound, 0);
    EXPECT_EQ(partial->entries[2].MaxWnd, 1);
    EXPECT_EQ(partial->entries[2].SoundFile, "two.wav");
    // Kinds without a row get defaults: sound on, not enabled, and Type equal to their index. The
    // row with Type 9 matches none of the seven entries and must not disturb them.
    for (int k : {0, 1, 3, 4, 5, 6}) {
        EXPECT_EQ(partial->entries[k].Sound, 1) << k;
        EXPECT_EQ(partial->entries[k].Enable, 0) << k;
        EXPECT_EQ(partial->entries[k].Type, k);
    }
    ASSERT_NE(map->find(403, 100), nullptr);
    ASSERT_NE(map->find(404, 0), nullptr);
    // A key computed as device times 100 plus channel would give 40400 for both, since 403 * 100 +
    // 100 equals 404 * 100 + 0, and the two records would be merged.
    EXPECT_NE(map->find(403, 100), map->find(404, 0));
    EXPECT_EQ(map->find(403, 100)->entries[0].SoundFile, "a");
    EXPECT_EQ(map->find(404, 0)->entries[0].SoundFile, "b");
}

// The loader fills every companion store of the operator and follows a user switch.
TEST_F(PlanAlarmStores, LoaderLoadsAndFollowsTheOperator)
{
    login("op");
    // Written by hand after op has logged in, so its content can appear only once op logs in
    // again.
    QFile xml(userFolder("op") + QStringLiteral("/alarmlink.xml"));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write("<AlarmLink><AlarmDevice DevID=\"1\" Channel=\"0\" ChannelType=\"0\"/></AlarmLink>");
    xml.close();
    Kessa_ProjectInfo tour;
    std::memset(&tour, 0, sizeof tour);
    ASSERT_EQ(dc()->appendTourProject(tour), 1);
    Kessa_ViewProjectInfo view;
    std::memset(&view, 0, sizeof view);
    std::strcpy(view.Name, "v");
    ASSERT_EQ(dc()->addViewProject(view), 1);
    ASSERT_EQ(dc()->addCalendoDevice(slot(1, 3, 0)), 1);

    // Nothing was stored for this operator, so anything still found here would be left over from
    // op.
    login("other");
    EXPECT_EQ(dc()->getTourProjectsCount(), 0);
    EXPECT_EQ(dc()->getFirstViewProject(), nullptr);
    EXPECT_EQ(dc()->alarmLinkConfig().deviceCount(), 0u);
    EXPECT_EQ(dc()->getCalendoWindow(3, 0, CCalendoManager::FromMemory), 0);

    // Going back must load op's data from the files again, including the alarm link file that was
    // not there at the first login.
    login("op");
    EXPECT_EQ(dc()->getTourProjectsCount(), 1);
    ASSERT_NE(dc()->findViewProjectByName("v"), nullptr);
    EXPECT_EQ(dc()->alarmLinkConfig().deviceCount(), 1u);
    EXPECT_EQ(dc()->getCalendoWindow(3, 0, CCalendoManager::FromMemory), 1);

    login("other");  // who has no alarmlink.xml
    EXPECT_EQ(dc()->alarmLinkConfig().deviceCount(), 0u) << "the previous operator's alarm links";
}
