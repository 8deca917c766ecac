// Tessaro: typed configuration operations turned into the registered
// get and save callbacks.
#include "Tessaro.h"

#include "DevSim.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Routes each typed configuration call to the get or save callback registered for its device id,
// and reckons bit rates from an encode record without any device call. A typed wrapper fixes the
// command number, channel and record size, then hands over to the shared get or save path. That
// path asks the Simulator first, then checks the buffer, looks up the callbacks and translates
// their result. Tessaro_init must have run for the device id before a wrapper can reach a
// callback. The registrations are the shared state, one per device id behind one mutex.
struct Binding {
    TessaroGetCallBack get = nullptr;
    TessaroSaveCallBack save = nullptr;
    void* context = nullptr;
};

// The mutex is allocated once and never freed, so a call made while static objects are being
// destroyed at exit still finds it alive. The map in bindings() is kept the same way for the same
// reason.
std::mutex& mu()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

// Touch the map only while holding mu(); this accessor does no locking of its own.
std::map<int32_t, Binding>& bindings()
{
    static auto* b = new std::map<int32_t, Binding>;
    return *b;
}

// Copies the entry out under the lock so that get and save can run the callback unlocked. A
// callback may therefore call Tessaro_init or Tessaro_UnInit itself, which would deadlock on this
// non-recursive mutex otherwise. The copy stays in use by a running call even if the entry is
// replaced or erased meanwhile. *out is left as it was when the id is unknown.
bool binding(int32_t deviceId, Binding* out)
{
    std::lock_guard<std::mutex> lock(mu());
    auto it = bindings().find(deviceId);
    if (it == bindings().end())
        return false;
    *out = it->second;
    return true;
}

// The library's reading of a device result: positive success, 0 (the
// callback's guard failure) not connected, negative the device's error.
int32_t result(int32_t raw) { return raw > 0 ? raw : raw == 0 ? TESSARO_ERR_OFFLINE : raw; }

int32_t get(const char* fn, int32_t command, int32_t channel, char* record, int32_t size, int32_t deviceId)
{
    // The gate comes before every other check, so its error wins over a bad buffer or an
    // unregistered device.
    const devsim::Gate g = devsim::Simulator::instance().enter(fn, devsim::args(command, channel, size, deviceId));
    if (g.error)
        return g.error;
    int32_t scripted = 0;
    // A scripted answer is returned as it is, without passing through result(): a scripted 0 stays
    // 0, while a 0 from the callback becomes TESSARO_ERR_OFFLINE. It also needs neither a valid
    // record nor a registration, since both are checked further down.
    if (devsim::Simulator::instance().takeConfigAnswer(command, false, deviceId, &scripted))
        return scripted;
    // The size test also catches a record type that the shared table does not know, because sizeOf
    // then gives 0.
    if (!record || size <= 0)
        return TESSARO_ERR_PARAM;
    Binding b;
    if (!binding(deviceId, &b) || !b.get)
        return TESSARO_ERR_NO_DEVICE;
    // The callback needs a place for the returned length, but the value is not handed on; callers
    // learn only the result code.
    int32_t returned = 0;
    return result(b.get(command, channel, record, size, b.context, &returned));
}

int32_t save(const char* fn, int32_t command, int32_t channel, char* record, int32_t size, int32_t deviceId)
{
    const devsim::Gate g = devsim::Simulator::instance().enter(fn, devsim::args(command, channel, size, deviceId));
    if (g.error)
        return g.error;
    int32_t scripted = 0;
    // The true marks this as the save side, so the same command number can have separate answers
    // for get and save.
    if (devsim::Simulator::instance().takeConfigAnswer(command, true, deviceId, &scripted))
        return scripted;
    if (!record || size <= 0)
        return TESSARO_ERR_PARAM;
    Binding b;
    if (!binding(deviceId, &b) || !b.save)
        return TESSARO_ERR_NO_DEVICE;
    // Nonzero results pass unchanged, so -11400 and -11401 reach the caller as negative numbers
    // although they mean success with a reboot needed. Callers must test for them before treating
    // a negative value as failure.
    return result(b.save(command, channel, record, size, b.context));
}

