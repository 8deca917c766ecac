/*
 * Runs local recording on threads of its own beside the message thread. startRecordThread starts
 * only the disk thread; its rounds choose a folder, publish it with folderReady in
 * CRecordSettingManager and start the schedule thread and, if needed, a recycle run. The schedule
 * passes read that folder and flag and let the settings manager check each plan. m_threadLock
 * guards the thread handles and the sleep, m_roundLock the state kept between disk rounds, and the
 * settings lock what both threads share. stopRecordThread joins these threads, so it must not be
 * called from one of them.
 */
#include "engine/CRecordMdl.h"
#include "api/KessaLog.h"

#include "KessaEvents.h"
#include "KessaRecordFileRecords.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/CMonitorHandle.h"
#include "api/CPlayWindowInfo.h"
#include "engine/CLogicMdl.h"
#include "engine/DiskSpace.h"
#include "store/CCalendoManager.h"
#include "store/CDeviceInfoManager.h"
#include "store/CRecordSettingManager.h"
#include "store/CStorageManager.h"

#include <cstring>
#include <list>
#include <utility>
#include <vector>

namespace kessa {

namespace {

constexpr int kRecordOnlyClient = 1;
constexpr int kRecordRight = 9;
constexpr int kNotifyDiskFull = LOT_Notify_Unnamed12;
constexpr int64_t kLowMarginMb = 1024;
constexpr int kLiveWindows = 256;

bool recordOnly() { return CDataCenter::Instance()->getClientKind() == kRecordOnlyClient; }

// Every recording ends, manual ones too: a full disk takes no more bytes.
// The live-view module stops them itself, whatever the windows' flags say
// (a stream file's report clears a window's manual flag on its way).
void stopEveryRecording(CProcessBase* parent)
{
    // The router is asked first. When the parent is no router or it returns false, the monitor
    // handle does the work, and only if one exists already.
    if (CLogicMdl* router = dynamic_cast<CLogicMdl*>(parent))
        if (router->StopEveryRecording())
            return;
    CMonitorHandle* handle = CMonitorHandle::Existing();
    if (!handle)
        return;
    handle->stopAllRecord();
    for (int i = 0; i < kLiveWindows; ++i) {
        CPlayWindowInfo* w = CMessageBroker::Instance()->getWindow(i);
        if (w && w->manualRecording())
            handle->stopManualRecord(w);
    }
}

} // namespace

CRecordMdl::CRecordMdl(CProcessBase* parent)
    : CProcessBase(parent, false)
{
}

CRecordMdl::~CRecordMdl()
{
    // Destroying a std::thread that is still joinable ends the program, and the threads use this
    // object's members, so they are joined first.
    stopRecordThread();
}

void CRecordMdl::startRecordThread()
{
    std::lock_guard<std::mutex> lock(m_threadLock);
    if (!m_recordStop && m_diskThread.joinable())
        return;
    if (m_diskThread.joinable())
        m_diskThread.join();
    m_recordStop = false;
    m_diskThread = std::thread([this] { diskLoop(); });
}

void CRecordMdl::stopRecordThread()
{
    {
        // Set under the lock, so sleepFor cannot test the flag, miss this change and then sleep
        // through the notify.
        std::lock_guard<std::mutex> lock(m_threadLock);
        m_recordStop = true;
    }
    m_wake.notify_all();
    std::thread disk, schedule, recycle;
    {
        // The handles are moved out and joined without the lock, since the disk thread needs
        // m_threadLock in sleepFor and when it starts a thread; a join under it would deadlock.
        std::lock_guard<std::mutex> lock(m_threadLock);
        disk.swap(m_diskThread);
        schedule.swap(m_scheduleThread);
    }
    if (disk.joinable())
        disk.join();
    {
        // The disk thread may have started the others until it ended.
        std::lock_guard<std::mutex> lock(m_threadLock);
        if (!schedule.joinable())
            schedule.swap(m_scheduleThread);
        recycle.swap(m_recycleThread);
    }
    if (schedule.joinable())
        schedule.join();
    if (recycle.joinable())
        recycle.join();
    m_scheduleRunning = false;
    m_recycleRunning = false;
}

bool CRecordMdl::sleepFor(std::chrono::milliseconds time)
{
    time = CRecordSettingManager::Instance()->pause(time);
    std::unique_lock<std::mutex> lock(m_threadLock);
    // wait_for returns the predicate, true once the module stops, hence the negation. With the
    // stop already set it returns at once.
    return !m_wake.wait_for(lock, time, [this] { return m_recordStop.load(); });
}

void CRecordMdl::indexLeftRecordings()
{
    CStorageManager* store = CStorageManager::existingInstance();
    if (!recordOnly() || !store)
        return;
    CRecordSettingManager* settings = CRecordSettingManager::Instance();
    settings->loadCalendoSettings();
    std::list<std::string> disks;
    {
        std::lock_guard<std::mutex> lock(settings->lock());
        disks = settings->planDisks;
    }
    std::vector<Kessa_CalendoDeviceInfo> planSlots(36);
    const int n = CCalendoManager::Instance()->getAllDevices(planSlots.data(), 0);
    auto owner = [&](int window, int* device, int* channel, int* vendor) {
        for (int i = 0; i < n; ++i) {
            const Kessa_CalendoDeviceInfo& s = planSlots[size_t(i)];
            // Windows count from 0 and slot IDs from 1: window 4 belongs to the slot with ID 5.
            // Channel 0 is valid, a negative one is not. Without a match the outputs stay
            // untouched.
            if (s.ID == window + 1 && s.DeviceID > 0 && s.RecordChannel >= 0) {
                *device = s.DeviceID;
                *channel = s.RecordChannel;
                *vendor = s.VendorType;
                return true;
            }
        }
        return false;
    };
    for (std::string root : disks) {
        // "/data//" becomes "/data", the same root diskRound makes, so the scan looks where
        // recordings were written.
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        const QString folder = QString::fromLocal8Bit(root + "/Records/RecordFiles");
        store->indexLeftFiles(folder, LOCAL_RECORD_PLAN, owner);
        store->indexLeftFiles(folder + QStringLiteral("/Motion"), LOCAL_RECORD_MOTION, owner);
        store->indexLeftFiles(folder + QStringLiteral("/Alarm"), LOCAL_RECORD_ALARM, owner);
    }
}

void CRecordMdl::diskLoop()
{
    {
        // Each run reports its disks once.
        std::lock_guard<std::mutex> round(m_roundLock);
        m_diskState = -1;
    }
    // Before this run records anything: whatever lies unindexed was left.
    indexLeftRecordings();
    while (!m_recordStop) {
        diskRound();
        // With no disk configured there is little to watch: the next round is asked for after 5
        // seconds instead of 1.
        const bool noDisks = [] {
            CRecordSettingManager* s = CRecordSettingManager::Instance();
            std::lock_guard<std::mutex> lock(s->lock());
            return (recordOnly() ? s->planDisks : s->recordDisks).empty();
        }();
        if (!sleepFor(std::chrono::milliseconds(noDisks ? 5000 : 1000)))
            break;
    }
}

void CRecordMdl::diskRound()
{
    std::lock_guard<std::mutex> round(m_roundLock);
    CRecordSettingManager* settings = CRecordSettingManager::Instance();
    const bool plan = recordOnly();
    if (plan)
        settings->loadCalendoSettings();
    bool stopAll = false, diskFull = false, recycle = false, startSchedule = false;
    int state = KESSA_RECORD_DISK_NONE;
    int64_t best = 0;
    {
        std::lock_guard<std::mutex> lock(settings->lock());
        const std::list<std::string> disks = plan ? settings->planDisks : settings->recordDisks;
        // Margins are in megabytes, so the plan reserve is multiplied by 1,024: 10 becomes 10,240.
        // The other reserve is used as it is.
        const int64_t reserve = plan ? int64_t(settings->planReserveSpace) * 1024 : settings->reserveSpace;
        const bool overwrite = plan ? settings->planOverwrite : settings->overwrite;
        if (disks.empty()) {
            // m_examined is set once a disk was looked at, so emptying the list stops the
            // recordings once and later rounds with no disks do not repeat it.
            if (m_examined) {
                settings->folderReady = false;
                stopAll = true;
                m_examined = false;
            }
        } else {
            std::string chosen;
            int64_t margin = 0, small = 0;
            for (const std::string& disk : disks) {
                m_examined = true;
                margin = diskFreeMegabytes(disk) - reserve;
                // The first disk in list order with enough room wins, not the emptiest. With a
                // reserve of 5,000 MB, 6,100 free leaves 1,100 and is chosen, 6,024 leaves 1,024
                // and is not.
                if (margin > kLowMarginMb) {
                    chosen = disk;
                    KESSA_DEBUG() << "record disk" << disk.c_str() << margin;
                    break;
                }
                if (margin > 0)
                    small = margin;
            }
            // margin holds the last disk's value, which may hide room on an earlier one. Margins
            // of 300 and then -200 leave small at 300, so the state becomes low instead of full.
            if (chosen.empty() && small > 0)
                margin = small;
            best = margin;
            state = !chosen.empty() ? KESSA_RECORD_DISK_USABLE : margin > 0 ? KESSA_RECORD_DISK_LOW : KESSA_RECORD_DISK_FULL;
            if (margin <= 0) {
                settings->folderReady = false;
                stopAll = true;
                diskFull = true;
                settings->recordFolder.clear();
            }
            // Low space already starts recycling, before the disks are full and recording has to
            // stop.
            if (overwrite && margin <= kLowMarginMb)
                recycle = true;
            if (!chosen.empty()) {
                // Paths join with one "/" whatever the root ends with.
                std::string root = chosen;
                while (root.size() > 1 && root.back() == '/')
                    root.pop_back();
                const QString folder = QString::fromLocal8Bit(root + (plan ? "/Records/RecordFiles" : "/Records"));
                if (folder != settings->recordFolder) {
                    settings->recordFolder = folder;
                    startSchedule = true;
                }
                settings->folderReady = true;
            } else if (!diskFull) {
                // Space is low but not used up: schedulePass does nothing with an empty folder,
                // while recordings under way are not stopped here.
                settings->recordFolder.clear();
            }
        }
    }
    // The programs show what the disks allow; the page and the tray tell it.
    if (state != m_diskState) {
        // Only a change of state is reported; a new margin within the same state raises no event.
        m_diskState = state;
        KESSA_DEBUG() << "record disk state" << state << best;
        CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_DISK_STATE, state,
                                               intptr_t(best), 0, 0, 0, 0);
    }
    // Outside the settings lock: the live-view road takes it itself.
    if (stopAll)
        stopEveryRecording(parentProcess());
    if (diskFull) {
        LogicMsgEnvelope out = MakeNotify(kNotifyDiskFull, 0, MODULE_LIVEVIEW, MODULE_APPLICATION);
        SendMessage(out);
    }
    if (recycle)
        startRecycle();
    // Asked for in each round with a ready folder; startScheduleThread returns when the thread
    // already runs.
    if (startSchedule || settings->folderReady.load())
        startScheduleThread();
}

