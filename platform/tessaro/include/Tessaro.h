/* Tessaro: the maker's device configuration library (stand-in). It never
   talks to a device: every typed get or save becomes calls of the get and
   save callbacks registered for the device id with Tessaro_init. Each
   wrapper takes the device id as its last argument. Results: 1 (or another
   positive value) success, negative the maker's error codes; -11400/-11401
   success, reboot needed. Records have the fixed sizes given below. */
#ifndef TESSARO_H
#define TESSARO_H

#include <stdint.h>

#include "KessaConfigRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TESSARO_API __attribute__((visibility("default")))

/* Get: (command, channel, buffer, length, context, out returned length) -> raw device result. */
typedef int32_t (*TessaroGetCallBack)(int32_t command, int32_t channel, char* buffer, int32_t length, void* context,
                                      int32_t* returned);
/* Save: (command, channel, buffer, length, context) -> raw device result. */
typedef int32_t (*TessaroSaveCallBack)(int32_t command, int32_t channel, char* buffer, int32_t length, void* context);

#define TESSARO_ERR_PARAM      (-10002)
#define TESSARO_ERR_NO_DEVICE  (-10007)   /* no Tessaro_init for the device id */
#define TESSARO_ERR_OFFLINE    (-11306)   /* the callback found no connection */

/* Record sizes are those of the shared configuration table
   (KessaConfigRecords.h); the rate record is 128 bytes, the video format 28. */
#define TESSARO_SIZE_RATE          KESSA_CONFIG_RATE_SIZE
#define TESSARO_SIZE_VIDEO_FORMAT  28

/* Device commands the library sends through the callbacks. */
#define TESSARO_CMD_SYSTEM_FUNCTION 0
#define TESSARO_CMD_DISK_CONTROL    29     /* the core saves it with a 300,000 ms time-out */
#define TESSARO_CMD_NET_SERVICE     1000   /* + service number */
#define TESSARO_CMD_AUTO_MAINTAIN   61     /* the save carries both parts, 3,084 bytes */
#define TESSARO_CMD_DISPLAY         10

/* The video format of a frame-rate change: seven int32 words. */
typedef struct SDK_VIDEO_FORMAT {
    int32_t iCompression, iResolution, iBitRateControl, iQuality, nFPS, nBitRate, iGOP;
} SDK_VIDEO_FORMAT;
#ifdef __cplusplus
static_assert(sizeof(SDK_VIDEO_FORMAT) == 28, "SDK_VIDEO_FORMAT");
#endif

/* Net service record sizes, from the shared table; 0 unknown service. */
TESSARO_API int32_t Tessaro_NetServiceSize(int32_t service);

TESSARO_API int32_t Tessaro_init(TessaroGetCallBack get, TessaroSaveCallBack save, void* context, int32_t deviceId);
TESSARO_API int32_t Tessaro_UnInit(int32_t deviceId);

