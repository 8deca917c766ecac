// Exports of the devices and groups: the stored lists, and adding, editing
// and removing devices. Thin checks, then the data centre.
#include "KessaClient.h"

#include "api/CDataCenter.h"
#include "api/CWriteLogThread.h"
#include "store/CDeviceInfoManager.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <mutex>

using namespace kessa;

namespace {

CDataCenter* dc() { return CDataCenter::Instance(); }

std::recursive_mutex& deviceLock() { return CDeviceInfoManager::Instance()->deviceLock(); }

// A cached record copied out under the device lock, so the caller never
// sees one half-written.
template <class Find>
int copyFound(Find find, Kessa_DeviceInfo* out)
{
    std::lock_guard<std::recursive_mutex> lock(deviceLock());
    const Kessa_DeviceInfo* found = find();
    if (!found)
        return 0;
    *out = *found;
    return 1;
}

// strncpy into a fixed field: no terminator when the text fills it.
template <size_t N>
void setField(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    if (text)
        std::memcpy(field, text, strnlen(text, N));
}

// A fixed field of another record into a larger one, always terminated.
template <size_t N>
void copyText(char (&field)[N], const char* from, size_t fromSize)
{
    static_assert(N > 0, "field");
    std::memset(field, 0, N);
    std::memcpy(field, from, std::min(fromSize, N - 1));
}

} // namespace

