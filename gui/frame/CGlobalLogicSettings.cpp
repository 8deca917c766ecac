// Folders, the device list file, alarm settings and the core's capability
// words, through the facade.
#include "CGlobalLogic.h"

#include <cstring>

namespace {

// Serves as the size of the array and as the length told to the core, so the two cannot drift
// apart.
constexpr int kFolderBuffer = 512;

// Runs one of the core's folder getters, passed as a pointer. The type is taken from the capture
// getter, so another one fits only with the same signature. The getter's result is ignored: the
// buffer is zeroed first, and a call that writes nothing yields an empty string.
QString folderFrom(decltype(&Kessa_Client_GetCapturePath) get)
{
    char buffer[kFolderBuffer];
    std::memset(buffer, 0, sizeof buffer);
    get(buffer, kFolderBuffer);
    return QString::fromLocal8Bit(buffer, int(strnlen(buffer, kFolderBuffer - 1)));
}

} // namespace

int CGlobalLogic::setCapturePath(const QString& folder)
{
    // The converted bytes are a temporary that lives until the end of this statement, so the
    // pointer is good only during the call.
    return Kessa_Client_SetCapturePath(folder.toLocal8Bit().constData());
}

QString CGlobalLogic::getCapturePath()
{
    return folderFrom(&Kessa_Client_GetCapturePath);
}

int CGlobalLogic::setDownloadPath(const QString& folder)
{
    return Kessa_Client_SetDownloadPath(folder.toLocal8Bit().constData());
}

QString CGlobalLogic::getDownloadPath()
{
    return folderFrom(&Kessa_Client_GetDownloadPath);
}

int CGlobalLogic::exportDevicesDB(const QString& folder)
{
    return Kessa_Client_ExportDevicesDB(folder);
}

int CGlobalLogic::importDevicesDB(const QString& file)
{
    return Kessa_Client_ImportDevicesDB(file);
}

int CGlobalLogic::getLanDeviceInfo(const QString& key, Kessa_LanDeviceInfo* device)
{
    // A null record is answered with -1 and does not reach the core.
    return device ? Kessa_Client_GetLanDeviceInfo(key, device) : -1;
}

int CGlobalLogic::setAlarmSettings(int window, Kessa_AlarmSettingInfo* settings)
{
    return Kessa_Client_SetAlarmSettings(window, settings);
}

int CGlobalLogic::getAlarmArmConfig(intptr_t a, intptr_t b, intptr_t c, intptr_t d)
{
    return Kessa_Client_GetAlarmArmConfig(a, b, c, d);
}

int CGlobalLogic::setAlarmArmConfig(intptr_t a, intptr_t b, intptr_t c, intptr_t d)
{
    return Kessa_Client_SetAlarmArmConfig(a, b, c, d);
}

int CGlobalLogic::getVendorCap()
{
    return Kessa_Client_GetVendorCap();
}

// CLoginDlg reads the same word straight from the core and takes bits 0 to 3 as the account types
// to offer.
int CGlobalLogic::getPlatformCap()
{
    return Kessa_Client_GetPlatformCap();
}

int CGlobalLogic::registerAllCallback(int kind, void* callback, void* user)
{
    return Kessa_Client_RegisterAllCallback(kind, callback, user);
}

int CGlobalLogic::enableAutoModDeviceIP(int on)
{
    return Kessa_Client_EnableAutoModDeviceIP(on);
}

int CGlobalLogic::testIP(intptr_t value)
{
    return Kessa_Client_TestIP(value);
}
