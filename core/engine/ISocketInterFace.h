// The connection of one device family. One object per family lives in the
// process (CreateVendorConnection); every module, session and SDK thread
// shares it, and per-device state stays in the SDKs under the login handles.
//
// Handles are 32-bit and valid when above 0. "Code" results are client
// result codes from ConvertSdkError.
#pragma once

#include "KessaDeviceRecords.h"
#include "KessaRecordFileRecords.h"

#include <condition_variable>
#include <mutex>

#include <cstdint>
#include <map>
#include <memory>

struct RecordFileEntry;

namespace kessa {

// Live data of a stream: (real-play handle, data type, data, length, user).
using RealDataCallBack = void (*)(int32_t realHandle, int32_t dataType, uint8_t* buffer, int32_t length,
                                  void* user);
// Playback data: the same, with a result the SDK reads.
using PlayDataCallBack = int32_t (*)(int32_t playHandle, int32_t dataType, uint8_t* buffer, int32_t length,
                                     void* user);
// A device message (alarm): (login handle, alarm kind, data, length, user).
using DeviceMessageCallBack = void (*)(int32_t loginHandle, int32_t alarmKind, const char* buffer, int32_t length,
                                       void* user);
// A lost connection: (0, login handle, user).
using DisConnectCallBack = void (*)(int32_t reserved, int32_t loginHandle, void* user);
// Playback or download progress: (handle, total, done, user); done -1 at the end.
using PlayPositionCallBack = void (*)(int32_t handle, int32_t total, int32_t done, void* user);
// Device audio of a talk: (talk handle, data, length, data type, user).
using TalkDataCallBack = void (*)(int32_t talkHandle, char* buffer, int32_t length, int32_t type, void* user);
// One page of a record query: (login handle, items, count, user); count 0
// none found, negative a failed query. The items live only during the call.
using RecordQueryCallBack = void (*)(int32_t loginHandle, const RecordFileItem* items, int32_t count, void* user);
// RegisterCallBack takes either kind through this type.
using GenericCallBack = void (*)();

enum RegisterCallBackKind { CALLBACK_DEVICE_MESSAGE = 0, CALLBACK_DISCONNECT = 1 };

// The parameters of a PTZ command.
struct PtzParam {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    uint8_t stop = 0;
};

// Device-log buffer every QueryDeviceLog fills.
constexpr int kDeviceLogBufferSize = 20484;

class ISocketInterFace
{
public:
    ISocketInterFace() = default;
    ISocketInterFace(const ISocketInterFace&) = delete;
    ISocketInterFace& operator=(const ISocketInterFace&) = delete;

