// The alarm linkage plan of "alarmlink.xml": per device channel and alarm
// kind, what an alarm sets off. Read after every login; nothing acts on it.
#ifndef KESSA_CALARMLINKCONFIG_H
#define KESSA_CALARMLINKCONFIG_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace kessa {

struct CAlarmLinkPolicy
{
    int32_t DevID = 0;
    int16_t Channel = 0;
    int16_t Prepoint = 0;
    int16_t window = 0;
    int32_t stayTime = 0;
    int32_t Decoder = 0;
    int16_t DecoderChanner = 0;
};

struct CAlarmLinkKind
{
    explicit CAlarmLinkKind(int16_t k) : kind(k) {}

    int16_t kind;
    int16_t Emap = 0;
    int16_t Capture = 0;
    int16_t Sound = 0;
    int16_t AlarmRecord = 0;
    int16_t TimeBefore = 10;
    int16_t TimeAfter = 60;
    std::vector<CAlarmLinkPolicy> policies;  // document order
};

// Alarm kinds by element name.
enum AlarmLinkKindId : int16_t {
    kAlarmLinkSensor = 0,        // "AlarmSensor"
    kAlarmLinkMotion = 1,        // "MotionDetecet"
    kAlarmLinkShelter = 2,       // "VideoShelter"
    kAlarmLinkVideoLost = 3      // "VideoLost"
};

class CAlarmLinkDevice
{
public:
    CAlarmLinkDevice(int32_t deviceId, int16_t channel, int16_t channelType)
        : m_deviceId(deviceId), m_channel(channel), m_channelType(channelType) {}

    int32_t deviceId() const { return m_deviceId; }
    int16_t channel() const { return m_channel; }
    int16_t channelType() const { return m_channelType; }

    // A new kind with the initial values, replacing one of the same kind.
    CAlarmLinkKind* addKind(int16_t kind);
    const CAlarmLinkKind* kind(int16_t kind) const;
    size_t kindCount() const { return m_kinds.size(); }

private:
    int32_t m_deviceId;
    int16_t m_channel;
    int16_t m_channelType;
    std::map<int16_t, std::unique_ptr<CAlarmLinkKind>> m_kinds;
};

class CAlarmLinkConfig
{
public:
    // 0, -101 no path, -102 not loadable (old contents kept), -201 no
    // "AlarmLink", -401 a required attribute missing (what was read stays).
    int load(const char* path);
    void clear();

    // Stores the device under "%1:%2:%3", replacing one with the same key.
    CAlarmLinkDevice* addDevice(int32_t deviceId, int16_t channel, int16_t channelType);
    const CAlarmLinkDevice* device(int32_t deviceId, int16_t channel, int16_t channelType) const;
    size_t deviceCount() const { return m_devices.size(); }

    static std::string key(int32_t deviceId, int16_t channel, int16_t channelType);

private:
    int parse(const tinyxml2::XMLElement* root);
    static int parseKind(CAlarmLinkDevice* device, const tinyxml2::XMLElement* element, int16_t kind);

    std::map<std::string, std::unique_ptr<CAlarmLinkDevice>> m_devices;
};

} // namespace kessa

#endif
