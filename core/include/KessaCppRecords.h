// Records that hold standard-library strings and lists. Their size is what
// the C++ runtime gives, so every deliverable must share one runtime.
#ifndef KESSA_CPP_RECORDS_H
#define KESSA_CPP_RECORDS_H

#ifndef __cplusplus
#error "KessaCppRecords.h is C++ only"
#endif

#include <cstdint>
#include <list>
#include <string>

// One alarm kind of a channel's client alarm settings.
struct Kessa_AlarmSettingEntry {
    int32_t Type = 0;        // alarm kind index; entry k holds k in a new record
    uint8_t Enable = 0;
    uint8_t Sound = 1;
    uint8_t MaxWnd = 0;      // maximise the window
    std::string SoundFile;   // local 8-bit path
};

static_assert(sizeof(Kessa_AlarmSettingEntry) == 8 + sizeof(std::string), "Kessa_AlarmSettingEntry size");

// A device channel's client alarm settings: seven alarm kinds.
struct Kessa_AlarmSettingInfo {
    static constexpr int kEntries = 7;
    int32_t deviceId = 0;
    int32_t channel = 0;
    Kessa_AlarmSettingEntry entries[kEntries];

    // A new record holds alarm kind k in entry k.
    Kessa_AlarmSettingInfo()
    {
        for (int k = 0; k < kEntries; ++k)
            entries[k].Type = k;
    }
};

static_assert(sizeof(Kessa_AlarmSettingInfo) == 8 + 7 * sizeof(Kessa_AlarmSettingEntry), "Kessa_AlarmSettingInfo size");

// The local recording settings of the main program.
struct Kessa_RecordSettings {
    int32_t leaveSpace = 0;            // MB to keep free on a record disk
    int32_t packageTime = 0;           // length of one record file
    bool isCover = false;              // overwrite the oldest files when the disks are full
    std::list<std::string> disks;      // record disk roots, local 8-bit
};

#endif
