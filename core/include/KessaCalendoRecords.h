/* Record-plan records (the tray program's weekly plans) and the per-window
   recording schedule. */
#ifndef KESSA_CALENDO_RECORDS_H
#define KESSA_CALENDO_RECORDS_H

#include <stddef.h>
#include "KessaDefs.h"

KESSA_BEGIN_DECLS

#define KESSA_CALENDO_SLOTS 36
#define KESSA_CALENDO_DAYS 7
#define KESSA_CALENDO_PERIODS 6

/* Bits of Kessa_CalendoPeriod.RecordType; 0 = period unused. */
enum CalendoRecordType {
    CALENDO_RECORD_ALARM = 1,
    CALENDO_RECORD_MOTION = 2,
    CALENDO_RECORD_NORMAL = 4
};

/* One record-plan channel in one of 36 slots (456 bytes, no padding). */
typedef struct Kessa_CalendoDeviceInfo {
    int32_t ID;              /* slot 1..36; played in window index ID - 1 */
    int32_t DeviceID;        /* 0 or less: unused slot */
    char Name[64];
    char Address[64];
    int32_t Port;
    char CloudID[64];
    char MAC[32];
    char UserName[64];
    char Password[64];       /* clear text in memory */
    int32_t RecordChannel;   /* 0-based; negative: unused slot */
    char ChannelName[64];
    int32_t StreamType;      /* 0 main, above 0 sub stream */
    int32_t DeviceType;
    int32_t LoginType;
    int32_t VendorType;      /* KessaVendorType */
    int32_t RecordLen;
    int32_t AlarmRecordLen;
} Kessa_CalendoDeviceInfo;

KESSA_ASSERT_SIZE(Kessa_CalendoDeviceInfo, 456);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, DeviceID, 4);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, Name, 8);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, Address, 72);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, Port, 136);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, CloudID, 140);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, MAC, 204);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, UserName, 236);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, Password, 300);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, RecordChannel, 364);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, ChannelName, 368);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, StreamType, 432);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, DeviceType, 436);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, LoginType, 440);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, VendorType, 444);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, RecordLen, 448);
KESSA_ASSERT_OFFSET(Kessa_CalendoDeviceInfo, AlarmRecordLen, 452);

/* One period of a day: seconds s with StartTime <= s < EndTime (12 bytes). */
typedef struct Kessa_CalendoPeriod {
    int32_t RecordType;      /* CalendoRecordType bits */
    int32_t StartTime;       /* second of the day */
    int32_t EndTime;
} Kessa_CalendoPeriod;

KESSA_ASSERT_SIZE(Kessa_CalendoPeriod, 12);

/* One day of a weekly plan (76 bytes). */
typedef struct Kessa_CalendoDay {
    int32_t PeriodNum;       /* stored and returned; not read by the core */
    Kessa_CalendoPeriod periods[KESSA_CALENDO_PERIODS];
} Kessa_CalendoDay;

KESSA_ASSERT_SIZE(Kessa_CalendoDay, 76);

/* One channel's weekly plan, days from Sunday (540 bytes). */
typedef struct Kessa_CalendoTimeInfo {
    int32_t DeviceID;
    int32_t Channel;
    Kessa_CalendoDay days[KESSA_CALENDO_DAYS];
} Kessa_CalendoTimeInfo;

KESSA_ASSERT_SIZE(Kessa_CalendoTimeInfo, 540);
KESSA_ASSERT_OFFSET(Kessa_CalendoTimeInfo, Channel, 4);
KESSA_ASSERT_OFFSET(Kessa_CalendoTimeInfo, days, 8);

/* Recording schedule of one window (24 bytes). */
typedef struct Kessa_WindowRecordSchedule {
    int32_t Wnd;             /* window index */
    uint8_t Enable;
    uint8_t Padding;
    int16_t DaysOfWeek;      /* always 1; nothing reads it */
    int32_t Begin;           /* first second of the day */
    int32_t End;             /* last second of the day */
    uint8_t bDaysWeek;       /* every day, whatever the day flags say */
    uint8_t bMon;
    uint8_t bTue;
    uint8_t bWedn;
    uint8_t bThur;
    uint8_t bFri;
    uint8_t bSat;
    uint8_t bSun;
} Kessa_WindowRecordSchedule;

KESSA_ASSERT_SIZE(Kessa_WindowRecordSchedule, 24);
KESSA_ASSERT_OFFSET(Kessa_WindowRecordSchedule, Enable, 4);
KESSA_ASSERT_OFFSET(Kessa_WindowRecordSchedule, DaysOfWeek, 6);
KESSA_ASSERT_OFFSET(Kessa_WindowRecordSchedule, Begin, 8);
KESSA_ASSERT_OFFSET(Kessa_WindowRecordSchedule, End, 12);
KESSA_ASSERT_OFFSET(Kessa_WindowRecordSchedule, bDaysWeek, 16);
KESSA_ASSERT_OFFSET(Kessa_WindowRecordSchedule, bMon, 17);
KESSA_ASSERT_OFFSET(Kessa_WindowRecordSchedule, bSun, 23);

KESSA_END_DECLS

#endif
