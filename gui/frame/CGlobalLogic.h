// The one object through which the GUI reaches the core library: it
// initialises the core, wraps its exports, keeps the preview bookkeeping and
// turns every core event into a signal on the GUI thread. Each event's
// payload is copied inside the core's callback; no signal carries a pointer
// into core memory (buffers the asking page owns pass on as its own pointer).
#pragma once

#include "KessaClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class QSoundEffect;

// Laid out nowhere the GUI reads; passed on as an opaque pointer.
struct Kessa_AIFaceInfo_CV_Face;
Q_DECLARE_OPAQUE_POINTER(Kessa_AIFaceInfo_CV_Face*)

Q_DECLARE_METATYPE(Kessa_LanDeviceInfo)
Q_DECLARE_METATYPE(Kessa_DeviceInfo)
Q_DECLARE_METATYPE(Kessa_DeviceGroupInfo)
Q_DECLARE_METATYPE(Kessa_UserInfo)
Q_DECLARE_METATYPE(Kessa_LogInfo)
Q_DECLARE_METATYPE(Kessa_RecordInfo)
Q_DECLARE_METATYPE(Kessa_ProjectInfo)

// Parses an IPv6 text into 16 bytes in network order; 1, or 0 after printing why.
int parseIpv6(const char* text, unsigned char out[16]);

// One core event with its payload copied, as it travels to the GUI thread.
struct ClientEvent {
    int type = 0;
    int kind = 0;
    intptr_t v[6] = {0, 0, 0, 0, 0, 0};
    QByteArray payload;   // record or text copied from the data value
    QByteArray payload2;  // text copied from the second data value
    bool hasPayload = false;
};

class CGlobalLogic : public QObject
{
    Q_OBJECT

public:
    static CGlobalLogic* Instance(int clientKind = 0);
    static void UnInstance();
    static CGlobalLogic* existing();

    // ---- the tray program's form (client kind 1, CGlobalLogicTray.cpp) ----
    int clientKind() const { return m_clientKind; }
    static bool isTray();
    // Set by the tray's login: alarms record only while logged in with the record right.
    bool trayAlarmRecording = false;
    // The record kind of an alarm kind: motion 2, every other kind 1.
    static int trayAlarmRecordKind(int alarmKind);

    // The core's event callback and the playback/download position callback.
    static void KESSA_CALL onClientEvent(int type, int kind, intptr_t deviceId, intptr_t channel, intptr_t value,
                                         intptr_t data, intptr_t data2, intptr_t extra, void* user);
    static void KESSA_CALL onPlayPosition(int handle, int position, int total, int unused, void* user);

    static QString errorString(int code);
    static QString upgradeErrorString(int code);
    static char* ipv6ToHex(char* out, const char* text);
    static int commonPrefixBits(const char* a, const char* b);

    // The live page that runs a tour; GUI thread only.
    QPointer<QObject> tourPage;
    long lastPlaybackDevice = 0;
    int lastPlaybackChannel = 0;
    int playbackLogState = 0;  // 0 none, 1 device playback, 2 local playback

    // ---- local operation logs, alarm sounds, update check (CGlobalLogicLogs.cpp) ----
    // A zeroed operation record (log type 0) of the current local time with
    // its text cut to textLimit bytes at a character boundary.
    static Kessa_LogInfo makeOperationLog(int subType, long deviceId, int channel, const QString& text = QString(),
                                          int textLimit = 64);
    // Hands a record to the local log database's queue.
    static int appendLocalLog(const Kessa_LogInfo& info);
    void writeLoginLog();
    void writeRecordLog(long deviceId, int channel, bool start);
    void writePlaybackLog(long deviceId, int channel, int value, int kind);
    void writeDownloadLog(const Kessa_RecordInfo& record);
    void writeSoundLog(long deviceId, int channel, int value);
    void writePtzLog(long deviceId, int channel);
    void writeColorLog(long deviceId, int channel);
    // 18 "Save View", 19 "Remove View", 20 "Call View".
    void writeViewLog(int subType, const QString& viewName);
    void writeViewRemovedLog(const QString& viewName);
    int writeDeviceOperationLog(long deviceId);
    static int writeLocalLogInfo(const Kessa_LogInfo& info);
    // The core's update check on a 1184-byte version record: true when its
    // answer is positive. Any thread.
    static bool checkNewVersion(char* versionRecord);
    // The one player of the alarm sounds; "lost.wav", "outAlarm.wav",
    // "motion.wav", "cover.wav" by alarm kind (empty for others).
    QSoundEffect* alarmSoundPlayer();
    static QString alarmSoundFile(int kind);

