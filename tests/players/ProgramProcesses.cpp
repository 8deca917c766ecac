/*
 * Walks the numeric entries of /proc and collects the ids whose exe link names the given program.
 */
#include "ProgramProcesses.h"

#include <QDir>
#include <QFile>

namespace kessa_test {

QList<qint64> processesOf(const QString& program)
{
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (status.open(QIODevice::ReadOnly) && status.readAll().contains("State:\tZ"))
            continue;
        // The link holds an absolute, resolved path, so program must be given that way to match.
        if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == program)
            found << pid;
    }
    return found;
}

} // namespace kessa_test
