/*
 * Translates the error numbers of three SDK families into the program's own result codes.
 * ConvertSdkError picks a table by family and lookup scans it for an exact match. The maker's
 * family treats all non-negative values as success before any table is read, while the other two
 * rely on their rows alone. A number without a row, or an unknown family, yields 0. The tables are
 * constant and nothing is stored between calls.
 */
#include "engine/ConvertSdkError.h"
#include "api/KessaLog.h"

#include "KessaResult.h"

#include <cstdio>

namespace kessa {
namespace {

// The key is 64 bits wide so that one row type holds both the maker's negative codes and words
// such as 0x80000003, which do not fit a signed 32-bit integer.
struct Row {
    int64_t sdk;
    int code;
};

// The maker's protocol: every value of 0 and above is success.
constexpr Row kMakerRows[] = {
    {-10000, KESSA_CLIENT_ERROR_NOT_SUPPORT},
    {-10001, KESSA_CLIENT_ERROR_SDK_11},
    {-10002, KESSA_CLIENT_ERROR_INVALID_PARAM},
    {-10005, KESSA_CLIENT_ERROR_TIMEOUT},
    {-10007, KESSA_CLIENT_ERROR_DEVICE_NOTEXIST},
    {-11000, KESSA_CLIENT_ERROR_NOT_SUPPORT},
    {-11001, KESSA_CLIENT_ERROR_NOT_SUPPORT},
    {-11200, KESSA_CLIENT_ERROR_SDK_10},
    {-11202, KESSA_CLIENT_ERROR_SDK_10},
    {-11201, KESSA_CLIENT_ERROR_SDK_21},
    {-11300, KESSA_CLIENT_ERROR_NO_POWER},
    {-11301, KESSA_CLIENT_ERROR_PASSWORD},
    {-11314, KESSA_CLIENT_ERROR_PASSWORD},
    {-11315, KESSA_CLIENT_ERROR_PASSWORD},
    {-11302, KESSA_CLIENT_ERROR_USER_NOTEXIST},
    {-11303, KESSA_CLIENT_ERROR_USER_LOCKED},
    {-11304, KESSA_CLIENT_ERROR_IN_BLACKLIST},
    {-11306, KESSA_CLIENT_ERROR_OFFLINE},
    {-11307, KESSA_CLIENT_ERROR_OFFLINE},
    {-11400, KESSA_CLIENT_ERROR_NEED_REBOOT},
    {-11401, KESSA_CLIENT_ERROR_NEED_REBOOT},
    {-11404, KESSA_CLIENT_ERROR_SDK_40},
    {-11405, KESSA_CLIENT_ERROR_SDK_41},
    {-11613, KESSA_CLIENT_ERROR_TIMEOUT},
    {-11700, KESSA_CLIENT_ERROR_SDK_42},
};

// HCNetSDK: positive error numbers.
constexpr Row kHcRows[] = {
    {1, KESSA_CLIENT_ERROR_PASSWORD},
    {2, KESSA_CLIENT_ERROR_NO_POWER},
    {3, KESSA_CLIENT_ERROR_SDK_11},
    {7, KESSA_CLIENT_ERROR_CONNECT_SERVER},
    {14, KESSA_CLIENT_ERROR_TIMEOUT},
    {17, KESSA_CLIENT_ERROR_INVALID_PARAM},
    {47, KESSA_CLIENT_ERROR_USER_NOTEXIST},
};

// dhnetsdk: 32-bit error words.
constexpr Row kDhRows[] = {
    {0, KESSA_CLIENT_SUCCESS},
    {0x80000001, KESSA_CLIENT_SUCCESS},
    {0x80000003, KESSA_CLIENT_ERROR_NOT_SUPPORT},
    {0x8000004F, KESSA_CLIENT_ERROR_NOT_SUPPORT},
    {0x80000004, KESSA_CLIENT_ERROR_INVALID_PARAM},
    {0x80000007, KESSA_CLIENT_ERROR_INVALID_PARAM},
    {0x80000005, KESSA_CLIENT_ERROR_SDK_10},
    {0x80000008, KESSA_CLIENT_ERROR_SDK_11},
    {0x8000001D, KESSA_CLIENT_ERROR_SDK_11},
    {0x80000019, KESSA_CLIENT_ERROR_NO_POWER},
    {0x80000094, KESSA_CLIENT_ERROR_NO_POWER},
    {0x8000017B, KESSA_CLIENT_ERROR_NO_POWER},
    {0x80000064, KESSA_CLIENT_ERROR_PASSWORD},
    {0x80000096, KESSA_CLIENT_ERROR_PASSWORD},
    {0x80000097, KESSA_CLIENT_ERROR_PASSWORD},
    {0x80000065, KESSA_CLIENT_ERROR_USER_NOTEXIST},
    {0x80000093, KESSA_CLIENT_ERROR_USER_NOTEXIST},
    {0x80000068, KESSA_CLIENT_ERROR_USER_LOCKED},
    {0x80000069, KESSA_CLIENT_ERROR_IN_BLACKLIST},
    {0x8000006B, KESSA_CLIENT_ERROR_OFFLINE},
    {0x8000006C, KESSA_CLIENT_ERROR_OFFLINE},
};

// Taking the array by reference lets the compiler deduce N, so rows can be added without updating
// a count. The scan is linear and the rows need no sorting, but if a key were repeated the first
// row would win.
template <size_t N>
bool lookup(const Row (&rows)[N], int64_t value, int* code)
{
    for (const Row& row : rows) {
        if (row.sdk == value) {
            *code = row.code;
            return true;
        }
    }
    // On a miss the output is left untouched, so callers must go by the returned bool.
    return false;
}

} // namespace

// The family decides what a number means: 7 is success for family 0 but
// KESSA_CLIENT_ERROR_CONNECT_SERVER for family 2.
int ConvertSdkError(int32_t sdkError, int family)
{
    int code = 0;
    switch (family) {
    case 0:
    case 8:
    case 9:
        if (sdkError >= 0)
            return KESSA_CLIENT_SUCCESS;
        // Only negative values get this far. For example, -11314 matches its row and gives
        // KESSA_CLIENT_ERROR_PASSWORD.
        if (lookup(kMakerRows, sdkError, &code))
            return code;
        // This is the only family that logs an unlisted number, which keeps the raw value visible
        // although the caller receives 0.
        qCDebug(::kessa::lcCore, "sdk untreased error = %d", sdkError);
        return 0;
    case 2:
        return lookup(kHcRows, sdkError, &code) ? code : 0;
    // For example, 0x80000003 arrives as -2147483645. The cast to uint32_t turns it into
    // 2147483651, which equals the key in the table; widening the signed value directly would keep
    // it negative and match no row.
    case 3:
        // The SDK's words are unsigned; compare them as such.
        return lookup(kDhRows, static_cast<int64_t>(static_cast<uint32_t>(sdkError)), &code) ? code : 0;
    default:
        return 0;
    }
}

} // namespace kessa
