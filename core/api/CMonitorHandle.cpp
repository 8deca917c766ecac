#include "api/CMonitorHandle.h"

#include <mutex>

namespace kessa {

namespace {
std::mutex g_mutex;
CMonitorHandle* g_instance = nullptr;
}

CMonitorHandle* CMonitorHandle::Instance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_instance)
        g_instance = new CMonitorHandle();
    return g_instance;
}

void CMonitorHandle::UnInstance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    delete g_instance;
    g_instance = nullptr;
}

int CMonitorHandle::onAnswer(const LogicMsg&, const LogicMsg&)
{
    return 0;
}

int CMonitorHandle::onNotify(const LogicMsg&)
{
    return 0;
}

} // namespace kessa
