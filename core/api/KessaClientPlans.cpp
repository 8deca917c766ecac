// Exports of the record plans, the window recording schedules and the local
// recording and client alarm settings.
#include "KessaClient.h"

#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/CPlayWindowInfo.h"
#include "api/ExportGate.h"
#include "store/CAlarmManager.h"
#include "store/CAlarmSettingMap.h"
#include "store/CCoreSettings.h"
#include "store/CRecordSettingManager.h"

#include <QDir>
#include <QStringList>

#include <cstring>
#include <mutex>

using namespace kessa;

namespace {

bool isLiveWindow(int window) { return window >= 0 && window < CMessageBroker::kLiveWindows; }

// The device and channel the live window shows; false for no such window.
bool windowChannel(int window, int32_t* deviceId, int32_t* channel)
{
    // The range is checked before the broker is asked, and the broker may still have no window for
    // a valid number. Both outputs are written on success only, so callers must not use them after
    // false.
    if (!isLiveWindow(window))
        return false;
    CPlayWindowInfo* w = CMessageBroker::Instance()->getWindow(window);
    if (!w)
        return false;
    *deviceId = w->deviceId();
    *channel = w->channel();
    return true;
}

// A plan channel carries its device's password: it leaves the core only for
// a device manager (bit 4), as the device records do.
int keepSecrets(Kessa_CalendoDeviceInfo* plans, int n)
{
    // The right is asked once for the whole list. A zero or negative n skips the loop, so an error
    // code from the store passes through unchanged. The whole field is cleared, leaving no tail of
    // a password behind a terminator.
    if (!CDataCenter::Instance()->getUserPower(USER_RIGHT_DEVICE_MANAGER))
        for (int i = 0; i < n; ++i)
            std::memset(plans[i].Password, 0, sizeof plans[i].Password);
    return n;
}

} // namespace

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AddCalendoDevice(Kessa_CalendoDeviceInfo device)
{
    // The exports here that change something enter through afterLoad with a right, while the ones
    // that read use plain enter. The result stays in a local until the function returns, and a
    // refusal is returned before any argument is looked at.
    auto call = ExportGate::afterLoad(USER_RIGHT_RECORD);
    if (!call)
        return call.refusal();
    return CDataCenter::Instance()->addCalendoDevice(device);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetAllCalendoDevices(Kessa_CalendoDeviceInfo* devices,
                                                                           intptr_t reserved)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!devices)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // The store fills the caller's array first and its return value is the number of entries to
    // clean, so the passwords are wiped in place before the caller gets control back.
    return keepSecrets(devices, CDataCenter::Instance()->getAllCalendoDevices(devices, int(reserved)));
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AddCalendoTime(const Kessa_CalendoTimeInfo* plan)
{
    auto call = ExportGate::afterLoad(USER_RIGHT_RECORD);
    if (!call)
        return call.refusal();
    // The plan is dereferenced in the next call, so null has to be caught here. A refused caller
    // gets the refusal code even when it also passed null.
    if (!plan)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return CDataCenter::Instance()->addCalendoTime(*plan);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveCalendoTime(int deviceId, int channel)
{
    auto call = ExportGate::afterLoad(USER_RIGHT_RECORD);
    if (!call)
        return call.refusal();
    return CDataCenter::Instance()->removeCalendoTime(deviceId, channel);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetCalendoTimeByIDandChannel(Kessa_CalendoTimeInfo* plan,
                                                                                   int deviceId, int channel)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!plan)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return CDataCenter::Instance()->getCalendoTime(plan, deviceId, channel, 0);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SetCalendo(const Kessa_WindowRecordSchedule* schedule)
{
    auto call = ExportGate::afterLoad(USER_RIGHT_RECORD);
    if (!call)
        return call.refusal();
    if (!schedule || !isLiveWindow(schedule->Wnd))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    CRecordSettingManager* settings = CRecordSettingManager::Instance();
    CWindowScheduleEntry* entry = nullptr;
    {
        // The manager's lock covers the lookup alone and is released before the schedule is
        // updated. The entry pointer is used after that, so the code relies on entries staying at
        // their address once created. Passing true asks for a missing entry to be created.
        std::lock_guard<std::mutex> lock(settings->lock());
        entry = settings->scheduleEntry(schedule->Wnd, true);
    }
    // The Plan row goes through the plan writer; without a record index yet
    // the schedule is kept in memory only.
    updateWindowRecordSchedule(entry, *schedule);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetCalendo(int window, Kessa_WindowRecordSchedule* schedule)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!schedule || !isLiveWindow(window))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    CRecordSettingManager* settings = CRecordSettingManager::Instance();
    CWindowScheduleEntry* entry = nullptr;
    {
        std::lock_guard<std::mutex> lock(settings->lock());
        // Passing false keeps a read from creating an entry for a window that never had a
        // schedule.
        entry = settings->scheduleEntry(window, false);
    }
    // A window without a schedule gives the same code as a bad window number, and the caller's
    // struct is left untouched.
    if (!entry)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // The entry has its own lock for its contents. It is taken after the manager's lock has been
    // released, so the two are not held together here, and the struct is copied whole while no
    // other holder can change it.
    std::lock_guard<std::mutex> lock(entry->lock);
    *schedule = entry->schedule;
    return 1;
}

