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

struct Binding {
    TessaroGetCallBack get = nullptr;
    TessaroSaveCallBack save = nullptr;
    void* context = nullptr;
};

std::mutex& mu()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

std::map<int32_t, Binding>& bindings()
{
    static auto* b = new std::map<int32_t, Binding>;
    return *b;
}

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
    const devsim::Gate g = devsim::Simulator::instance().enter(fn, devsim::args(command, channel, size, deviceId));
    if (g.error)
        return g.error;
    if (!record || size <= 0)
        return TESSARO_ERR_PARAM;
    Binding b;
    if (!binding(deviceId, &b) || !b.get)
        return TESSARO_ERR_NO_DEVICE;
    int32_t returned = 0;
    return result(b.get(command, channel, record, size, b.context, &returned));
}

int32_t save(const char* fn, int32_t command, int32_t channel, char* record, int32_t size, int32_t deviceId)
{
    const devsim::Gate g = devsim::Simulator::instance().enter(fn, devsim::args(command, channel, size, deviceId));
    if (g.error)
        return g.error;
    if (!record || size <= 0)
        return TESSARO_ERR_PARAM;
    Binding b;
    if (!binding(deviceId, &b) || !b.save)
        return TESSARO_ERR_NO_DEVICE;
    return result(b.save(command, channel, record, size, b.context));
}

struct Service {
    int32_t number, size;
};
// Net services and the smaller of their get and save sizes.
const Service kServices[] = {
    {0, 516}, {1001, 324}, {2, 1680}, {3, 716}, {1006, 716}, {5, 216}, {6, 212}, {8, 1720}, {9, 464}, {10, 208},
    {11, 16}, {12, 472}, {13, 420}, {14, 1380}, {19, 412}, {20, 56}, {21, 140}, {22, 264}, {23, 144}, {24, 140},
    {25, 84}, {26, 212}, {28, 9064}, {29, 232}, {1005, 4}, {32, 228}, {35, 392}, {45, 168}, {-1004, 2104},
};

} // namespace

extern "C" {

int32_t Tessaro_NetServiceSize(int32_t service)
{
    for (const Service& s : kServices)
        if (s.number == service)
            return s.size;
    return 0;
}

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
    return bindings().erase(deviceId) ? 1 : TESSARO_ERR_NO_DEVICE;
}

#define DEV_GET(name, cmd, size) \
    int32_t Tessaro_##name(char* r, int32_t id) { return get("Tessaro_" #name, cmd, -1, r, size, id); }
#define DEV_SAVE(name, cmd, size) \
    int32_t Tessaro_##name(char* r, int32_t id) { return save("Tessaro_" #name, cmd, -1, r, size, id); }
#define CH_GET(name, cmd, size) \
    int32_t Tessaro_##name(char* r, int32_t ch, int32_t id) { return get("Tessaro_" #name, cmd, ch, r, size, id); }
#define CH_SAVE(name, cmd, size) \
    int32_t Tessaro_##name(char* r, int32_t ch, int32_t id) { return save("Tessaro_" #name, cmd, ch, r, size, id); }

