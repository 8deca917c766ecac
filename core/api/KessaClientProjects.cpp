// Exports of the tour and view projects: argument checks, then the stores.
// Records are copied under the store's own lock, so a project removed on
// another thread is never read half-gone.
#include "KessaClient.h"

#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/CPlayWindowInfo.h"
#include "api/ExportGate.h"
#include "store/CTourInfoManager.h"
#include "store/CViewProjectInfoManager.h"

#include <cstring>
#include <mutex>

using namespace kessa;

namespace {

// Largest first window plus count a view project may span.
constexpr int kViewWindowSpan = 500;

// The getter runs and its record is copied under one lock, because the pointer it returns belongs
// to the store and may be gone once the lock is released. The caller chooses the code for "not
// found": -2 when walking the list, 0 when asking for one project. The output is written on
// success only.
template <typename Record, typename Get>
int copyTour(Record* out, Get get, int missing)
{
    if (!out)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    CTourInfoManager* tours = CTourInfoManager::Instance();
    std::lock_guard<std::recursive_mutex> lock(tours->projectLock());
    const Record* found = get(tours);
    if (!found)
        return missing;
    *out = *found;
    return 1;
}

// This works as copyTour does, but with the view store and its own lock, so reading views does not
// wait for the tour lock.
template <typename Record, typename Get>
int copyView(Record* out, Get get, int missing)
{
    if (!out)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    CViewProjectInfoManager* views = CViewProjectInfoManager::Instance();
    std::lock_guard<std::recursive_mutex> lock(views->projectLock());
    const Record* found = get(views);
    if (!found)
        return missing;
    *out = *found;
    return 1;
}

// The limit keeps one byte for the terminator: 63 bytes pass and 64 do not. strnlen never reads
// beyond the 64 bytes.
bool nameFits(const char* name) { return strnlen(name, 64) < 64; }
// A view name may fill its 64-byte field whole.
bool viewNameFits(const char* name) { return strnlen(name, 65) <= 64; }

} // namespace

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetTourProjectsCount(void)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return CDataCenter::Instance()->getTourProjectsCount();
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetFirstTourProject(Kessa_ProjectInfo* project)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // This starts a walk that the next-project export continues. The lock covers one step, not the
    // whole walk, so the list may change between two calls.
    return copyTour(project, [](CTourInfoManager* t) { return t->getFirstProject(); }, -2);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetNextTourProject(Kessa_ProjectInfo* project)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // No index is passed, so the walk goes on from a position the store keeps. The result -2 tells
    // the caller to stop.
    return copyTour(project, [](CTourInfoManager* t) { return t->getNextProject(); }, -2);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetTourProject(int tourIndex, Kessa_ProjectInfo* project)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // A missing project gives 0 here, unlike the -2 of the walk, so callers cannot use one test
    // for both.
    return copyTour(project, [tourIndex](CTourInfoManager* t) { return t->getProject(tourIndex); }, 0);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AppendTourProject(const Kessa_ProjectInfo* project)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (!project || !nameFits(project->Name))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // The store gets a copy, so the caller's const record stays as it was whatever the store does
    // with the one it is given.
    Kessa_ProjectInfo record = *project;
    return CDataCenter::Instance()->appendTourProject(record);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_EditTourProject(int tourIndex, const Kessa_ProjectInfo* project)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    // An edit can bring in a new name, so it has to pass the same length check as a new project.
    if (!project || !nameFits(project->Name))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return CDataCenter::Instance()->editTourProject(tourIndex, *project);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveTourProject(int tourIndex)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    return CDataCenter::Instance()->removeTourProject(tourIndex);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetFirstViewProject(Kessa_ViewProjectInfo* project)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return copyView(project, [](CViewProjectInfoManager* v) { return v->getFirstProject(); }, -2);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetNextViewProject(Kessa_ViewProjectInfo* project)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return copyView(project, [](CViewProjectInfoManager* v) { return v->getNextProject(); }, -2);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetViewProject(int projectId, Kessa_ViewProjectInfo* project)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return copyView(project, [projectId](CViewProjectInfoManager* v) { return v->getProject(projectId); }, 0);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveViewProject(int projectId)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    // The view store answers true or false, turned into 1 or 0 here; the tour export above returns
    // the store's own code instead.
    return CDataCenter::Instance()->removeViewProject(projectId) ? 1 : 0;
}

// This saves what a run of live windows is showing as a new view. The sum of first window and
// count must stay below 500: 435 with 64 panes passes, 436 with 64 does not.
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_CreateViewProject(const char* name, int firstWindow, int count)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    // The record holds 64 panes: a larger count would write past it.
    if (!name || !viewNameFits(name) || firstWindow < 0 || count < 0 || count > KESSA_PROJECT_WINDOWS ||
        firstWindow + count >= kViewWindowSpan)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    CDataCenter* center = CDataCenter::Instance();
    // Names are unique among views. The test comes before the windows are read, so a name in use
    // is reported even when nothing is playing.
    if (center->findViewProjectByName(name))
        return KESSA_CLIENT_ERROR_VIEW_NAMEHASEXIST;
    Kessa_ViewProjectInfo record;
    // Panes whose window is not playing are skipped below and stay at zero, which leaves isValid
    // at 0.
    std::memset(&record, 0, sizeof record);
    // A name of exactly 64 bytes fills the field and leaves no terminator, so readers of the
    // record must bound their reads by the field size.
    std::memcpy(record.Name, name, strnlen(name, sizeof record.Name));
    record.WindowMode = count;
    // A count of 0 passes the range check above but leaves nothing to save, so it gets the same
    // answer as windows that are all idle.
    if (count == 0)
        return KESSA_CLIENT_ERROR_WINDOW_NOT_PLAYING;
    CMessageBroker* broker = CMessageBroker::Instance();
    int used = 0;
    for (int i = 0; i < count; ++i) {
        // Windows from 256 up have no live record: not playing.
        CPlayWindowInfo* w = broker->getWindow(firstWindow + i);
        // A skipped window still uses up its pane, so the pane number stays the distance from the
        // first window. With first window 4, count 3 and windows 4 and 6 playing, panes 0 and 2
        // are filled, pane 1 stays empty and used is 2.
        if (!w || w->playStatus() != 1)
            continue;
        Kessa_ProjectWindow& pane = record.windows[i];
        pane.isValid = 1;
        pane.DeviceID = w->deviceId();
        pane.Channel = w->channel();
        pane.Stream = w->stream();
        ++used;
    }
    // A view without a single playing window is not stored; one is enough, and the empty panes are
    // saved with it.
    if (used == 0)
        return KESSA_CLIENT_ERROR_WINDOW_NOT_PLAYING;
    return center->addViewProject(record);
}
