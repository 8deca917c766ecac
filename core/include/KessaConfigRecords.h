/* Device configuration records: the configuration type ids, one table of
   their record sizes and directions, and one record per id. The core, the
   configuration library stand-in, the simulator, the GUI and the tests all
   read this table; nobody keeps a size list of their own.

   Fields are named where the core or the simulator read them; the rest of
   a record stays bytes until a page needs it. */
#ifndef KESSA_CONFIG_RECORDS_H
#define KESSA_CONFIG_RECORDS_H

#include <stddef.h>
#include <stdint.h>
#include "KessaDefs.h"

KESSA_BEGIN_DECLS

enum KessaConfigType {
    KESSA_CONFIG_SYSTEM_FUNCTION = 0,
    KESSA_CONFIG_SYSTEM_VERSION = 1,
    KESSA_CONFIG_NET_COMMON = 2,
    KESSA_CONFIG_NET_DAS = 3,
    KESSA_CONFIG_NET_CLOUD = 4,
    KESSA_CONFIG_NET_EMAIL = 5,
    KESSA_CONFIG_NET_EMAIL_TEST = 6,
    KESSA_CONFIG_NET_FTP = 7,
    KESSA_CONFIG_NET_DDNS = 8,
    KESSA_CONFIG_DDNS_STATUS = 9,
    KESSA_CONFIG_DDNS_REGISTER = 10,
    KESSA_CONFIG_NET_PPPOE = 11,
    KESSA_CONFIG_NET_RTSP = 12,
    KESSA_CONFIG_NET_IPFILTER = 13,
    KESSA_CONFIG_NET_NTP = 16,
    KESSA_CONFIG_NET_ARSP = 17,
    KESSA_CONFIG_NET_3G = 18,
    KESSA_CONFIG_NET_MOBILE = 19,
    KESSA_CONFIG_NET_UPNP = 20,
    KESSA_CONFIG_NET_WIFI = 21,
    KESSA_CONFIG_WIFI_SEARCH = 22,
    KESSA_CONFIG_NET_ALARM_CENTER = 23,
    KESSA_CONFIG_NET_PMS = 24,
    KESSA_CONFIG_NET_PMS_CLEAR_PHONE = 25,
    KESSA_CONFIG_NET_PHONE = 26,
    KESSA_CONFIG_NET_MMS = 27,
    KESSA_CONFIG_NET_DOMAIN_SERVER = 28,
    KESSA_CONFIG_NET_OMNIRA = 29,
    KESSA_CONFIG_NET_KEYBOARD = 30,
    KESSA_CONFIG_NET_LOCAL_SDK_PLATFORM = 31,
    KESSA_CONFIG_NET_SPVMN = 32,
    KESSA_CONFIG_NET_VPN = 33,
    KESSA_CONFIG_NET_IPV6 = 34,
    KESSA_CONFIG_NET_TUTK = 35,
    KESSA_CONFIG_STORAGE = 36,
    KESSA_CONFIG_RECORD = 37,
    KESSA_CONFIG_SNAPSHOT = 38,
    KESSA_CONFIG_GENERAL = 39,
    KESSA_CONFIG_RESUME_DEFAULT = 40,
    KESSA_CONFIG_ENCODE = 41,
    KESSA_CONFIG_OUTPUT_MODE = 42,
    KESSA_CONFIG_ENCODE_SNAPSHOT = 43,
    KESSA_CONFIG_PTZ = 44,
    KESSA_CONFIG_CAMERA_PARAM = 45,
    KESSA_CONFIG_ABNORMAL_ALARM = 46,
    KESSA_CONFIG_MOTION_ALARM = 47,
    KESSA_CONFIG_SHELTER_ALARM = 48,
    KESSA_CONFIG_VIDEO_LOSS_ALARM = 49,
    KESSA_CONFIG_ALARM_IN = 50,
    KESSA_CONFIG_ALARM_OUT = 51,
    KESSA_CONFIG_ENCODE_BITRATE = 52,
    KESSA_CONFIG_ENCODE_BITRATE_BY_FRAME = 53,
    KESSA_CONFIG_USER_MANAGE = 54,
    KESSA_CONFIG_ADD_USER = 55,
    KESSA_CONFIG_ADD_GROUP = 56,
    KESSA_CONFIG_MODIFY_USER = 57,
    KESSA_CONFIG_MODIFY_GROUP = 58,
    KESSA_CONFIG_MODIFY_PASSWORD = 59,
    KESSA_CONFIG_DELETE_USER = 60,
    KESSA_CONFIG_DELETE_GROUP = 61,
    KESSA_CONFIG_USER_MANAGE_INFO = 62,
    KESSA_CONFIG_DIGITAL_CHANNEL = 63,
    KESSA_CONFIG_DIGITAL_REMOTE_CHANNEL = 64,
    KESSA_CONFIG_REMOTE_DEVICE_SEARCH = 65,
    KESSA_CONFIG_REMOTE_DEVICE_NET = 66,
    KESSA_CONFIG_UART = 67,
    KESSA_CONFIG_AUTO_MAINTAIN = 68,
    KESSA_CONFIG_IMPORT_EXPORT = 69,
    KESSA_CONFIG_DIGITAL_CHANNEL_STATUS = 70,
    KESSA_CONFIG_CHANNEL_MODE = 71,
    KESSA_CONFIG_RAW_SET_93 = 93
};

/* How the core reaches a type. */
enum KessaConfigPath {
    KESSA_CONFIG_PATH_NONE = 0,     /* not assigned: get 0, save -25 */
    KESSA_CONFIG_PATH_LIBRARY = 1,  /* a typed operation of the configuration library */
    KESSA_CONFIG_PATH_SERVICE = 2,  /* the library's network-service operation with a service number */
    KESSA_CONFIG_PATH_RAW = 3,      /* a raw command on the device's own connection */
    KESSA_CONFIG_PATH_OWN = 4       /* its own request (bit rates) */
};

/* One row of the table. size is the record the caller passes (its minimum
   length); 0 for type 93, whose length is the caller's. */
typedef struct KessaConfigTypeInfo {
    int32_t id;
    int32_t size;
    uint8_t get;         /* read with a get request */
    uint8_t set;         /* written with a save request */
    uint8_t perChannel;  /* the record describes one channel */
    uint8_t path;        /* KessaConfigPath */
    int32_t getService;  /* service number of a service get (path 2) */
    int32_t setService;  /* service number of a service save (path 2) */
} KessaConfigTypeInfo;

#define KESSA_CONFIG_NO_SERVICE (-0x7FFF)

/* Sizes the core treats specially. */
#define KESSA_CONFIG_SEARCH_LOCAL_SIZE  72000   /* type 65 with flag -1: 500 records of 144 bytes */
#define KESSA_CONFIG_DIG_CHANNEL_SIZE   1239336
#define KESSA_CONFIG_DDNS_STATUS_PART   324     /* type 8: bytes 0-323 from service 1001 */
#define KESSA_CONFIG_DDNS_ENTRY_PART    1680    /* type 8: bytes 324-2003 from service 2 */
#define KESSA_CONFIG_RTSP_OFFSET        2568    /* type 12 saves the 412 bytes from here */
#define KESSA_CONFIG_RTSP_SIZE          412
#define KESSA_CONFIG_DISPLAY_PART       1367824 /* type 42: the general record follows the display part */
#define KESSA_CONFIG_AUTO_MAINTAIN_PART 96      /* type 68: the upgrade record follows */
#define KESSA_CONFIG_RATE_SIZE          128
#define KESSA_CONFIG_CHANNEL_NAMES_SIZE 4096
#define KESSA_CONFIG_FISHEYE_SIZE       64      /* raw command 224 */
#define KESSA_CONFIG_MAX_ID             93

#define KESSA_CFG_ROW(id, size, g, s, ch, path, gs, ss) {id, size, g, s, ch, path, gs, ss}
#define KESSA_NS KESSA_CONFIG_NO_SERVICE

