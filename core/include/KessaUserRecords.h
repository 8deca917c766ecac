/* Operator account record of the core interface. */
#ifndef KESSA_USER_RECORDS_H
#define KESSA_USER_RECORDS_H

#include <stddef.h>
#include "KessaDefs.h"

KESSA_BEGIN_DECLS

/* Bit numbers of Kessa_UserInfo.Right (bit n set = right granted), as
   Kessa_Client_GetUserPower takes them. */
enum UserRight {
    USER_RIGHT_LIVE_VIEW = 0,
    USER_RIGHT_PLAYBACK = 1,
    USER_RIGHT_PTZ = 2,
    USER_RIGHT_DEVICE_CONFIG = 3,
    USER_RIGHT_DEVICE_MANAGER = 4,
    USER_RIGHT_LOG_AND_SYSTEM = 5,     /* client log and system configuration */
    USER_RIGHT_ALARM_CONFIG = 6,
    USER_RIGHT_EMAP = 7,
    USER_RIGHT_CLIENT_CONFIG = 8,
    USER_RIGHT_RECORD = 9,
    USER_RIGHT_AUTHORITY = 10
};

/* The administrator's rights word: every bit 0-15. */
#define USER_RIGHT_ALL 65535
/* The rights an operator can hold: the ten bits 0-9. An operator's word
   keeps only these; managing accounts (bit 10) stays the administrator's. */
#define USER_RIGHT_OPERATOR_ALL 1023

/* A local or cloud operator account (144 bytes). */
typedef struct Kessa_UserInfo {
    int32_t ID;              /* Users row id; key of the user cache */
    char Name[64];
    char Password[64];       /* plain text in memory */
    int32_t AccountKind;     /* 0 local, 1 cloud */
    int32_t Type;            /* 0 administrator, 1 operator */
    int32_t Right;           /* UserRight bits */
} Kessa_UserInfo;

KESSA_ASSERT_SIZE(Kessa_UserInfo, 144);
KESSA_ASSERT_OFFSET(Kessa_UserInfo, Name, 4);
KESSA_ASSERT_OFFSET(Kessa_UserInfo, Password, 68);
KESSA_ASSERT_OFFSET(Kessa_UserInfo, AccountKind, 132);
KESSA_ASSERT_OFFSET(Kessa_UserInfo, Type, 136);
KESSA_ASSERT_OFFSET(Kessa_UserInfo, Right, 140);

KESSA_END_DECLS

#endif
