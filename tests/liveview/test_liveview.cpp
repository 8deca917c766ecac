// Live view through the real handle and module: open, reuse and rebind of a
// window; the three ways of closing; the device going offline and coming
// back; logins asked for by the module; snapshots of closed channels; and
// the bad arguments of every live-view, device and account export.
#include "LiveViewTestEnv.h"

#include "KessaEvents.h"
#include "api/CMonitorHandle.h"

#include "DevSim.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <string>

using namespace kessa;
using namespace liveviewtest;

namespace {

// Drives the exported client calls against the real live-view code and checks the outcome in three
// places: the events collected in the sink, the module's sessions, and the stream counters of the
// fake connection. A call may return before its work is done, so a test first waits for an event
// or polls a condition, and reads plain values only afterwards. Where nothing is supposed to
// happen, a short sleep gives an unwanted event time to arrive before the count. Most tests open
// channels through one shared helper; the closing and snapshot tests run the same body over a
// table of cases. The last test measures threads, so it starts and stops the fixture by hand in a
// fixed order.
constexpr int kReal = KESSA_CLIENT_EVENT_REALPLAY;
constexpr int kMedia = KESSA_CLIENT_EVENT_MEDIA;

// Its assertions are fatal only inside the helper: a failed open returns from openIn, while the
// calling test runs on with the failure recorded. Leaving keep at 0 makes the open close whatever
// the window showed before.
class LiveView : public LiveViewTest
{
protected:
    // Opens device channel 0 in a window and waits for it to show.
    void openIn(int deviceId, int win, int stream = 0, uint8_t keep = 0)
    {
        // Counted before the call, so that an earlier picture in the same window is not taken for
        // the new one. With one show already recorded, the wait below needs the second.
        const int shown = count(kMedia, KESSA_MEDIA_VIDEO_SHOWN, win);
        ASSERT_EQ(Kessa_Client_StartPreview(deviceId, win, 0, stream, keep), 1);
        ASSERT_TRUE(waitEvent(kMedia, KESSA_MEDIA_VIDEO_SHOWN, win, shown + 1));
    }
};

// Follows one device through five opens. The connection counter goes 1, 1, 2 over the first three,
// because repeating the same channel, window and stream costs no new stream while changing the
// stream does. The session count stays at 1 throughout, whichever window or channel comes next.
TEST_F(LiveView, OpenReuseAndRebindOfAWindow)
{
    const int dev = addDevice("127.0.0.50");
    ASSERT_GT(dev, 0);

    openIn(dev, 3);
    EXPECT_EQ(connection.connects, 1);
    EXPECT_EQ(module()->sessionWindow(dev, 0), 3);
    // Asked without a window number, so this covers all windows: the single open has given exactly
    // one result.
    EXPECT_EQ(count(kReal, KESSA_REALPLAY_RESULT), 1);
    EXPECT_EQ(window(3)->state(), 1);
    EXPECT_EQ(window(3)->deviceId(), dev);
    EXPECT_EQ(Kessa_Client_IsWindowPlaying(3), 1);

    // The same channel, window and stream again: rebinds, connects nothing.
    openIn(dev, 3, 0, 1);
    EXPECT_EQ(connection.connects, 1);
    EXPECT_EQ(module()->sessionCount(), 1u);

    // Another stream in the same window: the one session reconnects.
    openIn(dev, 3, 1, 1);
    EXPECT_EQ(connection.connects, 2);
    // Two connects but one open handle: the first stream was given back when the second stream
    // type was requested.
    EXPECT_EQ(connection.open(), 1);

    // The same channel in window 4: the session moves, window 3's stream ends.
    openIn(dev, 4, 1);
    EXPECT_EQ(module()->sessionWindow(dev, 0), 4);
    EXPECT_EQ(module()->sessionCount(), 1u);
    EXPECT_EQ(connection.open(), 1);

    // A second channel opened into window 4 without closing first takes the
    // window over: one stream per decoder.
    ASSERT_EQ(Kessa_Client_StartPreview(dev, 4, 1, 0, 1), 1);
    // The second show in window 4 is the one to wait for. The first came from channel 0 a few
    // lines above, so waiting for one would return at once.
    ASSERT_TRUE(waitEvent(kMedia, KESSA_MEDIA_VIDEO_SHOWN, 4, 2));
    // Polled, since the picture of channel 1 is no proof that the replaced session of channel 0
    // has already gone.
    EXPECT_TRUE(eventually([&] { return module()->sessionCount() == 1u; }));
    EXPECT_EQ(module()->sessionWindow(dev, 1), 4);
    EXPECT_EQ(connection.open(), 1);
}

// Uses two devices, so that the close of the old channel and the open of the new one can be told
// apart by device in the module and in the window.
TEST_F(LiveView, StartPreviewClosesTheWindowFirstUnlessKept)
{
    const int a = addDevice("127.0.0.50");
    const int b = addDevice("127.0.0.51");
    openIn(a, 7);
    // keep 0: window 7's channel is closed (152), then b opens.
    openIn(b, 7, 0, 0);
    EXPECT_TRUE(waitEvent(kReal, KESSA_REALPLAY_CLOSED, 7));
    // Both halves are tested in one condition, because the old session must be gone while the new
    // one is open. Checking them one after the other would not show that they hold together.
    EXPECT_TRUE(eventually([&] { return !module()->sessionOpen(a, 0) && module()->sessionOpen(b, 0); }));
    EXPECT_EQ(window(7)->deviceId(), b);
}

// The call gets both the device and the window, and each way of closing uses the one it needs.
// That lets a single test body serve all the rows.
struct CloseCase {
    const char* name;
    std::function<int(int dev, int win)> close;
};

// Adds a parameter to the existing fixture, so the cases keep the openIn helper.
class LiveViewClose : public LiveView, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(LiveViewClose, ClosesTheSessionAndReportsTheWindow)
{
    const int dev = addDevice("127.0.0.60");
    openIn(dev, 2);
    // Drops the events of the open, so the waits below can be satisfied only by what the close
    // reports.
    sink.clear();
    // The ways of closing do not share one success code: stopping a preview answers 1, removing a
    // device answers 0. Hence the test for not negative instead of a fixed value.
    EXPECT_GE(GetParam().close(dev, 2), 0);
    ASSERT_TRUE(waitEvent(kReal, KESSA_REALPLAY_CLOSED, 2));
    ASSERT_TRUE(waitEvent(kMedia, KESSA_MEDIA_VIDEO_CLOSED, 2));
    // A close counts as complete only when the module has dropped the session and the connection
    // has got its handle back; either one alone would leave a stream or a session behind.
    EXPECT_TRUE(eventually([&] { return module()->sessionCount() == 0u && connection.open() == 0; }));
    EXPECT_EQ(Kessa_Client_IsWindowPlaying(2), 0);
    EXPECT_EQ(window(2)->state(), 0);
}

// The last argument turns the name of each row into the test's suffix, such as ByWindow.
// GoogleTest requires these names to be unique and made of letters, digits and underscores.
// ByDevice takes the longest path, since removing the device has to close its channel on the way.
INSTANTIATE_TEST_SUITE_P(
    Ways, LiveViewClose,
    ::testing::Values(CloseCase{"ByWindow", [](int, int win) { return Kessa_Client_StopPreviewByWnd(win); }},
                      CloseCase{"ByCamera", [](int dev, int) { return Kessa_Client_StopPreview(dev, 0); }},
                      CloseCase{"ByDevice", [](int dev, int) { return Kessa_Client_RemoveDevice(dev); }}),
    [](const auto& info) { return std::string(info.param.name); });

// After the move, window 3 still remembers the channel although the picture is in window 4.
// Stopping window 3 therefore closes the channel's one session, and with it the stream that window
// 4 was showing.
TEST_F(LiveView, ClosingTheOldWindowOfAMovedChannelClosesItsOnlySession)
{
    const int dev = addDevice("127.0.0.61");
    openIn(dev, 3);
    openIn(dev, 4, 0, 1);
    Kessa_Client_StopPreviewByWnd(3);
    EXPECT_TRUE(eventually([&] { return module()->sessionCount() == 0u && connection.open() == 0; }));
}

// Both stop calls answer 1 although there is nothing to stop, so the return value does not tell
// whether a channel was closed. Only the missing CLOSED event shows that.
TEST_F(LiveView, StopPreviewOfAChannelNoWindowShowsPostsNothing)
{
    const int dev = addDevice("127.0.0.62");
    EXPECT_EQ(Kessa_Client_StopPreview(dev, 5), 1);
    EXPECT_EQ(Kessa_Client_StopPreviewByWnd(6), 1);
    // Nothing was asked of the module, so nothing closes or reports.
    openIn(dev, 1);
    // Read after a complete open, which gives a close posted by the two earlier calls time to
    // report itself.
    EXPECT_EQ(count(kReal, KESSA_REALPLAY_CLOSED), 0);
}

// One session was shared by two windows in turn, and both must hear of the loss. The test expects
// one disconnect and one video close for each of windows 0 and 1, but a single offline event for
// the device.
TEST_F(LiveView, DeviceOfflineMidPreviewThenBack)
{
    const int dev = addDevice("127.0.0.70");
    openIn(dev, 0);
    openIn(dev, 1);  // the same channel in window 1 as well (window 0 keeps its record)
    sink.clear();

    // The login module reports the lost connection.
    setOnline(dev, false);
    // Plays the part of the login module: the status in the data centre is changed first, then the
    // notice goes in by the broker's incoming queue. The -11 is checked again further down, where
    // the request for a new login has to carry the same value.
    LogicMsg lost;
    lost.type = LOT_Notify_DeviceStatus;
    lost.kind = LOGIC_MSG_NOTIFICATION;
    lost.deviceId = dev;
    lost.param4 = -11;
    CMessageBroker::Instance()->pushIncoming(lost);

    // The offline event is the last of the group, so once it is here the counts below are final
    // and need no polling. If it were sent before the window events, they could be read too early.
    ASSERT_TRUE(waitEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_OFFLINE));
    EXPECT_EQ(count(kReal, KESSA_REALPLAY_DEVICE_DISCONNECTED, 0), 1);
    EXPECT_EQ(count(kReal, KESSA_REALPLAY_DEVICE_DISCONNECTED, 1), 1);
    EXPECT_EQ(count(kMedia, KESSA_MEDIA_VIDEO_CLOSED, 0), 1);
    EXPECT_EQ(count(kMedia, KESSA_MEDIA_VIDEO_CLOSED, 1), 1);
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_OFFLINE), 1);
    // The offline event comes after the window events.
    EXPECT_EQ(sink.events().back().kind, KESSA_DEVICE_OFFLINE);
    // The mark is set on the window that lost its channel, and tells that the channel is to be
    // opened again. It has to last until a later open succeeds, as checked at the end of the test.
    EXPECT_EQ(window(1)->reopen(), 1);
    EXPECT_EQ(Kessa_Client_IsWindowPlaying(1), 1) << "the record stays bound while it waits";
    // The router closed the sessions (101 -> 179); the login module was asked to log in again.
    EXPECT_TRUE(eventually([&] { return module()->sessionCount() == 0u && connection.open() == 0; }));
    // Looks through all messages the login module has received instead of the last one, because
    // its position among them is not fixed. Type, device and the passed-on -11 must all match.
    EXPECT_TRUE(eventually([&] {
        for (const LogicMsgEnvelope& e : fakes->get(MODULE_LOGIN)->received())
            if (e.msg.type == LOT_Request_Relogin && e.msg.deviceId == dev && e.msg.param4 == -11)
                return true;
        return false;
    }));

    // Back online: the pane reopens its channel and the reopen mark clears.
    setOnline(dev, true);
    // Opened with keep 1, so the window is not closed first and the record it kept while waiting
    // is used again.
    openIn(dev, 1, 0, 1);
    EXPECT_EQ(window(1)->reopen(), 0);
    EXPECT_TRUE(module()->sessionOpen(dev, 0));
}

