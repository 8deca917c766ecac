/* Record-file records: files found on a device or in the local record index,
   and the query a connection runs on a device. */
#ifndef KESSA_RECORD_FILE_RECORDS_H
#define KESSA_RECORD_FILE_RECORDS_H

#include <stddef.h>
#include "KessaDefs.h"

KESSA_BEGIN_DECLS

/* Type of a local recording file (ManualRecord.Type, LOT_Notify_VideoClosed). */
enum LocalRecordType {
    LOCAL_RECORD_ALARM = 1,
    LOCAL_RECORD_MOTION = 2,
    LOCAL_RECORD_PLAN = 3,      /* plan recording of the record-plan program */
    LOCAL_RECORD_MANUAL = 4     /* manual or window-schedule recording of the main program */
};

/* One record file on a device or in the local record store (160 bytes). */
typedef struct Kessa_RecordInfo {
    int32_t DeviceID;
    int32_t Channel;
    int32_t WndIndex;        /* window that recorded a local file (0-255); 0 for a device file */
    int32_t Source;          /* 0 local record file, 1 file on the device */
    int32_t RecordType;      /* device: 1 alarm, 2 motion, 3 regular, 4 manual; local: LocalRecordType */
    int32_t ItemWord;        /* device files: RecordFileItem.Extra[0]; 0 for local files */
    int32_t FileSize;        /* local files in KiB */
    int32_t Provider;        /* vendor type that selects the player */
    char FilePath[112];      /* local path or the device's file name */
    int64_t BeginTime;       /* seconds since 1970 */
    int64_t EndTime;
} Kessa_RecordInfo;

KESSA_ASSERT_SIZE(Kessa_RecordInfo, 160);
KESSA_ASSERT_OFFSET(Kessa_RecordInfo, Channel, 4);
KESSA_ASSERT_OFFSET(Kessa_RecordInfo, WndIndex, 8);
KESSA_ASSERT_OFFSET(Kessa_RecordInfo, Source, 12);
KESSA_ASSERT_OFFSET(Kessa_RecordInfo, RecordType, 16);
KESSA_ASSERT_OFFSET(Kessa_RecordInfo, ItemWord, 20);
KESSA_ASSERT_OFFSET(Kessa_RecordInfo, FileSize, 24);
KESSA_ASSERT_OFFSET(Kessa_RecordInfo, Provider, 28);
KESSA_ASSERT_OFFSET(Kessa_RecordInfo, FilePath, 32);
KESSA_ASSERT_OFFSET(Kessa_RecordInfo, BeginTime, 144);
KESSA_ASSERT_OFFSET(Kessa_RecordInfo, EndTime, 152);

/* The query a connection's QueryRecordFile gets by value (296 bytes);
   every byte not listed is zero. */
typedef struct RecordQueryCondition {
    int32_t Reserved0[2];
    int32_t LoginHandle;
    int32_t DeviceID;
    int32_t Channel;
    int32_t BeginTime;       /* seconds since 1970, low 32 bits */
    int32_t EndTime;
    int32_t RecordType;
    int32_t PageSize;        /* result page size in files */
    int32_t Reserved1[65];
} RecordQueryCondition;

KESSA_ASSERT_SIZE(RecordQueryCondition, 296);
KESSA_ASSERT_OFFSET(RecordQueryCondition, LoginHandle, 8);
KESSA_ASSERT_OFFSET(RecordQueryCondition, DeviceID, 12);
KESSA_ASSERT_OFFSET(RecordQueryCondition, Channel, 16);
KESSA_ASSERT_OFFSET(RecordQueryCondition, BeginTime, 20);
KESSA_ASSERT_OFFSET(RecordQueryCondition, EndTime, 24);
KESSA_ASSERT_OFFSET(RecordQueryCondition, RecordType, 28);
KESSA_ASSERT_OFFSET(RecordQueryCondition, PageSize, 32);

/* Calendar time of a record file as the connections fill it (32 bytes). */
typedef struct RecordFileTime {
    int32_t Year;
    int32_t Month;
    int32_t Day;
    int32_t WeekDay;
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
    int32_t Spare;
} RecordFileTime;

KESSA_ASSERT_SIZE(RecordFileTime, 32);

/* One record file found on a device, vendor-neutral (196 bytes). */
typedef struct RecordFileItem {
    int32_t Channel;
    int32_t FileSize;        /* as the device reports it */
    int32_t RecordType;      /* 1 alarm, 2 motion, 3 regular, 4 manual */
    char FileName[108];
    RecordFileTime Begin;
    RecordFileTime End;
    int32_t LastWord;        /* last word of the maker's file record, passed through; 0 for dhnetsdk */
    int32_t Extra[2];        /* zero from every connection; copied into Kessa_RecordInfo +20, +28 */
} RecordFileItem;

KESSA_ASSERT_SIZE(RecordFileItem, 196);
KESSA_ASSERT_OFFSET(RecordFileItem, FileSize, 4);
KESSA_ASSERT_OFFSET(RecordFileItem, RecordType, 8);
KESSA_ASSERT_OFFSET(RecordFileItem, FileName, 12);
KESSA_ASSERT_OFFSET(RecordFileItem, Begin, 120);
KESSA_ASSERT_OFFSET(RecordFileItem, End, 152);
KESSA_ASSERT_OFFSET(RecordFileItem, LastWord, 184);
KESSA_ASSERT_OFFSET(RecordFileItem, Extra, 188);

/* One record file in memory: a row of the local record index or an entry of
   a playback or download list. Not a wire record; the path has room for any
   path the core builds (256 bytes). */
#define KESSA_RECORD_ENTRY_PATH 256
typedef struct RecordFileEntry {
    int32_t DeviceID;
    uint8_t LocalFlag;       /* 1 when made from a Kessa_RecordInfo of source 0 */
    uint8_t RecordType;      /* as ManualRecord.Type / Kessa_RecordInfo.RecordType */
    uint8_t Channel;
    uint8_t Reserved;
    int32_t WndIndex;
    int32_t BeginTime;       /* seconds since 1970 */
    int32_t EndTime;
    char FilePath[KESSA_RECORD_ENTRY_PATH];
    int32_t FileSize;        /* KiB for local files */
    int32_t Provider;        /* vendor type */
} RecordFileEntry;

/* The span of a record file a download by time asks for (140 bytes). */
#pragma pack(push, 4)
typedef struct Kessa_DownloadByTimeInfo {
    int32_t DeviceID;
    int32_t Channel;
    int32_t RecordType;
    int32_t Reserved;
    int64_t BeginTime;       /* seconds since 1970 */
    int64_t EndTime;
    char FilePath[108];      /* the record file's name, NUL-terminated */
} Kessa_DownloadByTimeInfo;
#pragma pack(pop)

KESSA_ASSERT_SIZE(Kessa_DownloadByTimeInfo, 140);
KESSA_ASSERT_OFFSET(Kessa_DownloadByTimeInfo, RecordType, 8);
KESSA_ASSERT_OFFSET(Kessa_DownloadByTimeInfo, BeginTime, 16);
KESSA_ASSERT_OFFSET(Kessa_DownloadByTimeInfo, EndTime, 24);
KESSA_ASSERT_OFFSET(Kessa_DownloadByTimeInfo, FilePath, 32);

KESSA_END_DECLS

#endif
