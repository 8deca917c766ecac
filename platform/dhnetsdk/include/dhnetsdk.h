/* dhnetsdk: the network SDK of the DH camera family.
 *
 * Handles are 32-bit and valid above 1 (the SDK never hands out 0 or 1);
 * 0 means failure and DhNet_GetLastError (kept per calling thread) tells
 * why. True/false results are bytes. Channel numbers start at 0. Callbacks
 * (disconnect, data, position) arrive on the SDK's own threads; clearing a
 * data callback, stopping a stream, a playback or a download is synchronous:
 * no callback of that handle runs after the call returns. */
#ifndef DHNETSDK_H
#define DHNETSDK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define DHNET_API extern "C" __attribute__((visibility("default")))
#define DHNET_ASSERT_SIZE(t, n) static_assert(sizeof(t) == (n), #t " size")
#define DHNET_ASSERT_OFFSET(t, f, n) static_assert(offsetof(t, f) == (n), #t "." #f " offset")
#else
#define DHNET_API __attribute__((visibility("default")))
#define DHNET_ASSERT_SIZE(t, n) _Static_assert(sizeof(t) == (n), #t " size")
#define DHNET_ASSERT_OFFSET(t, f, n) _Static_assert(offsetof(t, f) == (n), #t "." #f " offset")
#endif

/* ---- error words (DhNet_GetLastError) ---------------------------------- */
#define DHNET_NOERROR                 0u
#define DHNET_ERR_TIMEOUT             0x80000002u  /* no answer within the wait time */
#define DHNET_ERR_NOT_SUPPORTED       0x8000004Fu
#define DHNET_ERR_INVALID_HANDLE      0x80000004u
#define DHNET_ERR_OPEN_CHANNEL        0x80000005u  /* the device refused the stream */
#define DHNET_ERR_INVALID_PARAM       0x80000007u  /* null pointer or bad value */
#define DHNET_ERR_NOT_INIT            0x80000008u  /* DhNet_Init not called */
#define DHNET_ERR_SHORT_BUFFER        0x80000016u
#define DHNET_ERR_NO_RIGHT            0x80000019u
#define DHNET_ERR_CHANNEL             0x8000001Du  /* no such channel */
#define DHNET_ERR_NO_FILE             0x80000031u  /* no such record file on the device */
#define DHNET_ERR_PASSWORD            0x80000064u
#define DHNET_ERR_USER_NOT_FOUND      0x80000065u
#define DHNET_ERR_USER_LOCKED         0x80000068u
#define DHNET_ERR_BLACKLIST           0x80000069u
#define DHNET_ERR_BUSY                0x8000006Au  /* too many connections */
#define DHNET_ERR_CONNECT             0x8000006Bu  /* device unreachable or gone */
#define DHNET_ERR_LOGIN_TIMEOUT       0x8000006Cu  /* no login answer in time */

/* ---- login errors (DhNet_Login out word) ------------------------------- */
#define DHNET_LOGIN_OK                0
#define DHNET_LOGIN_PASSWORD          1
#define DHNET_LOGIN_USER_NOT_FOUND    2
#define DHNET_LOGIN_TIMEOUT           3
#define DHNET_LOGIN_USER_LOCKED       4
#define DHNET_LOGIN_BLACKLIST         5
#define DHNET_LOGIN_BUSY              6
#define DHNET_LOGIN_UNREACHABLE       7
#define DHNET_LOGIN_PARAM             8
#define DHNET_LOGIN_NOT_INIT          9

/* ---- real-play kinds (DhNet_RealPlay) ---------------------------------- */
#define DHNET_RTYPE_DEFAULT           0   /* main stream */
#define DHNET_RTYPE_MAIN              2
#define DHNET_RTYPE_SUB               3

/* ---- data types of the data callbacks ---------------------------------- */
#define DHNET_DATA_STREAM             0   /* stream data as the device sends it */

/* ---- PTZ commands (DhNet_PTZControl), v1 the speed 1-8 ------------------ */
#define DHNET_PTZ_UP                  0
#define DHNET_PTZ_DOWN                1
#define DHNET_PTZ_LEFT                2
#define DHNET_PTZ_RIGHT               3
#define DHNET_PTZ_UP_LEFT             4
#define DHNET_PTZ_UP_RIGHT            5
#define DHNET_PTZ_DOWN_LEFT           6
#define DHNET_PTZ_DOWN_RIGHT          7
#define DHNET_PTZ_ZOOM_IN             8
#define DHNET_PTZ_ZOOM_OUT            9
#define DHNET_PTZ_FOCUS_NEAR          10
#define DHNET_PTZ_FOCUS_FAR           11
#define DHNET_PTZ_IRIS_OPEN           12
#define DHNET_PTZ_IRIS_CLOSE          13

