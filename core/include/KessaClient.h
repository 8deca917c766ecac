/* The public interface of the client core library Kessacore.
   A program outside the project includes this header and links
   libKessacore.so. The C-compatible part compiles as C; the records that
   hold standard-library types are added for C++ only. */
#ifndef KESSA_CLIENT_H
#define KESSA_CLIENT_H

#include <stddef.h>
#include "KessaDefs.h"
#include "KessaResult.h"
#include "KessaEvents.h"
#include "KessaDeviceRecords.h"
#include "KessaUserRecords.h"
#include "KessaProjectRecords.h"
#include "KessaRecordFileRecords.h"
#include "KessaLogRecords.h"
#include "KessaCalendoRecords.h"
#include "KessaPrivateHead.h"

#ifdef __cplusplus
#include "KessaCppRecords.h"
#endif

KESSA_BEGIN_DECLS

/* Life cycle. Both always return 0. clientKind: 0 the main program,
   1 the record-plan tray program.
   Once Kessa_Client_UnInit has begun, every other export returns -25
   (KESSA_CLIENT_ERROR_NOT_SUPPORT) at once and touches nothing, until the
   next Kessa_Client_Init; UnInit waits for the calls already inside before
   it tears the core down. A host may therefore keep calling from worker
   threads or late timers: they get -25, never a freed object. UnInit must
   not be called from the event callback. A host that returns from main
   without UnInit gets it run for it at the exit.
   Rights: an export that acts for an operator's right (a UserRight bit of
   the logged-in operator) answers -15 (KESSA_CLIENT_ERROR_NO_POWER) without
   it, with nothing changed; the family comments below name the bits. Reads,
   stops and closes need no right. */
KESSA_API int KESSA_CALL Kessa_Client_Init(int reserved, Kessa_Client_EventCallback callback, void* user, int clientKind);
KESSA_API int KESSA_CALL Kessa_Client_UnInit(void);

/* Operator login. kind 0 a local account, 1 a cloud account on the cloud
   server given (used for kind 1 only), 2 not supported (-25); any other
   kind returns 0. 1 on success, else a negative result code; -1 for a
   name that breaks the account name rule (see Kessa_Client_AddUser).
   A login that switches operator returns before the operator's stores are
   loaded; event (3,21) (KESSA_MEDIA_STORES_LOADED) ends the load. Listings
   and reads of the folders made meanwhile wait for the load, and so does
   every change of stored data
   (devices, groups, accounts, tours, views, plans, settings), so a host may
   log in and add its devices at once; a host that wants the full lists
   waits for (3,21). */
KESSA_API int KESSA_CALL Kessa_Client_UserLogin(const char* user, const char* password, int kind,
                                                const char* server);
/* ---- Local operator accounts ----
   Results: 1 (or an id) success, 0 none or nothing done, negative a
   KESSA_CLIENT_ERROR_* code.
   Rights: AddUser, RemoveUser, EditUser need bit 10 (USER_RIGHT_AUTHORITY). */
/* 1 and the first or next account, 0 at the end or for a null buffer; the
   password is filled in only for a holder of bit 10. */
KESSA_API int KESSA_CALL Kessa_Client_GetFirstUser(Kessa_UserInfo* user);
KESSA_API int KESSA_CALL Kessa_Client_GetNextUser(Kessa_UserInfo* user);
/* The new id; -1 null or over-long text, or a name that is empty, "." or
   "..", holds "/" or "\" or a control character (below 0x20, 0x7F-0x9F);
   -38 the name exists. An operator keeps only the ten rights bits 0-9
   (USER_RIGHT_OPERATOR_ALL); other bits of rights are dropped. */
KESSA_API int KESSA_CALL Kessa_Client_AddUser(const char* name, const char* password, int rights);
/* 1 removed; -1 null; -8 unknown; -15 also for the administrator, who stays. */
KESSA_API int KESSA_CALL Kessa_Client_RemoveUser(const char* name);
/* The store's result; -1 also for a new name that breaks the name rule of
   Kessa_Client_AddUser. The administrator keeps its rights; an operator's
   keep bits 0-9 only. */
KESSA_API int KESSA_CALL Kessa_Client_EditUser(const char* name, const char* newName, const char* newPassword,
                                               int rights);