/* The table, in id order; unassigned ids have no row. */
static inline const KessaConfigTypeInfo* Kessa_ConfigTypeTable(size_t* count)
{
    static const KessaConfigTypeInfo rows[] = {
        KESSA_CFG_ROW(0, 158, 1, 0, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(1, 1072, 1, 0, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(2, 2980, 1, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(3, 264, 1, 1, 0, 2, 22, 22),
        KESSA_CFG_ROW(4, 84, 1, 1, 0, 2, 25, 25),
        KESSA_CFG_ROW(5, 716, 1, 1, 0, 2, 3, 3),
        KESSA_CFG_ROW(6, 716, 0, 1, 0, 2, KESSA_NS, 1006),
        KESSA_CFG_ROW(7, 472, 1, 1, 0, 2, 12, 12),
        KESSA_CFG_ROW(8, 2048, 1, 1, 0, 2, 1001, 2),
        KESSA_CFG_ROW(9, 44, 1, 0, 0, 3, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(10, 2048, 0, 1, 0, 3, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(11, 212, 1, 1, 0, 2, 6, 6),
        KESSA_CFG_ROW(12, 2980, 1, 1, 0, 2, KESSA_NS, 19),
        KESSA_CFG_ROW(13, 516, 1, 1, 0, 2, 0, 0),
        KESSA_CFG_ROW(16, 216, 1, 1, 0, 2, 5, 5),
        KESSA_CFG_ROW(17, 1720, 1, 1, 0, 2, 8, 8),
        KESSA_CFG_ROW(18, 464, 1, 1, 0, 2, 9, 9),
        KESSA_CFG_ROW(19, 208, 1, 1, 0, 2, 10, 10),
        KESSA_CFG_ROW(20, 16, 1, 1, 0, 2, 11, 11),
        KESSA_CFG_ROW(21, 420, 1, 1, 0, 2, 13, 13),
        KESSA_CFG_ROW(22, 4484, 1, 0, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(23, 1380, 1, 1, 0, 2, 14, 14),
        KESSA_CFG_ROW(24, 232, 1, 1, 0, 2, 29, 29),
        KESSA_CFG_ROW(25, 4, 0, 1, 0, 2, KESSA_NS, 1005),
        KESSA_CFG_ROW(26, 56, 1, 1, 0, 2, 20, 20),
        KESSA_CFG_ROW(27, 140, 1, 1, 0, 2, 21, 21),
        KESSA_CFG_ROW(28, 228, 1, 1, 0, 2, 32, 32),
        KESSA_CFG_ROW(29, 140, 1, 1, 0, 2, 24, 24),
        KESSA_CFG_ROW(30, 2104, 1, 1, 0, 2, -1004, -1004),
        KESSA_CFG_ROW(31, 144, 1, 1, 0, 2, 23, 23),
        KESSA_CFG_ROW(32, 9064, 1, 1, 0, 2, 28, 28),
        KESSA_CFG_ROW(33, 212, 1, 1, 0, 2, 26, 26),
        KESSA_CFG_ROW(34, 168, 1, 1, 0, 2, 45, 45),
        KESSA_CFG_ROW(35, 392, 1, 1, 0, 2, 35, 35),
        KESSA_CFG_ROW(36, 5224, 1, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(37, 1372, 1, 1, 1, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(38, 1356, 1, 1, 1, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(39, 8812, 1, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(40, 14, 1, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(41, 3916304, 1, 1, 1, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(42, 1376640, 1, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(43, 3916304, 1, 1, 1, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(44, 17172, 1, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(45, 23288, 1, 1, 1, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(46, 12828, 1, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(47, 2720, 1, 1, 1, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(48, 2580, 1, 1, 1, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(49, 2576, 1, 1, 1, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(50, 166432, 1, 1, 1, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(51, 528, 1, 1, 1, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(52, 3916304, 1, 0, 1, 4, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(53, 3916304, 1, 0, 1, 4, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(54, 721972, 1, 0, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(55, 6536, 0, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(56, 6468, 0, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(57, 6568, 0, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(58, 6500, 0, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(59, 96, 0, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(60, 6536, 0, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(61, 6468, 0, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(62, 721972, 1, 0, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(63, 1239336, 1, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(64, 216, 1, 0, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(65, 102404, 1, 0, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(66, 220, 0, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(67, 3256, 1, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(68, 3084, 1, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(69, 65604, 1, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(70, 13696, 1, 0, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(71, 2188, 1, 1, 0, 1, KESSA_NS, KESSA_NS),
        KESSA_CFG_ROW(93, 0, 0, 1, 1, 3, KESSA_NS, KESSA_NS),
    };
    if (count)
        *count = sizeof rows / sizeof rows[0];
    return rows;
}

/* The row of an id; NULL for an id that is not assigned. */
static inline const KessaConfigTypeInfo* Kessa_ConfigTypeInfo(int id)
{
    size_t n = 0;
    const KessaConfigTypeInfo* rows = Kessa_ConfigTypeTable(&n);
    for (size_t i = 0; i < n; ++i)
        if (rows[i].id == id)
            return &rows[i];
    return NULL;
}

/* Record size of a network service as the library sends it; 0 unknown. */
static inline int32_t Kessa_ConfigServiceSize(int32_t service)
{
    size_t n = 0;
    const KessaConfigTypeInfo* rows = Kessa_ConfigTypeTable(&n);
    if (service == 1001)
        return KESSA_CONFIG_DDNS_STATUS_PART;
    if (service == 2)
        return KESSA_CONFIG_DDNS_ENTRY_PART;
    if (service == 19)
        return KESSA_CONFIG_RTSP_SIZE;
    if (service == KESSA_CONFIG_NO_SERVICE)
        return 0;
    for (size_t i = 0; i < n; ++i)
        if (rows[i].path == KESSA_CONFIG_PATH_SERVICE &&
            (rows[i].getService == service || rows[i].setService == service))
            return rows[i].size;
    return 0;
}

/* ---- records ------------------------------------------------------------ */

#define KESSA_BYTE_RECORD(name, bytes) \
    typedef struct name { uint8_t data[bytes]; } name; \
    KESSA_ASSERT_SIZE(name, bytes)

/* 0: capability flags, non-zero supported (the maker's SDK header has the same record). */
#if !defined(ARDEVA_H)
#define KESSA_SDK_SYSTEM_FUNCTION_DEFINED 1
typedef struct SDK_SystemFunction {
    uint8_t flags[158];
} SDK_SystemFunction;
#endif
KESSA_ASSERT_SIZE(SDK_SystemFunction, 158);

/* Bytes of the capability record that gate pages; non-zero supported. */
#define KESSA_CAP_SNAPSHOT                 2
#define KESSA_CAP_MOTION_DETECT            8
#define KESSA_CAP_BLIND_DETECT             9
#define KESSA_CAP_VIDEO_LOSS               10
#define KESSA_CAP_ALARM_IO                 11
#define KESSA_CAP_ALARM_IN_EXTRA           12
#define KESSA_CAP_DETECT_EXTRA             18
#define KESSA_CAP_NET_IPFILTER             27
#define KESSA_CAP_NET_DDNS                 29
#define KESSA_CAP_NET_EMAIL                30
#define KESSA_CAP_NET_NTP                  32
#define KESSA_CAP_NET_PPPOE                33
#define KESSA_CAP_NET_ARSP                 35
#define KESSA_CAP_NET_3G                   36
#define KESSA_CAP_NET_MOBILE               37
#define KESSA_CAP_NET_UPNP                 38
#define KESSA_CAP_NET_FTP                  39
#define KESSA_CAP_NET_WIFI                 40
#define KESSA_CAP_NET_ALARM_CENTER         41
#define KESSA_CAP_NET_RTSP                 46
#define KESSA_CAP_NET_PHONE                47
#define KESSA_CAP_NET_MMS                  48
#define KESSA_CAP_NET_DAS                  49
#define KESSA_CAP_NET_LOCAL_SDK_PLATFORM   50
#define KESSA_CAP_NET_OMNIRA               51
#define KESSA_CAP_NET_CLOUD                52
#define KESSA_CAP_NET_VPN                  53
#define KESSA_CAP_NET_KEYBOARD             54
#define KESSA_CAP_NET_SPVMN                55
#define KESSA_CAP_NET_PMS                  56
#define KESSA_CAP_NET_DOMAIN_SERVER        59
#define KESSA_CAP_NET_IPV6                 72
#define KESSA_CAP_PTZ                      79
#define KESSA_CAP_DIGITAL_ENCODE           124

/* 1: version. */
typedef struct SYSTEM_VIRSION_INFO {
    char softwareVersion[64];     /* 0 */
    int32_t videoChannels;        /* 64 */
    int32_t extraChannels;        /* 68 */
    int32_t alarmInChannels;      /* 72 */
    int32_t alarmOutChannels;     /* 76 */
    int32_t runTime;              /* 80: minutes */
    uint8_t cloudFlag;            /* 84 */
    uint8_t reserved85[3];
    int32_t buildYear;            /* 88 */
    int32_t buildMonth;           /* 92 */
    int32_t buildDay;             /* 96 */
    int32_t reserved100;
    int32_t buildHour;            /* 104 */
    int32_t buildMinute;          /* 108 */
    int32_t buildSecond;          /* 112 */
    int32_t reserved116;
    int32_t natStatus;            /* 120 */
    char natText[256];            /* 124 */
    char cloudId[128];            /* 380 */
    char cloudInfo[128];          /* 508 */
    int32_t modelInfoValid;       /* 636 */
    char modelName[32];           /* 640 */
    int32_t hardwareVersion;      /* 672 */
    int32_t uuidValid;            /* 676 */
    uint8_t reserved680[72];
    char uuid[320];               /* 752 */
} SYSTEM_VIRSION_INFO;
KESSA_ASSERT_SIZE(SYSTEM_VIRSION_INFO, 1072);
KESSA_ASSERT_OFFSET(SYSTEM_VIRSION_INFO, videoChannels, 64);
KESSA_ASSERT_OFFSET(SYSTEM_VIRSION_INFO, buildYear, 88);
KESSA_ASSERT_OFFSET(SYSTEM_VIRSION_INFO, buildHour, 104);
KESSA_ASSERT_OFFSET(SYSTEM_VIRSION_INFO, natStatus, 120);
KESSA_ASSERT_OFFSET(SYSTEM_VIRSION_INFO, cloudId, 380);
KESSA_ASSERT_OFFSET(SYSTEM_VIRSION_INFO, modelInfoValid, 636);
KESSA_ASSERT_OFFSET(SYSTEM_VIRSION_INFO, uuidValid, 676);
KESSA_ASSERT_OFFSET(SYSTEM_VIRSION_INFO, uuid, 752);

/* 2, 12: common network record; addresses are four bytes in address order. */
typedef struct NET_CONFIG_INFO {
    uint8_t dhcpOffered;          /* 0 */
    uint8_t reserved1;
    uint8_t onvifOffered;         /* 2 */
    uint8_t reserved3[65];
    uint8_t address[4];           /* 68 */
    uint8_t mask[4];              /* 72 */
    uint8_t gateway[4];           /* 76 */
    int32_t httpPort;             /* 80 */
    int32_t tcpPort;              /* 84 */
    uint8_t reserved88[20];
    int32_t transferPolicy;       /* 108 */
    uint8_t highSpeedDownload;    /* 112 */
    char mac[35];                 /* 113 */
    uint8_t dhcpEnabled;          /* 148 */
    uint8_t reserved149[131];
    uint8_t dns1[4];              /* 280 */
    uint8_t dns2[4];              /* 284 */
    uint8_t reserved288[224];
    int32_t onvifPort;            /* 512 */
    uint8_t reserved516[2052];
    uint8_t rtspEnabled;          /* 2568: the RTSP part, 412 bytes */
    uint8_t reserved2569[71];
    uint32_t rtspPort;            /* 2640 */
    uint8_t reserved2644[336];
} NET_CONFIG_INFO;
KESSA_ASSERT_SIZE(NET_CONFIG_INFO, 2980);
KESSA_ASSERT_OFFSET(NET_CONFIG_INFO, address, 68);
KESSA_ASSERT_OFFSET(NET_CONFIG_INFO, tcpPort, 84);
KESSA_ASSERT_OFFSET(NET_CONFIG_INFO, mac, 113);
KESSA_ASSERT_OFFSET(NET_CONFIG_INFO, dhcpEnabled, 148);
KESSA_ASSERT_OFFSET(NET_CONFIG_INFO, onvifPort, 512);
KESSA_ASSERT_OFFSET(NET_CONFIG_INFO, rtspEnabled, 2568);
KESSA_ASSERT_OFFSET(NET_CONFIG_INFO, rtspPort, 2640);

/* 8, 10: DDNS. One entry per kind the device offers. */
typedef struct KESSA_DDNS_ENTRY {
    uint8_t enabled;              /* 0 */
    uint8_t reserved1[65];
    char host[64];                /* 66: the domain */
    uint8_t reserved130[74];
    char user[64];                /* 204 */
    char password[64];            /* 268 */
    uint8_t reserved332[4];
} KESSA_DDNS_ENTRY;
KESSA_ASSERT_SIZE(KESSA_DDNS_ENTRY, 336);
KESSA_ASSERT_OFFSET(KESSA_DDNS_ENTRY, host, 66);
KESSA_ASSERT_OFFSET(KESSA_DDNS_ENTRY, user, 204);
KESSA_ASSERT_OFFSET(KESSA_DDNS_ENTRY, password, 268);

/* 9: DDNS registration status. */
typedef struct KESSA_DDNS_STATUS {
    char text[32];                /* 0 */
    int32_t connected;            /* 32: non-zero connected to the service */
    uint8_t reserved[8];
} KESSA_DDNS_STATUS;
KESSA_ASSERT_SIZE(KESSA_DDNS_STATUS, 44);
KESSA_ASSERT_OFFSET(KESSA_DDNS_STATUS, connected, 32);

/* The first 324 bytes come from service 1001, the entries from service 2;
   a get leaves the status bytes zero. Type 10 sends the entries. */
typedef struct KESSA_DDNS_CONFIG {
    int32_t kindCount;            /* 0: at most 5 used */
    char kindNames[5][64];        /* 4 */
    KESSA_DDNS_ENTRY entries[5];  /* 324 */
    KESSA_DDNS_STATUS status;     /* 2004 */
} KESSA_DDNS_CONFIG;
KESSA_ASSERT_SIZE(KESSA_DDNS_CONFIG, 2048);
KESSA_ASSERT_OFFSET(KESSA_DDNS_CONFIG, entries, 324);
KESSA_ASSERT_OFFSET(KESSA_DDNS_CONFIG, status, 2004);

/* ---- network pages (the "Network" tabs: TCP/IP and RTSP use NET_CONFIG_INFO,
   DDNS KESSA_DDNS_CONFIG above; IPv6, IP filter, PPPoE, UPnP, ARSP, e-mail,
   FTP, NTP below; the other tabs' records follow as bytes) ---- */

/* 34: static IPv6 address. */
typedef struct KESSA_NET_IPV6_CONFIG {
    uint8_t reserved0[33];
    char address[64];             /* 33 */
    char gateway[64];             /* 97 */
    uint8_t reserved161[3];
    int32_t prefix;               /* 164: bits */
} KESSA_NET_IPV6_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_IPV6_CONFIG, 168);
KESSA_ASSERT_OFFSET(KESSA_NET_IPV6_CONFIG, address, 33);
KESSA_ASSERT_OFFSET(KESSA_NET_IPV6_CONFIG, gateway, 97);
KESSA_ASSERT_OFFSET(KESSA_NET_IPV6_CONFIG, prefix, 164);

/* 13: address filter; entries are four bytes in address order, 0 empty. */
#define KESSA_IPFILTER_ENTRIES 64
typedef struct KESSA_NET_IPFILTER_CONFIG {
    uint8_t enabled;              /* 0 */
    uint8_t reserved1[3];
    uint8_t banned[KESSA_IPFILTER_ENTRIES][4];   /* 4 */
    uint8_t trusted[KESSA_IPFILTER_ENTRIES][4];  /* 260 */
} KESSA_NET_IPFILTER_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_IPFILTER_CONFIG, 516);
KESSA_ASSERT_OFFSET(KESSA_NET_IPFILTER_CONFIG, banned, 4);
KESSA_ASSERT_OFFSET(KESSA_NET_IPFILTER_CONFIG, trusted, 260);

/* 11: PPPoE dial-up. */
typedef struct KESSA_NET_PPPOE_CONFIG {
    uint8_t enabled;              /* 0 */
    uint8_t reserved1[75];
    char user[64];                /* 76 */
    char password[64];            /* 140 */
    uint8_t reserved204[4];
    uint8_t address[4];           /* 208: obtained by dialling */
} KESSA_NET_PPPOE_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_PPPOE_CONFIG, 212);
KESSA_ASSERT_OFFSET(KESSA_NET_PPPOE_CONFIG, user, 76);
KESSA_ASSERT_OFFSET(KESSA_NET_PPPOE_CONFIG, password, 140);
KESSA_ASSERT_OFFSET(KESSA_NET_PPPOE_CONFIG, address, 208);

/* 20: UPnP port mapping; the ports are the device's report. */
typedef struct KESSA_NET_UPNP_CONFIG {
    uint8_t enabled;              /* 0 */
    uint8_t status;               /* 1 */
    uint8_t reserved2[2];
    int32_t httpPort;             /* 4 */
    int32_t tcpPort;              /* 8 */
    int32_t mobilePort;           /* 12 */
} KESSA_NET_UPNP_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_UPNP_CONFIG, 16);
KESSA_ASSERT_OFFSET(KESSA_NET_UPNP_CONFIG, status, 1);
KESSA_ASSERT_OFFSET(KESSA_NET_UPNP_CONFIG, httpPort, 4);
KESSA_ASSERT_OFFSET(KESSA_NET_UPNP_CONFIG, tcpPort, 8);
KESSA_ASSERT_OFFSET(KESSA_NET_UPNP_CONFIG, mobilePort, 12);

/* 17: ARSP servers, five entries; kind "None" marks a free one. */
typedef struct KESSA_NET_ARSP_ENTRY {
    uint8_t enabled;              /* 0 */
    char kind[67];                /* 1 */
    int32_t interval;             /* 68 */
    uint8_t reserved72[64];
    char server[68];              /* 136: dotted address */
    int32_t port;                 /* 204 */
    char user[64];                /* 208 */
    char password[64];            /* 272 */
    uint8_t reserved336[8];
} KESSA_NET_ARSP_ENTRY;
KESSA_ASSERT_SIZE(KESSA_NET_ARSP_ENTRY, 344);
KESSA_ASSERT_OFFSET(KESSA_NET_ARSP_ENTRY, kind, 1);
KESSA_ASSERT_OFFSET(KESSA_NET_ARSP_ENTRY, interval, 68);
KESSA_ASSERT_OFFSET(KESSA_NET_ARSP_ENTRY, server, 136);
KESSA_ASSERT_OFFSET(KESSA_NET_ARSP_ENTRY, port, 204);
KESSA_ASSERT_OFFSET(KESSA_NET_ARSP_ENTRY, user, 208);
KESSA_ASSERT_OFFSET(KESSA_NET_ARSP_ENTRY, password, 272);
typedef struct KESSA_NET_ARSP_CONFIG {
    KESSA_NET_ARSP_ENTRY entries[5];
} KESSA_NET_ARSP_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_ARSP_CONFIG, 1720);

/* 5, 6: e-mail; a recipient "none" is no recipient. */
typedef struct KESSA_NET_EMAIL_CONFIG {
    uint8_t enabled;              /* 0 */
    uint8_t reserved1[3];
    char server[64];              /* 4 */
    uint8_t reserved68[4];
    uint32_t port;                /* 72 */
    char user[64];                /* 76 */
    char password[64];            /* 140 */
    uint8_t reserved204[4];
    uint8_t secure;               /* 208 */
    char sender[64];              /* 209 */
    char recipient[32];           /* 273: the page's share of the recipients */
    uint8_t reserved305[288];
    char subject[64];             /* 593 */
    uint8_t reserved657[59];
} KESSA_NET_EMAIL_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_EMAIL_CONFIG, 716);
KESSA_ASSERT_OFFSET(KESSA_NET_EMAIL_CONFIG, server, 4);
KESSA_ASSERT_OFFSET(KESSA_NET_EMAIL_CONFIG, port, 72);
KESSA_ASSERT_OFFSET(KESSA_NET_EMAIL_CONFIG, user, 76);
KESSA_ASSERT_OFFSET(KESSA_NET_EMAIL_CONFIG, password, 140);
KESSA_ASSERT_OFFSET(KESSA_NET_EMAIL_CONFIG, secure, 208);
KESSA_ASSERT_OFFSET(KESSA_NET_EMAIL_CONFIG, sender, 209);
KESSA_ASSERT_OFFSET(KESSA_NET_EMAIL_CONFIG, recipient, 273);
KESSA_ASSERT_OFFSET(KESSA_NET_EMAIL_CONFIG, subject, 593);

/* 7: FTP upload. */
typedef struct KESSA_NET_FTP_CONFIG {
    uint8_t enabled;              /* 0 */
    uint8_t reserved1[3];
    char server[64];              /* 4 */
    uint8_t reserved68[4];
    uint32_t port;                /* 72 */
    char user[64];                /* 76 */
    char password[64];            /* 140 */
    uint8_t anonymous;            /* 204 */
    uint8_t reserved205[3];
    char remotePath[260];         /* 208 */
    uint32_t maxFileLength;       /* 468: MB */
} KESSA_NET_FTP_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_FTP_CONFIG, 472);
KESSA_ASSERT_OFFSET(KESSA_NET_FTP_CONFIG, server, 4);
KESSA_ASSERT_OFFSET(KESSA_NET_FTP_CONFIG, port, 72);
KESSA_ASSERT_OFFSET(KESSA_NET_FTP_CONFIG, user, 76);
KESSA_ASSERT_OFFSET(KESSA_NET_FTP_CONFIG, password, 140);
KESSA_ASSERT_OFFSET(KESSA_NET_FTP_CONFIG, anonymous, 204);
KESSA_ASSERT_OFFSET(KESSA_NET_FTP_CONFIG, remotePath, 208);
KESSA_ASSERT_OFFSET(KESSA_NET_FTP_CONFIG, maxFileLength, 468);

/* 16: network time. */
typedef struct KESSA_NET_NTP_CONFIG {
    uint8_t enabled;              /* 0 */
    uint8_t reserved1[3];
    char server[64];              /* 4: dotted address */
    uint8_t reserved68[4];
    int32_t port;                 /* 72 */
    uint8_t reserved76[132];
    int32_t interval;             /* 208: minutes */
    int32_t timeZone;             /* 212: 0-32 */
} KESSA_NET_NTP_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_NTP_CONFIG, 216);
KESSA_ASSERT_OFFSET(KESSA_NET_NTP_CONFIG, server, 4);
KESSA_ASSERT_OFFSET(KESSA_NET_NTP_CONFIG, port, 72);
KESSA_ASSERT_OFFSET(KESSA_NET_NTP_CONFIG, interval, 208);
KESSA_ASSERT_OFFSET(KESSA_NET_NTP_CONFIG, timeZone, 212);

/* 3: DAS registration. */
typedef struct KESSA_NET_DAS_CONFIG {
    uint8_t enabled;              /* 0 */
    char server[64];              /* 1 */
    uint8_t reserved65[3];
    uint32_t port;                /* 68 */
    char user[64];                /* 72 */
    char password[64];            /* 136 */
    char serial[64];              /* 200 */
} KESSA_NET_DAS_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_DAS_CONFIG, 264);
KESSA_ASSERT_OFFSET(KESSA_NET_DAS_CONFIG, server, 1);
KESSA_ASSERT_OFFSET(KESSA_NET_DAS_CONFIG, port, 68);
KESSA_ASSERT_OFFSET(KESSA_NET_DAS_CONFIG, user, 72);
KESSA_ASSERT_OFFSET(KESSA_NET_DAS_CONFIG, password, 136);
KESSA_ASSERT_OFFSET(KESSA_NET_DAS_CONFIG, serial, 200);

/* 4: cloud link. */
typedef struct KESSA_NET_CLOUD_CONFIG {
    uint8_t enabled;              /* 0 */
    uint8_t reserved1[3];
    uint32_t mtu;                 /* 4: bytes */
    uint8_t reserved8[76];
} KESSA_NET_CLOUD_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_CLOUD_CONFIG, 84);
KESSA_ASSERT_OFFSET(KESSA_NET_CLOUD_CONFIG, mtu, 4);

/* 23: alarm centres, five entries; protocol "NONE" marks a free one. */
typedef struct KESSA_NET_ALARM_CENTER_ENTRY {
    uint8_t enabled;              /* 0 */
    char protocol[67];            /* 1 */
    char server[68];              /* 68: dotted address */
    int32_t port;                 /* 136 */
    uint8_t reserved140[132];
    uint8_t alarmReport;          /* 272 */
    uint8_t logReport;            /* 273 */
    uint8_t reserved274[2];
} KESSA_NET_ALARM_CENTER_ENTRY;
KESSA_ASSERT_SIZE(KESSA_NET_ALARM_CENTER_ENTRY, 276);
KESSA_ASSERT_OFFSET(KESSA_NET_ALARM_CENTER_ENTRY, protocol, 1);
KESSA_ASSERT_OFFSET(KESSA_NET_ALARM_CENTER_ENTRY, server, 68);
KESSA_ASSERT_OFFSET(KESSA_NET_ALARM_CENTER_ENTRY, port, 136);
KESSA_ASSERT_OFFSET(KESSA_NET_ALARM_CENTER_ENTRY, alarmReport, 272);
KESSA_ASSERT_OFFSET(KESSA_NET_ALARM_CENTER_ENTRY, logReport, 273);
typedef struct KESSA_NET_ALARM_CENTER_CONFIG {
    KESSA_NET_ALARM_CENTER_ENTRY entries[5];
} KESSA_NET_ALARM_CENTER_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_ALARM_CENTER_CONFIG, 1380);

/* 24: push messages. */
typedef struct KESSA_NET_PMS_CONFIG {
    uint8_t reserved0[4];
    uint8_t enabled;              /* 4 */
    char server[67];              /* 5 */
    int32_t port;                 /* 72 */
    char boxId[152];              /* 76 */
    int32_t phones;               /* 228 */
} KESSA_NET_PMS_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_PMS_CONFIG, 232);
KESSA_ASSERT_OFFSET(KESSA_NET_PMS_CONFIG, enabled, 4);
KESSA_ASSERT_OFFSET(KESSA_NET_PMS_CONFIG, port, 72);
KESSA_ASSERT_OFFSET(KESSA_NET_PMS_CONFIG, phones, 228);

/* 18: 3G dial-up. */
typedef struct KESSA_NET_3G_CONFIG {
    uint8_t enabled;              /* 0 */
    uint8_t reserved1[3];
    int32_t networkType;          /* 4: 0-5 */
    char accessPoint[64];         /* 8 */
    char dialNumber[64];          /* 72 */
    char user[64];                /* 136 */
    char password[64];            /* 200 */
    uint8_t address[4];           /* 264 */
    uint8_t reserved268[196];
} KESSA_NET_3G_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_3G_CONFIG, 464);
KESSA_ASSERT_OFFSET(KESSA_NET_3G_CONFIG, networkType, 4);
KESSA_ASSERT_OFFSET(KESSA_NET_3G_CONFIG, accessPoint, 8);
KESSA_ASSERT_OFFSET(KESSA_NET_3G_CONFIG, dialNumber, 72);
KESSA_ASSERT_OFFSET(KESSA_NET_3G_CONFIG, user, 136);
KESSA_ASSERT_OFFSET(KESSA_NET_3G_CONFIG, password, 200);
KESSA_ASSERT_OFFSET(KESSA_NET_3G_CONFIG, address, 264);

/* 19: mobile monitoring. */
typedef struct KESSA_NET_MOBILE_CONFIG {
    uint8_t enabled;              /* 0 */
    uint8_t reserved1[71];
    int32_t port;                 /* 72 */
    uint8_t reserved76[132];
} KESSA_NET_MOBILE_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_MOBILE_CONFIG, 208);
KESSA_ASSERT_OFFSET(KESSA_NET_MOBILE_CONFIG, port, 72);

/* 26: phone notices; a 16-byte number has no terminating zero. */
typedef struct KESSA_NET_PHONE_CONFIG {
    uint8_t enabled;              /* 0 */
    char numbers[3][16];          /* 1 */
    uint8_t reserved49[3];
    int32_t sendTimes;            /* 52 */
} KESSA_NET_PHONE_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_PHONE_CONFIG, 56);
KESSA_ASSERT_OFFSET(KESSA_NET_PHONE_CONFIG, numbers, 1);
KESSA_ASSERT_OFFSET(KESSA_NET_PHONE_CONFIG, sendTimes, 52);

/* 27: multimedia messages. */
typedef struct KESSA_NET_MMS_CONFIG {
    uint8_t enabled;              /* 0 */
    char numbers[3][16];          /* 1 */
    char gatewayDomain[43];       /* 49 */
    int32_t gatewayPort;          /* 92 */
    char mmscDomain[40];          /* 96 */
    int32_t mmscPort;             /* 136 */
} KESSA_NET_MMS_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_MMS_CONFIG, 140);
KESSA_ASSERT_OFFSET(KESSA_NET_MMS_CONFIG, gatewayDomain, 49);
KESSA_ASSERT_OFFSET(KESSA_NET_MMS_CONFIG, gatewayPort, 92);
KESSA_ASSERT_OFFSET(KESSA_NET_MMS_CONFIG, mmscDomain, 96);
KESSA_ASSERT_OFFSET(KESSA_NET_MMS_CONFIG, mmscPort, 136);

/* 21: the wireless client. */
typedef struct KESSA_NET_WIFI_CONFIG {
    uint8_t dhcpOffered;          /* 0: the "DHCP" box is shown and saved only then */
    uint8_t reserved1[66];
    uint8_t dhcpEnabled;          /* 67 */
    uint8_t reserved68[68];
    uint8_t enabled;              /* 136 */
    char ssid[36];                /* 137 */
    uint8_t reserved173[3];
    int32_t listed;               /* 176: 0 once a listed network is taken over */
    char networkText[32];         /* 180: copied from the list entry, not shown */
    char encryption[32];          /* 212: "WEP" has a key type */
    char authMode[32];            /* 244 */
    int32_t keyType;              /* 276: 0 hexadecimal, 1 ASCII */
    char key[128];                /* 280: with its zero */
    uint8_t address[4];           /* 408 */
    uint8_t mask[4];              /* 412 */
    uint8_t gateway[4];           /* 416 */
} KESSA_NET_WIFI_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_WIFI_CONFIG, 420);
KESSA_ASSERT_OFFSET(KESSA_NET_WIFI_CONFIG, dhcpEnabled, 67);
KESSA_ASSERT_OFFSET(KESSA_NET_WIFI_CONFIG, enabled, 136);
KESSA_ASSERT_OFFSET(KESSA_NET_WIFI_CONFIG, ssid, 137);
KESSA_ASSERT_OFFSET(KESSA_NET_WIFI_CONFIG, listed, 176);
KESSA_ASSERT_OFFSET(KESSA_NET_WIFI_CONFIG, networkText, 180);
KESSA_ASSERT_OFFSET(KESSA_NET_WIFI_CONFIG, encryption, 212);
KESSA_ASSERT_OFFSET(KESSA_NET_WIFI_CONFIG, authMode, 244);
KESSA_ASSERT_OFFSET(KESSA_NET_WIFI_CONFIG, keyType, 276);
KESSA_ASSERT_OFFSET(KESSA_NET_WIFI_CONFIG, key, 280);
KESSA_ASSERT_OFFSET(KESSA_NET_WIFI_CONFIG, address, 408);
KESSA_ASSERT_OFFSET(KESSA_NET_WIFI_CONFIG, mask, 412);
KESSA_ASSERT_OFFSET(KESSA_NET_WIFI_CONFIG, gateway, 416);

/* 22: the networks a device sees (get only). */
#define KESSA_WIFI_LIST_MAX 32
typedef struct SDK_NetWifiDevice {
    char ssid[36];                /* 0 */
    int32_t level;                /* 36: 0-5 */
    uint8_t reserved40[4];
    char networkText[32];         /* 44 */
    char encryption[32];          /* 76 */
    char authMode[32];            /* 108 */
} SDK_NetWifiDevice;
KESSA_ASSERT_SIZE(SDK_NetWifiDevice, 140);
KESSA_ASSERT_OFFSET(SDK_NetWifiDevice, level, 36);
KESSA_ASSERT_OFFSET(SDK_NetWifiDevice, networkText, 44);
KESSA_ASSERT_OFFSET(SDK_NetWifiDevice, encryption, 76);
KESSA_ASSERT_OFFSET(SDK_NetWifiDevice, authMode, 108);
typedef struct SDK_NetWifiDeviceAll {
    int32_t count;                /* 0: may exceed the 32 entries */
    SDK_NetWifiDevice entries[KESSA_WIFI_LIST_MAX];   /* 4 */
} SDK_NetWifiDeviceAll;
KESSA_ASSERT_SIZE(SDK_NetWifiDeviceAll, 4484);
KESSA_ASSERT_OFFSET(SDK_NetWifiDeviceAll, entries, 4);
/* 28: domain server. */
typedef struct KESSA_NET_DOMAIN_SERVER_CONFIG {
    uint8_t enabled;              /* 0 */
    uint8_t reserved1[7];
    char server[64];              /* 8 */
    int32_t port;                 /* 72 */
    char user[64];                /* 76 */
    char password[64];            /* 140 */
    uint8_t reserved204[24];
} KESSA_NET_DOMAIN_SERVER_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_DOMAIN_SERVER_CONFIG, 228);
KESSA_ASSERT_OFFSET(KESSA_NET_DOMAIN_SERVER_CONFIG, server, 8);
KESSA_ASSERT_OFFSET(KESSA_NET_DOMAIN_SERVER_CONFIG, port, 72);
KESSA_ASSERT_OFFSET(KESSA_NET_DOMAIN_SERVER_CONFIG, user, 76);
KESSA_ASSERT_OFFSET(KESSA_NET_DOMAIN_SERVER_CONFIG, password, 140);

/* 29: Omnira platforms. */
typedef struct KESSA_NET_OMNIRA_CONFIG {
    uint8_t enabled;              /* 0 */
    char mainAddress[67];         /* 1 */
    int32_t mainPort;             /* 68 */
    char extraAddress[64];        /* 72 */
    int32_t extraPort;            /* 136 */
} KESSA_NET_OMNIRA_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_OMNIRA_CONFIG, 140);
KESSA_ASSERT_OFFSET(KESSA_NET_OMNIRA_CONFIG, mainAddress, 1);
KESSA_ASSERT_OFFSET(KESSA_NET_OMNIRA_CONFIG, mainPort, 68);
KESSA_ASSERT_OFFSET(KESSA_NET_OMNIRA_CONFIG, extraAddress, 72);
KESSA_ASSERT_OFFSET(KESSA_NET_OMNIRA_CONFIG, extraPort, 136);

/* 30: network key board; the protocol lists come from the device. */
#define KESSA_KEYBOARD_NAMES 32
typedef struct KESSA_NET_KEYBOARD_CONFIG {
    uint8_t enabled;              /* 0 */
    char transfer[7];             /* 1: the chosen transfer protocol */
    int32_t port;                 /* 8 */
    char protocol[32];            /* 12: the chosen key board protocol */
    int32_t address;              /* 44 */
    int32_t transferCount;        /* 48 */
    char transfers[KESSA_KEYBOARD_NAMES][32];   /* 52 */
    int32_t protocolCount;        /* 1076 */
    char protocols[KESSA_KEYBOARD_NAMES][32];   /* 1080 */
} KESSA_NET_KEYBOARD_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_KEYBOARD_CONFIG, 2104);
KESSA_ASSERT_OFFSET(KESSA_NET_KEYBOARD_CONFIG, port, 8);
KESSA_ASSERT_OFFSET(KESSA_NET_KEYBOARD_CONFIG, protocol, 12);
KESSA_ASSERT_OFFSET(KESSA_NET_KEYBOARD_CONFIG, address, 44);
KESSA_ASSERT_OFFSET(KESSA_NET_KEYBOARD_CONFIG, transferCount, 48);
KESSA_ASSERT_OFFSET(KESSA_NET_KEYBOARD_CONFIG, transfers, 52);
KESSA_ASSERT_OFFSET(KESSA_NET_KEYBOARD_CONFIG, protocolCount, 1076);
KESSA_ASSERT_OFFSET(KESSA_NET_KEYBOARD_CONFIG, protocols, 1080);

/* 31: local SDK platform. */
typedef struct KESSA_NET_LOCAL_SDK_PLATFORM_CONFIG {
    uint8_t enabled;              /* 0 */
    uint8_t reserved1[3];
    int32_t isp;                  /* 4: 0-5 */
    char netService[32];          /* 8 */
    char id[32];                  /* 40 */
    char user[32];                /* 72 */
    char password[32];            /* 104 */
    uint8_t address[4];           /* 136 */
    int32_t port;                 /* 140 */
} KESSA_NET_LOCAL_SDK_PLATFORM_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_LOCAL_SDK_PLATFORM_CONFIG, 144);
KESSA_ASSERT_OFFSET(KESSA_NET_LOCAL_SDK_PLATFORM_CONFIG, isp, 4);
KESSA_ASSERT_OFFSET(KESSA_NET_LOCAL_SDK_PLATFORM_CONFIG, netService, 8);
KESSA_ASSERT_OFFSET(KESSA_NET_LOCAL_SDK_PLATFORM_CONFIG, id, 40);
KESSA_ASSERT_OFFSET(KESSA_NET_LOCAL_SDK_PLATFORM_CONFIG, user, 72);
KESSA_ASSERT_OFFSET(KESSA_NET_LOCAL_SDK_PLATFORM_CONFIG, password, 104);
KESSA_ASSERT_OFFSET(KESSA_NET_LOCAL_SDK_PLATFORM_CONFIG, address, 136);
KESSA_ASSERT_OFFSET(KESSA_NET_LOCAL_SDK_PLATFORM_CONFIG, port, 140);

KESSA_BYTE_RECORD(KESSA_NET_SPVMN_CONFIG, 9064);
/* 33: VPN client; byte 0 says whether the server is named (non-zero) or addressed. */
typedef struct KESSA_NET_VPN_CONFIG {
    uint8_t nameMode;             /* 0 */
    uint8_t reserved1[3];
    uint8_t enabled;              /* 4 */
    uint8_t reserved5[3];
    uint8_t hostAddress[4];       /* 8: the server in address mode */
    char user[64];                /* 12 */
    char password[64];            /* 76 */
    uint8_t address[4];           /* 140: shown only */
    char serverName[64];          /* 144 */
    int32_t port;                 /* 208 */
} KESSA_NET_VPN_CONFIG;
KESSA_ASSERT_SIZE(KESSA_NET_VPN_CONFIG, 212);
KESSA_ASSERT_OFFSET(KESSA_NET_VPN_CONFIG, enabled, 4);
KESSA_ASSERT_OFFSET(KESSA_NET_VPN_CONFIG, hostAddress, 8);
KESSA_ASSERT_OFFSET(KESSA_NET_VPN_CONFIG, user, 12);
KESSA_ASSERT_OFFSET(KESSA_NET_VPN_CONFIG, password, 76);
KESSA_ASSERT_OFFSET(KESSA_NET_VPN_CONFIG, address, 140);
KESSA_ASSERT_OFFSET(KESSA_NET_VPN_CONFIG, serverName, 144);
KESSA_ASSERT_OFFSET(KESSA_NET_VPN_CONFIG, port, 208);

/* ---- end of the network pages' records ---- */
KESSA_BYTE_RECORD(KESSA_NET_TUTK_CONFIG, 392);

/* ---- storage pages: the disk manager and its partition dialog (36) ---- */

/* A time of a recording on a disk (32 bytes). */
typedef struct StorageTime {
    int32_t year;                 /* 0 */
    int32_t month;                /* 4: 1-12 */
    int32_t day;                  /* 8 */
    int32_t reserved12;
    int32_t hour;                 /* 16 */
    int32_t minute;               /* 20 */
    int32_t second;               /* 24 */
    int32_t reserved28;
} StorageTime;
KESSA_ASSERT_SIZE(StorageTime, 32);
KESSA_ASSERT_OFFSET(StorageTime, hour, 16);

/* Partition roles: 0 read/write, 1 read only, 3 redundant, 4 snapshot. */
#define KESSA_PARTITION_READ_WRITE 0
#define KESSA_PARTITION_READ_ONLY  1
#define KESSA_PARTITION_REDUNDANT  3
#define KESSA_PARTITION_SNAPSHOT   4

typedef struct StoragePartitionInfo {
    int32_t type;                 /* 0: a partition role; above 4 not listed */
    int32_t reserved4;
    int32_t totalSize;            /* 8: MB */
    int32_t freeSize;             /* 12: MB */
    int32_t status;               /* 16: 0 normal, else an error */
    int32_t reserved20;
    StorageTime startTime;        /* 24: the oldest recording */
    StorageTime endTime;          /* 56: the newest recording */
    uint8_t reserved88[72];
} StoragePartitionInfo;
KESSA_ASSERT_SIZE(StoragePartitionInfo, 160);
KESSA_ASSERT_OFFSET(StoragePartitionInfo, status, 16);
KESSA_ASSERT_OFFSET(StoragePartitionInfo, startTime, 24);
KESSA_ASSERT_OFFSET(StoragePartitionInfo, endTime, 56);

#define KESSA_STORAGE_DISKS      8
#define KESSA_STORAGE_PARTITIONS 4

typedef struct StorageDiskInfo {
    int32_t diskNo;               /* 0: the device's number of the disk */
    int32_t partitionCount;       /* 4 */
    StoragePartitionInfo partitions[KESSA_STORAGE_PARTITIONS];   /* 8 */
} StorageDiskInfo;
KESSA_ASSERT_SIZE(StorageDiskInfo, 648);

/* Disk actions: 0 set a partition's role, 1 recover, 2 partition the disk, 3 format. */
#define KESSA_DISK_SET_TYPE  0
#define KESSA_DISK_RECOVER   1
#define KESSA_DISK_PARTITION 2
#define KESSA_DISK_FORMAT    3

typedef struct StorageDiskControl {
    int32_t action;               /* 0 */
    int32_t diskIndex;            /* 4: the block's position in disks, not its diskNo */
    int32_t partitionIndex;       /* 8 */
    int32_t partitionType;        /* 12: the new role of action 0 */
    int32_t recordSize;           /* 16: action 2, MB */
    int32_t snapshotSize;         /* 20: action 2, MB */
    int32_t reserved[2];
} StorageDiskControl;
KESSA_ASSERT_SIZE(StorageDiskControl, 32);

/* 36: the disks, and the action a save carries out. */
typedef struct STORAGEDEVICEINFO_CONFIG {
    uint8_t snapshotSupported;    /* 0 */
    uint8_t controlEnabled;       /* 1 */
    uint8_t reserved2[2];
    int32_t diskCount;            /* 4 */
    StorageDiskInfo disks[KESSA_STORAGE_DISKS];   /* 8 */
    StorageDiskControl control;   /* 5192 */
} STORAGEDEVICEINFO_CONFIG;
KESSA_ASSERT_SIZE(STORAGEDEVICEINFO_CONFIG, 5224);
KESSA_ASSERT_OFFSET(STORAGEDEVICEINFO_CONFIG, diskCount, 4);
KESSA_ASSERT_OFFSET(STORAGEDEVICEINFO_CONFIG, disks, 8);
KESSA_ASSERT_OFFSET(STORAGEDEVICEINFO_CONFIG, control, 5192);

/* ---- schedule pages: record (37) and snapshot (38) schedules ---- */

/* One section of a day (28 bytes); endHour 24 with endMinute 0 is the day's end. */
typedef struct DeviceTimeSection {
    int32_t enable;               /* 0: carried */
    int32_t startHour;            /* 4 */
    int32_t startMinute;          /* 8 */
    int32_t startSecond;          /* 12: carried */
    int32_t endHour;              /* 16 */
    int32_t endMinute;            /* 20 */
    int32_t endSecond;            /* 24: carried */
} DeviceTimeSection;
KESSA_ASSERT_SIZE(DeviceTimeSection, 28);

#define KESSA_SCHEDULE_DAYS     7     /* Sunday first */
#define KESSA_SCHEDULE_SECTIONS 6
/* Section type bits, and the modes. */
#define KESSA_SCHEDULE_GENERAL  1
#define KESSA_SCHEDULE_ALARM    2
#define KESSA_SCHEDULE_DETECT   4
#define KESSA_SCHEDULE_CLOSE    0
#define KESSA_SCHEDULE_MANUAL   1
#define KESSA_SCHEDULE_AUTO     2

/* 37: a channel's recording. */
typedef struct RECORDSETTING_CONFIG {
    uint8_t alarmSupported;       /* 0 */
    uint8_t sdSupported;          /* 1 */
    uint8_t usbSupported;         /* 2 */
    uint8_t reserved3;
    int32_t reserved4;
    int32_t preRecordSeconds;     /* 8 */
    uint8_t redundancy;           /* 12 */
    uint8_t reserved13[3];
    int32_t packetMinutes;        /* 16 */
    int32_t recordMode;           /* 20 */
    DeviceTimeSection sections[KESSA_SCHEDULE_DAYS][KESSA_SCHEDULE_SECTIONS];   /* 24 */
    int32_t typeMask[KESSA_SCHEDULE_DAYS][KESSA_SCHEDULE_SECTIONS];             /* 1200 */
    uint8_t reserved1368;
    uint8_t usbRecord;            /* 1369 */
    uint8_t sdRecord;             /* 1370 */
    uint8_t reserved1371;
} RECORDSETTING_CONFIG;
KESSA_ASSERT_SIZE(RECORDSETTING_CONFIG, 1372);
KESSA_ASSERT_OFFSET(RECORDSETTING_CONFIG, preRecordSeconds, 8);
KESSA_ASSERT_OFFSET(RECORDSETTING_CONFIG, packetMinutes, 16);
KESSA_ASSERT_OFFSET(RECORDSETTING_CONFIG, recordMode, 20);
KESSA_ASSERT_OFFSET(RECORDSETTING_CONFIG, sections, 24);
KESSA_ASSERT_OFFSET(RECORDSETTING_CONFIG, typeMask, 1200);
KESSA_ASSERT_OFFSET(RECORDSETTING_CONFIG, usbRecord, 1369);
KESSA_ASSERT_OFFSET(RECORDSETTING_CONFIG, sdRecord, 1370);

/* 38: a channel's snapshots. */
typedef struct SDK_SnapshotConfig {
    int32_t preSnapCount;         /* 0 */
    int32_t reserved4;
    int32_t snapMode;             /* 8 */
    DeviceTimeSection sections[KESSA_SCHEDULE_DAYS][KESSA_SCHEDULE_SECTIONS];   /* 12 */
    int32_t typeMask[KESSA_SCHEDULE_DAYS][KESSA_SCHEDULE_SECTIONS];             /* 1188 */
} SDK_SnapshotConfig;
KESSA_ASSERT_SIZE(SDK_SnapshotConfig, 1356);
KESSA_ASSERT_OFFSET(SDK_SnapshotConfig, snapMode, 8);
KESSA_ASSERT_OFFSET(SDK_SnapshotConfig, sections, 12);
KESSA_ASSERT_OFFSET(SDK_SnapshotConfig, typeMask, 1188);
/* ---- end of the storage and schedule pages' records ---- */


/* 40: one flag per group of settings to put back to factory values. */
typedef struct RESUME_DEFAULT_INFO {
    uint8_t flags[14];
} RESUME_DEFAULT_INFO;
KESSA_ASSERT_SIZE(RESUME_DEFAULT_INFO, 14);

/* One stream's encoding inside the encode record (44 bytes). */
typedef struct ENCODE_STREAM_FORMAT {
    int32_t compression;          /* 0: 7 H.264, 8 H.265 */
    int32_t captureSize;          /* 4: 0 D1, 3 CIF, ... */
    int32_t bitRateControl;       /* 8: 0 CBR, 1 VBR */
    int32_t quality;              /* 12: 1 to 6 */
    int32_t fps;                  /* 16 */
    int32_t bitRate;              /* 20: kb/s */
    int32_t gop;                  /* 24 */
    uint8_t audioFormat[12];      /* 28 */
    uint8_t videoEnable;          /* 40 */
    uint8_t audioEnable;          /* 41 */
    uint8_t padding[2];
} ENCODE_STREAM_FORMAT;
KESSA_ASSERT_SIZE(ENCODE_STREAM_FORMAT, 44);
KESSA_ASSERT_OFFSET(ENCODE_STREAM_FORMAT, bitRate, 20);
KESSA_ASSERT_OFFSET(ENCODE_STREAM_FORMAT, videoEnable, 40);

/* A channel's nine stream formats; the main stream is the first, the extra stream the fourth. */
typedef struct ENCODE_CHANNEL_RECORD {
    ENCODE_STREAM_FORMAT streams[9];
} ENCODE_CHANNEL_RECORD;
KESSA_ASSERT_SIZE(ENCODE_CHANNEL_RECORD, 396);

#define KESSA_ENCODE_EXTRA_STREAM      3
#define KESSA_ENCODE_ANALOG_COUNT_AT   16
#define KESSA_ENCODE_MAIN_FPS_AT       28
#define KESSA_ENCODE_EXTRA_FPS_AT      32
#define KESSA_ENCODE_ANALOG_AT         3880656   /* ENCODE_CHANNEL_RECORD per analog channel */
#define KESSA_ENCODE_STANDARD_AT       3906116   /* 0 PAL */
#define KESSA_ENCODE_MAIN_SIZES_AT     3915976   /* int32[32] offered capture sizes */
#define KESSA_ENCODE_EXTRA_SIZES_AT    3916104
#define KESSA_ENCODE_MAIN_CODECS_AT    3916232   /* int32[9] offered compressions */
#define KESSA_ENCODE_EXTRA_CODECS_AT   3916268
#define KESSA_ENCODE_MAX_ANALOG        64

KESSA_BYTE_RECORD(ENCODE_CONFIG_INFO, 3916304);
KESSA_BYTE_RECORD(OUTPUT_MODE_CONFIG_INFO, 1376640);
KESSA_BYTE_RECORD(PTZ_CONFIG_INFO, 17172);
KESSA_BYTE_RECORD(CAMERA_PARAM_INFO, 23288);
/* 51: the alarm outputs; the first 12 bytes are carried unread. */
typedef struct ALARM_OUT_ITEM {
    int32_t mode;                 /* 0: 0 auto, 1 manual, 2 closed */
    int32_t status;               /* 4: non-zero active */
} ALARM_OUT_ITEM;
KESSA_ASSERT_SIZE(ALARM_OUT_ITEM, 8);

typedef struct ALARM_OUT_CONFIG_INFO {
    uint8_t reserved0[12];        /* 0 */
    int32_t count;                /* 12: outputs in the record */
    ALARM_OUT_ITEM outputs[64];   /* 16: output 1 first */
} ALARM_OUT_CONFIG_INFO;
KESSA_ASSERT_SIZE(ALARM_OUT_CONFIG_INFO, 528);
KESSA_ASSERT_OFFSET(ALARM_OUT_CONFIG_INFO, count, 12);
KESSA_ASSERT_OFFSET(ALARM_OUT_CONFIG_INFO, outputs, 16);
/* ---- device accounts (the device user manager page and its dialogs) ----
   Every text is a 32-byte field: at most 31 bytes of local 8-bit text and a
   zero, zero bytes behind it. */
#define KESSA_ACCOUNT_TEXT   32
#define KESSA_ACCOUNT_RIGHTS 200
#define KESSA_ACCOUNT_GROUPS 50
#define KESSA_ACCOUNT_USERS  60

/* Writes text of length bytes into a 32-byte field, zeroing the rest; a text
   that does not fit is refused (0) and leaves the field zeroed, since a cut
   name names another account. */
static inline int Kessa_PutAccountText(char* field, const char* text, size_t length)
{
    size_t i;
    for (i = 0; i < KESSA_ACCOUNT_TEXT; ++i)
        field[i] = 0;
    if (length >= KESSA_ACCOUNT_TEXT)
        return 0;
    for (i = 0; i < length; ++i)
        field[i] = text[i];
    return 1;
}

/* The bytes of a field's text: up to its zero, never past the field. */
static inline size_t Kessa_AccountTextLength(const char* field)
{
    size_t n = 0;
    while (n < KESSA_ACCOUNT_TEXT && field[n])
        ++n;
    return n;
}

/* 55, 60: one user; a deletion sends the record as read, its name decides. */
typedef struct _USER_INFO {
    int32_t rightCount;                                   /* 0 */
    char rights[KESSA_ACCOUNT_RIGHTS][KESSA_ACCOUNT_TEXT]; /* 4 */
    char groupName[KESSA_ACCOUNT_TEXT];                   /* 6404 */
    char memo[KESSA_ACCOUNT_TEXT];                        /* 6436 */
    char name[KESSA_ACCOUNT_TEXT];                        /* 6468 */
    char password[KESSA_ACCOUNT_TEXT];                    /* 6500: only in requests */
    uint8_t reserved;                                     /* 6532: the device's flag, carried */
    uint8_t sharable;                                     /* 6533 */
    uint8_t unused[2];                                    /* 6534 */
} _USER_INFO;
KESSA_ASSERT_SIZE(_USER_INFO, 6536);
KESSA_ASSERT_OFFSET(_USER_INFO, rights, 4);
KESSA_ASSERT_OFFSET(_USER_INFO, groupName, 6404);
KESSA_ASSERT_OFFSET(_USER_INFO, memo, 6436);
KESSA_ASSERT_OFFSET(_USER_INFO, name, 6468);
KESSA_ASSERT_OFFSET(_USER_INFO, password, 6500);
KESSA_ASSERT_OFFSET(_USER_INFO, reserved, 6532);
KESSA_ASSERT_OFFSET(_USER_INFO, sharable, 6533);

/* 56, 61: one group; a deletion names it at 36. */
typedef struct _USER_GROUP_INFO {
    int32_t rightCount;                                   /* 0 */
    char memo[KESSA_ACCOUNT_TEXT];                        /* 4 */
    char name[KESSA_ACCOUNT_TEXT];                        /* 36 */
    char rights[KESSA_ACCOUNT_RIGHTS][KESSA_ACCOUNT_TEXT]; /* 68 */
} _USER_GROUP_INFO;
KESSA_ASSERT_SIZE(_USER_GROUP_INFO, 6468);
KESSA_ASSERT_OFFSET(_USER_GROUP_INFO, memo, 4);
KESSA_ASSERT_OFFSET(_USER_GROUP_INFO, name, 36);
KESSA_ASSERT_OFFSET(_USER_GROUP_INFO, rights, 68);

/* 54, 62: the device's whole account database. */
typedef struct _USER_MANAGE_INFO {
    int32_t rightCount;                                        /* 0 */
    char rightList[KESSA_ACCOUNT_RIGHTS][KESSA_ACCOUNT_TEXT];  /* 4 */
    int32_t groupCount;                                        /* 6404 */
    _USER_GROUP_INFO groupList[KESSA_ACCOUNT_GROUPS];          /* 6408 */
    int32_t userCount;                                         /* 329808 */
    _USER_INFO userList[KESSA_ACCOUNT_USERS];                  /* 329812 */
} _USER_MANAGE_INFO;
KESSA_ASSERT_SIZE(_USER_MANAGE_INFO, 721972);
KESSA_ASSERT_OFFSET(_USER_MANAGE_INFO, rightList, 4);
KESSA_ASSERT_OFFSET(_USER_MANAGE_INFO, groupCount, 6404);
KESSA_ASSERT_OFFSET(_USER_MANAGE_INFO, groupList, 6408);
KESSA_ASSERT_OFFSET(_USER_MANAGE_INFO, userCount, 329808);
KESSA_ASSERT_OFFSET(_USER_MANAGE_INFO, userList, 329812);

/* 57: the user as the device holds it now, and as it shall be. */
typedef struct _CONF_MODIFYUSER {
    char userName[KESSA_ACCOUNT_TEXT];   /* 0 */
    _USER_INFO userInfo;                 /* 32: its name at 6500, password 6532 (zero), reserved 6564 */
} _CONF_MODIFYUSER;
KESSA_ASSERT_SIZE(_CONF_MODIFYUSER, 6568);
KESSA_ASSERT_OFFSET(_CONF_MODIFYUSER, userInfo, 32);

/* 58: the group as it is named now, and as it shall be. */
typedef struct _CONF_MODIFYGROUP {
    char groupName[KESSA_ACCOUNT_TEXT];  /* 0 */
    _USER_GROUP_INFO groupInfo;          /* 32: its memo at 36, new name at 68, rights from 100 */
} _CONF_MODIFYGROUP;
KESSA_ASSERT_SIZE(_CONF_MODIFYGROUP, 6500);
KESSA_ASSERT_OFFSET(_CONF_MODIFYGROUP, groupInfo, 32);

/* 59: a password change, checked against the present password. */
typedef struct _CONF_MODIFY_PSW {
    char userName[KESSA_ACCOUNT_TEXT];     /* 0 */
    char oldPassword[KESSA_ACCOUNT_TEXT];  /* 32 */
    char newPassword[KESSA_ACCOUNT_TEXT];  /* 64 */
} _CONF_MODIFY_PSW;
KESSA_ASSERT_SIZE(_CONF_MODIFY_PSW, 96);
KESSA_ASSERT_OFFSET(_CONF_MODIFY_PSW, oldPassword, 32);
KESSA_ASSERT_OFFSET(_CONF_MODIFY_PSW, newPassword, 64);
/* ---- end of device accounts ---- */
/* 63: a recorder's digital channels; one remote device configuration of a channel. */
typedef struct DIGIT_REMOTE_CONFIG {
    uint8_t tourMember;           /* 0 */
    char userName[64];            /* 1 */
    char password[64];            /* 65 */
    char address[131];            /* 129: empty marks a free slot */
    int32_t protocol;             /* 260 */
    int32_t port;                 /* 264 */
    uint8_t rest[336];            /* 268 */
} DIGIT_REMOTE_CONFIG;
KESSA_ASSERT_SIZE(DIGIT_REMOTE_CONFIG, 604);
KESSA_ASSERT_OFFSET(DIGIT_REMOTE_CONFIG, address, 129);
KESSA_ASSERT_OFFSET(DIGIT_REMOTE_CONFIG, port, 264);

typedef struct DIGIT_CHANNEL_INFO {
    uint8_t enable;               /* 0 */
    uint8_t reserved1[3];
    int32_t linkMode;             /* 4 */
    int32_t tourTime;             /* 8 */
    int32_t connectedConfig;      /* 12: 1-based slot, 0 none */
    uint8_t timeSync;             /* 16 */
    uint8_t reserved17[3];
    DIGIT_REMOTE_CONFIG remotes[32]; /* 20 */
    uint8_t reserved19348[8];
} DIGIT_CHANNEL_INFO;
KESSA_ASSERT_SIZE(DIGIT_CHANNEL_INFO, 19356);
KESSA_ASSERT_OFFSET(DIGIT_CHANNEL_INFO, remotes, 20);

typedef struct DIGIT_CHANNEL_CONFIG_INFO {
    uint8_t syncLocked;           /* 0 */
    uint8_t perChannelTimeMode;   /* 1 */
    uint8_t timeListShown;        /* 2 */
    uint8_t decodePriorityOffered;/* 3 */
    int32_t channelCount;         /* 4 */
    int32_t firstChannel;         /* 8 */
    uint32_t decodeLevels[7];     /* 12 */
    uint32_t decodeValue[64];     /* 40 */
    DIGIT_CHANNEL_INFO channels[64]; /* 296 */
    int32_t timeMode[64];         /* 1,239,080 */
} DIGIT_CHANNEL_CONFIG_INFO;
KESSA_ASSERT_SIZE(DIGIT_CHANNEL_CONFIG_INFO, 1239336);
KESSA_ASSERT_OFFSET(DIGIT_CHANNEL_CONFIG_INFO, channels, 296);
KESSA_ASSERT_OFFSET(DIGIT_CHANNEL_CONFIG_INFO, timeMode, 1239080);
KESSA_BYTE_RECORD(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO, 216);
/* 65 with flag -1: one device a recorder found, 144 bytes; 500 of them in a row. */
typedef struct SDK_CONFIG_NET_COMMON {
    char name[64];                /* 0 */
    uint8_t address[4];           /* 64 */
    uint8_t mask[4];              /* 68 */
    uint8_t gateway[4];           /* 72 */
    int32_t values[8];            /* 76: 80 the TCP port, 96 the found-by protocol */
    uint8_t carried;              /* 108 */
    char mac[35];                 /* 109 */
} SDK_CONFIG_NET_COMMON;
KESSA_ASSERT_SIZE(SDK_CONFIG_NET_COMMON, 144);
KESSA_ASSERT_OFFSET(SDK_CONFIG_NET_COMMON, address, 64);
KESSA_ASSERT_OFFSET(SDK_CONFIG_NET_COMMON, values, 76);
KESSA_ASSERT_OFFSET(SDK_CONFIG_NET_COMMON, mac, 109);
#define KESSA_NET_COMMON_TCP_PORT 1   /* index into values: offset 80 */

KESSA_BYTE_RECORD(SDK_NetDevList, 102404);

/* 66: new network settings for a device the recorder found. */
typedef struct SDK_IPSetCfg {
    int32_t channel;              /* 0 */
    int32_t deviceType;           /* 4 */
    SDK_CONFIG_NET_COMMON net;    /* 8: with the new address, mask and gateway */
    char user[32];                /* 152 */
    char password[32];            /* 184 */
    int32_t passwordForm;         /* 216 */
} SDK_IPSetCfg;
KESSA_ASSERT_SIZE(SDK_IPSetCfg, 220);
KESSA_ASSERT_OFFSET(SDK_IPSetCfg, net, 8);
KESSA_ASSERT_OFFSET(SDK_IPSetCfg, user, 152);
KESSA_ASSERT_OFFSET(SDK_IPSetCfg, password, 184);
/* ---- digital channel page, remote channel and remote network dialogs,
   digital channel status (63-66, 70): fields the records above carry in
   their unnamed bytes ---- */
#define KESSA_DIGIT_REMOTE_CHANNEL_AT   268   /* int32: 0-based channel of the remote device */
#define KESSA_DIGIT_REMOTE_NAME_AT      276   /* char[64]: configuration name */
#define KESSA_DIGIT_REMOTE_TYPE_AT      340   /* int32: device type index, 3 a fixed camera */
#define KESSA_DIGIT_REMOTE_STREAM_AT    344   /* int32: 0 main, 1 extra */
KESSA_ASSERT_OFFSET(DIGIT_REMOTE_CONFIG, rest, KESSA_DIGIT_REMOTE_CHANNEL_AT);
KESSA_ASSERT_OFFSET(DIGIT_REMOTE_CONFIG, userName, 1);
KESSA_ASSERT_OFFSET(DIGIT_REMOTE_CONFIG, password, 65);
KESSA_ASSERT_OFFSET(DIGIT_REMOTE_CONFIG, protocol, 260);
KESSA_ASSERT_OFFSET(DIGIT_CHANNEL_INFO, linkMode, 4);
KESSA_ASSERT_OFFSET(DIGIT_CHANNEL_INFO, tourTime, 8);
KESSA_ASSERT_OFFSET(DIGIT_CHANNEL_INFO, connectedConfig, 12);
KESSA_ASSERT_OFFSET(DIGIT_CHANNEL_INFO, timeSync, 16);
KESSA_ASSERT_OFFSET(DIGIT_CHANNEL_CONFIG_INFO, channelCount, 4);
KESSA_ASSERT_OFFSET(DIGIT_CHANNEL_CONFIG_INFO, firstChannel, 8);
KESSA_ASSERT_OFFSET(DIGIT_CHANNEL_CONFIG_INFO, decodeLevels, 12);
KESSA_ASSERT_OFFSET(DIGIT_CHANNEL_CONFIG_INFO, decodeValue, 40);
/* 64: the recorder's remote-channel information. */
#define KESSA_DIGIT_INFO_SIZE           216
#define KESSA_DIGIT_INFO_FLAGS_AT       64    /* six bytes: protocols, MAC, NAT, search method, NetConfig, no stream */
#define KESSA_DIGIT_INFO_ADDRESS_AT     136
#define KESSA_DIGIT_INFO_MASK_AT        140
#define KESSA_DIGIT_INFO_GATEWAY_AT     144
/* 65 with a search protocol: an int32 count, then 256 entries of 400 bytes from offset 4. */
#define KESSA_DIGIT_LIST_AT             4
#define KESSA_DIGIT_LIST_ENTRY          400
#define KESSA_DIGIT_LIST_ENTRIES        256
#define KESSA_DIGIT_LIST_VALUES_AT      236   /* 8 x int32, as SDK_CONFIG_NET_COMMON's values */
#define KESSA_DIGIT_LIST_CARRIED_AT     268
#define KESSA_DIGIT_LIST_MAC_AT         269
#define KESSA_NET_COMMON_FOUND_BY       5     /* index into values: offset 96 */
/* The configuration library's command of a search by protocol: this plus the protocol. */
#define KESSA_DIGIT_SEARCH_COMMAND      0x10000000
KESSA_ASSERT_OFFSET(SDK_IPSetCfg, passwordForm, 216);
KESSA_ASSERT_OFFSET(SDK_IPSetCfg, deviceType, 4);
/* ---- end of the digital channel records ---- */
/* 67: the serial port; bytes 32-35 and 52 on are carried unread. */
typedef struct UART_CONFIG_INFO {
    char function[32];            /* 0: the port's use, 8-bit text */
    uint8_t reserved32[4];
    int32_t dataBits;             /* 36: 5..8 */
    int32_t stopBits;             /* 40: 1..2 */
    int32_t parity;               /* 44: 0 none, 1 odd, 2 even, 3 mark, 4 space */
    int32_t baudRate;             /* 48 */
    uint8_t reserved52[3204];
} UART_CONFIG_INFO;
KESSA_ASSERT_SIZE(UART_CONFIG_INFO, 3256);
KESSA_ASSERT_OFFSET(UART_CONFIG_INFO, dataBits, 36);
KESSA_ASSERT_OFFSET(UART_CONFIG_INFO, stopBits, 40);
KESSA_ASSERT_OFFSET(UART_CONFIG_INFO, parity, 44);
KESSA_ASSERT_OFFSET(UART_CONFIG_INFO, baudRate, 48);
/* ---- maintenance pages: general settings and daylight saving (39),
   version (1, above), automatic maintenance and upgrade (68), configuration
   export and import (69), restore defaults (40, above) ---- */

/* A daylight-saving point: by week (week 1-5) or by date (week 0). */
typedef struct DST_TIME_POINT {
    int32_t year;                 /* 0 */
    int32_t month;                /* 4: 1-12 */
    int32_t week;                 /* 8: 1 first .. 5 last; 0 by date */
    int32_t day;                  /* 12: weekday 0 Sunday .. 6, or day of month */
    int32_t hour;                 /* 16 */
    int32_t minute;               /* 20 */
} DST_TIME_POINT;
KESSA_ASSERT_SIZE(DST_TIME_POINT, 24);

#define KESSA_GENERAL_LANGUAGES  128
#define KESSA_GENERAL_STANDARDS  3
#define KESSA_GENERAL_NAME_SIZE  64

/* 39: the device's clock, zone, formats, language and standard. */
typedef struct GENERAL_CONFIG_INFO {
    uint8_t zoneShowFlag;         /* 0 */
    uint8_t zoneHideFlag;         /* 1 */
    uint8_t reserved2[218];
    int32_t timeZoneMinutes;      /* 220: UTC offset negated, "[UTC+08:00]" is -480 */
    int32_t reserved224;
    int32_t languageCount;        /* 228 */
    char languageNames[KESSA_GENERAL_LANGUAGES][KESSA_GENERAL_NAME_SIZE];   /* 232 */
    int32_t videoStandardCount;   /* 8424 */
    char videoStandardNames[KESSA_GENERAL_STANDARDS][KESSA_GENERAL_NAME_SIZE];   /* 8428 */
    int32_t year;                 /* 8620 */
    int32_t month;                /* 8624 */
    int32_t day;                  /* 8628 */
    int32_t reserved8632;
    int32_t hour;                 /* 8636 */
    int32_t minute;               /* 8640 */
    int32_t second;               /* 8644 */
    int32_t reserved8648[2];
    int32_t diskFullAction;       /* 8656: 0 stop recording, 1 overwrite */
    int32_t reserved8660[18];
    int32_t standbyMinutes;       /* 8732 */
    int32_t videoStandard;        /* 8736: index into videoStandardNames */
    int32_t language;             /* 8740: language code */
    int32_t dateFormat;           /* 8744: 0 YYMMDD, 1 MMDDYY, 2 DDMMYY */
    int32_t dateSeparator;        /* 8748: 0 ".", 1 "-", 2 "/" */
    int32_t timeFormat;           /* 8752: 0 24H, 1 12H */
    int32_t dstEnable;            /* 8756 */
    int32_t reserved8760;
    DST_TIME_POINT dstBegin;      /* 8764 */
    DST_TIME_POINT dstEnd;        /* 8788 */
} GENERAL_CONFIG_INFO;
KESSA_ASSERT_SIZE(GENERAL_CONFIG_INFO, 8812);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, timeZoneMinutes, 220);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, languageCount, 228);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, languageNames, 232);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, videoStandardCount, 8424);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, videoStandardNames, 8428);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, year, 8620);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, hour, 8636);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, second, 8644);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, diskFullAction, 8656);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, standbyMinutes, 8732);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, videoStandard, 8736);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, language, 8740);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, timeFormat, 8752);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, dstEnable, 8756);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, dstBegin, 8764);
KESSA_ASSERT_OFFSET(GENERAL_CONFIG_INFO, dstEnd, 8788);

/* 40: the flags of RESUME_DEFAULT_INFO.flags by byte. */
#define KESSA_RESUME_HAS_COMM        0
#define KESSA_RESUME_HAS_CAMERA      1
#define KESSA_RESUME_HAS_ENCODE      2
#define KESSA_RESUME_GENERAL         3
#define KESSA_RESUME_ENCODE          4
#define KESSA_RESUME_RECORD          5
#define KESSA_RESUME_NET_SERVICE     6
#define KESSA_RESUME_NET_COMMON      7
#define KESSA_RESUME_ALARM           8
#define KESSA_RESUME_COMM            9
#define KESSA_RESUME_USER_MANAGER    10
#define KESSA_RESUME_DISPLAY         11
#define KESSA_RESUME_CAMERA          12

/* 68, bytes 0-95: the automatic reboot, deletion and upgrade. */
typedef struct AUTOMAINTAIN_CONFIG {
    uint8_t autoUpgradeGateA;     /* 0 */
    uint8_t reserved1[3];
    int32_t autoRebootDay;        /* 4: 0 never, 1 every day, 2 Sunday .. 8 Saturday */
    int32_t autoRebootHour;       /* 8: 0-23 */
    int32_t autoDeleteDays;       /* 12: 0 never */
    uint8_t autoUpgradeGateB;     /* 16 */
    uint8_t reserved17[67];
    uint8_t autoUpgrade;          /* 84 */
    uint8_t reserved85[11];
} AUTOMAINTAIN_CONFIG;
KESSA_ASSERT_SIZE(AUTOMAINTAIN_CONFIG, 96);
KESSA_ASSERT_OFFSET(AUTOMAINTAIN_CONFIG, autoDeleteDays, 12);
KESSA_ASSERT_OFFSET(AUTOMAINTAIN_CONFIG, autoUpgradeGateB, 16);
KESSA_ASSERT_OFFSET(AUTOMAINTAIN_CONFIG, autoUpgrade, 84);

/* The firmware the device found online (144 bytes). */
typedef struct ONLINE_VERSION_INFO {
    char fileName[128];           /* 0: "..._V<version>..." */
    char date[16];                /* 128: "yyyy-mm-dd" */
} ONLINE_VERSION_INFO;
KESSA_ASSERT_SIZE(ONLINE_VERSION_INFO, 144);

/* 68, bytes 96-3083: the device's firmware and its online query. */
typedef struct UPGRADE_CONFIG {
    char hardware[64];            /* 0 (96 in the whole record) */
    int32_t buildYear;            /* 64 (160) */
    int32_t buildMonth;           /* 68 (164) */
    int32_t buildDay;             /* 72 (168) */
    uint8_t reserved76[20];
    int32_t onlineQueryResult;    /* 96 (192): 0 or less failed */
    uint8_t onlineUpgradeShown;   /* 100 (196) */
    uint8_t reserved101[3];
    int32_t onlineVersionFound;   /* 104 (200) */
    ONLINE_VERSION_INFO onlineVersion;   /* 108 (204) */
    uint8_t reserved252[2736];
} UPGRADE_CONFIG;
KESSA_ASSERT_SIZE(UPGRADE_CONFIG, 2988);
KESSA_ASSERT_OFFSET(UPGRADE_CONFIG, buildYear, 64);
KESSA_ASSERT_OFFSET(UPGRADE_CONFIG, onlineQueryResult, 96);
KESSA_ASSERT_OFFSET(UPGRADE_CONFIG, onlineUpgradeShown, 100);
KESSA_ASSERT_OFFSET(UPGRADE_CONFIG, onlineVersionFound, 104);
KESSA_ASSERT_OFFSET(UPGRADE_CONFIG, onlineVersion, 108);

#define KESSA_CONFIG_FILE_DATA_SIZE 65536

/* 69: the device's configuration file. */
typedef struct DEVICEIMPORTANDEXPORT_CONFIG {
    int32_t length;               /* 0: valid bytes of data */
    char name[64];                /* 4: the device's name on export */
    uint8_t data[KESSA_CONFIG_FILE_DATA_SIZE];   /* 68 */
} DEVICEIMPORTANDEXPORT_CONFIG;
KESSA_ASSERT_SIZE(DEVICEIMPORTANDEXPORT_CONFIG, 65604);
KESSA_ASSERT_OFFSET(DEVICEIMPORTANDEXPORT_CONFIG, data, 68);
/* ---- end of the maintenance pages' records ---- */

/* 68: both parts, read by one get and written by one save. */
typedef struct KESSA_AUTO_MAINTAIN_RECORD {
    AUTOMAINTAIN_CONFIG maintain; /* 0 */
    UPGRADE_CONFIG upgrade;       /* 96 */
} KESSA_AUTO_MAINTAIN_RECORD;
KESSA_ASSERT_SIZE(KESSA_AUTO_MAINTAIN_RECORD, 3084);
KESSA_ASSERT_OFFSET(KESSA_AUTO_MAINTAIN_RECORD, upgrade, 96);

/* 70: the states of the digital channels; the list ends at the first empty name. */
typedef struct SDK_NetDecorderChnStatus {
    char channelName[64];         /* 0 */
    char maxResolution[50];       /* 64 */
    char curResolution[50];       /* 114 */
    char status[50];              /* 164: "Connected", ... */
} SDK_NetDecorderChnStatus;
KESSA_ASSERT_SIZE(SDK_NetDecorderChnStatus, 214);

typedef struct SDK_NetDecorderChnStatusAll {
    SDK_NetDecorderChnStatus entries[64];
} SDK_NetDecorderChnStatusAll;
KESSA_ASSERT_SIZE(SDK_NetDecorderChnStatusAll, 13696);
KESSA_BYTE_RECORD(CHANNEL_MODE_CONFIG, 2188);

/* A weekly schedule of the alarm records: seven days (Sunday first) of six sections. */
typedef struct SDK_TimeSection {
    int32_t enable;               /* 0 */
    int32_t startHour;            /* 4: 0..24 */
    int32_t startMinute;          /* 8 */
    int32_t startSecond;          /* 12: carried */
    int32_t endHour;              /* 16 */
    int32_t endMinute;            /* 20 */
    int32_t endSecond;            /* 24: carried */
} SDK_TimeSection;
KESSA_ASSERT_SIZE(SDK_TimeSection, 28);

typedef struct SDK_WeekTimeSections {
    SDK_TimeSection sections[7][6];
} SDK_WeekTimeSections;
KESSA_ASSERT_SIZE(SDK_WeekTimeSections, 1176);

/* ---- alarm and detection pages: the alarm linkage every alarm event carries,
   the detection records of motion (47), camera masking (48) and video
   loss (49), the abnormality (46) and alarm input (50) records ---- */

/* One channel's PTZ action when the event fires. */
typedef struct ALARM_PTZ_LINK {
    int32_t action;               /* 0: 0 none, 1 preset, 2 cruise, 3 pattern */
    int32_t number;               /* 4: preset, cruise or pattern number (0..255) */
} ALARM_PTZ_LINK;
KESSA_ASSERT_SIZE(ALARM_PTZ_LINK, 8);

#define KESSA_ALARM_MASK_SIZE 128     /* channels or outputs a mask holds */
#define KESSA_ALARM_PTZ_LINKS 64      /* channels the PTZ table holds */

typedef struct ALARM_LINKAGE_INFO {
    uint8_t recordMask[128];      /* 0: byte per channel, 1 records it */
    int32_t recordDelay;          /* 128: seconds, 10..300 */
    uint8_t tourMask[128];        /* 132 */
    uint8_t snapshotMask[128];    /* 260 */
    uint8_t alarmOutMask[128];    /* 388: byte per alarm output */
    uint8_t reserved516[128];     /* 516: carried */
    int32_t interval;             /* 644: seconds */
    int32_t alarmOutDelay;        /* 648: seconds, 10..3000 */
    ALARM_PTZ_LINK ptzLink[64];   /* 652 */
    SDK_WeekTimeSections schedule;/* 1164: when the event is armed */
    uint8_t recordEnable;         /* 2340: any recordMask byte set */
    uint8_t tourEnable;           /* 2341 */
    uint8_t snapshotEnable;       /* 2342 */
    uint8_t alarmOutEnable;       /* 2343 */
    uint8_t ptzEnable;            /* 2344: 1 after every save */
    uint8_t showMessage;          /* 2345: switches, 0 off, 1 on */
    uint8_t sendEmail;            /* 2346 */
    uint8_t phoneReport;          /* 2347 */
    uint8_t buzzer;               /* 2348 */
    uint8_t reserved2349;
    uint8_t ftpUpload;            /* 2350 */
    uint8_t reserved2351;
    uint8_t writeLog;             /* 2352 */
    uint8_t reserved2353[194];
    uint8_t mobileMessage;        /* 2547: the alarm input page only */
    uint8_t multimediaMessage;    /* 2548: the alarm input page only */
    uint8_t reserved2549[3];
} ALARM_LINKAGE_INFO;
KESSA_ASSERT_SIZE(ALARM_LINKAGE_INFO, 2552);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, recordDelay, 128);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, tourMask, 132);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, snapshotMask, 260);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, alarmOutMask, 388);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, interval, 644);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, alarmOutDelay, 648);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, ptzLink, 652);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, schedule, 1164);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, recordEnable, 2340);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, ptzEnable, 2344);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, showMessage, 2345);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, buzzer, 2348);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, ftpUpload, 2350);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, writeLog, 2352);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, mobileMessage, 2547);
KESSA_ASSERT_OFFSET(ALARM_LINKAGE_INFO, multimediaMessage, 2548);

