// The broker's queues, pending map, window records and event callback.
#include "RoadTestSupport.h"
#include "api/CMessageBroker.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace kessa;
using roadtest::message;

namespace {

// gtest builds a new fixture for each test, so the member initialiser fetches a broker again after
// the previous TearDown dropped the old one. The tests depend on that, because they expect ids to
// start at 1 and window records to be untouched.
class Broker : public ::testing::Test
{
protected:
    void TearDown() override { CMessageBroker::UnInstance(); }
    CMessageBroker* broker = CMessageBroker::Instance();
};

TEST_F(Broker, PopOnEmptyQueueLeavesTheRecordAlone)
{
    // Recognisable values go in beforehand, so that a failed pop which still wrote to the record
    // would be noticed.
    LogicMsg out = message(77, 2, 5, 6);
    EXPECT_EQ(broker->popIncoming(out), -1);
    EXPECT_EQ(out.type, 77);
    EXPECT_EQ(out.deviceId, 5);
}

TEST_F(Broker, IncomingIdsRiseAndMessagesLeaveInOrder)
{
    // The returned ids count from 1 while the device ids run 0, 1, 2; the device id is what shows
    // the order when the messages are popped again.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(broker->pushIncoming(message(26, 2, i)), i + 1);
    LogicMsg out;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(broker->popIncoming(out), 0);
        EXPECT_EQ(out.deviceId, i);
    }
    EXPECT_EQ(broker->popIncoming(out), -1);
}

TEST_F(Broker, ConcurrentPushesLoseNothingAndKeepEachThreadsOrder)
{
    constexpr int kThreads = 4, kEach = 1000;
    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread appends only to its own inner vector, so the
    // test itself needs no lock.
    std::vector<std::vector<int>> ids(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                ids[t].push_back(broker->pushIncoming(message(26, 2, t, i)));
        });
    for (auto& t : threads)
        t.join();

    std::set<int> unique;
    for (auto& v : ids)
        unique.insert(v.begin(), v.end());
    EXPECT_EQ(unique.size(), size_t(kThreads * kEach));

    // next[d] is the channel expected next from thread d, which put its number in deviceId and its
    // loop count in channel. Threads may interleave freely: 0/0, 1/0, 0/1 passes, while 0/1 before
    // 0/0 fails.
    std::vector<int> next(kThreads, 0);
    LogicMsg out;
    int count = 0;
    while (broker->popIncoming(out) == 0) {
        ASSERT_EQ(out.channel, next[out.deviceId]++) << "thread " << out.deviceId;
        ++count;
    }
    EXPECT_EQ(count, kThreads * kEach);
}

TEST_F(Broker, PendingRequestsAreNumberedKeptAndTakenOnce)
{
    LogicMsg a = message(152, 0), b = message(153, 0);
    EXPECT_EQ(broker->addPending(a), 1);
    EXPECT_EQ(broker->addPending(b), 2);
    // addPending also writes the id into the caller's message, so the sender can read there which
    // answer belongs to it.
    EXPECT_EQ(a.sequenceId, 1);
    EXPECT_EQ(b.sequenceId, 2);

    LogicMsg out;
    // Taking the second entry first shows that the lookup goes by id and not by arrival. The take
    // also removes the entry, so repeating it fails just like an id that was never given out.
    ASSERT_EQ(broker->takePending(2, out), 0);
    EXPECT_EQ(out.type, 153);
    EXPECT_EQ(out.sequenceId, 2);
    EXPECT_EQ(broker->takePending(2, out), -1);
    EXPECT_EQ(broker->takePending(99, out), -1);
}

TEST_F(Broker, ConcurrentPendingRequestsGetDistinctIds)
{
    std::vector<std::thread> threads;
    std::vector<std::vector<int>> ids(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                LogicMsg m = message(352, 0);
                ids[t].push_back(broker->addPending(m));
            }
        });
    for (auto& t : threads)
        t.join();
    std::set<int> unique;
    for (auto& v : ids)
        unique.insert(v.begin(), v.end());
    EXPECT_EQ(unique.size(), 2000u);
    LogicMsg out;
    // Distinct ids are not enough: each one must also still have its entry in the map, or a
    // request was lost between the threads.
    for (int id : unique)
        EXPECT_EQ(broker->takePending(id, out), 0);
}

