#include "engine/CMonitorProcess.h"

#include "KessaEvents.h"
#include "api/CMessageBroker.h"
#include "api/CMonitorHandle.h"
#include "api/KessaLog.h"
#include "store/CTourInfoManager.h"

#include <chrono>
#include <ctime>

namespace kessa {

namespace {

class SystemTourClock : public ITourClock
{
public:
    int64_t nowSeconds() override { return int64_t(std::time(nullptr)); }
    void sleepMs(int ms, const std::atomic<uint8_t>& running) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait_for(lock, std::chrono::milliseconds(ms), [&] { return running.load() != 1; });
    }
    void wake() override
    {
        // Under the lock: a sleeper between its check and its wait still sees the change.
        { std::lock_guard<std::mutex> lock(m_mutex); }
        m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
};

SystemTourClock g_systemClock;
std::atomic<ITourClock*> g_clock{nullptr};

ITourClock& tourClock()
{
    ITourClock* c = g_clock.load();
    return c ? *c : g_systemClock;
}

// One switch time for every tour thread of the process; it outlives a stop
// and a new start, so a restart within a stay waits for the stay's end.
std::atomic<int32_t> g_nextSwitch{0};
std::atomic<bool> g_switchSet{false};

} // namespace

void CMonitorProcess::setClock(ITourClock* clock) { g_clock.store(clock); }

void CMonitorProcess::resetSwitchTime()
{
    g_switchSet.store(false);
    g_nextSwitch.store(0);
}

CMonitorProcess::CMonitorProcess(QObject* parent)
    : QThread(parent)
{
}

CMonitorProcess::~CMonitorProcess()
{
    StopTour();
}

void CMonitorProcess::StartTour()
{
    m_running.store(1);
    start(QThread::InheritPriority);
}

bool CMonitorProcess::StopTour()
{
    m_running.store(0);
    tourClock().wake();
    return m_end.waitFor(*this, -1);
}

void CMonitorProcess::run()
{
    while (m_running.load() == 1) {
        TourStep();
        if (m_running.load() != 1)
            break;
        tourClock().sleepMs(kStepSleepMs, m_running);
    }
    m_end.mark();
}

void CMonitorProcess::showProject(const Kessa_ProjectInfo& project)
{
    CMonitorHandle* handle = CMonitorHandle::Instance();
    const int base = m_windowBase.load();
    for (int i = 0; i < KESSA_PROJECT_WINDOWS; ++i)
        if (project.windows[i].isValid == 0)
            handle->stopPreviewByWindow(base + i, 0);
    CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_TOUR_WINDOW_MODE, 0, 0,
                                           project.WindowMode, 0, 0, 0);
    for (int i = 0; i < KESSA_PROJECT_WINDOWS; ++i) {
        const Kessa_ProjectWindow& w = project.windows[i];
        if (w.isValid != 0)
            handle->openVideo(w.DeviceID, w.Channel, base + i, w.Stream, 1, 1, true, true);
    }
}

void CMonitorProcess::TourStep()
{
    ITourClock& clock = tourClock();
    if (!g_switchSet.exchange(true))
        g_nextSwitch.store(int32_t(clock.nowSeconds()));
    // A copy of this round's projects: the listing exports move the store's
    // cursor, which the tour must not share.
    std::vector<Kessa_ProjectInfo> projects;
    if (CTourInfoManager* store = CTourInfoManager::existingInstance())
        projects = store->copyProjects();
    for (size_t next = 0; next < projects.size() && m_running.load() == 1;) {
        const int32_t now = int32_t(clock.nowSeconds());
        const int32_t due = g_nextSwitch.load();
        if (due < now || due < 0) {
            showProject(projects[next]);
            g_nextSwitch.store(now + projects[next].StayTime);
            ++next;
        }
        if (m_running.load() != 1)
            break;
        clock.sleepMs(kStepSleepMs, m_running);
    }
}

} // namespace kessa
