/* The one event callback through which the core reports to a GUI program,
   and its (type, kind) table. The callback runs on a core thread, must
   return promptly and must not call Kessa_Client_UnInit. Values that are
   pointers (payloads, texts) are valid only during the call. */
#ifndef KESSA_EVENTS_H
#define KESSA_EVENTS_H

#include "KessaDefs.h"

KESSA_BEGIN_DECLS

/* type, kind, six word-sized values (as a rule value 1 the device id and
   value 2 the channel), the user pointer given to Kessa_Client_Init. */
typedef void (KESSA_CALL *Kessa_Client_EventCallback)(int type, int kind,
    intptr_t value1, intptr_t value2, intptr_t value3,
    intptr_t value4, intptr_t value5, intptr_t value6, void* user);

/* Position of a playback window: (window, position per mille of the current
   file or -1 when the playback has ended, played time low word, high word,
   user pointer). */
typedef void (KESSA_CALL *Kessa_Client_PlaybackPosCallback)(int window, int position, int timeLow, int timeHigh,
                                                            void* user);

/* Event types. */
enum Kessa_Client_EventType {
    KESSA_CLIENT_EVENT_DEVICE = 1,
    KESSA_CLIENT_EVENT_REALPLAY = 2,
    KESSA_CLIENT_EVENT_MEDIA = 3,
    KESSA_CLIENT_EVENT_CONFIG = 4,
    KESSA_CLIENT_EVENT_MESSAGE = 7,
    KESSA_CLIENT_EVENT_ALARM = 8
};

/* Kinds of type 1. Values 1 to 6 in the comments; "payload" is the address
   of the dispatched message's payload. */
enum Kessa_Client_DeviceEventKind {
    KESSA_DEVICE_INFO_CHANGED = 1,              /* device, 0, 1 */
    KESSA_DEVICE_ONLINE = 3,                    /* device, 0, login result (1 success, else the failure code) */
    KESSA_DEVICE_OFFLINE = 4,                   /* device */
    KESSA_DEVICE_TALK_STARTED = 5,              /* device */
    KESSA_DEVICE_TALK_STOPPED = 6,              /* device */
    KESSA_DEVICE_REBOOT_RESULT = 7,             /* device, 0, result */
    KESSA_DEVICE_TIME_SYNC_RESULT = 9,          /* device, 0, result */
    KESSA_DEVICE_LOG_FOUND = 10,                /* device, 0, entries of the page, payload (Kessa_LogInfo) */
    KESSA_DEVICE_LOG_QUERY_STATE = 11,          /* device, previous, next, payload */
    KESSA_DEVICE_RECORD_FOUND = 12,             /* device, 0, channel field, payload (Kessa_RecordInfo);
                                                   failure: device, param4, negative result, 0 */
    KESSA_DEVICE_SCHEDULE_RECORD_STARTED = 13,  /* device, channel, result */
    KESSA_DEVICE_SCHEDULE_RECORD_STOPPED = 14,  /* device, channel, -1 */
    KESSA_DEVICE_AUTO_ADDRESS_RESULT = 15,      /* device, 0, answer 0/1, or -1 on failure */
    KESSA_DEVICE_MODIFY_IP_RESULT = 16          /* device, 0, 1 success, 0 or -1 otherwise */
};

/* Kinds of type 2. */
enum Kessa_Client_RealPlayEventKind {
    KESSA_REALPLAY_RESULT = 0,                  /* device, channel, param1 of the open notification, 0, 0, result */
    KESSA_REALPLAY_CLOSED = 1,                  /* device, channel, window */
    KESSA_REALPLAY_DEVICE_DISCONNECTED = 3      /* device, channel, window, 0, 0, stream */
};

