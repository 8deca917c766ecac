// The small base of the device engine's per-device sessions (talk, the
// configuration-library context).
#pragma once

#include <cstdint>
#include <string>

namespace kessa {

class CDeviceSession
{
public:
    CDeviceSession(std::string key, int32_t deviceId, void* user, int32_t value)
        : m_key(std::move(key)), m_deviceId(deviceId), m_user(user), m_value(value)
    {
    }
    virtual ~CDeviceSession() = default;

    const std::string& key() const { return m_key; }
    int32_t deviceId() const { return m_deviceId; }
    void* user() const { return m_user; }
    int32_t value() const { return m_value; }

protected:
    std::string m_key;
    int32_t m_deviceId;
    void* m_user;
    int32_t m_value;
};

} // namespace kessa
