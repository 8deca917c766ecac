// The one connection object per device family.
#include "engine/ISocketInterFace.h"

namespace kessa {

// The families come with their connections; until then no vendor type has one.
ISocketInterFace* CreateVendorConnection(int, int)
{
    return nullptr;
}

void ReleaseVendorConnection(int, int)
{
}

} // namespace kessa