// All checks come first, so one bad value or folder changes neither the memory nor the file. The
// values then go into the manager under its lock, and are written to the settings file after the
// lock is released, so readers do not wait for the disk.
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SetRecordSettings(const Kessa_RecordSettings* values)
{
    auto call = ExportGate::afterLoad(USER_RIGHT_RECORD);
    if (!call)
        return call.refusal();
    // Below a minute a file would be cut on every record pass; a record root
    // is an absolute folder, never a path relative to wherever we run.
    if (!values || values->packageTime < 1 || values->leaveSpace < 0)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // One bad folder refuses the whole set: a list with an absolute folder and "rec" fails on
    // "rec". An empty list passes, since the loop has nothing to object to.
    for (const std::string& disk : values->disks) {
        const QString root = QString::fromLocal8Bit(disk.c_str());
        if (root.isEmpty() || !QDir::isAbsolutePath(root))
            return KESSA_CLIENT_ERROR_INVALID_PARAM;
    }
    CRecordSettingManager* settings = CRecordSettingManager::Instance();
    QStringList disks;
    {
        // The four values change under one lock, so a reader holding it cannot see the new folders
        // with the old package time.
        std::lock_guard<std::mutex> lock(settings->lock());
        settings->overwrite = values->isCover;
        settings->recordDisks = values->disks;
        settings->reserveSpace = values->leaveSpace;
        settings->packageTime = values->packageTime;
    }
    // The manager keeps the folders as local 8-bit bytes, while the file gets them as Unicode
    // strings, hence this second list.
    for (const std::string& disk : values->disks)
        disks << QString::fromLocal8Bit(disk.c_str());
    // The file is opened in the folder of the current user, so these settings belong to that user
    // and not to the whole installation.
    auto file = CCoreSettings::open(CDataCenter::Instance()->userSettingsFolder());
    file->setValue(QStringLiteral("Record/IsCover"), values->isCover);
    file->setValue(QStringLiteral("Record/LeaveSpace"), values->leaveSpace);
    file->setValue(QStringLiteral("Record/PackageTime"), values->packageTime);
    file->setValue(QStringLiteral("Record/Disks"), disks);
    file->sync();
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetRecordSettings(Kessa_RecordSettings* values)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // A null pointer gives 0 here, not the invalid-parameter code the setter uses.
    if (!values)
        return 0;
    CRecordSettingManager* settings = CRecordSettingManager::Instance();
    // The lock is held for the whole copy because the folder list is a vector of strings, which
    // must not be replaced while it is being read.
    std::lock_guard<std::mutex> lock(settings->lock());
    values->isCover = settings->overwrite;
    values->disks = settings->recordDisks;
    values->leaveSpace = settings->reserveSpace;
    values->packageTime = settings->packageTime;
    return 1;
}

// The setting is stored under the device and channel the window shows at this moment, not under
// the window number. If the window later shows another channel, the setting stays with the old
// one.
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SetAlarmSettings(int window, Kessa_AlarmSettingInfo* given)
{
    auto call = ExportGate::afterLoad(USER_RIGHT_ALARM_CONFIG);
    if (!call)
        return call.refusal();
    int32_t deviceId = 0, channel = 0;
    if (!given || !windowChannel(window, &deviceId, &channel))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    CAlarmManager* store = CAlarmManager::Instance();
    CAlarmSettingMap* map = CAlarmSettingMap::Instance();
    // The table lock is taken before the map mutex. Code that needs both must keep this order, or
    // two threads could each hold one and wait for the other. Both stay held to the end because
    // stored points into the map.
    std::lock_guard<std::recursive_mutex> table(store->tableLock());
    std::lock_guard<std::recursive_mutex> lock(map->mutex());
    bool created = false;
    Kessa_AlarmSettingInfo* stored = map->findOrCreate(deviceId, channel, &created);
    // A newly created entry is handed to the store before its values are set, so the update below
    // works on an entry the store has already been given.
    if (created)
        store->addAlarmSetting(*stored);
    // The caller's struct is changed: whatever device and channel it carried are replaced by those
    // of the window, so a setting cannot be filed under another channel.
    given->deviceId = deviceId;
    given->channel = channel;
    CDataCenter::Instance()->setAlarmSetting(stored, *given);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetAlarmSettings(int window, Kessa_AlarmSettingInfo* out)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    int32_t deviceId = 0, channel = 0;
    // This getter returns -2 for a null pointer or an unusable window, which sets that case apart
    // from a channel without a setting, reported further down.
    if (!out || !windowChannel(window, &deviceId, &channel))
        return -2;
    // The device and channel are filled in before the lookup, so the caller has them even when no
    // setting is found. The entries are then left as they were.
    out->deviceId = deviceId;
    out->channel = channel;
    CAlarmSettingMap* map = CAlarmSettingMap::Instance();
    std::lock_guard<std::recursive_mutex> lock(map->mutex());
    const Kessa_AlarmSettingInfo* stored = map->find(deviceId, channel);
    if (!stored)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // The entries alone are copied, under the map mutex; other fields of the caller's struct keep
    // their values.
    for (int k = 0; k < Kessa_AlarmSettingInfo::kEntries; ++k)
        out->entries[k] = stored->entries[k];
    return 1;
}
