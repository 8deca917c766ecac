/* Ardeva: the maker's device network SDK (stand-in over the device
   simulator). Records are fixed-layout; handles are 32-bit and valid above
   0; true/false results are bytes; callbacks arrive on the SDK's threads. */
#ifndef ARDEVA_H
#define ARDEVA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define ARDEVA_ASSERT(c, m) static_assert(c, m)
#else
#define ARDEVA_ASSERT(c, m) _Static_assert(c, m)
#endif

#define ARDEVA_API __attribute__((visibility("default")))
#define ARDEVA_CALL

typedef uint8_t ArdevaBool;

/* Error codes (Ardeva_GetLastError, negative results). */
#define ARDEVA_ERR_NOT_SUPPORTED     (-10000)
#define ARDEVA_ERR_BUSY              (-10001)
#define ARDEVA_ERR_PARAM             (-10002)
#define ARDEVA_ERR_TIMEOUT           (-10005)
#define ARDEVA_ERR_NOT_FOUND         (-10007)
#define ARDEVA_ERR_NO_RIGHT          (-11300)
#define ARDEVA_ERR_PASSWORD          (-11301)
#define ARDEVA_ERR_NO_USER           (-11302)
#define ARDEVA_ERR_USER_LOCKED       (-11303)
#define ARDEVA_ERR_OFFLINE           (-11306)
#define ARDEVA_ERR_NET_PASSWORD      (-11404)  /* wrong password of an address change */

/* Ardeva_Login kinds. */
#define ARDEVA_LOGIN_ADDRESS   0
#define ARDEVA_LOGIN_CLOUD_SN  2
#define ARDEVA_LOGIN_UUID      6
#define ARDEVA_VENDOR9_FLAG    1004    /* last word of the device information for vendor type 9 */

/* Data types of the real-data and playback data callbacks. */
#define ARDEVA_DATA_VIDEO  1   /* one video frame with the private frame header */
#define ARDEVA_DATA_AUDIO  2   /* one G.711 A-law frame with the private frame header */

/* Ardeva_PlayBackControl actions. */
#define ARDEVA_PLAY_PAUSE  0
#define ARDEVA_PLAY_RESUME 1
#define ARDEVA_PLAY_SEEK   2   /* value: seconds from the begin */
#define ARDEVA_PLAY_SLOW   3   /* value: step 0-3 */
#define ARDEVA_PLAY_FAST   4   /* value: step 0-3 */

/* Ardeva_GetUpgradeState. */
#define ARDEVA_UPGRADE_DONE    1
#define ARDEVA_UPGRADE_RUNNING 2
#define ARDEVA_UPGRADE_FAILED  3

/* Ardeva_GetDevConfig commands with a fixed record. */
#define ARDEVA_CMD_SYSTEM_FUNCTION 0     /* SDK_SystemFunction, 158 bytes */
#define ARDEVA_CMD_NET_CHANGE      20    /* Ardeva_SetNetCommand */

#define ARDEVA_LOG_PAGE_ENTRIES 128
#define ARDEVA_FIND_PAGE_FILES  64
#define ARDEVA_TALK_MAX         4096

/* Local calendar fields. */
typedef struct ARDEVA_TIME {
    int32_t year, month, day, wday, hour, minute, second, isDst;
} ARDEVA_TIME;
ARDEVA_ASSERT(sizeof(ARDEVA_TIME) == 32, "ARDEVA_TIME");

/* Device information of a login (752 bytes). */
typedef struct ARDEVA_DEVICEINFO {
    char    sSoftWareVersion[64];   /* 0 */
    char    sHardWareVersion[64];   /* 64 */
    char    sDeviceName[64];        /* 128 */
    char    sSerialNumber[64];      /* 192 */
    int32_t byChanNum;              /* 256 analog channels */
    int32_t iDigChannel;            /* 260 digital channels */
    int32_t byAlarmInPortNum;       /* 264 */
    int32_t byAlarmOutPortNum;      /* 268 */
    int32_t iDevType;               /* 272 device type */
    int32_t nTalkInChannel;         /* 276 */
    int32_t nAudioInChannel;        /* 280 */
    char    sMac[32];               /* 284 */
    char    reserved[432];          /* 316 */
    int32_t nLoginFlag;             /* 748: in: 1004 for vendor type 9 */
} ARDEVA_DEVICEINFO;
ARDEVA_ASSERT(sizeof(ARDEVA_DEVICEINFO) == 752, "ARDEVA_DEVICEINFO");
ARDEVA_ASSERT(offsetof(ARDEVA_DEVICEINFO, sSerialNumber) == 192, "sSerialNumber");
ARDEVA_ASSERT(offsetof(ARDEVA_DEVICEINFO, nLoginFlag) == 748, "nLoginFlag");