TEST_F(LiveView, OpenOfADeviceNotLoggedInAsksTheLoginModuleOnce)
{
    const int dev = addDevice("127.0.0.80", false);
    // The status decides what an open does here. With 0 the module asks for a login, with 1 it
    // drops the request, and with 2 the stream is opened directly, as in the other tests.
    CDataCenter::Instance()->setDeviceStatus(dev, 0);
    Kessa_Client_StartPreview(dev, 5, 0, 0, 0);
    ASSERT_TRUE(eventually([&] { return loginRequests() == 1; }));
    // The last message can be taken as the login request because the device has just been found to
    // have caused exactly one and nothing else was asked for.
    const LogicMsgEnvelope login = fakes->get(MODULE_LOGIN)->received().back();
    EXPECT_EQ(login.msg.deviceId, dev);
    EXPECT_EQ(login.sourceModule, MODULE_LIVEVIEW);
    EXPECT_NE(lastWord(login.msg), 0) << "the open request is remembered under the key";
    // No open result: the application reopens on the login's own report.
    QThread::msleep(50);
    EXPECT_EQ(count(kReal, KESSA_REALPLAY_RESULT), 0);
    EXPECT_EQ(module()->sessionCount(), 0u);
    // Login in progress or lost connection: dropped without a report.
    CDataCenter::Instance()->setDeviceStatus(dev, 1);
    Kessa_Client_StartPreview(dev, 5, 0, 0, 0);
    QThread::msleep(50);
    // Still 1 from the first open: a device with status 1 must not cause a second request.
    EXPECT_EQ(loginRequests(), 1);
}

