#include "engine/ISocketInterFace.h"

namespace kessa {

ISocketInterFace::~ISocketInterFace() = default;

ISocketInterFace* CreateVendorConnection(int, int)
{
    return nullptr;
}

void ReleaseVendorConnection(int, int)
{
}

} // namespace kessa