DEV_GET(GetSystemFunction, TESSARO_CMD_SYSTEM_FUNCTION, TESSARO_SIZE_SYSTEM_FUNCTION)
DEV_GET(GetSystemVirsionInfo, 1, TESSARO_SIZE_VERSION)
DEV_GET(GetNetCommonConfigInfo, 2, TESSARO_SIZE_NET_COMMON)
DEV_SAVE(SaveNetCommonConfigInfo, 2, TESSARO_SIZE_NET_COMMON)
DEV_GET(SearchWifiDevices, 3, TESSARO_SIZE_WIFI_SEARCH)
DEV_GET(GetDiskInfo, 28, TESSARO_SIZE_DISK)
DEV_SAVE(SetDiskCtlInfo, TESSARO_CMD_DISK_CONTROL, TESSARO_SIZE_DISK)
CH_GET(GetRecordConfigInfo, 4, TESSARO_SIZE_RECORD)
CH_SAVE(SaveRecordConfigInfo, 4, TESSARO_SIZE_RECORD)
CH_GET(GetSnapshotConfigInfo, 5, TESSARO_SIZE_SNAPSHOT)
CH_SAVE(SaveSnapshotConfigInfo, 5, TESSARO_SIZE_SNAPSHOT)
DEV_GET(GetGeneralConfigInfo, 6, TESSARO_SIZE_GENERAL)
DEV_SAVE(SaveGeneralConfigInfo, 6, TESSARO_SIZE_GENERAL)
DEV_GET(GetDefaultSetInfo, 7, TESSARO_SIZE_DEFAULT_SET)
DEV_SAVE(ResumeDefault, 8, TESSARO_SIZE_DEFAULT_SET)
CH_GET(GetEncodeConfigInfo, 9, TESSARO_SIZE_ENCODE)
CH_SAVE(SaveEncodeConfigInfo, 9, TESSARO_SIZE_ENCODE)
DEV_GET(GetDisplayConfigInfo, 10, TESSARO_SIZE_DISPLAY)
DEV_SAVE(SaveDisplayConfigInfo, 10, TESSARO_SIZE_DISPLAY)
DEV_GET(GetPTZConfigInfo, 11, TESSARO_SIZE_PTZ)
DEV_SAVE(SavePTZConfigInfo, 11, TESSARO_SIZE_PTZ)
CH_GET(GetCameraParamInfo, 12, TESSARO_SIZE_CAMERA_PARAM)
CH_SAVE(SaveCameraParamInfo, 12, TESSARO_SIZE_CAMERA_PARAM)
DEV_GET(GetAbnormalAlarmConfigInfo, 13, TESSARO_SIZE_ABNORMAL_ALARM)
DEV_SAVE(SaveAbnormalAlarmConfigInfo, 13, TESSARO_SIZE_ABNORMAL_ALARM)
CH_GET(GetMotionAlarmConfigInfo, 14, TESSARO_SIZE_MOTION_ALARM)
CH_SAVE(SaveMotionAlarmConfigInfo, 14, TESSARO_SIZE_MOTION_ALARM)
CH_GET(GetShelterAlarmConfigInfo, 15, TESSARO_SIZE_SHELTER_ALARM)
CH_SAVE(SaveShelterAlarmConfigInfo, 15, TESSARO_SIZE_SHELTER_ALARM)
CH_GET(GetVideoLossAlarmConfigInfo, 16, TESSARO_SIZE_VIDEO_LOSS_ALARM)
CH_SAVE(SaveVideoLossAlarmConfigInfo, 16, TESSARO_SIZE_VIDEO_LOSS_ALARM)
CH_GET(GetAlarmOutConfigInfo, 18, TESSARO_SIZE_ALARM_OUT)
CH_SAVE(SaveAlarmOutConfigInfo, 18, TESSARO_SIZE_ALARM_OUT)
DEV_SAVE(AddUserInfo, 40, TESSARO_SIZE_USER)
DEV_SAVE(DeleteUserInfo, 41, TESSARO_SIZE_USER)
DEV_SAVE(AddGroupInfo, 42, TESSARO_SIZE_GROUP)
DEV_SAVE(DeleteGroupInfo, 43, TESSARO_SIZE_GROUP)
DEV_SAVE(ModifyUserInfo, 44, TESSARO_SIZE_MODIFY_USER)
DEV_SAVE(ModifyGroupInfo, 45, TESSARO_SIZE_MODIFY_GROUP)
DEV_GET(GetUserManagerConfigInfo, 47, TESSARO_SIZE_USER_MANAGER)
DEV_GET(GetDigChannelInfo, 48, TESSARO_SIZE_DIG_CHANNEL)
DEV_SAVE(SaveDigChannelInfo, 48, TESSARO_SIZE_DIG_CHANNEL)
DEV_GET(GetDigRemoteChannelInfo, 49, TESSARO_SIZE_DIG_REMOTE)
DEV_SAVE(ModifyDeviceCommNetInfo, 50, TESSARO_SIZE_COMM_NET)
DEV_GET(GetUartConfigInfo, 60, TESSARO_SIZE_UART_GET)
DEV_SAVE(SaveUartConfigInfo, 60, TESSARO_SIZE_UART_SAVE)
DEV_GET(GetAutoMaintainConfigInfo, 61, TESSARO_SIZE_AUTO_MAINTAIN)
DEV_GET(GetUpgradeConfigInfo, 62, TESSARO_SIZE_UPGRADE_CONFIG)
DEV_GET(GetExportConfigInfo, 63, TESSARO_SIZE_EXPORT)
DEV_SAVE(SaveImportConfigInfo, 64, TESSARO_SIZE_EXPORT)
DEV_GET(GetDecorderChannelState, 65, TESSARO_SIZE_DECODER_STATE)
DEV_GET(GetChannelModeConfigInfo, 66, TESSARO_SIZE_CHANNEL_MODE)
DEV_SAVE(SaveChannelModeConfigInfo, 66, TESSARO_SIZE_CHANNEL_MODE)
DEV_GET(GetChannelName, 67, TESSARO_SIZE_CHANNEL_NAME)

