// Device configuration exports: argument checks, then the configuration
// handle (posted requests, or the direct calls in the caller's thread).
#include "KessaClient.h"

#include "KessaConfigRecords.h"
#include "api/CConfigureHandle.h"
#include "api/CDataCenter.h"
#include "api/ExportGate.h"
#include "engine/CConfigureMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "engine/ISocketInterFace.h"
#include "store/CDeviceInfoManager.h"

#include <cstring>

using namespace kessa;

namespace {

CConfigureHandle* handle() { return CConfigureHandle::Instance(); }

// The device's record and connection for a raw command: 0 ready, else the export's result.
int rawTarget(int deviceId, Kessa_DeviceInfo* d, ISocketInterFace** connection)
{
    // Answers 1 when both the record and the connection are ready, and callers go on only then.
    // The other values go straight back to the export's caller: -2 for an unknown device, 0 when
    // its type and vendor have no connection, -3 when it is not logged in.
    if (!CDataCenter::Instance()->copyDeviceInfo(deviceId, d))
        return -2;
    *connection = CreateVendorConnection(d->DeviceType, d->Vendor);
    // Tested before the login handle, so a device without a vendor connection answers 0 even while
    // it is logged out.
    if (!*connection)
        return 0;
    if (d->LoginHandle <= 0)
        return -3;
    return 1;
}

} // namespace

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetDeviceConfig(int deviceId, int channel, int type, void* buffer,
                                                                      int length, int flag)
{
    // The gate entry lives in a named variable until the export returns, because its destructor is
    // what signs the call out. As a temporary it would leave at once, and UnInit could tear the
    // core down while the request below is still being made.
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    if (!buffer || length < 0)
        return -1;
    // No result is taken from the handle, so the 1 below means that the request was passed on, not
    // that the device answered.
    handle()->getConfig(deviceId, channel, type, buffer, length, flag);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SetDeviceConfig(int deviceId, int channel, int type, void* buffer,
                                                                      int length)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    if (!buffer || length < 0)
        return -1;
    // The limit depends on the record type and is tested before the copy is made. A length equal
    // to the limit still passes, and so does 0.
    if (length > CConfigureMdl::saveLimit(type))
        return -1;  // more than the record: never copied
    // The caller may reuse its buffer as soon as this returns.
    handle()->setConfig(deviceId, channel, type, CConfigureMdl::keepSaveCopy(buffer, length), length);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetDeviceConfig_V2(int deviceId, int, int type, void* record,
                                                                         int length, int)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    // The handle's own result goes back to the caller here, unlike the fixed 1 of
    // Kessa_Client_GetDeviceConfig. The unnamed second and last arguments have no effect.
    return handle()->getConfigV2(deviceId, type, record, length);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SetDeviceConfig_V2(int deviceId, int, int type, void* record,
                                                                         int length)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    // As in the V2 read, the unnamed argument is ignored and the handle's result is the answer.
    return handle()->setConfigV2(deviceId, type, record, length);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_DevGetConfig(int deviceId, int command, void* buffer, int length)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    if (!buffer || length < 0)
        return -1;
    Kessa_DeviceInfo d;
    ISocketInterFace* connection = nullptr;
    // The record is a local copy, so the login handle and id used below are those of this moment,
    // whatever happens to the stored device afterwards.
    const int t = rawTarget(deviceId, &d, &connection);
    if (t != 1)
        return t;
    int32_t got = 0;
    // The command goes directly to the vendor connection in the caller's thread instead of through
    // handle(). The length reported in got stays here; the caller receives just the result code.
    return connection->GetDevConfig(d.LoginHandle, d.ID, command, 0, static_cast<char*>(buffer), length, &got, false);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_DevSetConfig(int deviceId, int command, const void* buffer,
                                                                   int length)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    if (!buffer || length < 0)
        return -1;
    Kessa_DeviceInfo d;
    ISocketInterFace* connection = nullptr;
    const int t = rawTarget(deviceId, &d, &connection);
    if (t != 1)
        return t;
    // Also a direct call in the caller's thread. Its result is returned unchanged, so it shares
    // the return value with rawTarget()'s 0, -2 and -3 and the -1 for bad arguments.
    return connection->SetDevConfig(d.LoginHandle, d.ID, command, 0, static_cast<const char*>(buffer), length, false);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetDeviceEncodeConfigBitRateValue(int deviceId, intptr_t,
                                                                                        void* encodeRecord,
                                                                                        int channel, int stream,
                                                                                        void* rateRecord)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    // Only streams 0 and 1 are accepted: -1 and 2 are both refused before a request is made.
    if (!encodeRecord || stream < 0 || stream > 1)
        return -1;
    handle()->getBitRate(deviceId, encodeRecord, channel, stream, rateRecord);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(
    int deviceId, intptr_t, void* encodeRecord, int channel, const void* videoFormat, int stream, int)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    // This variant also reads a video format, so a null one is refused together with a null encode
    // record.
    if (!encodeRecord || !videoFormat || stream < 0 || stream > 1)
        return -1;
    handle()->getBitRateByFrame(deviceId, encodeRecord, channel, videoFormat, stream);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SearchWifiDevices(int deviceId, int channel, void* buffer)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    if (!buffer)
        return -1;
    handle()->searchWifiDevices(deviceId, channel, buffer);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetChannelName(int deviceId, void* buffer)
{
    // No right is asked for, so an operator without the device configuration right can still read
    // channel names. The gate entry is needed all the same, to be counted against a shutdown.
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!buffer)
        return -1;
    handle()->getChannelName(deviceId, buffer);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetDecoderStatus(int deviceId, void* buffer)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!buffer)
        return -1;
    handle()->getDecoderStatus(deviceId, buffer);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SetFishEyeMode(int deviceId, int channel, int mode)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    return handle()->setFishEyeMode(deviceId, channel, mode);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SearchDevice(Kessa_LanDeviceInfo* devices, int* count,
                                                                   unsigned char all, int timeoutMs, int mode)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // Both pointers must be tested before the next check, which reads and may write *count.
    if (!devices || !count)
        return -1;
    // On a negative count or timeout the count is reset, so a caller that loops over it despite
    // the -1 sees no entries: a count of -5 comes back as 0. A count of 0 on entry is let through.
    if (*count < 0 || timeoutMs < 0) {
        *count = 0;
        return -1;
    }
    // Any nonzero byte in all counts as true. The 0 returned afterwards means the search was
    // handed over; it is not a number of devices.
    handle()->searchDevice(devices, count, all != 0, true, timeoutMs, mode);
    return 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetAutoGetAddress(int deviceId, Kessa_ModifyIPInfo* record)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    if (!record)
        return -1;
    return handle()->getAutoAddress(deviceId, record);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_ModifyDeviceIP(int deviceId, Kessa_ModifyIPInfo* record)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    if (!record)
        return -1;
    return handle()->modifyDeviceIP(deviceId, record);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_ModifyIPWithoutLogin(const char* key, const char* address,
                                                                           int port, const char* mask,
                                                                           const char* gateway, const char* user,
                                                                           const char* password)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    // Ports 1 to 65535 pass, and the address must be dotted IPv4. The null tests come first
    // because IsDottedIPv4() is reached only with a real string.
    if (!key || !address || port <= 0 || port > 65535 || !IsDottedIPv4(address))
        return -1;
    const QString cacheKey = QString::fromLocal8Bit(key);
    Kessa_ModifyIPInfo info;
    // Clearing the whole record first means that whatever is not filled in below is zero, such as
    // HostMAC when the host's interface cannot be read.
    std::memset(&info, 0, sizeof info);
    // The cached search entry supplies the device's other LAN fields, and the new address, mask,
    // gateway and port are then laid over it. A device not in the cache cannot be changed this
    // way: the lookup's result of 0 or less is returned as it is.
    const int found = CDataCenter::Instance()->getLanDeviceInfo(cacheKey, &info.LanInfo);
    if (found <= 0)
        return found;
    CopyField(info.LanInfo.IPAddress, sizeof info.LanInfo.IPAddress, address);
    CopyField(info.LanInfo.SubMask, sizeof info.LanInfo.SubMask, mask);
    CopyField(info.LanInfo.GateWay, sizeof info.LanInfo.GateWay, gateway);
    info.LanInfo.TCPPort = port;
    CopyField(info.UserName, sizeof info.UserName, user);
    CopyField(info.Password, sizeof info.Password, password);
    QString mac;
    // A failure here does not stop the change; the request goes out without the host's MAC.
    if (CLoginDeviceMdl::hostInterface(&mac, nullptr, nullptr))
        CopyField(info.HostMAC, sizeof info.HostMAC, mac.toLocal8Bit().constData());
    info.Handle = 1;
    const int result = handle()->modifyIPWithoutLogin(&info);
    // The cache takes the new values only after a success, under the same key, so the next call
    // starts from the changed entry. After a failure the old entry stays.
    if (result > 0)
        CDataCenter::Instance()->setLanDeviceInfo(cacheKey, info.LanInfo);
    return result;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StartDeviceUpgrade(int deviceId, const char* path, int selector,
                                                                         int mode)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    // The path must fit the message payload with its terminating zero, so the longest one accepted
    // is kPayloadSize - 1 bytes. The length is measured last, once the pointer is known not to be
    // null.
    if (!path || !*path || std::strlen(path) >= size_t(LogicMsg::kPayloadSize))
        return -1;
    return handle()->startUpgrade(deviceId, path, selector, mode);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StartDeviceBatchUpgrade(const char* path, int selector,
                                                                              const int* deviceIds, int count)
{
    auto call = ExportGate::enter(USER_RIGHT_DEVICE_CONFIG);
    if (!call)
        return call.refusal();
    // At least one device is required, and deviceIds must hold count ids.
    if (!path || !*path || !deviceIds || count < 1)
        return -1;
    return handle()->startBatchUpgrade(path, selector, deviceIds, count);
}

