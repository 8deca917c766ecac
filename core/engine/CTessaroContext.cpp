/*
 * Binds one device to the configuration library and offers typed reads and saves on it. A call
 * goes from get() or save() into a Tessaro function; the library comes back through OnGet or
 * OnSave, which fetch the device's current record and send the raw command over the connection
 * chosen for its type and vendor. The typed results then leave as client codes, with a separate
 * table for account changes. The constructor registers the callbacks, and a map under one mutex
 * remembers which context holds the registration of each device id.
 */
#include "engine/CTessaroContext.h"

#include "Ardeva.h"
#include "KessaConfigRecords.h"
#include "KessaResult.h"
#include "Tessaro.h"
#include "api/CDataCenter.h"
#include "engine/ConvertSdkError.h"
#include "engine/ISocketInterFace.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace kessa {

namespace {

// Which context the library's registration of a device id belongs to: a
// context released late must not unregister a newer one of the same device.
std::mutex g_boundMutex;
// Callers hold g_boundMutex, both for the lookup and for as long as they use the reference; the
// function takes no lock itself.
std::map<int32_t, const CTessaroContext*>& bound()
{
    // Allocated once and never freed, so a context released during static destruction still finds
    // a live map.
    static auto* m = new std::map<int32_t, const CTessaroContext*>;
    return *m;
}

// For these vendors the login handle in the device record is one of the maker's SDK, so it may be
// passed to an Ardeva call directly.
bool isMakerFamily(int vendor) { return vendor == 0 || vendor == 8 || vendor == 9; }

// The save callback's own guards (-2 no device record, -3 not logged in)
// mean the device cannot be reached; everything else is the device's answer.
int code(int32_t result)
{
    // Tested before the conversion because OnSave makes these two values up; they are not the
    // SDK's. With a login handle of 0, OnSave gives -3, and when the library hands that back the
    // caller sees the offline code.
    if (result == -2 || result == -3)
        return KESSA_CLIENT_ERROR_OFFLINE;
    return ConvertSdkError(result, 0);
}

// The maker's refusals of account changes, as the codes the account dialogs
// tell apart; the same words mean other things at a login.
int accountCode(int32_t result)
{
    // The client codes do not follow the order of the SDK's (-11301 gives -1009 but -11302 gives
    // -1008, and -1012 is absent), so the pairs are listed and not computed.
    static const struct {
        int32_t sdk;
        int code;
    } rows[] = {
        {-11501, -1006},  // the user exists
        {-11502, -1007},  // the group exists
        {-11302, -1008},  // no such user
        {-11301, -1009},  // wrong password
        {-11503, -1010},  // no such group
        {-11504, -1011},  // a reserved user
        {-11505, -1013},  // the group still has users
    };
    // The first exact match wins. A value that is not listed falls through to code(), so an
    // account change on an unreachable device still reads as offline.
    for (const auto& row : rows)
        if (row.sdk == result)
            return row.code;
    return code(result);
}

} // namespace

CTessaroContext::CTessaroContext(std::string key, int32_t deviceId, void* user, int32_t value)
    : CDeviceSession(std::move(key), deviceId, user, value)
{
    // Covers the map entry and the library's registration together, so the destructor of another
    // context never sees one without the other.
    std::lock_guard<std::mutex> lock(g_boundMutex);
    // Replaces the entry of an older context for the same device, which is how that one later
    // learns that the registration is no longer its own.
    bound()[m_deviceId] = this;
    // The library keeps this as the callbacks' context, so the object must stay at its address
    // until it is unregistered. Later calls name the device by the same id.
    Tessaro_init(&CTessaroContext::OnGet, &CTessaroContext::OnSave, this, m_deviceId);
}

CTessaroContext::~CTessaroContext()
{
    std::lock_guard<std::mutex> lock(g_boundMutex);
    auto it = bound().find(m_deviceId);
    // With contexts A and B made in turn for device 7, releasing A finds B in the entry and does
    // nothing; releasing B finds itself, unregisters the device and removes the entry.
    if (it != bound().end() && it->second == this) {
        Tessaro_UnInit(m_deviceId);
        bound().erase(it);
    }
}

