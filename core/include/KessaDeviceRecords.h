/* Device, group and LAN-search records of the core interface. Fixed layouts,
   little-endian, shared by the core, the stand-ins, the GUI and the tests. */
#ifndef KESSA_DEVICE_RECORDS_H
#define KESSA_DEVICE_RECORDS_H

#include <stddef.h>
#include <string.h>
#include "KessaDefs.h"

KESSA_BEGIN_DECLS

/* Device family of a device record. It picks the connection (0, 8 and 9 share
   the maker's protocol; 1, 2, 3 their own; any other value has none) and the
   player (maker's player for 0, 1, 5, 8, 9; the other makers' for 2 and 3;
   none for 4 and 6; 7 is not decoded). Device configuration works for 0, 8, 9. */
enum KessaVendorType {
    KESSA_VENDOR_ZEPH = 0,        /* the system maker's protocol */
    KESSA_VENDOR_ONVIF = 1,
    KESSA_VENDOR_HCNET = 2,
    KESSA_VENDOR_DHNET = 3,
    KESSA_VENDOR_ZEPH_8 = 8,      /* maker's protocol */
    KESSA_VENDOR_ZEPH_1004 = 9    /* maker's protocol, login carried the value 1004 */
};

static inline int Kessa_IsZephVendor(int vendor)
{
    return vendor == KESSA_VENDOR_ZEPH || vendor == KESSA_VENDOR_ZEPH_8 || vendor == KESSA_VENDOR_ZEPH_1004;
}

/* One device as stored and as passed across the interface (420 bytes). */
typedef struct Kessa_DeviceInfo {
    int32_t ID;              /* Devices row id; key of the device cache */
    int32_t GroupID;         /* 0 = the default group */
    char Name[64];
    char Address[64];        /* IP address or host name */
    char UserName[64];
    char Password[64];       /* plain text in memory */
    char MAC[32];
    char CloudID[64];        /* cloud serial */
    int32_t Port;
    int32_t AnalogChan;
    int32_t DigitalChan;
    int32_t AlarmInputChan;
    int32_t AlarmChan;       /* alarm outputs */
    int32_t LoginResult;     /* not stored */
    int32_t LoginType;       /* 0 address, 2 cloud serial, 4 UUID, 5 IPv6 */
    int32_t LoginHandle;     /* not stored */
    int32_t DeviceType;
    int32_t Vendor;          /* KessaVendorType */
    int32_t Reserved;
    int32_t FromCloud;       /* not stored */
    int32_t UpgradeHandle;   /* not stored */
    int32_t UseCount;        /* holders of a cached record; not stored */
    uint8_t Removed;         /* left the cache; not stored */
    uint8_t Padding[3];
} Kessa_DeviceInfo;

KESSA_ASSERT_SIZE(Kessa_DeviceInfo, 420);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, GroupID, 4);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, Name, 8);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, Address, 72);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, UserName, 136);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, Password, 200);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, MAC, 264);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, CloudID, 296);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, Port, 360);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, AnalogChan, 364);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, DigitalChan, 368);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, AlarmInputChan, 372);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, AlarmChan, 376);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, LoginResult, 380);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, LoginType, 384);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, LoginHandle, 388);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, DeviceType, 392);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, Vendor, 396);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, Reserved, 400);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, FromCloud, 404);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, UpgradeHandle, 408);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, UseCount, 412);
KESSA_ASSERT_OFFSET(Kessa_DeviceInfo, Removed, 416);

/* The new record every component starts from: all zero except user "admin",
   port 34567, device type 2 and use count 1. */
static inline void Kessa_InitDeviceInfo(Kessa_DeviceInfo* info)
{
    memset(info, 0, sizeof *info);
    memcpy(info->UserName, "admin", 6);
    info->Port = 34567;
    info->DeviceType = 2;
    info->UseCount = 1;
}

/* One device group (68 bytes). */
typedef struct Kessa_DeviceGroupInfo {
    int32_t ID;              /* Groups row id; 0 is the default group, never stored */
    char Name[64];
} Kessa_DeviceGroupInfo;