/* The head of the detection records: what the device offers for the channel. */
typedef struct DETECT_ALARM_HEADER {
    uint8_t hasPhoneReport;       /* 0 */
    uint8_t hasRecord;            /* 1 */
    uint8_t hasSnapshot;          /* 2 */
    uint8_t hasFtp;               /* 3 */
    uint8_t hasPtzLink;           /* 4 */
    uint8_t hasWriteLog;          /* 5 */
    uint8_t padding6[2];
    int32_t channelCount1;        /* 8: the lists offer the sum of the two counts */
    int32_t channelCount2;        /* 12 */
    int32_t alarmOutCount;        /* 16 */
} DETECT_ALARM_HEADER;
KESSA_ASSERT_SIZE(DETECT_ALARM_HEADER, 20);
KESSA_ASSERT_OFFSET(DETECT_ALARM_HEADER, channelCount1, 8);
KESSA_ASSERT_OFFSET(DETECT_ALARM_HEADER, alarmOutCount, 16);

/* 47: motion detection of a channel. */
typedef struct MOTION_ALARM_CONFIG_INFO {
    DETECT_ALARM_HEADER header;   /* 0 */
    int32_t regionRows;           /* 20 */
    int32_t regionColumns;        /* 24 */
    uint8_t enable;               /* 28 */
    uint8_t padding29[3];
    int32_t sensitivity;          /* 32: 1..6 */
    uint32_t regionBits[32];      /* 36: word r = row r, bit c = column c */
    ALARM_LINKAGE_INFO linkage;   /* 164 */
    uint8_t regionValid;          /* 2716: the region fields are meant */
    uint8_t padding2717[3];
} MOTION_ALARM_CONFIG_INFO;
KESSA_ASSERT_SIZE(MOTION_ALARM_CONFIG_INFO, 2720);
KESSA_ASSERT_OFFSET(MOTION_ALARM_CONFIG_INFO, regionRows, 20);
KESSA_ASSERT_OFFSET(MOTION_ALARM_CONFIG_INFO, enable, 28);
KESSA_ASSERT_OFFSET(MOTION_ALARM_CONFIG_INFO, sensitivity, 32);
KESSA_ASSERT_OFFSET(MOTION_ALARM_CONFIG_INFO, regionBits, 36);
KESSA_ASSERT_OFFSET(MOTION_ALARM_CONFIG_INFO, linkage, 164);
KESSA_ASSERT_OFFSET(MOTION_ALARM_CONFIG_INFO, regionValid, 2716);