// An unknown type id gives 0 instead of a null dereference, and get and save turn that size into
// TESSARO_ERR_PARAM.
int32_t sizeOf(int id)
{
    const KessaConfigTypeInfo* row = Kessa_ConfigTypeInfo(id);
    return row ? row->size : 0;
}

} // namespace

extern "C" {

int32_t Tessaro_NetServiceSize(int32_t service)
{
    return Kessa_ConfigServiceSize(service);
}

// Registering an id again replaces its callbacks and context. Both callbacks are required, even
// for a caller that only reads. The context pointer is stored and passed back as it is, so it must
// stay valid for as long as calls for this id can run.
int32_t Tessaro_init(TessaroGetCallBack get, TessaroSaveCallBack save, void* context, int32_t deviceId)
{
    devsim::Simulator::instance().enter("Tessaro_init", devsim::args(deviceId));
    if (!get || !save)
        return TESSARO_ERR_PARAM;
    std::lock_guard<std::mutex> lock(mu());
    bindings()[deviceId] = {get, save, context};
    return 1;
}

int32_t Tessaro_UnInit(int32_t deviceId)
{
    devsim::Simulator::instance().enter("Tessaro_UnInit", devsim::args(deviceId));
    std::lock_guard<std::mutex> lock(mu());
    // erase gives the number of entries removed, 0 or 1, so a second UnInit for the same id
    // returns TESSARO_ERR_NO_DEVICE.
    return bindings().erase(deviceId) ? 1 : TESSARO_ERR_NO_DEVICE;
}

// The function name and the string given to the Simulator are built from the same word and cannot
// drift apart. The full symbol, such as Tessaro_GetDiskInfo, is therefore not found by a text
// search here. Channel -1 addresses the device as a whole.
#define DEV_GET(name, cmd, size) \
    int32_t Tessaro_##name(char* r, int32_t id) { return get("Tessaro_" #name, cmd, -1, r, size, id); }
#define DEV_SAVE(name, cmd, size) \
    int32_t Tessaro_##name(char* r, int32_t id) { return save("Tessaro_" #name, cmd, -1, r, size, id); }
// The channel comes before the device id. Both are int32_t, so swapped arguments would compile
// without complaint.
#define CH_GET(name, cmd, size) \
    int32_t Tessaro_##name(char* r, int32_t ch, int32_t id) { return get("Tessaro_" #name, cmd, ch, r, size, id); }
#define CH_SAVE(name, cmd, size) \
    int32_t Tessaro_##name(char* r, int32_t ch, int32_t id) { return save("Tessaro_" #name, cmd, ch, r, size, id); }

// The caller's buffer must hold the size given in each row. A get and a save may share a command
// yet differ in size: GetDisplayConfigInfo reads KESSA_CONFIG_DISPLAY_PART bytes while its save
// sends an output-mode record. The auto-maintain record is read in two pieces, command 61 for the
// first part and 62 for the remainder, but saved whole with 61.
DEV_GET(GetSystemFunction, TESSARO_CMD_SYSTEM_FUNCTION, sizeOf(KESSA_CONFIG_SYSTEM_FUNCTION))
DEV_GET(GetSystemVirsionInfo, 1, sizeOf(KESSA_CONFIG_SYSTEM_VERSION))
DEV_GET(GetNetCommonConfigInfo, 2, sizeOf(KESSA_CONFIG_NET_COMMON))
DEV_SAVE(SaveNetCommonConfigInfo, 2, sizeOf(KESSA_CONFIG_NET_COMMON))
DEV_GET(SearchWifiDevices, 3, sizeOf(KESSA_CONFIG_WIFI_SEARCH))
DEV_GET(GetDiskInfo, 28, sizeOf(KESSA_CONFIG_STORAGE))
DEV_SAVE(SetDiskCtlInfo, TESSARO_CMD_DISK_CONTROL, sizeOf(KESSA_CONFIG_STORAGE))
CH_GET(GetRecordConfigInfo, 4, sizeOf(KESSA_CONFIG_RECORD))
CH_SAVE(SaveRecordConfigInfo, 4, sizeOf(KESSA_CONFIG_RECORD))
CH_GET(GetSnapshotConfigInfo, 5, sizeOf(KESSA_CONFIG_SNAPSHOT))
CH_SAVE(SaveSnapshotConfigInfo, 5, sizeOf(KESSA_CONFIG_SNAPSHOT))
DEV_GET(GetGeneralConfigInfo, 6, sizeOf(KESSA_CONFIG_GENERAL))
DEV_SAVE(SaveGeneralConfigInfo, 6, sizeOf(KESSA_CONFIG_GENERAL))
DEV_GET(GetDefaultSetInfo, 7, sizeOf(KESSA_CONFIG_RESUME_DEFAULT))
DEV_SAVE(ResumeDefault, 8, sizeOf(KESSA_CONFIG_RESUME_DEFAULT))
CH_GET(GetEncodeConfigInfo, 9, sizeOf(KESSA_CONFIG_ENCODE))
CH_SAVE(SaveEncodeConfigInfo, 9, sizeOf(KESSA_CONFIG_ENCODE))
DEV_GET(GetDisplayConfigInfo, TESSARO_CMD_DISPLAY, KESSA_CONFIG_DISPLAY_PART)
DEV_SAVE(SaveDisplayConfigInfo, TESSARO_CMD_DISPLAY, sizeOf(KESSA_CONFIG_OUTPUT_MODE))
DEV_GET(GetPTZConfigInfo, 11, sizeOf(KESSA_CONFIG_PTZ))
DEV_SAVE(SavePTZConfigInfo, 11, sizeOf(KESSA_CONFIG_PTZ))
CH_GET(GetCameraParamInfo, 12, sizeOf(KESSA_CONFIG_CAMERA_PARAM))
CH_SAVE(SaveCameraParamInfo, 12, sizeOf(KESSA_CONFIG_CAMERA_PARAM))
DEV_GET(GetAbnormalAlarmConfigInfo, 13, sizeOf(KESSA_CONFIG_ABNORMAL_ALARM))
DEV_SAVE(SaveAbnormalAlarmConfigInfo, 13, sizeOf(KESSA_CONFIG_ABNORMAL_ALARM))
CH_GET(GetMotionAlarmConfigInfo, 14, sizeOf(KESSA_CONFIG_MOTION_ALARM))
CH_SAVE(SaveMotionAlarmConfigInfo, 14, sizeOf(KESSA_CONFIG_MOTION_ALARM))
CH_GET(GetShelterAlarmConfigInfo, 15, sizeOf(KESSA_CONFIG_SHELTER_ALARM))
CH_SAVE(SaveShelterAlarmConfigInfo, 15, sizeOf(KESSA_CONFIG_SHELTER_ALARM))
CH_GET(GetVideoLossAlarmConfigInfo, 16, sizeOf(KESSA_CONFIG_VIDEO_LOSS_ALARM))
CH_SAVE(SaveVideoLossAlarmConfigInfo, 16, sizeOf(KESSA_CONFIG_VIDEO_LOSS_ALARM))
CH_GET(GetAlarmOutConfigInfo, 18, sizeOf(KESSA_CONFIG_ALARM_OUT))
CH_SAVE(SaveAlarmOutConfigInfo, 18, sizeOf(KESSA_CONFIG_ALARM_OUT))
DEV_SAVE(AddUserInfo, 40, sizeOf(KESSA_CONFIG_ADD_USER))
DEV_SAVE(DeleteUserInfo, 41, sizeOf(KESSA_CONFIG_ADD_USER))
DEV_SAVE(AddGroupInfo, 42, sizeOf(KESSA_CONFIG_ADD_GROUP))
DEV_SAVE(DeleteGroupInfo, 43, sizeOf(KESSA_CONFIG_ADD_GROUP))
DEV_SAVE(ModifyUserInfo, 44, sizeOf(KESSA_CONFIG_MODIFY_USER))
DEV_SAVE(ModifyGroupInfo, 45, sizeOf(KESSA_CONFIG_MODIFY_GROUP))
DEV_GET(GetUserManagerConfigInfo, 47, sizeOf(KESSA_CONFIG_USER_MANAGE))
DEV_GET(GetDigChannelInfo, 48, sizeOf(KESSA_CONFIG_DIGITAL_CHANNEL))
DEV_SAVE(SaveDigChannelInfo, 48, sizeOf(KESSA_CONFIG_DIGITAL_CHANNEL))
DEV_GET(GetDigRemoteChannelInfo, 49, sizeOf(KESSA_CONFIG_DIGITAL_REMOTE_CHANNEL))
DEV_SAVE(ModifyDeviceCommNetInfo, 50, sizeOf(KESSA_CONFIG_REMOTE_DEVICE_NET))
DEV_GET(GetUartConfigInfo, 60, sizeOf(KESSA_CONFIG_UART))
DEV_SAVE(SaveUartConfigInfo, 60, sizeOf(KESSA_CONFIG_UART))
DEV_GET(GetAutoMaintainConfigInfo, TESSARO_CMD_AUTO_MAINTAIN, KESSA_CONFIG_AUTO_MAINTAIN_PART)
DEV_SAVE(SaveAutoMaintainConfigInfo, TESSARO_CMD_AUTO_MAINTAIN, sizeOf(KESSA_CONFIG_AUTO_MAINTAIN))
DEV_GET(GetUpgradeConfigInfo, 62, (sizeOf(KESSA_CONFIG_AUTO_MAINTAIN) - KESSA_CONFIG_AUTO_MAINTAIN_PART))
DEV_GET(GetExportConfigInfo, 63, sizeOf(KESSA_CONFIG_IMPORT_EXPORT))
DEV_SAVE(SaveImportConfigInfo, 64, sizeOf(KESSA_CONFIG_IMPORT_EXPORT))
DEV_GET(GetDecorderChannelState, 65, sizeOf(KESSA_CONFIG_DIGITAL_CHANNEL_STATUS))
DEV_GET(GetChannelModeConfigInfo, 66, sizeOf(KESSA_CONFIG_CHANNEL_MODE))
DEV_SAVE(SaveChannelModeConfigInfo, 66, sizeOf(KESSA_CONFIG_CHANNEL_MODE))
DEV_GET(GetChannelName, 67, KESSA_CONFIG_CHANNEL_NAMES_SIZE)

int32_t Tessaro_GetNetServiceConfigInfo(char* r, int32_t service, int32_t id)
{
    // An unknown service ends here with TESSARO_ERR_PARAM, before the Simulator sees the call. A
    // known one is added to the base command, so service 3 is sent as 1003.
    const int32_t size = Tessaro_NetServiceSize(service);
    return size ? get("Tessaro_GetNetServiceConfigInfo", TESSARO_CMD_NET_SERVICE + service, -1, r, size, id)
                : TESSARO_ERR_PARAM;
}

int32_t Tessaro_SaveNetServiceConfigInfo(char* r, int32_t service, int32_t id)
{
    const int32_t size = Tessaro_NetServiceSize(service);
    return size ? save("Tessaro_SaveNetServiceConfigInfo", TESSARO_CMD_NET_SERVICE + service, -1, r, size, id)
                : TESSARO_ERR_PARAM;
}

// Alarm-input kinds keep blocks of their own.
int32_t Tessaro_GetAlarmInConfigInfo(char* r, int32_t ch, int32_t kind, int32_t id)
{
    // The kind selects the command and the channel selects the input: kind 0 is sent as 1700, kind
    // 1 as 1701. The kind is not range-checked here.
    return get("Tessaro_GetAlarmInConfigInfo", 1700 + kind, ch, r, sizeOf(KESSA_CONFIG_ALARM_IN), id);
}

int32_t Tessaro_SaveAlarmInConfigInfo(char* r, int32_t ch, int32_t kind, int32_t id)
{
    return save("Tessaro_SaveAlarmInConfigInfo", 1700 + kind, ch, r, sizeOf(KESSA_CONFIG_ALARM_IN), id);
}

int32_t Tessaro_ModifyPassword(int32_t w0, int32_t w1, int32_t w2, int32_t w3, int32_t w4, int32_t w5, int32_t w6,
                               int32_t w7, int32_t w8, int32_t w9, int32_t w10, int32_t w11, int32_t w12, int32_t w13,
                               int32_t w14, int32_t w15, int32_t w16, int32_t w17, int32_t w18, int32_t w19,
                               int32_t w20, int32_t w21, int32_t w22, int32_t w23, int32_t id)
{
    // Puts the words back into one 96-byte record in argument order. The array lives on the stack,
    // so the save callback must be done with it when it returns, and the table's password record
    // size must not exceed 96 bytes.
    int32_t words[24] = {w0,  w1,  w2,  w3,  w4,  w5,  w6,  w7,  w8,  w9,  w10, w11,
                         w12, w13, w14, w15, w16, w17, w18, w19, w20, w21, w22, w23};
    return save("Tessaro_ModifyPassword", 46, -1, reinterpret_cast<char*>(words), sizeOf(KESSA_CONFIG_MODIFY_PASSWORD), id);
}

int32_t Tessaro_SearchLocalDeviceList(char* r, int32_t flag, int32_t id)
{
    // The flag changes only the record size; command and channel stay the same. The caller's
    // buffer must match the flag it passes.
    return get("Tessaro_SearchLocalDeviceList", 68, -1, r,
               flag == -1 ? KESSA_CONFIG_SEARCH_LOCAL_SIZE : sizeOf(KESSA_CONFIG_REMOTE_DEVICE_SEARCH), id);
}

int32_t Tessaro_SearchDeviceList(char* list, int32_t protocol, int32_t id)
{
    // The recorder learns the search protocol from the command word.
    return get("Tessaro_SearchDeviceList", KESSA_DIGIT_SEARCH_COMMAND + protocol, -1, list,
               sizeOf(KESSA_CONFIG_REMOTE_DEVICE_SEARCH), id);
}

namespace {
// Pixel counts of the capture sizes the rates are reckoned from (PAL).
int64_t pixelsOf(int32_t size)
{
    // Indexed directly by iResolution, so the order of the entries matters. A value outside 0-25
    // is counted as entry 0.
    static const int64_t table[26] = {405504,  202752,  202752,  101376,  25344,   307200,  76800,
                                      230400,  20480,   46080,   534528,  921600,  1228800, 1920000,
                                      2073600, 2304000, 2635776, 3145728, 5271552, 1019520, 3939840,
                                      6291456, 7990272, 12000000, 8847360, 460800};
    return size >= 0 && size < 26 ? table[size] : 405504;
}

// The stream's format where the encode page edits it: the analog record, or
// the digital grid's record of the channel.
SDK_VIDEO_FORMAT formatIn(const char* record, int32_t channel, int32_t stream)
{
    // memcpy reads the int without requiring the char buffer to be aligned.
    auto word = [record](size_t at) {
        int32_t v = 0;
        std::memcpy(&v, record + at, 4);
        return v;
    };
    SDK_VIDEO_FORMAT f{};
    const int32_t analog = word(KESSA_ENCODE_ANALOG_COUNT_AT);
    const size_t streamOffset = size_t(stream == 0 ? 0 : KESSA_ENCODE_EXTRA_STREAM) * sizeof(ENCODE_STREAM_FORMAT);
    size_t at = 0;
    // The digital grid is used only for channels past the analog count, when the int at byte 20 is
    // nonzero and the row index stays below 64. Other channels fall through to the analog table,
    // which is limited by its capacity and not by the analog count.
    if (channel >= analog && word(20) != 0 && channel - analog < 64) {
        // Rows are KESSA_ENCODE_DIGITAL_ROW bytes apart and columns one channel record apart, so
        // this is the cell with row and column both equal to the channel. With 4 analog inputs and
        // channel 6 it is row 6, column 6. If its enable byte is 1 the format is read from row 2,
        // column 6, otherwise from row 2, column 0.
        const size_t own = KESSA_ENCODE_DIGITAL_AT + size_t(channel) * (KESSA_ENCODE_DIGITAL_ROW + sizeof(ENCODE_CHANNEL_RECORD));
        const bool column = channel < 64 && uint8_t(record[channel < 64 ? own + offsetof(ENCODE_STREAM_FORMAT, videoEnable) : 0]) == 1;
        at = KESSA_ENCODE_DIGITAL_AT + size_t(channel - analog) * KESSA_ENCODE_DIGITAL_ROW +
             (column ? size_t(channel) * sizeof(ENCODE_CHANNEL_RECORD) : 0);
    } else if (channel >= 0 && channel < KESSA_ENCODE_MAX_ANALOG) {
        at = KESSA_ENCODE_ANALOG_AT + size_t(channel) * sizeof(ENCODE_CHANNEL_RECORD);
    } else {
        // No record fits the channel, so the format stays all zero. rateOf then reckons with size
        // 0 and 25 frames per second instead of failing.
        return f;
    }
    // Copies the first 28 bytes of the stream's entry, so ENCODE_STREAM_FORMAT must begin with the
    // fields of SDK_VIDEO_FORMAT in the same order.
    std::memcpy(&f, record + at + streamOffset, sizeof f);
    return f;
}

// Six bit rates that grow with the picture size and the frame rate (the
// extra stream's lower) in ints 0-5, int 6 set; the suggestion is returned.
int32_t rateOf(const SDK_VIDEO_FORMAT& f, int32_t stream, char* rate)
{
    int32_t words[TESSARO_SIZE_RATE / 4];
    // Loads the caller's whole record first so that ints 7 to 31 are written back unchanged.
    std::memcpy(words, rate, sizeof words);
    const int32_t fps = f.nFPS > 0 ? f.nFPS : 25;
    // The product is 64-bit because pixels times frame rate can exceed 32 bits. Size 0 at 25
    // frames gives 405504 * 25 / 5000 = 2027 for the main stream and 1448 for the extra one; very
    // small pictures are raised to 64.
    const int64_t base = std::max<int64_t>(64, pixelsOf(f.iResolution) * fps / (stream == 0 ? 5000 : 7000));
    const int tenths[6] = {3, 5, 7, 10, 15, 20};
    // Each step is a number of tenths of the base, rounded down to a multiple of 32. A base of
    // 2027 gives 608, 992, 1408, 2016, 3040 and 4032, and the suggestion returned below is 2016.
    for (int i = 0; i < 6; ++i)
        words[i] = int32_t(base * tenths[i] / 10 / 32 * 32);
    words[6] = 1;
    std::memcpy(rate, words, sizeof words);
    return int32_t(base / 32 * 32);
}
} // namespace

// Works on the caller's encode record alone, so the device id needs no registration; it is passed
// only to the Simulator. The record must be large enough for the channel's offset, since no length
// is given to check against.
int32_t Tessaro_GetCodeStreamValue(char* encodeRecord, int32_t channel, int32_t stream, char* rate, int32_t id)
{
    const devsim::Gate g =
        devsim::Simulator::instance().enter("Tessaro_GetCodeStreamValue", devsim::args(channel, stream, id));
    if (g.error)
        return g.error;
    if (!encodeRecord || !rate || stream < 0 || stream > 1)
        return TESSARO_ERR_PARAM;
    return rateOf(formatIn(encodeRecord, channel, stream), stream, rate);
}

// The format must not be null, but its fields are not read. The caller has to store the new frame
// rate in the encode record before calling, or the rates come out for the old one.
int32_t Tessaro_FrameChange(char* encodeRecord, int32_t channel, const SDK_VIDEO_FORMAT* format, int32_t stream,
                            char* rate, int32_t id)
{
    const devsim::Gate g =
        devsim::Simulator::instance().enter("Tessaro_FrameChange", devsim::args(channel, stream, id));
    if (g.error)
        return g.error;
    if (!encodeRecord || !format || !rate || stream < 0 || stream > 1)
        return TESSARO_ERR_PARAM;
    // The rates of the new frame rate, as the record now stands.
    return rateOf(formatIn(encodeRecord, channel, stream), stream, rate);
}

} // extern "C"
