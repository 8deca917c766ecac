// The message record every request, answer and notification travels in
// inside the core, its routing envelope, the module numbers and the table
// of message types.
#ifndef KESSA_LOGIC_MSG_H
#define KESSA_LOGIC_MSG_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kessa {

// LogicMsg. The pointer word is intptr_t, so on 64-bit the record grows by
// 4 bytes and every field after it moves by 4. Senders zero the record
// before filling it (the default initialisers do that).
//
//   field        32-bit offset   64-bit offset
//   type               0               0
//   kind               4               4
//   sequenceId         8               8
//   result            12              12
//   channel           16              16
//   param1            20              20
//   param2            24              24
//   param3            28              28
//   pointer           32 (4 bytes)    32 (8 bytes)
//   flag              36 (+3 pad)     40 (+3 pad)
//   deviceId          40              44
//   param4            44              48
//   window            48              52
//   param5            52              56
//   payload           56 (516)        60 (516)
//   size             572             576
//
// LogicMsgEnvelope: the message, then sourceModule and destModule;
// 580 bytes on 32-bit, 584 on 64-bit.
struct LogicMsg {
    static constexpr int kPayloadSize = 516;

    int32_t type = 0;
    int32_t kind = 0;          // LogicMsgKind
    int32_t sequenceId = 0;    // set by the dispatcher for kind 0; answers repeat it
    int32_t result = 0;        // answers and notifications: >= 0 success, < 0 failure
    int32_t channel = 0;       // device channel or a per-type selector
    int32_t param1 = 0;
    int32_t param2 = 0;
    int32_t param3 = 0;
    intptr_t pointer = 0;      // native window handle or a caller's buffer
    uint8_t flag = 0;
    int32_t deviceId = 0;
    int32_t param4 = 0;
    int32_t window = 0;
    int32_t param5 = 0;
    char payload[kPayloadSize] = {};
};

struct LogicMsgEnvelope {
    LogicMsg msg;
    int32_t sourceModule = 0;  // LogicModule
    int32_t destModule = 0;
};

namespace detail {
constexpr size_t kPointerGrowth = sizeof(intptr_t) - 4;
constexpr size_t after32(size_t offset32) { return offset32 + kPointerGrowth; }
}

static_assert(sizeof(intptr_t) == 4 || sizeof(intptr_t) == 8, "pointer word");
static_assert(sizeof(LogicMsg) == detail::after32(572), "LogicMsg size");
static_assert(sizeof(LogicMsgEnvelope) == detail::after32(580), "LogicMsgEnvelope size");
static_assert(offsetof(LogicMsg, kind) == 4, "LogicMsg.kind");
static_assert(offsetof(LogicMsg, sequenceId) == 8, "LogicMsg.sequenceId");
static_assert(offsetof(LogicMsg, result) == 12, "LogicMsg.result");
static_assert(offsetof(LogicMsg, channel) == 16, "LogicMsg.channel");
static_assert(offsetof(LogicMsg, param1) == 20, "LogicMsg.param1");
static_assert(offsetof(LogicMsg, param2) == 24, "LogicMsg.param2");
static_assert(offsetof(LogicMsg, param3) == 28, "LogicMsg.param3");
static_assert(offsetof(LogicMsg, pointer) == 32, "LogicMsg.pointer");
static_assert(offsetof(LogicMsg, flag) == detail::after32(36), "LogicMsg.flag");
static_assert(offsetof(LogicMsg, deviceId) == detail::after32(40), "LogicMsg.deviceId");
static_assert(offsetof(LogicMsg, param4) == detail::after32(44), "LogicMsg.param4");
static_assert(offsetof(LogicMsg, window) == detail::after32(48), "LogicMsg.window");
static_assert(offsetof(LogicMsg, param5) == detail::after32(52), "LogicMsg.param5");
static_assert(offsetof(LogicMsg, payload) == detail::after32(56), "LogicMsg.payload");
static_assert(offsetof(LogicMsgEnvelope, sourceModule) == detail::after32(572), "envelope source");
static_assert(offsetof(LogicMsgEnvelope, destModule) == detail::after32(576), "envelope destination");

// Kinds.
enum LogicMsgKind : int32_t {
    LOGIC_MSG_REQUEST = 0,       // expects one answer
    LOGIC_MSG_ANSWER = 1,
    LOGIC_MSG_NOTIFICATION = 2   // expects no answer, never pending
};

