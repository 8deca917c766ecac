// One running copy of a program per user and installation: a one-byte
// named shared-memory segment "SystemObject_<name>" + the user and the
// application folder marks the running copy, which holds an exclusive lock
// on it for as long as it runs. The kernel drops the lock when the process
// ends, however it ends, so a crashed or killed copy never blocks the next
// start; two installations, or two users, each run their own copy. Taking
// the lock never waits: a second start learns at once that a copy runs.
#pragma once

#include <QString>

class CSingleInstance
{
public:
    // applicationFolder: the folder the program runs from (empty: the
    // running program's folder).
    explicit CSingleInstance(const QString& applicationName, const QString& applicationFolder = QString());
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True: this is the only copy of this user and installation, and holds
    // the guard until release(). False: another copy holds it.
    bool tryLock();
    // Gives the guard up, so a new copy can start at once (restart).
    void release();

    // The segment's name for that program, user and folder.
    static QString segmentKey(const QString& applicationName, const QString& applicationFolder, uint user);

private:
    QString m_key;
    int m_fd = -1;
};
