#include "api/CPlaybackHandle.h"

#include <mutex>

namespace kessa {

namespace {
std::mutex g_mutex;
CPlaybackHandle* g_instance = nullptr;
}

CPlaybackHandle* CPlaybackHandle::Instance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_instance)
        g_instance = new CPlaybackHandle();
    return g_instance;
}

void CPlaybackHandle::UnInstance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    delete g_instance;
    g_instance = nullptr;
}

int CPlaybackHandle::onAnswer(const LogicMsg&, const LogicMsg&)
{
    return 0;
}

int CPlaybackHandle::onNotify(const LogicMsg&)
{
    return 0;
}

} // namespace kessa