int32_t CTessaroContext::OnGet(int32_t command, int32_t channel, char* buffer, int32_t length, void* context,
                               int32_t* returned)
{
    // The library's read path. The early exits below all answer 0 and leave the returned count
    // untouched.
    auto* self = static_cast<CTessaroContext*>(context);
    if (!self)
        return 0;
    Kessa_DeviceInfo d;
    // The record is copied afresh at each call, so a handle from a new login is picked up without
    // a new registration. Vendor 7 is not read by this path.
    if (!CDataCenter::Instance()->copyDeviceInfo(self->deviceId(), &d) || d.LoginHandle <= 0 || d.Vendor == 7)
        return 0;
    ISocketInterFace* connection = CreateVendorConnection(d.DeviceType, d.Vendor);
    if (!connection)
        return 0;
    // Starts at 0 so that a connection that does not write the count reports no bytes.
    int32_t got = 0;
    // The last argument asks for the SDK's own result. It goes back into the library as it is, and
    // code() converts it once when the typed call ends.
    const int32_t r = connection->GetDevConfig(d.LoginHandle, d.ID, command, channel, buffer, length, &got, true);
    if (returned)
        *returned = got;
    return r;
}

int32_t CTessaroContext::OnSave(int32_t command, int32_t channel, char* buffer, int32_t length, void* context)
{
    // The library's write path. Unlike OnGet it tells a missing record from a missing login, and
    // code() later folds both into offline.
    auto* self = static_cast<CTessaroContext*>(context);
    if (!self)
        return -1;
    Kessa_DeviceInfo d;
    if (!CDataCenter::Instance()->copyDeviceInfo(self->deviceId(), &d))
        return -2;
    if (d.LoginHandle < 1)
        return -3;
    ISocketInterFace* connection = CreateVendorConnection(d.DeviceType, d.Vendor);
    if (!connection)
        return 0;
    if (command == TESSARO_CMD_DISK_CONTROL) {
        // Straight to the maker's SDK with its long time-out; another
        // family's login handle would name some other device there.
        if (!isMakerFamily(d.Vendor))
            return KESSA_CLIENT_ERROR_NOT_SUPPORT;
        // The time-out is twenty times the longest one CZephConnect gives a save (15000), which is
        // why this command does not go through the connection.
        return Ardeva_SetDevConfig(d.LoginHandle, uint32_t(command), channel, buffer, uint32_t(length), 300000);
    }
    return connection->SetDevConfig(d.LoginHandle, d.ID, command, channel, buffer, length, true);
}

