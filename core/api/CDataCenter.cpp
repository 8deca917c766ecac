// PLACEHOLDER data centre; replaced by the real one.
#include "api/CDataCenter.h"

#include <mutex>

namespace kessa {

namespace {
std::mutex g_mutex;
CDataCenter* g_instance = nullptr;
}

CDataCenter* CDataCenter::Instance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_instance)
        g_instance = new CDataCenter();
    return g_instance;
}

void CDataCenter::UnInstance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    delete g_instance;
    g_instance = nullptr;
}

void CDataCenter::saveDevice(int)
{
}

} // namespace kessa
