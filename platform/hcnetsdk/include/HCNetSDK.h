/* HCNetSDK: the network SDK of the HC camera family.
 *
 * User ids and real-play handles start at 0 (0 is valid); negative means
 * failure, and NET_DVR_GetLastError (kept per calling thread) tells why.
 * True/false results are bytes. Channel numbers start at 1. Data callbacks
 * arrive on the SDK's own threads; NET_DVR_StopRealPlay is synchronous: no
 * data callback of that stream runs after it returns. */
#ifndef HCNETSDK_H
#define HCNETSDK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define HCNET_API extern "C" __attribute__((visibility("default")))
#define HCNET_ASSERT_SIZE(t, n) static_assert(sizeof(t) == (n), #t " size")
#define HCNET_ASSERT_OFFSET(t, f, n) static_assert(offsetof(t, f) == (n), #t "." #f " offset")
#else
#define HCNET_API __attribute__((visibility("default")))
#define HCNET_ASSERT_SIZE(t, n) _Static_assert(sizeof(t) == (n), #t " size")
#define HCNET_ASSERT_OFFSET(t, f, n) _Static_assert(offsetof(t, f) == (n), #t "." #f " offset")
#endif

/* ---- error numbers (NET_DVR_GetLastError) ------------------------------ */
#define NET_DVR_ERR_NONE              0
#define NET_DVR_ERR_PASSWORD          1   /* wrong user name or password */
#define NET_DVR_ERR_NO_RIGHT          2
#define NET_DVR_ERR_NOT_INIT          3   /* NET_DVR_Init not called */
#define NET_DVR_ERR_CHANNEL           4   /* no such channel */
#define NET_DVR_ERR_TOO_MANY_LINKS    5   /* device busy */
#define NET_DVR_ERR_CONNECT           7   /* device unreachable or gone */
#define NET_DVR_ERR_HANDLE            12  /* unknown or closed real-play handle */
#define NET_DVR_ERR_TIMEOUT           14
#define NET_DVR_ERR_PARAMETER         17  /* null pointer or bad value */
#define NET_DVR_ERR_NOT_SUPPORT       23
#define NET_DVR_ERR_USER_NOT_FOUND    47  /* unknown or logged-out user id */
#define NET_DVR_ERR_USER_LOCKED       153

/* ---- data types of the real-data callback ------------------------------ */
#define NET_DVR_DATA_STREAM           2   /* stream data as the device sends it (video and audio) */

/* ---- link modes (NET_DVR_CLIENT_INFO.linkMode) ------------------------- */
#define NET_DVR_LINK_MAIN             0
#define NET_DVR_LINK_SUB              1

#ifdef __cplusplus
extern "C" {
#endif

/* Device information of NET_DVR_Login_V30 (112 bytes). */
typedef struct NET_DVR_DEVICE_INFO {
    char serialNumber[48];
    uint8_t analogChannels;      /* 48 */
    uint8_t digitalChannels;     /* 49 */
    uint8_t alarmOutCount;       /* 50 */
    uint8_t alarmInCount;        /* 51 */
    uint8_t startChannel;        /* 52: number of the first channel (1) */
    uint8_t audioChannels;
    uint8_t diskCount;
    uint8_t reserved0;
    uint16_t deviceType;         /* 56 */
    uint16_t reserved1;
    char firmware[32];           /* 60 */
    uint8_t reserved[20];
} NET_DVR_DEVICE_INFO;
HCNET_ASSERT_SIZE(NET_DVR_DEVICE_INFO, 112);
HCNET_ASSERT_OFFSET(NET_DVR_DEVICE_INFO, analogChannels, 48);
HCNET_ASSERT_OFFSET(NET_DVR_DEVICE_INFO, deviceType, 56);
HCNET_ASSERT_OFFSET(NET_DVR_DEVICE_INFO, firmware, 60);

/* Client record of NET_DVR_RealPlay_V30. */
typedef struct NET_DVR_CLIENT_INFO {
    int32_t channel;             /* from 1 */
    int32_t linkMode;            /* NET_DVR_LINK_* */
    intptr_t window;             /* ignored: the SDK does not draw */
    int32_t reserved[4];
} NET_DVR_CLIENT_INFO;
HCNET_ASSERT_OFFSET(NET_DVR_CLIENT_INFO, window, 8);

/* Real data: the real-play handle, the data type (NET_DVR_DATA_*), the
   buffer, its length, the user. */
typedef void (*NET_DVR_RealDataCallBack)(int32_t realHandle, uint32_t dataType, uint8_t* buffer, uint32_t length,
                                         void* user);

/* Life cycle: counted; the last Cleanup logs every user out and stops every stream. */
HCNET_API uint8_t NET_DVR_Init(void);
HCNET_API uint8_t NET_DVR_Cleanup(void);
/* Last error of the calling thread. */
HCNET_API uint32_t NET_DVR_GetLastError(void);

/* User id >= 0, or -1. Waits at most 5,000 ms for the device. */
HCNET_API int32_t NET_DVR_Login_V30(const char* address, uint16_t port, const char* user, const char* password,
                                    NET_DVR_DEVICE_INFO* info);
HCNET_API uint8_t NET_DVR_Logout(int32_t userId);

/* Real-play handle >= 0, or -1. */
HCNET_API int32_t NET_DVR_RealPlay_V30(int32_t userId, const NET_DVR_CLIENT_INFO* client,
                                       NET_DVR_RealDataCallBack callback, void* user);
HCNET_API uint8_t NET_DVR_StopRealPlay(int32_t realHandle);
/* Key frame on the main (MakeKeyFrame) or sub stream (MakeKeyFrameSub) of a channel (from 1). */
HCNET_API uint8_t NET_DVR_MakeKeyFrame(int32_t userId, int32_t channel);
HCNET_API uint8_t NET_DVR_MakeKeyFrameSub(int32_t userId, int32_t channel);
HCNET_API uint8_t NET_DVR_RebootDVR(int32_t userId);

#ifdef __cplusplus
}
#endif

#endif
