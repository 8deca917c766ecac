// PLACEHOLDER: see CMessageBroker.h.
#include "api/CMessageBroker.h"

#include <QMutex>

namespace kessa {

namespace {
QMutex g_lock;
CMessageBroker* g_instance = nullptr;
}

CMessageBroker* CMessageBroker::Instance()
{
    QMutexLocker locker(&g_lock);
    if (!g_instance)
        g_instance = new CMessageBroker;
    return g_instance;
}

void CMessageBroker::UnInstance()
{
    QMutexLocker locker(&g_lock);
    delete g_instance;
    g_instance = nullptr;
}

void CMessageBroker::setEventCallback(Kessa_Client_EventCallback callback, void* user)
{
    QMutexLocker locker(&g_lock);
    m_callback = callback;
    m_user = user;
}

void CMessageBroker::raiseEvent(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3,
                                intptr_t v4, intptr_t v5, intptr_t v6)
{
    Kessa_Client_EventCallback cb;
    void* user;
    {
        QMutexLocker locker(&g_lock);
        cb = m_callback;
        user = m_user;
    }
    if (cb)
        cb(type, kind, v1, v2, v3, v4, v5, v6, user);
}

} // namespace kessa