KESSA_API int KESSA_CALL Kessa_Client_CheckUserExist(const char* name);
/* 1 when bit `bit` (UserRight) of the logged-in user's rights is set. */
KESSA_API int KESSA_CALL Kessa_Client_GetUserPower(int bit);
KESSA_API int KESSA_CALL Kessa_Client_GetLoginedUser(Kessa_UserInfo* user);
/* Not supported: -25. */
KESSA_API int KESSA_CALL Kessa_Client_AddDeviceToUser(intptr_t reserved1, intptr_t reserved2);
KESSA_API int KESSA_CALL Kessa_Client_RemoveDeviceFromUser(intptr_t reserved1, intptr_t reserved2);
KESSA_API int KESSA_CALL Kessa_Client_GetCloudDeviceList(intptr_t reserved1, intptr_t reserved2);

/* ---- Devices and groups ----
   List calls take the array's capacity in *count and return the number
   copied (also written to *count).
   Rights: adding, editing and removing devices and groups, RemoveDeviceByID,
   RemoveAllDevice and the device list file (ExportDevicesDB,
   ImportDevicesDB) need bit 4 (USER_RIGHT_DEVICE_MANAGER); SetAutoModifyIP
   needs bit 8 (USER_RIGHT_CLIENT_CONFIG). The device records returned
   (GetLocalDeviceList, GetDeviceInfo, GetDeviceByID, GetDeviceByCloudID,
   GetFirstDevice, GetNextDevice) carry the device's password only for a
   holder of bit 4; for others the Password field is empty. */
KESSA_API int KESSA_CALL Kessa_Client_GetGroupList(Kessa_DeviceGroupInfo* groups, int* count);
/* The new group id, or a negative code: -1 for a null, empty or over-long
   name or one with a control character. */
KESSA_API int KESSA_CALL Kessa_Client_AddGroup(const char* name);
/* 1 removed, 0 unknown; -1 for the default group 0, which always stays. */
KESSA_API int KESSA_CALL Kessa_Client_RemoveGroup(int groupId);
KESSA_API int KESSA_CALL Kessa_Client_GetGroupInfo(int groupId, Kessa_DeviceGroupInfo* group);
/* No effect: 0. */
KESSA_API int KESSA_CALL Kessa_Client_EditGroup(intptr_t reserved1, intptr_t reserved2);
KESSA_API int KESSA_CALL Kessa_Client_RemoveGroupByName(intptr_t reserved);
KESSA_API int KESSA_CALL Kessa_Client_GetLocalDeviceList(int groupId, Kessa_DeviceInfo* devices, int* count);
/* 1, or -2 for an unknown id. */
KESSA_API int KESSA_CALL Kessa_Client_GetDeviceInfo(int deviceId, Kessa_DeviceInfo* device);
/* serial: the serial, or the serial, "_" and a rest. */
KESSA_API int KESSA_CALL Kessa_Client_GetDeviceByID(const char* serial, Kessa_DeviceInfo* device);
KESSA_API int KESSA_CALL Kessa_Client_GetDeviceByCloudID(const char* cloudId, Kessa_DeviceInfo* device);
KESSA_API int KESSA_CALL Kessa_Client_GetFirstDevice(Kessa_DeviceInfo* device, intptr_t reserved);
KESSA_API int KESSA_CALL Kessa_Client_GetNextDevice(Kessa_DeviceInfo* device, intptr_t reserved);
/* serialAndMac: the cloud serial, "_" and the MAC. */
KESSA_API int KESSA_CALL Kessa_Client_RemoveDeviceByID(const char* serialAndMac);
KESSA_API int KESSA_CALL Kessa_Client_RemoveAllDevice(void);
KESSA_API int KESSA_CALL Kessa_Client_SetAutoModifyIP(int on);
/* Adds: the new device id; -100 when 1000 devices are stored; -1, -12
   (name exists), -13 (address exists) or -6 (no such group). A null name
   takes the address, UUID or serial. */
KESSA_API int KESSA_CALL Kessa_Client_AddDeviceByIP(const char* address, int port, const char* user,
                                                    const char* password, int vendor, const char* name,
                                                    int groupId);
KESSA_API int KESSA_CALL Kessa_Client_AddDeviceByUUID(const char* uuid, const char* user, const char* password,
                                                      intptr_t reserved, const char* name, int groupId);
/* id: a serial, "_" and a rest. */
KESSA_API int KESSA_CALL Kessa_Client_AddDeviceByID(const char* id, const char* user, const char* password,
                                                    int vendor, const char* name, int groupId);
/* 1 edited; 0 no device has the serial; else the negative code of the edit
   (-1 also for an over-long text or a name of another device). */
