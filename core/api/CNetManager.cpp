/*
 * Keeps one process-wide event callback with its user pointer, and turns a device record query
 * into a request message posted through CAppThread.
 */
#include "api/CNetManager.h"

#include "api/CAppThread.h"
#include "api/LogicMsg.h"

#include <cstring>

namespace kessa {

CNetManager* CNetManager::Instance()
{
    static CNetManager* instance = new CNetManager;
    return instance;
}

void CNetManager::setCallback(Kessa_Client_EventCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A null argument keeps the earlier value, so callback and user pointer can be set in separate
    // calls.
    if (callback)
        m_callback = callback;
    if (user)
        m_user = user;
    m_registered = true;
}

int CNetManager::queryDeviceRecord(const NetQueryRecord& query, int extra)
{
    LogicMsg m;
    m.type = LOT_Request_QueryRecord;
    m.kind = LOGIC_MSG_REQUEST;
    m.deviceId = query.deviceId;
    m.channel = query.channel;
    m.param1 = query.selector;
    m.param2 = query.recordType;
    m.param3 = extra;
    m.param4 = query.extra;
    // The message's window field carries the begin time here, not a window index.
    m.window = query.begin;
    m.param5 = query.end;
    char text[sizeof query.text];
    std::memcpy(text, query.text, sizeof text);
    // Guarantees termination: text that fills the whole field loses its last byte.
    text[sizeof text - 1] = '\0';
    setPayloadText(m, text, 0, sizeof text);
    CAppThread::postMessage(&m);
    // 0 means only that the request was handed over; the result of the post is not checked.
    return 0;
}

} // namespace kessa
