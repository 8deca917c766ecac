// PLACEHOLDER: see CWriteLogThread.h.
#include "api/CWriteLogThread.h"

#include <QDebug>
#include <QMutex>

namespace kessa {

namespace {
QMutex g_lock;
CWriteLogThread* g_instance = nullptr;
}

CWriteLogThread* CWriteLogThread::Instance()
{
    QMutexLocker locker(&g_lock);
    if (!g_instance)
        g_instance = new CWriteLogThread;
    return g_instance;
}

void CWriteLogThread::UnInstance()
{
    QMutexLocker locker(&g_lock);
    delete g_instance;
    g_instance = nullptr;
}

void CWriteLogThread::addLine(const QString& line)
{
    qDebug().noquote() << "error log:" << line;
}

} // namespace kessa
