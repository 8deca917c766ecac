/* Tour and view project records (saved window layouts). */
#ifndef KESSA_PROJECT_RECORDS_H
#define KESSA_PROJECT_RECORDS_H

#include <stddef.h>
#include "KessaDefs.h"

KESSA_BEGIN_DECLS

#define KESSA_PROJECT_WINDOWS 64

/* What one pane of a project shows (16 bytes). */
typedef struct Kessa_ProjectWindow {
    uint8_t isValid;         /* 1 the pane shows a channel */
    uint8_t Padding[3];
    int32_t DeviceID;
    int32_t Channel;
    int32_t Stream;
} Kessa_ProjectWindow;

KESSA_ASSERT_SIZE(Kessa_ProjectWindow, 16);
KESSA_ASSERT_OFFSET(Kessa_ProjectWindow, DeviceID, 4);
KESSA_ASSERT_OFFSET(Kessa_ProjectWindow, Channel, 8);
KESSA_ASSERT_OFFSET(Kessa_ProjectWindow, Stream, 12);

/* A tour project (1,100 bytes). */
typedef struct Kessa_ProjectInfo {
    int32_t TourIndex;       /* key of the cache and order of the tour */
    char Name[64];
    int32_t StayTime;        /* seconds on this project */
    Kessa_ProjectWindow windows[KESSA_PROJECT_WINDOWS];
    int32_t WindowMode;      /* the pane layout the tour switches to */
} Kessa_ProjectInfo;

KESSA_ASSERT_SIZE(Kessa_ProjectInfo, 1100);
KESSA_ASSERT_OFFSET(Kessa_ProjectInfo, Name, 4);
KESSA_ASSERT_OFFSET(Kessa_ProjectInfo, StayTime, 68);
KESSA_ASSERT_OFFSET(Kessa_ProjectInfo, windows, 72);
KESSA_ASSERT_OFFSET(Kessa_ProjectInfo, WindowMode, 1096);

/* A view project: a snapshot of the panes (1,100 bytes). */
typedef struct Kessa_ViewProjectInfo {
    int32_t ProjectID;       /* key of the cache */
    char Name[64];
    int32_t Reserved;        /* 0; not stored */
    int32_t WindowMode;      /* panes the snapshot covers */
    Kessa_ProjectWindow windows[KESSA_PROJECT_WINDOWS];
} Kessa_ViewProjectInfo;

KESSA_ASSERT_SIZE(Kessa_ViewProjectInfo, 1100);
KESSA_ASSERT_OFFSET(Kessa_ViewProjectInfo, Name, 4);
KESSA_ASSERT_OFFSET(Kessa_ViewProjectInfo, Reserved, 68);
KESSA_ASSERT_OFFSET(Kessa_ViewProjectInfo, WindowMode, 72);
KESSA_ASSERT_OFFSET(Kessa_ViewProjectInfo, windows, 76);

KESSA_END_DECLS

#endif
