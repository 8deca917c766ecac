// Device connection of one device family.
// Placeholder: the connection interface and its four families come with the
// device engine; until then there is no family and the factory returns null.
#pragma once

namespace kessa {

class ISocketInterFace
{
public:
    virtual ~ISocketInterFace();
};

// The connection object of the vendor type's family, created on first use;
// null for vendor types without a family.
ISocketInterFace* CreateVendorConnection(int deviceType, int vendorType);
// Deletes the family's object so that the next create makes a new one.
void ReleaseVendorConnection(int deviceType, int vendorType);

} // namespace kessa