    // ---- users ----
    int userLogin(const QString& user, const QString& password, int kind, const QString& server);
    int loadUsers();
    int addUser(const QString& name, const QString& password, int rights);
    int editUser(const QString& oldName, const QString& newName, const QString& password, int rights);
    bool removeUser(const QString& name);
    int addDeviceToUser(const QString& user, long deviceId);
    int removeDeviceFromUser(const QString& user, long deviceId);
    int checkUserExist(const QString& name);
    int getLoginedUser(Kessa_UserInfo* user);
    int getUserPower(int bit);

    // ---- groups and devices ----
    int addGroup(const QString& name);
    int removeGroup(int groupId);
    int getGroupList(Kessa_DeviceGroupInfo* groups, int* count);
    int getGroupInfo(int groupId, Kessa_DeviceGroupInfo* group);
    int getDeviceInfo(long deviceId, Kessa_DeviceInfo* device);
    int getDeviceByID(const QString& serial, Kessa_DeviceInfo* device);
    int getDeviceByCloudID(const QString& cloudId, Kessa_DeviceInfo* device);
    int addDevice(int groupId, int addType, const QString& address, int port, const QString& identity,
                  const QString& user, const QString& password, const QString& name, int vendor);
    int editDevice(long deviceId, const Kessa_DeviceInfo* device);
    int removeDevice(long deviceId);
    int loadDevices();
    int searchDevice(int timeoutMs, bool showAdded, int ipv6);
    int getFirstDevice(Kessa_DeviceInfo* device, intptr_t reserved = 0);
    int getNextDevice(Kessa_DeviceInfo* device, intptr_t reserved = 0);
    int getLocalDeviceList(int groupId, Kessa_DeviceInfo* devices, int* count);
    int setAutoModifyIP(int on);
    int getAutoGetAddress(long deviceId, Kessa_ModifyIPInfo* record);
    int modifyDeviceIP(long deviceId, Kessa_ModifyIPInfo* record);
    int modifyIPWithoutLogin(const char* key, const char* address, int port, const char* mask, const char* gateway,
                             const char* user, const char* password);
    int startDeviceUpgrade(long deviceId, const char* path, int selector, int mode);
    int startDeviceBatchUpgrade(const char* path, int selector, const int* deviceIds, int count);

    // ---- live view (preview bookkeeping) ----
    int startPreview(long deviceId, int channel, int window, int stream);
    int stopPreviewByWnd(int window);
    int stopPreview(long deviceId, int channel);
    int playDevice(long deviceId, int firstWindow, int paneCount, int stream, int windowBase);
    int stopDevice(long deviceId);
    void reconnectDevicePreviews(long deviceId);
    int createPlayWindow(int window, uintptr_t nativeWindow, int mode);
    int getWndChannelInfo(int window, int* deviceId, int* channel);
    int isWindowPlaying(int window);
    int getVideoSize(int window, int* width, int* height);
    int displayRegion(int window, int left, int top, int right, int bottom, int value1, int value2, void* reserved,
                      int enable);
    int captureByChannel(long deviceId, int channel, const char* path);
    int captureByWnd(int window, intptr_t reserved, const char* path);
    int toggleSound(int window);
    int openSound(int window);
    int closeSound(int window);
    int setColorInfo(int window, const int* colors);
    int getColorInfo(int window, int* colors);
    int setFishEyeMode(int window, int mode);
    int setPlayRenderStatus(int window, int endWindow, int status);
    int setAiFaceInfo(int window, Kessa_AIFaceInfo_CV_Face* face, unsigned char* image, int a, int b);
    int setFluencylevel(int level);
    int isSupportOpenGL();
    int isTouring();

    // ---- device configuration ----
    int setDeviceConfig(long deviceId, int channel, int type, void* buffer, int length);
    int setDecoderWindowMode(long deviceId, int paneCount, int value);
    int getDeviceConfig(long deviceId, int channel, int type, void* buffer, int length, int flag);
    int getDeviceConfig_V2(long deviceId, int channel, int type, void* record, int length, int flag);
    int setDeviceConfig_V2(long deviceId, int channel, int type, void* record, int length);
    int getDeviceEncodeConfigBitRateValue(long deviceId, intptr_t reserved, void* encodeRecord, int channel,
                                          int stream, void* rateRecord);
    int getDeviceEncodeConfigBitRateValueByFrameChanged(long deviceId, intptr_t reserved, void* encodeRecord,
                                                        int channel, const void* videoFormat, int stream,
                                                        int reserved2);
    int searchWifiDevices(long deviceId, int channel, void* buffer);
    int queryDeviceLogInfo(const QString& device, int reserved, int type, const QDateTime& begin,
                           const QDateTime& end, int direction);