TEST_F(LiveView, RefusedStreamFailsTheOpenAndResetsTheWindow)
{
    const int dev = addDevice("127.0.0.81");
    // A result of 0 gives no stream handle, so the open gets as far as the connection and fails
    // there. It has to be set before the open, since the connection reads it when it is called.
    connection.connectResult = 0;
    Kessa_Client_StartPreview(dev, 6, 0, 0, 0);
    ASSERT_TRUE(waitEvent(kMedia, KESSA_MEDIA_VIDEO_CLOSED, 6));
    // A copy is taken once, so the positions counted from its end stay valid even if more events
    // arrive.
    const auto events = sink.events();
    ASSERT_GE(events.size(), 2u);
    // The order matters: the failed result comes first, with -1 in its sixth value, and the
    // closing of the window follows as the last event. The size check above keeps this index from
    // running below zero.
    EXPECT_EQ(events[events.size() - 2].kind, KESSA_REALPLAY_RESULT);
    EXPECT_EQ(events[events.size() - 2].v[5], -1);
    EXPECT_EQ(window(6)->state(), 0);
    // The failed session stays, closed, until the next open reuses it.
    EXPECT_EQ(module()->sessionCount(), 1u);
    connection.connectResult = 1;
    // The same channel now succeeds in the session left by the failure. A count of 2 below would
    // mean that failed opens pile up.
    openIn(dev, 6);
    EXPECT_EQ(module()->sessionCount(), 1u);
}

// One login answer and what must come of it. The answer and the device's state after it are set
// separately, so a row can have an accepted login with the device still offline, or a refused one
// with the device online.
struct CaptureLoginCase {
    const char* name;
    int loginAnswer;
    bool onlineAfterLogin;
    int captureAttempts;  // sessions made on the windowless channel
};

class LiveViewCapture : public LiveView, public ::testing::WithParamInterface<CaptureLoginCase>
{
};

