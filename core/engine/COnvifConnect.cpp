/*
 * Carries the vendor connection calls to ONVIF devices through the Sentra library and turns its
 * errors, records and answers into the client's own. ConnectDevice gives the login handle that the
 * channel, PTZ, alarm, time and reboot calls need, and ConnectChanel gives the stream handle that
 * DisconnectChanel ends. The library calls back through the two static OnSdk functions, whose user
 * pointer is this object; they pass disconnects and frames on to the base class. The constructor
 * starts the library before any such call and the destructor shuts it down.
 */
#include "engine/COnvifConnect.h"

#include "store/CoreHelpers.h"

#include "KessaResult.h"

#include <Sentra.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace kessa {

namespace {

// Sums the inputs of one video-source block.
int32_t inputsOf(const SENTRA_VIDEO_SOURCE_BLOCK& block)
{
    int32_t n = 0;
    for (int32_t v : block.inputs)
        n += v;
    return n;
}

} // namespace

COnvifConnect::COnvifConnect()
{
    Sentra_Init();
    Sentra_SetDisconnectCallBack(&OnSdkDisconnect, this);
}

COnvifConnect::~COnvifConnect()
{
    Sentra_Cleanup();
}

// An unlisted error becomes KESSA_CLIENT_ERROR_INVALID_PARAM, and so does SENTRA_OK, should a
// login give no handle without setting an error.
int32_t COnvifConnect::ClientCodeOf(int32_t sentraError)
{
    switch (sentraError) {
    case SENTRA_ERR_CONNECT: return KESSA_CLIENT_ERROR_OFFLINE;
    case SENTRA_ERR_AUTH: return KESSA_CLIENT_ERROR_PASSWORD;
    case SENTRA_ERR_USER_NOT_FOUND: return KESSA_CLIENT_ERROR_USER_NOTEXIST;
    case SENTRA_ERR_USER_LOCKED: return KESSA_CLIENT_ERROR_USER_LOCKED;
    case SENTRA_ERR_TIMEOUT: return KESSA_CLIENT_ERROR_TIMEOUT;
    case SENTRA_ERR_NO_RIGHT: return KESSA_CLIENT_ERROR_NO_POWER;
    case SENTRA_ERR_NOT_SUPPORTED: return KESSA_CLIENT_ERROR_NOT_SUPPORT;
    default: return KESSA_CLIENT_ERROR_INVALID_PARAM;
    }
}

// Returns the login handle, above 0 on success; the outcome itself goes to out. A name that cannot
// be resolved returns 0 before the library is asked to log in.
int32_t COnvifConnect::ConnectDevice(Kessa_DeviceInfo device, Kessa_DeviceInfo* out)
{
    if (!out)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    Sentra_SetConnectTime(5000, 1);
    LoginTexts texts = TextsOf(device);
    // Only login types 0 and -1 have their address resolved here, and dotted IPv4 text skips it;
    // other types go to the login with the address as it stands.
    if ((device.LoginType == 0 || device.LoginType == -1) && !IsDottedIPv4(texts.address.c_str()) &&
        !ResolveAddress(&texts, out))
        return 0;

    int32_t error = SENTRA_OK;
    const int32_t handle = Sentra_Login(texts.address.c_str(), device.Port, texts.user.c_str(),
                                        texts.password.c_str(), 0, 0, nullptr, &error);
    if (handle <= 0) {
        out->LoginResult = ClientCodeOf(error);
        return handle;
    }

    SENTRA_DEVICE_INFO info;
    std::memset(&info, 0, sizeof info);
    int32_t returned = 0;
    if (Sentra_GetDeviceInfo(handle, 0, -1, &info, sizeof info, &returned) >= 0) {
        info.serial[63] = '\0';
        TakeSerial(out, info.serial, 64);
    }
    SENTRA_CAPABILITY capability;
    std::memset(&capability, 0, sizeof capability);
    if (Sentra_GetDevConfig(handle, SENTRA_CFG_CAPABILITY, -1, &capability, sizeof capability, &returned) >= 0)
        out->AlarmChan = capability.alarmOutputs;
    // A camera counts as one analog channel, while a recorder is asked for its counts. Other kinds
    // leave the counts in out untouched.
    switch (info.deviceKind) {
    case SENTRA_KIND_CAMERA:
    case SENTRA_KIND_PTZ_CAMERA:
        out->AnalogChan = 1;
        out->DigitalChan = 0;
        break;
    case SENTRA_KIND_RECORDER: {
        const int32_t index = Sentra_QueryConfigValue(handle, SENTRA_QUERY_VIDEO_SOURCE);
        auto sources = std::make_unique<SENTRA_VIDEO_SOURCES>();
        std::memset(sources.get(), 0, sizeof *sources);
        // The index picks one block among the entries, so it is checked first: out of range, the
        // fetch is skipped and the counts stay as they were.
        if (index >= 0 && index < SENTRA_MAX_VIDEO_SOURCE_ENTRIES &&
            Sentra_GetDevConfig(handle, SENTRA_CFG_VIDEO_SOURCES, -1, sources.get(), sizeof *sources, &returned) >=
                0) {
            out->AnalogChan = inputsOf(sources->entries[index].analog);
            out->DigitalChan = inputsOf(sources->entries[index].digital);
        }
        break;
    }
    default:
        break;
    }
    // The queries above are optional: a failed one leaves its fields alone and the login still
    // counts as good.
    out->LoginResult = 1;
    return handle;
}

