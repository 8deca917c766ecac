// The crash handler in a child process: each signal leaves the dump and the
// exception text and ends the process with 255; handlers that a library put
// in place after start-up are taken back.
#include "CrashHandler.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstring>
#include <future>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The crash callback receives nothing but the text, so the child leaves the pipe's write end here
// for writeText(); -1 means nowhere to write.
int g_textFd = -1;

void writeText(const char* text)
{
    // Plain write() may be called inside a signal handler, unlike stdio. The "!" uses the result,
    // so the compiler does not warn that it is ignored.
    if (g_textFd >= 0)
        (void)!::write(g_textFd, text, std::strlen(text));
}

void otherHandler(int) {}

} // namespace

class CrashHandlerSignal : public ::testing::TestWithParam<int> {};

TEST_P(CrashHandlerSignal, LeavesTheDumpAndTheTextAndEndsWith255)
{
    const int sig = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        g_textFd = fds[1];
        CrashHandler::install(writeText, dir.path());
        ::raise(sig);
        ::_exit(1);  // not reached
    }
    ::close(fds[1]);
    // The parent has closed its own write end, so read() returns 0 once the child is gone. Reading
    // comes before waitpid(), so the child cannot block on a full pipe.
    QByteArray text;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, int(n));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit is required: a process ended by the signal itself would fail here, before its
    // code is looked at.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);

    // The text has the signal in hex without leading zeros, the dump has it in decimal: SIGSEGV,
    // 11 on Linux, is "0xb" here and "signal 11 (" below.
    EXPECT_TRUE(text.startsWith(QByteArray("Exception Code:0x") + QByteArray::number(sig, 16) + "\nException Address:0x"))
        << text.constData();
    EXPECT_TRUE(text.contains("\nParam:0x"));
    EXPECT_LE(text.size(), 127);
    QFile dump(CrashHandler::dumpPath(dir.path()));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QByteArray content = dump.readAll();
    EXPECT_TRUE(content.contains(QByteArray("signal ") + QByteArray::number(sig) + " (")) << content.constData();
    EXPECT_TRUE(content.contains("backtrace:\n"));
}

INSTANTIATE_TEST_SUITE_P(EverySignal, CrashHandlerSignal, ::testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT));

namespace {

std::mutex g_held;

// As the prepare handler this runs in the forking thread before the fork, so an ordinary fork()
// would hang on the held mutex.
void waitForTheHeldLock() { g_held.lock(); }
void releaseTheLock() { g_held.unlock(); }

} // namespace

// The reporter starts although the crash stopped a thread that holds a lock
// every fork takes (a fork handler here; the allocator's lock in a real
// crash): the crashed process neither waits for it nor runs the handlers.
TEST(CrashHandler, TheReporterStartsWhileAForkLockIsHeld)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("reported"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CrashHandler::install(CrashHandler::onCrash, dir.path());
        // sh -c SCRIPT NAME MARKER: the script writes the marker.
        CrashHandler::prepareReport(QStringLiteral("/bin/sh"),
                                    {QStringLiteral("-c"), QStringLiteral("echo reported > \"$1\""),
                                     QStringLiteral("sh"), marker, QString(), QString()});
        std::promise<void> taken;
        std::thread([&taken] {
            g_held.lock();
            taken.set_value();
            for (;;)
                ::pause();
        }).detach();
        // The crash must not come before the lock is taken, or the test would prove nothing. The
        // fork handlers are registered in the child only, so later forks of the test process do
        // not run them.
        taken.get_future().wait();
        ::pthread_atfork(waitForTheHeldLock, releaseTheLock, releaseTheLock);
        ::raise(SIGSEGV);
        ::_exit(1);  // not reached
    }
    // waitpid() has no time limit, so it runs on a thread of its own and the future supplies the
    // limit. Anything but a normal exit of the child gives -1.
    auto ended = std::async(std::launch::async, [child] {
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    });
    if (ended.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ::kill(child, SIGKILL);
        // The kill lets waitpid() return; without it, leaving the test would block in the future's
        // destructor.
        ended.wait();
        FAIL() << "the crashed process still waits for the fork lock";
    }
    EXPECT_EQ(ended.get(), 255);
    // The reporter runs on after the crashed process has ended.
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
}

// A crash step that never comes back still ends the process with 255.
TEST(CrashHandler, AStepThatNeverReturnsStillEndsTheProcess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Stands for a step that hangs inside the signal handler; the process has to end by itself
        // within the 40 seconds allowed below.
        CrashHandler::install([](const char*) {
            for (;;)
                ::pause();
        }, dir.path());
        ::raise(SIGSEGV);
        ::_exit(1);  // not reached
    }
    auto ended = std::async(std::launch::async, [child] {
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    });
    if (ended.wait_for(std::chrono::seconds(40)) != std::future_status::ready) {
        ::kill(child, SIGKILL);
        ended.wait();
        FAIL() << "the crashed process did not end";
    }
    EXPECT_EQ(ended.get(), 255);
}

TEST(CrashHandler, HandlersReplacedSinceAreTakenBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CrashHandler::install(nullptr, dir.path());
        // reinstall() answers how many handlers it had to put back: 0 right after install(), 2
        // once SIGSEGV and SIGABRT were replaced, then 0 again. The exit codes 2, 3 and 4 tell
        // which step failed.
        if (CrashHandler::reinstall() != 0)
            ::_exit(2);
        std::signal(SIGSEGV, otherHandler);
        std::signal(SIGABRT, SIG_DFL);
        if (CrashHandler::reinstall() != 2 || CrashHandler::reinstall() != 0)
            ::_exit(3);
        ::raise(SIGSEGV);  // ours again: ends with 255
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
}

TEST(CrashHandler, ReportArgumentsComeFromTheVersionFile)
{
    QTemporaryDir dir;
    QFile version(dir.path() + QStringLiteral("/version.txt"));
    ASSERT_TRUE(version.open(QIODevice::WriteOnly));
    version.write("[info]\nversion=V3.2.1.7.4411\nreleasedate=20261130\n");
    version.close();
    const QStringList args = CrashHandler::reportArguments(QStringLiteral("/opt/x/Norla"), QStringLiteral("Norla"), dir.path());
    // The fifth part of the version, 4411, is also passed on its own.
    EXPECT_EQ(args, (QStringList{"/opt/x/Norla", "Norla", "20", "V3.2.1.7.4411", "4411", "20261130"}));
    // Without a version file the version and date are empty and the number is "0"; the other
    // arguments stay.
    const QStringList none = CrashHandler::reportArguments(QStringLiteral("/p"), QStringLiteral("N"), dir.path() + "/none");
    EXPECT_EQ(none, (QStringList{"/p", "N", "20", "", "0", ""}));
}
