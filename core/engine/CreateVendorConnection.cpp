// The one connection object per device family, made on first use under a
// process-wide lock.
#include "engine/ISocketInterFace.h"

#include "engine/CDHConnect.h"
#include "engine/CHKConnect.h"
#include "engine/COnvifConnect.h"
#include "engine/CZephConnect.h"

#include <mutex>
#include <utility>

namespace kessa {

namespace {

std::mutex g_factoryMutex;
ISocketInterFace* g_zeph = nullptr;
ISocketInterFace* g_override = nullptr;
ISocketInterFace* g_onvif = nullptr;
ISocketInterFace* g_hk = nullptr;
ISocketInterFace* g_dh = nullptr;

// The caller holds g_factoryMutex, since slot is one of the pointers above. If the allocation
// fails, nothrow yields null, the slot stays empty and the next call tries again.
template <class T>
ISocketInterFace* made(ISocketInterFace*& slot)
{
    if (!slot)
        slot = new (std::nothrow) T();
    return slot;
}

} // namespace

ISocketInterFace* CreateVendorConnection(int, int vendorType)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    if (g_override)
        return g_override;
    switch (vendorType) {
    // These three vendor types share one object, so a release under type 8 also takes away the one
    // used under 0 and 9.
    case 0:
    case 8:
    case 9:
        return made<CZephConnect>(g_zeph);
    case KESSA_VENDOR_ONVIF:
        return made<COnvifConnect>(g_onvif);
    case KESSA_VENDOR_HCNET:
        return made<CHKConnect>(g_hk);
    case KESSA_VENDOR_DHNET:
        return made<CDHConnect>(g_dh);
    default:
        return nullptr;
    }
}

// Pointers handed out earlier for this family dangle afterwards, so their users must be finished
// with them.
void ReleaseVendorConnection(int, int vendorType)
{
    ISocketInterFace* doomed = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        switch (vendorType) {
        case 0:
        case 8:
        case 9:
            std::swap(doomed, g_zeph);
            break;
        case KESSA_VENDOR_ONVIF:
            std::swap(doomed, g_onvif);
            break;
        case KESSA_VENDOR_HCNET:
            std::swap(doomed, g_hk);
            break;
        case KESSA_VENDOR_DHNET:
            std::swap(doomed, g_dh);
            break;
        default:
            break;
        }
    }
    // Deleted outside the lock, so a slow destructor does not hold up the other families. An empty
    // slot or unknown type leaves null here, which delete ignores.
    delete doomed;
}

void OverrideVendorConnection(ISocketInterFace* connection)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_override = connection;
}

} // namespace kessa
