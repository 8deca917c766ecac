// The live session of one camera (device channel) shown in one play window:
// owns the connection's real-play handle, feeds the stream into the
// window's decode channel and reports picture-size changes. Kept by the
// live-view module under "<device id>:<channel>"; all operations but the
// stream callback run on that module's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace kessa {

class ISocketInterFace;

class CRealSession
{
public:
    CRealSession(int32_t deviceId, int32_t channel, int32_t keyWindow);
    ~CRealSession();
    CRealSession(const CRealSession&) = delete;
    CRealSession& operator=(const CRealSession&) = delete;

    bool OpenVideo(uintptr_t windowHandle, int32_t windowIndex);
    // 0, or -100 when the connection refused to stop the stream.
    int CloseVideo(uintptr_t windowHandle, int32_t reserved = 0);
    bool SetWnd(uintptr_t windowHandle);
    void SetDecodeFlag(bool flag) { m_decodeFlag = flag; }
    bool SetColor(int brightness, int contrast, int saturation, int hue);
    bool Capture(const std::string& path);
    bool OpenSound();
    bool CloseSound();
    bool DisplayRegion(uintptr_t windowHandle, int left, int top, int right, int bottom, int reserved1,
                       int reserved2, bool enable);
    // Levels 0-10.
    bool SetVolume(int level);
    bool GetVolume(int* level);
    bool SetRenderStatus(bool playerDraws);
    bool SetFluency(int level);

    static void OnRealDataCallBack(int32_t handle, int32_t dataType, uint8_t* data, int32_t length, void* user);
    void OnRealData(int32_t handle, int32_t dataType, const uint8_t* data, int32_t length);

    // Read and written by the live-view module (under its session lock).
    int32_t m_deviceId;
    int32_t m_channel;
    int32_t m_keyWindow;
    int32_t m_realHandle = 0;
    int32_t m_stream = 0;
    // The window the stream is bound to (-1 none); read on the SDK thread too.
    std::atomic<int32_t> m_window{-1};
    bool m_decodeFlag = false;
    bool m_soundOn = false;
    struct RecordState {
        bool on = false;
        int32_t startTime = 0;   // seconds since 1970
        int32_t stopTime = 0;
        std::string fileName;
        std::string folder;
        int triggerCount = 0;    // motion and alarm: triggers still running
        int format = 0;          // manual: the player's record format
    };
    // Local recordings: player-level data record, record, motion and alarm.
    bool StartManualRecord(const std::string& folder, int format);
    void StopManualRecord();
    bool StartRecord(const std::string& folder);
    bool StopRecord();
    bool IsRecording();
    // A package cut of the stream recording with no frame lost: the next
    // file is asked for now and begins at the stream's next key frame.
    bool RollRecord();
    // Once the switch is made: true with the closed file's state, the
    // record state now the new file's; false while it waits or without a cut.
    bool TakeRolledRecord(RecordState* closed);
    bool RecordRolling() const { return m_rolling; }
    bool StartMotionRecord(const std::string& folder);
    bool StopMotionRecord();
    bool IsMotionRecording();
    bool StartAlarmRecord(const std::string& folder);
    bool StopAlarmRecord();
    bool IsAlarmRecording();
    // The kind's file (0 record, 1 motion, 2 alarm) failed a write.
    bool RecordWriteFailed(int kind);

    // Read and written by the live-view module (under its session lock).
    bool m_dataRecordOn = false;
    RecordState m_dataRecord;
    RecordState m_record;
    RecordState m_motionRecord;
    RecordState m_alarmRecord;

private:
    bool m_rolling = false;   // a package cut waits for its key frame
    void keepStream(ISocketInterFace* connection, int32_t loginHandle, int32_t realHandle);
    enum class RecordKind { Record, Motion, Alarm };
    bool startKind(RecordKind kind, const std::string& folder);
    bool stopKind(RecordKind kind);
    RecordState& stateOf(RecordKind kind);

    // The connection and login the stream was opened with.
    ISocketInterFace* m_connection = nullptr;
    int32_t m_loginHandle = 0;
    // Written only on the stream thread.
    int32_t m_lastWidth = 0;
    int32_t m_lastHeight = 0;
};

} // namespace kessa
