// The GUI's one-function thread: destroyed while its function still runs it
// asks the function to stop and waits for it (no abort of a running thread,
// no race for ThreadSanitizer).
#include "CMyThread.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTest>

#include <atomic>

namespace {

struct Work {
    QSemaphore started;
    std::atomic<int> rounds{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> ownStop{false};
};

// Loops the way page workers do: until stopped, sleeping between rounds.
void loopUntilStopped(void* object)
{
    auto* work = static_cast<Work*>(object);
    work->started.release();
    while (!CMyThread::stopRequested() && !work->ownStop.load()) {
        ++work->rounds;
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

class MyThread : public QObject
{
    Q_OBJECT

private slots:
    void destroyedWhileItsFunctionRuns()
    {
        Work work;
        QElapsedTimer clock;
        {
            auto* thread = new CMyThread;
            thread->setRunFunction(loopUntilStopped, &work);
            thread->start();
            QVERIFY(work.started.tryAcquire(1, 10000));
            clock.start();
            delete thread;  // the function sleeps for a minute: the stop wakes it
        }
        QVERIFY(work.finished.load());
        QCOMPARE(work.rounds.load(), 1);
        QVERIFY2(clock.elapsed() < 30000, "the stop request did not wake the sleeping function");
    }

    void destroyedByItsParent()
    {
        Work work;
        {
            QObject owner;
            auto* thread = new CMyThread(&owner);
            thread->setRunFunction(loopUntilStopped, &work);
            thread->start();
            QVERIFY(work.started.tryAcquire(1, 10000));
        }
        QVERIFY(work.finished.load());
    }

    void runsItsFunctionOnceAndNothingWithout()
    {
        Work work;
        CMyThread thread;
        thread.setRunFunction(once, &work);
        thread.start();
        QVERIFY(thread.wait(QDeadlineTimer(10000)));
        QCOMPARE(work.rounds.load(), 1);
        CMyThread empty;
        empty.start();
        QVERIFY(empty.wait(QDeadlineTimer(10000)));
        // Destroying a thread that never started is fine too.
        CMyThread never;
        Q_UNUSED(never);
    }

    void sleepOutsideACMyThreadSleeps()
    {
        QElapsedTimer clock;
        clock.start();
        CMyThread::sleepMs(20);
        QVERIFY(clock.elapsed() >= 19);
        QVERIFY(!CMyThread::stopRequested());
    }
};

QTEST_GUILESS_MAIN(MyThread)
#include "test_mythread.moc"
