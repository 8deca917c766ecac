#include "media/MediaSeams.h"

namespace kessa {

MediaHooks& mediaHooks()
{
    static MediaHooks hooks;
    return hooks;
}

namespace media {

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
