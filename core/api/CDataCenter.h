// The core's process-wide state: the logged-in operator and the data folder,
// the client kind, the folders of snapshots, recordings and downloads, the
// device state registry, and the one way in to the local stores (the store
// facade). It also owns the loader, which loads the operator's stores after
// every login.
#ifndef KESSA_CDATACENTER_H
#define KESSA_CDATACENTER_H

#include "KessaCalendoRecords.h"
#include "KessaCppRecords.h"
#include "KessaDeviceRecords.h"
#include "KessaProjectRecords.h"
#include "KessaUserRecords.h"
#include "store/CAlarmLinkConfig.h"
#include "store/CXmlBackUpManager.h"
#include "store/CXmlBackupPeriodTimeManager.h"

#include <QByteArray>
#include <QMutexLocker>
#include <mutex>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kessa {

class IDeviceEngineLinks;

class CDataCenter
{
public:
    static CDataCenter* Instance();
    static void UnInstance();
    // The instance when one exists; never creates one.
    static CDataCenter* Existing();

    void setClientKind(int kind) { m_clientKind = kind; }
    int getClientKind() const { return m_clientKind; }

    // ---- Logged-in user, data folder and loader ----

    // What the stores read without reaching the instance: the account kind
    // (0 local, 1 cloud) and data folder of the logged-in user.
    static int currentAccountKind();
    static QString currentDataFolder();

    // Makes the record the logged-in user and selects its data folder. When
    // the folder changes, a running load is cancelled and waited for, the
    // leaving operator's device work ends (their logins, link check and
    // sessions), their folders are saved to their own file, the device
    // state registry and the alarm settings are emptied, and the per-user
    // stores are reopened in the new folder.
    void setUserFolder(Kessa_UserInfo user);
    // Starts the loader; nothing when a load is running or the loader has
    // been stopped for the shutdown.
    void startLoadThread();
    // The loader's body (loader thread only).
    void init();
    // True when no load runs (after waiting up to timeoutMs; -1 waits forever).
    bool waitForLoader(int timeoutMs);
    // Returns once a load under way has read the stores (its data lock is
    // given up; its events, (3,21) among them, may still be on their way).
    // At once on the loader thread itself.
    void waitForStores();
    // Cancels a running load and joins the loader: its steps reach the
    // broker and the router, so the shutdown stops it before they go. No
    // load starts afterwards.
    void stopLoader();
    // Set from the cancel until the next load starts (a step's observer sees it).
    bool loadCancelled() const { return m_cancelLoad; }

    Kessa_UserInfo getUserInfo() const;
    QString getDataFolder() const;
    // Bit 0..31 of the logged-in user's rights word; 0 before any login.
    int getUserPower(int bit) const;
    // Held by the loader for a whole load; the listing exports take it too.
    std::mutex& dataLock() { return m_dataLock; }

    // Loader steps, in order; an observer sees each before it runs.
    enum class LoadStep {
        Groups, RecordPlans, Devices, Router, FirstDevice, LinkCheck, ViewProjects, TourProjects,
        XmlFiles, Settings, WindowSchedules, AlarmSettings, RecordThread, Loaded
    };
    void setLoadObserver(std::function<void(LoadStep)> observer);

    void setEngineLinks(IDeviceEngineLinks* links);  // null: the do-nothing defaults

    // ---- Settings (config.ini) ----

    struct RecordSettingsValues
    {
        bool cover = false;
        int leaveSpace = 0;
        int packageTime = 30;
        QStringList disks;
    };
    bool loadSettings();
    bool savePaths();
    bool readAutoSyncSystemTime();
    // Folder of the user settings file: the data folder, or the application
    // folder while no user is logged in.
    QString userSettingsFolder() const;
    RecordSettingsValues loadedRecordSettings() const;