KESSA_ASSERT_SIZE(Kessa_DeviceGroupInfo, 68);
KESSA_ASSERT_OFFSET(Kessa_DeviceGroupInfo, Name, 4);

/* One device found by a LAN search (424 bytes); also the record an address
   change carries back to the device. */
typedef struct Kessa_LanDeviceInfo {
    char HostName[64];
    char IPAddress[16];      /* dotted IPv4 */
    char SubMask[16];
    char GateWay[16];
    char CloudID[64];        /* serial: as reported, or derived from the MAC */
    char MAC[32];            /* colon-separated */
    int32_t TCPPort;         /* 34567 in a fresh record */
    int32_t NetWord[7];      /* further network words of the device, carried unchanged */
    uint8_t NetByte;         /* the same, one byte */
    uint8_t Padding1[3];
    int32_t Family;          /* 0 maker's protocol, 1 ONVIF, 3 dhnetsdk */
    int32_t OnvifValue;      /* ONVIF: a value of the discovery record; else 0 */
    uint8_t Padding2[4];
    /* Filled by the maker's extended search only; the GUI reads them as the
       IPv6 mask, address and gateway. */
    char ExtMask[32];
    char ExtAddress[64];
    char ExtGateWay[64];
    uint8_t Padding3[8];
} Kessa_LanDeviceInfo;

KESSA_ASSERT_SIZE(Kessa_LanDeviceInfo, 424);
KESSA_ASSERT_OFFSET(Kessa_LanDeviceInfo, IPAddress, 64);
KESSA_ASSERT_OFFSET(Kessa_LanDeviceInfo, SubMask, 80);
KESSA_ASSERT_OFFSET(Kessa_LanDeviceInfo, GateWay, 96);
KESSA_ASSERT_OFFSET(Kessa_LanDeviceInfo, CloudID, 112);
KESSA_ASSERT_OFFSET(Kessa_LanDeviceInfo, MAC, 176);
KESSA_ASSERT_OFFSET(Kessa_LanDeviceInfo, TCPPort, 208);
KESSA_ASSERT_OFFSET(Kessa_LanDeviceInfo, NetWord, 212);
KESSA_ASSERT_OFFSET(Kessa_LanDeviceInfo, NetByte, 240);
KESSA_ASSERT_OFFSET(Kessa_LanDeviceInfo, Family, 244);
KESSA_ASSERT_OFFSET(Kessa_LanDeviceInfo, OnvifValue, 248);
KESSA_ASSERT_OFFSET(Kessa_LanDeviceInfo, ExtMask, 256);
KESSA_ASSERT_OFFSET(Kessa_LanDeviceInfo, ExtAddress, 288);
KESSA_ASSERT_OFFSET(Kessa_LanDeviceInfo, ExtGateWay, 352);

/* A fresh search record: all zero, port 34567. */
static inline void Kessa_InitLanDeviceInfo(Kessa_LanDeviceInfo* info)
{
    memset(info, 0, sizeof *info);
    info->TCPPort = 34567;
}

/* The record of an automatic-address question and of an address change
   (588 bytes). */
typedef struct Kessa_ModifyIPInfo {
    Kessa_LanDeviceInfo LanInfo;
    char UserName[64];       /* device login user */
    char Password[64];       /* device login password */
    char HostMAC[32];        /* MAC of this computer's interface, at most 31 characters */
    int32_t Handle;          /* login-handle argument of the network command; always 1 */
} Kessa_ModifyIPInfo;

KESSA_ASSERT_SIZE(Kessa_ModifyIPInfo, 588);
KESSA_ASSERT_OFFSET(Kessa_ModifyIPInfo, UserName, 424);
KESSA_ASSERT_OFFSET(Kessa_ModifyIPInfo, Password, 488);
KESSA_ASSERT_OFFSET(Kessa_ModifyIPInfo, HostMAC, 552);
KESSA_ASSERT_OFFSET(Kessa_ModifyIPInfo, Handle, 584);

KESSA_END_DECLS

#endif