void CRecordMdl::startScheduleThread()
{
    std::lock_guard<std::mutex> lock(m_threadLock);
    if (m_recordStop || m_scheduleRunning)
        return;
    // The old thread is joined before its handle is reused, as assigning to a joinable std::thread
    // ends the program. With m_scheduleRunning clear it is past its last use of m_threadLock, so
    // joining under the lock cannot deadlock.
    if (m_scheduleThread.joinable())
        m_scheduleThread.join();
    m_scheduleRunning = true;
    m_scheduleThread = std::thread([this] { scheduleLoop(); });
}

void CRecordMdl::startRecycle()
{
    std::lock_guard<std::mutex> lock(m_threadLock);
    if (m_recordStop || m_recycleRunning)
        return;
    if (m_recycleThread.joinable())
        m_recycleThread.join();
    m_recycleRunning = true;
    m_recycleThread = std::thread([this] {
        if (CStorageManager* store = CStorageManager::existingInstance())
            store->removeFile();
        m_recycleRunning = false;
    });
}

void CRecordMdl::scheduleLoop()
{
    while (!m_recordStop) {
        schedulePass();
        if (!sleepFor(std::chrono::milliseconds(5000)))
            break;
    }
    m_scheduleRunning = false;
}

void CRecordMdl::schedulePass()
{
    CRecordSettingManager* settings = CRecordSettingManager::Instance();
    if (!settings->folderReady.load())
        return;
    {
        // An empty folder with the ready flag set starts nothing.
        std::lock_guard<std::mutex> lock(settings->lock());
        if (settings->recordFolder.isEmpty())
            return;
    }
    if (recordOnly()) {
        // The record-plan program records only for an operator with the record right.
        if (!CDataCenter::Instance()->getUserPower(kRecordRight))
            return;
        // The login module rewrites the cached records: read them under the store's lock.
        std::vector<std::pair<int, int>> devices;   // id, analog + digital channels
        {
            // Ids and channel counts are copied, so the device lock is not held while the plans
            // are checked under the settings lock.
            CDeviceInfoManager* store = CDeviceInfoManager::Instance();
            std::lock_guard<std::recursive_mutex> lock(store->deviceLock());
            for (int i = 0; const Kessa_DeviceInfo* d = store->getDeviceAt(i); ++i)
                devices.emplace_back(d->ID, d->AnalogChan + d->DigitalChan);
        }
        for (const auto& [deviceId, channels] : devices) {
            if (m_recordStop)
                break;
            for (int c = 0; c < channels; ++c) {
                if (CCalendoManager::Instance()->getSlot(deviceId, c, CCalendoManager::FromMemory) <= 0)
                    continue;
                Kessa_CalendoTimeInfo plan;
                std::memset(&plan, 0, sizeof plan);
                if (CCalendoManager::Instance()->getTime(&plan, deviceId, c, CCalendoManager::FromMemory) <= 0)
                    continue;
                // Taken per channel, so a disk round waiting for the settings can get its turn
                // between two channels.
                std::lock_guard<std::mutex> lock(settings->lock());
                settings->checkCalendoTime(plan);
            }
        }
        // The window schedules below serve only the other client kinds.
        return;
    }
    std::vector<CWindowScheduleEntry*> entries;
    {
        std::lock_guard<std::mutex> lock(settings->lock());
        settings->forEachSchedule([&](CWindowScheduleEntry& e) { entries.push_back(&e); });
    }
    for (CWindowScheduleEntry* e : entries) {
        std::lock_guard<std::mutex> lock(settings->lock());
        settings->checkWindowSchedule(*e);
    }
}

} // namespace kessa
