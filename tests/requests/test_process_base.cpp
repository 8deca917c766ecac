// The worker-module base and the function thread.
#include "RoadTestSupport.h"
#include "engine/CMyThread.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace kessa;
using roadtest::FakeModule;
using roadtest::message;

namespace {

// Device 11 and channel 3 are fixed here and are expected again where an answer is built from such
// an envelope.
LogicMsgEnvelope envelope(int type, int kind, int source, int dest)
{
    LogicMsgEnvelope e;
    e.msg = message(type, kind, 11, 3);
    e.sourceModule = source;
    e.destModule = dest;
    return e;
}

// Takes every envelope it is given, as the router does, and keeps it.
struct Recorder : CProcessBase {
    Recorder() : CProcessBase(nullptr, true) {}
    std::vector<LogicMsgEnvelope> got;
    int HandleMessage(const LogicMsgEnvelope& e) override
    {
        got.push_back(e);
        return 0;
    }
    void drain()
    {
        // ProcessMessage serves one envelope per call and returns 0 for it; on an empty queue it
        // returns 1, which ends the loop.
        while (ProcessMessage() == 0) {
        }
    }
};

// Neither thread is started: turns are run by hand with ProcessMessage.
struct Pair {
    // The parent is declared first because the child is given its address, and so that it is
    // destroyed after the child.
    Recorder parent;
    FakeModule child;
    explicit Pair(FakeModule::Behaviour b = {})
        : child(MODULE_CONFIG, &parent, std::move(b))
    {
    }
};

TEST(ProcessBase, SendWithoutTargetOrParentFails)
{
    CProcessBase lone(nullptr, false);
    LogicMsgEnvelope e = envelope(263, 0, 4, 7);
    // A failed send uses up no number: the caller's envelope keeps sequence id 0.
    EXPECT_EQ(lone.SendMessage(e), -1);
    EXPECT_EQ(e.msg.sequenceId, 0);
}

TEST(ProcessBase, RequestsAreNumberedAndRememberedNotificationsAreNot)
{
    Pair p;
    // All three are queued at the parent, but only the requests, kind 0, get a number written into
    // the caller's envelope and an entry to match an answer with. The notification, kind 2, keeps
    // 0, and no entry exists under that number.
    LogicMsgEnvelope r1 = envelope(202, 0, 4, 7), r2 = envelope(202, 0, 4, 7), n = envelope(16, 2, 4, 6);
    EXPECT_EQ(p.child.SendMessage(r1), 0);
    EXPECT_EQ(p.child.SendMessage(r2), 0);
    EXPECT_EQ(p.child.SendMessage(n), 0);
    EXPECT_EQ(r1.msg.sequenceId, 1);
    EXPECT_EQ(r2.msg.sequenceId, 2);
    EXPECT_EQ(n.msg.sequenceId, 0);
    EXPECT_EQ(p.parent.queuedCount(), 3u);

    LogicMsgEnvelope out;
    EXPECT_EQ(p.child.TakePendingRequest(1, out), 0);
    EXPECT_EQ(out.msg.type, 202);
    EXPECT_EQ(p.child.TakePendingRequest(1, out), -1);
    EXPECT_EQ(p.child.TakePendingRequest(2, out), 0);
    EXPECT_EQ(p.child.TakePendingRequest(0, out), -1);
}

TEST(ProcessBase, ConcurrentSendersGetDistinctIds)
{
    // Both threads send through the same child, so they share its counter and its pending map. The
    // child's own thread is not running, which leaves the senders as the only competitors.
    Pair p;
    std::vector<std::vector<int>> ids(2);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                LogicMsgEnvelope e = envelope(202, 0, 4, 7);
                p.child.SendMessage(e);
                ids[t].push_back(e.msg.sequenceId);
            }
        });
    for (auto& t : threads)
        t.join();
    std::set<int> unique(ids[0].begin(), ids[0].end());
    unique.insert(ids[1].begin(), ids[1].end());
    EXPECT_EQ(unique.size(), 1000u);
    LogicMsgEnvelope out;
    // A request overwritten or lost under contention would leave its id without an entry and fail
    // here.
    for (int id : unique)
        EXPECT_EQ(p.child.TakePendingRequest(id, out), 0);
}

