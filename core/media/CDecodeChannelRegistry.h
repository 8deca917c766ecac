// The decode channels of the play windows by global window index (0-319),
// the windowless channel (index 490), and the player helpers of talk audio
// and file conversion that belong to no window.
#pragma once

#include "media/CDecodeChannel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kessa {

// Microphone block: (16-bit PCM data, length, user), on the capture thread.
using AudioCaptureCallBack = void (*)(const uint8_t* data, uint32_t length, void* user);
// Conversion progress in per cent (100 done, -1 failed).
using ConvertProgressCallBack = void (*)(int32_t percent, void* user);

class CDecodeChannelRegistry
{
public:
    static constexpr int kMaxWindows = 320;
    static constexpr int kWindowlessIndex = 490;
    static constexpr int kTalkPort = 499;
    // Seconds within which the same exception value of a window is reported once.
    static constexpr int kExceptionQuietSeconds = 10;

    // The core uses the one instance; tests may make their own.
    static CDecodeChannelRegistry* Instance();
    CDecodeChannelRegistry() = default;
    CDecodeChannelRegistry(const CDecodeChannelRegistry&) = delete;
    CDecodeChannelRegistry& operator=(const CDecodeChannelRegistry&) = delete;

    // A count above 320 (or below 0) is refused and changes nothing.
    bool init(int windowCount);
    int windowCount() const;

    // The channel of the window (created on first use), the windowless
    // channel for 490, none outside the registry. The channel stays alive
    // while a caller holds it, even when it is released meanwhile.
    std::shared_ptr<CDecodeChannel> getChannel(int windowIndex);
    void releaseChannel(int windowIndex);

    bool openTalkStream(int port, int vendorType);
    bool closeTalkStream(int port, int vendorType);
    bool inputTalkData(int port, int vendorType, const uint8_t* data, uint32_t length);
    bool startAudioCapture(AudioCaptureCallBack callback, int bitsPerSample, int sampleRate, int blockBytes,
                           int reserved, void* user, int vendorType);
    bool stopAudioCapture(int vendorType);
    bool convertFile(const char* sourcePath, const char* targetPath, ConvertProgressCallBack callback, void* user);

    // The decode-exception callback handed to every channel.
    static void onDecodeExceptionCallBack(int32_t windowIndex, int32_t value, void* user);
    void onDecodeException(int windowIndex, int value);
    // The same with the current time given (seconds since 1970).
    void onDecodeExceptionAt(int windowIndex, int value, int64_t now);

private:
    std::shared_ptr<CDecodeChannel> makeChannel(int port);

    struct ThrottleEntry {
        int32_t lastValue = 0;
        int64_t lastReport = 0;
    };

    mutable std::mutex m_mutex;
    std::array<std::shared_ptr<CDecodeChannel>, kMaxWindows> m_channels;
    std::shared_ptr<CDecodeChannel> m_windowless;
    int m_count = 0;

    std::mutex m_throttleMutex;
    // One entry per window, the last one for the windowless channel.
    std::array<ThrottleEntry, kMaxWindows + 1> m_throttle{};
};

} // namespace kessa
