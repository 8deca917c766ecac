// Two-way audio with one device, and the device-control module's handle on
// the device for reboot and clock setting. The microphone blocks arrive on
// the player's capture thread, the device's audio on the SDK's thread; both
// read only atomics and the frame buffer, which the capture thread alone uses.
#pragma once

#include "KessaDeviceRecords.h"
#include "media/CDeviceSession.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace kessa {

class CTalkSession : public CDeviceSession
{
public:
    static constexpr int kPlaybackPort = 499;
    static constexpr int kFrameBufferBytes = 4096;
    static constexpr int kFrameHeaderBytes = 8;
    static constexpr int kCaptureBlockBytes = 640;
    static constexpr int kCaptureBits = 16;
    static constexpr int kCaptureRate = 8000;

    CTalkSession(std::string key, int32_t deviceId);
    // Stops a running talk first.
    ~CTalkSession() override;

    void setTalkKind(int kind) { m_talkKind.store(kind); }
    int talkKind() const { return m_talkKind.load(); }
    bool isTalking() const { return m_talkHandle.load() != 0; }

    bool StartTalk();
    bool StopTalk();
    uint8_t Reboot();
    uint8_t SyncTime();

    // The microphone callback (user: the session).
    static void onCaptureBlock(const uint8_t* data, uint32_t length, void* user);
    // The device-audio callback of the voice talk (user: the session).
    static void onDeviceAudio(int32_t talkHandle, char* data, int32_t length, int32_t type, void* user);

    // Builds the frame of one captured block by the talk kind into out
    // (kFrameBufferBytes); the frame length, or -1 when the block is dropped.
    static int buildFrame(int kind, const uint8_t* data, uint32_t length, uint8_t* out);

private:
    void SendAudio(const uint8_t* data, uint32_t length);
    bool stopWith(const Kessa_DeviceInfo& record);
    // The device record from the data centre into the copy; false when unknown.
    bool takeDeviceRecord(Kessa_DeviceInfo* out) const;

    std::atomic<int> m_talkKind{2};
    std::atomic<int32_t> m_talkHandle{0};
    const int32_t m_playbackPort = kPlaybackPort;
    Kessa_DeviceInfo m_device{};            // written by the module's thread only
    // The copy's words the callbacks read.
    std::atomic<int32_t> m_deviceType{0};
    std::atomic<int32_t> m_vendor{0};
    std::unique_ptr<uint8_t[]> m_frame;     // capture thread only
    int32_t m_reserved1 = 0;
    int32_t m_reserved2 = 0;
};

} // namespace kessa
