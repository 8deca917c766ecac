// The local recording settings, the per-window recording schedules and the
// two checks that decide, once per scheduling pass, whether a record-plan
// channel or a window records now. A process-wide object that is never
// deleted.
#ifndef KESSA_CRECORDSETTINGMANAGER_H
#define KESSA_CRECORDSETTINGMANAGER_H

#include "KessaCalendoRecords.h"

#include <QMutexLocker>
#include <QByteArray>
#include <QDateTime>
#include <mutex>
#include <QString>

#include <mutex>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace kessa {

// Where the checks send their decisions: the live-view handle, which posts
// the start and stop requests and returns at once.
class IScheduleRecorder
{
public:
    virtual ~IScheduleRecorder() = default;
    virtual void startChannelRecord(int32_t deviceId, int32_t channel, const QByteArray& folder) = 0;
    virtual void stopChannelRecord(int32_t deviceId, int32_t channel) = 0;
    virtual void startWindowRecord(int32_t window, const QByteArray& folder) = 0;
    virtual void stopWindowRecord(int32_t window) = 0;
};

// One window's schedule with its own lock, so the GUI can change one
// schedule while the schedule thread checks another.
struct CWindowScheduleEntry
{
    CWindowScheduleEntry();
    Kessa_WindowRecordSchedule schedule;
    std::mutex lock;
};

class CRecordSettingManager
{
public:
    using Clock = std::function<QDateTime()>;
    // Maps a recording thread's pause to the one it takes (tests shorten them).
    using Pause = std::function<std::chrono::milliseconds(std::chrono::milliseconds)>;
    // Rewrites a window's Plan row of the local record index.
    using PlanWriter = std::function<bool(const Kessa_WindowRecordSchedule&)>;

    static CRecordSettingManager* Instance();

    // The checks read local time from this clock (the system clock unless
    // replaced); an empty function restores the system clock.
    void setClock(Clock clock);
    QDateTime now() const;
    // The pauses between the passes of the disk, schedule and record
    // threads; an empty function keeps their own lengths. Read at each pause.
    void setPause(Pause pause);
    std::chrono::milliseconds pause(std::chrono::milliseconds normal) const;

    void setRecorder(IScheduleRecorder* recorder) { m_recorder = recorder; }
    void setPlanWriter(PlanWriter writer);
    // False when no writer is set or the write fails.
    bool writePlan(const Kessa_WindowRecordSchedule& schedule);

    // Starts or stops the channel's recording by its weekly plan; true when
    // it records now. The caller holds lock().
    bool checkCalendoTime(const Kessa_CalendoTimeInfo& plan);
    // Starts or stops the window's recording by its schedule, under the
    // entry's own lock; true when it records now.
    bool checkWindowSchedule(CWindowScheduleEntry& entry);

    // The decisions alone, for a given local time.
    static bool calendoRecordsAt(const Kessa_CalendoTimeInfo& plan, const QDateTime& local);
    static bool windowRecordsAt(const Kessa_WindowRecordSchedule& schedule, const QDateTime& local);

    // The record-plan program's disk settings from the operator's
    // "config.ini" below the application folder; nothing unless the client
    // kind is 1. Takes lock() to store them: the caller must not hold it.
    void loadCalendoSettings(int clientKind, const QString& applicationFolder, const QString& userName);
    // The same for the logged-in operator of this process.
    void loadCalendoSettings();

    // The schedule entry of a window; created with the initial values when
    // create is set. Entries live as long as this object.
    CWindowScheduleEntry* scheduleEntry(int32_t window, bool create);
    template <typename Visit>
    void forEachSchedule(Visit visit)
    {
        for (auto& entry : m_schedules)
            visit(*entry.second);
    }

    std::mutex& lock() { return m_lock; }

    // An operator switch: every window schedule goes back to its initial
    // (disabled) values and the record folder is withdrawn until the next
    // operator's disk round; the next operator's schedules come with their load.
    void forgetOperator();

    // Local recording settings ("Record/").
    int32_t reserveSpace = 5000;        // MB
    int32_t packageTime = 30;          // minutes, as the settings file's default
    bool overwrite = false;
    std::list<std::string> recordDisks;
    std::atomic<bool> folderReady{false};
    QString recordFolder;

    // Record-plan program settings ("Calendo/"), read only in that program.
    int32_t planReserveSpace = 5;       // GB
    int32_t planFileLength = 60;
    bool planOverwrite = true;
    int32_t alarmRecordDelay = 10;
    std::list<std::string> planDisks;

private:
    CRecordSettingManager() = default;
    QByteArray recordFolderBytes() const;

    std::mutex m_lock;
    std::map<int32_t, std::unique_ptr<CWindowScheduleEntry>> m_schedules;
    mutable std::mutex m_hookLock;  // guards the clock, the pauses and the plan writer
    Clock m_clock;
    Pause m_pause;
    PlanWriter m_planWriter;
    std::atomic<IScheduleRecorder*> m_recorder{nullptr};
};

// Copies the given schedule into the stored entry under its lock, then
// rewrites the window's Plan row; false when that write fails.
bool updateWindowRecordSchedule(CWindowScheduleEntry* stored, const Kessa_WindowRecordSchedule& given);

} // namespace kessa

#endif
