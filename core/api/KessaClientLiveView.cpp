// Exports of the play windows and live view: thin checks, then the
// live-view request handle or the broker's window records.
#include "KessaClient.h"

#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/CMonitorHandle.h"
#include "api/CPlaybackHandle.h"
#include "api/CPlayWindowInfo.h"
#include "api/ExportGate.h"
#include "store/CDeviceInfoManager.h"


#include <mutex>
#include <vector>

using namespace kessa;

namespace {

CMonitorHandle* handle() { return CMonitorHandle::Instance(); }
CMessageBroker* broker() { return CMessageBroker::Instance(); }

// Windows from this index up go to the playback handle, those from 0 to 255 to live view; the
// exports below choose their path by it.
constexpr int kFirstPlaybackWindow = 256;
// One past the last window that can be rendered, used as the exclusive upper bound in
// Kessa_Client_SetPlayRenderStatus.
constexpr int kRenderWindows = CMessageBroker::kLiveWindows + CMessageBroker::kPlaybackWindows;
// How long IsSupportOpenGL waits for the one probe the live-view module makes.
constexpr int kOpenGLAnswerWaitMs = 2000;

// Sound of every live window (index below 0): the handle's result per window.
template <class Switch>
void switchSound(int window, uint8_t from, Switch change)
{
    // A named window is switched whatever its present sound state; `from` counts only in the loop
    // over all windows.
    if (window >= 0) {
        if (CPlayWindowInfo* w = broker()->getWindow(window))
            change(w, window);
        return;
    }
    for (int i = 0; i < CMessageBroker::kLiveWindows; ++i) {
        CPlayWindowInfo* w = broker()->getWindow(i);
        // Only windows still in the state to be left are switched, so opening all passes 0 and
        // skips those already sounding, and closing all passes 1 and skips the silent ones.
        if (w && w->sound() == from)
            change(w, i);
    }
}

} // namespace