KESSA_API int KESSA_CALL Kessa_Client_EditDeviceByID(const char* serial, const char* user, const char* password,
                                                     const char* name, intptr_t reserved);
/* Takes user, password, name, address, login kind, cloud serial, group and
   port; 0 success, -2 unknown id, else a negative code. */
KESSA_API int KESSA_CALL Kessa_Client_EditDevice(int deviceId, const Kessa_DeviceInfo* device);
/* 0 or the logout's result; -2 unknown id. Closes the device's windows. */
KESSA_API int KESSA_CALL Kessa_Client_RemoveDevice(int deviceId);

/* ---- Play windows and live view ----
   Window indices: live windows 0-255, playback windows 256 and up.
   Rights: StartPreview, StartPreviewAll, CaptureByWnd, CaptureByChannel,
   OpenSound, SetColorInfo, StartTour and StartTalk need bit 0
   (USER_RIGHT_LIVE_VIEW); SendPTZCommand needs bit 2 (USER_RIGHT_PTZ). */
/* mode 0 a live window, 1 a playback window; returns 0. */
KESSA_API int KESSA_CALL Kessa_Client_CreatePlayWindow(int window, uintptr_t nativeWindow, int mode);
/* stream 0 main, 1 sub; keep 0 closes what the window showed first.
   Returns 1; the outcome arrives as events (2,0) and (3,0) or (3,1). */
KESSA_API int KESSA_CALL Kessa_Client_StartPreview(int deviceId, int window, int channel, int stream,
                                                   uint8_t keep);
KESSA_API int KESSA_CALL Kessa_Client_StopPreviewByWnd(int window);
KESSA_API int KESSA_CALL Kessa_Client_StopPreview(int deviceId, int channel);
KESSA_API int KESSA_CALL Kessa_Client_StartPreviewAll(int stream);
KESSA_API int KESSA_CALL Kessa_Client_IsWindowPlaying(int window);
/* -1 null pointer, -37 no such window; else 1 when a channel is bound, 0 not. */
KESSA_API int KESSA_CALL Kessa_Client_GetWndChannelInfo(int window, int* deviceId, int* channel);
/* 1 posted; 0 for an unknown window or an inverted rectangle (right below
   left or bottom below top; an empty one resets the region). */
KESSA_API int KESSA_CALL Kessa_Client_DisplayRegion(int window, int left, int top, int right, int bottom,
                                                    int value1, int value2, void* reserved, int enable);
KESSA_API int KESSA_CALL Kessa_Client_GetVideoSize(int window, int* width, int* height);
/* window .. value-1 (value -1: that window only); 0 for a window outside
   0-319 or an empty range (value not above window). */
KESSA_API int KESSA_CALL Kessa_Client_SetPlayRenderStatus(int window, int value, int on);
/* level 1 (most fluent) to 7 (most real-time): 1; -1 for another level. */
KESSA_API int KESSA_CALL Kessa_Client_SetFluencylevel(int level);
/* 1 when an OpenGL context can be made on live window 0 (tested once). */
KESSA_API int KESSA_CALL Kessa_Client_IsSupportOpenGL(void);
KESSA_API int KESSA_CALL Kessa_Client_IsTouring(void);
/* Shows the stored tour projects in turn from live window windowBase on
   (entry i of a project in window windowBase + i); 1, or 0 for a base
   outside the live windows. StopTour closes every live window; 1. */
KESSA_API int KESSA_CALL Kessa_Client_StartTour(int windowBase);
KESSA_API int KESSA_CALL Kessa_Client_StopTour(void);
/* path null or empty: "<capture folder>/<time>.bmp", reported by event (3,2). */
KESSA_API int KESSA_CALL Kessa_Client_CaptureByWnd(int window, intptr_t reserved, const char* path);
KESSA_API int KESSA_CALL Kessa_Client_CaptureByChannel(int deviceId, int channel, intptr_t reserved,
                                                       const char* path);
/* window below 0: every live window. 1; -37 for a playback window that
   was never registered. */
KESSA_API int KESSA_CALL Kessa_Client_OpenSound(int window);
KESSA_API int KESSA_CALL Kessa_Client_CloseSound(int window);
KESSA_API int KESSA_CALL Kessa_Client_isSounding(int window);
/* colors: brightness, contrast, saturation, hue. Both return 0. */
KESSA_API int KESSA_CALL Kessa_Client_GetColorInfo(int window, int* colors);
KESSA_API int KESSA_CALL Kessa_Client_SetColorInfo(int window, const int* colors);

