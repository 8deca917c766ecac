// What the connections of the other makers' families (ONVIF, HCNetSDK,
// dhnetsdk) share: the answers of the operations a family does not offer,
// the callback registration, and the reading of a device record's login texts.
#pragma once

#include "engine/ISocketInterFace.h"

#include <atomic>
#include <mutex>
#include <string>

namespace kessa {

class CVendorConnectBase : public ISocketInterFace
{
public:
    // Operations a family does not offer answer at once: -25 (not
    // supported), 0 or false, as each family's table has it; the families
    // override what they offer.
    int32_t GetDevConfig(int32_t loginHandle, int32_t deviceId, int32_t command, int32_t channel, char* buffer,
                         int32_t length, int32_t* returned, bool raw) override;
    int32_t SetDevConfig(int32_t loginHandle, int32_t deviceId, int32_t command, int32_t channel,
                         const char* buffer, int32_t length, bool raw) override;
    int32_t PTZControl(int32_t loginHandle, int32_t command, int32_t channel, const PtzParam& param, int32_t,
                       int32_t, int32_t) override;
    int32_t StartVoiceTalk(int32_t loginHandle, int32_t, TalkDataCallBack callback, void* user) override;
    int32_t StopVoiceTalk(int32_t talkHandle, int32_t) override;
    int32_t SendVoiceData(int32_t talkHandle, const char* data, int32_t length) override;
    int32_t QueryRecordFile(RecordQueryCondition condition, RecordQueryCallBack callback, void* user) override;
    int32_t PlaybackByRecordFile(int32_t loginHandle, int32_t channel, const RecordFileEntry* entry,
                                 PlayPositionCallBack position, PlayDataCallBack data, void* user,
                                 int32_t) override;
    int32_t DownLoadByRecordFile(int32_t loginHandle, int32_t, const RecordFileEntry* entry, const char* path,
                                 PlayPositionCallBack position, void* user) override;
    int32_t PlaybackByTime(int32_t loginHandle, int32_t channel, int32_t begin, int32_t end,
                           PlayPositionCallBack position, PlayDataCallBack data, void* user, int32_t) override;
    int32_t PausePlayback(int32_t handle, int32_t, int32_t, bool pause) override;
    int32_t StopPlayback(int32_t handle, int32_t, int32_t) override;
    int32_t StopDownLoad(int32_t handle, int32_t, int32_t) override;
    int32_t SeekPlayback(int32_t handle, int32_t position, int32_t, int32_t, int32_t) override;
    bool SearchDevice(Kessa_LanDeviceInfo* devices, int32_t capacity, int32_t* count, int32_t timeoutMs) override;
    int32_t SycDeviceTime(int32_t loginHandle) override;
    int32_t ModifyDeviceIP(Kessa_ModifyIPInfo* info) override;
    int32_t ListenAlarm(int32_t loginHandle, bool start) override;
    int32_t QueryDeviceLog(int32_t loginHandle, const void* query, char* buffer, int32_t, int32_t) override;
    // Kind 0 stores the message callback (kept, never called: these SDKs
    // deliver no alarms), kind 1 the disconnect callback.
    int32_t RegisterCallBack(int32_t kind, GenericCallBack callback, void* user) override;

protected:
    // Calls the registered disconnect callback (0, login handle, user);
    // once a registration is cleared nobody is called back.
    void ReportDisconnect(int32_t loginHandle);

    // The login texts of a device record, each cut at its field.
    struct LoginTexts {
        std::string address, user, password;
    };
    static LoginTexts TextsOf(const Kessa_DeviceInfo& device);
    // Resolves texts.address to a dotted address; false when it does not
    // resolve, and then the out record holds -5 (nothing answers there).
    static bool ResolveAddress(LoginTexts* texts, Kessa_DeviceInfo* out);
    // A serial reported by the SDK replaces the record's when not empty.
    static void TakeSerial(Kessa_DeviceInfo* out, const char* serial, size_t size);

private:
    std::mutex m_messageMutex;
    std::atomic<DeviceMessageCallBack> m_messageCallback{nullptr};
    std::atomic<void*> m_messageUser{nullptr};
    std::mutex m_disconnectMutex;
    std::atomic<DisConnectCallBack> m_disconnectCallback{nullptr};
    std::atomic<void*> m_disconnectUser{nullptr};
};

} // namespace kessa