/* 48: camera masking of a channel. */
typedef struct SHELTER_ALARM_CONFIG_INFO {
    DETECT_ALARM_HEADER header;   /* 0 */
    uint8_t enable;               /* 20 */
    uint8_t padding21[3];
    int32_t level;                /* 24: sensitivity 1..6 */
    ALARM_LINKAGE_INFO linkage;   /* 28 */
} SHELTER_ALARM_CONFIG_INFO;
KESSA_ASSERT_SIZE(SHELTER_ALARM_CONFIG_INFO, 2580);
KESSA_ASSERT_OFFSET(SHELTER_ALARM_CONFIG_INFO, enable, 20);
KESSA_ASSERT_OFFSET(SHELTER_ALARM_CONFIG_INFO, level, 24);
KESSA_ASSERT_OFFSET(SHELTER_ALARM_CONFIG_INFO, linkage, 28);

/* 49: video loss of a channel. */
typedef struct VIDEO_LOSS_ALARM_CONFIG_INFO {
    DETECT_ALARM_HEADER header;   /* 0 */
    uint8_t enable;               /* 20 */
    uint8_t padding21[3];
    ALARM_LINKAGE_INFO linkage;   /* 24 */
} VIDEO_LOSS_ALARM_CONFIG_INFO;
KESSA_ASSERT_SIZE(VIDEO_LOSS_ALARM_CONFIG_INFO, 2576);
KESSA_ASSERT_OFFSET(VIDEO_LOSS_ALARM_CONFIG_INFO, enable, 20);
KESSA_ASSERT_OFFSET(VIDEO_LOSS_ALARM_CONFIG_INFO, linkage, 24);