// Mode 0 binds a live window and mode 1 a playback window. Any other mode, or a live index outside
// 0 to 255, binds nothing, and the answer is 0 in each case.
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_CreatePlayWindow(int window, uintptr_t nativeWindow, int mode)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // Live windows are 0-255; the indices above belong to playback and the
    // snapshot channel.
    if (mode == 0 && window >= 0 && window < kFirstPlaybackWindow)
        handle()->bindLiveWindow(window, nativeWindow);
    else if (mode == 1)
        broker()->setPlaybackWindowHandle(nativeWindow, window);
    return 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StartPreview(int deviceId, int window, int channel, int stream,
                                                                   uint8_t keep)
{
    auto call = ExportGate::enter(USER_RIGHT_LIVE_VIEW);
    if (!call)
        return call.refusal();
    // The 1 returned below says the call was let in, not that a picture is showing. `keep` is
    // inverted on its way: 0 passes true as the last argument, the value
    // Kessa_Client_StartPreviewAll uses as well.
    if (window >= 0 && window < kFirstPlaybackWindow)
        handle()->openVideo(deviceId, channel, window, stream, 1, 0, false, keep == 0);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StopPreviewByWnd(int window)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    handle()->stopPreviewByWindow(window, 0);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StopPreview(int deviceId, int channel)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    handle()->stopPreviewByCamera(deviceId, channel);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StartPreviewAll(int stream)
{
    auto call = ExportGate::enter(USER_RIGHT_LIVE_VIEW);
    if (!call)
        return call.refusal();
    // The ids are copied under the device lock and the videos opened after it is released. That
    // keeps the lock short and leaves no record pointer in use once the list may change.
    std::vector<int> ids;
    {
        std::lock_guard<std::recursive_mutex> lock(CDeviceInfoManager::Instance()->deviceLock());
        for (int i = 0; const Kessa_DeviceInfo* d = CDataCenter::Instance()->getDeviceAt(i); ++i)
            ids.push_back(d->ID);
    }
    std::size_t next = 0;
    // A device is used up only when a window exists: with three devices and windows 0, 1 and 3
    // present, the third device goes to window 3. The loop ends when either windows or devices run
    // out, and each device is opened on channel 0.
    for (int i = 0; i < CMessageBroker::kLiveWindows && next < ids.size(); ++i)
        if (broker()->getWindow(i))
            handle()->openVideo(ids[next++], 0, i, stream, 1, 0, false, true);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_IsWindowPlaying(int window)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    CPlayWindowInfo* w = broker()->getWindow(window);
    // An open still pending counts as playing, so the answer is 1 before the first picture
    // arrives. An unknown window gives 0, because && binds tighter than the conditional.
    return w && (w->state() != 0 || w->pendingOpen() != 0) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetWndChannelInfo(int window, int* deviceId, int* channel)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!deviceId || !channel)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // Both outputs are filled for any existing window, even when the result is 0 for one that is
    // not playing. They stay untouched when the window is unknown.
    CPlayWindowInfo* w = broker()->getWindow(window);
    if (!w)
        return KESSA_CLIENT_ERROR_WINDOW_NOTEXIST;
    *deviceId = w->deviceId();
    *channel = w->channel();
    return w->playStatus() != 0 ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_DisplayRegion(int window, int left, int top, int right,
                                                                    int bottom, int value1, int value2, void*,
                                                                    int enable)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // Playback indices are split off first, then negative ones are refused, so the live handle
    // below sees only 0 to 255.
    if (window >= kFirstPlaybackWindow)
        return CPlaybackHandle::Instance()->DisplayRegion(window, left, top, right, bottom, value1, value2, enable != 0)
                   ? 1 : 0;
    if (window < 0)
        return 0;
    return handle()->displayRegion(window, left, top, right, bottom, value1, value2, enable != 0) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetVideoSize(int window, int* width, int* height)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // The same split as in Kessa_Client_DisplayRegion: 256 and above is playback, below 0 gives 0,
    // the rest is live view.
    if (window >= kFirstPlaybackWindow)
        return CPlaybackHandle::Instance()->GetVideoSize(window, width, height) ? 1 : 0;
    if (window < 0)
        return 0;
    return handle()->getVideoSize(window, width, height) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SetPlayRenderStatus(int window, int value, int on)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // The range is the live and playback windows: a first window outside
    // it, or an end below -1, is refused; an end beyond it is cut to it.
    if (window < 0 || window >= kRenderWindows || value < -1)
        return 0;
    // `value` is an exclusive end: window 3 with end 4 means window 3 alone, and with end 3
    // nothing. -1 is exempt from this test and reaches setRenderStatus unchanged.
    if (value != -1 && value <= window)
        return 0;  // an empty range
    // Cutting the end cannot empty the range, since window was already checked to be below
    // kRenderWindows.
    if (value > kRenderWindows)
        value = kRenderWindows;
    return handle()->setRenderStatus(window, value, on != 0) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SetFluencylevel(int level)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // The handle's own result is passed on, not reduced to 1 or 0 as in most neighbours.
    return handle()->setFluencyLevel(level);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_IsSupportOpenGL(void)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    CDataCenter* dc = CDataCenter::Instance();
    // -1 means that no answer is known yet. Only then can this call block, for up to
    // kOpenGLAnswerWaitMs (2 seconds); once an answer is stored, later calls return at once.
    if (dc->getOpenGLState() == -1) {
        if (!handle()->isSupportOpenGL())
            return 0;
        // The module probes once on its own thread; wait for that answer.
        dc->waitOpenGLState(kOpenGLAnswerWaitMs);
    }
    // The state is read again after the wait. If it is still -1 the answer is 0, so a late probe
    // looks like missing support until a later call finds its result.
    return dc->getOpenGLState() == 1 ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_IsTouring(void)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return broker()->touring() == 1 ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_CaptureByWnd(int window, intptr_t, const char* path)
{
    auto call = ExportGate::enter(USER_RIGHT_LIVE_VIEW);
    if (!call)
        return call.refusal();
    return handle()->captureByWindow(window, path) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_CaptureByChannel(int deviceId, int channel, intptr_t,
                                                                       const char* path)
{
    auto call = ExportGate::enter(USER_RIGHT_LIVE_VIEW);
    if (!call)
        return call.refusal();
    return handle()->captureByChannel(deviceId, channel, path) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_OpenSound(int window)
{
    auto call = ExportGate::enter(USER_RIGHT_LIVE_VIEW);
    if (!call)
        return call.refusal();
    // For a playback window the flag records whether OpenSound worked, while the export returns 1
    // as long as the window exists.
    if (window >= kFirstPlaybackWindow) {
        if (!broker()->getPlaybackWindow(window))
            return KESSA_CLIENT_ERROR_WINDOW_NOTEXIST;
        if (CPlayWindowInfo* w = broker()->getPlaybackWindow(window))
            w->setSound(CPlaybackHandle::Instance()->OpenSound(window) ? 1 : 0);
        return 1;
    }
    // The flag takes the result for each window, so one that fails to open stays at 0 and is tried
    // again by the next call for all windows.
    switchSound(window, 0, [](CPlayWindowInfo* w, int i) { w->setSound(handle()->openSound(i) ? 1 : 0); });
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_CloseSound(int window)
{
    // No right is asked for here, unlike in Kessa_Client_OpenSound, so a user without live-view
    // rights can still silence a window.
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (window >= kFirstPlaybackWindow) {
        if (!broker()->getPlaybackWindow(window))
            return KESSA_CLIENT_ERROR_WINDOW_NOTEXIST;
        CPlayWindowInfo* w = broker()->getPlaybackWindow(window);
        // The order of the tests matters: CloseSound runs only for a window marked as sounding,
        // and the mark is cleared only when it succeeds. After a failure the mark stays 1 and a
        // later call can try again.
        if (w && w->sound() == 1 && CPlaybackHandle::Instance()->CloseSound(window))
            w->setSound(0);
        return 1;
    }
    switchSound(window, 1, [](CPlayWindowInfo* w, int i) {
        if (handle()->closeSound(i))
            w->setSound(0);
    });
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_isSounding(int window)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    CPlayWindowInfo* w = broker()->getWindow(window);
    // This is the stored flag, not a query of the audio output; an unknown window counts as
    // silent.
    return w ? w->sound() : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetColorInfo(int window, int* colors)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // The array must have room for four values. A null one is skipped, and the return is 0 either
    // way, so it does not tell whether anything was read.
    if (colors)
        handle()->getColorInfo(window, &colors[0], &colors[1], &colors[2], &colors[3]);
    return 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SetColorInfo(int window, const int* colors)
{
    // Changing the colours needs the live-view right, while reading them does not. The four values
    // are in the order Kessa_Client_GetColorInfo fills them, so an array read there can be altered
    // and passed back.
    auto call = ExportGate::enter(USER_RIGHT_LIVE_VIEW);
    if (!call)
        return call.refusal();
    if (colors)
        handle()->setColorInfo(window, colors[0], colors[1], colors[2], colors[3]);
    return 0;
}