#define TESSARO_DEV(name) TESSARO_API int32_t Tessaro_##name(char* record, int32_t deviceId);
#define TESSARO_CH(name) TESSARO_API int32_t Tessaro_##name(char* record, int32_t channel, int32_t deviceId);
TESSARO_DEV(GetSystemFunction)
TESSARO_DEV(GetSystemVirsionInfo)
TESSARO_DEV(GetNetCommonConfigInfo)
TESSARO_DEV(SaveNetCommonConfigInfo)
TESSARO_DEV(SearchWifiDevices)
TESSARO_DEV(GetDiskInfo)
TESSARO_DEV(SetDiskCtlInfo)
TESSARO_CH(GetRecordConfigInfo)
TESSARO_CH(SaveRecordConfigInfo)
TESSARO_CH(GetSnapshotConfigInfo)
TESSARO_CH(SaveSnapshotConfigInfo)
TESSARO_DEV(GetGeneralConfigInfo)
TESSARO_DEV(SaveGeneralConfigInfo)
TESSARO_DEV(GetDefaultSetInfo)
TESSARO_DEV(ResumeDefault)
TESSARO_CH(GetEncodeConfigInfo)
TESSARO_CH(SaveEncodeConfigInfo)
TESSARO_DEV(GetDisplayConfigInfo)
TESSARO_DEV(SaveDisplayConfigInfo)
TESSARO_DEV(GetPTZConfigInfo)
TESSARO_DEV(SavePTZConfigInfo)
TESSARO_CH(GetCameraParamInfo)
TESSARO_CH(SaveCameraParamInfo)
TESSARO_DEV(GetAbnormalAlarmConfigInfo)
TESSARO_DEV(SaveAbnormalAlarmConfigInfo)
TESSARO_CH(GetMotionAlarmConfigInfo)
TESSARO_CH(SaveMotionAlarmConfigInfo)
TESSARO_CH(GetShelterAlarmConfigInfo)
TESSARO_CH(SaveShelterAlarmConfigInfo)
TESSARO_CH(GetVideoLossAlarmConfigInfo)
TESSARO_CH(SaveVideoLossAlarmConfigInfo)
TESSARO_CH(GetAlarmOutConfigInfo)
TESSARO_CH(SaveAlarmOutConfigInfo)
TESSARO_DEV(AddUserInfo)
TESSARO_DEV(DeleteUserInfo)
TESSARO_DEV(AddGroupInfo)
TESSARO_DEV(DeleteGroupInfo)
TESSARO_DEV(ModifyUserInfo)
TESSARO_DEV(ModifyGroupInfo)
TESSARO_DEV(GetUserManagerConfigInfo)
TESSARO_DEV(GetDigChannelInfo)
TESSARO_DEV(SaveDigChannelInfo)
TESSARO_DEV(GetDigRemoteChannelInfo)
TESSARO_DEV(ModifyDeviceCommNetInfo)
TESSARO_DEV(GetUartConfigInfo)
TESSARO_DEV(SaveUartConfigInfo)
TESSARO_DEV(GetAutoMaintainConfigInfo)
TESSARO_DEV(SaveAutoMaintainConfigInfo)
TESSARO_DEV(GetUpgradeConfigInfo)
TESSARO_DEV(GetExportConfigInfo)
TESSARO_DEV(SaveImportConfigInfo)
TESSARO_DEV(GetDecorderChannelState)
TESSARO_DEV(GetChannelModeConfigInfo)
TESSARO_DEV(SaveChannelModeConfigInfo)
TESSARO_DEV(GetChannelName)
#undef TESSARO_DEV
#undef TESSARO_CH

TESSARO_API int32_t Tessaro_GetNetServiceConfigInfo(char* record, int32_t service, int32_t deviceId);
TESSARO_API int32_t Tessaro_SaveNetServiceConfigInfo(char* record, int32_t service, int32_t deviceId);
/* Alarm inputs: kind is the alarm-input kind (the save uses 0). */
TESSARO_API int32_t Tessaro_GetAlarmInConfigInfo(char* record, int32_t channel, int32_t kind, int32_t deviceId);
TESSARO_API int32_t Tessaro_SaveAlarmInConfigInfo(char* record, int32_t channel, int32_t kind, int32_t deviceId);
/* The 24 words of the 96-byte password record, one by one. */
TESSARO_API int32_t Tessaro_ModifyPassword(int32_t w0, int32_t w1, int32_t w2, int32_t w3, int32_t w4, int32_t w5,
    int32_t w6, int32_t w7, int32_t w8, int32_t w9, int32_t w10, int32_t w11, int32_t w12, int32_t w13, int32_t w14,
    int32_t w15, int32_t w16, int32_t w17, int32_t w18, int32_t w19, int32_t w20, int32_t w21, int32_t w22,
    int32_t w23, int32_t deviceId);
/* Devices the recorder sees on its LAN: flag -1 for the local list. */
TESSARO_API int32_t Tessaro_SearchLocalDeviceList(char* record, int32_t flag, int32_t deviceId);
TESSARO_API int32_t Tessaro_SearchDeviceList(char* list, int32_t protocol, int32_t deviceId);
/* Bit-rate estimate of a stream (computed here, no device call): word 0 of the
   128-byte rate record gets the kbit/s, word 1 the frame rate. */
TESSARO_API int32_t Tessaro_GetCodeStreamValue(char* encodeRecord, int32_t channel, int32_t stream, char* rate,
                                               int32_t deviceId);
TESSARO_API int32_t Tessaro_FrameChange(char* encodeRecord, int32_t channel, const SDK_VIDEO_FORMAT* format,
                                        int32_t stream, char* rate, int32_t deviceId);

#ifdef __cplusplus
}
#endif

#endif