/* Device configuration. Records and type ids: KessaConfigRecords.h. The
   posted calls return 1 and answer by events of type 4 (the caller's
   buffer stays valid until its event); -1 for a null buffer or a negative
   length, and nothing is posted. A save longer than its type's record
   (KessaConfigTypeInfo.size; for type 93 the largest record of the table)
   is refused the same way, before anything is copied.
   Rights: bit 3 (USER_RIGHT_DEVICE_CONFIG) for GetDeviceConfig,
   SetDeviceConfig, both _V2 calls, DevGetConfig, DevSetConfig, the two
   bit-rate calls, SearchWifiDevices, SetFishEyeMode, GetAutoGetAddress,
   ModifyDeviceIP, ModifyIPWithoutLogin, StartDeviceUpgrade,
   StartDeviceBatchUpgrade, RebootDevice and SycDeviceTime. GetChannelName,
   GetDecoderStatus (the device tree's) and SearchDevice need none. */
KESSA_API int KESSA_CALL Kessa_Client_GetDeviceConfig(int deviceId, int channel, int type, void* buffer, int length,
                                                      int flag);
KESSA_API int KESSA_CALL Kessa_Client_SetDeviceConfig(int deviceId, int channel, int type, void* buffer, int length);
/* In the caller's thread; type 63 with a record of at least 1,239,336 bytes only, else -1.
   The record read (here or by GetDeviceConfig) carries its sources'
   passwords only for a holder of bit 4; a source written back with a blank
   password gets the one stored for that device or, for a caller without
   bit 4, the one the decoder holds for the same address, port and account. */
KESSA_API int KESSA_CALL Kessa_Client_GetDeviceConfig_V2(int deviceId, int channel, int type, void* record,
                                                         int length, int flag);
KESSA_API int KESSA_CALL Kessa_Client_SetDeviceConfig_V2(int deviceId, int channel, int type, void* record,
                                                         int length);
/* Raw device commands in the caller's thread: -1 null buffer, -2 unknown
   device, 0 no connection, -3 not logged in, else the client code. */
KESSA_API int KESSA_CALL Kessa_Client_DevGetConfig(int deviceId, int command, void* buffer, int length);
KESSA_API int KESSA_CALL Kessa_Client_DevSetConfig(int deviceId, int command, const void* buffer, int length);
/* Bit rate of a stream of the encode record; rateRecord (a KESSA_RATE_RECORD,
   may be null) asks for the qualified list of stream 1. Event (4,3). */
KESSA_API int KESSA_CALL Kessa_Client_GetDeviceEncodeConfigBitRateValue(int deviceId, intptr_t reserved,
                                                                        void* encodeRecord, int channel, int stream,
                                                                        void* rateRecord);
/* The same after a frame-rate change; videoFormat: seven int32 words. Events (4,3) and (4,0). */
KESSA_API int KESSA_CALL Kessa_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(
    int deviceId, intptr_t reserved, void* encodeRecord, int channel, const void* videoFormat, int stream,
    int reserved2);
/* buffer: 4,484 bytes. */
KESSA_API int KESSA_CALL Kessa_Client_SearchWifiDevices(int deviceId, int channel, void* buffer);
/* buffer: 4,096 bytes; event (4,4). */
KESSA_API int KESSA_CALL Kessa_Client_GetChannelName(int deviceId, void* buffer);
/* buffer: 13,696 bytes; event (4,5). */
KESSA_API int KESSA_CALL Kessa_Client_GetDecoderStatus(int deviceId, void* buffer);
KESSA_API int KESSA_CALL Kessa_Client_SetFishEyeMode(int deviceId, int channel, int mode);
/* LAN search of every family in the caller's thread; *count: capacity in, records out. Returns 0. */
KESSA_API int KESSA_CALL Kessa_Client_SearchDevice(Kessa_LanDeviceInfo* devices, int* count, unsigned char all,
                                                   int timeoutMs, int mode);
/* Event (1,15) / (1,16); the record stays the caller's until then. */
KESSA_API int KESSA_CALL Kessa_Client_GetAutoGetAddress(int deviceId, Kessa_ModifyIPInfo* record);
KESSA_API int KESSA_CALL Kessa_Client_ModifyDeviceIP(int deviceId, Kessa_ModifyIPInfo* record);
/* key: the LAN search cache key of the device. */
KESSA_API int KESSA_CALL Kessa_Client_ModifyIPWithoutLogin(const char* key, const char* address, int port,
                                                           const char* mask, const char* gateway, const char* user,
                                                           const char* password);
