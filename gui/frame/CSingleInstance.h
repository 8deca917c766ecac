// One running copy of a program: a system semaphore named after the
// program serialises the check, and a one-byte shared-memory segment
// "SystemObject_<name>" marks the running copy. A segment that a crashed or
// killed copy left behind has no process attached; it is removed before the
// check, so it never blocks the next start.
#pragma once

#include <QString>

#include <memory>

class QSharedMemory;
class QSystemSemaphore;

class CSingleInstance
{
public:
    explicit CSingleInstance(const QString& applicationName);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Acquires the semaphore and tries to create the segment. True: this is
    // the only copy (the semaphore is released again). False: another copy
    // runs; the semaphore stays acquired until release() so that a third
    // start waits while the caller tells the operator.
    bool tryLock();
    // Releases what tryLock left acquired and detaches the segment, so a
    // new copy can start at once (restart).
    void release();

    static QString segmentKey(const QString& applicationName);
    // Whether a live copy of the program holds its segment now (a killed
    // copy's segment has no process attached). Changes nothing.
    static bool isRunning(const QString& applicationName);

private:
    QString m_name;
    std::unique_ptr<QSystemSemaphore> m_semaphore;
    std::unique_ptr<QSharedMemory> m_segment;
    bool m_semaphoreHeld = false;
};