/* Live stream request. */
typedef struct ARDEVA_CLIENTINFO {
    int32_t nChannel;
    int32_t nStream;     /* 0 main, 1 sub */
    int32_t nMode;
    int32_t nComType;
} ARDEVA_CLIENTINFO;
ARDEVA_ASSERT(sizeof(ARDEVA_CLIENTINFO) == 16, "ARDEVA_CLIENTINFO");

/* Record file (188 bytes). */
typedef struct ARDEVA_FILE_DATA {
    int32_t     ch;              /* 0 */
    int32_t     size;            /* 4: KiB */
    char        sFileName[108];  /* 8: "[R]", "[M]", "[H]", "[A]" mark the type */
    ARDEVA_TIME stBeginTime;     /* 116 */
    ARDEVA_TIME stEndTime;       /* 148 */
    int32_t     reserved;        /* 180 */
    int32_t     nLast;           /* 184: the file type, as nFileType */
} ARDEVA_FILE_DATA;
ARDEVA_ASSERT(sizeof(ARDEVA_FILE_DATA) == 188, "ARDEVA_FILE_DATA");
ARDEVA_ASSERT(offsetof(ARDEVA_FILE_DATA, stBeginTime) == 116, "stBeginTime");

/* Record search query; nFileType 0 all, 1 alarm, 2 motion, 3 regular, 4 manual. */
typedef struct ARDEVA_FINDINFO {
    int32_t     nChannelN0;
    int32_t     nFileType;
    ARDEVA_TIME startTime;
    ARDEVA_TIME endTime;
    char        szFileName[32];
    int32_t     reserved[2];
} ARDEVA_FINDINFO;
ARDEVA_ASSERT(sizeof(ARDEVA_FINDINFO) == 112, "ARDEVA_FINDINFO");

/* Time span of a playback or download by time; the SDK writes the saved file's path. */
typedef struct ARDEVA_PLAYFILEINFO {
    int32_t     nChannel;            /* 0 */
    int32_t     nStreamType;         /* 4 */
    ARDEVA_TIME stBeginTime;         /* 8 */
    ARDEVA_TIME stEndTime;           /* 40 */
    char        sSavedFileName[256]; /* 72 */
} ARDEVA_PLAYFILEINFO;
ARDEVA_ASSERT(sizeof(ARDEVA_PLAYFILEINFO) == 328, "ARDEVA_PLAYFILEINFO");

/* Network record of Ardeva_SetNetCommand and Ardeva_SearchDevice (400 bytes). */
typedef struct ARDEVA_NET_CONFIG {
    char     HostName[64];     /* 0 */
    uint32_t HostIP;           /* 64, network byte order */
    uint32_t Submask;          /* 68 */
    uint32_t GateWay;          /* 72 */
    int32_t  HttpPort;         /* 76 */
    int32_t  TCPPort;          /* 80 */
    int32_t  SSLPort;          /* 84 */
    int32_t  UDPPort;          /* 88 */
    int32_t  MaxConn;          /* 92 */
    int32_t  MonMode;          /* 96 */
    int32_t  MaxBps;           /* 100 */
    int32_t  reserved104;      /* 104 */
    uint8_t  TransferPlan;     /* 108 */
    char     sMac[32];         /* 109 */
    char     UserName[64];     /* 141 */
    char     Password[64];     /* 205 */
    char     LocalMac[35];     /* 269 */
    int32_t  nMode;            /* 304 */
    char     sSerialNumber[64];/* 308 */
    char     reserved[28];     /* 372 */
} ARDEVA_NET_CONFIG;
ARDEVA_ASSERT(sizeof(ARDEVA_NET_CONFIG) == 400, "ARDEVA_NET_CONFIG");
ARDEVA_ASSERT(offsetof(ARDEVA_NET_CONFIG, sMac) == 109, "sMac");
ARDEVA_ASSERT(offsetof(ARDEVA_NET_CONFIG, nMode) == 304, "nMode");