/* mode 0 or 2 the standard upgrade, 1 the extended one; progress by event (4,7).
   -1 for a missing path or one of more than 515 bytes. */
KESSA_API int KESSA_CALL Kessa_Client_StartDeviceUpgrade(int deviceId, const char* path, int selector, int mode);
/* Upgrades the devices one after another; -1 for fewer than one device. */
KESSA_API int KESSA_CALL Kessa_Client_StartDeviceBatchUpgrade(const char* path, int selector, const int* deviceIds,
                                                              int count);

/* ---- Record search, playback and download ----
   Playback windows are 256 and up (registered with Kessa_Client_CreatePlayWindow
   mode 1). Positions are per mille; speeds 1024 = normal.
   Rights: QueryDeviceRecord, QureyLocalRecordByChannel, PlaybackByFile,
   StartDownloadRecordFile and DownloadByTime need bit 1 (USER_RIGHT_PLAYBACK);
   SetDownloadPath needs bit 8 (USER_RIGHT_CLIENT_CONFIG). */
/* Posts the search and returns 0; each file found arrives as (1,12), a
   failed, empty or refused search as one (1,12) with a negative value. */
KESSA_API int KESSA_CALL Kessa_Client_QueryDeviceRecord(int deviceId, int channel, int64_t begin, int64_t end,
                                                        int recordType, int extra);
/* -1 null array or count; else the number found (0 none, count unchanged),
   with *count (in: capacity) set to the number copied. */
KESSA_API int KESSA_CALL Kessa_Client_QureyLocalRecordByChannel(int deviceId, int channel, int64_t begin,
                                                                int64_t end, int recordType,
                                                                Kessa_RecordInfo* records, int* count);
/* -1 null array, count below 1 or above KESSA_PLAYBACK_MAX_FILES, -37 no
   playback window; 1 (device files, or local files that started), 0 local
   files that did not start. The longest list: a day of one-minute files
   fits it with room to spare. */
#define KESSA_PLAYBACK_MAX_FILES 4096
KESSA_API int KESSA_CALL Kessa_Client_PlaybackByFile(int window, const Kessa_RecordInfo* records, int count,
                                                     int startTime, int reserved,
                                                     Kessa_Client_PlaybackPosCallback callback, void* user);
KESSA_API int KESSA_CALL Kessa_Client_StopPlayback(int window);
/* -1 null out, -23 no record or idle; else the play status, *state the window state. */
KESSA_API int KESSA_CALL Kessa_Client_GetPlayStatus(int window, int* state);
KESSA_API int KESSA_CALL Kessa_Client_GetPlaySpeed(int window);
KESSA_API int KESSA_CALL Kessa_Client_GetPlaybackStatus(int window);
KESSA_API int KESSA_CALL Kessa_Client_PasuePlayback(int window);
KESSA_API int KESSA_CALL Kessa_Client_FastPlayback(int window);
KESSA_API int KESSA_CALL Kessa_Client_SlowPlayback(int window);
/* 0 for a position outside 0-1000. */
KESSA_API int KESSA_CALL Kessa_Client_SeekPlayback(int window, int position);
KESSA_API int KESSA_CALL Kessa_Client_PlaybackNextFrame(int window);
KESSA_API int KESSA_CALL Kessa_Client_PlaybackPreFrame(int window);
/* -1 null or local record or a download folder over 170 bytes; else 1. */
KESSA_API int KESSA_CALL Kessa_Client_StartDownloadRecordFile(const Kessa_RecordInfo* record,
                                                              Kessa_Client_PlaybackPosCallback callback, void* user);
/* -1 null, end not after begin, or a download folder over 170 bytes; else 1. */
KESSA_API int KESSA_CALL Kessa_Client_DownloadByTime(const Kessa_DownloadByTimeInfo* info,
                                                     Kessa_Client_PlaybackPosCallback callback, void* user);
KESSA_API int KESSA_CALL Kessa_Client_StopDownloadRecordFile(int downloadId);
/* -1 null, empty, over 170 bytes or with a control character; else 1. */
KESSA_API int KESSA_CALL Kessa_Client_SetDownloadPath(const char* folder);
KESSA_API int KESSA_CALL Kessa_Client_GetDownloadPath(char* buffer, int length);
/* Not supported by window: 0. */
KESSA_API int KESSA_CALL Kessa_Client_QureyDeviceRecordByWnd(int window, int64_t begin, int64_t end, int recordType,
                                                             Kessa_RecordInfo* records, int* count);
