#include "CMyThread.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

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
}

void CMyThread::setRunFunction(RunFunction function, void* object)
{
    QMutexLocker lock(&m_mutex);
    m_function = function;
    m_object = object;
}

void CMyThread::requestStop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
    }
    requestInterruption();
    m_wake.wakeAll();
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
    QDeadlineTimer deadline(ms < 0 ? 0 : ms);
    QMutexLocker lock(&self->m_mutex);
    while (!self->m_stop && !deadline.hasExpired())
        self->m_wake.wait(&self->m_mutex, deadline);
}

void CMyThread::run()
{
    RunFunction function;
    void* object;
    {
        QMutexLocker lock(&m_mutex);
        function = m_function;
        object = m_object;
    }
    if (function)
        function(object);
}
