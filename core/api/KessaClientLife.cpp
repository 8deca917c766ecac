// Life-cycle exports: bring the dispatcher, the router and its modules up
// before any login, and tear them down in a fixed order.
#include "KessaClient.h"

#include "api/CNetManager.h"
#include "api/CAlarmHandle.h"
#include "api/CAppThread.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/ExportGate.h"

#include <QCoreApplication>
#include <QThread>

#include <unistd.h>

#include <cstdlib>
#include <mutex>

using namespace kessa;

namespace {
// Init and UnInit run one at a time.
std::mutex g_lifeMutex;

// A host that returns from main without UnInit: the core's threads must end
// before the exit handlers free the Qt state they use.
void uninitAtExit()
{
    CAppThread* dispatcher = CAppThread::current();
    // exit() called from the dispatcher (the event callback) cannot wait for it.
    if (!dispatcher || QThread::currentThread() == dispatcher)
        return;
    Kessa_Client_UnInit();
}

// Returning from main runs the main thread's thread-local destructors
// before any exit handler, so a guard made there ends the core while every
// library's statics are still whole. An exit() from another thread falls
// back to an exit handler.
struct MainThreadExit {
    ~MainThreadExit()
    {
        if (gettid() == getpid())
            uninitAtExit();
    }
};

void registerExitHandler()
{
    if (gettid() == getpid()) {
        thread_local MainThreadExit guard;
        (void)&guard;
    }
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(&uninitAtExit); });
}
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_Init(int, Kessa_Client_EventCallback callback, void* user,
                                                           int clientKind)
{
    registerExitHandler();
    std::lock_guard<std::mutex> lock(g_lifeMutex);
    ExportGate::open();
    CMessageBroker::Instance()->setEventCallback(callback, user);
    CNetManager::Instance()->setCallback(callback, user);
    if (!CAppThread::current())
        CAppThread::setCurrent(new CAppThread());
    CDataCenter::Instance()->setClientKind(clientKind);
    // A host's own application object may go first, at the end of main: the
    // core ends before it. Qt's own clean-ups of that moment (the database
    // drivers' among them, added once the core opened its first store) run
    // in the reverse order of their adding, so this one is added last.
    qRemovePostRoutine(&uninitAtExit);
    qAddPostRoutine(&uninitAtExit);
    return 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_UnInit(void)
{
    std::lock_guard<std::mutex> lock(g_lifeMutex);
    // From here on every export answers at once and touches nothing; the
    // teardown starts once the calls already inside have left.
    ExportGate::close();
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
