// One play window: which device channel a GUI pane shows and in which
// state. Export calls, the dispatcher and the module threads read and write
// its words without a common lock, so each word is atomic.
#pragma once

#include <atomic>
#include <cstdint>

namespace kessa {

// Each word is read and written atomically, but two words read in a row may come from different
// updates. A caller that needs old values past reset() has to read them first, as
// CPlaybackHandle::StopPlayback() does with device and channel.
class CPlayWindowInfo
{
public:
    // Valid playback word indexes are 0 to 4.
    static constexpr int kPlaybackWords = 5;

    explicit CPlayWindowInfo(int32_t index = 0);

    // Every field back to a new record's value; keeps the window and index.
    void reset();

    uintptr_t nativeWindow() const { return m_nativeWindow; }
    void setNativeWindow(uintptr_t v) { m_nativeWindow = v; }
    int32_t index() const { return m_index; }
    void setIndex(int32_t v) { m_index = v; }
    // CPlaybackHandle uses 0 for nothing playing, 1 for playing, 2 for paused and 4 for frame
    // stepping.
    int32_t playStatus() const { return m_playStatus; }
    void setPlayStatus(int32_t v) { m_playStatus = v; }
    // CPlaybackHandle uses 0 for idle, 2 for a remote playback and 3 for a local file.
    int32_t state() const { return m_state; }
    void setState(int32_t v) { m_state = v; }
    int32_t pendingOpen() const { return m_pendingOpen; }
    void setPendingOpen(int32_t v) { m_pendingOpen = v; }
    int32_t stream() const { return m_stream; }
    void setStream(int32_t v) { m_stream = v; }
    uint8_t reopen() const { return m_reopen; }
    void setReopen(uint8_t v) { m_reopen = v; }
    int32_t deviceId() const { return m_deviceId; }
    void setDeviceId(int32_t v) { m_deviceId = v; }
    int32_t channel() const { return m_channel; }
    void setChannel(int32_t v) { m_channel = v; }
    // 1024 is normal speed; 2048 is double and 512 half.
    int32_t speed() const { return m_speed; }
    void setSpeed(int32_t v) { m_speed = v; }
    // An index outside the array reads as 0, so index 5 looks the same as a word that holds 0.
    int32_t playbackWord(int i) const { return validWord(i) ? m_playbackWords[i].load() : 0; }
    void setPlaybackWord(int i, int32_t v)
    {
        // A write to an index outside the array is dropped without notice.
        if (validWord(i))
            m_playbackWords[i] = v;
    }
    // Key of the window's request in the playback registry.
    int32_t sessionId() const { return m_sessionId; }
    void setSessionId(int32_t v) { m_sessionId = v; }
    uint8_t byTime() const { return m_byTime; }
    void setByTime(uint8_t v) { m_byTime = v; }
    uint8_t manualRecording() const { return m_manualRecording; }
    void setManualRecording(uint8_t v) { m_manualRecording = v; }
    uint8_t sound() const { return m_sound; }
    void setSound(uint8_t v) { m_sound = v; }
    int32_t openTime() const { return m_openTime; }
    void setOpenTime(int32_t v) { m_openTime = v; }

private:
    static bool validWord(int i) { return i >= 0 && i < kPlaybackWords; }

    std::atomic<uintptr_t> m_nativeWindow{0};
    std::atomic<int32_t> m_index{0};
    std::atomic<int32_t> m_playStatus{0};
    std::atomic<int32_t> m_state{0};
    std::atomic<int32_t> m_pendingOpen{0};
    std::atomic<int32_t> m_stream{0};
    std::atomic<uint8_t> m_reopen{0};
    std::atomic<int32_t> m_deviceId{0};
    std::atomic<int32_t> m_channel{0};
    // Has to match the value in reset(), or a new window and a reset one would start at different
    // speeds.
    std::atomic<int32_t> m_speed{1024};
    std::atomic<int32_t> m_playbackWords[kPlaybackWords] = {};
    std::atomic<int32_t> m_sessionId{0};
    std::atomic<uint8_t> m_byTime{0};
    std::atomic<uint8_t> m_manualRecording{0};
    std::atomic<uint8_t> m_sound{0};
    std::atomic<int32_t> m_openTime{0};
};

} // namespace kessa
