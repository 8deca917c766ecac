// Exports of local recording: thin checks over the live-view handle and the
// router's is-recording query.
#include "KessaClient.h"

#include "api/CMessageBroker.h"
#include "api/CMonitorHandle.h"
#include "api/CPlayWindowInfo.h"
#include "api/ExportGate.h"
#include "engine/CLogicMdl.h"

using namespace kessa;

namespace {

// Valid window indexes run from 0 to 255.
constexpr int kLiveWindows = 256;

// Yields null for an index outside the range, so callers test the pointer and need no range check
// of their own.
CPlayWindowInfo* liveRecord(int window)
{
    if (window < 0 || window >= kLiveWindows)
        return nullptr;
    return CMessageBroker::Instance()->getWindow(window);
}

bool triggerKind(int kind) { return kind == 1 || kind == 2; }

} // namespace

// A negative window means every playing window; the unnamed second argument is ignored.
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StartManualRecord(int window, int, const char* folder)
{
    auto call = ExportGate::enter(USER_RIGHT_RECORD);
    if (!call)
        return call.refusal();
    CMonitorHandle* handle = CMonitorHandle::Instance();
    if (window >= 0) {
        CPlayWindowInfo* w = liveRecord(window);
        // A single window is refused with -1 when liveRecord finds nothing or it already records;
        // unlike in the loop below, its play status is not looked at.
        if (!w || w->manualRecording())
            return -1;
        handle->startManualRecord(w, folder);
        return 1;
    }
    for (int i = 0; i < kLiveWindows; ++i) {
        CPlayWindowInfo* w = liveRecord(i);
        if (!w || w->playStatus() != 1)
            continue;
        // Ends the whole sweep: if windows 0 and 1 were just started and window 2 already records,
        // the result is -1, 0 and 1 keep recording and 3 to 255 are not visited.
        if (w->manualRecording())
            return -1;
        handle->startManualRecord(w, folder);
    }
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StopManualRecord(int window)
{
    // Stopping names no right, while both start exports ask for USER_RIGHT_RECORD.
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    CMonitorHandle* handle = CMonitorHandle::Instance();
    // Window 5 gives one pass, from 5 up to but not including 6; -1 gives 0 to 255. Window 300
    // also gets one pass, but liveRecord yields null and the call still returns 1.
    for (int i = window < 0 ? 0 : window; i < (window < 0 ? kLiveWindows : window + 1); ++i) {
        CPlayWindowInfo* w = liveRecord(i);
        if (w && w->manualRecording())
            handle->stopManualRecord(w);
    }
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_isRecording(int window)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    CPlayWindowInfo* w = liveRecord(window);
    if (!w)
        return 0;
    CLogicMdl* router = CMessageBroker::Instance()->existingRouter();
    // The query goes by device and channel, not by window index; without a router the answer is 0.
    return router && router->IsRecording(w->deviceId(), w->channel()) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StartAlarmRecord(int deviceId, int channel, int kind, int value,
                                                                       int time)
{
    auto call = ExportGate::enter(USER_RIGHT_RECORD);
    if (!call)
        return call.refusal();
    if (!triggerKind(kind))
        return -1;
    CMonitorHandle::Instance()->startAlarmRecord(deviceId, channel, kind, value, time);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StopAlarmRecord(int deviceId, int channel, int kind, int value,
                                                                      int time)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!triggerKind(kind))
        return -1;
    CMonitorHandle::Instance()->stopAlarmRecord(deviceId, channel, kind, value, time);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StopAllRecord(void)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    CMonitorHandle::Instance()->stopAllRecord();
    return 1;
}
