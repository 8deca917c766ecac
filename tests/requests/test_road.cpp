// The whole road on real threads: life cycle, dispatcher order and thread,
// requests of every type range through router and modules, module-to-module
// requests, the device-lost fan-out, alarms and the shutdown sequence.
#include "RoadTestSupport.h"
#include "api/CAlarmHandle.h"
#include "api/CDataCenter.h"
#include "api/CDevCtrlHandle.h"
#include "api/CMessageBroker.h"
#include "api/IDeviceEngineLinks.h"
#include "store/CCoreSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <thread>

using namespace kessa;
using namespace roadtest;

namespace {

// Answers every request with its module number.
FakeModule::Behaviour answerWithNumber()
{
    // Only the request handler is set; the other two stay empty. The returned number becomes the
    // result of the answer, so a test can tell from msg.result which module served a request.
    return {[](FakeModule& m, const LogicMsgEnvelope&) { return m.number; }, {}, {}};
}

// Gives one fake to each of the five modules that serve requests, so a message of any of their
// type ranges gets an answer and a wrong route shows as a wrong number.
std::map<int, FakeModule::Behaviour> allAnswering()
{
    std::map<int, FakeModule::Behaviour> b;
    for (int n : {MODULE_LIVEVIEW, MODULE_LOGIN, MODULE_CONFIG, MODULE_DEVICE_CONTROL, MODULE_PLAYBACK})
        b[n] = answerWithNumber();
    return b;
}

// A shutdown with nothing running counts as success, and it must not start a dispatcher just to
// stop it again.
TEST(LifeCycle, UnInitWithoutInitReturnsZero)
{
    EXPECT_EQ(Kessa_Client_UnInit(), 0);
    EXPECT_EQ(CAppThread::current(), nullptr);
}

// With no dispatcher the post returns 0 and leaves sequenceId at 0; a positive id is written back
// only when a request is taken. Either no broker at all or a broker without a router passes,
// because a stray post must not start threads that no shutdown would end.
TEST(LifeCycle, PostingWithoutDispatcherIsDropped)
{
    LogicMsg m = message(355, LOGIC_MSG_REQUEST, 1);
    EXPECT_EQ(CAppThread::postMessage(&m), 0);
    EXPECT_EQ(m.sequenceId, 0);
    CMessageBroker* broker = CMessageBroker::Existing();
    EXPECT_TRUE(!broker || !broker->existingRouter()) << "no router started by a stray post";
}

// The second Init must reuse the running dispatcher and router, so both pointers are kept and
// compared. What it does replace is the callback, its user pointer and the client kind, which goes
// from 0 to 1.
TEST(LifeCycle, InitTwiceKeepsOneDispatcherAndTheLastCallback)
{
    EventSink first, second;
    EXPECT_EQ(Kessa_Client_Init(0, &EventSink::callback, &first, 0), 0);
    CAppThread* dispatcher = CAppThread::current();
    CLogicMdl* router = CMessageBroker::Instance()->existingRouter();
    EXPECT_EQ(Kessa_Client_Init(0, &EventSink::callback, &second, 1), 0);
    EXPECT_EQ(CAppThread::current(), dispatcher);
    EXPECT_EQ(CMessageBroker::Instance()->existingRouter(), router);
    EXPECT_EQ(CDataCenter::Instance()->getClientKind(), 1);

    // The notification goes in after the second Init. Waiting on the second sink first gives the
    // event time to arrive, so the empty first sink then means it was not sent there.
    CMessageBroker::Instance()->pushIncoming(message(LOT_Notify_PtzDone, LOGIC_MSG_NOTIFICATION, 4, 1));
    ASSERT_TRUE(second.waitCount(1));
    EXPECT_TRUE(first.events().empty());
    EXPECT_EQ(Kessa_Client_UnInit(), 0);
}

// Runs the same round trip twice in one process, so anything left over from the first shutdown
// would show in the second round. The fakes, target and sink are declared before Init and die
// after UnInit, so the threads have them for their whole life.
TEST(LifeCycle, InitAfterUnInitBuildsTheRoadAnew)
{
    for (int round = 0; round < 2; ++round) {
        FakeModules fakes(allAnswering());
        RecordingTarget target;
        EventSink sink;
        Kessa_Client_Init(0, &EventSink::callback, &sink, 0);
        LogicMsg m = message(LOT_Request_CloseVideoByWnd, LOGIC_MSG_REQUEST, 2, 1);
        CAppThread::postMessage(&m);
        ASSERT_TRUE(target.waitCount(1)) << "round " << round;
        EXPECT_EQ(target.deliveries()[0].msg.result, MODULE_LIVEVIEW);
        Kessa_Client_UnInit();
        EXPECT_EQ(CAppThread::current(), nullptr);
    }
}

// Keeps two event sources busy up to the moment of the stop: events raised directly on a module
// thread, and notifications that pass through the dispatcher. Both must be silent once UnInit has
// returned.
TEST(LifeCycle, NoEventReachesTheCallbackAfterUnInit)
{
    // A module that keeps raising events on its own thread and sending
    // notifications to the application until it is stopped.
    FakeModule::Behaviour busy;
    // One kick keeps this handler going: each run raises an event, sends a notification up and
    // posts the same message to its own queue again. The stop check ends the cycle, otherwise the
    // queue would be refilled during the shutdown.
    busy.onNotify = [](FakeModule& m, const LogicMsgEnvelope& e) {
        CMessageBroker::Instance()->raiseEvent(1, 4, 99);
        // A copy is changed here because e itself is posted again below and must keep its login
        // destination and its type 204.
        LogicMsgEnvelope up = e;
        up.destModule = MODULE_APPLICATION;
        up.msg.type = LOT_Notify_ColorChanged;
        m.SendMessage(up);
        if (!m.stopRequested())
            m.PostMessage(e);
        return 0;
    };
    FakeModules fakes(Behaviours{{MODULE_LOGIN, busy}});
    EventSink sink;
    Kessa_Client_Init(0, &EventSink::callback, &sink, 0);
    LogicMsgEnvelope kick;
    kick.msg = message(204, LOGIC_MSG_NOTIFICATION, 1);
    kick.destModule = MODULE_LOGIN;
    fakes.get(MODULE_LOGIN)->PostMessage(kick);
    // The directly raised events could reach 200 on their own, so this count does not prove that
    // the path through the dispatcher is running; the next wait does.
    ASSERT_TRUE(sink.waitCount(200));
    // The dispatcher's own events (3,20) must be flowing too before the stop.
    ASSERT_TRUE(sink.waitForEvent(3, 20));
    Kessa_Client_UnInit();
    // From here on the sink counts whatever arrives as late. Closing it only after UnInit has
    // returned allows events during the shutdown but none after it.
    sink.close();
    CMessageBroker::Instance()->raiseEvent(1, 4, 1);
    // The raiseEvent call above goes through Instance(), which can bring a broker back after the
    // shutdown. The push is therefore tried on whatever broker exists, and UnInstance at the end
    // removes it for the next test.
    if (CMessageBroker* b = CMessageBroker::Existing())
        b->pushIncoming(message(LOT_Notify_PtzDone, LOGIC_MSG_NOTIFICATION));
    EXPECT_EQ(sink.lateEvents(), 0);
    CMessageBroker::UnInstance();
}

// Checks the stop sequence through its log lines: first the threads are stopped, then the modules
// deleted, then the handles and the data center, and the dispatcher goes last. A change of the
// shutdown order must be matched in this list.
TEST(LifeCycle, ShutdownStepsAreLoggedInOrder)
{
    LogCapture log;
    Kessa_Client_Init(0, nullptr, nullptr, 0);
    Kessa_Client_UnInit();
    // The texts are compared literally from the start of a line, so the leading blanks in some of
    // them are part of the match.
    const char* steps[] = {
        "StopThread() before",
        "StopAllThread() before",
        "m_recordMdl->stopRecordThread() before",
        "m_monitorMdl->StopThread() before",
        " m_logDevMdl->StopThread before",
        "m_cfgMdl->StopThread() before",
        "m_devCtrlMdl->StopThread() before",
        "  m_playbackMdl->StopThread() before",
        "  m_playbackMdl->StopThread() after",
        "SAFE_DELETE(m_monitorMdl) before",
        "SAFE_DELETE(m_logDevMdl) before",
        "SAFE_DELETE(m_cfgMdl) before",
        "SAFE_DELETE(m_devCtrlMdl) before",
        "SAFE_DELETE(m_playbackMdl) before",
        "SAFE_DELETE(m_alarmMdl) before",
        "CMonitorHandle::UnInstance before",
        "CPlaybackHandle::UnInstance before",
        "CAlarmHandle::UnInstance before",
        "CConfigureHandle::UnInstance before",
        "CDataCenter::UnInstance before",
        "CDataCenter::UnInstance after",
        "~CAppThread after",
    };
    const auto lines = log.lines();
    size_t at = 0;
    // One index moves forward through the log for all steps. Other lines may stand between two
    // steps, but a step logged too early is already behind the index, so the search runs to the
    // end and fails.
    for (const char* step : steps) {
        const QString s = QString::fromLatin1(step);
        while (at < lines.size() && !lines[at].startsWith(s))
            ++at;
        ASSERT_LT(at, lines.size()) << "missing or out of order: '" << step << "'";
        // Steps past the matched line, so one log line cannot satisfy two steps.
        ++at;
    }
    // The engine's steps carry a time stamp after the step text.
    for (const QString& l : lines) {
        if (l.startsWith(QLatin1String("StopAllThread() before"))) {
            // The stamp needs three digits of milliseconds and one blank after them at the very
            // end of the line; the dollar sign in the pattern makes that last blank count.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("before \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} $"))
                            .match(l)
                            .hasMatch())
                << l.toStdString();
        }
    }
}