KESSA_API int KESSA_CALL Kessa_Client_QureyLocalRecordByWnd(int window, int64_t begin, int64_t end, int recordType,
                                                            Kessa_RecordInfo* records, int* count);
/* Not supported: 0, or -1 when records or count is null. */
KESSA_API int KESSA_CALL Kessa_Client_QureyDeviceRecordByChannel(int deviceId, int channel, int64_t begin,
                                                                 int64_t end, int recordType,
                                                                 Kessa_RecordInfo* records, int* count);

/* ---- Tour and view projects ----
   Iterations share one cursor per kind: one thread at a time. */
KESSA_API int KESSA_CALL Kessa_Client_GetTourProjectsCount(void);
/* 1 and the project; -1 null buffer; -2 no (further) project. */
KESSA_API int KESSA_CALL Kessa_Client_GetFirstTourProject(Kessa_ProjectInfo* project);
KESSA_API int KESSA_CALL Kessa_Client_GetNextTourProject(Kessa_ProjectInfo* project);
/* 1 and the project; -1 null buffer; 0 unknown. */
KESSA_API int KESSA_CALL Kessa_Client_GetTourProject(int tourIndex, Kessa_ProjectInfo* project);
/* 1 stored, 0 not; -1 null record, a name without terminator, a negative
   stay or a window mode outside 0-64. */
KESSA_API int KESSA_CALL Kessa_Client_AppendTourProject(const Kessa_ProjectInfo* project);
KESSA_API int KESSA_CALL Kessa_Client_EditTourProject(int tourIndex, const Kessa_ProjectInfo* project);
/* 1 removed (also when nothing was stored under a valid index); 0 not, and
   for an index below 1, which names nothing. */
KESSA_API int KESSA_CALL Kessa_Client_RemoveTourProject(int tourIndex);
KESSA_API int KESSA_CALL Kessa_Client_GetFirstViewProject(Kessa_ViewProjectInfo* project);
KESSA_API int KESSA_CALL Kessa_Client_GetNextViewProject(Kessa_ViewProjectInfo* project);
KESSA_API int KESSA_CALL Kessa_Client_GetViewProject(int projectId, Kessa_ViewProjectInfo* project);
/* As Kessa_Client_RemoveTourProject: 0 for an id below 1. */
KESSA_API int KESSA_CALL Kessa_Client_RemoveViewProject(int projectId);
/* Saves the playing windows first .. first + count - 1 under a name: the new
   id; -1 bad name, window or count (above 64, or the span reaches 500);
   -33 the name exists; -23 count 0 or no playing window. */
KESSA_API int KESSA_CALL Kessa_Client_CreateViewProject(const char* name, int firstWindow, int count);

/* ---- Record plans and window recording schedules ----
   Rights: AddCalendoDevice, AddCalendoTime, RemoveCalendoTime, SetCalendo
   and SetRecordSettings need bit 9 (USER_RIGHT_RECORD); SetAlarmSettings
   needs bit 6 (USER_RIGHT_ALARM_CONFIG). */
/* The store's result; -1 for a text field without terminator. */
KESSA_API int KESSA_CALL Kessa_Client_AddCalendoDevice(Kessa_CalendoDeviceInfo device);
/* devices: room for 36 records; the number copied, -1 null. */
KESSA_API int KESSA_CALL Kessa_Client_GetAllCalendoDevices(Kessa_CalendoDeviceInfo* devices, intptr_t reserved);
/* 1; -1 null, a device below 1 or a channel below 0. */
KESSA_API int KESSA_CALL Kessa_Client_AddCalendoTime(const Kessa_CalendoTimeInfo* plan);
/* 1; 0 for a device below 1 or a channel below 0 (nothing removed). */
KESSA_API int KESSA_CALL Kessa_Client_RemoveCalendoTime(int deviceId, int channel);
KESSA_API int KESSA_CALL Kessa_Client_GetCalendoTimeByIDandChannel(Kessa_CalendoTimeInfo* plan, int deviceId,
                                                                   int channel);
/* 1; -1 null or a window outside 0-255. */
KESSA_API int KESSA_CALL Kessa_Client_SetCalendo(const Kessa_WindowRecordSchedule* schedule);
/* 1 and the schedule; -1 null, bad window or no schedule. */
KESSA_API int KESSA_CALL Kessa_Client_GetCalendo(int window, Kessa_WindowRecordSchedule* schedule);