    // ---- record search, playback and downloads (CGlobalLogicPlayback.cpp) ----
    int queryLocalRecordByChannel(long deviceId, int channel, const QDateTime& begin, const QDateTime& end, int type);
    int queryLocalRecordByWnd(int window, const QDateTime& begin, const QDateTime& end, int type);
    int queryDeviceRecord(long deviceId, int channel, const QDateTime& begin, const QDateTime& end, int type,
                          int sequence);
    int playbackByFile(int window, const QList<Kessa_RecordInfo>& records, const QDateTime& start);
    int stopPlayback(int handle);
    int pausePlayback(int handle);
    int fastPlayback(int handle);
    int slowPlayback(int handle);
    int seekPlayback(int handle, int position);
    int getPlaybackStatus(int handle);
    int playbackNextFrame(int handle);
    int playbackPreFrame(int handle);
    int getPlayStatus(int handle, int* state);
    int getPlaySpeed(int handle);
    int startDownloadRecordFile(const Kessa_RecordInfo* record);
    int downloadByTime(const Kessa_DownloadByTimeInfo* info);
    int stopDownloadRecordFile(int downloadId);
    int changeRecordFormatToAvi(const QString& source, const QString& target);

    // ---- talk, PTZ, reboot and clock (CGlobalLogicDeviceControl.cpp) ----
    int startTalk(long deviceId);
    int stopTalk(long deviceId);
    int sendPTZCommand(int window, int command, int valueA, int valueB);
    int rebootDevice(long deviceId);
    int sycDeviceTime(long deviceId);

    // ---- tour and view projects (CGlobalLogicProjects.cpp) ----
    int loadTourProjects();
    int appendTourProject(const Kessa_ProjectInfo* project);
    int removeTourProject(int tourIndex);
    int getTourProjectsCount();
    int getTourProject(int tourIndex, Kessa_ProjectInfo* project);
    int editTourProject(int tourIndex, const Kessa_ProjectInfo* project);
    int startTour(int windowBase);
    int stopTour();
    int loadViewProjects();
    int createViewProject(const char* name, int firstWindow, int count);
    int getViewProject(int projectId, Kessa_ViewProjectInfo* project);
    int removeViewProject(int projectId);

    // ---- local recording and record plans (CGlobalLogicRecording.cpp) ----
    int startRecord(int window);
    int stopRecord(int window);
    int toggleRecord(int window);
    int isRecording(int window);
    int startAlarmRecord(long deviceId, int channel, int kind);
    int stopAlarmRecord(long deviceId, int channel, int kind);
    int stopAllRecord();
    int getRecordSettings(Kessa_RecordSettings* settings);
    int addCalendoDevice(Kessa_CalendoDeviceInfo device);
    int getAllCalendoDevices(Kessa_CalendoDeviceInfo* devices, intptr_t reserved = 0);
    int addCalendoTime(const Kessa_CalendoTimeInfo* plan);
    int removeCalendoTime(long deviceId, int channel);
    int getCalendoTimeByIDandChannel(Kessa_CalendoTimeInfo* plan, long deviceId, int channel);

