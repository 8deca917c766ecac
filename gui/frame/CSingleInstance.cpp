#include "CSingleInstance.h"

#include <QDebug>
#include <QFile>
#include <QSharedMemory>
#include <QSystemSemaphore>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

// Who holds the segment at that key file: what a refused start is told
// apart by (a live copy, or a segment whose owner has gone).
QString holderOf(const QString& keyFile)
{
    const key_t key = ::ftok(QFile::encodeName(keyFile).constData(), 'Q');
    const int id = key == -1 ? -1 : ::shmget(key, 0, 0);
    struct shmid_ds info {};
    if (id == -1 || ::shmctl(id, IPC_STAT, &info) != 0)
        return QStringLiteral("(key %1: no segment)").arg(qlonglong(key));
    const bool creatorAlive = ::kill(info.shm_cpid, 0) == 0 || errno == EPERM;
    // The key is a 16-bit hash of the key file's inode: a live creator
    // working in another folder holds another key file of the same key.
    const QString proc = QStringLiteral("/proc/%1/").arg(info.shm_cpid);
    return QStringLiteral("(key %1, attached %2, creator %3 %4, last %5, creator's program %6 in %7)")
        .arg(qlonglong(key))
        .arg(qulonglong(info.shm_nattch))
        .arg(info.shm_cpid)
        .arg(creatorAlive ? QStringLiteral("running") : QStringLiteral("gone"))
        .arg(info.shm_lpid)
        .arg(QFile::symLinkTarget(proc + QStringLiteral("exe")))
        .arg(QFile::symLinkTarget(proc + QStringLiteral("cwd")));
}

// Removes the segment at that key file's key if nobody is attached to it: a
// running copy stays attached to its segment for as long as it runs.
bool removeUnattached(const QString& keyFile)
{
    const key_t key = ::ftok(QFile::encodeName(keyFile).constData(), 'Q');
    if (key == -1)
        return false;
    const int id = ::shmget(key, 0, 0);
    if (id == -1)
        return errno == ENOENT;   // gone meanwhile: the create may go on
    struct shmid_ds info {};
    if (::shmctl(id, IPC_STAT, &info) != 0 || info.shm_nattch != 0)
        return false;
    return ::shmctl(id, IPC_RMID, nullptr) == 0;
}

} // namespace

bool CSingleInstance::isRunning(const QString& applicationName)
{
    const QSharedMemory probe(segmentKey(applicationName));
    const key_t key = ::ftok(QFile::encodeName(probe.nativeKey()).constData(), 'Q');
    const int id = key == -1 ? -1 : ::shmget(key, 0, 0);
    struct shmid_ds info {};
    return id != -1 && ::shmctl(id, IPC_STAT, &info) == 0 && info.shm_nattch > 0;
}

CSingleInstance::CSingleInstance(const QString& applicationName)
    : m_name(applicationName)
{
}

CSingleInstance::~CSingleInstance()
{
    release();
}

QString CSingleInstance::segmentKey(const QString& applicationName)
{
    return QStringLiteral("SystemObject_") + applicationName;
}

bool CSingleInstance::tryLock()
{
    // The kernel gives back a semaphore held by a process that died, so the
    // semaphore itself never stays taken.
    m_semaphore = std::make_unique<QSystemSemaphore>(m_name, 1, QSystemSemaphore::Open);
    m_semaphoreHeld = m_semaphore->acquire();
    {
        // Attaching and detaching removes a segment nobody is attached to
        // any more (its owner crashed or was killed); a live owner keeps it.
        // The segment is found through its key file; a missing one (a
        // cleaned temporary folder) is made first, so that a left segment
        // whose key the new file maps to is found and removed too.
        QSharedMemory stale(segmentKey(m_name));
        const QByteArray keyPath = QFile::encodeName(stale.nativeKey());
        QFile keyFile(stale.nativeKey());
        if (!keyFile.exists() && keyFile.open(QIODevice::WriteOnly))
            keyFile.close();
        // The key is a short hash of the key file's inode, and removing the
        // left segment also removes its key file. A file made again gets
        // another inode, whose key may be taken by a segment a killed copy
        // in another temporary folder left: create would then refuse. A
        // second link keeps the inode, so the segment created below has the
        // very key that was just cleared.
        const QByteArray keepPath = keyPath + ".keep";
        ::unlink(keepPath.constData());
        const bool kept = ::link(keyPath.constData(), keepPath.constData()) == 0;
        if (stale.attach())
            stale.detach();
        if (kept) {
            // Renaming a link onto another link of the same file does nothing.
            if (QFile::exists(stale.nativeKey()) || ::rename(keepPath.constData(), keyPath.constData()) != 0)
                ::unlink(keepPath.constData());
        }
    }
    m_segment = std::make_unique<QSharedMemory>(segmentKey(m_name));
    bool created = m_segment->create(1, QSharedMemory::ReadWrite);
    // The key is shared with every key file of the same 16-bit inode hash,
    // so a segment can appear at it after the clean-up above (left or made
    // meanwhile in another folder). One nobody is attached to is no running
    // copy's: it goes, and the create is tried again (a few times, bounded).
    for (int again = 0; !created && again < 3 && m_segment->error() == QSharedMemory::AlreadyExists &&
                        removeUnattached(m_segment->nativeKey());
         ++again)
        created = m_segment->create(1, QSharedMemory::ReadWrite);
    if (!created) {
        qDebug() << "single instance:" << m_segment->errorString() << holderOf(m_segment->nativeKey());
        m_segment.reset();
        return false;
    }
    if (m_semaphoreHeld) {
        m_semaphore->release();
        m_semaphoreHeld = false;
    }
    return true;
}

void CSingleInstance::release()
{
    if (m_segment) {
        m_segment->detach();
        m_segment.reset();
    }
    if (m_semaphore && m_semaphoreHeld) {
        m_semaphore->release();
        m_semaphoreHeld = false;
    }
    m_semaphore.reset();
}
