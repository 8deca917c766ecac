/* Log entry record: a local operation or alarm log entry of the GUI, or one
   device log entry as the core reads it. */
#ifndef KESSA_LOG_RECORDS_H
#define KESSA_LOG_RECORDS_H

#include <stddef.h>
#include "KessaDefs.h"

KESSA_BEGIN_DECLS

/* 376 bytes. Four words mean different things in the two uses:
   LogType  local: 0 operation, 1 alarm;  device: 1 when served again from the page cache
   Type     local: sub-type or alarm kind; device: main type 1-8
   Channel  local: channel (-1 none);      device: 0
   Status   local: alarm state word;       device: sub-type */
typedef struct Kessa_LogInfo {
    int32_t LogType;
    int32_t Type;
    int32_t Year;
    int32_t Month;
    int32_t Day;
    int32_t Reserved1;
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
    int32_t Reserved2;
    int32_t DeviceID;        /* -1 none in local records */
    int32_t Channel;
    char Name[64];           /* device name, or the device log's user text */
    int32_t Count;           /* device: entries of the page when served from the cache; local: -1 */
    char Info[256];
    int32_t Status;
} Kessa_LogInfo;

KESSA_ASSERT_SIZE(Kessa_LogInfo, 376);
KESSA_ASSERT_OFFSET(Kessa_LogInfo, Type, 4);
KESSA_ASSERT_OFFSET(Kessa_LogInfo, Year, 8);
KESSA_ASSERT_OFFSET(Kessa_LogInfo, Month, 12);
KESSA_ASSERT_OFFSET(Kessa_LogInfo, Day, 16);
KESSA_ASSERT_OFFSET(Kessa_LogInfo, Hour, 24);
KESSA_ASSERT_OFFSET(Kessa_LogInfo, Minute, 28);
KESSA_ASSERT_OFFSET(Kessa_LogInfo, Second, 32);
KESSA_ASSERT_OFFSET(Kessa_LogInfo, DeviceID, 40);
KESSA_ASSERT_OFFSET(Kessa_LogInfo, Channel, 44);
KESSA_ASSERT_OFFSET(Kessa_LogInfo, Name, 48);
KESSA_ASSERT_OFFSET(Kessa_LogInfo, Count, 112);
KESSA_ASSERT_OFFSET(Kessa_LogInfo, Info, 116);
KESSA_ASSERT_OFFSET(Kessa_LogInfo, Status, 372);

KESSA_END_DECLS

#endif