int32_t COnvifConnect::DisconnectDevice(int32_t loginHandle)
{
    return Sentra_Logout(loginHandle) != 0 ? 1 : 0;
}

int32_t COnvifConnect::ConnectChanel(int32_t loginHandle, int32_t channel, int32_t stream, uintptr_t,
                                     RealDataCallBack callback, void* user)
{
    // Held until the callback is stored, so opens on this object run one at a time.
    std::lock_guard<std::mutex> lock(m_playMutex);
    SENTRA_CLIENT_INFO client;
    std::memset(&client, 0, sizeof client);
    const int32_t handle = Sentra_RealPlay(loginHandle, channel, stream, &client, &OnSdkData, this);
    if (handle > 0) {
        SetStreamCallback(handle, callback, user);
        // The stream's first key frame may have come before its table
        // entry; ask for one, so the picture does not wait a whole interval.
        Sentra_MakeKeyFrame(loginHandle, channel, stream);
    }
    return handle;
}

int32_t COnvifConnect::DisconnectChanel(int32_t realHandle, int32_t, int32_t)
{
    // The stream's entry stays until the library has stopped, so frames that arrive meanwhile
    // still find their callback; it goes even if the stop failed.
    const uint8_t stopped = Sentra_StopRealPlay(realHandle);
    RemoveStream(realHandle);
    return stopped != 0 ? 1 : 0;
}

int32_t COnvifConnect::MakeKeyFrame(int32_t loginHandle, int32_t channel, int32_t stream)
{
    return Sentra_MakeKeyFrame(loginHandle, channel, stream) != 0 ? 1 : 0;
}

// Swaps 8 and 9 and lowers 15 to 18 by one, so 16 is sent as 15; other numbers pass unchanged.
int32_t COnvifConnect::LibraryPtzCommand(int32_t command)
{
    switch (command) {
    case 8: return 9;
    case 9: return 8;
    case 15: return 14;
    case 16: return 15;
    case 17: return 16;
    case 18: return 17;
    default: return command;
    }
}

int32_t COnvifConnect::PTZControl(int32_t loginHandle, int32_t command, int32_t channel, const PtzParam& param,
                                  int32_t, int32_t, int32_t)
{
    return Sentra_PTZControl(loginHandle, channel, LibraryPtzCommand(command), param.value1, param.value2, 0, 0,
                             param.stop) > 0
               ? 1
               : 0;
}

// Refuses at once: the callback gets no items and the error code in place of the count, and the
// caller gets the same code as the return value.
int32_t COnvifConnect::QueryRecordFile(RecordQueryCondition condition, RecordQueryCallBack callback, void* user)
{
    if (callback)
        callback(condition.LoginHandle, nullptr, KESSA_CLIENT_ERROR_NOT_SUPPORT, user);
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}

