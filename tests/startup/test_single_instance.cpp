// The single-instance guard between processes: a live copy keeps the next
// one of the same user and installation out until it releases, at once and
// however many starts ask; a killed copy never blocks; other installations
// and other users run their own copy.
#include "CSingleInstance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test gets installation folders of its own.
class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_name = QStringLiteral("GuardTest%1").arg(::getpid());
        m_folder = m_dir.filePath(QStringLiteral("one"));
        m_otherFolder = m_dir.filePath(QStringLiteral("two"));
        ASSERT_TRUE(QDir().mkpath(m_folder) && QDir().mkpath(m_otherFolder));
    }

    // Whether a start in another process (of that user) gets the guard of
    // that folder: 'y' or 'n', or 't' when it has not answered in 20 s (a
    // start must never wait on the guard).
    char startInChild(const QString& folder, uid_t user = ::geteuid())
    {
        int up[2];
        if (::pipe(up) != 0)
            return 'e';
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(up[0]);
            if (user != ::geteuid() && ::setuid(user) != 0)
                ::_exit(2);
            CSingleInstance guard(m_name, folder);
            const char ok = guard.tryLock() ? 'y' : 'n';
            (void)!::write(up[1], &ok, 1);
            ::_exit(0);
        }
        ::close(up[1]);
        pollfd p{up[0], POLLIN, 0};
        char answer = 't';
        if (::poll(&p, 1, 20000) == 1 && ::read(up[0], &answer, 1) != 1)
            answer = 'e';
        ::close(up[0]);
        if (answer == 't')
            ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        return answer;
    }

    // A child that takes the guard, reports, then waits for a byte (or is killed).
    pid_t holder(int* toChild)
    {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(up[0]);
            ::close(down[1]);
            CSingleInstance guard(m_name, m_folder);
            const char ok = guard.tryLock() ? 'y' : 'n';
            (void)!::write(up[1], &ok, 1);
            char c;
            (void)!::read(down[0], &c, 1);
            guard.release();
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        char ok = 0;
        if (::read(up[0], &ok, 1) != 1 || ok != 'y')
            return -1;
        ::close(up[0]);
        *toChild = down[1];
        return child;
    }

    QTemporaryDir m_dir;
    QString m_name;
    QString m_folder;
    QString m_otherFolder;
};

} // namespace

TEST_F(SingleInstance, ALiveCopyKeepsTheNextOutUntilItReleases)
{
    int toChild = -1;
    const pid_t child = holder(&toChild);
    ASSERT_GT(child, 0);
    {
        CSingleInstance second(m_name, m_folder);
        EXPECT_FALSE(second.tryLock());
    }
    const char go = 'x';
    ASSERT_EQ(::write(toChild, &go, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    CSingleInstance next(m_name, m_folder);
    EXPECT_TRUE(next.tryLock());
}

TEST_F(SingleInstance, AKilledCopyNeverBlocks)
{
    for (int round = 0; round < 3; ++round) {
        int toChild = -1;
        const pid_t child = holder(&toChild);
        ASSERT_GT(child, 0);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(toChild);
        // The segment outlives its killed owner; its lock does not.
        CSingleInstance next(m_name, m_folder);
        EXPECT_TRUE(next.tryLock()) << "round " << round;
    }
}

// Who else may start while a copy holds the guard, each asked from a
// process of its own. Starts of the same user and installation are refused
// at once, also while an earlier refused start is still telling the
// operator (it holds nothing); other installations and other users start.
TEST_F(SingleInstance, OnlyTheSameUserAndInstallationIsRefusedAndAtOnce)
{
    int toChild = -1;
    const pid_t child = holder(&toChild);
    ASSERT_GT(child, 0);
    CSingleInstance refused(m_name, m_folder);   // kept, as while its "is running" box is open
    EXPECT_FALSE(refused.tryLock());

    struct Case {
        const char* what;
        QString folder;
        bool otherUser;
        char expected;
    };
    const Case cases[] = {
        {"the same installation", m_folder, false, 'n'},
        {"the same installation through a link", m_dir.filePath(QStringLiteral("link")), false, 'n'},
        {"another installation", m_otherFolder, false, 'y'},
        {"another user", m_folder, true, 'y'},
    };
    ASSERT_TRUE(QFile::link(m_folder, m_dir.filePath(QStringLiteral("link"))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherUser && ::geteuid() != 0) {
            std::printf("not root: the other user's case is not run\n");
            continue;
        }
        // 65534: the unprivileged "nobody".
        EXPECT_EQ(startInChild(c.folder, c.otherUser ? uid_t(65534) : ::geteuid()), c.expected);
    }

    const char go = 'x';
    ASSERT_EQ(::write(toChild, &go, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(startInChild(m_folder), 'y');
}