TEST(ProcessBase, HandlerResultDecidesTheAnswer)
{
    struct Row {
        int result;
        bool answered;
    } rows[] = {{-3, true}, {1, true}, {0, false}};
    // The handler's return value is the answer's result. Any nonzero value, negative or positive,
    // sends an answer at once, while 0 sends none.
    for (const Row& row : rows) {
        Pair p({[&](FakeModule&, const LogicMsgEnvelope&) { return row.result; }, {}, {}});
        LogicMsgEnvelope req = envelope(263, 0, MODULE_APPLICATION, MODULE_CONFIG);
        // A number the asker would have assigned; it must come back unchanged, or the asker could
        // not find its request again.
        req.msg.sequenceId = 41;
        setPayloadText(req.msg, "folder");
        p.child.PostMessage(req);
        // One turn takes exactly one envelope, so the second call finds the queue empty.
        EXPECT_EQ(p.child.ProcessMessage(), 0);
        EXPECT_EQ(p.child.ProcessMessage(), 1) << "queue drained";
        p.parent.drain();
        ASSERT_EQ(p.parent.got.size(), row.answered ? 1u : 0u) << row.result;
        if (!row.answered)
            continue;
        const LogicMsgEnvelope& a = p.parent.got[0];
        EXPECT_EQ(a.msg.kind, LOGIC_MSG_ANSWER);
        EXPECT_EQ(a.msg.result, row.result);
        EXPECT_EQ(a.msg.sequenceId, 41);
        EXPECT_STREQ(payloadText(a.msg), "folder");
        EXPECT_EQ(a.destModule, MODULE_APPLICATION);
    }
}

TEST(ProcessBase, MakeAnswerTurnsTheRequestRound)
{
    LogicMsgEnvelope req = envelope(255, 0, MODULE_APPLICATION, MODULE_CONFIG);
    req.msg.sequenceId = 12;
    req.msg.param4 = 5;
    setLastWord(req.msg, 77);
    LogicMsgEnvelope answer;
    // Kind and result are replaced and the two module numbers change places, so the answer travels
    // back to the asker. Type, sequence id, device, channel and parameters are carried over from
    // the request, including the last word.
    CProcessBase::MakeAnswer(req, answer, -25);
    EXPECT_EQ(answer.msg.kind, LOGIC_MSG_ANSWER);
    EXPECT_EQ(answer.msg.result, -25);
    EXPECT_EQ(answer.msg.type, 255);
    EXPECT_EQ(answer.msg.sequenceId, 12);
    EXPECT_EQ(answer.msg.deviceId, 11);
    EXPECT_EQ(answer.msg.channel, 3);
    EXPECT_EQ(answer.msg.param4, 5);
    EXPECT_EQ(lastWord(answer.msg), 77);
    EXPECT_EQ(answer.sourceModule, MODULE_CONFIG);
    EXPECT_EQ(answer.destModule, MODULE_APPLICATION);
}

TEST(ProcessBase, AnswersAreMatchedOnceAndStrayOnesDropped)
{
    int responses = 0;
    LogicMsgEnvelope matched;
    Pair p({{}, {}, [&](FakeModule&, const LogicMsgEnvelope&, const LogicMsgEnvelope& r) {
                ++responses;
                matched = r;
                return 0;
            }});
    LogicMsgEnvelope req = envelope(202, 0, MODULE_CONFIG, MODULE_LOGIN);
    // Must come before MakeAnswer: SendMessage writes the sequence id into req, and the answer
    // copies it from there.
    p.child.SendMessage(req);
    LogicMsgEnvelope answer;
    CProcessBase::MakeAnswer(req, answer, 1);
    p.child.PostMessage(answer);
    p.child.PostMessage(answer); // already answered
    // A number that was never given out. Of the three answers queued, only the first finds a
    // pending request and reaches the handler.
    LogicMsgEnvelope stray = answer;
    stray.msg.sequenceId = 999;
    p.child.PostMessage(stray);
    while (p.child.ProcessMessage() == 0) {
    }
    EXPECT_EQ(responses, 1);
    EXPECT_EQ(matched.msg.sequenceId, req.msg.sequenceId);
    EXPECT_EQ(matched.msg.type, 202);
}

