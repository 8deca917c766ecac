// Exports kept for the interface's sake: constants and calls that do nothing.
#include "KessaClient.h"

#include "api/CDataCenter.h"
#include "api/ExportGate.h"

using namespace kessa;

// Vendor types 0, 1, 2, 3 and 7.
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetVendorCap(void)
{
    // Even a constant answer passes the gate first, so a refused caller gets the refusal code and
    // not the mask.
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // One bit per vendor type: 1 + 2 + 4 + 8 + 128 = 143, which sets bits 0, 1, 2, 3 and 7.
    return 143;
}

// Local and cloud logins.
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetPlatformCap(void)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // Bits 0 and 1, 1 + 2, one for each kind of login.
    return 3;
}

// Kept, never called back.
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RegisterAllCallback(int kind, void* callback, void* user)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // Only kinds 0 and 1 are stored; another kind changes nothing, yet the caller still gets 1.
    if (kind == 0 || kind == 1)
        CDataCenter::Instance()->setRegisteredCallbacks(kind, intptr_t(callback), intptr_t(user));
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_WriteLocalLogInfo(Kessa_LogInfo)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // The record is dropped unread, and a caller past the gate gets 0.
    return 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetAlarmArmConfig(intptr_t, intptr_t, intptr_t, intptr_t)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // The four arguments are ignored and nothing is written through them, so output the caller
    // expects stays as it was.
    return 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SetAlarmArmConfig(intptr_t, intptr_t, intptr_t, intptr_t)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_TestIP(intptr_t)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SaveCaptureInfo(intptr_t)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // Unlike the stubs above that answer 0, the two capture calls report an explicit error code.
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_QueryCaptureInfo(intptr_t, intptr_t, intptr_t, intptr_t,
                                                                       intptr_t, intptr_t)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}