int CTessaroContext::get(int type, char* r, int channel, int extra)
{
    // No size is passed to the library, so the buffer must already be as large as the record of
    // the type; for types made of two parts it must hold both.
    if (!r)
        return -1;
    // The type table is asked first: an unknown type, or one without a read direction, ends here
    // before the device is contacted.
    const KessaConfigTypeInfo* row = Kessa_ConfigTypeInfo(type);
    if (!row || !row->get)
        return KESSA_CLIENT_ERROR_NOT_SUPPORT;
    const int32_t id = m_deviceId;
    // Service types share one library function and differ only by the number in their row. They
    // leave here, so a case for such a type in the switch below would not be reached.
    if (row->path == KESSA_CONFIG_PATH_SERVICE && row->getService != KESSA_CONFIG_NO_SERVICE) {
        // This record is filled by two services: 1001 writes its start and 2 the status part
        // further in. A negative first result ends the read and leaves the status part as the
        // caller passed it.
        if (type == KESSA_CONFIG_NET_DDNS) {
            const int first = Tessaro_GetNetServiceConfigInfo(r, 1001, id);
            if (first < 0)
                return code(first);
            return code(Tessaro_GetNetServiceConfigInfo(r + KESSA_CONFIG_DDNS_STATUS_PART, 2, id));
        }
        return code(Tessaro_GetNetServiceConfigInfo(r, row->getService, id));
    }
    switch (type) {
    case KESSA_CONFIG_SYSTEM_FUNCTION: return code(Tessaro_GetSystemFunction(r, id));
    case KESSA_CONFIG_SYSTEM_VERSION: return code(Tessaro_GetSystemVirsionInfo(r, id));
    case KESSA_CONFIG_NET_COMMON:
    case KESSA_CONFIG_NET_RTSP: return code(Tessaro_GetNetCommonConfigInfo(r, id));
    case KESSA_CONFIG_WIFI_SEARCH: return code(Tessaro_SearchWifiDevices(r, id));
    case KESSA_CONFIG_STORAGE: return code(Tessaro_GetDiskInfo(r, id));
    case KESSA_CONFIG_RECORD: return code(Tessaro_GetRecordConfigInfo(r, channel, id));
    case KESSA_CONFIG_SNAPSHOT: return code(Tessaro_GetSnapshotConfigInfo(r, channel, id));
    case KESSA_CONFIG_GENERAL: return code(Tessaro_GetGeneralConfigInfo(r, id));
    case KESSA_CONFIG_RESUME_DEFAULT: return code(Tessaro_GetDefaultSetInfo(r, id));
    case KESSA_CONFIG_ENCODE:
    case KESSA_CONFIG_ENCODE_SNAPSHOT: {
        // The general record goes into a scratch buffer that is dropped, so this read counts only
        // for what the library keeps of it. Its result is ignored and a failure does not stop the
        // encode read.
        std::vector<char> general(sizeof(GENERAL_CONFIG_INFO), 0);
        Tessaro_GetGeneralConfigInfo(general.data(), id);
        return code(Tessaro_GetEncodeConfigInfo(r, channel, id));
    }
    case KESSA_CONFIG_OUTPUT_MODE: {
        const int display = Tessaro_GetDisplayConfigInfo(r, id);
        if (display < 0)
            return code(display);
        // The general record is written behind the display record in the same buffer, and only
        // after the display read has not failed.
        const int c = code(Tessaro_GetGeneralConfigInfo(r + KESSA_CONFIG_DISPLAY_PART, id));
        // Success of this type is 1, not 0: a converted 0 becomes 1, while any other code passes
        // unchanged. Callers that compare with 0 must know this.
        return c == 0 ? 1 : c;
    }
    case KESSA_CONFIG_PTZ: return code(Tessaro_GetPTZConfigInfo(r, id));
    case KESSA_CONFIG_CAMERA_PARAM: return code(Tessaro_GetCameraParamInfo(r, channel, id));
    case KESSA_CONFIG_ABNORMAL_ALARM: return code(Tessaro_GetAbnormalAlarmConfigInfo(r, id));
    case KESSA_CONFIG_MOTION_ALARM: return code(Tessaro_GetMotionAlarmConfigInfo(r, channel, id));
    case KESSA_CONFIG_SHELTER_ALARM: return code(Tessaro_GetShelterAlarmConfigInfo(r, channel, id));
    case KESSA_CONFIG_VIDEO_LOSS_ALARM: return code(Tessaro_GetVideoLossAlarmConfigInfo(r, channel, id));
    case KESSA_CONFIG_ALARM_IN: return code(Tessaro_GetAlarmInConfigInfo(r, channel, extra, id));
    case KESSA_CONFIG_ALARM_OUT: return code(Tessaro_GetAlarmOutConfigInfo(r, channel, id));
    case KESSA_CONFIG_USER_MANAGE:
    case KESSA_CONFIG_USER_MANAGE_INFO: return code(Tessaro_GetUserManagerConfigInfo(r, id));
    case KESSA_CONFIG_DIGITAL_CHANNEL: {
        // Same order as for the encode types: the general record is read and dropped before the
        // channel record.
        std::vector<char> general(sizeof(GENERAL_CONFIG_INFO), 0);
        Tessaro_GetGeneralConfigInfo(general.data(), id);
        return code(Tessaro_GetDigChannelInfo(r, id));
    }
    case KESSA_CONFIG_DIGITAL_REMOTE_CHANNEL: return code(Tessaro_GetDigRemoteChannelInfo(r, id));
    case KESSA_CONFIG_REMOTE_DEVICE_SEARCH:
        // An extra of -1 selects the local search; another value is handed on as the search flag.
        return code(extra == -1 ? Tessaro_SearchLocalDeviceList(r, -1, id) : Tessaro_SearchDeviceList(r, extra, id));
    case KESSA_CONFIG_UART: return code(Tessaro_GetUartConfigInfo(r, id));
    case KESSA_CONFIG_AUTO_MAINTAIN:
        // Two records share the buffer, the maintenance settings at its start and the upgrade
        // settings behind them. The result returned is that of the second read.
        Tessaro_GetAutoMaintainConfigInfo(r, id);
        return code(Tessaro_GetUpgradeConfigInfo(r + KESSA_CONFIG_AUTO_MAINTAIN_PART, id));
    case KESSA_CONFIG_IMPORT_EXPORT: return code(Tessaro_GetExportConfigInfo(r, id));
    case KESSA_CONFIG_DIGITAL_CHANNEL_STATUS: return code(Tessaro_GetDecorderChannelState(r, id));
    case KESSA_CONFIG_CHANNEL_MODE: return code(Tessaro_GetChannelModeConfigInfo(r, id));
    default: return KESSA_CLIENT_ERROR_NOT_SUPPORT;
    }
}