TEST(ProcessBase, RememberedRequestsAreKeyedFromOne)
{
    // Remembering needs no parent, unlike SendMessage, which fails without one. Here too the entry
    // is found by number rather than by order, and it is gone once taken.
    CProcessBase m(nullptr, false);
    LogicMsgEnvelope a = envelope(152, 0, 6, 1), b = envelope(153, 0, 6, 1), out;
    EXPECT_EQ(m.RememberRequest(a), 1);
    EXPECT_EQ(m.RememberRequest(b), 2);
    EXPECT_EQ(m.TakeRememberedRequest(2, out), 0);
    EXPECT_EQ(out.msg.type, 153);
    EXPECT_EQ(m.TakeRememberedRequest(2, out), -1);
    EXPECT_EQ(m.TakeRememberedRequest(5, out), -1);
}

TEST(ProcessBase, ThreadServesItsQueueAndStops)
{
    CProcessBase parent(nullptr, false);
    FakeModule module(MODULE_PLAYBACK, &parent, {});
    module.StartThread(QThread::InheritPriority);
    for (int i = 0; i < 50; ++i)
        module.PostMessage(envelope(408, 2, 6, 3));
    // Waiting for all 50 before the stop keeps the count independent of what a stop does with
    // envelopes still in the queue.
    ASSERT_TRUE(module.waitReceived(50));
    module.StopThread(-1);
    // Holds only if StopThread returns after the thread has really ended, not merely after asking
    // it to.
    EXPECT_TRUE(module.isFinished());
    EXPECT_TRUE(module.servedOnOwnThread());
}

// The counter is atomic because the function thread raises it while the test thread reads it.
void countUp(void* user)
{
    ++*static_cast<std::atomic<int>*>(user);
}

TEST(FunctionThread, RunsItsFunctionOnceAndCanBeStartedAgain)
{
    std::atomic<int> runs{0};
    CMyThread* t = CMyThread::createDefault();
    t->setFunction(&countUp, &runs);
    t->start();
    ASSERT_TRUE(t->waitFinished());
    EXPECT_EQ(runs, 1);
    // The function is not set again: it stays with its argument across runs, so the second start
    // raises the count to 2.
    t->start();
    ASSERT_TRUE(t->waitFinished());
    EXPECT_EQ(runs, 2);
    delete t;
}

// Shared between the test thread, the function thread and the stopper, hence atomic. One flag ends
// the loop, the other reports that the function is running.
struct Loop {
    std::atomic<bool> stop{false};
    std::atomic<bool> entered{false};
};

void loopUntilStopped(void* user)
{
    auto* loop = static_cast<Loop*>(user);
    loop->entered = true;
    while (!loop->stop)
        QThread::yieldCurrentThread();
}

TEST(FunctionThread, DeletingALoopingThreadWaitsForItsFunction)
{
    Loop loop;
    auto* t = new CMyThread();
    t->setFunction(&loopUntilStopped, &loop);
    t->start();
    // Without this wait the delete could come before the function has begun, and the case under
    // test would not arise.
    while (!loop.entered)
        QThread::yieldCurrentThread();
    // The delete blocks the test thread until the function returns, so another thread has to end
    // the loop. The pause gives the delete time to begin while the loop still runs.
    std::thread stopper([&] {
        QThread::msleep(50);
        loop.stop = true;
    });
    delete t; // must not abort the process
    // The stopper writes to loop, which lives on this stack frame, so it has to end before the
    // test returns.
    stopper.join();
    EXPECT_TRUE(loop.stop);
}

} // namespace