/* 46: how the device reacts to its abnormal events; one enable byte and one
   linkage per event. */
typedef struct ABNORMAL_ALARM_CONFIG_INFO {
    uint8_t hasPhoneReport;       /* 0: the rows the device offers */
    uint8_t hasSendEmail;         /* 1 */
    uint8_t hasBuzzer;            /* 2 */
    uint8_t hasRecord;            /* 3 */
    uint8_t reserved4;
    uint8_t hasIpConflict;        /* 5: the events the device has */
    uint8_t hasNetAbort;          /* 6 */
    uint8_t hasStorageFailure;    /* 7 */
    uint8_t hasStorageLow;        /* 8 */
    uint8_t hasStorageMissing;    /* 9 */
    uint8_t recordChannels1;      /* 10: with 11, network abort records channels */
    uint8_t recordChannels2;      /* 11: also hides the screen tip */
    uint8_t reserved12[4];
    uint8_t storageMissingEnable; /* 16 */
    uint8_t padding17[3];
    ALARM_LINKAGE_INFO storageMissing;   /* 20 */
    uint8_t storageFailureEnable; /* 2572 */
    uint8_t padding2573[3];
    ALARM_LINKAGE_INFO storageFailure;   /* 2576 */
    uint8_t reserved5128[12];
    uint8_t storageLowEnable;     /* 5140 */
    uint8_t padding5141[3];
    int32_t storageLowLimit;      /* 5144: percent of free space */
    ALARM_LINKAGE_INFO storageLow;       /* 5148 */
    uint8_t reserved7700[16];
    uint8_t netAbortEnable;       /* 7716 */
    uint8_t padding7717[3];
    ALARM_LINKAGE_INFO netAbort;         /* 7720 */
    uint8_t ipConflictEnable;     /* 10272 */
    uint8_t padding10273[3];
    ALARM_LINKAGE_INFO ipConflict;       /* 10276 */
} ABNORMAL_ALARM_CONFIG_INFO;
KESSA_ASSERT_SIZE(ABNORMAL_ALARM_CONFIG_INFO, 12828);
KESSA_ASSERT_OFFSET(ABNORMAL_ALARM_CONFIG_INFO, hasIpConflict, 5);
KESSA_ASSERT_OFFSET(ABNORMAL_ALARM_CONFIG_INFO, hasStorageMissing, 9);
KESSA_ASSERT_OFFSET(ABNORMAL_ALARM_CONFIG_INFO, recordChannels2, 11);
KESSA_ASSERT_OFFSET(ABNORMAL_ALARM_CONFIG_INFO, storageMissingEnable, 16);
KESSA_ASSERT_OFFSET(ABNORMAL_ALARM_CONFIG_INFO, storageMissing, 20);
KESSA_ASSERT_OFFSET(ABNORMAL_ALARM_CONFIG_INFO, storageFailureEnable, 2572);
KESSA_ASSERT_OFFSET(ABNORMAL_ALARM_CONFIG_INFO, storageFailure, 2576);
KESSA_ASSERT_OFFSET(ABNORMAL_ALARM_CONFIG_INFO, storageLowEnable, 5140);
KESSA_ASSERT_OFFSET(ABNORMAL_ALARM_CONFIG_INFO, storageLowLimit, 5144);
KESSA_ASSERT_OFFSET(ABNORMAL_ALARM_CONFIG_INFO, storageLow, 5148);
KESSA_ASSERT_OFFSET(ABNORMAL_ALARM_CONFIG_INFO, netAbortEnable, 7716);
KESSA_ASSERT_OFFSET(ABNORMAL_ALARM_CONFIG_INFO, netAbort, 7720);
KESSA_ASSERT_OFFSET(ABNORMAL_ALARM_CONFIG_INFO, ipConflictEnable, 10272);
KESSA_ASSERT_OFFSET(ABNORMAL_ALARM_CONFIG_INFO, ipConflict, 10276);

