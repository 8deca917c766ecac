/* Sentra: the ONVIF client library.
 *
 * Handles are 32-bit and valid above 0. True/false results are bytes.
 * Results that carry a code are >= 0 for success and a negative SENTRA_ERR_*
 * value for failure; Sentra_Login reports its error through the out word.
 * Callbacks (data, disconnect) arrive on the library's own threads. Stopping
 * a stream (Sentra_StopRealPlay) is synchronous: no data callback of that
 * stream runs after it returns. */
#ifndef SENTRA_H
#define SENTRA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define SENTRA_API extern "C" __attribute__((visibility("default")))
#define SENTRA_ASSERT_SIZE(t, n) static_assert(sizeof(t) == (n), #t " size")
#define SENTRA_ASSERT_OFFSET(t, f, n) static_assert(offsetof(t, f) == (n), #t "." #f " offset")
#else
#define SENTRA_API __attribute__((visibility("default")))
#define SENTRA_ASSERT_SIZE(t, n) _Static_assert(sizeof(t) == (n), #t " size")
#define SENTRA_ASSERT_OFFSET(t, f, n) _Static_assert(offsetof(t, f) == (n), #t "." #f " offset")
#endif

/* ---- error codes ------------------------------------------------------- */
#define SENTRA_OK                    0
#define SENTRA_ERR_GENERAL          -1
#define SENTRA_ERR_PARAM            -2   /* null pointer, bad value */
#define SENTRA_ERR_NOT_INIT         -3   /* Sentra_Init not called */
#define SENTRA_ERR_CONNECT          -4   /* nothing answers at the address, or the device went away */
#define SENTRA_ERR_AUTH             -5   /* wrong password */
#define SENTRA_ERR_USER_NOT_FOUND   -6
#define SENTRA_ERR_USER_LOCKED      -7
#define SENTRA_ERR_TIMEOUT          -8
#define SENTRA_ERR_HANDLE           -9   /* unknown or closed handle */
#define SENTRA_ERR_SHORT_BUFFER     -10  /* the out length tells the size needed */
#define SENTRA_ERR_NOT_SUPPORTED    -11
#define SENTRA_ERR_NO_RIGHT         -12
#define SENTRA_ERR_CHANNEL          -13  /* no such video source */
#define SENTRA_ERR_BUSY             -14

/* ---- device kinds (SENTRA_DEVICE_INFO.deviceKind) ---------------------- */
#define SENTRA_KIND_CAMERA           0   /* one video source */
#define SENTRA_KIND_PTZ_CAMERA       2   /* one video source with PTZ */
#define SENTRA_KIND_RECORDER         3   /* several video sources (see command 11) */

/* ---- configuration commands -------------------------------------------- */
#define SENTRA_CFG_CAPABILITY        0   /* SENTRA_CAPABILITY, 160 bytes */
#define SENTRA_CFG_VIDEO_SOURCES     11  /* SENTRA_VIDEO_SOURCES, 9,860 bytes */
#define SENTRA_QUERY_VIDEO_SOURCE    46  /* Sentra_QueryConfigValue: index of the active video-source entry */

/* ---- control actions (Sentra_ControlDevice) ---------------------------- */
#define SENTRA_CTRL_REBOOT           0   /* no record */
#define SENTRA_CTRL_SET_TIME         5   /* SENTRA_TIME, 60 bytes */

/* ---- PTZ commands (Sentra_PTZControl) -----------------------------------
 * The library's own numbering; v1 is the speed (1-8) of moves and lens
 * commands, v2 the preset number of preset commands. */
#define SENTRA_PTZ_UP                0
#define SENTRA_PTZ_DOWN              1
#define SENTRA_PTZ_LEFT              2
#define SENTRA_PTZ_RIGHT             3
#define SENTRA_PTZ_UP_LEFT           4
#define SENTRA_PTZ_UP_RIGHT          5
#define SENTRA_PTZ_DOWN_LEFT         6
#define SENTRA_PTZ_DOWN_RIGHT        7
#define SENTRA_PTZ_ZOOM_OUT          8
#define SENTRA_PTZ_ZOOM_IN           9
#define SENTRA_PTZ_FOCUS_NEAR        10
#define SENTRA_PTZ_FOCUS_FAR         11
#define SENTRA_PTZ_IRIS_OPEN         12
#define SENTRA_PTZ_IRIS_CLOSE        13
#define SENTRA_PTZ_AUX_ON            14
#define SENTRA_PTZ_AUX_OFF           15
#define SENTRA_PTZ_PRESET_SET        16
#define SENTRA_PTZ_PRESET_CLEAR      17
#define SENTRA_PTZ_PRESET_GOTO       19

/* ---- frame kinds (SENTRA_FRAME_INFO.kind) ------------------------------ */
#define SENTRA_FRAME_OTHER           0
#define SENTRA_FRAME_VIDEO           1
#define SENTRA_FRAME_AUDIO           2