// Module numbers of the envelope. 5 is not assigned; the record-plan module
// has no number.
enum LogicModule : int32_t {
    MODULE_ROUTER = 0,
    MODULE_LIVEVIEW = 1,
    MODULE_DEVICE_CONTROL = 2,
    MODULE_PLAYBACK = 3,
    MODULE_CONFIG = 4,
    MODULE_APPLICATION = 6,
    MODULE_LOGIN = 7
};

// Message types. Some numbers are both a request and a notification
// (273, 402); kind tells them apart.
enum LogicMsgType : int32_t {
    // Notifications from the modules to the application.
    LOT_Notify_DeviceStatus = 1,
    LOT_Notify_Alarm = 2,
    LOT_Notify_VideoOpened = 3,
    LOT_Notify_AlarmEvent = 5,
    LOT_Notify_DownloadProgress = 7,
    LOT_Notify_SaveDeviceInfo = 8,
    LOT_Notify_VideoClosed = 10,
    LOT_Notify_DecodeException = 14,       // dropped by the dispatcher
    LOT_Notify_ConfigGot = 16,
    LOT_Notify_ConfigSaved = 17,
    LOT_Notify_QualifiedRate = 18,
    LOT_Notify_ChannelNames = 19,
    LOT_Notify_DecoderStatus = 20,
    LOT_Notify_FishEyeEnable = 21,
    LOT_Notify_EncodeBitRate = 22,
    LOT_Notify_RebootResult = 23,
    LOT_Notify_SyncTimeResult = 24,
    LOT_Notify_PtzDone = 26,
    LOT_Notify_SoundChanged = 27,
    LOT_Notify_ColorChanged = 28,
    LOT_Notify_UpdateDeviceUpgradeProgress = 29,
    LOT_Notify_RefreshDevice = 31,
    LOT_Notify_DeviceLog = 273,
    LOT_Notify_DeviceLogState = 274,
    LOT_Notify_RecordFound = 402,

    // Requests posted by the application (kind 0 unless noted).
    LOT_Request_DeviceLost = 101,              // kind 2
    LOT_Request_CloseVideoByWnd = 152,
    LOT_Request_CloseVideoByCamera = 153,
    LOT_Request_CloseVideoByDevice = 154,
    LOT_Request_StartManualRecord = 157,       // window index in the last word
    LOT_Request_StopManualRecord = 158,
    LOT_Request_StartScheduleRecord = 159,
    LOT_Request_StopScheduleRecord = 160,
    LOT_Request_StopAllRecord = 161,
    LOT_Request_StartAlarmRecord = 162,
    LOT_Request_StopAlarmRecord = 163,
    LOT_Request_OpenVideo = 166,               // kind 2
    LOT_Request_Capture = 168,
    LOT_Request_OpenSound = 169,               // kind 2
    LOT_Request_CloseSound = 170,              // kind 2
    LOT_Request_SetColor = 171,                // kind 2; saturation in the last word, hue in sequenceId
    LOT_Request_DisplayRegion = 175,           // kind 2
    LOT_Request_SetRenderStatus = 176,         // kind 2
    LOT_Request_SetFluencyLevel = 177,         // kind 2
    LOT_Request_IsSupportOpenGL = 178,         // kind 2
    LOT_Request_CloseDeviceChannels = 179,     // kind 2, from the router for 101
    LOT_Request_LoginDevice = 202,
    LOT_Request_Relogin = 204,                 // kind 2
    LOT_Request_GetAutoAddress = 209,          // kind 2
    LOT_Request_ModifyDeviceIP = 210,          // kind 2
    LOT_Request_PtzPresetSet = 253,
    LOT_Request_PtzPresetClear = 254,
    LOT_Request_PtzPresetGoto = 255,
    LOT_Request_PtzTourAdd = 257,
    LOT_Request_PtzTourRemove = 258,
    LOT_Request_PtzTourClear = 259,
    LOT_Request_PtzMove = 260,
    LOT_Request_PtzLens = 261,
    LOT_Request_PtzTourRun = 262,
    LOT_Request_GetConfig = 263,
    LOT_Request_SetConfig = 264,
    LOT_Request_GetBitRate = 265,
    LOT_Request_GetBitRateByFrame = 266,
    LOT_Request_GetChannelName = 267,
    LOT_Request_GetDecoderStatus = 268,
    LOT_Request_Upgrade = 269,
    LOT_Request_SetFishEye = 270,
    LOT_Request_RefreshDevice = 271,
    LOT_Request_QueryDeviceLog = 273,
    LOT_Request_StartTalk = 352,
    LOT_Request_StopTalk = 353,
    LOT_Request_StopDeviceTalk = 354,          // kind 2, from the router for 101
    LOT_Request_Reboot = 355,
    LOT_Request_SyncTime = 356,
    LOT_Request_QueryRecord = 402,
    LOT_Request_PlaybackOpen = 403,
    LOT_Request_PlaybackClose = 404,
    LOT_Request_PlaybackPause = 406,
    LOT_Request_PlaybackSeek = 407,
    LOT_Request_PlaybackFast = 408,
    LOT_Request_PlaybackSlow = 409,
    LOT_Request_PlaybackNextFrame = 410,
    LOT_Request_PlaybackPrevFrame = 411,
    LOT_Request_PlaybackRegion = 412,          // kind 2
    LOT_Request_PlaybackSoundOn = 413,         // kind 2
    LOT_Request_PlaybackSoundOff = 414         // kind 2
};

