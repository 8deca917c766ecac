// Live-view request handle: the application-side half of live view. The
// live-view exports call it in the caller's thread; it keeps the play-window
// records in step, posts the requests to the live-view module and, on the
// dispatcher thread, turns the module's answers and notifications into
// events.
#pragma once

#include "KessaDeviceRecords.h"
#include "api/LogicMsg.h"
#include "store/CRecordSettingManager.h"

#include <QString>

#include <atomic>
#include <cstdint>

namespace kessa {

class CMonitorProcess;
class CPlayWindowInfo;

class CMonitorHandle : public IScheduleRecorder
{
public:
    static CMonitorHandle* Instance();
    static void UnInstance();
    // The handle when one exists; never creates it.
    static CMonitorHandle* Existing();

    // ---- requests (caller's thread) ----
    void openVideo(int deviceId, int channel, int windowIndex, int stream, int pendingOpen, int ignored,
                   bool decodeFlag, bool closeFirst);
    void stopPreviewByWindow(int windowIndex, int flag);
    // Binds a live window to its pane's native window; a window that plays
    // already (opened before its pane had one) moves its picture there.
    void bindLiveWindow(int windowIndex, uintptr_t nativeWindow);
    void stopPreviewByCamera(int deviceId, int channel);
    void closeAllVideos();
    void closeDeviceVideos(int deviceId, bool relogin);
    void stopDeviceTalk(int deviceId);
    void onDeviceLost(int deviceId);

    void startManualRecord(CPlayWindowInfo* window, const char* folder);
    void stopManualRecord(CPlayWindowInfo* window);
    void startWindowRecord(int windowIndex, const char* folder);
    void stopWindowRecord(int windowIndex) override;
    void startChannelRecord(int deviceId, int channel, const char* folder);
    void stopChannelRecord(int deviceId, int channel) override;
    // The schedule checks of the record settings start and stop through these.
    void startChannelRecord(int32_t deviceId, int32_t channel, const QByteArray& folder) override
    {
        startChannelRecord(int(deviceId), int(channel), folder.constData());
    }
    void startWindowRecord(int32_t window, const QByteArray& folder) override
    {
        startWindowRecord(int(window), folder.constData());
    }
    void stopAllRecord();
    void startAlarmRecord(int deviceId, int channel, int kind, int value, int time);
    void stopAlarmRecord(int deviceId, int channel, int kind, int value, int time);

    bool captureByWindow(int windowIndex, const char* path);
    bool captureByChannel(int deviceId, int channel, const char* path);
    bool openSound(int windowIndex);
    bool closeSound(int windowIndex);
    bool setColorInfo(int windowIndex, int brightness, int contrast, int saturation, int hue);
    bool displayRegion(int windowIndex, int left, int top, int right, int bottom, int value1, int value2,
                       bool flag);
    bool setRenderStatus(int firstIndex, int endIndex, bool flag);
    int setFluencyLevel(int level);
    int isSupportOpenGL();
    bool sendPtzCommand(int windowIndex, int command, int valueA, int valueB);

    // ---- tour (any caller's thread) ----
    bool startTour(int windowBase);
    bool stopTour();
    bool isTouring() const;
    CMonitorProcess* tourThread() const { return m_tour; }
    // Ends the tour thread only (shutdown), leaving windows and flag alone.
    void stopTourThread();

    // ---- direct reads ----
    bool getVideoSize(int windowIndex, int* width, int* height);
    bool getColorInfo(int windowIndex, int* brightness, int* contrast, int* saturation, int* hue);

    // ---- dispatcher thread ----
    int onAnswer(const LogicMsg& answer, const LogicMsg& request);
    int onNotify(const LogicMsg& notification);
    void onDeviceStatus(const LogicMsg& n);
    void openPlanWindows(const Kessa_DeviceInfo& device);
    void onVideoOpened(const LogicMsg& n);
    void onVideoClosed(const LogicMsg& n);
    // The data centre removes a logged-in device.
    void onDeviceRemoved(int deviceId);

    // The snapshot path when the caller gives none: "<capture folder>/<local time>.bmp".
    static QString defaultCapturePath();

private:
    CMonitorHandle();
    // Stops a running tour, waiting for its thread.
    ~CMonitorHandle();

    static int post(LogicMsg& msg);

    CMonitorProcess* m_tour;
    // Numbers every open of a live window (its record's session id): a
    // close answered after a newer open leaves the windows of that open alone.
    std::atomic<int32_t> m_openSerial{0};
};

} // namespace kessa
