// The GUI's one-function thread: destroyed while its function still runs it
// asks the function to stop and waits for it (no abort of a running thread,
// no race for ThreadSanitizer).
#include "CMyThread.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QObject>
#include <QSemaphore>

#include <atomic>

namespace {

struct Work {
    QSemaphore started;
    std::atomic<int> rounds{0};
    std::atomic<bool> finished{false};
};

// Loops the way page workers do: until stopped, sleeping between rounds.
void loopUntilStopped(void* object)
{
    auto* work = static_cast<Work*>(object);
    while (!CMyThread::stopRequested()) {
        if (++work->rounds == 1)
            work->started.release();
        CMyThread::sleepMs(60000);
    }
    work->finished = true;
}

void once(void* object)
{
    auto* work = static_cast<Work*>(object);
    ++work->rounds;
    work->finished = true;
}

} // namespace

TEST(MyThread, DestroyedWhileItsFunctionRuns)
{
    Work work;
    auto* thread = new CMyThread;
    thread->setRunFunction(loopUntilStopped, &work);
    thread->start();
    ASSERT_TRUE(work.started.tryAcquire(1, 10000));
    QElapsedTimer clock;
    clock.start();
    delete thread;  // the function sleeps for a minute: the stop wakes it
    EXPECT_TRUE(work.finished.load());
    EXPECT_EQ(work.rounds.load(), 1);
    EXPECT_LT(clock.elapsed(), 30000) << "the stop request did not wake the sleeping function";
}

TEST(MyThread, DestroyedByItsParentWhileRunning)
{
    Work work;
    {
        QObject owner;
        auto* thread = new CMyThread(&owner);
        thread->setRunFunction(loopUntilStopped, &work);
        thread->start();
        ASSERT_TRUE(work.started.tryAcquire(1, 10000));
    }
    EXPECT_TRUE(work.finished.load());
}

TEST(MyThread, RunsItsFunctionOnceAndNothingWithout)
{
    Work work;
    CMyThread thread;
    thread.setRunFunction(once, &work);
    thread.start();
    ASSERT_TRUE(thread.wait(QDeadlineTimer(10000)));
    EXPECT_EQ(work.rounds.load(), 1);
    CMyThread empty;
    empty.start();
    EXPECT_TRUE(empty.wait(QDeadlineTimer(10000)));
    CMyThread never;  // destroying a thread that never started is fine too
}

TEST(MyThread, SleepOutsideACMyThreadSleeps)
{
    QElapsedTimer clock;
    clock.start();
    CMyThread::sleepMs(20);
    EXPECT_GE(clock.elapsed(), 19);
    EXPECT_FALSE(CMyThread::stopRequested());
}