/* Kinds of type 3. */
enum Kessa_Client_MediaEventKind {
    KESSA_MEDIA_VIDEO_SHOWN = 0,                /* device, channel, window, 0, 0, result */
    KESSA_MEDIA_VIDEO_CLOSED = 1,               /* device, channel, window, 0, 0, result or 0 */
    KESSA_MEDIA_CAPTURE_DONE = 2,
    KESSA_MEDIA_RECORD_STARTED = 3,             /* device, channel, session's third key, result */
    KESSA_MEDIA_RECORD_STOPPED = 4,             /* device, channel, session's third key, result */
    KESSA_MEDIA_RESOLUTION_CHANGED = 7,         /* window, width, height */
    KESSA_MEDIA_PLAYBACK_OPENED = 8,            /* the playback session's three keys */
    KESSA_MEDIA_PLAYBACK_CLOSED = 9,            /* the playback session's three keys */
    KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS = 10,
    KESSA_MEDIA_DOWNLOAD_TIME_PROGRESS = 11,
    KESSA_MEDIA_DOWNLOAD_FILE_STATE = 12,       /* value 3 is -2 or -1 */
    KESSA_MEDIA_DOWNLOAD_TIME_STATE = 13,       /* value 3 is -1 */
    KESSA_MEDIA_PLAYBACK_PAUSED = 14,           /* device, channel, new state flag */
    KESSA_MEDIA_PLAYBACK_STOPPED = 15,
    KESSA_MEDIA_PLAYBACK_SPEED = 16,
    KESSA_MEDIA_TOUR_WINDOW_MODE = 17,          /* 0, 0, the tour project's window mode */
    KESSA_MEDIA_PTZ_DONE = 18,                  /* device, channel, param1, window field */
    KESSA_MEDIA_SOUND_CHANGED = 19,             /* device, channel, param1, window field */
    KESSA_MEDIA_COLOR_CHANGED = 20,             /* device, channel, param1 */
    KESSA_MEDIA_STORES_LOADED = 21,             /* -1, -1, -1 */
    KESSA_MEDIA_VIEW_PROJECT_REMOVED = 22,      /* -1, -1, -1, the project's name text */
    KESSA_MEDIA_VIDEO_PICTURE = 23,             /* never raised by the core */
    KESSA_MEDIA_RECORD_DISK_STATE = 24          /* state (KessaRecordDiskState), the best margin above the
                                                   reserve in MB; raised when the state changes */
};

/* The record disks as the record-plan threads find them. */
enum KessaRecordDiskState {
    KESSA_RECORD_DISK_USABLE = 0,     /* a disk has more than 1,024 MB above the reserve */
    KESSA_RECORD_DISK_LOW = 1,        /* some room above the reserve, but no disk can be used */
    KESSA_RECORD_DISK_FULL = 2,       /* no disk has room above the reserve: nothing records */
    KESSA_RECORD_DISK_NONE = 3        /* no record disk is set */
};

/* Kinds of type 4. */
enum Kessa_Client_ConfigEventKind {
    KESSA_CONFIG_EVENT_GOT = 0,
    KESSA_CONFIG_EVENT_SAVED = 1,
    KESSA_CONFIG_EVENT_QUALIFIED_RATE = 2,
    KESSA_CONFIG_EVENT_ENCODE_BITRATE = 3,
    KESSA_CONFIG_EVENT_CHANNEL_NAMES = 4,
    KESSA_CONFIG_EVENT_DECODER_STATUS = 5,
    KESSA_CONFIG_EVENT_FISHEYE_ENABLE = 6,
    KESSA_CONFIG_EVENT_UPGRADE_PROGRESS = 7     /* end of a batch: -1, 2, 0, "", "", -1 */
};

/* Kinds of type 7. */
enum Kessa_Client_MessageEventKind {
    KESSA_MESSAGE_DB_ERROR = 0,                 /* 0, 0, 0, the driver's error text */
    KESSA_MESSAGE_TEXT = 1                      /* never raised by the core */
};

/* Type 8: the kind is the alarm kind as the device reports it
   (0 video loss, 1 external input alarm, 2 motion detection, 4 camera
   masking); values: device, channel, param4, window field of the alarm. */

KESSA_END_DECLS

#endif
