// Quillon, the restore program: "Quillon <backup folder> <account's data
// folder> <application name>". It waits for the main program and the tray
// program to end, puts the backup in place of the data folder and starts
// the main program again. It writes what it did on its standard error.
#include "CRestore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 60000;

void say(const QString& line)
{
    std::fprintf(stderr, "Quillon: %s\n", qPrintable(line));
    std::fflush(stderr);
}

// The processes running one of the program files.
QList<pid_t> processesOf(const QStringList& programs)
{
    QList<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number || pid == ::getpid())
            continue;
        if (programs.contains(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))))
            found << pid;
    }
    return found;
}

// Sleeps on each process's descriptor until it ends, within the bound.
bool waitForEnd(const QList<pid_t>& pids, const QDeadlineTimer& deadline)
{
    for (pid_t pid : pids) {
        const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) {
            if (errno == ESRCH)
                continue;  // already gone
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        int rc;
        do
            rc = ::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        while (rc < 0 && errno == EINTR);
        ::close(fd);
        if (rc <= 0)
            return false;
    }
    return true;
}

// Only a bare program name of the application folder; anything else is
// the main program.
QString programName(const QString& appDir, const QString& given)
{
    const QString fallback = QStringLiteral("Norla");
    if (given.isEmpty() || given.contains(QLatin1Char('/')) || given.startsWith(QLatin1Char('.')))
        return fallback;
    const QFileInfo f(appDir + QLatin1Char('/') + given);
    return f.isFile() && f.isExecutable() ? given : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) {
        say(QStringLiteral("usage: Quillon <backup folder> <data folder> <application name>"));
        return 2;
    }
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString program = programName(appDir, args.at(2));
    const QString programFile = QFileInfo(appDir + QLatin1Char('/') + program).canonicalFilePath();

    // The stores are the main program's and the tray program's while they run.
    QStringList programs = {appDir + QLatin1Char('/') + program, appDir + QStringLiteral("/Calendo")};
    for (QString& p : programs)
        if (QFileInfo::exists(p))
            p = QFileInfo(p).canonicalFilePath();
    const QDeadlineTimer deadline(kWaitMs);
    QList<pid_t> running = processesOf(programs);
    while (!running.isEmpty()) {
        say(QStringLiteral("waiting for %1 process(es) to end").arg(running.size()));
        if (!waitForEnd(running, deadline)) {
            say(QStringLiteral("%1 did not end: nothing restored").arg(program));
            return 3;
        }
        running = processesOf(programs);
    }

    CRestore restore(appDir, args.at(0), args.at(1));
    const CRestore::Result result = restore.run();
    int code = 0;
    if (result == CRestore::Restored) {
        say(QStringLiteral("restored %1 from %2").arg(args.at(1), args.at(0)));
    } else {
        say(QStringLiteral("nothing restored: %1").arg(restore.error()));
        code = 1;
    }
    // The operator gets the program back either way.
    if (programFile.isEmpty() || !QProcess::startDetached(programFile, {}, appDir)) {
        say(QStringLiteral("%1 could not be started").arg(program));
        return code ? code : 4;
    }
    say(QStringLiteral("%1 started").arg(program));
    return code;
}
