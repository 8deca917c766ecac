// Conversion of the device SDKs' errors into the core's client result codes.
#pragma once

#include <cstdint>

namespace kessa {

// Families of the conversion: 0, 8 and 9 the maker's protocol, 2 HCNetSDK,
// 3 dhnetsdk; any other value knows no error.
//
// Returns 1 for success, a negative KESSA_CLIENT_ERROR_* code, or 0 for an
// error the table does not know (the maker's protocol prints those).
int ConvertSdkError(int32_t sdkError, int family);

} // namespace kessa
