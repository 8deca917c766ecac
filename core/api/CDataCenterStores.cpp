// Where the companion stores plug into the data centre: tour and view
// projects, record plans, client alarm settings, the XML files of the data
// folder, the local record index and the recording settings. Each hook is
// called at its place in the loader (CDataCenter::init), at a user switch
// and at shutdown.
#include "api/CDataCenter.h"

#include "KessaResult.h"

#include <mutex>

#include "store/CAlarmManager.h"
#include "store/CCalendoManager.h"
#include "store/CDeviceInfoManager.h"
#include "store/CRecordSettingManager.h"
#include "store/CStorageManager.h"
#include "store/CTourInfoManager.h"
#include "store/CViewProjectInfoManager.h"
#include "store/CoreHelpers.h"

namespace kessa {

namespace {

// What a tour can show: a layout of at most the record's panes, a stay of
// whole seconds. A negative stay would switch projects at every step.
bool tourRecord(const Kessa_ProjectInfo& r)
{
    return r.StayTime >= 0 && r.WindowMode >= 0 && r.WindowMode <= KESSA_PROJECT_WINDOWS;
}

// Device ids start at 1 and channels at 0: nothing else names a planned channel.
bool plannedChannel(int deviceId, int channel) { return deviceId > 0 && channel >= 0; }

} // namespace

// Loader step 2: CCalendoManager::readAllDevices, then readAllTimes (calendo.db).
void CDataCenter::loadRecordPlans()
{
    CCalendoManager* plans = CCalendoManager::Instance();
    plans->followDataFolder();
    plans->readAllDevices();
    plans->readAllTimes();
}

// Loader step 7: CViewProjectInfoManager::readAllProjects (view.db) ...
void CDataCenter::loadViewProjects()
{
    CViewProjectInfoManager* views = CViewProjectInfoManager::Instance();
    views->followDataFolder();
    views->readAllProjects();
}

// ... then CTourInfoManager::readAllProjects (tour.db).
void CDataCenter::loadTourProjects()
{
    CTourInfoManager* tours = CTourInfoManager::Instance();
    tours->followDataFolder();
    tours->readAllProjects();
}

// Loader step 8: alarmlink.xml, backup.xml, backupPeriod.xml of the data
// folder. Their results do not matter: a missing or broken file leaves that
// configuration empty and the load goes on.
void CDataCenter::loadXmlFiles()
{
    const QString folder = getDataFolder();
    // A file that does not load keeps the old plan: never the previous operator's.
    m_alarmLink.clear();
    m_alarmLink.load((folder + QStringLiteral("/alarmlink.xml")).toLocal8Bit().constData());
    m_backup.load((folder + QStringLiteral("/backup.xml")).toLocal8Bit().constData());
    m_backupPeriod.load((folder + QStringLiteral("/backupPeriod.xml")).toLocal8Bit().constData());
}

// Loader step 10: CStorageManager::readAllPlans (storage.db). The recording
// settings write their schedules back through the index's Plan rows.
void CDataCenter::loadWindowSchedules()
{
    CStorageManager* index = CStorageManager::Instance();
    index->followDataFolder();
    CRecordSettingManager::Instance()->setPlanWriter([](const Kessa_WindowRecordSchedule& schedule) {
        CStorageManager* store = CStorageManager::existingInstance();
        return store && store->writePlan(schedule);
    });
    index->readAllPlans();
}

// Loader step 11: CAlarmManager::readAllAlarmSettings (alarmSetting.db).
void CDataCenter::loadAlarmSettings()
{
    CAlarmManager* alarms = CAlarmManager::Instance();
    alarms->followDataFolder();
    alarms->readAllAlarmSettings();
}

// Loader step 9 (loadSettings): the "Record/" values go into CRecordSettingManager.
void CDataCenter::applyRecordSettings(const RecordSettingsValues& values)
{
    CRecordSettingManager* settings = CRecordSettingManager::Instance();
    // The record-plan threads read these under the same lock.
    std::lock_guard<std::mutex> lock(settings->lock());
    settings->overwrite = values.cover;
    settings->reserveSpace = values.leaveSpace;
    settings->packageTime = values.packageTime;
    settings->recordDisks.clear();
    for (const QString& disk : values.disks)
        settings->recordDisks.push_back(disk.toLocal8Bit().toStdString());
}

// The loader's first act after a login that selected another data folder
// (the folder exists by then; the data lock is held): every per-user store
// that already exists reopens its file in the new folder.
void CDataCenter::reopenCompanionStores()
{
    if (CCalendoManager* plans = CCalendoManager::existingInstance())
        plans->reopen();
    if (CViewProjectInfoManager* views = CViewProjectInfoManager::existingInstance())
        views->reopen();
    if (CTourInfoManager* tours = CTourInfoManager::existingInstance())
        tours->reopen();
    if (CAlarmManager* alarms = CAlarmManager::existingInstance())
        alarms->reopen();
    if (CStorageManager* index = CStorageManager::existingInstance())
        index->reopen();
}

// Shutdown, after the devices store and before the accounts store, in this
// order: CAlarmManager, CViewProjectInfoManager, CCalendoManager,
// CStorageManager, CTourInfoManager (each UnInstance).
void CDataCenter::deleteCompanionStores()
{
    CAlarmManager::UnInstance();
    CViewProjectInfoManager::UnInstance();
    CCalendoManager::UnInstance();
    CRecordSettingManager::Instance()->setPlanWriter({});
    CStorageManager::UnInstance();
    CTourInfoManager::UnInstance();
}

// ---- Facade ----

int CDataCenter::exportDevices(const QString& folder) { return CDeviceInfoManager::Instance()->exportDevices(folder); }
int CDataCenter::importDevices(const QString& folder) { return CDeviceInfoManager::Instance()->importDevices(folder); }

int CDataCenter::getTourProjectsCount() { return CTourInfoManager::Instance()->projectCount(); }
Kessa_ProjectInfo* CDataCenter::getTourProject(int tourIndex) { return CTourInfoManager::Instance()->getProject(tourIndex); }
Kessa_ProjectInfo* CDataCenter::getFirstTourProject() { return CTourInfoManager::Instance()->getFirstProject(); }
Kessa_ProjectInfo* CDataCenter::getNextTourProject() { return CTourInfoManager::Instance()->getNextProject(); }

int CDataCenter::appendTourProject(Kessa_ProjectInfo& record)
{
    if (!tourRecord(record))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return CTourInfoManager::Instance()->appendProject(record) ? 1 : 0;
}

int CDataCenter::editTourProject(int tourIndex, const Kessa_ProjectInfo& record)
{
    if (!tourRecord(record))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return CTourInfoManager::Instance()->editProject(tourIndex, record) ? 1 : 0;
}

// Tour indexes and view ids start at 1: below that nothing can be removed.
int CDataCenter::removeTourProject(int tourIndex)
{
    if (tourIndex < 1)
        return 0;
    return CTourInfoManager::Instance()->deleteProject(tourIndex) ? 1 : 0;
}

Kessa_ViewProjectInfo* CDataCenter::getViewProject(int id) { return CViewProjectInfoManager::Instance()->getProject(id); }
Kessa_ViewProjectInfo* CDataCenter::getFirstViewProject() { return CViewProjectInfoManager::Instance()->getFirstProject(); }
Kessa_ViewProjectInfo* CDataCenter::getNextViewProject() { return CViewProjectInfoManager::Instance()->getNextProject(); }

Kessa_ViewProjectInfo* CDataCenter::findViewProjectByName(const char* name)
{
    return CViewProjectInfoManager::Instance()->getProjectByName(name);
}

int CDataCenter::addViewProject(Kessa_ViewProjectInfo& record) { return CViewProjectInfoManager::Instance()->addProject(record); }
bool CDataCenter::removeViewProject(int id) { return id >= 1 && CViewProjectInfoManager::Instance()->deleteProject(id); }

int CDataCenter::addCalendoDevice(Kessa_CalendoDeviceInfo record)
{
    if (!fieldTerminated(record.Name) || !fieldTerminated(record.Address) || !fieldTerminated(record.CloudID)
        || !fieldTerminated(record.MAC) || !fieldTerminated(record.UserName) || !fieldTerminated(record.Password)
        || !fieldTerminated(record.ChannelName))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return CCalendoManager::Instance()->addDevice(record);
}

int CDataCenter::getAllCalendoDevices(Kessa_CalendoDeviceInfo* buffer, int unused)
{
    return CCalendoManager::Instance()->getAllDevices(buffer, unused);
}

bool CDataCenter::isCalendoChannel(int deviceId, int source) { return CCalendoManager::Instance()->hasDevice(deviceId, source); }

int CDataCenter::getCalendoWindow(int deviceId, int channel, int source)
{
    return CCalendoManager::Instance()->getSlot(deviceId, channel, source);
}

int CDataCenter::getCalendoStream(int deviceId, int channel) { return CCalendoManager::Instance()->getStreamType(deviceId, channel); }
int CDataCenter::addCalendoTime(const Kessa_CalendoTimeInfo& record)
{
    if (!plannedChannel(record.DeviceID, record.Channel))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return CCalendoManager::Instance()->addTime(record);
}

int CDataCenter::removeCalendoTime(int deviceId, int channel)
{
    if (!plannedChannel(deviceId, channel))
        return 0;
    return CCalendoManager::Instance()->removeTime(deviceId, channel);
}

int CDataCenter::getCalendoTime(Kessa_CalendoTimeInfo* out, int deviceId, int channel, int source)
{
    return CCalendoManager::Instance()->getTime(out, deviceId, channel, source);
}

int CDataCenter::setAlarmSetting(Kessa_AlarmSettingInfo* stored, const Kessa_AlarmSettingInfo& given)
{
    if (stored) {
        for (int k = 0; k < Kessa_AlarmSettingInfo::kEntries; ++k) {
            Kessa_AlarmSettingEntry& to = stored->entries[k];
            const Kessa_AlarmSettingEntry& from = given.entries[k];
            to.Enable = from.Enable;
            to.Sound = from.Sound;
            to.SoundFile = from.SoundFile;
            to.MaxWnd = from.MaxWnd;
            to.Type = from.Type;
        }
    }
    return CAlarmManager::Instance()->updateAlarmSetting(given);
}

} // namespace kessa
