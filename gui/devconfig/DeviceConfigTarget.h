// The device and channel the configuration menu is bound to, read by every
// configuration page to tell its answers from those of an earlier target.
#pragma once

struct DeviceConfigTarget {
    static inline long deviceId = 0;
    static inline char cloudId[64] = {};
    static inline int deviceType = 0;
    static inline int channel = -1;
    static inline int analogChannels = 0;
    static inline int digitalChannels = 0;
    static inline int alarmInChannels = 0;
    static inline int alarmOutChannels = 0;
    static inline unsigned char* capability = nullptr;   // the menu's 158 bytes
};
