#include "api/CConfigureHandle.h"

#include <mutex>

namespace kessa {

namespace {
std::mutex g_mutex;
CConfigureHandle* g_instance = nullptr;
}

CConfigureHandle* CConfigureHandle::Instance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_instance)
        g_instance = new CConfigureHandle();
    return g_instance;
}

void CConfigureHandle::UnInstance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    delete g_instance;
    g_instance = nullptr;
}

int CConfigureHandle::onAnswer(const LogicMsg&, const LogicMsg&)
{
    return 0;
}

int CConfigureHandle::onNotify(const LogicMsg&)
{
    return 0;
}

int CConfigureHandle::nextBatchUpgrade()
{
    return 1;
}

int CConfigureHandle::refreshDevice(int)
{
    return 1;
}

} // namespace kessa
