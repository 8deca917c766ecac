// Playback request handle: the core's front for playback and download of
// recordings. A recording on a device is recorded in the playback registry
// and handed to the playback module; a local recording file is played on
// the window's decode channel in the caller's thread. The handle's position
// thread reports the position of every playback window once a second, and
// the handle's own file-end thread moves local lists on to their next
// file.
#pragma once

#include "api/CPlaybackRegistry.h"
#include "api/LogicMsg.h"

#include <QObject>
#include <QSemaphore>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kessa {

class CPlaybackHandle : public QObject
{
    Q_OBJECT
public:
    static constexpr int kNormalSpeed = 1024;
    static constexpr int kFastest = 8192;
    static constexpr int kSlowest = 128;
    // Longest wait of a local start for the close answer of a remote playback.
    static constexpr int kCloseAnswerWaitMs = 5000;

    static CPlaybackHandle* Instance();
    static CPlaybackHandle* existing();
    static void UnInstance();
    // Ends the handle's threads and its local playbacks; the core's
    // shutdown calls it while the broker still lives. Idempotent.
    void shutdown();

    bool PlaybackByFile(const PlaybackRequest& request);
    bool PlayLocalFiles(const PlaybackRequest& request, bool fromExport = true);
    void StopPlayback(int window);
    bool Pause(int window);
    bool Seek(int window, int position);
    bool NextFrame(int window);
    bool PrevFrame(int window);
    bool Fast(int window);
    bool Slow(int window);
    int GetPlaybackStatus(int window);
    int OpenSound(int window);
    int CloseSound(int window);
    bool DisplayRegion(int window, int left, int top, int right, int bottom, int v1, int v2, bool enable);
    bool GetVideoSize(int window, int* width, int* height);
    // Both return the new download id.
    int32_t StartDownloadRecordFile(PlaybackRequest request, const QByteArray& folder);
    void StopDownloadRecordFile(int32_t downloadId);
    int32_t DownloadByTime(TimeDownloadRequest request, const QByteArray& folder, const QByteArray& fileName);
    // True when the conversion started (a missing or unreadable source does
    // not); its end is logged, a failure as a warning.
    bool ConvertToAvi(const QByteArray& source, const QByteArray& target);

    int onAnswer(const LogicMsg& answer, const LogicMsg& request);
    int onNotify(const LogicMsg& notification);

    // The player's file-end callback, any thread.
    static void onPlayerFileEnd(int32_t window, void* user);
    static int64_t parseFileNameTime(const QString& path);

    // One pass of the position thread (tests call it directly).
    void positionPass();

signals:
    void Sig_FileEnd(int window);

private slots:
    void Slot_FileEnd(int window);

private:
    CPlaybackHandle();
    ~CPlaybackHandle() override;

    void AdvanceFile(int requestId, bool lastFile);
    void PositionLoop();
    void forget(int window);
    void remember(int window);
    void post(LogicMsg& msg);

    QSemaphore m_answers{0};
    std::mutex m_localLock;
    std::vector<int> m_localWindows;
    std::set<int> m_positionWindows;

    std::mutex m_loopLock;
    std::condition_variable m_loopWake;
    bool m_stop = false;
    std::thread m_positionThread;
    // The file-end thread: callers need not run a Qt event loop (or have an
    // application object), so the queued ends are served here.
    std::deque<int> m_fileEnds;  // under m_loopLock
    std::thread m_fileEndThread;
    void FileEndLoop();
};

} // namespace kessa
