// One remote playback or one download of recordings kept on a device. A
// playback binds the device's playback stream to the decode channel of a
// playback window; a download only follows the device's download. Both
// report through the playback module's listener and a progress thread of
// their own.
#pragma once

#include "KessaRecordFileRecords.h"
#include "api/CPlaybackRegistry.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kessa {

class CDecodeChannel;
class CPlaybackSession;
class ISocketInterFace;

class IPlaybackListener
{
public:
    virtual ~IPlaybackListener() = default;
    // 3 playback position, 4 download progress (per mille, 1000 the end),
    // 9 a stalled download.
    virtual void OnSessionReport(int reportType, CPlaybackSession* session, int32_t value) = 0;
};

class CPlaybackSession
{
public:
    enum Mode { PlayFile = 0, PlayTime = 1, DownloadFile = 2, DownloadTime = 3 };
    enum Report { ReportPosition = 3, ReportDownload = 4, ReportTotals = 6, ReportStalled = 9 };
    // Seconds without position reports after which a download counts as
    // stalled, and a playback position that stands still counts as the end.
    static constexpr int kStallSeconds = 30;
    static constexpr int kTextSize = 256;

    // The clock of the stall and end rules (seconds); tests replace it.
    using Clock = std::function<int64_t()>;
    static void setClock(Clock clock);
    static int64_t now();

    explicit CPlaybackSession(IPlaybackListener* listener);
    ~CPlaybackSession();
    CPlaybackSession(const CPlaybackSession&) = delete;
    CPlaybackSession& operator=(const CPlaybackSession&) = delete;

    // Handle above 0; 0 on failure; -1 when the device is not stored.
    int32_t OpenByFile(bool download, const PlaybackRequest& request, bool byTime, int offsetPerMille,
                       const char* folder);
    // fileName: the record file the span belongs to (carried by progress).
    int32_t OpenByTime(bool download, const TimeDownloadRequest& request, int offsetPerMille, int downloadKind,
                       const char* folder, const char* fileName = nullptr);
    bool RestartByTime(int offsetPerMille, const TimeDownloadRequest& request, bool reopen);
    bool Seek(int offsetPerMille, const PlaybackRequest& request, bool reopen);
    bool Pause();
    bool SetSpeed(int change);
    bool NextFrame();
    bool PrevFrame();
    bool DisplayRegion(uintptr_t window, int left, int top, int right, int bottom, int v1, int v2, bool enable);
    bool OpenSound();
    bool CloseSound();
    bool StopDownLoad();
    bool Stop();

    int32_t mode() const { return m_mode; }
    int32_t cookie() const { return m_cookie; }
    int32_t handle() const { return m_handle; }
    int32_t deviceId() const { return m_deviceId; }
    int32_t channel() const { return m_channel; }
    int32_t window() const { return m_window; }
    bool paused() const { return m_paused; }
    int32_t downloadState() const { return m_downloadState; }
    void setDownloadState(int32_t s) { m_downloadState = s; }
    void setDownloadFlag(uint8_t f) { m_downloadFlag = f; }
    int speedDirection() const { return m_speedDirection; }
    int speedSteps() const { return m_speedSteps; }
    int64_t total() const { return m_total; }
    int64_t position() const { return m_position; }
    std::string sourceText() const;
    std::string targetText() const;

    // The connection's position callback: (total, done), done -1 at the end.
    void onPosition(int64_t total, int64_t done);
    // One pass of the progress loop at the given time (seconds).
    void progressPass(int64_t now);
    // Download file names: separators, "..", control characters and
    // leading dots become "_", so the name stays one file in its folder.
    static std::string safeFileName(const std::string& name);

private:
    bool stepFrame(bool back);
    // Brings the window's player to the speed step (negative: slower).
    void setPlayerPace(int step);
    static void PositionCallBack(int32_t handle, int32_t total, int32_t done, void* user);
    static int32_t DataCallBack(int32_t handle, int32_t type, uint8_t* data, int32_t length, void* user);
    void ProgressLoop();
    void reset();
    void setSource(const std::string& text);
    void setTarget(const std::string& text);
    bool currentPosition(int32_t* value);
    void applyEndRule(int32_t* value, int64_t now);
    void report(int type, int32_t value);

    IPlaybackListener* const m_listener;
    std::atomic<int32_t> m_mode{0};
    std::atomic<int32_t> m_cookie{0};
    std::atomic<int32_t> m_handle{0};
    std::atomic<bool> m_download{false};
    std::atomic<bool> m_videoDownload{true};
    std::atomic<uint8_t> m_downloadFlag{0};
    std::atomic<int32_t> m_deviceId{0};
    std::atomic<int32_t> m_channel{0};
    std::atomic<int32_t> m_window{-1};
    std::atomic<bool> m_paused{false};
    std::atomic<int64_t> m_total{0};
    std::atomic<int64_t> m_position{0};
    std::atomic<bool> m_byTime{false};
    std::atomic<bool> m_ended{false};
    mutable std::mutex m_textLock;
    std::string m_source;
    std::string m_target;
    // A time download's saved name comes back only when its start returns,
    // while the transfer may already report: reports of a starting download
    // wait (the latest kept) and go out in order once the name is known.
    std::mutex m_reportLock;
    bool m_starting = false;
    int32_t m_heldReport = -1;
    std::atomic<int32_t> m_downloadState{0};
    std::atomic<int> m_speedDirection{0};
    std::atomic<int> m_speedSteps{0};
    std::atomic<int> m_playerStep{0};   // speed step the window's player runs at
    std::atomic<int64_t> m_lastReport{0};
    std::atomic<int64_t> m_spanStart{0};
    std::atomic<int64_t> m_spanEnd{0};
    std::atomic<int64_t> m_lastData{0};
    // End rule, progress thread only.
    int32_t m_lastValue = 0;
    int64_t m_valueSince = 0;
    bool m_endReported = false;

    // The window's channel while a playback is open; data callbacks run
    // only between its setting and the synchronous stop.
    std::shared_ptr<CDecodeChannel> m_decode;
    std::mutex m_decodeLock;

    std::mutex m_loopLock;
    std::condition_variable m_loopWake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace kessa