    // 0
    virtual ~ISocketInterFace() = default;
    // 1: login handle > 0; else 0 or a negative code. out->LoginResult holds
    // 1 or the code; on success the channel, alarm and type fields and the
    // serial are filled.
    virtual int32_t ConnectDevice(Kessa_DeviceInfo device, Kessa_DeviceInfo* out) = 0;
    // 2
    virtual int32_t DisconnectDevice(int32_t loginHandle) = 0;
    // 3: real-play handle > 0, registered in the stream table first.
    virtual int32_t ConnectChanel(int32_t loginHandle, int32_t channel, int32_t stream, uintptr_t window,
                                  RealDataCallBack callback, void* user) = 0;
    // 4: no data reaches the caller after it returns.
    virtual int32_t DisconnectChanel(int32_t realHandle, int32_t loginHandle, int32_t channel) = 0;
    // 5, 6: raw flag returns the SDK result unchanged, else a code.
    virtual int32_t GetDevConfig(int32_t loginHandle, int32_t deviceId, int32_t command, int32_t channel,
                                 char* buffer, int32_t length, int32_t* returned, bool raw) = 0;
    virtual int32_t SetDevConfig(int32_t loginHandle, int32_t deviceId, int32_t command, int32_t channel,
                                 const char* buffer, int32_t length, bool raw) = 0;
    // 7
    virtual int32_t Reserved7(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
    // 8
    virtual int32_t MakeKeyFrame(int32_t loginHandle, int32_t channel, int32_t stream) = 0;
    // 9
    virtual int32_t PTZControl(int32_t loginHandle, int32_t command, int32_t channel, const PtzParam& param,
                               int32_t, int32_t, int32_t) = 0;
    // 10-12
    virtual int32_t StartVoiceTalk(int32_t loginHandle, int32_t, TalkDataCallBack callback, void* user) = 0;
    virtual int32_t StopVoiceTalk(int32_t talkHandle, int32_t) = 0;
    virtual int32_t SendVoiceData(int32_t talkHandle, const char* data, int32_t length) = 0;
    // 13: 0 when started; the callback reports each page.
    virtual int32_t QueryRecordFile(RecordQueryCondition condition, RecordQueryCallBack callback, void* user) = 0;
    // 14-17
    virtual int32_t PlaybackByRecordFile(int32_t loginHandle, int32_t channel, const RecordFileEntry* entry,
                                         PlayPositionCallBack position, PlayDataCallBack data, void* user,
                                         int32_t) = 0;
    // The saved file's name is written into savedName (savedNameSize bytes,
    // always terminated, cut to fit) when it is given.
    virtual int32_t DownLoadByTime(int32_t loginHandle, int32_t channel, int32_t begin, int32_t end,
                                   char* savedName, size_t savedNameSize, const char* folder,
                                   PlayPositionCallBack position, int32_t, void* user);
    virtual int32_t DownLoadByRecordFile(int32_t loginHandle, int32_t, const RecordFileEntry* entry,
                                         const char* path, PlayPositionCallBack position, void* user) = 0;
    virtual int32_t PlaybackByTime(int32_t loginHandle, int32_t channel, int32_t begin, int32_t end,
                                   PlayPositionCallBack position, PlayDataCallBack data, void* user, int32_t) = 0;
    // 18-23
    virtual int32_t PausePlayback(int32_t handle, int32_t, int32_t, bool pause) = 0;
    virtual int32_t StopPlayback(int32_t handle, int32_t, int32_t) = 0;
    virtual int32_t StopDownLoad(int32_t handle, int32_t, int32_t) = 0;
    virtual int32_t SeekPlayback(int32_t handle, int32_t position, int32_t, int32_t, int32_t) = 0;
    virtual int32_t SlowPlayback(int32_t handle, int32_t, int32_t step);
    virtual int32_t FastPlayback(int32_t handle, int32_t, int32_t step);
    // 24, 25: at most capacity records are written and counted.
    virtual bool SearchDevice(Kessa_LanDeviceInfo* devices, int32_t capacity, int32_t* count, int32_t timeoutMs) = 0;
    virtual bool SearchDevice_V2(Kessa_LanDeviceInfo* devices, int32_t capacity, int32_t* count,
                                 int32_t timeoutMs, int32_t mode);
    // 26-31
    virtual int32_t SycDeviceTime(int32_t loginHandle) = 0;
    virtual int32_t ModifyDeviceIP(Kessa_ModifyIPInfo* info) = 0;
    virtual int32_t ListenAlarm(int32_t loginHandle, bool start) = 0;
    virtual int32_t QueryDeviceLog(int32_t loginHandle, const void* query, char* buffer, int32_t, int32_t) = 0;
    virtual int32_t RebootDevice(int32_t loginHandle) = 0;
    virtual int32_t RegisterCallBack(int32_t kind, GenericCallBack callback, void* user) = 0;

    // Stream table: which caller gets the data of a real-play handle.
    int SetStreamCallback(int32_t handle, RealDataCallBack callback, void* user);
    int GetStreamCallback(int32_t handle, RealDataCallBack* callback, void** user);
    // Returns once no delivery of the entry is running any more (except one
    // on the calling thread itself): the caller may then free its user data.
    int RemoveStream(int32_t handle);

    // The static data callbacks' lookup: hands the data to the registered
    // caller, or drops it.
    void DeliverStreamData(int32_t handle, int32_t dataType, uint8_t* buffer, int32_t length);

private:
    struct StreamEntry {
        RealDataCallBack callback = nullptr;
        void* user = nullptr;
        int inFlight = 0;  // deliveries running, under m_streamMutex
    };
    std::map<int32_t, std::shared_ptr<StreamEntry>> m_streams;
    std::mutex m_streamMutex;
    std::condition_variable m_streamIdle;
};

// The connection of a vendor type's family, made on first use; null for
// vendor types without one. The device type is not used.
ISocketInterFace* CreateVendorConnection(int deviceType, int vendorType);
// Deletes the family's object (vendor types 0/8/9, 1, 2 and 3).
void ReleaseVendorConnection(int deviceType, int vendorType);
// Tests: every vendor type gets this connection in place of its family's
// object until it is set back to null. The caller owns it; releasing
// leaves it alone.
void OverrideVendorConnection(ISocketInterFace* connection);

// The serial under which a device without one is found in the cloud,
// derived from its MAC text. out holds 64 bytes.
void DeriveSerialFromMac(const char* mac, char* out, size_t outSize);

// Copies a NUL-terminated text (null: empty) into a fixed field, cut to fit
// without splitting a character.
void CopyField(char* field, size_t fieldSize, const char* text);

// True for a dotted IPv4 address text.
bool IsDottedIPv4(const char* text);
// The first IPv4 address of a host name, dotted; a dotted address resolves
// to itself. False when the name does not resolve.
bool ResolveIPv4(const char* host, char* out, size_t outSize);

// The client code of a failed login: the SDK error converted for its
// family, and -1 where the conversion would read as success or "unknown".
int32_t LoginFailureCode(int32_t sdkError, int family);

} // namespace kessa