/* ---- Folders ----
   Returned texts are terminated; one that does not fit gives an empty text and -1.
   Rights: SetCapturePath and RecordPath with set need bit 8
   (USER_RIGHT_CLIENT_CONFIG). */
/* 1; -1 null, empty, over 170 bytes or with a control character. */
KESSA_API int KESSA_CALL Kessa_Client_SetCapturePath(const char* folder);
/* 1; -1 null buffer, length below 1 or a folder that does not fit. */
KESSA_API int KESSA_CALL Kessa_Client_GetCapturePath(char* buffer, int length);
/* The record folder through a buffer of KESSA_RECORD_PATH_LENGTH bytes.
   set: 1 stored, 0 empty text, -1 no terminator within the buffer.
   get: 1, -1 the folder does not fit. 0 for a null buffer. */
#define KESSA_RECORD_PATH_LENGTH 260
KESSA_API int KESSA_CALL Kessa_Client_RecordPath(char* folder, unsigned char set);

/* ---- Address correction and update check ----
   Rights: EnableAutoModDeviceIP needs bit 8 (USER_RIGHT_CLIENT_CONFIG). */
/* 0 without a router; else 1: both the router's and the data centre's flag. */
KESSA_API int KESSA_CALL Kessa_Client_EnableAutoModDeviceIP(int on);
/* buffer: KESSA_UPDATE_BUFFER_SIZE bytes, +0 in: the current version text;
   out: +0 the newest version, +32 the download address, +160 the notes, all
   terminated. The server's answer word; -1 null buffer or a failed check;
   0 (buffer untouched) for an address not https on the update host. */
#define KESSA_UPDATE_BUFFER_SIZE 1184
#define KESSA_UPDATE_URL_OFFSET 32
#define KESSA_UPDATE_NOTES_OFFSET 160
KESSA_API int KESSA_CALL Kessa_Client_CheckAppUpdate(char* buffer);

/* ---- Constants and stubs ---- */
/* 143: vendor types 0, 1, 2, 3 and 7. */
KESSA_API int KESSA_CALL Kessa_Client_GetVendorCap(void);
/* 3: local and cloud logins. */
KESSA_API int KESSA_CALL Kessa_Client_GetPlatformCap(void);
/* 1; nothing is called back. */
KESSA_API int KESSA_CALL Kessa_Client_RegisterAllCallback(int kind, void* callback, void* user);
/* No effect: 0. */
KESSA_API int KESSA_CALL Kessa_Client_WriteLocalLogInfo(Kessa_LogInfo info);
KESSA_API int KESSA_CALL Kessa_Client_GetAlarmArmConfig(intptr_t, intptr_t, intptr_t, intptr_t);
KESSA_API int KESSA_CALL Kessa_Client_SetAlarmArmConfig(intptr_t, intptr_t, intptr_t, intptr_t);
KESSA_API int KESSA_CALL Kessa_Client_TestIP(intptr_t);
/* Not supported: -25. */
KESSA_API int KESSA_CALL Kessa_Client_SaveCaptureInfo(intptr_t);
KESSA_API int KESSA_CALL Kessa_Client_QueryCaptureInfo(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);

/* ---- Device control ----
   Each returns 1; the outcome arrives as events: talk (1,5) started and
   (1,6) stopped, reboot (1,7) and clock (1,9) with the device's result.
   Rights: StartTalk bit 0 (USER_RIGHT_LIVE_VIEW); RebootDevice and
   SycDeviceTime bit 3 (USER_RIGHT_DEVICE_CONFIG); SendPTZCommand bit 2
   (USER_RIGHT_PTZ); StartTour bit 0. */
KESSA_API int KESSA_CALL Kessa_Client_StartTalk(int deviceId);
KESSA_API int KESSA_CALL Kessa_Client_StopTalk(int deviceId);
KESSA_API int KESSA_CALL Kessa_Client_RebootDevice(int deviceId);
KESSA_API int KESSA_CALL Kessa_Client_SycDeviceTime(int deviceId);
/* PTZ on the channel of a playing live window: moves 0-7 and lens steps
   8-13 (valueA the speed, valueB not 0 stops), presets 17 set, 18 clear,
   19 goto (valueB the preset), cruises 26 add, 27 remove (valueB packs
   cruise, preset and stay in bytes 0, 1 and the upper half), 28 run, 29 stop,
   30 clear (valueB the cruise). 1; a move's outcome arrives as event (3,18). */
