// The one connection object per device family, made on first use under a
// process-wide lock.
#include "engine/ISocketInterFace.h"

#include "engine/CZephConnect.h"

#include <mutex>

namespace kessa {

namespace {

std::mutex g_factoryMutex;
ISocketInterFace* g_zeph = nullptr;
ISocketInterFace* g_override = nullptr;

} // namespace

ISocketInterFace* CreateVendorConnection(int, int vendorType)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    if (g_override)
        return g_override;
    switch (vendorType) {
    case 0:
    case 8:
    case 9:
        if (!g_zeph)
            g_zeph = new (std::nothrow) CZephConnect();
        return g_zeph;
    default:
        return nullptr;
    }
}

void ReleaseVendorConnection(int, int vendorType)
{
    ISocketInterFace* doomed = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        switch (vendorType) {
        case 0:
        case 8:
        case 9:
            doomed = g_zeph;
            g_zeph = nullptr;
            break;
        default:
            break;
        }
    }
    delete doomed;
}

void OverrideVendorConnection(ISocketInterFace* connection)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_override = connection;
}

} // namespace kessa