int CTessaroContext::save(int type, char* r, int channel)
{
    if (!r)
        return -1;
    const KessaConfigTypeInfo* row = Kessa_ConfigTypeInfo(type);
    if (!row || !row->set)
        return KESSA_CLIENT_ERROR_NOT_SUPPORT;
    const int32_t id = m_deviceId;
    // These two are handled before the table because they write from inside the record, whereas a
    // table row passes its start. For DDNS only the status part is saved; what get() read through
    // service 1001 is not sent back.
    switch (type) {
    case KESSA_CONFIG_NET_DDNS:
        return code(Tessaro_SaveNetServiceConfigInfo(r + KESSA_CONFIG_DDNS_STATUS_PART, 2, id));
    case KESSA_CONFIG_NET_RTSP:
        return code(Tessaro_SaveNetServiceConfigInfo(r + KESSA_CONFIG_RTSP_OFFSET, 19, id));
    default:
        break;
    }
    if (row->path == KESSA_CONFIG_PATH_SERVICE && row->setService != KESSA_CONFIG_NO_SERVICE)
        return code(Tessaro_SaveNetServiceConfigInfo(r, row->setService, id));
    switch (type) {
    case KESSA_CONFIG_NET_COMMON: return code(Tessaro_SaveNetCommonConfigInfo(r, id));
    case KESSA_CONFIG_STORAGE: return code(Tessaro_SetDiskCtlInfo(r, id));
    case KESSA_CONFIG_RECORD: return code(Tessaro_SaveRecordConfigInfo(r, channel, id));
    case KESSA_CONFIG_SNAPSHOT: return code(Tessaro_SaveSnapshotConfigInfo(r, channel, id));
    case KESSA_CONFIG_GENERAL: return code(Tessaro_SaveGeneralConfigInfo(r, id));
    case KESSA_CONFIG_RESUME_DEFAULT: return code(Tessaro_ResumeDefault(r, id));
    case KESSA_CONFIG_ENCODE:
    case KESSA_CONFIG_ENCODE_SNAPSHOT: return code(Tessaro_SaveEncodeConfigInfo(r, channel, id));
    // Only the display call is made; the general part that get() put behind it is not saved by
    // this type.
    case KESSA_CONFIG_OUTPUT_MODE: return code(Tessaro_SaveDisplayConfigInfo(r, id));
    case KESSA_CONFIG_PTZ: return code(Tessaro_SavePTZConfigInfo(r, id));
    case KESSA_CONFIG_CAMERA_PARAM: return code(Tessaro_SaveCameraParamInfo(r, channel, id));
    case KESSA_CONFIG_ABNORMAL_ALARM: return code(Tessaro_SaveAbnormalAlarmConfigInfo(r, id));
    case KESSA_CONFIG_MOTION_ALARM: return code(Tessaro_SaveMotionAlarmConfigInfo(r, channel, id));
    case KESSA_CONFIG_SHELTER_ALARM: return code(Tessaro_SaveShelterAlarmConfigInfo(r, channel, id));
    case KESSA_CONFIG_VIDEO_LOSS_ALARM: return code(Tessaro_SaveVideoLossAlarmConfigInfo(r, channel, id));
    // save() has no extra parameter, so the alarm-input kind is fixed at 0 here, while get() takes
    // it from its caller.
    case KESSA_CONFIG_ALARM_IN: return code(Tessaro_SaveAlarmInConfigInfo(r, channel, 0, id));
    case KESSA_CONFIG_ALARM_OUT: return code(Tessaro_SaveAlarmOutConfigInfo(r, channel, id));
    case KESSA_CONFIG_ADD_USER: return accountCode(Tessaro_AddUserInfo(r, id));
    case KESSA_CONFIG_ADD_GROUP: return accountCode(Tessaro_AddGroupInfo(r, id));
    case KESSA_CONFIG_MODIFY_USER: return accountCode(Tessaro_ModifyUserInfo(r, id));
    case KESSA_CONFIG_MODIFY_GROUP: return accountCode(Tessaro_ModifyGroupInfo(r, id));
    case KESSA_CONFIG_MODIFY_PASSWORD: {
        // The library takes this record as 24 separate 32-bit words, so the buffer must hold at
        // least 96 bytes. They are copied out because a char buffer need not be aligned for
        // int32_t, and are passed in record order.
        int32_t w[24];
        std::memcpy(w, r, sizeof w);
        return accountCode(Tessaro_ModifyPassword(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11],
                                           w[12], w[13], w[14], w[15], w[16], w[17], w[18], w[19], w[20], w[21],
                                           w[22], w[23], id));
    }
    case KESSA_CONFIG_DELETE_USER: return accountCode(Tessaro_DeleteUserInfo(r, id));
    case KESSA_CONFIG_DELETE_GROUP: return accountCode(Tessaro_DeleteGroupInfo(r, id));
    case KESSA_CONFIG_DIGITAL_CHANNEL: return code(Tessaro_SaveDigChannelInfo(r, id));
    case KESSA_CONFIG_REMOTE_DEVICE_NET: return code(Tessaro_ModifyDeviceCommNetInfo(r, id));
    case KESSA_CONFIG_UART: return code(Tessaro_SaveUartConfigInfo(r, id));
    case KESSA_CONFIG_AUTO_MAINTAIN: return code(Tessaro_SaveAutoMaintainConfigInfo(r, id));
    case KESSA_CONFIG_IMPORT_EXPORT: return code(Tessaro_SaveImportConfigInfo(r, id));
    case KESSA_CONFIG_CHANNEL_MODE: return code(Tessaro_SaveChannelModeConfigInfo(r, id));
    default: return KESSA_CLIENT_ERROR_NOT_SUPPORT;
    }
}

