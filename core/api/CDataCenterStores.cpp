// Where the companion stores plug into the data centre: tour and view
// projects, record plans, client alarm settings, the XML files of the data
// folder, the local record index and the recording settings. Each hook is
// called at its place in the loader (CDataCenter::init), at a user switch
// and at shutdown; until a store lands here its hook does nothing.
#include "api/CDataCenter.h"

namespace kessa {

// Loader step 2: CCalendoManager::readAllDevices, then readAllTimes (calendo.db).
void CDataCenter::loadRecordPlans() {}

// Loader step 7: CViewProjectInfoManager::readAllProjects (view.db) ...
void CDataCenter::loadViewProjects() {}
// ... then CTourInfoManager::readAllProjects (tour.db).
void CDataCenter::loadTourProjects() {}

// Loader step 8: alarmlink.xml, backup.xml, backupPeriod.xml of the data folder.
void CDataCenter::loadXmlFiles() {}

// Loader step 10: CStorageManager::readAllPlans (storage.db).
void CDataCenter::loadWindowSchedules() {}

// Loader step 11: CAlarmManager::readAllAlarmSettings (alarmSetting.db).
void CDataCenter::loadAlarmSettings() {}

// Loader step 9 (loadSettings): the "Record/" values go into CRecordSettingManager.
void CDataCenter::applyRecordSettings(const RecordSettingsValues&) {}

// The loader's first act after a login that selected another data folder
// (the folder exists by then; the data lock is held): every per-user store
// that already exists reopens its file in the new folder.
void CDataCenter::reopenCompanionStores() {}

// Shutdown, after the devices store and before the accounts store, in this
// order: CAlarmManager, CViewProjectInfoManager, CCalendoManager,
// CStorageManager, CTourInfoManager (each UnInstance).
void CDataCenter::deleteCompanionStores() {}

} // namespace kessa