bool COnvifConnect::SearchDevice(Kessa_LanDeviceInfo* devices, int32_t capacity, int32_t* count, int32_t timeoutMs)
{
    if (!devices || !count || capacity <= 0)
        return false;
    std::vector<SENTRA_DISCOVERY_INFO> found(static_cast<size_t>(capacity));
    // Goes in as the room in found and comes back as the number of devices, which is cut to
    // 0..capacity before it bounds the loop: with room for 16, an answer of 20 becomes 16.
    int32_t n = capacity;
    const bool ok = Sentra_SearchDevice(found.data(), &n, timeoutMs) != 0;
    if (n > capacity)
        n = capacity;
    if (n < 0)
        n = 0;
    for (int32_t i = 0; i < n; ++i) {
        const SENTRA_DISCOVERY_INFO& r = found[static_cast<size_t>(i)];
        Kessa_LanDeviceInfo& d = devices[i];
        Kessa_InitLanDeviceInfo(&d);
        d.Family = KESSA_VENDOR_ONVIF;
        d.OnvifValue = r.deviceKind;
        copyToField(d.HostName, sizeof d.HostName, fieldBytes(r.name, sizeof r.name));
        copyToField(d.IPAddress, sizeof d.IPAddress, fieldBytes(r.address, sizeof r.address));
        copyToField(d.SubMask, sizeof d.SubMask, fieldBytes(r.mask, sizeof r.mask));
        copyToField(d.GateWay, sizeof d.GateWay, fieldBytes(r.gateway, sizeof r.gateway));
        copyToField(d.MAC, sizeof d.MAC, fieldBytes(r.mac, sizeof r.mac));
        d.TCPPort = r.port;
        d.NetWord[0] = r.rtspPort;
        d.NetWord[1] = r.httpsPort;
        const QByteArray serial = fieldBytes(r.serial, sizeof r.serial);
        // A device that gives no serial gets one derived from its MAC, so d.MAC must be filled
        // before this point.
        if (!serial.isEmpty())
            copyToField(d.CloudID, sizeof d.CloudID, serial);
        else
            DeriveSerialFromMac(d.MAC, d.CloudID, sizeof d.CloudID);
    }
    *count = n;
    return ok;
}

int32_t COnvifConnect::SycDeviceTime(int32_t loginHandle)
{
    const time_t now = std::time(nullptr);
    tm utc{};
    ::gmtime_r(&now, &utc);
    tm local{};
    ::localtime_r(&now, &local);
    SENTRA_TIME t;
    std::memset(&t, 0, sizeof t);
    t.year = utc.tm_year + 1900;
    t.month = utc.tm_mon + 1;
    t.day = utc.tm_mday;
    t.hour = utc.tm_hour;
    t.minute = utc.tm_min;
    t.second = utc.tm_sec;
    // The clock fields are sent in UTC. tm_gmtoff is seconds east of UTC and the library wants
    // minutes the other way: for UTC+5:30, 19800 becomes -330.
    t.utcMinusLocalMinutes = static_cast<int32_t>(-local.tm_gmtoff / 60);
    return Sentra_ControlDevice(loginHandle, SENTRA_CTRL_SET_TIME, &t, sizeof t) >= 0 ? 1 : 0;
}

int32_t COnvifConnect::ModifyDeviceIP(Kessa_ModifyIPInfo*) { return 0; }

int32_t COnvifConnect::ListenAlarm(int32_t loginHandle, bool start)
{
    return (start ? Sentra_StartListen(loginHandle) : Sentra_StopListen(loginHandle)) != 0 ? 1 : 0;
}

int32_t COnvifConnect::RebootDevice(int32_t loginHandle)
{
    return Sentra_ControlDevice(loginHandle, SENTRA_CTRL_REBOOT, nullptr, 0) >= 0 ? 1 : 0;
}

int32_t COnvifConnect::RegisterCallBack(int32_t kind, GenericCallBack callback, void* user)
{
    // The library has no message callback to pass on.
    if (kind == CALLBACK_DISCONNECT)
        CVendorConnectBase::RegisterCallBack(kind, callback, user);
    return 0;
}

// Gives the ratio of sizeA to sizeB in ten-thousandths, rounded down: 1920 and 1080 give 17777. It
// returns 0 for no frame, for a frame that is not video, and for a sizeB of 0, which could not be
// divided by.
int32_t COnvifConnect::DataTypeOf(const SENTRA_FRAME_INFO* frame)
{
    if (!frame || frame->kind != SENTRA_FRAME_VIDEO || frame->sizeB == 0)
        return 0;
    // Multiplied in 64 bits, since a sizeA above 214748 would overflow 32.
    return static_cast<int32_t>(static_cast<int64_t>(frame->sizeA) * 10000 / frame->sizeB);
}

void COnvifConnect::OnSdkDisconnect(int32_t loginHandle, const char*, int32_t, void* self)
{
    if (self)
        static_cast<COnvifConnect*>(self)->ReportDisconnect(loginHandle);
}

void COnvifConnect::OnSdkData(int32_t realHandle, const SENTRA_FRAME_INFO* frame, uint8_t* data, int32_t length,
                              void* self)
{
    if (self)
        static_cast<COnvifConnect*>(self)->DeliverStreamData(realHandle, DataTypeOf(frame), data, length);
}

} // namespace kessa
