// The maker's own device protocol (vendor types 0, 8 and 9) over Ardeva.
#pragma once

#include "engine/ISocketInterFace.h"

#include <mutex>

#include <atomic>
#include <array>

namespace kessa {

// A forward declaration is enough here because the header holds only pointers to the type; code
// that creates or uses one needs the full definition.
class CMyThread;

// One object carries the state for calls from the application and for callbacks that arrive from
// the SDK. The static callbacks receive the object as a void pointer, so its address has to stay
// valid for as long as the SDK may still call. The mutex and atomic members also make it
// impossible to copy.
class CZephConnect : public ISocketInterFace
{
public:
    // Sets the size of m_queryThreads, so valid slots run from 0 to 63.
    static constexpr int kQueryThreads = 64;

    CZephConnect();
    ~CZephConnect() override;

    int32_t ConnectDevice(Kessa_DeviceInfo device, Kessa_DeviceInfo* out) override;
    int32_t DisconnectDevice(int32_t loginHandle) override;
    int32_t ConnectChanel(int32_t loginHandle, int32_t channel, int32_t stream, uintptr_t window,
                          RealDataCallBack callback, void* user) override;
    // Takes the real handle first and the login handle second. Both are plain int32_t, as are talk
    // and playback handles, so the compiler does not catch a swapped pair.
    int32_t DisconnectChanel(int32_t realHandle, int32_t loginHandle, int32_t channel) override;
    int32_t GetDevConfig(int32_t loginHandle, int32_t deviceId, int32_t command, int32_t channel, char* buffer,
                         int32_t length, int32_t* returned, bool raw) override;
    int32_t SetDevConfig(int32_t loginHandle, int32_t deviceId, int32_t command, int32_t channel,
                         const char* buffer, int32_t length, bool raw) override;
    int32_t MakeKeyFrame(int32_t loginHandle, int32_t channel, int32_t stream) override;
    int32_t PTZControl(int32_t loginHandle, int32_t command, int32_t channel, const PtzParam& param, int32_t,
                       int32_t, int32_t) override;
    int32_t StartVoiceTalk(int32_t loginHandle, int32_t, TalkDataCallBack callback, void* user) override;
    int32_t StopVoiceTalk(int32_t talkHandle, int32_t) override;
    int32_t SendVoiceData(int32_t talkHandle, const char* data, int32_t length) override;
    // The condition is passed by value, so the call works on its own copy and later changes to the
    // caller's struct do not reach it.
    int32_t QueryRecordFile(RecordQueryCondition condition, RecordQueryCallBack callback, void* user) override;
    int32_t PlaybackByRecordFile(int32_t loginHandle, int32_t channel, const RecordFileEntry* entry,
                                 PlayPositionCallBack position, PlayDataCallBack data, void* user,
                                 int32_t) override;
    int32_t DownLoadByTime(int32_t loginHandle, int32_t channel, int32_t begin, int32_t end, char* savedName,
                           size_t savedNameSize, const char* folder, PlayPositionCallBack position, int32_t,
                           void* user) override;
    int32_t DownLoadByRecordFile(int32_t loginHandle, int32_t, const RecordFileEntry* entry, const char* path,
                                 PlayPositionCallBack position, void* user) override;
    int32_t PlaybackByTime(int32_t loginHandle, int32_t channel, int32_t begin, int32_t end,
                           PlayPositionCallBack position, PlayDataCallBack data, void* user, int32_t) override;
    int32_t PausePlayback(int32_t handle, int32_t, int32_t, bool pause) override;
    int32_t StopPlayback(int32_t handle, int32_t, int32_t) override;
    int32_t StopDownLoad(int32_t handle, int32_t, int32_t) override;
    int32_t SeekPlayback(int32_t handle, int32_t position, int32_t, int32_t, int32_t) override;
    int32_t SlowPlayback(int32_t handle, int32_t, int32_t step) override;
    int32_t FastPlayback(int32_t handle, int32_t, int32_t step) override;
    bool SearchDevice(Kessa_LanDeviceInfo* devices, int32_t capacity, int32_t* count, int32_t timeoutMs) override;
    bool SearchDevice_V2(Kessa_LanDeviceInfo* devices, int32_t capacity, int32_t* count, int32_t timeoutMs,
                         int32_t mode) override;
    int32_t SycDeviceTime(int32_t loginHandle) override;
    int32_t ModifyDeviceIP(Kessa_ModifyIPInfo* info) override;
    int32_t ListenAlarm(int32_t loginHandle, bool start) override;
    int32_t QueryDeviceLog(int32_t loginHandle, const void* query, char* buffer, int32_t, int32_t) override;
    int32_t RebootDevice(int32_t loginHandle) override;
    // m_messageMutex is held while a message callback runs and is not recursive, so such a
    // callback must not replace or clear its own registration from inside itself.
    int32_t RegisterCallBack(int32_t kind, GenericCallBack callback, void* user) override;

