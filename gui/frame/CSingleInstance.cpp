#include "CSingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

CSingleInstance::CSingleInstance(const QString& applicationName, const QString& applicationFolder)
{
    QString folder = applicationFolder;
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    m_key = segmentKey(applicationName, folder, uint(::geteuid()));
}

CSingleInstance::~CSingleInstance()
{
    release();
}

QString CSingleInstance::segmentKey(const QString& applicationName, const QString& applicationFolder, uint user)
{
    // The same installation reached through a link is the same installation.
    const QFileInfo info(applicationFolder);
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray folderHash =
        QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256).toHex().left(16);
    // A shared-memory name is one path component.
    QString name = applicationName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("SystemObject_%1.%2.%3").arg(name).arg(user).arg(QLatin1String(folderHash));
}

bool CSingleInstance::tryLock()
{
    if (m_fd >= 0)
        return true;
    const QByteArray name = "/" + QFile::encodeName(m_key);
    const int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        // No guard can be had (no shared memory, or a segment of that name
        // that is not this user's): the start goes on rather than being
        // held by something that is no running copy.
        qDebug().noquote() << QStringLiteral("single instance: no guard %1 (%2)")
                                  .arg(QString::fromLatin1(name), QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return true;
    }
    if (st.st_size < 1)
        (void)!::ftruncate(fd, 1);   // one byte; a segment of none still carries the lock
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            qDebug().noquote() << QStringLiteral("single instance: %1 is held by a running copy").arg(QString::fromLatin1(name));
            return false;
        }
        qDebug().noquote() << QStringLiteral("single instance: no lock on %1 (%2)")
                                  .arg(QString::fromLatin1(name), QString::fromLocal8Bit(std::strerror(error)));
        return true;
    }
    m_fd = fd;
    return true;
}

void CSingleInstance::release()
{
    if (m_fd < 0)
        return;
    // The segment's name stays: removing it would let a start that opened
    // it just before lock a segment nobody else could find any more.
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