/* One device of Ardeva_SearchDeviceEx. */
typedef struct ARDEVA_SEARCH_DEVICE_EX {
    char    HostName[64];
    uint8_t HostIP[4];
    uint8_t Submask[4];
    uint8_t GateWay[4];
    char    sMac[32];
    char    sSerialNumber[32];
    int32_t TCPPort;
    int32_t HttpPort;
    int32_t SSLPort;
    int32_t UDPPort;
    int32_t MaxConn;
    int32_t MonMode;
    int32_t MaxBps;
    char    sExtra1[32];   /* empty: skipped in mode 1 */
    char    sExtra2[64];
    char    sExtra3[64];
} ARDEVA_SEARCH_DEVICE_EX;
ARDEVA_ASSERT(sizeof(ARDEVA_SEARCH_DEVICE_EX) == 328, "ARDEVA_SEARCH_DEVICE_EX");

/* Device log query (72 bytes) and one entry of a page (160 bytes). A page
   is an int32 count (at most 128) followed by the entries: 20,484 bytes. */
typedef struct ARDEVA_LOG_QUERY {
    int32_t     nType;        /* 0 all, 1 system, 2 config, 3 storage, 4 event, 5 record, 6 account, 7 file */
    int32_t     nPosition;    /* first entry position */
    ARDEVA_TIME stBeginTime;  /* 8 */
    ARDEVA_TIME stEndTime;    /* 40 */
} ARDEVA_LOG_QUERY;
ARDEVA_ASSERT(sizeof(ARDEVA_LOG_QUERY) == 72, "ARDEVA_LOG_QUERY");

typedef struct ARDEVA_LOG_ITEM {
    char        sType[24];    /* 0 */
    char        reserved0[32];/* 24 */
    char        sData[68];    /* 56 */
    ARDEVA_TIME stTime;       /* 124 */
    int32_t     nPosition;    /* 156 */
} ARDEVA_LOG_ITEM;
ARDEVA_ASSERT(sizeof(ARDEVA_LOG_ITEM) == 160, "ARDEVA_LOG_ITEM");
ARDEVA_ASSERT(offsetof(ARDEVA_LOG_ITEM, stTime) == 124, "stTime");
#define ARDEVA_LOG_PAGE_SIZE (4 + ARDEVA_LOG_PAGE_ENTRIES * 160)

/* Parameters of Ardeva_PTZControlRecord. */
typedef struct ARDEVA_PTZ_RECORD {
    int32_t v1, v2, v3, stop;
} ARDEVA_PTZ_RECORD;

/* Capability record of configuration command 0: byte flags, non-zero supported. */
#ifndef KESSA_SDK_SYSTEM_FUNCTION_DEFINED   /* the core's configuration header has the same record */
typedef struct SDK_SystemFunction {
    uint8_t flags[158];
} SDK_SystemFunction;
#endif
ARDEVA_ASSERT(sizeof(SDK_SystemFunction) == 158, "SDK_SystemFunction");

/* Alarm message of the message callback: int32 words. */
#define ARDEVA_ALARM_MSG_WORDS 16
enum {
    ARDEVA_ALARM_CHANNEL = 0, ARDEVA_ALARM_EVENT = 1, ARDEVA_ALARM_VALUE = 2,
    ARDEVA_ALARM_YEAR = 3, ARDEVA_ALARM_MONTH = 4, ARDEVA_ALARM_DAY = 5, ARDEVA_ALARM_WDAY = 6,
    ARDEVA_ALARM_HOUR = 7, ARDEVA_ALARM_MINUTE = 8, ARDEVA_ALARM_SECOND = 9
};

