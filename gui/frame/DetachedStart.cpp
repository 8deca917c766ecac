/*
 * Starts a program through two forks, so that it is no direct child of its starter, and gives it a
 * secret through a pipe that becomes its standard input. The middle process sends the grandchild's
 * pid over a second pipe and exits; the starter reaps it, reads the pid and only then writes the
 * secret. Closing the write end marks the end of the secret for readSecretFromStdin, which the
 * started program calls to collect it.
 */
#include "DetachedStart.h"

#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace DetachedStart {

namespace {

// Writes everything with SIGPIPE blocked on this thread; a pending SIGPIPE
// raised by the write is taken away before the mask is restored.
bool writeAll(int fd, const char* data, size_t size)
{
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    // A SIGPIPE from write goes to the writing thread, so blocking it here is enough and the other
    // threads keep their masks.
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    bool ok = true;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        // A pipe may take fewer bytes than offered; the next round goes on after them.
        done += size_t(n);
    }
    if (!ok && errno == EPIPE) {
        const struct timespec zero = {0, 0};
        while (sigtimedwait(&pipeSet, nullptr, &zero) > 0) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

} // namespace

bool startWithSecret(const QString& program, const QStringList& arguments, const QByteArray& secret, qint64* pid)
{
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return false;
    // Everything the children use is made before the fork: after it only
    // async-signal-safe calls run.
    QByteArray path = info.absoluteFilePath().toLocal8Bit();
    std::vector<QByteArray> args;
    args.push_back(path);
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    // The pointers lead into the buffers of args, which must not change from here on. data() may
    // copy a shared buffer, and doing that here keeps the allocation before the fork.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps the program from inheriting the write end of its own input, which would
    // keep it from ever seeing end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // The grandchild's pid comes back through a second pipe.
    int pidPipe[2];
    if (::pipe2(pidPipe, O_CLOEXEC) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        ::close(pidPipe[0]);
        ::close(pidPipe[1]);
        return false;
    }
    if (middle == 0) {
        ::setsid();
        // The second fork leaves the program without the role of session leader, so opening a
        // terminal can't make that its controlling terminal.
        const pid_t child = ::fork();
        if (child < 0)
            ::_exit(1);
        if (child > 0) {
            ssize_t w = ::write(pidPipe[1], &child, sizeof child);
            (void)w;
            ::_exit(0);
        }
        // The read end becomes standard input (dup2 clears close-on-exec).
        if (::dup2(fds[0], 0) < 0)
            ::_exit(127);
        // The signal mask and ignored signals survive exec, so the starter's settings would
        // otherwise carry over into the program.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[0]);
    ::close(pidPipe[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t child = -1;
    ssize_t got;
    do {
        // Waiting first can't block, since a pid fits into the pipe's buffer. If the second fork
        // failed nothing was written, and with the write ends closed this read gives 0.
        got = ::read(pidPipe[0], &child, sizeof child);
    } while (got < 0 && errno == EINTR);
    ::close(pidPipe[0]);
    const bool started = WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == ssize_t(sizeof child);
    if (started && !secret.isEmpty())
        writeAll(fds[1], secret.constData(), size_t(secret.size()));
    ::close(fds[1]);
    if (pid)
        *pid = started ? qint64(child) : -1;
    return started;
}

QByteArray readSecretFromStdin(int maxBytes, int timeoutMs)
{
    struct stat st;
    if (::fstat(0, &st) != 0 || !S_ISFIFO(st.st_mode))
        return QByteArray();
    QByteArray out;
    out.reserve(maxBytes);
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    char buffer[128];
    while (out.size() < maxBytes) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The nanosecond part may be negative: from 10.9 s to 12.1 s gives 2000 - 800 = 1200 ms.
        const long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= timeoutMs)
            break;
        struct pollfd p = {0, POLLIN, 0};
        // Waits only for the time that remains, so a writer sending small pieces can't stretch the
        // total.
        const int r = ::poll(&p, 1, int(timeoutMs - elapsed));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        // With a limit of 200 and 128 bytes held, 72 are asked for, so the result stays within
        // maxBytes.
        const int want = qMin(int(sizeof buffer), maxBytes - int(out.size()));
        const ssize_t n = ::read(0, buffer, size_t(want));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, int(n));
    }
    std::memset(buffer, 0, sizeof buffer);
    return out;
}

} // namespace DetachedStart