int32_t Tessaro_GetNetServiceConfigInfo(char* r, int32_t service, int32_t id)
{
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
    return get("Tessaro_GetAlarmInConfigInfo", 1700 + kind, ch, r, TESSARO_SIZE_ALARM_IN, id);
}

int32_t Tessaro_SaveAlarmInConfigInfo(char* r, int32_t ch, int32_t kind, int32_t id)
{
    return save("Tessaro_SaveAlarmInConfigInfo", 1700 + kind, ch, r, TESSARO_SIZE_ALARM_IN, id);
}

int32_t Tessaro_ModifyPassword(int32_t w0, int32_t w1, int32_t w2, int32_t w3, int32_t w4, int32_t w5, int32_t w6,
                               int32_t w7, int32_t w8, int32_t w9, int32_t w10, int32_t w11, int32_t w12, int32_t w13,
                               int32_t w14, int32_t w15, int32_t w16, int32_t w17, int32_t w18, int32_t w19,
                               int32_t w20, int32_t w21, int32_t w22, int32_t w23, int32_t id)
{
    int32_t words[24] = {w0,  w1,  w2,  w3,  w4,  w5,  w6,  w7,  w8,  w9,  w10, w11,
                         w12, w13, w14, w15, w16, w17, w18, w19, w20, w21, w22, w23};
    return save("Tessaro_ModifyPassword", 46, -1, reinterpret_cast<char*>(words), TESSARO_SIZE_PASSWORD, id);
}

int32_t Tessaro_SearchLocalDeviceList(char* r, int32_t flag, int32_t id)
{
    return get("Tessaro_SearchLocalDeviceList", 68, flag == -1 ? -1 : flag, r, TESSARO_SIZE_DEVICE_LIST, id);
}

int32_t Tessaro_SearchDeviceList(char* list, int32_t protocol, int32_t id)
{
    (void)protocol;
    return get("Tessaro_SearchDeviceList", 69, -1, list, TESSARO_SIZE_DEVICE_LIST, id);
}

namespace {
int32_t rateOf(const SDK_VIDEO_FORMAT* f, int32_t stream, char* rate)
{
    int32_t words[TESSARO_SIZE_RATE / 4];
    std::memcpy(words, rate, sizeof words);
    const int32_t fps = f && f->nFPS > 0 ? f->nFPS : 25;
    const int32_t base = stream == 0 ? 2048 : 512;
    words[0] = f && f->nBitRate > 0 ? f->nBitRate : base * fps / 25;
    words[1] = fps;
    std::memcpy(rate, words, sizeof words);
    return 1;
}
} // namespace

int32_t Tessaro_GetCodeStreamValue(char* encodeRecord, int32_t channel, int32_t stream, char* rate, int32_t id)
{
    const devsim::Gate g =
        devsim::Simulator::instance().enter("Tessaro_GetCodeStreamValue", devsim::args(channel, stream, id));
    if (g.error)
        return g.error;
    if (!encodeRecord || !rate || stream < 0 || stream > 1)
        return TESSARO_ERR_PARAM;
    return rateOf(nullptr, stream, rate);
}

int32_t Tessaro_FrameChange(char* encodeRecord, int32_t channel, const SDK_VIDEO_FORMAT* format, int32_t stream,
                            char* rate, int32_t id)
{
    const devsim::Gate g =
        devsim::Simulator::instance().enter("Tessaro_FrameChange", devsim::args(channel, stream, id));
    if (g.error)
        return g.error;
    if (!encodeRecord || !format || !rate || stream < 0 || stream > 1)
        return TESSARO_ERR_PARAM;
    return rateOf(format, stream, rate);
}

} // extern "C"