    // ---- folders, device file, alarm settings, capabilities (CGlobalLogicSettings.cpp) ----
    int setCapturePath(const QString& folder);
    QString getCapturePath();
    int setDownloadPath(const QString& folder);
    QString getDownloadPath();
    int exportDevicesDB(const QString& folder);
    int importDevicesDB(const QString& file);
    int getLanDeviceInfo(const QString& key, Kessa_LanDeviceInfo* device);
    int setAlarmSettings(int window, Kessa_AlarmSettingInfo* settings);
    int getAlarmArmConfig(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    int setAlarmArmConfig(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    int getVendorCap();
    int getPlatformCap();
    int registerAllCallback(int kind, void* callback, void* user);
    int enableAutoModDeviceIP(int on);
    int testIP(intptr_t value);

public slots:
    int onGetChannelName(long deviceId, char* buffer);
    int onGetDecoderStatus(long deviceId, char* buffer);

    void onUpdateDeviceStatus(long deviceId, int status);
    void onUpdateRealPlayStatus(long deviceId, int channel, int state);
    void onCloseVideoByDeviceDisConnect(long deviceId, int channel, int window, int stream);
    void onAlarmInfo(Kessa_LogInfo info);
    void onNotifyRebootResult(long deviceId, int result);
    void onUpdateTalkStatus(long deviceId, int on);

signals:
    // lists
    void userAdded(Kessa_UserInfo);
    void groupAdded(Kessa_DeviceGroupInfo);
    void groupRemoved(long);
    void deviceAdded(Kessa_DeviceInfo);
    void deviceRemoved(Kessa_DeviceInfo);
    void clearAddedDevice();
    void searchDeviceStarted();
    void searchedOneDevice(Kessa_LanDeviceInfo, int);
    void searchDeviceEnded();
    void emitSetAiFaceInfo(int, Kessa_AIFaceInfo_CV_Face*, unsigned char*, int, int);
    void config(long);
    // declared for users; nothing emits them
    void playbackStateChanged();
    void playSound(QString);
    void maximazeWindow(int);
    void alarmMessage(long, int, int, bool, QDateTime);
    void emitChangedNextFramedStyle(bool);
    void emitChangedPreFramedStyle(bool);
    void emitChangedFastedStyle(bool);
    void emitChangedSlowedStyle(bool);
    // events
    void updateDeviceInfo(Kessa_DeviceInfo);
    void updateDeviceStatus(long, int);
    void notifyRebootResult(long, int);
    void deviceLogInfoSearch(Kessa_LogInfo, int);
    void emitLoginfoDeviceBtnState(long, int, int);
    void recordSearched(long, long, Kessa_RecordInfo, int);
    void updateGetAutoGetAddressInfo(long, int);
    void updateModifyDeviceIPResult(long, int);
    void updateModifyDeviceIPResultOnTableView(long, int);
    void updateRealPlayStatus(long, int, int);
    void closeVideoByDeviceDisConnect(long, int, int, int);
    void showVideoRsp(int, long);
    void showFishEyeEnable(int, long, int);
    void closeVideoRsp(int);
    void capturePictureByDeviceConfig(long, int, int, QString);
    void capturePicture(long, int, int, QString);
    void updateRecordStatus(long, int, int, bool);
    // The record disks' state (KessaRecordDiskState) and the best margin in MB.
    void recordDiskState(int state, int marginMb);
    void resolutionChanged(int, int, int);
    void openPlaybackRsp(int, long);
    void closePlayBackRsp(int);
    void updateDownloadFilesPos(long, int, int, QByteArray, QByteArray, long);
    void downloadByTimePosChanged(long, int, int, QString, QString, long);
    void updateDownloadFileState(long, int, QString, int);
    void downloadByTimeState(long, int, QString, int);
    void playbackStoped(bool, long, int, int);
    void playbackStoped(bool);
    void emitChangedPausedStyle(bool);
    void emitChangedStopedStyle(bool);
    void playbackFastedSpeed(int);
    void playbackSlowedSpeed(int);
    void tourChangeWindowMode(int);
    void showVideoPicture(int, QByteArray, int, int, int);
    void deviceConfigUpdated(long, int, int, const char*, int, int);
    void outputModeConfigChanged(long, int);
    void deviceConfigSaved(long, int, int, int);
    void getQualifiedRate(long, int, int, char*);
    void deviceConfigGetEncodeBitRateValue(long, int, int, char*, int);
    void updateChannelNames(long, char*, int);
    void updateDecoderStatus(long, char*, int);
    void updateFishEyeEnable(long, bool, int, int);
    void updateDeviceBatchUpgradeProgress(long, long, int, int, int, int);
    void updateDeviceUpgradeProgress(long, long, int, int, int, int);
    void alarmInfo(Kessa_LogInfo);
    void playbackTimePos(long, long, long);
    // facade slots
    void deviceConnected(long);
    void deviceDisconected(long);
    void updateDeviceDisconnectStatus(long, int);
    void realPlayStarted(long, int, int);
    void realPlayStoped(long, int);
    // tour and view project lists
    void projectAdded(Kessa_ProjectInfo);
    void projectRemoved(int);
    void clearViewProjects();
    void viewProjectAdded(int, QString);

private:
    explicit CGlobalLogic(int clientKind);
    ~CGlobalLogic() override;

    // The hand-over of copied events to the GUI thread: a queue in arrival
    // order under its own lock, drained by one posted call at a time.
    void enqueue(ClientEvent&& event);
    void drainEvents();
    void deliverPosition(const ClientEvent& event);
    std::mutex m_eventLock;
    std::vector<ClientEvent> m_events;
    bool m_drainPosted = false;

    // Runs one copied event on the GUI thread, in arrival order.
    void deliver(const ClientEvent& event);
    void deliverAlarm(const ClientEvent& event);
    void playbackLogStep(int extra);
    void startPreviewInWindow(long deviceId, int channel, int window, int stream, int keep);

    // Records of decoder split requests: the core reads them on its own
    // thread after the call returns, so they live as long as the facade.
    std::vector<std::unique_ptr<int32_t[]>> m_decoderModeRecords;

    static CGlobalLogic* s_instance;

    // The tray program's form (client kind 1).
    int m_clientKind = 0;
    static bool trayIgnores(int typeKind);
    void onTrayAlarm(const Kessa_LogInfo& info);
};
