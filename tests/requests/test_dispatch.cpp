// The dispatcher's answer and notification tables, called directly on the
// test thread with a recording target in place of the handles.
#include "RoadTestSupport.h"
#include "api/CMessageBroker.h"

#include <gtest/gtest.h>

using namespace kessa;
using namespace roadtest;

namespace {

// Sink and target are members, so they exist before SetUp starts the client and are destroyed only
// after TearDown has stopped it. The target registers itself in its constructor and thus stands in
// for the handles from the start.
class Dispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Kessa_Client_Init(0, &EventSink::callback, &sink, 0);
        // Read only after Kessa_Client_Init, since the tests need the dispatcher that belongs to
        // the running client.
        dispatcher = CAppThread::current();
        ASSERT_NE(dispatcher, nullptr);
    }
    void TearDown() override { Kessa_Client_UnInit(); }

    EventSink sink;
    RecordingTarget target;
    CAppThread* dispatcher = nullptr;
};

TEST_F(Dispatch, EveryAnswerRowReachesItsHandleAndOthersAreDropped)
{
    struct Row {
        int type;
        const char* to; // null: dropped
    };
    std::vector<Row> rows;
    for (int t : {152, 153, 154, 157, 158, 164, 168, 202, 282, 352, 353})
        rows.push_back({t, "monitorAnswer"});
    for (int t = 275; t <= 281; ++t)
        rows.push_back({t, "configureAnswer"});
    for (int t : {402, 403, 404, 406, 407, 415})
        rows.push_back({t, "playbackAnswer"});
    // Types without an answer handle. They are still given a pending entry below, because a
    // dropped answer has to use up its entry as well.
    for (int t : {155, 263, 274, 283, 355, 356, 405, 408, 101, 500})
        rows.push_back({t, nullptr});

    CMessageBroker* broker = CMessageBroker::Instance();
    for (const Row& row : rows) {
        target.clear();
        LogicMsg request = message(row.type, LOGIC_MSG_REQUEST, 9, 1);
        // Set on the request alone, so finding 123 in the delivery proves that the handle received
        // the stored request and not a copy of the answer.
        request.param1 = 123;
        const int id = broker->addPending(request);
        LogicMsg answer = message(row.type, LOGIC_MSG_ANSWER, 9, 1);
        // The id is the only link between an answer and its request; the dispatcher takes the
        // pending entry by it and hands both to the handle.
        answer.sequenceId = id;
        answer.result = 1;
        dispatcher->dispatch(answer);

        auto got = target.deliveries();
        if (!row.to) {
            EXPECT_TRUE(got.empty()) << row.type;
        } else {
            ASSERT_EQ(got.size(), 1u) << row.type;
            EXPECT_EQ(got[0].to, row.to) << row.type;
            EXPECT_EQ(got[0].msg.sequenceId, id);
            EXPECT_EQ(got[0].request.sequenceId, id);
            EXPECT_EQ(got[0].request.param1, 123);
        }
        LogicMsg left;
        EXPECT_EQ(broker->takePending(id, left), -1) << "pending entry of " << row.type << " removed";
        target.clear();
        dispatcher->dispatch(answer); // a second answer finds no pending entry
        EXPECT_TRUE(target.deliveries().empty()) << row.type;
    }
    // Answers end at the handles: dispatching them here raises no event through the GUI callback.
    EXPECT_TRUE(sink.events().empty());
}

TEST_F(Dispatch, AnswerWithoutPendingEntryIsDropped)
{
    LogicMsg answer = message(152, LOGIC_MSG_ANSWER);
    answer.sequenceId = 4711;
    dispatcher->dispatch(answer);
    // A request of kind 2 was never recorded, so its answer finds nothing either.
    LogicMsg lost = message(166, LOGIC_MSG_NOTIFICATION);
    CAppThread::postMessage(&lost);
    EXPECT_EQ(lost.sequenceId, 0);
    // The live-view module answers that open of an unknown device with a
    // failed "video opened" notice of its own, which does reach the handle:
    // waited for, so that it is told apart from a delivered answer.
    ASSERT_TRUE(target.waitCount(1));
    // Pending ids count from 1, so an answer numbered 0, as the lost request was, can never match
    // an entry.
    answer.sequenceId = 0;
    dispatcher->dispatch(answer);
    const std::vector<Delivery> got = target.deliveries();
    // One delivery in total, and it is the module's notice; had either answer got through, there
    // would be a second one.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].to, "monitorNotify");
    EXPECT_EQ(got[0].msg.type, LOT_Notify_VideoOpened);
    EXPECT_EQ(got[0].msg.channel, -1) << "the open failed";
}