// A snapshot of an offline device asks for one login; only a login answer
// of 1 or 100 takes the snapshot, any other ends it with one failure answer.
TEST_P(LiveViewCapture, OfAnOfflineDeviceRetriesOnlyAfterALogin)
{
    const CaptureLoginCase c = GetParam();
    const int dev = addDevice("127.0.0.90", false);
    CDataCenter::Instance()->setDeviceStatus(dev, 0);
    // Both values are set before the snapshot is requested, because the fake login module uses
    // them when it answers.
    loginAnswer = c.loginAnswer;
    loginMakesOnline = c.onlineAfterLogin ? dev : 0;
    const std::string path = (m_dir.path() + QStringLiteral("/shots/a.bmp")).toStdString();
    // The 1 means only that the request was taken. Whether a picture could be fetched is decided
    // later, after the login answer.
    EXPECT_EQ(Kessa_Client_CaptureByChannel(dev, 1, 0, path.c_str()), 1);
    ASSERT_TRUE(eventually([&] { return loginRequests() == 1; }));
    // Whatever the answer, the request ends: no second login, no session left.
    QThread::msleep(200);
    // A snapshot that asked again after a failed login could go on for ever.
    // StillOfflineAfterLogin is the critical row: the login is accepted, the device stays offline,
    // and the request must still end.
    EXPECT_EQ(loginRequests(), 1);
    EXPECT_TRUE(eventually([&] { return module()->sessionCount() == 0u; }));
    // For example, FreshLogin answers 100 with the device online and gives one connect;
    // WrongPassword answers -7 and gives none, although the device is marked online. So the answer
    // is checked, not just the status.
    EXPECT_EQ(connection.connects, c.captureAttempts);
    // No picture: no capture event.
    EXPECT_EQ(count(kMedia, KESSA_MEDIA_CAPTURE_DONE), 0);
}