/* ---- record types (DhNet_QueryRecordFile) ------------------------------ */
#define DHNET_RECORD_ALL              0
#define DHNET_RECORD_ALARM            1
#define DHNET_RECORD_MOTION           2
#define DHNET_RECORD_REGULAR          3
#define DHNET_RECORD_MANUAL           4

#ifdef __cplusplus
extern "C" {
#endif

/* Local calendar time (24 bytes). */
typedef struct DHNET_TIME {
    int32_t year, month, day, hour, minute, second;
} DHNET_TIME;
DHNET_ASSERT_SIZE(DHNET_TIME, 24);

/* Device information of DhNet_Login (80 bytes). */
typedef struct DHNET_DEVICE_INFO {
    char serialNumber[48];
    int32_t deviceType;       /* 48 */
    int32_t channelCount;     /* 52 */
    int32_t alarmInCount;     /* 56 */
    int32_t alarmOutCount;    /* 60 */
    int32_t diskCount;        /* 64 */
    int32_t reserved[3];
} DHNET_DEVICE_INFO;
DHNET_ASSERT_SIZE(DHNET_DEVICE_INFO, 80);
DHNET_ASSERT_OFFSET(DHNET_DEVICE_INFO, channelCount, 52);
DHNET_ASSERT_OFFSET(DHNET_DEVICE_INFO, alarmOutCount, 60);

/* Network parameters (40 bytes). Zero fields keep their current value. */
typedef struct DHNET_NETWORK_PARAM {
    int32_t waitMs;           /* answer wait of calls without a time-out of their own */
    int32_t connectMs;        /* login wait per try */
    int32_t connectTries;     /* login tries */
    int32_t subConnectGapMs;  /* gap between the connections of one login */
    int32_t reserved[6];
} DHNET_NETWORK_PARAM;
DHNET_ASSERT_SIZE(DHNET_NETWORK_PARAM, 40);

/* One record file (196 bytes). The five location words find the file on
   the device again (DhNet_DownloadByRecordFile). */
typedef struct DHNET_RECORDFILE_INFO {
    int32_t channel;          /* from 0 */
    uint32_t size;            /* bytes */
    char fileName[120];
    DHNET_TIME begin;         /* 128 */
    DHNET_TIME end;           /* 152 */
    uint32_t driveNo;         /* 176 */
    uint32_t startCluster;    /* 180 */
    uint32_t partition;       /* 184 */
    uint32_t recordType;      /* 188: DHNET_RECORD_* */
    uint32_t importance;      /* 192 */
} DHNET_RECORDFILE_INFO;
DHNET_ASSERT_SIZE(DHNET_RECORDFILE_INFO, 196);
DHNET_ASSERT_OFFSET(DHNET_RECORDFILE_INFO, begin, 128);
DHNET_ASSERT_OFFSET(DHNET_RECORDFILE_INFO, driveNo, 176);

/* One LAN search answer (156 bytes). */
typedef struct DHNET_SEARCH_INFO {
    char address[16];
    char mask[16];
    char gateway[16];
    char mac[40];             /* 48: colon-separated */
    int32_t port;             /* 88: TCP service port */
    int32_t httpPort;         /* 92 */
    char deviceType[32];      /* 96 */
    char serial[24];          /* 128 */
    int32_t channels;         /* 152 */
} DHNET_SEARCH_INFO;
DHNET_ASSERT_SIZE(DHNET_SEARCH_INFO, 156);
DHNET_ASSERT_OFFSET(DHNET_SEARCH_INFO, port, 88);

/* Disconnect (and reconnect): login handle, device address, port, user. */
typedef void (*fDhNetDisconnect)(int32_t loginHandle, const char* address, int32_t port, void* user);
/* Stream data: the real-play or playback handle, the data type
   (DHNET_DATA_*), the buffer, its length, the user. */
typedef void (*fDhNetDataCallBack)(int32_t handle, int32_t dataType, uint8_t* buffer, int32_t length, void* user);
/* Playback and download position: total and done bytes; done -1 at the end. */
typedef void (*fDhNetPosCallBack)(int32_t handle, int32_t total, int32_t done, void* user);

/* Life cycle: counted; the last Cleanup logs out every handle and stops every stream. */
DHNET_API uint8_t DhNet_Init(fDhNetDisconnect disconnect, void* user);
DHNET_API void DhNet_Cleanup(void);
/* Automatic re-login is off while the callback is null (the default); the
   SDK never re-logs in on its own, so the callback is kept but not called. */
DHNET_API void DhNet_SetAutoReconnect(fDhNetDisconnect reconnect, void* user);
/* Login wait per try and tries; DhNet_SetNetworkParam sets the same pair. */
DHNET_API void DhNet_SetConnectTime(int32_t waitMs, int32_t tries);
DHNET_API void DhNet_SetNetworkParam(const DHNET_NETWORK_PARAM* param);
DHNET_API uint32_t DhNet_GetLastError(void);

/* Login handle > 1, or 0 with *error set (DHNET_LOGIN_*). */
DHNET_API int32_t DhNet_Login(const char* address, uint16_t port, const char* user, const char* password,
                              DHNET_DEVICE_INFO* info, int32_t* error);
DHNET_API uint8_t DhNet_Logout(int32_t loginHandle);
DHNET_API uint8_t DhNet_SetDeviceTime(int32_t loginHandle, const DHNET_TIME* time, int32_t reserved);

/* Live stream: real-play handle > 1, 0 on failure. Data flows once a data
   callback is set; DhNet_SetRealDataCallBack (handle, null, null) stops it. */
DHNET_API int32_t DhNet_RealPlay(int32_t loginHandle, int32_t channel, intptr_t window, int32_t kind);
DHNET_API uint8_t DhNet_SetRealDataCallBack(int32_t realHandle, fDhNetDataCallBack callback, void* user);
DHNET_API uint8_t DhNet_StopRealPlay(int32_t realHandle);
/* Stream 0 main, 1 sub. */
DHNET_API uint8_t DhNet_MakeKeyFrame(int32_t loginHandle, int32_t channel, int32_t stream);
DHNET_API uint8_t DhNet_PTZControl(int32_t loginHandle, int32_t channel, int32_t command, int32_t v1, uint8_t stop);

/* Record files of a channel overlapping [begin, end], ordered by begin:
   up to maxBytes / 196 of them into buffer, their number into *count.
   1 on success (also with no file), 0 on failure. */
DHNET_API uint8_t DhNet_QueryRecordFile(int32_t loginHandle, int32_t channel, int32_t recordType,
                                        const DHNET_TIME* begin, const DHNET_TIME* end, const char* cardId,
                                        DHNET_RECORDFILE_INFO* buffer, int32_t maxBytes, int32_t* count,
                                        int32_t waitMs, uint8_t byTime);
/* Playback handle > 1, or 0. */
DHNET_API int32_t DhNet_PlayBackByTime(int32_t loginHandle, int32_t channel, const DHNET_TIME* begin,
                                       const DHNET_TIME* end, intptr_t window, fDhNetPosCallBack position,
                                       void* positionUser, fDhNetDataCallBack data, void* dataUser);
/* Download handle > 1, or 0. */
DHNET_API int32_t DhNet_DownloadByRecordFile(int32_t loginHandle, const DHNET_RECORDFILE_INFO* file,
                                             const char* savedFile, fDhNetPosCallBack position, void* user);
/* pause 1 pauses, 0 resumes. */
DHNET_API uint8_t DhNet_PausePlayBack(int32_t playHandle, uint8_t pause);
/* Seconds from the begin of the playback span. */
DHNET_API uint8_t DhNet_SeekPlayBack(int32_t playHandle, int32_t offsetSeconds);
DHNET_API uint8_t DhNet_StopPlayBack(int32_t playHandle);
DHNET_API uint8_t DhNet_StopDownload(int32_t downloadHandle);

/* LAN search: DHNET_SEARCH_INFO records into buffer (bufferSize bytes),
   the bytes written into *returnedBytes; waits at most waitMs. */
DHNET_API uint8_t DhNet_SearchDevices(char* buffer, int32_t bufferSize, int32_t* returnedBytes, int32_t waitMs);

/* Alarm subscription; no message callback exists, so alarms are not delivered. */
DHNET_API uint8_t DhNet_StartListen(int32_t loginHandle);
DHNET_API uint8_t DhNet_StopListen(int32_t loginHandle);
DHNET_API uint8_t DhNet_RebootDev(int32_t loginHandle);

#ifdef __cplusplus
}
#endif

#endif
