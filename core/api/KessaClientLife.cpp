// Life-cycle exports: bring the dispatcher, the router and its modules up
// before any login, and tear them down in a fixed order.
#include "KessaClient.h"

#include "api/CNetManager.h"
#include "api/CAlarmHandle.h"
#include "api/CAppThread.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"

#include <mutex>

using namespace kessa;

namespace {
// Init and UnInit run one at a time.
std::mutex g_lifeMutex;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_Init(int, Kessa_Client_EventCallback callback, void* user,
                                                           int clientKind)
{
    std::lock_guard<std::mutex> lock(g_lifeMutex);
    CMessageBroker::Instance()->setEventCallback(callback, user);
    CNetManager::Instance()->setCallback(callback, user);
    if (!CAppThread::current())
        CAppThread::setCurrent(new CAppThread());
    CDataCenter::Instance()->setClientKind(clientKind);
    return 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_UnInit(void)
{
    std::lock_guard<std::mutex> lock(g_lifeMutex);
    CNetManager::Instance()->setCallback(nullptr, nullptr);
    if (CAppThread* dispatcher = CAppThread::current()) {
        dispatcher->stopAndWait();
        // The alarm thread feeds only the dispatcher, which has ended; stop it
        // before the broker it pushes into is deleted.
        if (CAlarmHandle* alarms = CAlarmHandle::Existing())
            alarms->stop(-1);
        // No post reaches the router from here on.
        CAppThread::setCurrent(nullptr);
        delete dispatcher;
    }
    if (CMessageBroker* broker = CMessageBroker::Existing())
        broker->setEventCallback(nullptr, nullptr);
    return 0;
}