TEST_F(Broker, WindowLookupsByKindAndIndex)
{
    // Fixes the edges of each range: live 0 to 255, special 0 to 8, and null on lookups outside
    // them. A lookup never creates a record; the next test shows that registering a handle does.
    struct Row {
        const char* what;
        CPlayWindowInfo* got;
        bool present;
    } rows[] = {
        {"live 0", broker->getWindow(0), true},
        {"live 255", broker->getWindow(255), true},
        {"live 256", broker->getWindow(256), false},
        {"special 0", broker->getSpecialWindow(0), true},
        {"special 8", broker->getSpecialWindow(8), true},
        {"special 9", broker->getSpecialWindow(9), false},
        {"special -1", broker->getSpecialWindow(-1), false},
        {"playback 63", broker->getPlaybackWindow(63), true},
        {"playback -1", broker->getPlaybackWindow(-1), false},
        {"playback 300", broker->getPlaybackWindow(300), false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.got != nullptr, r.present) << r.what;
    EXPECT_EQ(broker->getWindow(17)->index(), 17);
    EXPECT_EQ(broker->getWindow(17)->speed(), 1024);
}

TEST_F(Broker, RegisteringAHandleAddsRecordsBeyondThePreallocatedOnes)
{
    broker->setPlaybackWindowHandle(0xABCD, 300);
    // Index 300 had no record until its handle was registered. A negative index is ignored instead
    // of creating one.
    ASSERT_NE(broker->getPlaybackWindow(300), nullptr);
    EXPECT_EQ(broker->getPlaybackWindow(300)->nativeWindow(), 0xABCDu);
    broker->setPlaybackWindowHandle(0x1, -1);
    EXPECT_EQ(broker->getPlaybackWindow(-1), nullptr);

    // Registering a handle at an index that already has a record changes that record in place, so
    // pointers obtained earlier keep pointing to the current one.
    CPlayWindowInfo* existing = broker->getWindow(3);
    broker->setLiveWindowHandle(0x33, 3);
    EXPECT_EQ(broker->getWindow(3), existing);
    EXPECT_EQ(existing->nativeWindow(), 0x33u);

    broker->setLiveWindowHandle(0x300, 300);
    std::vector<int> order;
    // nextWindow takes no position, so the walk's place is kept outside the caller and firstWindow
    // has to start it. The 256 preallocated records come in index order, followed by the added
    // 300, which makes 257.
    for (CPlayWindowInfo* w = broker->firstWindow(); w; w = broker->nextWindow())
        order.push_back(w->index());
    ASSERT_EQ(order.size(), 257u);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(order[i], i);
    EXPECT_EQ(order.back(), 300);
    EXPECT_EQ(broker->nextWindow(), nullptr);
}

TEST_F(Broker, FindOpenWindowTakesTheFirstLiveRecordOfTheChannel)
{
    auto show = [&](int index, int state) {
        CPlayWindowInfo* w = broker->getWindow(index);
        w->setDeviceId(7);
        w->setChannel(2);
        w->setState(state);
    };
    // Window 4 matches device and channel, but its state is 2, so it does not count as open. With
    // 9 and 12 both in state 1, the lower index wins.
    show(4, 2);
    EXPECT_EQ(broker->findOpenWindow(7, 2), nullptr);
    show(9, 1);
    show(12, 1);
    ASSERT_NE(broker->findOpenWindow(7, 2), nullptr);
    EXPECT_EQ(broker->findOpenWindow(7, 2)->index(), 9);
    EXPECT_EQ(broker->findOpenWindow(7, 3), nullptr);
}

TEST_F(Broker, WindowResetKeepsHandleAndIndexOnly)
{
    CPlayWindowInfo* w = broker->getWindow(5);
    w->setNativeWindow(0x55);
    w->setPlayStatus(1);
    w->setState(1);
    w->setPendingOpen(1);
    w->setStream(1);
    w->setReopen(1);
    w->setDeviceId(3);
    w->setChannel(4);
    w->setSpeed(4096);
    w->setPlaybackWord(4, 9);
    w->setSessionId(8);
    w->setByTime(1);
    w->setManualRecording(1);
    w->setSound(1);
    w->setOpenTime(12345);
    // Every field set above holds a nonzero value, and the speed is not 1024, so a field that
    // reset() passed over would show up below.
    w->reset();
    EXPECT_EQ(w->nativeWindow(), 0x55u);
    EXPECT_EQ(w->index(), 5);
    EXPECT_EQ(w->speed(), 1024);
    const int rest[] = {w->playStatus(), w->state(), w->pendingOpen(), w->stream(), w->reopen(),
                        w->deviceId(), w->channel(), w->playbackWord(4), w->sessionId(), w->byTime(),
                        w->manualRecording(), w->sound(), w->openTime()};
    for (int v : rest)
        EXPECT_EQ(v, 0);
}

TEST_F(Broker, RaiseEventCallsTheCallbackOnlyWhenOneIsSet)
{
    roadtest::EventSink sink;
    // The three calls differ in their values so that the surviving event can be told apart: only
    // the middle one carries 5 together with a third value of 1. The first and last run without a
    // callback and must simply do nothing.
    broker->raiseEvent(1, 7, 5);
    broker->setEventCallback(&roadtest::EventSink::callback, &sink);
    broker->raiseEvent(1, 7, 5, 0, 1);
    broker->setEventCallback(nullptr, nullptr);
    broker->raiseEvent(1, 7, 6);
    auto events = sink.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 1);
    EXPECT_EQ(events[0].kind, 7);
    EXPECT_EQ(events[0].v[0], 5);
    EXPECT_EQ(events[0].v[2], 1);
}

} // namespace
