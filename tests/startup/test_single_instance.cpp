// The single-instance guard between processes: a live copy keeps the next
// one out until it releases; a killed copy's segment never blocks.
#include "CSingleInstance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QSharedMemory>

#include <atomic>
#include <csignal>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A segment another process makes at a key just before the guard's own
// exclusive create there: set the key, and the next such create finds it.
std::atomic<key_t> g_makeBeforeCreateAt{-1};
std::atomic<int> g_madeBeforeCreate{-1};

} // namespace

// Every shmget of this program (Qt's among them) comes here first.
extern "C" int shmget(key_t key, size_t size, int flags)
{
    using Real = int (*)(key_t, size_t, int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "shmget"));
    key_t expected = key;
    if ((flags & IPC_CREAT) && (flags & IPC_EXCL) && key != IPC_PRIVATE &&
        g_makeBeforeCreateAt.compare_exchange_strong(expected, key_t(-1)))
        g_madeBeforeCreate = real(key, 1, IPC_CREAT | IPC_EXCL | 0600);
    return real(key, size, flags);
}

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

// The key is shared with other key files of the same inode hash, so a
// segment can appear at it after the guard's clean-up of left segments and
// before its create. One that nobody is attached to is no running copy's and
// never blocks the start; one that a process is attached to does.
TEST_F(SingleInstance, ASegmentMadeAtTheKeyJustBeforeTheCreateBlocksOnlyWhileAttached)
{
    const QString keyPath = QSharedMemory(CSingleInstance::segmentKey(m_name)).nativeKey();
    for (const bool attached : {false, true}) {
        SCOPED_TRACE(attached ? "attached" : "nobody attached");
        {
            QFile f(keyPath);   // the key is known before the start
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const key_t key = ::ftok(QFile::encodeName(keyPath).constData(), 'Q');
        ASSERT_NE(key, key_t(-1));
        g_madeBeforeCreate = -1;
        g_makeBeforeCreateAt = key;
        void* at = nullptr;
        bool started = false;
        {
            CSingleInstance guard(m_name);
            if (attached) {
                // A running copy's: made and attached before the start.
                g_makeBeforeCreateAt = -1;
                g_madeBeforeCreate = ::shmget(key, 1, IPC_CREAT | IPC_EXCL | 0600);
                ASSERT_GE(g_madeBeforeCreate.load(), 0);
                at = ::shmat(g_madeBeforeCreate, nullptr, 0);
                ASSERT_NE(at, reinterpret_cast<void*>(-1));
            }
            started = guard.tryLock();
        }
        EXPECT_EQ(g_makeBeforeCreateAt.load(), key_t(-1)) << "the create was never reached";
        EXPECT_GE(g_madeBeforeCreate.load(), 0);
        if (at)
            ::shmdt(at);
        ::shmctl(g_madeBeforeCreate, IPC_RMID, nullptr);
        EXPECT_EQ(started, !attached);
    }
}