TEST_F(Dispatch, NotificationsGoToTheirHandle)
{
    struct Row {
        int type;
        const char* to;
    };
    std::vector<Row> rows;
    for (int t : {1, 3, 4, 6, 10, 11, 12})
        rows.push_back({t, "monitorNotify"});
    rows.push_back({2, "alarmPush"});
    rows.push_back({7, "playbackNotify"});
    rows.push_back({8, "saveDevice"});
    for (int t = 16; t <= 22; ++t)
        rows.push_back({t, "configureNotify"});
    for (int t : {23, 24, 25})
        rows.push_back({t, "devCtrlNotify"});
    rows.push_back({31, "refreshDevice"});
    for (const Row& row : rows) {
        // Each row starts with an empty recording, so the size check below counts only what this
        // row caused.
        target.clear();
        LogicMsg n = message(row.type, LOGIC_MSG_NOTIFICATION, 21, 2);
        n.param1 = 5;
        dispatcher->dispatch(n);
        auto got = target.deliveries();
        ASSERT_EQ(got.size(), 1u) << row.type;
        EXPECT_EQ(got[0].to, row.to) << row.type;
        // Types 8 and 31 reach their handle as a bare device id, and the recorded message stays
        // empty; for these the id is compared, for the others the message type.
        if (row.type == 8 || row.type == 31) {
            EXPECT_EQ(got[0].deviceId, 21) << row.type;
        } else {
            EXPECT_EQ(got[0].msg.type, row.type);
        }
    }
    EXPECT_TRUE(sink.events().empty());
}

