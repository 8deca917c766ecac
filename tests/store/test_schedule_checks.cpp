// The window-schedule and record-plan checks, as tables of local times
// around a day boundary and a week boundary.
#include "store/CRecordSettingManager.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kessa;

namespace {

// 2024-06-07 is a Friday, 06-08 a Saturday, 06-09 a Sunday, 06-10 a Monday.
QDateTime at(int day, int h, int m, int s)
{
    // QDateTime without a time zone argument means local time, which is what the schedules are
    // compared with.
    return QDateTime(QDate(2024, 6, day), QTime(h, m, s));
}

// Begin and end are seconds since local midnight, so 28800 is 08:00. The day string must have at
// least seven characters, Monday first.
Kessa_WindowRecordSchedule window(int begin, int end, bool everyDay, const char* days /* "MTWTFSS" of 0/1 */)
{
    Kessa_WindowRecordSchedule w;
    std::memset(&w, 0, sizeof w);
    w.Wnd = 3;
    w.Enable = 1;
    w.DaysOfWeek = 1;
    w.Begin = begin;
    w.End = end;
    w.bDaysWeek = everyDay ? 1 : 0;
    // The order must match the string: first character Monday, last character Sunday. The loop
    // below writes 0 or 1 through these pointers into the local record.
    uint8_t* flags[] = {&w.bMon, &w.bTue, &w.bWedn, &w.bThur, &w.bFri, &w.bSat, &w.bSun};
    for (int i = 0; i < 7; ++i)
        *flags[i] = days[i] == '1';
    return w;
}

// All periods start with type 0, which records nothing, so a plan is idle until setPeriod fills
// one in. Device 12 and channel 1 come back as "12:1" in the calls the fake recorder notes.
Kessa_CalendoTimeInfo plan()
{
    Kessa_CalendoTimeInfo p;
    std::memset(&p, 0, sizeof p);
    p.DeviceID = 12;
    p.Channel = 1;
    return p;
}

// Day 0 is Sunday and day 6 Saturday, unlike the Monday-first string of window(). PeriodNum is
// left as it is.
void setPeriod(Kessa_CalendoTimeInfo& p, int day, int n, int type, int start, int end)
{
    p.days[day].periods[n] = Kessa_CalendoPeriod{type, start, end};
}

// Notes starts and stops of channels and windows in one list, so a test can compare their order
// across both kinds. The folder's bytes are kept as they arrive, which makes its encoding part of
// the comparison.
struct FakeRecorder : IScheduleRecorder
{
    std::vector<std::string> calls;
    void startChannelRecord(int32_t d, int32_t c, const QByteArray& f) override
    {
        calls.push_back("startChannel " + std::to_string(d) + ":" + std::to_string(c) + " " + f.toStdString());
    }
    void stopChannelRecord(int32_t d, int32_t c) override
    {
        calls.push_back("stopChannel " + std::to_string(d) + ":" + std::to_string(c));
    }
    void startWindowRecord(int32_t w, const QByteArray& f) override
    {
        calls.push_back("startWindow " + std::to_string(w) + " " + f.toStdString());
    }
    void stopWindowRecord(int32_t w) override { calls.push_back("stopWindow " + std::to_string(w)); }
};

} // namespace

// The tables below stand on these weekdays. Qt counts Monday as 1 and Sunday as 7, while a plan
// keeps Sunday in day 0; Friday and Saturday are 5 and 6 in both.
TEST(ScheduleChecks, CalendarAssumptions)
{
    EXPECT_EQ(QDate(2024, 6, 7).dayOfWeek(), Qt::Friday);
    EXPECT_EQ(QDate(2024, 6, 9).dayOfWeek(), Qt::Sunday);
}

