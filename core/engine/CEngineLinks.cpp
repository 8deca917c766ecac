/*
 * Passes the data centre's wishes on to the router, so that the data centre depends on an
 * interface and not on the engine. Most calls look up the router that exists at that moment and do
 * nothing when there is none; prepareRouter is the call that asks for one to be there, so it has
 * to come before the others can have an effect.
 */
#include "engine/CEngineLinks.h"

#include "api/CMessageBroker.h"
#include "api/LogicMsg.h"
#include "api/PingHost.h"
#include "engine/CLogicMdl.h"

namespace kessa {

namespace {

// Uses the lookups for existing objects, so a late call during shutdown does not bring a broker or
// router back to life.
CLogicMdl* router()
{
    CMessageBroker* broker = CMessageBroker::Existing();
    return broker ? broker->existingRouter() : nullptr;
}

} // namespace

CEngineLinks* CEngineLinks::Instance()
{
    static CEngineLinks links;
    return &links;
}

bool CEngineLinks::ping(const QString& address, int timeoutMs)
{
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during the ping.
    return pingHost(address.toLocal8Bit().constData(), timeoutMs);
}

void CEngineLinks::addReachableDevice(int deviceId)
{
    if (CLogicMdl* r = router())
        r->AddReachableDevice(deviceId);
}

void CEngineLinks::addUnreachableDevice(int deviceId)
{
    if (CLogicMdl* r = router())
        r->AddUnreachableDevice(deviceId);
}

void CEngineLinks::reloginDevice(int deviceId)
{
    if (CLogicMdl* r = router())
        r->ReloginDevice(deviceId);
}

void CEngineLinks::closeDeviceForRemoval(int deviceId)
{
    // The live-view handle closes the device's windows before this notice;
    // the login module logs the device out and reports the removal's result.
    CLogicMdl* r = router();
    if (!r)
        return;
    LogicMsg msg;
    msg.type = LOT_Request_Relogin;
    // Marked as a notification, so it takes the receiver's HandleNotify path and not that of a
    // request.
    msg.kind = LOGIC_MSG_NOTIFICATION;
    msg.deviceId = deviceId;
    r->PostRequest(msg);
}

void CEngineLinks::prepareRouter()
{
    CMessageBroker::Instance()->getRouter();
}

void CEngineLinks::startLinkCheck()
{
    if (CLogicMdl* r = router())
        r->StartCheckAllDevLinkStatus();
}

void CEngineLinks::startRecordThread()
{
    if (CLogicMdl* r = router())
        r->StartRecordThread();
}

} // namespace kessa
