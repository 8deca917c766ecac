/*
 * Owns one settings record per device channel and takes a recursive lock in each look-up, so a
 * caller may already hold that lock.
 */
#include "store/CAlarmSettingMap.h"

namespace kessa {

std::unique_ptr<Kessa_AlarmSettingInfo> initAlarmSettingInfo(int32_t deviceId, int32_t channel)
{
    auto record = std::make_unique<Kessa_AlarmSettingInfo>();
    record->deviceId = deviceId;
    record->channel = channel;
    return record;
}

CAlarmSettingMap* CAlarmSettingMap::Instance()
{
    static CAlarmSettingMap* instance = new CAlarmSettingMap;
    return instance;
}

Kessa_AlarmSettingInfo* CAlarmSettingMap::find(int32_t deviceId, int32_t channel)
{
    QMutexLocker locker(&m_lock);
    auto it = m_map.find(key(deviceId, channel));
    return it == m_map.end() ? nullptr : it->second.get();
}

Kessa_AlarmSettingInfo* CAlarmSettingMap::findOrCreate(int32_t deviceId, int32_t channel, bool* created)
{
    QMutexLocker locker(&m_lock);
    // operator[] adds an empty slot for an unknown key, so a null slot means the record is new.
    // For device 1, channel 2 the key is 4294967298.
    auto& slot = m_map[key(deviceId, channel)];
    if (created)
        *created = !slot;
    // An existing record is returned as it is, with its settings untouched.
    if (!slot)
        slot = initAlarmSettingInfo(deviceId, channel);
    return slot.get();
}

size_t CAlarmSettingMap::size()
{
    QMutexLocker locker(&m_lock);
    return m_map.size();
}

void CAlarmSettingMap::clear()
{
    QMutexLocker locker(&m_lock);
    m_map.clear();
}

} // namespace kessa