// ------------------------------------------------------------------ groups

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetGroupList(Kessa_DeviceGroupInfo* groups, int* count)
{
    if (!groups || !count || *count < 1)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    const int capacity = *count;
    int n = 0;
    std::lock_guard<std::mutex> data(dc()->dataLock());
    std::lock_guard<std::recursive_mutex> lock(CDeviceInfoManager::Instance()->groupLock());
    for (Kessa_DeviceGroupInfo* g = dc()->getFirstGroup(); g && n < capacity; g = dc()->getNextGroup())
        groups[n++] = *g;
    *count = n;
    return n;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AddGroup(const char* name)
{
    if (!name)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    Kessa_DeviceGroupInfo group;
    std::memset(&group, 0, sizeof group);
    setField(group.Name, name);
    return dc()->addGroup(&group);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveGroup(int groupId)
{
    return dc()->removeGroup(groupId) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetGroupInfo(int groupId, Kessa_DeviceGroupInfo* group)
{
    if (!group)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return CDeviceInfoManager::Instance()->copyGroup(groupId, group) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_EditGroup(intptr_t, intptr_t) { return 0; }
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveGroupByName(intptr_t) { return 0; }

// ----------------------------------------------------------------- devices

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetLocalDeviceList(int groupId, Kessa_DeviceInfo* devices,
                                                                         int* count)
{
    if (!devices || !count || *count <= 0) {
        CWriteLogThread::Instance()->addLine(QStringLiteral("Kessa_Client_GetLocalDeviceList failed, invalid param"));
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    }
    const int capacity = *count;
    int n = 0;
    std::lock_guard<std::mutex> data(dc()->dataLock());
    std::lock_guard<std::recursive_mutex> lock(deviceLock());
    for (int i = 0; n < capacity; ++i) {
        const Kessa_DeviceInfo* d = dc()->getDeviceAt(i);
        if (!d)
            break;
        if (d->GroupID == groupId)
            devices[n++] = *d;
    }
    *count = n;
    return n;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetDeviceInfo(int deviceId, Kessa_DeviceInfo* device)
{
    if (!device)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return dc()->copyDeviceInfo(deviceId, device) ? 1 : KESSA_CLIENT_ERROR_DEVICE_NOTEXIST;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetDeviceByID(const char* serial, Kessa_DeviceInfo* device)
{
    if (!serial || !device)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    QString text = QString::fromLocal8Bit(serial);
    const int underscore = text.indexOf(QLatin1Char('_'));
    if (underscore >= 0)
        text.truncate(underscore);
    return copyFound([&] { return dc()->getDeviceByCloudID(text); }, device);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetDeviceByCloudID(const char* cloudId, Kessa_DeviceInfo* device)
{
    if (!cloudId || !device)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    const QString text = QString::fromLocal8Bit(cloudId);
    return copyFound([&] { return dc()->getDeviceByCloudID(text); }, device);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetFirstDevice(Kessa_DeviceInfo* device, intptr_t)
{
    if (!device)
        return 0;
    return copyFound([] { return dc()->getFirstDevice(); }, device);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetNextDevice(Kessa_DeviceInfo* device, intptr_t)
{
    if (!device)
        return 0;
    return copyFound([] { return dc()->getNextDevice(); }, device);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveDeviceByID(const char* serial)
{
    if (!serial)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return dc()->removeDeviceBySerial(QString::fromLocal8Bit(serial)) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveAllDevice(void)
{
    return dc()->removeAllDevices() ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SetAutoModifyIP(int on)
{
    dc()->setAutoModifyIP(on);
    return 1;
}

// ------------------------------------------------------ add, edit, remove

namespace {

// Steps 1, 2 and 4 of every add: the limit, the default record, the name
// (or what stands in for a null one) and the login texts.
bool startDevice(Kessa_DeviceInfo& d, const char* name, const char* standIn, const char* user, const char* password)
{
    if (dc()->getDeviceCount() >= CDataCenter::kMaxDevices)
        return false;
    Kessa_InitDeviceInfo(&d);
    setField(d.Name, name ? name : standIn);
    if (user)
        setField(d.UserName, user);
    setField(d.Password, password);
    return true;
}

} // namespace

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AddDeviceByIP(const char* address, int port, const char* user,
                                                                    const char* password, int vendor,
                                                                    const char* name, int groupId)
{
    Kessa_DeviceInfo d;
    if (!startDevice(d, name, address, user, password))
        return KESSA_CLIENT_ERROR_DEVICE_LIMIT;
    if (!address)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    setField(d.Address, address);
    d.Port = port;
    d.Vendor = vendor;
    d.GroupID = groupId;
    d.LoginType = std::strchr(address, ':') ? 5 : 0;
    Kessa_LanDeviceInfo lan;
    if (dc()->findLanDeviceByAddress(address, &lan) > 0) {
        std::memcpy(d.MAC, lan.MAC, sizeof d.MAC);
        std::memcpy(d.CloudID, lan.CloudID, sizeof d.CloudID);
    }
    return dc()->addDevice(&d);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AddDeviceByUUID(const char* uuid, const char* user,
                                                                      const char* password, intptr_t,
                                                                      const char* name, int groupId)
{
    Kessa_DeviceInfo d;
    if (!startDevice(d, name, uuid, user, password))
        return KESSA_CLIENT_ERROR_DEVICE_LIMIT;
    if (!uuid)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    setField(d.CloudID, uuid);
    d.LoginType = 4;
    d.GroupID = groupId;
    return dc()->addDevice(&d);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AddDeviceByID(const char* id, const char* user,
                                                                    const char* password, int vendor,
                                                                    const char* name, int groupId)
{
    if (dc()->getDeviceCount() >= CDataCenter::kMaxDevices)
        return KESSA_CLIENT_ERROR_DEVICE_LIMIT;
    if (!id)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    const char* underscore = std::strchr(id, '_');
    if (!underscore || underscore == id || underscore[1] == '\0')
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    const std::string serial(id, size_t(underscore - id));
    const char* rest = underscore + 1;
    Kessa_DeviceInfo d;
    if (!startDevice(d, name, serial.c_str(), user, password))
        return KESSA_CLIENT_ERROR_DEVICE_LIMIT;
    setField(d.CloudID, serial.c_str());
    d.LoginType = 2;
    d.GroupID = groupId;
    Kessa_LanDeviceInfo lan;
    if (dc()->getLanDeviceInfo(QString::fromLocal8Bit(id), &lan) > 0) {
        copyText(d.Address, lan.IPAddress, sizeof lan.IPAddress);
        d.Port = lan.TCPPort;
        setField(d.MAC, rest);
        d.Vendor = vendor;
        d.LoginType = -1;
    }
    return dc()->addDevice(&d);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_EditDeviceByID(const char* serial, const char* user,
                                                                     const char* password, const char* name,
                                                                     intptr_t)
{
    if (!serial)
        return 0;
    Kessa_DeviceInfo d;
    if (!copyFound([&] { return dc()->getDeviceByCloudID(QString::fromLocal8Bit(serial)); }, &d))
        return 0;
    if (user)
        setField(d.UserName, user);
    if (password)
        setField(d.Password, password);
    if (name)
        setField(d.Name, name);
    dc()->editDevice(d.ID, &d);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_EditDevice(int deviceId, const Kessa_DeviceInfo* device)
{
    if (!device)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    Kessa_DeviceInfo d;
    if (!dc()->copyDeviceInfo(deviceId, &d))
        return 0;
    std::memcpy(d.UserName, device->UserName, sizeof d.UserName);
    std::memcpy(d.Password, device->Password, sizeof d.Password);
    std::memcpy(d.Name, device->Name, sizeof d.Name);
    std::memcpy(d.Address, device->Address, sizeof d.Address);
    std::memcpy(d.CloudID, device->CloudID, sizeof d.CloudID);
    d.LoginType = device->LoginType;
    d.GroupID = device->GroupID;
    d.Port = device->Port;
    return dc()->editDevice(deviceId, &d);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveDevice(int deviceId)
{
    return dc()->removeDevice(deviceId);
}
