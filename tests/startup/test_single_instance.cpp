// The single-instance guard between processes: a live copy keeps the next
// one out until it releases; a killed copy's segment never blocks.
#include "CSingleInstance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QSharedMemory>

#include <csignal>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <vector>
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

// The guard's key is a 16-bit hash of its key file's inode, so segments that
// killed copies left in other temporary folders (found by nobody once their
// folder is gone) can hold the key a fresh key file maps to. Left segments
// are planted at the keys of the inodes the folder hands out next; the copy
// after a killed one must still start.
TEST_F(SingleInstance, SegmentsLeftInOtherFoldersNeverBlockTheStartAfterAKilledCopy)
{
    int toChild = -1;
    const pid_t child = holder(&toChild);
    ASSERT_GT(child, 0);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(toChild);

    const QString keyPath = QSharedMemory(CSingleInstance::segmentKey(m_name)).nativeKey();
    ASSERT_TRUE(QFile::exists(keyPath));
    // Another folder's link to the killed copy's key file keeps its inode in
    // use, as the other folders' files keep theirs.
    const QString otherFolder = m_dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(otherFolder));
    ASSERT_EQ(::link(QFile::encodeName(keyPath).constData(),
                     QFile::encodeName(otherFolder + QStringLiteral("/held")).constData()), 0);

    // The folder hands out inodes near the ones it gave last: left segments
    // are planted at the keys of a run of inodes around a few probe files'.
    // The key keeps the low 16 bits of the inode (ftok); the probe's own key
    // gives the rest.
    const QString probe = QFileInfo(keyPath).absolutePath() + QStringLiteral("/probe");
    {
        QFile f(probe);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(probe).constData(), &st), 0);
    const key_t probeKey = ::ftok(QFile::encodeName(probe).constData(), 'Q');
    ASSERT_NE(probeKey, key_t(-1));
    {
        // A segment at the probe's key is what the guard finds through it.
        const int id = ::shmget(probeKey, 1, IPC_CREAT | IPC_EXCL | 0600);
        ASSERT_GE(id, 0);
        QSharedMemory check;
        check.setNativeKey(probe);
        EXPECT_TRUE(check.attach());
        check.detach();   // nobody else attached: removed with the probe file
    }
    std::vector<int> planted;
    const key_t high = probeKey & ~key_t(0xffff);
    for (long ino = long(st.st_ino) - 256; ino < long(st.st_ino) + 768; ++ino) {
        const int id = ::shmget(high | key_t(ino & 0xffff), 1, IPC_CREAT | IPC_EXCL | 0600);
        if (id >= 0)
            planted.push_back(id);
    }
    ASSERT_GT(planted.size(), 900u);
    QFile::remove(probe);

    bool started = false;
    {
        CSingleInstance next(m_name);
        started = next.tryLock();
    }
    for (const int id : planted)
        ::shmctl(id, IPC_RMID, nullptr);
    EXPECT_TRUE(started);
}