TEST_F(Dispatch, NotificationsBecomeEvents)
{
    // Gives every row a payload text, including those that expect none in the event. A row with
    // payload false therefore also proves that the address is not passed on: type 402 with result
    // -4 yields {3, 12, -4, 0, 0, 0}.
    auto note = [](int type, int device, int channel, int p1, int p2, int p3, int p4, int window, int result) {
        LogicMsg n = message(type, LOGIC_MSG_NOTIFICATION, device, channel);
        n.param1 = p1;
        n.param2 = p2;
        n.param3 = p3;
        n.param4 = p4;
        n.window = window;
        n.result = result;
        setPayloadText(n, "entry");
        return n;
    };
    const intptr_t P = -1; // stands for the payload address
    // The expected events give type, kind and six values. In the rows of type 29, the next batch
    // follows on channel 2 with param2 0 or 1, whether param1 is 50 or 100, but not with param2 2
    // or on channel 1. Type 402 has two shapes: result 1 puts the payload address in the fourth
    // value, while result -4 puts param4 and the result in the second and third.
    struct Row {
        LogicMsg n;
        Event expected;
        bool payload;
        bool nextBatch;
    } rows[] = {
        {note(5, 3, 1, 2, 0, 0, 44, 6, 0), {8, 2, {3, 1, 44, 6, 0, 0}}, false, false},
        {note(26, 3, 1, 17, 0, 0, 0, 6, 0), {3, 18, {3, 1, 17, 6, 0, 0}}, false, false},
        {note(27, 3, 1, 1, 0, 0, 0, 6, 0), {3, 19, {3, 1, 1, 6, 0, 0}}, false, false},
        {note(28, 3, 1, 64, 0, 0, 0, 6, 0), {3, 20, {3, 1, 64, 0, 0, 0}}, false, false},
        {note(29, 3, 2, 50, 0, 7, 8, 0, 0), {4, 7, {3, 2, 50, 0, 7, 8}}, false, true},
        {note(29, 3, 2, 100, 1, 7, 8, 0, 0), {4, 7, {3, 2, 100, 1, 7, 8}}, false, true},
        {note(29, 3, 2, 100, 2, 7, 8, 0, 0), {4, 7, {3, 2, 100, 2, 7, 8}}, false, false},
        {note(29, 3, 1, 100, 0, 7, 8, 0, 0), {4, 7, {3, 1, 100, 0, 7, 8}}, false, false},
        {note(29, -1, 1, 0, 0, 0, 0, 0, 0), {4, 7, {-1, 1, 0, 0, 0, 0}}, false, false},
        {note(273, 3, 4, 0, 0, 0, 0, 0, 0), {1, 10, {3, 0, 4, P, 0, 0}}, true, false},
        {note(274, 3, 4, 9, 0, 0, 0, 0, 0), {1, 11, {3, 4, 9, P, 0, 0}}, true, false},
        {note(402, 3, 4, 0, 0, 0, 0, 0, 1), {1, 12, {3, 0, 4, P, 0, 0}}, true, false},
        {note(402, 3, 4, 0, 0, 0, 12, 0, -4), {1, 12, {3, 12, -4, 0, 0, 0}}, false, false},
    };
    for (const Row& row : rows) {
        sink.clear();
        target.clear();
        dispatcher->dispatch(row.n);
        auto events = sink.events();
        ASSERT_EQ(events.size(), 1u) << row.n.type;
        Event e = events[0];
        // The address changes from run to run, so it is only checked for being nonzero and then
        // replaced by P, which lets the whole event be compared. Event's operator== ignores text
        // and thread, hence their separate checks.
        if (row.payload) {
            EXPECT_NE(e.v[3], 0) << row.n.type;
            EXPECT_EQ(e.text, "entry") << row.n.type;
            e.v[3] = P;
        }
        EXPECT_EQ(e, row.expected) << "type " << row.n.type;
        // The callback runs inside dispatch(), on the thread that called it, without being queued
        // to another one.
        EXPECT_EQ(e.thread, QThread::currentThread());
        const auto got = target.deliveries();
        EXPECT_EQ(got.size(), row.nextBatch ? 1u : 0u) << row.n.type;
        if (row.nextBatch) {
            EXPECT_EQ(got[0].to, "nextBatchUpgrade");
        }
    }
}

TEST_F(Dispatch, UnservedTypesAndRequestsHaveNoEffect)
{
    // 275 and 403 are served as answers in the first test but do nothing here, since the message
    // kind selects the table before the type is looked up.
    for (int type : {9, 13, 14, 15, 30, 32, 100, 272, 275, 401, 403, 500}) {
        dispatcher->dispatch(message(type, LOGIC_MSG_NOTIFICATION, 1, 1));
        EXPECT_TRUE(target.deliveries().empty()) << type;
    }
    // These types are served as notifications or, for 152, as an answer; sent as requests they
    // must have no effect.
    for (int type : {1, 5, 26, 152})
        dispatcher->dispatch(message(type, LOGIC_MSG_REQUEST, 1, 1));
    dispatcher->dispatch(message(26, 7, 1, 1)); // unknown kind
    EXPECT_TRUE(target.deliveries().empty());
    EXPECT_TRUE(sink.events().empty());
}

// No RecordingTarget is installed here, so the client's own handles turn the results into events.
// The kinds do not follow the order of the types: 23 gives 7, 24 gives 9 and 25 gives 8. Device
// and result land in the first and third value.
TEST(DevCtrlHandleEvents, ResultNotificationsBecomeDeviceEvents)
{
    EventSink sink;
    Kessa_Client_Init(0, &EventSink::callback, &sink, 0);
    struct Row {
        int type;
        int kind;
    } rows[] = {{23, 7}, {24, 9}, {25, 8}};
    for (const Row& row : rows) {
        sink.clear();
        LogicMsg n = message(row.type, LOGIC_MSG_NOTIFICATION, 14);
        n.result = 1;
        CAppThread::current()->dispatch(n);
        auto events = sink.events();
        ASSERT_EQ(events.size(), 1u) << row.type;
        EXPECT_EQ(events[0], (Event{1, row.kind, {14, 0, 1, 0, 0, 0}})) << row.type;
    }
    Kessa_Client_UnInit();
}

} // namespace