/* 50: one alarm input: enable, sensor type, linkage. */
typedef struct ALARM_IN_ITEM {
    uint8_t enable;               /* 0: armed */
    uint8_t reserved1[3];
    int32_t sensorType;           /* 4: 0 normally closed, 1 normally open */
    ALARM_LINKAGE_INFO linkage;   /* 8 */
} ALARM_IN_ITEM;
KESSA_ASSERT_SIZE(ALARM_IN_ITEM, 2560);
KESSA_ASSERT_OFFSET(ALARM_IN_ITEM, sensorType, 4);
KESSA_ASSERT_OFFSET(ALARM_IN_ITEM, linkage, 8);

/* What the device offers for a channel's alarm inputs (read only). */
typedef struct ALARM_IN_ABILITY {
    uint8_t hasPhoneReport;       /* 0 */
    uint8_t reserved1;
    uint8_t hasAlarmType;         /* 2: the local/IPC choice is shown */
    uint8_t reserved3;
    uint8_t hasFtp;               /* 4 */
    uint8_t hasWriteLog;          /* 5 */
    uint8_t reserved6[2];
    uint8_t hasPtzLink;           /* 8 */
    uint8_t hasRecord;            /* 9 */
    uint8_t hasSnapshot;          /* 10 */
    uint8_t ipcEnableEditable;    /* 11: the camera's enable may be changed */
    int32_t localAlarms;          /* 12 */
    int32_t digitalChannels;      /* 16 */
    int32_t analogChannels;       /* 20: the first digital channel */
    int32_t alarmOuts;            /* 24 */
} ALARM_IN_ABILITY;
KESSA_ASSERT_SIZE(ALARM_IN_ABILITY, 28);
KESSA_ASSERT_OFFSET(ALARM_IN_ABILITY, hasPtzLink, 8);
KESSA_ASSERT_OFFSET(ALARM_IN_ABILITY, ipcEnableEditable, 11);
KESSA_ASSERT_OFFSET(ALARM_IN_ABILITY, localAlarms, 12);
KESSA_ASSERT_OFFSET(ALARM_IN_ABILITY, analogChannels, 20);
KESSA_ASSERT_OFFSET(ALARM_IN_ABILITY, alarmOuts, 24);