    // The alarm kind of a maker's event code.
    static int32_t AlarmKindOfEvent(int32_t eventCode);
    // The record type a file name marks: "[R]" 3, "[M]" 2, "[H]" 4, "[A]" 1, else 3.
    static int32_t RecordTypeOfName(const char* name);

    // Static callbacks handed to the SDK.
    static void OnSdkDisconnect(int32_t loginHandle, char* address, int32_t port, void* self);
    static uint8_t OnSdkMessage(int32_t loginHandle, char* buffer, uint32_t length, void* self);
    static void OnSdkRealData(int32_t realHandle, int32_t dataType, uint8_t* buffer, int32_t length, void* self);
    // Static so that it fits a plain function pointer; self is the only route back to the object's
    // search fields. The device stays untyped to keep the SDK's struct out of this header.
    static void OnSdkSearchDevice(void* device, void* self);

private:
    // Only declared here, so its layout can change without touching the files that include this
    // header.
    struct QueryJob;
    static void RunQuery(void* job);
    void SearchResult(const void* device);

    std::mutex m_callMutex;
    // Held while a registered callback runs and while one is replaced, so
    // that nobody is called back once its registration is cleared.
    std::mutex m_messageMutex;
    std::mutex m_disconnectMutex;
    // Callback and user pointer are two separate atomics, so each is read whole but the pair is
    // not. Without the mutex a reader could take the old callback with the new user pointer.
    std::atomic<DeviceMessageCallBack> m_messageCallback{nullptr};
    std::atomic<void*> m_messageUser{nullptr};
    // All slots start as null. These are raw pointers, so destroying the array frees no thread
    // object.
    std::array<CMyThread*, kQueryThreads> m_queryThreads{};
    std::mutex m_ringMutex;
    // A plain int, unlike the atomic callback fields, so threads that share it need m_ringMutex.
    int32_t m_ringIndex = 0;
    std::atomic<DisConnectCallBack> m_disconnectCallback{nullptr};
    std::atomic<void*> m_disconnectUser{nullptr};
    // Kept apart from the result lock because a search waits for answers from another thread. With
    // one lock held throughout, those answers could not be stored until the search was over.
    std::mutex m_searchMutex;  // one search at a time
    // Guards the caller's array and its count: the SDK's thread writes the
    // answers, and a late answer must find the array gone.
    std::mutex m_searchResultMutex;
    // The memory belongs to the caller of the search. Null means that no search is collecting, so
    // test it under m_searchResultMutex before each write.
    Kessa_LanDeviceInfo* m_searchArray = nullptr;
    // Entries filled so far, and so the index of the next free one. It must stay below the
    // capacity before a write: with a capacity of 16 the last usable index is 15, and a 17th
    // answer has no place.
    int32_t m_searchCount = 0;
    int32_t m_searchCapacity = 0;
    int32_t m_searchMode = 0;
};

} // namespace kessa
