// Exports of the device list file, the LAN search cache and the automatic
// address correction.
#include "KessaClient.h"

#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/ExportGate.h"
#include "engine/CLogicMdl.h"

using namespace kessa;

// The file holds every stored device login: device managers only.
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_ExportDevicesDB(QString folder)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    CDataCenter* center = CDataCenter::Instance();
    if (!center->getUserPower(USER_RIGHT_DEVICE_MANAGER))
        return KESSA_CLIENT_ERROR_NO_POWER;
    if (folder.isEmpty())
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return center->exportDevices(folder);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_ImportDevicesDB(QString file)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    CDataCenter* center = CDataCenter::Instance();
    if (!center->getUserPower(USER_RIGHT_DEVICE_MANAGER))
        return KESSA_CLIENT_ERROR_NO_POWER;
    if (file.isEmpty())
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return center->importDevices(file);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetLanDeviceInfo(QString key, Kessa_LanDeviceInfo* device)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!device)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return CDataCenter::Instance()->getLanDeviceInfo(key, device) > 0 ? 1 : 0;
}

// One switch for both flags: the re-login thread's move of a device reads
// the router's, the stored address follows the data centre's.
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_EnableAutoModDeviceIP(int on)
{
    auto call = ExportGate::enter(USER_RIGHT_CLIENT_CONFIG);
    if (!call)
        return call.refusal();
    CMessageBroker* broker = CMessageBroker::Existing();
    CLogicMdl* router = broker ? broker->existingRouter() : nullptr;
    if (!router)
        return 0;
    router->EnableAutoModDeviceIP(on != 0);
    CDataCenter::Instance()->setAutoModifyIP(on);
    return 1;
}