#define KESSA_ALARM_IN_IPC_ITEMS 64   /* items 0..63: the cameras on digital channels 0..63 */
#define KESSA_ALARM_IN_LOCAL     64   /* item 64: the channel's own alarm input */

typedef struct ALARM_IN_CONFIG_INFO {
    ALARM_IN_ABILITY ability;     /* 0 */
    ALARM_IN_ITEM items[65];      /* 28 */
    uint8_t reserved166428[4];
} ALARM_IN_CONFIG_INFO;
KESSA_ASSERT_SIZE(ALARM_IN_CONFIG_INFO, 166432);
KESSA_ASSERT_OFFSET(ALARM_IN_CONFIG_INFO, items, 28);
KESSA_ASSERT_OFFSET(ALARM_IN_CONFIG_INFO, items[64], 163868);

/* The 128-byte bit-rate record of the bit-rate requests. */
typedef struct KESSA_RATE_RECORD {
    int32_t bitRate;              /* 0: kbit/s */
    int32_t frameRate;            /* 4 */
    int32_t reserved8[4];
    int32_t answered;             /* 24: 1 once the library filled it for a bit-rate request */
    int32_t qualified;            /* 28: 1 asks for the qualified list */
    uint8_t reserved32[96];
} KESSA_RATE_RECORD;
KESSA_ASSERT_SIZE(KESSA_RATE_RECORD, 128);
KESSA_ASSERT_OFFSET(KESSA_RATE_RECORD, answered, 24);
KESSA_ASSERT_OFFSET(KESSA_RATE_RECORD, qualified, 28);