typedef void (*ArdevaDisconnectCallBack)(int32_t lLoginID, char* pchDVRIP, int32_t nDVRPort, void* dwUser);
typedef ArdevaBool (*ArdevaMessCallBack)(int32_t lLoginID, char* pBuf, uint32_t dwBufLen, void* dwUser);
typedef void (*ArdevaRealDataCallBack)(int32_t lRealHandle, int32_t dwDataType, uint8_t* pBuffer, int32_t lbufsize, void* dwUser);
typedef int32_t (*ArdevaPlayDataCallBack)(int32_t lPlayHandle, int32_t dwDataType, uint8_t* pBuffer, int32_t lbufsize, void* dwUser);
/* Playback and download position: total bytes and done bytes; done -1 at the end. */
typedef void (*ArdevaPosCallBack)(int32_t lPlayHandle, int32_t lTotalSize, int32_t lDownLoadSize, void* dwUser);
typedef void (*ArdevaVoiceCallBack)(int32_t lVoiceHandle, char* pDataBuf, int32_t dwBufSize, int32_t byAudioFlag, void* dwUser);
typedef void (*ArdevaSearchCallBack)(ARDEVA_SEARCH_DEVICE_EX* pDevice, void* dwUser);
/* Upgrade progress: the upgrade channel is the upgrade handle; see Ardeva_Upgrade. */
typedef void (*ArdevaUpgradeCallBack)(int32_t lLoginID, int32_t lUpgradechannel, int32_t nTotalSize, int32_t nSendSize, void* dwUser);

ARDEVA_API int32_t ARDEVA_CALL Ardeva_Init(ArdevaDisconnectCallBack cbDisConnect, void* dwUser);
ARDEVA_API void ARDEVA_CALL Ardeva_Cleanup(void);
ARDEVA_API void ARDEVA_CALL Ardeva_SetMessCallBack(ArdevaMessCallBack cbAlarmcallback, void* dwUser);
ARDEVA_API void ARDEVA_CALL Ardeva_SetSubDisconnectCallBack(ArdevaDisconnectCallBack cb, void* dwUser);
ARDEVA_API int32_t ARDEVA_CALL Ardeva_GetLastError(void);
ARDEVA_API void ARDEVA_CALL Ardeva_SetConnectTime(int32_t nWaitTime, int32_t nTryTimes);

ARDEVA_API int32_t ARDEVA_CALL Ardeva_Login(const char* sDVRIP, uint16_t wDVRPort, const char* sUserName,
    const char* sPassword, ARDEVA_DEVICEINFO* lpDeviceInfo, int32_t* error, int32_t socketType);
ARDEVA_API int32_t ARDEVA_CALL Ardeva_LoginEx(const char* sDVRIP, uint16_t wDVRPort, const char* sUserName,
    const char* sPassword, int32_t* error, int32_t nSpecCap, ARDEVA_DEVICEINFO* lpDeviceInfo);
ARDEVA_API int32_t ARDEVA_CALL Ardeva_Logout(int32_t lLoginID);

ARDEVA_API int32_t ARDEVA_CALL Ardeva_SetupAlarmChan(int32_t lLoginID);
ARDEVA_API int32_t ARDEVA_CALL Ardeva_CloseAlarmChan(int32_t lLoginID);

ARDEVA_API int32_t ARDEVA_CALL Ardeva_RealPlay(int32_t lLoginID, const ARDEVA_CLIENTINFO* lpClientInfo);
ARDEVA_API int32_t ARDEVA_CALL Ardeva_SetRealDataCallBack(int32_t lRealHandle, ArdevaRealDataCallBack cbRealData, void* dwUser);
ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_StopRealPlay(int32_t lRealHandle, void* hWnd);
ARDEVA_API int32_t ARDEVA_CALL Ardeva_MakeKeyFrame(int32_t lLoginID, int32_t nChannel, int32_t nStream);

ARDEVA_API int32_t ARDEVA_CALL Ardeva_GetDevConfig(int32_t lLoginID, uint32_t dwCommand, int32_t nChannel,
    void* lpOutBuffer, uint32_t dwOutBufferSize, uint32_t* lpBytesReturned, int32_t waittime);
ARDEVA_API int32_t ARDEVA_CALL Ardeva_SetDevConfig(int32_t lLoginID, uint32_t dwCommand, int32_t nChannel,
    const void* lpInBuffer, uint32_t dwInBufferSize, int32_t waittime);
/* Writes a 16-byte ability block: int32 kind, channels, alarm inputs, alarm outputs. */
ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_GetDevAbility(int32_t lLoginID, void* pBuf, int32_t nAbilityKind, int32_t waittime);
ARDEVA_API int32_t ARDEVA_CALL Ardeva_SetNetCommand(int32_t nMode, uint32_t dwCommand, int32_t nChannel,
    const void* lpInBuffer, uint32_t dwInBufferSize, int32_t waittime);

ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_QueryLog(int32_t lLoginID, const ARDEVA_LOG_QUERY* pQuery, char* pBuffer,
    int32_t bufSize, int32_t waittime);
