// The single-instance guard between processes: a live copy keeps the next
// one out until it releases; a killed copy's segment never blocks.
#include "CSingleInstance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test gets a temporary folder of its own for the key files.
class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_old = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
        m_name = QStringLiteral("GuardTest%1").arg(::getpid());
    }
    void TearDown() override { qputenv("TMPDIR", m_old); }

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
            CSingleInstance guard(m_name);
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
    QByteArray m_old;
    QString m_name;
};

} // namespace

TEST_F(SingleInstance, ALiveCopyKeepsTheNextOutUntilItReleases)
{
    int toChild = -1;
    const pid_t child = holder(&toChild);
    ASSERT_GT(child, 0);
    {
        CSingleInstance second(m_name);
        EXPECT_FALSE(second.tryLock());
    }
    const char go = 'x';
    ASSERT_EQ(::write(toChild, &go, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    CSingleInstance next(m_name);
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
        // The segment outlives its killed owner; the next start removes it.
        CSingleInstance next(m_name);
        EXPECT_TRUE(next.tryLock()) << "round " << round;
    }
}
