// What the data centre needs of the device engine, the live-view handle and
// the broker's window records. The engine installs its implementation with
// CDataCenter::setEngineLinks; until then the defaults below do nothing and
// a ping answers "unreachable".
#ifndef KESSA_IDEVICEENGINELINKS_H
#define KESSA_IDEVICEENGINELINKS_H

#include <QString>

namespace kessa {

class IDeviceEngineLinks
{
public:
    virtual ~IDeviceEngineLinks() = default;

    // ICMP echo of an address; true when it answered within the time.
    virtual bool ping(const QString& address, int timeoutMs) { (void)address; (void)timeoutMs; return false; }
    // The router's hand-over of a new device to the login module.
    virtual void addReachableDevice(int deviceId) { (void)deviceId; }
    virtual void addUnreachableDevice(int deviceId) { (void)deviceId; }
    // Log a device out and queue it for login again (its login data changed).
    virtual void reloginDevice(int deviceId) { (void)deviceId; }
    // Close the device's videos with logout and stop its talk; the login
    // module then calls CDataCenter::finishRemoval with the device and the
    // logout's result.
    virtual void closeDeviceForRemoval(int deviceId) { (void)deviceId; }
    // Reserve the first idle live window for a newly added device (channel 0, stream 1).
    virtual void reserveLiveWindow(int deviceId) { (void)deviceId; }

    // Loader steps: make sure the router exists; start the login module's
    // link check; start the record module's plan thread when a router exists.
    virtual void prepareRouter() {}
    virtual void startLinkCheck() {}
    virtual void startRecordThread() {}

    // An operator switch, before the stores move: close the leaving
    // operator's videos, drop their queued logins and link check, log out
    // their devices and make a login still connecting drop its result.
    virtual void endDeviceWork() {}
};

} // namespace kessa

#endif