    QString getCapturePath() const;
    void setCapturePath(const QString& path);
    QString getRecordPath() const;
    void setRecordPath(const QString& path);
    QString getDownloadPath() const;
    void setDownloadPath(const QString& path);
    int getFluencyLevel() const { return m_fluencyLevel; }
    void setFluencyLevel(int level) { m_fluencyLevel = level; }
    int getOpenGLState() const { return m_openGLState; }
    void setOpenGLState(int state)
    {
        {
            std::lock_guard<std::mutex> lock(m_openGLLock);
            m_openGLState = state;
        }
        m_openGLKnown.notify_all();
    }
    // Waits up to ms for the probe's answer; the state then (-1: still unknown).
    int waitOpenGLState(int ms)
    {
        std::unique_lock<std::mutex> lock(m_openGLLock);
        m_openGLKnown.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_openGLState != -1; });
        return m_openGLState;
    }
    int getAutoModifyIP() const { return m_autoModifyIP; }
    void setAutoModifyIP(int on) { m_autoModifyIP = uint8_t(on ? 1 : 0); }
    void setRegisteredCallbacks(intptr_t a, intptr_t b, intptr_t c);

    // ---- Store facade: devices and groups ----

    Kessa_DeviceInfo* getDeviceInfo(int id);
    Kessa_DeviceInfo* getDeviceByName(const char* name);
    Kessa_DeviceInfo* getDeviceBySerial(const QString& serial);
    Kessa_DeviceInfo* getDeviceByCloudID(const QString& cloudId);
    Kessa_DeviceInfo* getDeviceByLoginHandle(int handle);
    Kessa_DeviceInfo* getDeviceByUpgradeHandle(int handle);
    Kessa_DeviceInfo* getFirstDevice();
    Kessa_DeviceInfo* getNextDevice();
    Kessa_DeviceInfo* getDeviceAt(int index);
    bool copyDeviceInfo(int id, Kessa_DeviceInfo* out);
    Kessa_DeviceGroupInfo* getFirstGroup();
    Kessa_DeviceGroupInfo* getNextGroup();
    Kessa_DeviceGroupInfo* getGroupInfo(int id);
    int getGroupCount();
    // New group id; -1 (and ID -1) when the name exists or the input is bad; 0 when not stored.
    int addGroup(Kessa_DeviceGroupInfo* group);
    bool removeGroup(int id);
    // Rewrites a device's cached record (after a login).
    void saveDevice(int id);

    // ---- Store facade: local accounts ----

    Kessa_UserInfo* getFirstUser();
    Kessa_UserInfo* getNextUser();
    Kessa_UserInfo* findUser(const char* name);
    // Copies taken under the store's lock (the records may go meanwhile).
    bool copyUser(const char* name, Kessa_UserInfo* out);
    bool copyFirstUser(Kessa_UserInfo* out);
    bool copyNextUser(Kessa_UserInfo* out);
    // Local login check: 1 ok, -8 no such account, -7 wrong or unreadable password.
    int verifyUserPassword(const char* name, const char* password);
    // New id; 0 not stored; -1 bad input; -38 the name exists.
    int addUser(const char* name, const char* password, int right);
    bool removeUser(const char* name);
    // 1, 0, -1, -2 as the store; -8 unknown name; -1 null record.
    int editUser(const char* name, const Kessa_UserInfo* record);

    // ---- Store facade: companion stores (CDataCenterStores.cpp) ----

    int exportDevices(const QString& folder);
    int importDevices(const QString& folder);

    int getTourProjectsCount();
    Kessa_ProjectInfo* getTourProject(int tourIndex);
    Kessa_ProjectInfo* getFirstTourProject();
    Kessa_ProjectInfo* getNextTourProject();
    int appendTourProject(Kessa_ProjectInfo& record);
    int editTourProject(int tourIndex, const Kessa_ProjectInfo& record);
    int removeTourProject(int tourIndex);

    Kessa_ViewProjectInfo* getViewProject(int id);
    Kessa_ViewProjectInfo* getFirstViewProject();
    Kessa_ViewProjectInfo* getNextViewProject();
    Kessa_ViewProjectInfo* findViewProjectByName(const char* name);
    int addViewProject(Kessa_ViewProjectInfo& record);
    bool removeViewProject(int id);

    int addCalendoDevice(Kessa_CalendoDeviceInfo record);
    int getAllCalendoDevices(Kessa_CalendoDeviceInfo* buffer, int unused);
    bool isCalendoChannel(int deviceId, int source);
    int getCalendoWindow(int deviceId, int channel, int source);
    int getCalendoStream(int deviceId, int channel);
    int addCalendoTime(const Kessa_CalendoTimeInfo& record);
    int removeCalendoTime(int deviceId, int channel);
    int getCalendoTime(Kessa_CalendoTimeInfo* out, int deviceId, int channel, int source);

    // Copies the given settings into the stored in-memory record and
    // rewrites the channel's seven rows.
    int setAlarmSetting(Kessa_AlarmSettingInfo* stored, const Kessa_AlarmSettingInfo& given);

    // The XML files of the data folder, as loaded after the last login.
    const CAlarmLinkConfig& alarmLinkConfig() const { return m_alarmLink; }
    const CXmlBackUpManager& backupConfig() const { return m_backup; }
    const CXmlBackupPeriodTimeManager& backupPeriodConfig() const { return m_backupPeriod; }

    // ---- Device records (registry rules) ----

    static constexpr int kMaxDevices = 1000;
    static constexpr int kRemovalWaitMs = 10000;
    static constexpr int kSerialRemovalWaitMs = 5000;
    static constexpr int kNotStored = -3;

    int getDeviceCount();
    // New id; -1 bad input, -100 limit reached, -12 name, -13 address, -6 group, 0 not stored.
    int addDevice(Kessa_DeviceInfo* record, int unused = 0);
    // 0; -1 bad input or name of another device, -2 unknown id, -3 not stored.
    int editDevice(int id, const Kessa_DeviceInfo* record);
    // 0 or the logout's result; -2 unknown id; -4 the logout was not reported
    // in time; -3 the store kept it (as editDevice's not stored).
    int removeDevice(int id);
    bool removeDeviceBySerial(const QString& serialAndMac);
    // False when a device stays.
    bool removeAllDevices();
    // Forgets a device: false, and nothing forgotten, when its row stays.
    bool removeDeviceState(int id);
    // The login module reports the end of a device's logout; only the
    // removal waiting for that device takes it (a late report of an earlier,
    // timed-out removal is dropped).
    void finishRemoval(int deviceId, int result);
    // Both removal waits (tests shorten them); a negative value restores them.
    static void setRemovalWaitMs(int ms);

    // ---- Device state registry ----

    static QString channelKey(int deviceId, int channel);

    int getDeviceStatus(int deviceId);
    void setDeviceStatus(int deviceId, int status);
    int setDeviceAbility(int deviceId, const void* ability2304);
    bool hasDeviceAbility(int deviceId);
    int setChannelAbility(const QString& key, int32_t a, int32_t b, int32_t c, int32_t d);
    int getChannelAbility(const QString& key, int32_t out[4]);
    void setDecoderInfo(const void* record424);
    int decoderInfoCount();

    void setChannelOpenState(const QString& key, int32_t a, int32_t b);
    bool getChannelOpenState(const QString& key, int32_t* a, int32_t* b);
    void updateChannelStates(int deviceId, int32_t a, int32_t b);
    int setRecordState(const QString& key, uint8_t flag);
    uint8_t getRecordState(const QString& key);

    void setLanDeviceInfo(const QString& key, const Kessa_LanDeviceInfo& record);
    int getLanDeviceInfo(const QString& key, Kessa_LanDeviceInfo* out);
    int findLanDeviceByAddress(const char* address, Kessa_LanDeviceInfo* out);
    int countLanDevicesByAddress(const Kessa_LanDeviceInfo& record);

    static constexpr int kPresetSize = 68;
    void setPreset(const QString& key, const uint8_t* preset);
    void clearPreset(const QString& key, const uint8_t* preset);
    // Copies the preset's 68 bytes into out; false when there is none.
    bool findPreset(const QString& key, int presetNumber, uint8_t* out);
    // A tour request: the tour number, then a 68-byte preset record.
    void addTourPreset(const QString& key, const uint8_t* request);
    void removeTourPreset(const QString& key, const uint8_t* request, int position);
    void clearTour(const QString& key, int tourNumber);
    void removePresetFromTours(const QString& key, const uint8_t* preset);
    int tourPresetCount(const QString& key, int tourNumber);