// Holds a load in the middle of its work, shuts down, and checks which comes first: the cancel of
// the load or the end of the broker. The other order would leave the load's next steps using a
// deleted broker or making a new one.
TEST(LifeCycle, ShutdownEndsARunningLoadBeforeTheBrokerGoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CCoreSettings::setApplicationFolder(dir.path());
    IDeviceEngineLinks quiet;  // the load's router steps do nothing
    LogCapture log;
    // The capture can already hold a broker line from an earlier shutdown. Without this start
    // index brokerGone would be true at once and the test would fail for no reason.
    const size_t earlierLines = log.lines().size();  // of earlier tests
    Kessa_Client_Init(0, nullptr, nullptr, 0);
    CDataCenter* dc = CDataCenter::Instance();
    dc->setEngineLinks(&quiet);

    std::mutex lock;
    std::condition_variable cv;
    bool inLoad = false;
    std::atomic<bool> brokerGoneUnderLoad{false};
    // The observer is called from within the load, so blocking here blocks the load itself. Steps
    // other than Groups pass straight through.
    dc->setLoadObserver([&](CDataCenter::LoadStep s) {
        if (s != CDataCenter::LoadStep::Groups)
            return;
        {
            std::lock_guard<std::mutex> l(lock);
            inLoad = true;
        }
        cv.notify_all();
        // Held until the shutdown reaches the load: it must be cancelled
        // before the broker (and the router its next steps use) goes.
        const auto brokerGone = [&] {
            const auto lines = log.lines();
            for (size_t i = earlierLines; i < lines.size(); ++i)
                if (lines[i].startsWith(QLatin1String("CMonitorHandle::UnInstance before")))  // logged after it
                    return true;
            return false;
        };
        // Ends at the first of three things: the load is cancelled, the broker line appears, or
        // 10000 sleeps of 1 ms have passed. The limit of roughly ten seconds keeps a shutdown that
        // never cancels from hanging the test.
        for (int i = 0; i < 10000 && !dc->loadCancelled() && !brokerGone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Asked again after the loop because the loop does not tell which condition ended it. Only
        // the broker line counts as a failure.
        brokerGoneUnderLoad = brokerGone();
    });
    Kessa_UserInfo user;
    std::memset(&user, 0, sizeof user);
    std::strcpy(user.Name, "operator");
    dc->setUserFolder(user);
    // The last part of the path equals user.Name, so the folder of the user set above exists
    // before the load starts.
    QDir().mkpath(dir.path() + QStringLiteral("/data/users/operator"));
    dc->startLoadThread();
    {
        std::unique_lock<std::mutex> l(lock);
        // UnInit may run only once the load is known to be inside the Groups step; earlier, the
        // shutdown could finish without meeting a running load.
        ASSERT_TRUE(waitUntil(l, cv, [&] { return inLoad; }));
    }
    Kessa_Client_UnInit();
    EXPECT_FALSE(brokerGoneUnderLoad) << "the broker was deleted under a running load";
    EXPECT_EQ(CMessageBroker::Existing(), nullptr) << "the load made a new broker";
    CMessageBroker::UnInstance();
    // The setting would otherwise still point to the temporary folder, which is removed when dir
    // goes out of scope.
    CCoreSettings::setApplicationFolder(QString());
}

// Four threads push 250 notifications each, with the thread number as device and the running
// number as channel. Order is promised per sending thread, not between threads.
TEST(Dispatcher, NotificationsFromFourThreadsArriveInOrderOnTheDispatcherThread)
{
    EventSink sink;
    Kessa_Client_Init(0, &EventSink::callback, &sink, 0);
    constexpr int kThreads = 4, kEach = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                LogicMsg n = message(LOT_Notify_PtzDone, LOGIC_MSG_NOTIFICATION, t, i);
                CMessageBroker::Instance()->pushIncoming(n);
            }
        });
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE(sink.waitCount(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    QThread* dispatcher = CAppThread::current();
    for (const Event& e : sink.events()) {
        EXPECT_EQ(e.thread, dispatcher);
        // next holds the number expected from each thread. The arrivals (0,0), (1,0), (0,1) pass,
        // since each thread's own numbers rise by one; (0,1) before (0,0) fails, and so does a
        // lost or doubled message.
        ASSERT_EQ(e.v[1], next[e.v[0]]++) << "thread " << e.v[0];
    }
    EXPECT_EQ(sink.events().size(), size_t(kThreads * kEach));
    Kessa_Client_UnInit();
}

// Takes one type from each range and follows it to its module and back to the handle that gets the
// answer. The answer must carry the id that the post wrote into the caller's message.
TEST(Road, EachTypeRangeRunsOnItsModuleThreadAndTheAnswerKeepsItsId)
{
    FakeModules fakes(allAnswering());
    RecordingTarget target;
    Kessa_Client_Init(0, nullptr, nullptr, 0);
    struct Row {
        int type;
        int module;
        const char* handle;
    } rows[] = {
        {152, MODULE_LIVEVIEW, "monitorAnswer"},  {202, MODULE_LOGIN, "monitorAnswer"},
        {275, MODULE_CONFIG, "configureAnswer"},  {352, MODULE_DEVICE_CONTROL, "monitorAnswer"},
        {402, MODULE_PLAYBACK, "playbackAnswer"},
    };
    size_t n = 0;
    for (const Row& row : rows) {
        LogicMsg m = message(row.type, LOGIC_MSG_REQUEST, 30, 2);
        CAppThread::postMessage(&m);
        EXPECT_GT(m.sequenceId, 0);
        // Only one request is under way at a time, so after this wait the last delivery belongs to
        // the current row.
        ASSERT_TRUE(target.waitCount(++n)) << row.type;
        const Delivery d = target.deliveries().back();
        EXPECT_EQ(d.to, row.handle);
        EXPECT_EQ(d.msg.sequenceId, m.sequenceId);
        EXPECT_EQ(d.request.sequenceId, m.sequenceId);
        EXPECT_EQ(d.msg.result, row.module);
        EXPECT_EQ(d.msg.type, row.type);
        EXPECT_EQ(d.msg.deviceId, 30);
        FakeModule* module = fakes.get(row.module);
        ASSERT_NE(module, nullptr);
        // Exactly one message means that no request of an earlier row strayed into this module.
        ASSERT_EQ(module->received().size(), 1u);
        const LogicMsgEnvelope got = module->received()[0];
        EXPECT_EQ(got.sourceModule, MODULE_APPLICATION);
        EXPECT_EQ(got.destModule, row.module);
        EXPECT_TRUE(module->servedOnOwnThread());
    }
    Kessa_Client_UnInit();
}

// The application asks live view, live view asks login, and only the login answer lets live view
// answer the application. Two requests are open at once, and each answer must find its own.
TEST(Road, ModuleToModuleRequestsAreMatched)
{
    FakeModule::Behaviour live;
    live.onRequest = [](FakeModule& m, const LogicMsgEnvelope& e) {
        // The key is all that ties the two requests together. It travels in the last word of the
        // login request and comes back in the answer, where onResponse uses it to fetch the
        // application's request.
        const int key = m.RememberRequest(e);
        LogicMsgEnvelope login;
        login.msg = message(LOT_Request_LoginDevice, LOGIC_MSG_REQUEST, e.msg.deviceId);
        setLastWord(login.msg, key);
        login.sourceModule = MODULE_LIVEVIEW;
        login.destModule = MODULE_LOGIN;
        m.SendMessage(login);
        // Zero means no answer is sent now; a nonzero value here would answer the application
        // before login has replied.
        return 0; // answered later
    };
    live.onResponse = [](FakeModule& m, const LogicMsgEnvelope& answer, const LogicMsgEnvelope& request) {
        // The request passed in is the one this module sent to login, not the application's. That
        // one has to be fetched with the key.
        EXPECT_EQ(request.msg.type, LOT_Request_LoginDevice);
        LogicMsgEnvelope original, out;
        if (m.TakeRememberedRequest(lastWord(answer.msg), original) != 0)
            return 0;
        // Built from the remembered request, so the answer goes out with the application's type
        // and id. The added 100 proves that the result went through this handler and did not come
        // straight from login.
        CProcessBase::MakeAnswer(original, out, 100 + answer.msg.result);
        m.SendMessage(out);
        return 0;
    };
    FakeModules fakes(Behaviours{{MODULE_LIVEVIEW, live}, {MODULE_LOGIN, answerWithNumber()}});
    RecordingTarget target;
    Kessa_Client_Init(0, nullptr, nullptr, 0);
    LogicMsg m = message(LOT_Request_CloseVideoByWnd, LOGIC_MSG_REQUEST, 8, 1);
    CAppThread::postMessage(&m);
    ASSERT_TRUE(target.waitCount(1));
    const Delivery d = target.deliveries()[0];
    EXPECT_EQ(d.msg.type, LOT_Request_CloseVideoByWnd);
    EXPECT_EQ(d.msg.sequenceId, m.sequenceId);
    EXPECT_EQ(d.msg.result, 100 + MODULE_LOGIN);
    const auto atLogin = fakes.get(MODULE_LOGIN)->received();
    ASSERT_EQ(atLogin.size(), 1u);
    EXPECT_EQ(atLogin[0].sourceModule, MODULE_LIVEVIEW);
    Kessa_Client_UnInit();
}

// One notification from the application must turn into two, one for live view and one for device
// control, both sent in the router's name.
TEST(Road, DeviceLostClosesChannelsAndStopsTalk)
{
    FakeModules fakes(Behaviours{{MODULE_LIVEVIEW, {}}, {MODULE_DEVICE_CONTROL, {}}});
    Kessa_Client_Init(0, nullptr, nullptr, 0);
    LogicMsg lost = message(LOT_Request_DeviceLost, LOGIC_MSG_NOTIFICATION, 42);
    // A nonzero value that must not turn up again: both modules should see 0, which shows that the
    // router builds new messages and does not pass this one on.
    lost.param1 = 5;
    CAppThread::postMessage(&lost);
    struct Row {
        int module;
        int type;
    } rows[] = {{MODULE_LIVEVIEW, LOT_Request_CloseDeviceChannels}, {MODULE_DEVICE_CONTROL, LOT_Request_StopDeviceTalk}};
    for (const Row& row : rows) {
        FakeModule* m = fakes.get(row.module);
        ASSERT_TRUE(m->waitReceived(1));
        const LogicMsgEnvelope e = m->received()[0];
        EXPECT_EQ(e.msg.type, row.type);
        EXPECT_EQ(e.msg.kind, LOGIC_MSG_NOTIFICATION);
        EXPECT_EQ(e.msg.deviceId, 42);
        EXPECT_EQ(e.msg.param1, 0) << "a fresh message";
        EXPECT_EQ(e.sourceModule, MODULE_ROUTER);
        EXPECT_EQ(e.destModule, row.module);
    }
    Kessa_Client_UnInit();
}

// Each call of the handle must leave two traces: the message at the module and an entry among the
// broker's open requests.
TEST(Road, DeviceControlRequestsAreRecordedAndRouted)
{
    // The fake has no handlers and only records, so nothing answers the requests and they are
    // still open when takePending looks for them.
    FakeModules fakes(Behaviours{{MODULE_DEVICE_CONTROL, {}}});
    Kessa_Client_Init(0, nullptr, nullptr, 0);
    CDevCtrlHandle* h = CDevCtrlHandle::Instance();
    struct Row {
        int (CDevCtrlHandle::*op)(int);
        int type;
        int channel;
    } rows[] = {
        {&CDevCtrlHandle::startTalk, LOT_Request_StartTalk, 2},
        {&CDevCtrlHandle::stopTalk, LOT_Request_StopTalk, 0},
        {&CDevCtrlHandle::rebootDevice, LOT_Request_Reboot, 0},
        {&CDevCtrlHandle::syncTime, LOT_Request_SyncTime, 0},
    };
    FakeModule* m = fakes.get(MODULE_DEVICE_CONTROL);
    size_t n = 0;
    for (const Row& row : rows) {
        (h->*row.op)(17);
        ASSERT_TRUE(m->waitReceived(++n));
        const LogicMsgEnvelope e = m->received().back();
        EXPECT_EQ(e.msg.type, row.type);
        EXPECT_EQ(e.msg.kind, LOGIC_MSG_REQUEST);
        EXPECT_EQ(e.msg.deviceId, 17);
        EXPECT_EQ(e.msg.channel, row.channel);
        LogicMsg pending;
        // Zero means an open request with this id was found, so the id the module saw is the one
        // the broker recorded.
        EXPECT_EQ(CMessageBroker::Instance()->takePending(e.msg.sequenceId, pending), 0) << row.type;
    }
    Kessa_Client_UnInit();
}

// The alarms go in through the broker, pass the alarm thread and come out as events on the
// dispatcher thread, in the order they were pushed.
TEST(Alarms, QueuedAlarmsReachTheGuiInOrder)
{
    EventSink sink;
    Kessa_Client_Init(0, &EventSink::callback, &sink, 0);
    const int kinds[] = {0, 1, 2, 4, 0, 1, 2, 4, 1, 2};
    // A message of another kind is dropped by the alarm thread.
    CAlarmHandle::Instance()->pushAlarm(message(LOT_Notify_Alarm, LOGIC_MSG_REQUEST, 500));
    for (int i = 0; i < 10; ++i) {
        LogicMsg a = message(LOT_Notify_Alarm, LOGIC_MSG_NOTIFICATION, 100 + i, i);
        a.param1 = kinds[i];
        a.param2 = 60 + i;
        a.param4 = 7 * i;
        CMessageBroker::Instance()->pushIncoming(a);
    }
    ASSERT_TRUE(sink.waitCount(10));
    const auto events = sink.events();
    ASSERT_EQ(events.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        // The fields change places on the way: param1 becomes the second event number, param4
        // comes before param2. For i = 3 the event is 8, 4 with 103, 3, 21, 63, 0, 0.
        EXPECT_EQ(events[i], (Event{8, kinds[i], {100 + i, i, 7 * i, 60 + i, 0, 0}})) << i;
        EXPECT_EQ(events[i].thread, CAppThread::current());
    }
    Kessa_Client_UnInit();
}

// A module stuck in a handler must not stop the rest of the shutdown, and the handler must still
// be able to return later without touching something already deleted.
TEST(Shutdown, ModuleBlockedInAHandlerDoesNotCrashTheProcess)
{
    std::promise<void> entered;
    std::promise<void> release;
    // A shared future can be copied, which the handler needs because it captures its own copy and
    // is itself stored as a copyable function object.
    std::shared_future<void> released = release.get_future().share();
    FakeModule::Behaviour blocking;
    blocking.onRequest = [&, released](FakeModule&, const LogicMsgEnvelope&) {
        // A promise can be set only once, so this test may send just one request to the module.
        entered.set_value();
        released.wait();
        return 1;
    };
    FakeModules fakes(Behaviours{{MODULE_CONFIG, blocking}});
    LogCapture log;
    Kessa_Client_Init(0, nullptr, nullptr, 0);
    LogicMsg m = message(LOT_Request_GetConfig, LOGIC_MSG_REQUEST, 3);
    CAppThread::postMessage(&m);
    // Without this wait the shutdown could stop the module before the request has reached it, and
    // nothing would be blocked.
    entered.get_future().wait();

    std::atomic<bool> done{false};
    // UnInit blocks while the handler is held, and this thread has to watch the log and release
    // the handler, so the shutdown needs a thread of its own.
    std::thread shutdown([&] {
        EXPECT_EQ(Kessa_Client_UnInit(), 0);
        done = true;
    });
    // The stop of the blocked module gives up after its limit and the stop
    // goes on; only then is the handler let go.
    ASSERT_TRUE(log.waitFor(QStringLiteral("still busy")));
    ASSERT_TRUE(log.waitFor(QStringLiteral("m_devCtrlMdl->StopThread() before")));
    // The shutdown has passed the blocked module but must not have returned while the handler is
    // still running.
    EXPECT_FALSE(done);
    release.set_value();
    shutdown.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(CAppThread::current(), nullptr);
}

} // namespace
