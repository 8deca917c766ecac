#include "media/MediaSeams.h"

#include "api/CDataCenter.h"
#include "media/COpenGLThread.h"

namespace kessa {

MediaHooks& mediaHooks()
{
    static MediaHooks hooks;
    return hooks;
}

namespace media {

int fluencyLevel()
{
    if (mediaHooks().fluencyLevel)
        return mediaHooks().fluencyLevel();
    return CDataCenter::Instance()->getFluencyLevel();
}

bool getDeviceInfo(int deviceId, Kessa_DeviceInfo* out)
{
    if (!out)
        return false;
    if (mediaHooks().getDeviceInfo)
        return mediaHooks().getDeviceInfo(deviceId, out);
    return CDataCenter::Instance()->copyDeviceInfo(deviceId, out);
}

ILiveConnection* createVendorConnection(int deviceType, int vendorType)
{
    return mediaHooks().createVendorConnection ? mediaHooks().createVendorConnection(deviceType, vendorType)
                                               : nullptr;
}

void probeOpenGL(uintptr_t window)
{
    if (mediaHooks().probeOpenGL) {
        mediaHooks().probeOpenGL(window);
        return;
    }
    // Once per process: the answer is never reset.
    CDataCenter* dc = CDataCenter::Instance();
    if (dc->getOpenGLState() != -1)
        return;
    COpenGLThread probe(0, window, nullptr);
    dc->setOpenGLState(probe.IsSupportOpenGL() > 0 ? 1 : 0);
}

QObject* findWidget(uintptr_t window)
{
    return mediaHooks().findWidget ? mediaHooks().findWidget(window) : nullptr;
}

} // namespace media

} // namespace kessa
