/*
 * Decides from a weekly plan or a window's schedule whether a channel or window records at a given
 * local time, and hands the decision to the recorder as a start or stop request. The two checks
 * take the time from a replaceable clock, leave the decision to static functions that need no
 * state, and then call the recorder if one is set. Separate locks cover the settings with the
 * schedule map, the hooks, and each schedule entry. Where the settings lock and an entry's lock
 * are both needed, the settings lock is taken first.
 */
#include "store/CRecordSettingManager.h"

#include "api/CDataCenter.h"
#include "store/CCoreSettings.h"
#include "store/CoreHelpers.h"

#include <QMutexLocker>

#include <cstring>

namespace kessa {

namespace {

int secondOfDay(const QDateTime& local)
{
    // The result runs from 0 to 86399; 13:05:09 gives 46800 + 300 + 9 = 47109.
    const QTime t = local.time();
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

// Sunday 0, Monday 1 .. Saturday 6: the day records of a weekly plan.
int planDayIndex(const QDateTime& local)
{
    // Qt counts Monday 1 to Sunday 7, so the remainder changes only Sunday: 7 % 7 = 0.
    return local.date().dayOfWeek() % 7;
}

bool windowDayAllowed(const Kessa_WindowRecordSchedule& s, const QDateTime& local)
{
    // A set bDaysWeek means every day and overrides the single day flags.
    if (s.bDaysWeek)
        return true;
    switch (local.date().dayOfWeek()) {
    case Qt::Monday: return s.bMon;
    case Qt::Tuesday: return s.bTue;
    case Qt::Wednesday: return s.bWedn;
    case Qt::Thursday: return s.bThur;
    case Qt::Friday: return s.bFri;
    case Qt::Saturday: return s.bSat;
    default: return s.bSun;
    }
}

} // namespace

CWindowScheduleEntry::CWindowScheduleEntry()
{
    // Enable stays 0 from the memset, so a new entry does not record until an enabled schedule is
    // stored, although its day flags and its span up to 23:59:59 match any time.
    std::memset(&schedule, 0, sizeof schedule);
    schedule.DaysOfWeek = 1;
    schedule.End = 86399;
    schedule.bDaysWeek = 1;
    schedule.bMon = schedule.bTue = schedule.bWedn = schedule.bThur = 1;
    schedule.bFri = schedule.bSat = schedule.bSun = 1;
}

CRecordSettingManager* CRecordSettingManager::Instance()
{
    // A local static is initialised once even when threads race here.
    static CRecordSettingManager* instance = new CRecordSettingManager;
    return instance;
}

void CRecordSettingManager::setClock(Clock clock)
{
    QMutexLocker locker(&m_hookLock);
    m_clock = std::move(clock);
}

void CRecordSettingManager::setPause(Pause pause)
{
    QMutexLocker locker(&m_hookLock);
    m_pause = std::move(pause);
}

std::chrono::milliseconds CRecordSettingManager::pause(std::chrono::milliseconds normal) const
{
    QMutexLocker locker(&m_hookLock);
    // The hook runs with m_hookLock held and that mutex is not recursive, so a hook must not call
    // back into the functions that take it.
    return m_pause ? m_pause(normal) : normal;
}

QDateTime CRecordSettingManager::now() const
{
    QMutexLocker locker(&m_hookLock);
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void CRecordSettingManager::setPlanWriter(PlanWriter writer)
{
    QMutexLocker locker(&m_hookLock);
    m_planWriter = std::move(writer);
}

bool CRecordSettingManager::writePlan(const Kessa_WindowRecordSchedule& schedule)
{
    // The writer is copied out and called without m_hookLock, so a slow write does not hold up
    // threads that ask for the time or a pause.
    PlanWriter writer;
    {
        QMutexLocker locker(&m_hookLock);
        writer = m_planWriter;
    }
    return writer && writer(schedule);
}

QByteArray CRecordSettingManager::recordFolderBytes() const
{
    return recordFolder.toLocal8Bit();
}

bool CRecordSettingManager::calendoRecordsAt(const Kessa_CalendoTimeInfo& plan, const QDateTime& local)
{
    const int s = secondOfDay(local);
    // All six periods count, whatever the day's period count says; there is
    // no wrap over midnight.
    for (const Kessa_CalendoPeriod& p : plan.days[planDayIndex(local)].periods)
        if (p.RecordType != 0 && p.StartTime <= s && s < p.EndTime)
            return true;
    return false;
}

bool CRecordSettingManager::windowRecordsAt(const Kessa_WindowRecordSchedule& schedule, const QDateTime& local)
{
    if (!schedule.Enable || !windowDayAllowed(schedule, local))
        return false;
    // Tested before the span, because 0 to 0 would otherwise match only the first second of the
    // day.
    if (schedule.Begin == 0 && schedule.End == 0)
        return true;  // all day
    const int s = secondOfDay(local);
    // End itself still records, unlike a plan period's EndTime: with End 64800 the second 18:00:00
    // is inside. A Begin above End matches nothing.
    return schedule.Begin <= s && s <= schedule.End;
}

bool CRecordSettingManager::checkCalendoTime(const Kessa_CalendoTimeInfo& plan)
{
    const bool record = calendoRecordsAt(plan, now());
    // Loaded once, so the pointer tested is the pointer called even if setRecorder replaces it
    // meanwhile.
    if (IScheduleRecorder* recorder = m_recorder.load()) {
        if (record)
            recorder->startChannelRecord(plan.DeviceID, plan.Channel, recordFolderBytes());
        else
            recorder->stopChannelRecord(plan.DeviceID, plan.Channel);
    }
    return record;
}

bool CRecordSettingManager::checkWindowSchedule(CWindowScheduleEntry& entry)
{
    // The time is read before the entry is locked, so the hook lock is never taken inside an
    // entry's lock.
    const QDateTime local = now();
    QMutexLocker locker(&entry.lock);
    const bool record = windowRecordsAt(entry.schedule, local);
    if (IScheduleRecorder* recorder = m_recorder.load()) {
        if (record)
            recorder->startWindowRecord(entry.schedule.Wnd, recordFolderBytes());
        else
            recorder->stopWindowRecord(entry.schedule.Wnd);
    }
    return record;
}

void CRecordSettingManager::loadCalendoSettings(int clientKind, const QString& applicationFolder,
                                                const QString& userName)
{
    if (clientKind != 1)
        return;
    auto settings = CCoreSettings::open(applicationFolder + QStringLiteral("/data/users/") + userName);
    const int32_t reserve = settings->value(QStringLiteral("Calendo/DiskReserveSpace"), 5).toInt();
    int32_t fileLength = settings->value(QStringLiteral("Calendo/FilePacketTime"), 60).toInt();
    // Text that is not a number also arrives here, as toInt gives 0 for it.
    if (fileLength < 1)
        fileLength = 60;   // below a minute every pass would cut a file
    const bool overwriteOld = settings->value(QStringLiteral("Calendo/OverWrite"), true).toBool();
    const int32_t delay = settings->value(QStringLiteral("Calendo/AlarmRecordDelayTime"), 10).toInt();
    std::list<std::string> disks;
    const QString diskText = settings->value(QStringLiteral("Calendo/DiskNo"), QString()).toString();
    // An empty entry names no disk (an empty key is no disk at all, not a
    // full one).
    for (const QString& disk : diskText.split(QLatin1Char(','), Qt::SkipEmptyParts))
        disks.push_back(disk.toLocal8Bit().toStdString());
    // The threads read these under the settings lock; the file is read without it.
    std::lock_guard<std::mutex> lock(m_lock);
    planReserveSpace = reserve;
    planFileLength = fileLength;
    planOverwrite = overwriteOld;
    alarmRecordDelay = delay;
    planDisks = std::move(disks);
}

void CRecordSettingManager::loadCalendoSettings()
{
    CDataCenter* center = CDataCenter::Instance();
    const Kessa_UserInfo user = center->getUserInfo();
    loadCalendoSettings(center->getClientKind(), CCoreSettings::applicationFolder(),
                        fieldText(user.Name, sizeof user.Name));
}

void CRecordSettingManager::forgetOperator()
{
    std::lock_guard<std::mutex> lock(m_lock);
    const CWindowScheduleEntry initial;
    // Entries are reset in place, not erased, because pointers handed out by scheduleEntry must
    // stay valid. The window number is put back since the initial schedule carries 0.
    for (auto& [window, entry] : m_schedules) {
        QMutexLocker locker(&entry->lock);
        entry->schedule = initial.schedule;
        entry->schedule.Wnd = window;
    }
    folderReady = false;
    recordFolder.clear();
}

CWindowScheduleEntry* CRecordSettingManager::scheduleEntry(int32_t window, bool create)
{
    // Takes no lock itself, so the caller has to keep other threads from changing the map
    // meanwhile, as readAllPlans does with lock().
    auto it = m_schedules.find(window);
    if (it != m_schedules.end())
        return it->second.get();
    if (!create)
        return nullptr;
    auto& slot = m_schedules[window];
    slot = std::make_unique<CWindowScheduleEntry>();
    return slot.get();
}

bool updateWindowRecordSchedule(CWindowScheduleEntry* stored, const Kessa_WindowRecordSchedule& given)
{
    if (!stored)
        return false;
    {
        // The entry's lock ends before the plan is written, so a check of this window does not
        // wait for the write. A failed write leaves the new schedule in memory.
        QMutexLocker locker(&stored->lock);
        stored->schedule = given;
        stored->schedule.Padding = 0;
    }
    return CRecordSettingManager::Instance()->writePlan(given);
}

} // namespace kessa
