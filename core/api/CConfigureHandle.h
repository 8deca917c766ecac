// Configuration request handle.
// Placeholder: the handle's work comes with its own family of requests;
// until then it takes what the dispatcher hands it and does nothing.
#pragma once

#include "api/LogicMsg.h"

namespace kessa {

class CConfigureHandle
{
public:
    static CConfigureHandle* Instance();
    static void UnInstance();

    int onAnswer(const LogicMsg& answer, const LogicMsg& request);
    int onNotify(const LogicMsg& notification);

    // Starts the next device of a batch upgrade.
    int nextBatchUpgrade();
    // Posts a refresh request for the device.
    int refreshDevice(int deviceId);

private:
    CConfigureHandle() = default;
    ~CConfigureHandle() = default;
};

} // namespace kessa