// The first three rows have an accepted answer and differ in whether the device is really online;
// the last two are online with an answer that must stop the snapshot.
INSTANTIATE_TEST_SUITE_P(LoginAnswers, LiveViewCapture,
                         ::testing::Values(CaptureLoginCase{"AlreadyOnline", 1, true, 1},
                                           CaptureLoginCase{"FreshLogin", 100, true, 1},
                                           CaptureLoginCase{"StillOfflineAfterLogin", 100, false, 0},
                                           CaptureLoginCase{"NoConnectionClass", 0, true, 0},
                                           CaptureLoginCase{"WrongPassword", -7, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveView, CaptureOfAClosedChannelUsesTheWindowlessChannelAndCleansUp)
{
    const int dev = addDevice("127.0.0.91");
    Kessa_Client_CaptureByChannel(dev, 2, 0, nullptr);
    ASSERT_TRUE(eventually([&] { return connection.connects == 1; }));
    // The session was made for the snapshot alone, so it and its stream must disappear without
    // anyone calling a stop function.
    EXPECT_TRUE(eventually([&] { return module()->sessionCount() == 0u && connection.open() == 0; }));
    // The fake stream carries no picture: no report.
    QThread::msleep(50);
    EXPECT_EQ(count(kMedia, KESSA_MEDIA_CAPTURE_DONE), 0);

    // An open channel is captured in place: nothing reconnects.
    openIn(dev, 0);
    EXPECT_EQ(Kessa_Client_CaptureByWnd(0, 0, nullptr), 1);
    QThread::msleep(50);
    // One connect for the windowless snapshot and one for openIn make 2. A window snapshot that
    // opened its own stream would make 3.
    EXPECT_EQ(connection.connects, 2);
    EXPECT_TRUE(module()->sessionOpen(dev, 0));
}

TEST_F(LiveView, SoundColourRegionRenderAndFluencyReachTheSession)
{
    const int dev = addDevice("127.0.0.92");
    openIn(dev, 0);
    EXPECT_EQ(Kessa_Client_OpenSound(0), 1);
    ASSERT_TRUE(waitEvent(kMedia, KESSA_MEDIA_SOUND_CHANGED));
    // Reads the newest event, so this holds only while nothing is reported after the sound change.
    // The third value is the new sound state, 1 for on.
    EXPECT_EQ(sink.events().back().v[2], 1);
    EXPECT_EQ(Kessa_Client_CloseSound(0), 1);
    ASSERT_TRUE(waitEvent(kMedia, KESSA_MEDIA_SOUND_CHANGED, 0, 1));
    const int colors[4] = {70, 60, 50, 40};
    // The same 0 is returned for an idle window in the table of bad arguments, so it proves
    // nothing by itself. The colour event waited for next shows that the values got through.
    EXPECT_EQ(Kessa_Client_SetColorInfo(0, colors), 0);
    ASSERT_TRUE(waitEvent(kMedia, KESSA_MEDIA_COLOR_CHANGED));
    EXPECT_EQ(Kessa_Client_DisplayRegion(0, 0, 0, 100, 100, 0, 0, nullptr, 1), 1);
    EXPECT_EQ(Kessa_Client_SetPlayRenderStatus(0, -1, 1), 1);
    EXPECT_EQ(Kessa_Client_SetFluencylevel(2), 1);
    // Polled, because the level may reach the data centre after the call has returned.
    EXPECT_TRUE(eventually([] { return CDataCenter::Instance()->getFluencyLevel() == 2; }));
}

TEST_F(LiveView, OpenGLIsProbedOnceAndTheAnswerKept)
{
    // -1 stands for not yet probed. The test needs a data centre that starts out that way, or the
    // first call would have nothing to find out.
    EXPECT_EQ(CDataCenter::Instance()->getOpenGLState(), -1);
    const int first = Kessa_Client_IsSupportOpenGL();
    EXPECT_NE(CDataCenter::Instance()->getOpenGLState(), -1);
    const int state = CDataCenter::Instance()->getOpenGLState();
    // Only a stored state of 1 counts as supported; other states give 0.
    EXPECT_EQ(first, state == 1 ? 1 : 0);
    CDataCenter::Instance()->setOpenGLState(7);  // a later request must not probe again
    Kessa_Client_IsSupportOpenGL();
    QThread::msleep(50);
    // A second probe would have stored its own finding over the 7.
    EXPECT_EQ(CDataCenter::Instance()->getOpenGLState(), 7);
}

// Every export of live view, devices and accounts with bad arguments.
TEST_F(LiveView, BadArgumentsOfEveryExport)
{
    // Shared by the rows through capture by reference. A row that needs a certain capacity sets it
    // inside its own function, so it does not depend on what an earlier row left here.
    int a = 0, b = 0;
    int colors[4] = {1, 2, 3, 4};
    // Not filled here, since nearly all rows use these records as targets to write to. The row
    // that passes a device in as input, EditDevice unknown, initialises it first.
    Kessa_DeviceInfo device;
    Kessa_DeviceGroupInfo group;
    Kessa_UserInfo user;
    // The calls are stored as functions and run later in the loop, so building the table calls
    // nothing. The text is printed when a row fails.
    struct Row {
        const char* call;
        std::function<int()> run;
        int expected;
    };
    // The codes differ between exports and are fixed here one by one, so a change to shared
    // argument checking shows up by row. StartPreview answers 1 even for a missing window, while
    // OpenSound answers -37 for the same window.
    const Row rows[] = {
        {"CreatePlayWindow negative live index", [] { return Kessa_Client_CreatePlayWindow(-1, 5, 0); }, 0},
        {"CreatePlayWindow unknown mode", [] { return Kessa_Client_CreatePlayWindow(1, 5, 7); }, 0},
        {"StartPreview negative window", [] { return Kessa_Client_StartPreview(1, -1, 0, 0, 0); }, 1},
        {"StartPreview missing window", [] { return Kessa_Client_StartPreview(1, 300, 0, 0, 0); }, 1},
        {"StartPreview unknown device", [] { return Kessa_Client_StartPreview(999, 1, 0, 0, 0); }, 1},
        {"StopPreviewByWnd out of range", [] { return Kessa_Client_StopPreviewByWnd(-3); }, 1},
        {"StopPreview unknown device", [] { return Kessa_Client_StopPreview(999, 0); }, 1},
        {"IsWindowPlaying out of range", [] { return Kessa_Client_IsWindowPlaying(-1); }, 0},
        {"GetWndChannelInfo null device", [&] { return Kessa_Client_GetWndChannelInfo(0, nullptr, &b); }, -1},
        {"GetWndChannelInfo null channel", [&] { return Kessa_Client_GetWndChannelInfo(0, &a, nullptr); }, -1},
        {"GetWndChannelInfo missing window", [&] { return Kessa_Client_GetWndChannelInfo(300, &a, &b); }, -37},
        {"GetWndChannelInfo idle window", [&] { return Kessa_Client_GetWndChannelInfo(0, &a, &b); }, 0},
        {"DisplayRegion negative window", [] { return Kessa_Client_DisplayRegion(-1, 0, 0, 1, 1, 0, 0, nullptr, 1); }, 0},
        {"DisplayRegion missing window", [] { return Kessa_Client_DisplayRegion(200, 0, 0, 1, 1, 0, 0, nullptr, 1); }, 1},
        {"GetVideoSize null outputs", [] { return Kessa_Client_GetVideoSize(0, nullptr, nullptr); }, 0},
        {"GetVideoSize idle window", [&] { return Kessa_Client_GetVideoSize(0, &a, &b); }, 0},
        {"GetVideoSize negative window", [&] { return Kessa_Client_GetVideoSize(-5, &a, &b); }, 0},
        {"CaptureByWnd idle window", [] { return Kessa_Client_CaptureByWnd(0, 0, nullptr); }, 0},
        {"CaptureByWnd missing window", [] { return Kessa_Client_CaptureByWnd(-1, 0, "x.bmp"); }, 0},
        {"OpenSound missing window", [] { return Kessa_Client_OpenSound(300); }, -37},
        {"CloseSound missing window", [] { return Kessa_Client_CloseSound(300); }, -37},
        {"CloseSound idle window", [] { return Kessa_Client_CloseSound(0); }, 1},
        {"isSounding missing window", [] { return Kessa_Client_isSounding(-1); }, 0},
        {"GetColorInfo null", [] { return Kessa_Client_GetColorInfo(0, nullptr); }, 0},
        {"GetColorInfo missing window", [&] { return Kessa_Client_GetColorInfo(-1, colors); }, 0},
        {"SetColorInfo null", [] { return Kessa_Client_SetColorInfo(0, nullptr); }, 0},
        {"SetColorInfo idle window", [&] { return Kessa_Client_SetColorInfo(0, colors); }, 0},
        {"GetFirstUser null", [] { return Kessa_Client_GetFirstUser(nullptr); }, 0},
        {"GetNextUser null", [] { return Kessa_Client_GetNextUser(nullptr); }, 0},
        {"AddUser null name", [] { return Kessa_Client_AddUser(nullptr, "p", 1); }, -1},
        {"AddUser null password", [] { return Kessa_Client_AddUser("u", nullptr, 1); }, -1},
        {"RemoveUser null", [] { return Kessa_Client_RemoveUser(nullptr); }, -1},
        {"RemoveUser unknown", [] { return Kessa_Client_RemoveUser("nobody"); }, -8},
        {"EditUser null", [] { return Kessa_Client_EditUser("admin", nullptr, "p", 1); }, -1},
        {"EditUser unknown", [] { return Kessa_Client_EditUser("nobody", "n", "p", 1); }, -8},
        {"CheckUserExist null", [] { return Kessa_Client_CheckUserExist(nullptr); }, 0},
        {"GetLoginedUser null", [] { return Kessa_Client_GetLoginedUser(nullptr); }, -1},
        {"GetUserPower bit out of range", [] { return Kessa_Client_GetUserPower(40); }, 0},
        {"AddDeviceToUser", [] { return Kessa_Client_AddDeviceToUser(0, 0); }, -25},
        {"GetGroupList null array", [&] { a = 3; return Kessa_Client_GetGroupList(nullptr, &a); }, -1},
        {"GetGroupList null count", [&] { return Kessa_Client_GetGroupList(&group, nullptr); }, -1},
        {"GetGroupList capacity 0", [&] { a = 0; return Kessa_Client_GetGroupList(&group, &a); }, -1},
        {"AddGroup null", [] { return Kessa_Client_AddGroup(nullptr); }, -1},
        {"GetGroupInfo null", [] { return Kessa_Client_GetGroupInfo(0, nullptr); }, -1},
        {"GetGroupInfo unknown", [&] { return Kessa_Client_GetGroupInfo(77, &group); }, 0},
        {"RemoveGroup unknown", [] { return Kessa_Client_RemoveGroup(77); }, 0},
        {"GetLocalDeviceList null", [&] { a = 4; return Kessa_Client_GetLocalDeviceList(0, nullptr, &a); }, -1},
        {"GetLocalDeviceList capacity -1", [&] { a = -1; return Kessa_Client_GetLocalDeviceList(0, &device, &a); }, -1},
        {"GetDeviceInfo null", [] { return Kessa_Client_GetDeviceInfo(1, nullptr); }, -1},
        {"GetDeviceInfo unknown", [&] { return Kessa_Client_GetDeviceInfo(999, &device); }, -2},
        {"GetDeviceByID null", [&] { return Kessa_Client_GetDeviceByID(nullptr, &device); }, -1},
        {"GetDeviceByID unknown", [&] { return Kessa_Client_GetDeviceByID("NOPE_1", &device); }, 0},
        {"GetDeviceByCloudID null", [] { return Kessa_Client_GetDeviceByCloudID("x", nullptr); }, -1},
        {"GetFirstDevice null", [] { return Kessa_Client_GetFirstDevice(nullptr, 0); }, 0},
        {"RemoveDeviceByID null", [] { return Kessa_Client_RemoveDeviceByID(nullptr); }, -1},
        {"RemoveDeviceByID no underscore", [] { return Kessa_Client_RemoveDeviceByID("SERIAL"); }, 0},
        {"AddDeviceByIP null address", [] { return Kessa_Client_AddDeviceByIP(nullptr, 1, "u", "p", 0, "n", 0); }, -1},
        {"AddDeviceByIP unknown group", [] { return Kessa_Client_AddDeviceByIP("127.0.0.99", 1, "u", "p", 0, "n", 55); }, -6},
        {"AddDeviceByUUID null", [] { return Kessa_Client_AddDeviceByUUID(nullptr, "u", "p", 0, "n", 0); }, -1},
        {"AddDeviceByID null", [] { return Kessa_Client_AddDeviceByID(nullptr, "u", "p", 0, "n", 0); }, -1},
        {"AddDeviceByID without underscore", [] { return Kessa_Client_AddDeviceByID("SERIAL", "u", "p", 0, "n", 0); }, -1},
        {"AddDeviceByID empty rest", [] { return Kessa_Client_AddDeviceByID("SERIAL_", "u", "p", 0, "n", 0); }, -1},
        {"EditDeviceByID null", [] { return Kessa_Client_EditDeviceByID(nullptr, "u", "p", "n", 0); }, 0},
        {"EditDeviceByID unknown", [] { return Kessa_Client_EditDeviceByID("NOPE", "u", "p", "n", 0); }, 0},
        {"EditDevice null", [] { return Kessa_Client_EditDevice(1, nullptr); }, -1},
        {"EditDevice unknown", [&] { Kessa_InitDeviceInfo(&device); return Kessa_Client_EditDevice(999, &device); }, -2},
        {"RemoveDevice unknown", [] { return Kessa_Client_RemoveDevice(999); }, -2},
    };
    (void)user;
    // Uses a non-fatal check, so one wrong row is named and the remaining rows still run.
    for (const Row& r : rows)
        EXPECT_EQ(r.run(), r.expected) << r.call;
    // None of them opened anything; the open of the unknown device is
    // reported failed, and its window is not left waiting for it.
    EXPECT_TRUE(waitEvent(kReal, KESSA_REALPLAY_RESULT));
    QThread::msleep(50);
    // Three rows call StartPreview, but only the one with device 999 names a window that exists.
    // The other two end without a result, which leaves exactly one.
    EXPECT_EQ(count(kReal, KESSA_REALPLAY_RESULT), 1);
    EXPECT_EQ(Kessa_Client_IsWindowPlaying(1), 0);
    EXPECT_EQ(module()->sessionCount(), 0u);
}

// Builds one group with two devices and one device outside it, then works through the records in
// sequence. The later counts and error codes depend on the entries made at the start.
TEST_F(LiveView, DeviceAndGroupExportsAddListEditAndRemove)
{
    const int g = Kessa_Client_AddGroup("hall");
    ASSERT_GT(g, 0);
    EXPECT_EQ(Kessa_Client_AddGroup("hall"), -1);
    const int byIp = Kessa_Client_AddDeviceByIP("127.0.0.20", 34567, nullptr, nullptr, 0, nullptr, g);
    ASSERT_GT(byIp, 0);
    const int v6 = Kessa_Client_AddDeviceByIP("::1", 34567, "u", "p", 0, "six", g);
    ASSERT_GT(v6, 0);
    // The part before the underscore becomes both the name and the cloud ID. The later lookup with
    // SER123_anything finds the same device, so what follows the underscore plays no part in
    // finding it.
    const int byId = Kessa_Client_AddDeviceByID("SER123_00:11", "u", "p", 0, nullptr, 0);
    ASSERT_GT(byId, 0);
    // The first call repeats an address and port under a new name and gets -13; the second has a
    // new address but the name six is taken and gets -12.
    EXPECT_EQ(Kessa_Client_AddDeviceByIP("127.0.0.20", 34567, "u", "p", 0, "other", g), -13);
    EXPECT_EQ(Kessa_Client_AddDeviceByIP("127.0.0.21", 34567, "u", "p", 0, "six", g), -12);

    Kessa_DeviceInfo d;
    ASSERT_EQ(Kessa_Client_GetDeviceInfo(byIp, &d), 1);
    EXPECT_STREQ(d.Name, "127.0.0.20") << "a null name takes the address";
    EXPECT_STREQ(d.UserName, "admin");
    EXPECT_EQ(d.LoginType, 0);
    // The login type follows from how the device was added: 0 for the IPv4 address, 5 for the IPv6
    // address ::1, and 2 for an ID.
    ASSERT_EQ(Kessa_Client_GetDeviceInfo(v6, &d), 1);
    EXPECT_EQ(d.LoginType, 5);
    ASSERT_EQ(Kessa_Client_GetDeviceInfo(byId, &d), 1);
    EXPECT_STREQ(d.Name, "SER123");
    EXPECT_STREQ(d.CloudID, "SER123");
    EXPECT_EQ(d.LoginType, 2);
    ASSERT_EQ(Kessa_Client_GetDeviceByID("SER123_anything", &d), 1);
    EXPECT_EQ(d.ID, byId);

    Kessa_DeviceInfo list[4];
    // Goes in as the capacity and comes back as the number filled in, so it must be set again
    // before each call. Group g holds two devices, as the one added by ID went into group 0.
    int n = 1;
    EXPECT_EQ(Kessa_Client_GetLocalDeviceList(g, list, &n), 1) << "capacity 1 of 2";
    EXPECT_EQ(n, 1);
    n = 4;
    EXPECT_EQ(Kessa_Client_GetLocalDeviceList(g, list, &n), 2);
    Kessa_DeviceGroupInfo groups[4];
    n = 4;
    EXPECT_EQ(Kessa_Client_GetGroupList(groups, &n), 2) << "the default group and hall";

    // Starts from the record just read for the ID device, so only the name differs from what is
    // stored.
    Kessa_DeviceInfo edit = d;
    std::strcpy(edit.Name, "renamed");
    EXPECT_EQ(Kessa_Client_EditDevice(byId, &edit), 0);
    EXPECT_EQ(Kessa_Client_GetDeviceInfo(byId, &d), 1);
    EXPECT_STREQ(d.Name, "renamed");
    // This export answers 1 on success, unlike EditDevice above, which answers 0. It also accepts
    // the bare ID without an underscore.
    EXPECT_EQ(Kessa_Client_EditDeviceByID("SER123", nullptr, nullptr, "again", 0), 1);
    EXPECT_EQ(Kessa_Client_GetDeviceInfo(byId, &d), 1);
    EXPECT_STREQ(d.Name, "again");

    EXPECT_EQ(Kessa_Client_RemoveDevice(byIp), 0);
    EXPECT_EQ(Kessa_Client_GetDeviceInfo(byIp, &d), -2);
    // The group still contains the ::1 device at this point, so it need not be empty to be
    // removed.
    EXPECT_EQ(Kessa_Client_RemoveGroup(g), 1);
}

TEST_F(LiveView, AccountExports)
{
    EXPECT_EQ(Kessa_Client_GetUserPower(10), 1) << "the operator of the fixture has every right";
    Kessa_UserInfo u;
    EXPECT_EQ(Kessa_Client_GetLoginedUser(&u), 1);
    EXPECT_STREQ(u.Name, "operator");
    ASSERT_GT(Kessa_Client_AddUser("clerk", "pw", 3), 0);
    EXPECT_EQ(Kessa_Client_AddUser("clerk", "other", 1), -38);
    EXPECT_EQ(Kessa_Client_CheckUserExist("clerk"), 1);
    // Renames the account as well as changing its password and rights, so the checks from here on
    // ask for the new name.
    EXPECT_GE(Kessa_Client_EditUser("clerk", "clerk2", "pw2", 1), 0);
    EXPECT_EQ(Kessa_Client_CheckUserExist("clerk2"), 1);
    int seen = 0;
    // The walk goes on while a call answers 1. Counting the matches instead of stopping at the
    // first shows that the rename left exactly one entry under the new name.
    for (int r = Kessa_Client_GetFirstUser(&u); r == 1; r = Kessa_Client_GetNextUser(&u))
        seen += std::strcmp(u.Name, "clerk2") == 0;
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(Kessa_Client_RemoveUser("clerk2"), 1);
    EXPECT_EQ(Kessa_Client_CheckUserExist("clerk2"), 0);
}

} // namespace

namespace {

// Linux keeps one folder for each thread of the process here. The dot entries are left out, as
// they would add 2 to the count.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Lists the names of the running threads for the failure message, so a leftover thread can be
// traced to its owner.
std::string threadNames()
{
    std::string names;
    for (const QString& t : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(t));
        // A thread can end between the listing and this open; its file is then gone and it is
        // skipped.
        if (comm.open(QIODevice::ReadOnly))
            names += comm.readAll().trimmed().toStdString() + " ";
    }
    return names;
}

class LiveViewMany : public LiveViewTest
{
protected:
    void SetUp() override
    {
        // The simulated devices' own thread stands for the devices, not the core.
        devsim::Simulator::instance();
        // Taken before the client starts, so that the threads it creates count as extra until they
        // have ended.
        m_threadsBefore = threadCount();
        LiveViewTest::SetUp();
    }
    int m_threadsBefore = 0;
};

// 64 windows on 16 devices at once, then all closed: every stream and
// session ends, and after shutdown no thread of the road is left.
TEST_F(LiveViewMany, SixtyFourWindowsOnSixteenDevices)
{
    constexpr int kDevices = 16, kChannels = 4, kWindows = kDevices * kChannels;
    // Starts at 8 because windows 0 to 7 are already there, as the tests above use them without
    // creating them.
    for (int i = 8; i < kWindows; ++i)
        Kessa_Client_CreatePlayWindow(i, 0, 0);
    int ids[kDevices];
    for (int d = 0; d < kDevices; ++d) {
        const std::string address = "127.0.1." + std::to_string(d + 1);
        ids[d] = addDevice(address.c_str());
        ASSERT_GT(ids[d], 0);
    }
    // Spreads the windows four to a device: window 37 shows channel 1 of ids[9], the device at
    // 127.0.1.10.
    for (int w = 0; w < kWindows; ++w)
        Kessa_Client_StartPreview(ids[w / kChannels], w, w % kChannels, 1, 0);
    // Compares for equality, so a window that showed twice would fail the test as surely as one
    // that never showed.
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN) == kWindows; }));
    EXPECT_EQ(module()->sessionCount(), size_t(kWindows));
    EXPECT_EQ(connection.open(), kWindows);
    for (int w = 0; w < kWindows; ++w)
        EXPECT_EQ(Kessa_Client_IsWindowPlaying(w), 1) << w;

    for (int w = 0; w < kWindows; ++w)
        Kessa_Client_StopPreviewByWnd(w);
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_CLOSED) == kWindows; }));
    // Read without polling, which requires a session and its stream to have ended before the
    // window's CLOSED event goes out. Reporting earlier would make these two checks fail now and
    // then.
    EXPECT_EQ(module()->sessionCount(), 0u);
    EXPECT_EQ(connection.open(), 0);

    // Called by hand, because the threads can be counted only after shutdown and while the test
    // can still report a failure. They may take a moment to end, so the count is polled for up to
    // 10 seconds.
    LiveViewTest::TearDown();
    EXPECT_TRUE(eventually([&] { return threadCount() <= m_threadsBefore; }, 10))
        << threadCount() << " threads, " << m_threadsBefore << " before: " << threadNames();
    // Starts the client again so that the automatic TearDown finds one to shut down. The base
    // version is called, which leaves the thread count taken at the start alone.
    LiveViewTest::SetUp();  // the fixture's own TearDown follows
}

} // namespace
