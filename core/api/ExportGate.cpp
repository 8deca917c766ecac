#include "api/ExportGate.h"

#include "KessaResult.h"
#include "api/CDataCenter.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kessa {

namespace {

std::atomic<bool> g_closed{false};
std::atomic<int> g_inside{0};
std::mutex g_drainLock;
std::condition_variable g_drained;
// Calls of this thread inside the gate: a close from inside one (an exit
// handler run by an export's thread) must not wait for itself.
thread_local int t_inside = 0;

void leave()
{
    --t_inside;
    g_inside.fetch_sub(1);
    if (g_closed.load()) {
        std::lock_guard<std::mutex> lock(g_drainLock);
        g_drained.notify_all();
    }
}

} // namespace

ExportCall::~ExportCall()
{
    if (m_counted)
        leave();
}

ExportCall ExportGate::enter(int right)
{
    return admit(right, false);
}

ExportCall ExportGate::afterLoad(int right)
{
    return admit(right, true);
}

ExportCall ExportGate::admit(int right, bool waitForLoad)
{
    // Counted before the flag is read: a close that sets the flag after
    // this point sees the count and waits for this call.
    g_inside.fetch_add(1);
    ++t_inside;
    if (g_closed.load()) {
        leave();
        return ExportCall(KESSA_CLIENT_ERROR_NOT_SUPPORT, false);
    }
    if (right != kNoRight && !CDataCenter::Instance()->getUserPower(right))
        return ExportCall(KESSA_CLIENT_ERROR_NO_POWER, true);
    // A load under way is about to replace the stores a change goes to; it
    // always ends (a shutdown stops it only after this call has left).
    if (waitForLoad)
        CDataCenter::Instance()->waitForStores();
    return ExportCall(0, true);
}

void ExportGate::close()
{
    g_closed.store(true);
    std::unique_lock<std::mutex> lock(g_drainLock);
    g_drained.wait(lock, [] { return g_inside.load() <= t_inside; });
}

void ExportGate::open()
{
    g_closed.store(false);
}

bool ExportGate::isClosed()
{
    return g_closed.load();
}

} // namespace kessa