private:
    CDataCenter();
    ~CDataCenter();

    using Preset = std::array<uint8_t, kPresetSize>;
    using PresetList = std::vector<std::unique_ptr<Preset>>;

    void runLoad();
    bool step(LoadStep s);
    // The switch's end of the leaving operator's state (see setUserFolder).
    void endOperatorState();
    void clearDeviceStates();
    // A folder was set (m_userLock held).
    void pathsSetLocked();
    int removeLoggedIn(int id, int waitMs, bool* timedOut);
    IDeviceEngineLinks& links();
    void logLine(const QString& line);

    // Companion stores (tours, views, record plans, alarm settings, XML
    // files, local record index, recording settings) plug in here; see
    // CDataCenterStores.cpp.
    void loadRecordPlans();
    void loadViewProjects();
    void loadTourProjects();
    void loadXmlFiles();
    void loadWindowSchedules();
    void loadAlarmSettings();
    void applyRecordSettings(const RecordSettingsValues& values);
    void reopenCompanionStores();
    void deleteCompanionStores();

    std::mutex m_removalLock;  // one removal waits at a time
    std::mutex m_removalStateLock;  // the fields below
    std::condition_variable m_removalDone;
    int m_removalId = -1;  // the device whose logout is awaited; -1 none
    bool m_removalFinished = false;
    int m_removalResult = -1;

    std::mutex m_statusLock;
    std::map<int, int> m_status;
    std::mutex m_abilityLock;
    std::map<int, QByteArray> m_abilities;
    std::mutex m_lanLock;
    std::map<QString, Kessa_LanDeviceInfo> m_lan;
    std::mutex m_openStateLock;
    std::map<QString, std::pair<int32_t, int32_t>> m_openStates;
    std::mutex m_recordStateLock;
    std::map<QString, uint8_t> m_recordStates;
    std::mutex m_presetLock;
    std::map<QString, PresetList> m_presets;
    std::mutex m_tourLock;
    std::map<QString, std::map<uint8_t, PresetList>> m_tours;
    std::mutex m_decoderLock;
    std::vector<QByteArray> m_decoders;
    std::mutex m_channelAbilityLock;
    std::map<QString, std::array<int32_t, 4>> m_channelAbilities;

    CAlarmLinkConfig m_alarmLink;
    CXmlBackUpManager m_backup;
    CXmlBackupPeriodTimeManager m_backupPeriod;

    mutable std::mutex m_userLock;  // the user record, the folders and the loaded values below
    Kessa_UserInfo m_user;
    QString m_dataFolder;
    QString m_storesFolder;     // the folder the per-user stores serve
    QString m_companionFolder;  // the folder the companion stores were last reopened for
    QString m_capturePath;
    QString m_recordPath;
    QString m_downloadPath;
    RecordSettingsValues m_recordValues;
    bool m_pathsKnown = false;  // the folders were loaded or set
    QString m_pathsFolder;      // the settings folder they were loaded from or set for

    std::mutex m_dataLock;
    std::atomic<uint8_t> m_autoModifyIP{0};
    std::atomic<int> m_fluencyLevel{4};
    std::atomic<int> m_openGLState{-1};
    std::mutex m_openGLLock;
    std::condition_variable m_openGLKnown;
    std::atomic<int> m_clientKind{0};
    intptr_t m_callbacks[3] = {0, 0, 0};

    std::mutex m_loaderLock;  // the loader thread, its running flag and the observer
    std::condition_variable m_loaderDone;
    std::thread m_loader;
    bool m_loading = false;
    bool m_storesLoading = false;  // from the start of a load until its data lock is given up
    bool m_loaderStopped = false;
    std::atomic<bool> m_cancelLoad{false};
    std::function<void(LoadStep)> m_observer;
    std::atomic<IDeviceEngineLinks*> m_links{nullptr};
};

} // namespace kessa

#endif