TEST(ScheduleChecks, WindowSchedule)
{
    struct Case { const char* what; Kessa_WindowRecordSchedule w; QDateTime now; bool records; };
    // 08:00 to 18:00 with both ends included: 64800 records, 64801 does not. All seven day flags
    // are clear, so only the every-day flag lets it record.
    const Kessa_WindowRecordSchedule office = window(28800, 64800, true, "0000000");
    // An end below the begin matches no time at all: 23:00 is 82800 and lies past the end 7200,
    // and 01:00 is 3600 and lies before the begin 79200.
    const Kessa_WindowRecordSchedule night = window(79200, 7200, true, "0000000");  // 22:00 to 02:00
    // Begin and end both 0 stand for the whole day, not for one second. The day flags still apply,
    // so it stops when Friday turns into Saturday.
    const Kessa_WindowRecordSchedule allDay = window(0, 0, false, "1111100");
    // 86399 is the last second of a day; because the end is included, this covers all of Saturday.
    const Kessa_WindowRecordSchedule late = window(0, 86399, false, "0000010");     // Saturdays
    Kessa_WindowRecordSchedule disabled = office;
    disabled.Enable = 0;
    const Case cases[] = {
        {"office start", office, at(7, 8, 0, 0), true},
        {"office before start", office, at(7, 7, 59, 59), false},
        {"office end included", office, at(7, 18, 0, 0), true},
        {"office after end", office, at(7, 18, 0, 1), false},
        {"disabled", disabled, at(7, 12, 0, 0), false},
        {"every day beats clear flags", office, at(9, 12, 0, 0), true},
        {"no wrap over midnight, late", night, at(7, 23, 0, 0), false},
        {"no wrap over midnight, early", night, at(8, 1, 0, 0), false},
        {"all day on a weekday", allDay, at(7, 23, 59, 59), true},
        {"all day ends with the week days", allDay, at(8, 0, 0, 0), false},
        {"saturday last second", late, at(8, 23, 59, 59), true},
        {"week boundary: sunday not set", late, at(9, 0, 0, 0), false},
        {"friday before saturday", late, at(7, 23, 59, 59), false},
        {"saturday first second", late, at(8, 0, 0, 0), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRecordSettingManager::windowRecordsAt(c.w, c.now), c.records) << c.what;

    // Sunday is decided by bSun.
    EXPECT_TRUE(CRecordSettingManager::windowRecordsAt(window(0, 86399, false, "0000001"), at(9, 10, 0, 0)));
    // The counterpart of the line above: every flag but Sunday's is set, and Sunday is still
    // refused.
    EXPECT_FALSE(CRecordSettingManager::windowRecordsAt(window(0, 86399, false, "1111110"), at(9, 10, 0, 0)));
    EXPECT_TRUE(CRecordSettingManager::windowRecordsAt(window(0, 86399, false, "1000000"), at(10, 0, 0, 0)));
}

TEST(ScheduleChecks, PlanPeriods)
{
    // Same hours as the window schedule, but a plan period excludes its end: 17:59:59 records and
    // 18:00:00 does not.
    Kessa_CalendoTimeInfo office = plan();
    for (int d = 0; d < 7; ++d)
        setPeriod(office, d, 0, CALENDO_RECORD_NORMAL, 28800, 64800);

    // Since the end is excluded, a period up to 86399 covers 00:00:00 to 23:59:58 and leaves out
    // the last second.
    Kessa_CalendoTimeInfo sundayOnly = plan();           // day 0 is Sunday
    setPeriod(sundayOnly, 0, 0, CALENDO_RECORD_ALARM, 0, 86399);

    // 72000 is 20:00, so Saturday 23:00, second 82800, lies inside. One second past midnight
    // belongs to day 0, which has no period here.
    Kessa_CalendoTimeInfo saturdayEvening = plan();
    setPeriod(saturdayEvening, 6, 0, CALENDO_RECORD_MOTION, 72000, 86399);

    // At 01:30, second 5400, the third period matches although PeriodNum is 2. At 00:30, second
    // 1800, only the type 0 period covers the time, and that does not record.
    Kessa_CalendoTimeInfo thirdPeriod = plan();
    thirdPeriod.days[5].PeriodNum = 2;                    // the count is not read
    setPeriod(thirdPeriod, 5, 0, 0, 0, 86399);            // unused period
    setPeriod(thirdPeriod, 5, 2, CALENDO_RECORD_NORMAL, 3600, 7200);

    // Only Friday has this period. Friday 23:00 fails because the end lies below the begin, and
    // Saturday 01:00 looks at day 6, into which Friday's period is not carried.
    Kessa_CalendoTimeInfo inverted = plan();
    setPeriod(inverted, 5, 0, CALENDO_RECORD_NORMAL, 79200, 7200);

    struct Case { const char* what; const Kessa_CalendoTimeInfo* p; QDateTime now; bool records; };
    const Case cases[] = {
        {"start included", &office, at(7, 8, 0, 0), true},
        {"last second before end", &office, at(7, 17, 59, 59), true},
        {"end excluded", &office, at(7, 18, 0, 0), false},
        {"sunday uses the first day", &sundayOnly, at(9, 0, 0, 0), true},
        {"week boundary: saturday is day 6", &sundayOnly, at(8, 23, 59, 59), false},
        {"monday after sunday", &sundayOnly, at(10, 0, 0, 0), false},
        {"the whole-day period leaves the last second", &sundayOnly, at(9, 23, 59, 59), false},
        {"saturday evening", &saturdayEvening, at(8, 23, 0, 0), true},
        {"day boundary into sunday", &saturdayEvening, at(9, 0, 0, 1), false},
        {"third period beyond the count", &thirdPeriod, at(7, 1, 30, 0), true},
        {"unused period type 0", &thirdPeriod, at(7, 0, 30, 0), false},
        {"no wrap over midnight", &inverted, at(7, 23, 0, 0), false},
        {"no wrap, morning", &inverted, at(8, 1, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRecordSettingManager::calendoRecordsAt(*c.p, c.now), c.records) << c.what;
}

// The checks read the injected clock and send one start or stop each.
TEST(ScheduleChecks, ChecksUseClockAndRecorder)
{
    // The manager is a shared instance, so the clock, the recorder and the folder set here are put
    // back at the end of the test. The checks use EXPECT, not ASSERT, so a failed one does not
    // skip that.
    CRecordSettingManager* m = CRecordSettingManager::Instance();
    FakeRecorder recorder;
    QDateTime now = at(7, 17, 59, 59);
    // The lambda refers to the local variable, so assigning to it moves the manager's clock
    // between checks.
    m->setClock([&now] { return now; });
    m->setRecorder(&recorder);
    m->recordFolder = QStringLiteral("/rec/Ä");

    Kessa_CalendoTimeInfo p = plan();
    setPeriod(p, 5, 0, CALENDO_RECORD_NORMAL, 28800, 64800);
    CWindowScheduleEntry* entry = m->scheduleEntry(3, true);
    {
        // The entry's own lock is held just for this write and released before the checks, which
        // run under the manager's lock.
        QMutexLocker locker(&entry->lock);
        entry->schedule = window(28800, 64800, false, "0000100");
    }
    {
        QMutexLocker locker(&m->lock());
        EXPECT_TRUE(m->checkCalendoTime(p));
        EXPECT_TRUE(m->checkWindowSchedule(*entry));
        // At exactly 18:00 the two rules part: the plan excludes its end and stops, the window
        // schedule includes it and is started again.
        now = at(7, 18, 0, 0);
        EXPECT_FALSE(m->checkCalendoTime(p));
        EXPECT_TRUE(m->checkWindowSchedule(*entry));
        now = at(7, 18, 0, 1);
        EXPECT_FALSE(m->checkWindowSchedule(*entry));
    }
    // Five checks give five calls. A start is sent on each check that finds the time inside, not
    // only when the state changes, so startWindow appears twice.
    const std::vector<std::string> expected = {
        "startChannel 12:1 /rec/Ä", "startWindow 3 /rec/Ä", "stopChannel 12:1",
        "startWindow 3 /rec/Ä", "stopWindow 3",
    };
    EXPECT_EQ(recorder.calls, expected);

    // The recorder and the time variable are locals of this test, so the manager must let go of
    // both before they are destroyed.
    m->setRecorder(nullptr);
    m->setClock({});
    m->recordFolder.clear();
}

TEST(ScheduleChecks, ScheduleEntriesAndUpdate)
{
    CRecordSettingManager* m = CRecordSettingManager::Instance();
    // Needs a window number for which no earlier test in the process has made an entry. With false
    // the lookup creates nothing and gives null.
    EXPECT_EQ(m->scheduleEntry(40, false), nullptr);
    CWindowScheduleEntry* entry = m->scheduleEntry(40, true);
    ASSERT_NE(entry, nullptr);
    // Asking again with true gives the same entry, not a second one.
    EXPECT_EQ(m->scheduleEntry(40, true), entry);
    // A new entry: disabled, all day flags set, the whole day.
    EXPECT_EQ(entry->schedule.Enable, 0);
    EXPECT_EQ(entry->schedule.DaysOfWeek, 1);
    EXPECT_EQ(entry->schedule.Begin, 0);
    EXPECT_EQ(entry->schedule.End, 86399);
    EXPECT_EQ(entry->schedule.bDaysWeek, 1);
    EXPECT_EQ(entry->schedule.bSun, 1);

    std::vector<int> written;
    // Takes the place of the Plan write: it notes the window number and reports success, so the
    // update can be checked without a database.
    m->setPlanWriter([&written](const Kessa_WindowRecordSchedule& s) {
        written.push_back(s.Wnd);
        return true;
    });
    Kessa_WindowRecordSchedule given = window(100, 200, false, "0100000");
    // window() fills in number 3, so the number has to be changed to that of the entry.
    given.Wnd = 40;
    EXPECT_TRUE(updateWindowRecordSchedule(entry, given));
    EXPECT_EQ(entry->schedule.Begin, 100);
    EXPECT_EQ(entry->schedule.bTue, 1);
    EXPECT_EQ(entry->schedule.bMon, 0);
    EXPECT_EQ(written, std::vector<int>{40});

    // A failing Plan write is reported; the memory copy is already updated.
    m->setPlanWriter([](const Kessa_WindowRecordSchedule&) { return false; });
    given.End = 300;
    // The result is that of the writer, so false here does not mean that the entry kept its old
    // times.
    EXPECT_FALSE(updateWindowRecordSchedule(entry, given));
    EXPECT_EQ(entry->schedule.End, 300);
    m->setPlanWriter({});
}

TEST(ScheduleChecks, RecordPlanSettings)
{
    QTemporaryDir app;
    ASSERT_TRUE(QDir(app.path()).mkpath(QStringLiteral("data/users/op")));
    CRecordSettingManager* m = CRecordSettingManager::Instance();
    {
        // The block matters: QSettings writes its pending values when it is destroyed, so the file
        // is complete before it is loaded.
        QSettings s(app.path() + QStringLiteral("/data/users/op/config.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("Calendo/DiskNo"), QStringLiteral("/mnt/a,,/mnt/b"));
        s.setValue(QStringLiteral("Calendo/FilePacketTime"), 15);
    }
    // The main program reads nothing.
    m->loadCalendoSettings(0, app.path(), QStringLiteral("op"));
    EXPECT_EQ(m->planFileLength, 60);
    EXPECT_TRUE(m->planDisks.empty());

    m->loadCalendoSettings(1, app.path(), QStringLiteral("op"));
    EXPECT_EQ(m->planFileLength, 15);
    // The file sets only the disks and the file length, so this value and the next two are
    // defaults.
    EXPECT_EQ(m->planReserveSpace, 5);
    EXPECT_TRUE(m->planOverwrite);
    EXPECT_EQ(m->alarmRecordDelay, 10);
    // An empty entry names no disk: it would read as a full one.
    EXPECT_EQ(m->planDisks, (std::list<std::string>{"/mnt/a", "/mnt/b"}));

    // A file length below a minute takes the default: nothing is cut every pass.
    {
        // Opens the same file again and changes one key; the disks stay as they were.
        QSettings s(app.path() + QStringLiteral("/data/users/op/config.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("Calendo/FilePacketTime"), 0);
    }
    m->loadCalendoSettings(1, app.path(), QStringLiteral("op"));
    EXPECT_EQ(m->planFileLength, 60);

    // A missing key gives no disk (not an empty name that reads as full).
    m->loadCalendoSettings(1, app.path(), QStringLiteral("nobody"));
    // The load replaces the list from the run before instead of keeping its two disks.
    EXPECT_TRUE(m->planDisks.empty());
    EXPECT_EQ(m->planFileLength, 60);
}
