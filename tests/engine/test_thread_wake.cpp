// The sleeps of the core's idle threads: no wake-up is lost, whether it
// comes before or during the wait, and a stop ends even an unbounded sleep.
#include "engine/MessageQueue.h"
#include "engine/ThreadWake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace kessa;
using namespace std::chrono_literals;

namespace {
// Sets a waiting thread against posts, wakes and stops, and takes a wait that ends within this
// bound as proof that the signal was kept. Each signal is tried before the wait begins and then in
// a race with it, for the message queue and for ThreadWake alike.
constexpr auto kBound = 10s;  // far above any scheduling delay; only a lost wake-up reaches it
}

TEST(ThreadWake, QueueWaitEndsOnAPostOrAWakeBeforeOrDuringIt)
{
    MessageQueue<int> q;
    q.push(1);
    auto early = std::async(std::launch::async, [&] { q.wait(); });
    ASSERT_EQ(early.wait_for(kBound), std::future_status::ready) << "an entry already queued";
    int v = 0;
    ASSERT_TRUE(q.pop(v));

    // The only entry was popped above, so just a remembered wake can end the next wait.
    q.wake();
    auto woken = std::async(std::launch::async, [&] { q.wait(); });
    ASSERT_EQ(woken.wait_for(kBound), std::future_status::ready) << "a wake before the wait";

    // Whether the push or the wait comes first varies from round to round; either order must
    // deliver the value. The -1 for an empty queue cannot be taken for a round, which runs from 0
    // to 199.
    for (int round = 0; round < 200; ++round) {
        auto waiter = std::async(std::launch::async, [&] {
            q.wait();
            int got = 0;
            return q.pop(got) ? got : -1;
        });
        q.push(round);
        ASSERT_EQ(waiter.wait_for(kBound), std::future_status::ready) << round;
        EXPECT_EQ(waiter.get(), round);
    }
}

TEST(ThreadWake, WorkAndStopAreNeverLost)
{
    ThreadWake wake;
    std::atomic<bool> stop{false};

    wake.notifyWork();
    auto kept = std::async(std::launch::async, [&] { wake.waitForWork(stop); });
    ASSERT_EQ(kept.wait_for(kBound), std::future_status::ready) << "work announced before the wait";

    for (int round = 0; round < 200; ++round) {
        auto waiter = std::async(std::launch::async, [&] { wake.waitForWork(stop); });
        wake.notifyWork();
        ASSERT_EQ(waiter.wait_for(kBound), std::future_status::ready) << round;
    }

    auto sleeper = std::async(std::launch::async, [&] { wake.sleepUnlessStopped(-1, stop); });
    auto worker = std::async(std::launch::async, [&] { wake.waitForWork(stop); });
    // Set before the notification, so a thread it wakes already sees the flag.
    stop = true;
    wake.notifyStop();
    EXPECT_EQ(sleeper.wait_for(kBound), std::future_status::ready) << "the stop ends an unbounded pause";
    EXPECT_EQ(worker.wait_for(kBound), std::future_status::ready) << "and a wait for work";
}