extern "C" KESSA_API int KESSA_CALL Kessa_Client_QueryDeviceLogInfo(QString device, int reserved, int type,
                                                                    int64_t begin, int64_t end, int direction)
{
    auto call = ExportGate::enter(USER_RIGHT_LOG_AND_SYSTEM);
    if (!call)
        return call.refusal();
    int deviceId = 0;
    {
        // The lookups return a pointer to a device record, so the lock is held until its id has
        // been read. The mutex is recursive, so code called below may take it again on this
        // thread. It is released before the query, which needs only the id.
        std::lock_guard<std::recursive_mutex> lock(CDeviceInfoManager::Instance()->deviceLock());
        const QByteArray name = device.toLocal8Bit();
        Kessa_DeviceInfo* d = CDataCenter::Instance()->getDeviceByName(name.constData());
        // The name has priority: if the text is one device's name and another's serial, the named
        // device is used.
        if (!d)
            d = CDataCenter::Instance()->getDeviceBySerial(device);
        if (d)
            deviceId = d->ID;
    }
    // A text that matches no device leaves the id at 0 and no query is made. The export answers 0
    // in both cases, so its result does not tell them apart.
    if (deviceId > 0)
        handle()->queryDeviceLog(deviceId, reserved, type, int32_t(begin), int32_t(end), direction);
    return 0;
}
