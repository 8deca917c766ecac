/*
 * Builds the list of volumes a recording may go to and reports their sizes. The normal source is
 * the kernel's mount table, filtered line by line and sized through statvfs; a function stored by
 * setProvider replaces it for both list and space. That function is the one piece of shared state.
 * It is copied under a mutex and called after the lock is released, so it may itself call back
 * into this namespace without a deadlock.
 */
#include "RecordDisks.h"

#include "CMainIni.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <sys/statvfs.h>
#include <unistd.h>

#include <mutex>

namespace RecordDisks {

bool volumeSpace(const QString& root, quint64* total, quint64* freeBytes);

namespace {

std::mutex& providerLock()
{
    // A function-local static is built on first use, so the lock is ready even for a caller that
    // runs during static initialisation.
    static std::mutex m;
    return m;
}

std::function<QList<RecordDisk>()>& provider()
{
    static std::function<QList<RecordDisk>()> p;
    return p;
}

// File systems that hold no recordings: kernel views, memory and helpers.
bool pseudoFileSystem(const QByteArray& type)
{
    static const QSet<QByteArray> kinds = {
        "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "ramfs", "cgroup", "cgroup2", "securityfs", "pstore",
        "debugfs", "tracefs", "mqueue", "hugetlbfs", "fusectl", "configfs", "bpf", "autofs", "binfmt_misc",
        "rpc_pipefs", "nsfs", "efivarfs", "squashfs", "iso9660", "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal"};
    return kinds.contains(type);
}

// The mount table escapes blanks and a few others as octal "\ooo".
QString unescape(const QByteArray& field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash: "\040" is read as octal 40, which is 32, a
        // blank. Anything that is not octal is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int v = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromLocal8Bit(out);
}

QList<RecordDisk> fromMountTable()
{
    QList<RecordDisk> disks;
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return disks;
    QSet<QString> seen;
    const QList<QByteArray> lines = mounts.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 4)
            continue;
        const QByteArray type = f[2];
        const QList<QByteArray> options = f[3].split(',');
        if (pseudoFileSystem(type) || options.contains("ro"))
            continue;
        const QString root = unescape(f[1]);
        // A root mounted more than once is listed once, by its first accepted line.
        if (root.isEmpty() || root.contains(QLatin1Char(',')) || seen.contains(root))
            continue;
        const QByteArray local = root.toLocal8Bit();
        // Creating a file in a folder needs both write and search permission on it.
        if (::access(local.constData(), W_OK | X_OK) != 0)
            continue;
        RecordDisk d;
        d.root = root;
        d.systemDisk = root == QLatin1String("/");
        // A volume whose size cannot be read stays in the list with spaceKnown false; the next
        // check drops it only when a known size is zero.
        d.spaceKnown = volumeSpace(root, &d.totalBytes, &d.freeBytes);
        // A volume of no blocks is no disk (an empty or unready mount).
        if (d.spaceKnown && d.totalBytes == 0)
            continue;
        seen.insert(root);
        disks.append(d);
    }
    return disks;
}

} // namespace

bool volumeSpace(const QString& root, quint64* total, quint64* freeBytes)
{
    *total = 0;
    *freeBytes = 0;
    // Block counts are in units of f_frsize: 1000 blocks of 4096 bytes give 4,096,000. Widening to
    // 64 bits comes before the multiplication. On failure both results stay 0.
    struct statvfs s;
    if (::statvfs(root.toLocal8Bit().constData(), &s) != 0)
        return false;
    *total = quint64(s.f_blocks) * s.f_frsize;
    *freeBytes = quint64(s.f_bavail) * s.f_frsize;
    return true;
}

bool space(const QString& root, quint64* total, quint64* freeBytes)
{
    std::function<QList<RecordDisk>()> p;
    {
        std::lock_guard<std::mutex> l(providerLock());
        p = provider();
    }
    // A test's list answers for its own disks.
    if (p)
        for (const RecordDisk& d : p())
            if (d.root == root) {
                *total = d.totalBytes;
                *freeBytes = d.freeBytes;
                return d.spaceKnown;
            }
    // Reached without a provider, and also for a root that the provider's list does not name.
    return volumeSpace(root, total, freeBytes);
}

RecordDisk folderDisk(const QString& folder, bool systemDisk)
{
    RecordDisk d;
    d.root = folder;
    d.systemDisk = systemDisk;
    d.spaceKnown = volumeSpace(folder, &d.totalBytes, &d.freeBytes);
    return d;
}

QList<RecordDisk> list()
{
    std::function<QList<RecordDisk>()> p;
    {
        std::lock_guard<std::mutex> l(providerLock());
        p = provider();
    }
    QList<RecordDisk> disks = p ? p() : fromMountTable();
    if (!p) {
        // One file system only: its volume is offered through the
        // application's data folder, never through "/" itself.
        bool other = false;
        for (const RecordDisk& d : disks)
            other = other || !d.systemDisk;
        // This also holds for an empty list, as when the user may not write to "/". The folder's
        // entry is not marked as the system disk, though it can lie on the same volume.
        if (!other) {
            const QString data = CMainIni::applicationFolder() + QStringLiteral("/data");
            if (QDir().mkpath(data) && ::access(QFile::encodeName(data).constData(), W_OK | X_OK) == 0)
                disks.append(folderDisk(data, false));
        }
    }
    // Covers the provider's entries and the data folder, which did not pass the mount table's own
    // comma check. Going backwards keeps the indexes still to be visited valid after a removal.
    for (int i = disks.size() - 1; i >= 0; --i)
        if (disks[i].root.contains(QLatin1Char(',')))
            disks.removeAt(i);
    return disks;
}

void setProvider(std::function<QList<RecordDisk>()> p)
{
    std::lock_guard<std::mutex> l(providerLock());
    provider() = std::move(p);
}

} // namespace RecordDisks
