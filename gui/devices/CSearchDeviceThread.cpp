/*
 * Wraps the facade's blocking search in a thread run. The settings are shared with other threads
 * under one mutex; each run takes its copy, announces the start, blocks in the search and then
 * announces the end.
 */
#include "CSearchDeviceThread.h"

#include "CGlobalLogic.h"
#include "CModelManager.h"

CSearchDeviceThread::CSearchDeviceThread(QObject* parent)
    : QThread(parent)
{
    connect(this, &CSearchDeviceThread::searchStarted, CModelManager::Instance(),
            &CModelManager::onStartSearchDevice);
}

// Destroying a QThread that still runs is fatal, so this blocks until the search is over.
CSearchDeviceThread::~CSearchDeviceThread()
{
    // A run ends by itself when the core's search returns.
    wait();
}

void CSearchDeviceThread::setTimeout(int ms)
{
    QMutexLocker hold(&m_lock);
    m_timeout = ms;
}

void CSearchDeviceThread::setShowAdded(bool on)
{
    QMutexLocker hold(&m_lock);
    m_showAdded = on;
}

void CSearchDeviceThread::setIpv6(int on)
{
    QMutexLocker hold(&m_lock);
    m_ipv6 = on;
}

int CSearchDeviceThread::timeout() const
{
    QMutexLocker hold(&m_lock);
    return m_timeout;
}

bool CSearchDeviceThread::showAdded() const
{
    QMutexLocker hold(&m_lock);
    return m_showAdded;
}

int CSearchDeviceThread::ipv6() const
{
    QMutexLocker hold(&m_lock);
    return m_ipv6;
}

void CSearchDeviceThread::run()
{
    int timeoutMs;
    bool added;
    int v6;
    {
        // The inner scope frees the mutex before the search; otherwise every setter and getter
        // would block for its whole length.
        QMutexLocker hold(&m_lock);
        timeoutMs = m_timeout;
        added = m_showAdded;
        v6 = m_ipv6;
    }
    emit searchStateChanged(true);
    emit searchStarted();
    CGlobalLogic::Instance()->searchDevice(timeoutMs, added, v6);
    emit searchStateChanged(false);
    emit searchEnded();
}
