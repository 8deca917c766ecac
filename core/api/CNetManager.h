// The record-query poster: turns a device record search into the playback
// module's request 402; the files found come back as notifications the
// dispatcher raises as (1,12). It also keeps the event callback that the
// core's start hands it (nothing reads it: events go through the broker).
#pragma once

#include "KessaEvents.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace kessa {

struct NetQueryRecord {
    int32_t deviceId = 0;
    uint8_t selector = 0;
    uint8_t recordType = 0;
    uint8_t channel = 0;
    int32_t begin = 0;
    int32_t end = 0;
    char text[108] = {};
    int32_t extra = 0;
};

class CNetManager : public QObject
{
    Q_OBJECT
public:
    static CNetManager* Instance();

    void setCallback(Kessa_Client_EventCallback callback, void* user);
    bool registered() const { return m_registered; }
    // Posts the request and returns 0 at once.
    int queryDeviceRecord(const NetQueryRecord& query, int extra);

private:
    CNetManager() = default;

    std::atomic<bool> m_registered{false};
    std::mutex m_lock;
    Kessa_Client_EventCallback m_callback = nullptr;
    void* m_user = nullptr;
};

} // namespace kessa