#define SENTRA_CODEC_H264            1
#define SENTRA_CODEC_H265            2
#define SENTRA_CODEC_G711A           10

#ifdef __cplusplus
extern "C" {
#endif

/* Device information of Sentra_GetDeviceInfo (456 bytes). */
typedef struct SENTRA_DEVICE_INFO {
    char serial[64];          /* zero-terminated within 63 characters */
    char manufacturer[64];
    char model[64];
    char firmware[64];
    char hardwareId[64];
    char mac[32];             /* colon-separated */
    int32_t deviceKind;       /* SENTRA_KIND_* */
    int32_t videoSources;
    int32_t alarmInputs;
    int32_t alarmOutputs;
    uint8_t reserved[88];
} SENTRA_DEVICE_INFO;
SENTRA_ASSERT_SIZE(SENTRA_DEVICE_INFO, 456);
SENTRA_ASSERT_OFFSET(SENTRA_DEVICE_INFO, mac, 320);
SENTRA_ASSERT_OFFSET(SENTRA_DEVICE_INFO, deviceKind, 352);

/* Capability record of configuration command 0 (160 bytes, 40 words). */
typedef struct SENTRA_CAPABILITY {
    int32_t videoSources;     /* word 0 */
    int32_t audioSources;
    int32_t audioOutputs;
    int32_t ptz;              /* 1 when a PTZ service answers */
    int32_t events;           /* 1 when an event service answers */
    int32_t imaging;
    int32_t alarmInputs;      /* word 6 */
    int32_t alarmOutputs;     /* word 7 (relay outputs) */
    int32_t reserved[32];
} SENTRA_CAPABILITY;
SENTRA_ASSERT_SIZE(SENTRA_CAPABILITY, 160);
SENTRA_ASSERT_OFFSET(SENTRA_CAPABILITY, alarmOutputs, 28);

/* One video-source configuration: two blocks of 38 words, the first for the
   analog (local) inputs, the second for the digital (network) inputs; the
   first six words of a block count inputs by connector kind. */
typedef struct SENTRA_VIDEO_SOURCE_BLOCK {
    int32_t inputs[6];
    int32_t reserved[32];
} SENTRA_VIDEO_SOURCE_BLOCK;
SENTRA_ASSERT_SIZE(SENTRA_VIDEO_SOURCE_BLOCK, 152);

typedef struct SENTRA_VIDEO_SOURCE_ENTRY {
    SENTRA_VIDEO_SOURCE_BLOCK analog;
    SENTRA_VIDEO_SOURCE_BLOCK digital;
} SENTRA_VIDEO_SOURCE_ENTRY;
SENTRA_ASSERT_SIZE(SENTRA_VIDEO_SOURCE_ENTRY, 304);

#define SENTRA_MAX_VIDEO_SOURCE_ENTRIES 32

/* Configuration command 11 (9,860 bytes). */
typedef struct SENTRA_VIDEO_SOURCES {
    int32_t count;            /* entries in use */
    SENTRA_VIDEO_SOURCE_ENTRY entries[SENTRA_MAX_VIDEO_SOURCE_ENTRIES];
    uint8_t reserved[128];
} SENTRA_VIDEO_SOURCES;
SENTRA_ASSERT_SIZE(SENTRA_VIDEO_SOURCES, 9860);
SENTRA_ASSERT_OFFSET(SENTRA_VIDEO_SOURCES, entries, 4);

/* Client record of Sentra_RealPlay (136 bytes). The caller zeroes it; the
   library writes the stream address it opened into uri. */
typedef struct SENTRA_CLIENT_INFO {
    int32_t transport;        /* 0 RTP over RTSP/TCP (default), 1 RTP/UDP */
    int32_t reserved;
    char uri[128];
} SENTRA_CLIENT_INFO;
SENTRA_ASSERT_SIZE(SENTRA_CLIENT_INFO, 136);

/* Frame description passed with every data callback (40 bytes).
   For video, sizeA / sizeB is the picture's aspect (width / height). */
typedef struct SENTRA_FRAME_INFO {
    int32_t kind;             /* SENTRA_FRAME_* */
    int32_t codec;            /* SENTRA_CODEC_* */
    int32_t sizeA;            /* video: width in pixels; audio: sample rate */
    int32_t sizeB;            /* video: height in pixels; audio: bits per sample */
    int32_t keyFrame;         /* 1 for a key frame */
    int32_t fps;
    int64_t timeMs;           /* device time of the frame, ms since 1970 */
    int32_t reserved[2];
} SENTRA_FRAME_INFO;
SENTRA_ASSERT_SIZE(SENTRA_FRAME_INFO, 40);
SENTRA_ASSERT_OFFSET(SENTRA_FRAME_INFO, timeMs, 24);

/* Time record of control action 5 (60 bytes): UTC and the difference
   UTC - local time in minutes. */
typedef struct SENTRA_TIME {
    int32_t year, month, day, hour, minute, second;
    int32_t utcMinusLocalMinutes;
    int32_t reserved[8];
} SENTRA_TIME;
SENTRA_ASSERT_SIZE(SENTRA_TIME, 60);

/* One discovery answer of Sentra_SearchDevice (720 bytes). */
typedef struct SENTRA_DISCOVERY_INFO {
    char name[64];
    char address[16];
    char mask[16];
    char gateway[16];
    char mac[32];
    int32_t port;             /* ONVIF service (HTTP) port */
    int32_t rtspPort;
    int32_t httpsPort;
    char serial[32];          /* empty when the device does not tell */
    int32_t deviceKind;       /* SENTRA_KIND_* */
    char endpoint[256];       /* "urn:uuid:..." */
    char xaddr[256];          /* device service address */
    uint8_t reserved[16];
} SENTRA_DISCOVERY_INFO;
SENTRA_ASSERT_SIZE(SENTRA_DISCOVERY_INFO, 720);
SENTRA_ASSERT_OFFSET(SENTRA_DISCOVERY_INFO, port, 144);
SENTRA_ASSERT_OFFSET(SENTRA_DISCOVERY_INFO, serial, 156);
SENTRA_ASSERT_OFFSET(SENTRA_DISCOVERY_INFO, deviceKind, 188);

/* Disconnect: the login handle, the device address and port, the user. */
typedef void (*SentraDisconnectCallBack)(int32_t loginHandle, const char* address, int32_t port, void* user);
/* Stream data: the real-play handle, the frame description, the data as the
   device sends it, its length, the user. */
typedef void (*SentraDataCallBack)(int32_t realHandle, const SENTRA_FRAME_INFO* frame, uint8_t* data,
                                   int32_t length, void* user);

/* Life cycle: counted; the last Cleanup closes every login and stream. */
SENTRA_API uint8_t Sentra_Init(void);
SENTRA_API void Sentra_Cleanup(void);
SENTRA_API void Sentra_SetDisconnectCallBack(SentraDisconnectCallBack callback, void* user);
/* Login waits at most waitMs per try, tries times (1-10). */
SENTRA_API uint8_t Sentra_SetConnectTime(int32_t waitMs, int32_t tries);

/* Login handle > 0, or 0 with *error set (SENTRA_ERR_*). The three reserved
   words must be 0. */
SENTRA_API int32_t Sentra_Login(const char* address, int32_t port, const char* user, const char* password,
                                int32_t reserved1, int32_t reserved2, void* reserved3, int32_t* error);
SENTRA_API uint8_t Sentra_Logout(int32_t loginHandle);

/* Device information (command 0 only, channel -1): fills a SENTRA_DEVICE_INFO. */
SENTRA_API int32_t Sentra_GetDeviceInfo(int32_t loginHandle, int32_t command, int32_t channel, void* buffer,
                                        int32_t length, int32_t* returned);
/* Configuration by command (SENTRA_CFG_*), channel -1 for the device. The
   buffer must hold the whole record; *returned is its size (also when the
   buffer is short, SENTRA_ERR_SHORT_BUFFER). */
SENTRA_API int32_t Sentra_GetDevConfig(int32_t loginHandle, int32_t command, int32_t channel, void* buffer,
                                       int32_t length, int32_t* returned);
/* A single value (SENTRA_QUERY_*): >= 0, or a negative error. */
SENTRA_API int32_t Sentra_QueryConfigValue(int32_t loginHandle, int32_t command);

/* Live stream of a video source (channel from 0), stream 0 main / 1 sub.
   Real-play handle > 0, 0 on failure. */
SENTRA_API int32_t Sentra_RealPlay(int32_t loginHandle, int32_t channel, int32_t stream, SENTRA_CLIENT_INFO* client,
                                   SentraDataCallBack callback, void* user);
SENTRA_API uint8_t Sentra_StopRealPlay(int32_t realHandle);
SENTRA_API uint8_t Sentra_MakeKeyFrame(int32_t loginHandle, int32_t channel, int32_t stream);

/* PTZ (SENTRA_PTZ_*): 1 on success, a negative error otherwise. v3 and v4
   are reserved (0). */
SENTRA_API int32_t Sentra_PTZControl(int32_t loginHandle, int32_t channel, int32_t command, int32_t v1, int32_t v2,
                                     int32_t v3, int32_t v4, uint8_t stop);

/* Discovery: fills up to *count records, sets *count to the number found
   (at most the capacity given) and waits at most timeoutMs. */
SENTRA_API uint8_t Sentra_SearchDevice(SENTRA_DISCOVERY_INFO* records, int32_t* count, int32_t timeoutMs);

/* Device control (SENTRA_CTRL_*): >= 0 on success. */
SENTRA_API int32_t Sentra_ControlDevice(int32_t loginHandle, int32_t action, const void* buffer, int32_t length);

/* Event subscription; the library has no alarm callback. */
SENTRA_API uint8_t Sentra_StartListen(int32_t loginHandle);
SENTRA_API uint8_t Sentra_StopListen(int32_t loginHandle);

#ifdef __cplusplus
}
#endif

#endif