KESSA_API int KESSA_CALL Kessa_Client_SendPTZCommand(int window, int command, int valueA, int valueB);

/* ---- Local recording ----
   Manual recording of a live window (below 0: every playing window); -1 for
   a window that records already or has no live record (0-255), else 1. The
   outcome arrives as events (3,3) and (3,4).
   Rights: StartManualRecord and StartAlarmRecord need bit 9
   (USER_RIGHT_RECORD). */
KESSA_API int KESSA_CALL Kessa_Client_StartManualRecord(int window, int reserved, const char* folder);
KESSA_API int KESSA_CALL Kessa_Client_StopManualRecord(int window);
/* 1 when the device channel the window shows records locally, else 0. */
KESSA_API int KESSA_CALL Kessa_Client_isRecording(int window);
/* A device trigger (kind 1 alarm, 2 motion) starts or ends the channel's
   plan recording; -1 for another kind, else 1. */
KESSA_API int KESSA_CALL Kessa_Client_StartAlarmRecord(int deviceId, int channel, int kind, int value, int time);
KESSA_API int KESSA_CALL Kessa_Client_StopAlarmRecord(int deviceId, int channel, int kind, int value, int time);
KESSA_API int KESSA_CALL Kessa_Client_StopAllRecord(void);

/* Private frame header writers. Kind 0 key frame, 1 other video frame,
   2 A-law audio, any other kind no header; then the payload. Return 1, or
   -2 without a file / buffer (the buffer holds the payload length + 16). */
KESSA_API int KESSA_CALL AddPrivateHead(KESSA_FRAME_DESC* desc, int kind, int payloadLength, FILE* file);
KESSA_API int KESSA_CALL AddPrivateHead1(KESSA_FRAME_DESC* desc, unsigned char* out, int kind, int payloadLength);

KESSA_END_DECLS

#ifdef __cplusplus
#include <QString>
/* Reads a device's log page by page: device found by its name (else the
   text is taken as its serial); direction 0 first page, 1 previous, 2 next;
   begin and end in seconds since 1970. Entries by events (1,10), paging
   by (1,11). Returns 0; -15 without bit 5 (USER_RIGHT_LOG_AND_SYSTEM). */
extern "C" KESSA_API int KESSA_CALL Kessa_Client_QueryDeviceLogInfo(QString device, int reserved, int type,
                                                                    int64_t begin, int64_t end, int direction);
/* A recorded stream file converted into an AVI file; -1 for an empty path
   or a target equal to the source; 0 when the conversion cannot start (the
   source is missing or unreadable, the target cannot be made); else 1.
   The file is written in the background as "<target>.part" and takes the
   target's name only when whole; one that fails part way (a read or write
   error, a full disk) is removed and the failure logged as a warning. */
extern "C" KESSA_API int KESSA_CALL Kessa_Client_ChangedRecordFormatFromH264ToAVI(QString source, QString target);
/* The device list file "devices.backup" written into a folder / read from
   a file; -15 without the device-manager right, -1 empty path, else the
   store's result. */
extern "C" KESSA_API int KESSA_CALL Kessa_Client_ExportDevicesDB(QString folder);
extern "C" KESSA_API int KESSA_CALL Kessa_Client_ImportDevicesDB(QString file);
/* key: a serial or a MAC; 1 and the cached LAN search record, 0 unknown, -1 null. */
extern "C" KESSA_API int KESSA_CALL Kessa_Client_GetLanDeviceInfo(QString key, Kessa_LanDeviceInfo* device);
/* -1 null, a package time below 1 minute, a negative reserve or a disk that
   is not an absolute folder path; else 1, written to the settings file's
   four "Record/" keys. */
extern "C" KESSA_API int KESSA_CALL Kessa_Client_SetRecordSettings(const Kessa_RecordSettings* settings);
/* 1 and a copy; 0 null. */
extern "C" KESSA_API int KESSA_CALL Kessa_Client_GetRecordSettings(Kessa_RecordSettings* settings);
/* The settings of the channel the live window shows: 1; -1 null or unknown window. */
extern "C" KESSA_API int KESSA_CALL Kessa_Client_SetAlarmSettings(int window, Kessa_AlarmSettingInfo* settings);
/* 1 and the seven entries; -2 null or unknown window; -1 none stored. */
extern "C" KESSA_API int KESSA_CALL Kessa_Client_GetAlarmSettings(int window, Kessa_AlarmSettingInfo* settings);
#endif

#endif
