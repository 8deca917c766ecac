// What the data centre asks of the device engine: pings, the login queues
// of the router, the loader's steps.
#pragma once

#include "api/IDeviceEngineLinks.h"

namespace kessa {

class CEngineLinks : public IDeviceEngineLinks
{
public:
    // The process-wide instance the login module installs in the data centre.
    static CEngineLinks* Instance();

    bool ping(const QString& address, int timeoutMs) override;
    void addReachableDevice(int deviceId) override;
    void addUnreachableDevice(int deviceId) override;
    void reloginDevice(int deviceId) override;
    void closeDeviceForRemoval(int deviceId) override;
    void prepareRouter() override;
    void startLinkCheck() override;
    void startRecordThread() override;
};

} // namespace kessa