/* ---- video and channel pages: encode (41), overlay (42), PTZ serial (44),
   camera image (45) and the general settings the overlay reads (39).
   Offsets into the large byte records; each is checked against its record. */
#define KESSA_VIDEO_WITHIN(record, at, width) \
    KESSA_STATIC_CHECK((at) + (width) <= sizeof(record), #record " field " #at)
#ifdef __cplusplus
#define KESSA_STATIC_CHECK(c, m) static_assert(c, m)
#else
#define KESSA_STATIC_CHECK(c, m) _Static_assert(c, m)
#endif

/* ENCODE_CONFIG_INFO (41) */
#define KESSA_ENCODE_PROFILE_CHOICE_AT  6         /* uint8: camera offers the profile choice */
#define KESSA_ENCODE_EXTRA_SHARED_AT    7         /* uint8: extra loads counted in the shared budget */
#define KESSA_ENCODE_H265_FLAG_AT       10        /* uint8, and 11 the same */
#define KESSA_ENCODE_H265_FLAG2_AT      11
#define KESSA_ENCODE_SMART_OFFERED_AT   13        /* uint8: H264+ offered */
#define KESSA_ENCODE_DIGITAL_FLAG_AT    20        /* int32 */
#define KESSA_ENCODE_POWER_AT           1252644   /* uint32 pixels a second */
#define KESSA_ENCODE_SYNC_AT            1252648   /* int32 */
#define KESSA_ENCODE_LIMIT_AT           1252652   /* uint32[64] */
#define KESSA_ENCODE_EXTRA_MASKS_AT     1254352   /* uint32[64][32] */
#define KESSA_ENCODE_CHANNEL_STD_AT     1262556   /* int32, + 9932 a channel */
#define KESSA_ENCODE_CHANNEL_STD_STEP   9932
#define KESSA_ENCODE_DIGITAL_AT         2258640   /* ENCODE_CHANNEL_RECORD[64][64] */
#define KESSA_ENCODE_DIGITAL_ROW        25344
#define KESSA_ENCODE_CAM_PROFILE_AT     3914352   /* int32, int32, + 24 a channel */
#define KESSA_ENCODE_CAM_PROFILE_STEP   24
#define KESSA_ENCODE_PROFILES_AT        3915888   /* int32 mask: 1 baseline, 2 main, 4 high */
#define KESSA_ENCODE_PROFILE_POS_AT     3915892
#define KESSA_ENCODE_SMART_AT           3915912   /* uint8[64] */
KESSA_VIDEO_WITHIN(ENCODE_CONFIG_INFO, KESSA_ENCODE_EXTRA_MASKS_AT, 64 * 32 * 4);
KESSA_VIDEO_WITHIN(ENCODE_CONFIG_INFO, KESSA_ENCODE_CHANNEL_STD_AT + 63 * KESSA_ENCODE_CHANNEL_STD_STEP, 4);
KESSA_VIDEO_WITHIN(ENCODE_CONFIG_INFO, KESSA_ENCODE_DIGITAL_AT, 64 * KESSA_ENCODE_DIGITAL_ROW);
KESSA_STATIC_CHECK(KESSA_ENCODE_DIGITAL_ROW == 64 * sizeof(ENCODE_CHANNEL_RECORD), "encode grid row");
KESSA_STATIC_CHECK(KESSA_ENCODE_DIGITAL_AT + 64 * KESSA_ENCODE_DIGITAL_ROW <= KESSA_ENCODE_ANALOG_AT, "grid");
KESSA_VIDEO_WITHIN(ENCODE_CONFIG_INFO, KESSA_ENCODE_ANALOG_AT, 64 * sizeof(ENCODE_CHANNEL_RECORD));
KESSA_VIDEO_WITHIN(ENCODE_CONFIG_INFO, KESSA_ENCODE_CAM_PROFILE_AT + 63 * 24, 8);
KESSA_VIDEO_WITHIN(ENCODE_CONFIG_INFO, KESSA_ENCODE_SMART_AT, 64);
KESSA_VIDEO_WITHIN(ENCODE_CONFIG_INFO, KESSA_ENCODE_EXTRA_CODECS_AT, 9 * 4);
KESSA_STATIC_CHECK(KESSA_ENCODE_EXTRA_CODECS_AT + 36 == sizeof(ENCODE_CONFIG_INFO), "encode end");

/* OUTPUT_MODE_CONFIG_INFO (42): a 28-byte item (mask, title, time) and a 360-byte channel block. */
typedef struct OUTPUT_MODE_ITEM {
    uint8_t head[8];              /* 0 */
    int32_t rect[4];              /* 8: left, top, right, bottom in 1/8192 */
    uint8_t carried24;            /* 24 */
    uint8_t enable;               /* 25 */
    uint8_t carried26[2];
} OUTPUT_MODE_ITEM;
KESSA_ASSERT_SIZE(OUTPUT_MODE_ITEM, 28);
KESSA_ASSERT_OFFSET(OUTPUT_MODE_ITEM, rect, 8);
KESSA_ASSERT_OFFSET(OUTPUT_MODE_ITEM, enable, 25);

typedef struct OUTPUT_MODE_CHANNEL {
    OUTPUT_MODE_ITEM masks[8];    /* 0 */
    OUTPUT_MODE_ITEM title;       /* 224 */
    OUTPUT_MODE_ITEM time;        /* 252 */
    char titleText[80];           /* 280 */
} OUTPUT_MODE_CHANNEL;
KESSA_ASSERT_SIZE(OUTPUT_MODE_CHANNEL, 360);
KESSA_ASSERT_OFFSET(OUTPUT_MODE_CHANNEL, title, 224);
KESSA_ASSERT_OFFSET(OUTPUT_MODE_CHANNEL, time, 252);
KESSA_ASSERT_OFFSET(OUTPUT_MODE_CHANNEL, titleText, 280);

#define KESSA_OVERLAY_ALL_AT            6         /* uint8 */
#define KESSA_OVERLAY_ANALOG_AT         8         /* int32 A */
#define KESSA_OVERLAY_DIGITAL_AT        12        /* int32 D */
#define KESSA_OVERLAY_CHANNELS_AT       16        /* OUTPUT_MODE_CHANNEL[64] */
#define KESSA_OVERLAY_NAMES_AT          23056     /* char[64][64] */
#define KESSA_OVERLAY_ALPHA_AT          27152     /* int32 128..255 */
#define KESSA_OVERLAY_ALARM_AT          27158
#define KESSA_OVERLAY_RECORD_AT         27159
#define KESSA_OVERLAY_SHAKE_AT          27166
#define KESSA_OVERLAY_BITMAP_W_AT       78472
#define KESSA_OVERLAY_BITMAP_H_AT       78476
#define KESSA_OVERLAY_BITMAP_AT         78480
#define KESSA_OVERLAY_GENERAL_AT        KESSA_CONFIG_DISPLAY_PART
/* the appended general settings, from the start of the whole record */
#define KESSA_OVERLAY_YEAR_AT           1376444
#define KESSA_OVERLAY_HOUR_AT           1376460
#define KESSA_OVERLAY_DATE_ORDER_AT     1376568
#define KESSA_OVERLAY_DATE_SEP_AT       1376572
#define KESSA_OVERLAY_TIME_FORMAT_AT    1376576
KESSA_STATIC_CHECK(KESSA_OVERLAY_CHANNELS_AT + 64 * sizeof(OUTPUT_MODE_CHANNEL) == KESSA_OVERLAY_NAMES_AT, "blocks");
KESSA_STATIC_CHECK(KESSA_OVERLAY_NAMES_AT + 64 * 64 == KESSA_OVERLAY_ALPHA_AT, "names");
KESSA_STATIC_CHECK(KESSA_OVERLAY_GENERAL_AT + sizeof(GENERAL_CONFIG_INFO) + 4 == sizeof(OUTPUT_MODE_CONFIG_INFO),
                   "overlay tail");
/* the clock fields of GENERAL_CONFIG_INFO (39) */
#define KESSA_GENERAL_DATE_AT           (KESSA_OVERLAY_YEAR_AT - KESSA_OVERLAY_GENERAL_AT)   /* 8620 */
#define KESSA_GENERAL_TIME_AT           (KESSA_OVERLAY_HOUR_AT - KESSA_OVERLAY_GENERAL_AT)
#define KESSA_GENERAL_DATE_ORDER_AT     (KESSA_OVERLAY_DATE_ORDER_AT - KESSA_OVERLAY_GENERAL_AT)
KESSA_STATIC_CHECK(KESSA_GENERAL_DATE_AT == 8620, "general clock");
KESSA_VIDEO_WITHIN(GENERAL_CONFIG_INFO, KESSA_OVERLAY_TIME_FORMAT_AT - KESSA_OVERLAY_GENERAL_AT, 4);

/* PTZ_CONFIG_INFO (44) */
typedef struct PTZ_CHANNEL_SERIAL {
    char protocol[32];            /* 0 */
    int32_t address;              /* 32 */
    uint8_t carried36[8];         /* 36 */
    int32_t dataBits;             /* 44 */
    int32_t stopBits;             /* 48 */
    int32_t parity;               /* 52 */
    int32_t baudRate;             /* 56 */
} PTZ_CHANNEL_SERIAL;
KESSA_ASSERT_SIZE(PTZ_CHANNEL_SERIAL, 60);
KESSA_ASSERT_OFFSET(PTZ_CHANNEL_SERIAL, address, 32);
KESSA_ASSERT_OFFSET(PTZ_CHANNEL_SERIAL, dataBits, 44);
KESSA_ASSERT_OFFSET(PTZ_CHANNEL_SERIAL, baudRate, 56);
#define KESSA_PTZ_SERIAL_AT             3084      /* PTZ_CHANNEL_SERIAL[64] */
#define KESSA_PTZ_PROTOCOL_COUNT_AT     6924
#define KESSA_PTZ_PROTOCOLS_AT          6928      /* char[32] each */
#define KESSA_PTZ_MAX_PROTOCOLS         320
KESSA_STATIC_CHECK(KESSA_PTZ_SERIAL_AT + 64 * sizeof(PTZ_CHANNEL_SERIAL) == KESSA_PTZ_PROTOCOL_COUNT_AT, "ptz");
KESSA_VIDEO_WITHIN(PTZ_CONFIG_INFO, KESSA_PTZ_PROTOCOLS_AT, 32 * KESSA_PTZ_MAX_PROTOCOLS);

/* CAMERA_PARAM_INFO (45) */
#define KESSA_CAMERA_CLEARFOG_OFFERED_AT 2        /* uint8 */
#define KESSA_CAMERA_FISHEYE_OFFERED_AT  4        /* uint8 */
#define KESSA_CAMERA_WIDE_UPPER_AT      8
#define KESSA_CAMERA_WIDE_AT            12
#define KESSA_CAMERA_PROFILE_AT         16
#define KESSA_CAMERA_SCENE_AT           16904
#define KESSA_CAMERA_DAYNIGHT_AT        16908
#define KESSA_CAMERA_AE_REF_AT          16912
#define KESSA_CAMERA_IRIS_AT            16916
#define KESSA_CAMERA_BACKLIGHT_AT       16920
#define KESSA_CAMERA_EXPOSURE_AT        16924
#define KESSA_CAMERA_EXP_LOW_AT         16928
#define KESSA_CAMERA_EXP_HIGH_AT        16932
#define KESSA_CAMERA_AGC_UPPER_AT       16936
#define KESSA_CAMERA_AGC_AT             16940
#define KESSA_CAMERA_FLIP_AT            16944
#define KESSA_CAMERA_MIRROR_AT          16948
#define KESSA_CAMERA_FLICKER_AT         16952
#define KESSA_CAMERA_SLOW_SHUTTER_AT    16956
#define KESSA_CAMERA_IRCUT_AT           16960
#define KESSA_CAMERA_DNC_AT             16964
#define KESSA_CAMERA_AE_SENS_AT         16968
#define KESSA_CAMERA_DAY_NR_AT          16972
#define KESSA_CAMERA_NIGHT_NR_AT        16976
#define KESSA_CAMERA_IRSWAP_AT          16980
#define KESSA_CAMERA_LEVEL_COUNT_AT     22280
#define KESSA_CAMERA_LEVELS_AT          22284     /* uint32 microseconds each */
#define KESSA_CAMERA_MAX_LEVELS         43
#define KESSA_CAMERA_CLEARFOG_AT        22456     /* uint8 */
#define KESSA_CAMERA_CLEARFOG_LEVEL_AT  22460
#define KESSA_CAMERA_FISH_MOUNT_AT      23224
#define KESSA_CAMERA_FISH_MODE_AT       23228
KESSA_STATIC_CHECK(KESSA_CAMERA_LEVELS_AT + 4 * KESSA_CAMERA_MAX_LEVELS <= KESSA_CAMERA_CLEARFOG_AT, "levels");
KESSA_VIDEO_WITHIN(CAMERA_PARAM_INFO, KESSA_CAMERA_FISH_MODE_AT, 4);
/* ---- end of the video and channel pages' block ---- */

#undef KESSA_NS
#undef KESSA_CFG_ROW

KESSA_END_DECLS

#endif
