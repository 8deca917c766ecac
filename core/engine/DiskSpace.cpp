#include "engine/DiskSpace.h"

#include <mutex>

#include <sys/statvfs.h>

namespace kessa {

namespace {

std::mutex g_lock;
DiskSpaceProvider g_provider;

int64_t statvfsMegabytes(const std::string& root)
{
    struct statvfs st {};
    if (root.empty() || ::statvfs(root.c_str(), &st) != 0)
        return 0;
    // f_bavail, not f_bfree: blocks kept for root are no use to this process.
    return int64_t(uint64_t(st.f_bavail) * uint64_t(st.f_frsize) / (1024 * 1024));
}

} // namespace

int64_t diskFreeMegabytes(const std::string& root)
{
    DiskSpaceProvider provider;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        provider = g_provider;
    }
    return provider ? provider(root) : statvfsMegabytes(root);
}

void setDiskSpaceProvider(DiskSpaceProvider provider)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_provider = std::move(provider);
}

} // namespace kessa
