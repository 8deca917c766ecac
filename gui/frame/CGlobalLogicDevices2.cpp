// Wrappers the device tree and the device manager use.
#include "CGlobalLogic.h"

int CGlobalLogic::getVendorCap()
{
    return Kessa_Client_GetVendorCap();
}

int CGlobalLogic::removeViewProject(int projectId)
{
    return Kessa_Client_RemoveViewProject(projectId);
}

int CGlobalLogic::getLanDeviceInfo(const QString& key, Kessa_LanDeviceInfo* device)
{
    // A null record is refused here with -1 before the core is asked; the other wrappers in this
    // group hand their arguments on unchecked.
    if (!device)
        return -1;
    return Kessa_Client_GetLanDeviceInfo(key, device);
}

int CGlobalLogic::enableAutoModDeviceIP(int on)
{
    return Kessa_Client_EnableAutoModDeviceIP(on);
}