int CTessaroContext::getChannelName(char* buffer)
{
    if (!buffer)
        return -1;
    // Clears the whole buffer, so names the library does not fill in read as empty. The caller's
    // buffer must have this full size.
    std::memset(buffer, 0, KESSA_CONFIG_CHANNEL_NAMES_SIZE);
    return code(Tessaro_GetChannelName(buffer, m_deviceId));
}

int CTessaroContext::getDecoderState(char* buffer)
{
    if (!buffer)
        return -1;
    // The same library call as the digital channel status type of get(), but without the type
    // table and without clearing the buffer first.
    return code(Tessaro_GetDecorderChannelState(buffer, m_deviceId));
}

int CTessaroContext::getCodeStreamValue(char* encodeRecord, int channel, int stream, char* rate)
{
    if (!encodeRecord || !rate)
        return -1;
    // The result does not pass through code(), so a -2 or -3 keeps the library's meaning here and
    // does not become offline.
    return Tessaro_GetCodeStreamValue(encodeRecord, channel, stream, rate, m_deviceId);
}

int CTessaroContext::frameChange(char* encodeRecord, int channel, const SDK_VIDEO_FORMAT* format, int stream,
                                 char* rate)
{
    if (!encodeRecord || !format || !rate)
        return -1;
    return Tessaro_FrameChange(encodeRecord, channel, format, stream, rate, m_deviceId);
}

void hideSourcePasswords(int type, char* record)
{
    // The user's right is asked last, so it is looked up only for a record that has passwords to
    // hide.
    if (type != KESSA_CONFIG_DIGITAL_CHANNEL || !record
        || CDataCenter::Instance()->getUserPower(USER_RIGHT_DEVICE_MANAGER))
        return;
    auto* digital = reinterpret_cast<DIGIT_CHANNEL_CONFIG_INFO*>(record);
    // Works by reference on the caller's record, which must be a complete digital channel record.
    // Each password field is zeroed over its full size, so no characters remain behind a
    // terminator.
    for (DIGIT_CHANNEL_INFO& channel : digital->channels)
        for (DIGIT_REMOTE_CONFIG& source : channel.remotes)
            std::memset(source.password, 0, sizeof source.password);
}

} // namespace kessa
