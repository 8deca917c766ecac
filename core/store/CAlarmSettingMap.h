// The client alarm settings of every device channel in memory, filled by the
// alarm settings store at each load. A process-wide object that is never
// deleted. The key holds device and channel in one 64-bit value, so no
// channel number can collide with another device's.
#ifndef KESSA_CALARMSETTINGMAP_H
#define KESSA_CALARMSETTINGMAP_H

#include "KessaCppRecords.h"

#include <QMutexLocker>
#include <mutex>

#include <cstdint>
#include <map>
#include <memory>

namespace kessa {

// A record with the initial values for a device channel.
std::unique_ptr<Kessa_AlarmSettingInfo> initAlarmSettingInfo(int32_t deviceId, int32_t channel);

class CAlarmSettingMap
{
public:
    static CAlarmSettingMap* Instance();

    static uint64_t key(int32_t deviceId, int32_t channel)
    {
        return (uint64_t(uint32_t(deviceId)) << 32) | uint32_t(channel);
    }

    // Guards the map; lookups take it themselves, callers that look up and
    // then create hold it across both.
    std::recursive_mutex& mutex() { return m_lock; }

    Kessa_AlarmSettingInfo* find(int32_t deviceId, int32_t channel);
    // The record of the channel, created with the initial values when
    // missing; *created tells which.
    Kessa_AlarmSettingInfo* findOrCreate(int32_t deviceId, int32_t channel, bool* created = nullptr);
    size_t size();
    // Forgets every record (the operator's settings at a switch); pointers
    // handed out before are no longer valid.
    void clear();

private:
    CAlarmSettingMap() = default;

    std::recursive_mutex m_lock;
    std::map<uint64_t, std::unique_ptr<Kessa_AlarmSettingInfo>> m_map;
};

} // namespace kessa

#endif