/* Result 1 with up to 64 files; below 1 on failure. */
ARDEVA_API int32_t ARDEVA_CALL Ardeva_FindFile(int32_t lLoginID, const ARDEVA_FINDINFO* lpFindInfo,
    ARDEVA_FILE_DATA* lpFileData, int32_t lMaxCount, int32_t* findcount, int32_t waittime);

ARDEVA_API int32_t ARDEVA_CALL Ardeva_PlayBackByName(int32_t lLoginID, const ARDEVA_FILE_DATA* sPlayBackFile,
    ArdevaPosCallBack cbDownLoadPos, ArdevaPlayDataCallBack fDownLoadDataCallBack, void* dwDataUser);
ARDEVA_API int32_t ARDEVA_CALL Ardeva_PlayBackByTime(int32_t lLoginID, const ARDEVA_PLAYFILEINFO* pstNetFileInfo,
    ArdevaPlayDataCallBack fDownLoadDataCallBack, void* dwDataUser, ArdevaPosCallBack cbDownLoadPos, void* dwPosUser);
ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_PlayBackControl(int32_t lPlayHandle, int32_t lControlCode, int32_t lCtrlValue);
ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_StopPlayBack(int32_t lPlayHandle);
ARDEVA_API int32_t ARDEVA_CALL Ardeva_GetFileByName(int32_t lLoginID, const ARDEVA_FILE_DATA* sPlayBackFile,
    const char* sSavedFileName, ArdevaPosCallBack cbDownLoadPos, void* dwDataUser, void* fDownLoadDataCallBack);
ARDEVA_API int32_t ARDEVA_CALL Ardeva_GetFileByTime(int32_t lLoginID, ARDEVA_PLAYFILEINFO* lpRecordFile,
    const char* sSavedFileDIR, int32_t bMerge, ArdevaPosCallBack cbDownLoadPos, void* dwDataUser,
    void* fDownLoadDataCallBack);
ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_StopGetFile(int32_t lFileHandle);

ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_PTZControl(int32_t lLoginID, int32_t nChannelNo, int32_t lPTZCommand,
    ArdevaBool bStop, int32_t lSpeed);
ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_PTZControlRecord(int32_t lLoginID, int32_t nChannelNo, const ARDEVA_PTZ_RECORD* pRecord);
ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_PTZControlEx(int32_t lLoginID, int32_t nChannelNo, int32_t lPTZCommand,
    int32_t lParam1, int32_t lParam2, int32_t lParam3, ArdevaBool bStop);

ARDEVA_API int32_t ARDEVA_CALL Ardeva_StartVoiceCom(int32_t lLoginID, ArdevaVoiceCallBack pVCb, void* dwDataUser);
ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_VoiceComSendData(int32_t lVoiceHandle, const char* pSendBuf, int32_t lBufSize);
ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_StopVoiceCom(int32_t lVoiceHandle);

ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_SetSystemDateTime(int32_t lLoginID, const ARDEVA_TIME* pDeviceTime, void* reserved);
ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_ControlDevice(int32_t lLoginID, int32_t type, int32_t waittime);

ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_SearchDevice(char* szBuf, int32_t nBufLen, int32_t* pRetLen, int32_t nSearchTime);
ARDEVA_API ArdevaBool ARDEVA_CALL Ardeva_SearchDeviceEx(int32_t nMaxCount, ArdevaSearchCallBack cb, void* dwUser, int32_t nSearchTime);

ARDEVA_API int32_t ARDEVA_CALL Ardeva_Upgrade(int32_t lLoginID, const char* sFileName, int32_t nType,
    ArdevaUpgradeCallBack cbUpgrade, void* dwUser);
ARDEVA_API int32_t ARDEVA_CALL Ardeva_UpgradeEx(int32_t lLoginID, const char* sFileName, int32_t nType,
    ArdevaUpgradeCallBack cbUpgrade, void* dwUser);
ARDEVA_API int32_t ARDEVA_CALL Ardeva_GetUpgradeState(int32_t lUpgradechannel);
ARDEVA_API int32_t ARDEVA_CALL Ardeva_CloseUpgradeHandle(int32_t lUpgradeHandle);

#ifdef __cplusplus
}
#endif

#endif
