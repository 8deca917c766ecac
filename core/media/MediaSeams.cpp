#include "media/MediaSeams.h"

namespace kessa {

MediaHooks& mediaHooks()
{
    static MediaHooks hooks;
    return hooks;
}

namespace media {

void raiseEvent(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6)
{
    if (mediaHooks().raiseEvent)
        mediaHooks().raiseEvent(type, kind, v1, v2, v3, v4, v5, v6);
}

void pushIncoming(const LogicMsg& msg)
{
    if (mediaHooks().pushIncoming)
        mediaHooks().pushIncoming(msg);
}

int clientKind()
{
    return mediaHooks().clientKind ? mediaHooks().clientKind() : 0;
}

int fluencyLevel()
{
    return mediaHooks().fluencyLevel ? mediaHooks().fluencyLevel() : 4;
}

bool getDeviceInfo(int deviceId, Kessa_DeviceInfo* out)
{
    return mediaHooks().getDeviceInfo && out && mediaHooks().getDeviceInfo(deviceId, out);
}

ILiveConnection* createVendorConnection(int deviceType, int vendorType)
{
    return mediaHooks().createVendorConnection ? mediaHooks().createVendorConnection(deviceType, vendorType)
                                               : nullptr;
}

void probeOpenGL(uintptr_t window)
{
    if (mediaHooks().probeOpenGL)
        mediaHooks().probeOpenGL(window);
}

QObject* findWidget(uintptr_t window)
{
    return mediaHooks().findWidget ? mediaHooks().findWidget(window) : nullptr;
}

} // namespace media

} // namespace kessa