// Types without a name of their own.
// Notifications that modules send without effect at the application.
constexpr int32_t LOT_Notify_Unnamed4 = 4;
constexpr int32_t LOT_Notify_Unnamed6 = 6;
constexpr int32_t LOT_Notify_Unnamed9 = 9;
constexpr int32_t LOT_Notify_Unnamed11 = 11;
constexpr int32_t LOT_Notify_Unnamed12 = 12;
constexpr int32_t LOT_Notify_Unnamed13 = 13;
// Served by the device-control handle as event (1,8); no module sends it.
constexpr int32_t LOT_Notify_Unnamed25 = 25;
// Answer types the application's handles serve although no handle posts
// them: 164 and 282 (live-view handle), 275-281 (configuration handle),
// 415 (playback handle).
constexpr int32_t LOT_Answer_Unnamed164 = 164;
constexpr int32_t LOT_Answer_Unnamed275 = 275;
constexpr int32_t LOT_Answer_Unnamed276 = 276;
constexpr int32_t LOT_Answer_Unnamed277 = 277;
constexpr int32_t LOT_Answer_Unnamed278 = 278;
constexpr int32_t LOT_Answer_Unnamed279 = 279;
constexpr int32_t LOT_Answer_Unnamed280 = 280;
constexpr int32_t LOT_Answer_Unnamed281 = 281;
constexpr int32_t LOT_Answer_Unnamed282 = 282;
constexpr int32_t LOT_Answer_Unnamed415 = 415;

// The module an application message goes to by its type: 152-199 live view,
// 202-249 login, 252-349 configuration, 352-399 device control, 402-499
// playback; every other type goes to the router itself.
constexpr int destinationModuleForType(int type)
{
    return (type >= 152 && type <= 199) ? MODULE_LIVEVIEW
         : (type >= 202 && type <= 249) ? MODULE_LOGIN
         : (type >= 252 && type <= 349) ? MODULE_CONFIG
         : (type >= 352 && type <= 399) ? MODULE_DEVICE_CONTROL
         : (type >= 402 && type <= 499) ? MODULE_PLAYBACK
         : MODULE_ROUTER;
}

// "The message's last word": the payload's last int32, which several
// requests use as one more parameter (the window index of 157, the
// saturation of 171).
constexpr size_t kLastWordOffset = LogicMsg::kPayloadSize - sizeof(int32_t);

inline int32_t lastWord(const LogicMsg& msg)
{
    int32_t value;
    std::memcpy(&value, msg.payload + kLastWordOffset, sizeof value);
    return value;
}

inline void setLastWord(LogicMsg& msg, int32_t value)
{
    std::memcpy(msg.payload + kLastWordOffset, &value, sizeof value);
}

// Copies a text into the payload at an offset, cut to fit and always
// NUL-terminated (a null text clears the field). Returns false when cut.
bool setPayloadText(LogicMsg& msg, const char* text, size_t offset = 0, size_t room = LogicMsg::kPayloadSize);

// The payload text at an offset, bounded by the payload's end.
const char* payloadText(const LogicMsg& msg, size_t offset = 0);

} // namespace kessa

#endif
