#include "CMyThread.h"

#include <chrono>

CMyThread::CMyThread(QObject* parent)
    : QThread(parent)
{
}

CMyThread::~CMyThread()
{
    requestStop();
    // The function gets the stop request and leaves; a run function that
    // never looks at it still ends on its owner's flag, which the owner
    // sets before deleting us.
    wait();
    // QThread::wait works through Qt's own locks, which ThreadSanitizer
    // cannot see; the body's last step under our mutex orders everything
    // it did (its waits on m_wake included) before the members go.
    std::lock_guard<std::mutex> lock(m_mutex);
}

void CMyThread::setRunFunction(RunFunction function, void* object)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_function = function;
    m_object = object;
}

void CMyThread::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    requestInterruption();
    m_wake.notify_all();
    exit(0);
}

bool CMyThread::stopRequested()
{
    QThread* self = QThread::currentThread();
    return self && self->isInterruptionRequested();
}

void CMyThread::sleepMs(int ms)
{
    auto* self = qobject_cast<CMyThread*>(QThread::currentThread());
    if (!self) {
        QThread::msleep(ms < 0 ? 0 : ulong(ms));
        return;
    }
    std::unique_lock<std::mutex> lock(self->m_mutex);
    self->m_wake.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms), [self] { return self->m_stop; });
}

void CMyThread::run()
{
    RunFunction function;
    void* object;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        function = m_function;
        object = m_object;
    }
    if (function)
        function(object);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ran = true;
}
