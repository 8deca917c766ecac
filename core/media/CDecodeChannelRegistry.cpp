#include "media/CDecodeChannelRegistry.h"

#include <mutex>

namespace kessa {

namespace {
std::mutex g_mutex;
}

CDecodeChannelRegistry* CDecodeChannelRegistry::Instance()
{
    // Lives until the process ends.
    static CDecodeChannelRegistry* registry = new CDecodeChannelRegistry();
    return registry;
}

bool CDecodeChannelRegistry::init(int windowCount)
{
    if (windowCount > 320)
        return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    m_count = windowCount;
    return true;
}

int CDecodeChannelRegistry::windowCount() const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return m_count;
}

} // namespace kessa
