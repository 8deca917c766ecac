// Tables of the playback pieces against a scripted connection: the
// session's stall, end and speed rules, the module's progress reports, the
// registry, and the bad arguments of the exports.
#include "../engine/FakeSocket.h"
#include "../store/StoreTestEnv.h"

#include "KessaClient.h"
#include "api/CPlaybackRegistry.h"
#include "engine/CPlayBackMdl.h"
#include "media/CPlaybackSession.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

using namespace kessa;

namespace {

// Stands in for the device connection. Start calls answer with a positive handle and control calls
// with 1, so each refusal seen in the tests comes from the session and not from the connection. It
// also keeps the download paths and speed steps it was given, which lets a test prove what was
// sent and that a refused request sent nothing.
class ScriptedConnection : public kessa_test::FakeSocket
{
public:
    int32_t DownLoadByRecordFile(int32_t, int32_t, const RecordFileEntry*, const char* path, PlayPositionCallBack,
                                 void*) override
    {
        std::lock_guard<std::mutex> lock(m);
        paths.push_back(path ? path : "");
        // The counter is raised before the handle is built, so the first file download gets 41 and
        // the second 42, and none gets 0, which the tests read as a failed open.
        return ++downloads > 0 ? 40 + downloads : 0;
    }
    int32_t DownLoadByTime(int32_t, int32_t, int32_t, int32_t, char* saved, size_t size, const char*,
                           PlayPositionCallBack, int32_t, void*) override
    {
        // The caller's buffer receives the path of the saved file. The notification test later
        // expects this same text in the payload, so the two literals must change together.
        if (saved)
            std::snprintf(saved, size, "%s", "/downloads/span.h264");
        return 77;
    }
    int32_t StopDownLoad(int32_t, int32_t, int32_t) override { return 1; }
    int32_t StopPlayback(int32_t, int32_t, int32_t) override { return 1; }
    int32_t PausePlayback(int32_t, int32_t, int32_t, bool) override { return 1; }
    int32_t FastPlayback(int32_t, int32_t, int32_t step) override
    {
        std::lock_guard<std::mutex> lock(m);
        steps.push_back(step);
        return 1;
    }
    int32_t SlowPlayback(int32_t, int32_t, int32_t step) override
    {
        std::lock_guard<std::mutex> lock(m);
        steps.push_back(-step);
        return 1;
    }
    std::mutex m;
    std::vector<std::string> paths;
    std::vector<int> steps;  // fast steps positive, slow steps negative
    std::atomic<int> downloads{0};
};

// One report as the session sent it, without the session pointer, since each test knows which
// session it is driving.
struct Report {
    int type;
    int32_t value;
};

class Listener : public IPlaybackListener
{
public:
    void OnSessionReport(int type, CPlaybackSession*, int32_t value) override
    {
        std::lock_guard<std::mutex> lock(m);
        reports.push_back({type, value});
    }
    // Swapping empties the store under the lock, so each call returns just the reports since the
    // previous call. An empty result therefore means that nothing was reported in between.
    std::vector<Report> take()
    {
        std::lock_guard<std::mutex> lock(m);
        std::vector<Report> out;
        out.swap(reports);
        return out;
    }
    std::mutex m;
    std::vector<Report> reports;
};

class PlaybackUnits : public storetest::StoreTest
{
protected:
    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        // Live view and playback, and the client configuration of the folders.
        login("op", 0, true, 0x3 | (1 << USER_RIGHT_CLIENT_CONFIG));
        Kessa_DeviceInfo d = storetest::deviceRecord("cam", "127.0.0.1");
        m_device = dc()->addDevice(&d);
        // A fatal failure here leaves SetUp before the connection and clock are replaced. The test
        // body is then skipped, but TearDown still runs and resets both.
        ASSERT_GT(m_device, 0);
        OverrideVendorConnection(&connection);
        // The session's clock stands still unless a test moves it.
        CPlaybackSession::setClock([this] { return clock.load(); });
    }
    void TearDown() override
    {
        CPlaybackSession::setClock({});
        OverrideVendorConnection(nullptr);
        storetest::StoreTest::TearDown();
    }
    // Builds a request for one recorded file on the fixture's device. The entry is zeroed first,
    // so fields not set here are 0 and its texts are empty.
    PlaybackRequest fileRequest()
    {
        PlaybackRequest r;
        r.key = 1001;
        r.deviceId = m_device;
        r.window = -1;
        RecordFileEntry e;
        std::memset(&e, 0, sizeof e);
        e.DeviceID = m_device;
        e.BeginTime = 1000;
        e.EndTime = 1600;
        e.FileSize = 1000;
        std::snprintf(e.FilePath, sizeof e.FilePath, "%s", "/idea0/a.h264");
        r.entries.push_back(e);
        return r;
    }

    ScriptedConnection connection;
    Listener listener;
    std::atomic<int64_t> clock{100000};
    int m_device = 0;
};

} // namespace

// A download whose reports stop: above 95 % it counts as finished, below
// as stalled; an end report (-1) ends the watching.
TEST_F(PlaybackUnits, StalledDownloadsAreFinishedOrStalledByTheirShare)
{
    // The total passed below is 1000, so the amount done reads directly as thousandths: 960 is 96
    // % and must end as type 3 with 1000, while 500 must end as type 9 with 0. Type 0 is this
    // table's own mark for "no later report expected".
    struct Case { int64_t done; int type; int32_t value; };
    const Case cases[] = {{960, 3, 1000}, {500, 9, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        // A new session for each case keeps the finished or already reported state of one case
        // from silencing the next.
        CPlaybackSession s(&listener);
        ASSERT_GT(s.OpenByFile(true, fileRequest(), false, 0, "/downloads"), 0);
        const int64_t t0 = clock.load();
        s.onPosition(1000, c.done);
        const std::vector<Report> first = listener.take();
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].type, 4);
        // The end report of -1 reaches the listener as a full 1000, other amounts as they are.
        EXPECT_EQ(first[0].value, c.done < 0 ? 1000 : int32_t(c.done));
        // The fixture's clock does not move, so the silence is measured from t0. A gap of 29 must
        // stay quiet and a gap of 30 must trigger the report, which pins the limit exactly.
        s.progressPass(t0 + 29);
        EXPECT_TRUE(listener.take().empty()) << "not yet";
        s.progressPass(t0 + 30);
        const std::vector<Report> later = listener.take();
        if (c.type == 0) {
            EXPECT_TRUE(later.empty()) << "finished: no stall";
            continue;
        }
        ASSERT_EQ(later.size(), 1u) << c.done;
        EXPECT_EQ(later[0].type, c.type);
        EXPECT_EQ(later[0].value, c.value);
        s.progressPass(t0 + 60);
        EXPECT_TRUE(listener.take().empty()) << "reported once";
    }
}

// Five faster steps send 1, 2, 3 and refuse two; a slower one then sends fast
// step 2; a download request on a session that holds a handle calls nothing.
TEST_F(PlaybackUnits, SpeedStepsAndABusyDownloadSession)
{
    CPlaybackSession s(&listener);
    ASSERT_GT(s.OpenByFile(true, fileRequest(), false, 0, "/downloads"), 0);
    const bool expected[] = {true, true, true, false, false};
    for (bool e : expected)
        EXPECT_EQ(s.SetSpeed(1), e);
    EXPECT_TRUE(s.SetSpeed(2));
    // The slower request goes from step 3 to step 2 and is still a fast step, so it arrives as 2
    // through FastPlayback; a slow step would have been stored as -2. The two refused requests
    // leave no entry.
    EXPECT_EQ(connection.steps, (std::vector<int>{1, 2, 3, 2}));
    EXPECT_EQ(s.speedDirection(), 1);
    EXPECT_EQ(s.speedSteps(), 2);
    // A value that is neither faster (1) nor slower (2) is refused.
    EXPECT_FALSE(s.SetSpeed(7));
    EXPECT_EQ(s.OpenByFile(true, fileRequest(), false, 0, "/downloads"), 0);
    EXPECT_EQ(connection.downloads.load(), 1) << "the connection was not asked again";
    EXPECT_TRUE(s.Stop());
    EXPECT_EQ(s.handle(), 0);
}

// Download names: the device name made safe; a path that would not fit
// fails the open and reaches no connection.
TEST_F(PlaybackUnits, DownloadNamesAndTooLongPaths)
{
    struct Case { const char* in; const char* out; };
    // In "../x/y" both leading dots and each slash become an underscore, giving three in front of
    // x and one before y. Spaces stay, and an empty name becomes "_" so that the file name still
    // has a device part.
    const Case cases[] = {{"../x/y", "___x_y"}, {"a\\b", "a_b"}, {"..hidden", "__hidden"}, {".cam", "_cam"},
                          {"tab\there", "tab_here"}, {"plain name", "plain name"}, {"", "_"}};
    for (const Case& c : cases)
        EXPECT_EQ(CPlaybackSession::safeFileName(c.in), c.out) << c.in;

    CPlaybackSession s(&listener);
    const std::string folder(240, 'f');  // with the shortest name, still over 256 bytes
    EXPECT_EQ(s.OpenByFile(true, fileRequest(), false, 0, ("/" + folder).c_str()), 0);
    EXPECT_EQ(connection.downloads.load(), 0);
    // The same session opens normally after the refusal, so a failed open must not leave a handle
    // behind.
    ASSERT_GT(s.OpenByFile(true, fileRequest(), false, 0, "/downloads"), 0);
    ASSERT_EQ(connection.paths.size(), 1u);
    // Finding the prefix at position 0 is a starts-with check. The part between prefix and
    // extension is left unchecked.
    EXPECT_EQ(connection.paths[0].rfind("/downloads/cam_1_", 0), 0u) << connection.paths[0];
    EXPECT_EQ(connection.paths[0].substr(connection.paths[0].size() - 5), ".h264");
}

// How the module turns session reports into progress notifications.
TEST_F(PlaybackUnits, SessionReportsBecomeProgressNotifications)
{
    // The module's parent (the router in the core) takes what it sends.
    struct Parent : CProcessBase {
        Parent() : CProcessBase(nullptr, false) {}
        int HandleNotify(const LogicMsgEnvelope& e) override
        {
            sent.push_back(e);
            return 0;
        }
        std::vector<LogicMsgEnvelope> sent;
    };
    Parent parent;
    CPlayBackMdl module(&parent);
    CPlaybackSession s(&listener);
    TimeDownloadRequest t;
    t.downloadId = 1005;
    t.deviceId = m_device;
    t.channel = 1;
    t.begin = 100;
    t.end = 200;
    TimeDownloadRequest empty = t;
    empty.end = empty.begin;
    EXPECT_EQ(s.OpenByTime(true, empty, 0, 0, "/downloads", "record name"), 0) << "a zero-length span";
    ASSERT_GT(s.OpenByTime(true, t, 0, 0, "/downloads", "record name"), 0);
    struct Case { int type; int32_t value; int state; };
    // With type 4, both 1000 and -1 give state 5, and a later 300 brings it back to 4, so state 5
    // is not final. Types 3 and 9 are expected to show 4 afterwards, even though type 3 carries a
    // value.
    const Case cases[] = {{4, 500, 4}, {4, 1000, 5}, {4, -1, 5}, {4, 300, 4}, {3, 700, 4}, {9, 0, 4}};
    for (const Case& c : cases) {
        module.OnSessionReport(c.type, &s, c.value);
        EXPECT_EQ(s.downloadState(), c.state) << c.type << " " << c.value;
        // Notifications are queued for the parent, so the queue is drained until a nonzero return
        // before the result is examined.
        while (parent.ProcessMessage() == 0) {
        }
        ASSERT_FALSE(parent.sent.empty());
        const LogicMsgEnvelope& e = parent.sent.back();
        EXPECT_EQ(e.msg.type, LOT_Notify_DownloadProgress);
        EXPECT_EQ(e.msg.kind, LOGIC_MSG_NOTIFICATION);
        EXPECT_EQ(e.sourceModule, MODULE_PLAYBACK);
        EXPECT_EQ(e.destModule, MODULE_APPLICATION);
        // The envelope fields carry other things than their names say: channel holds the report
        // type and deviceId the request id 1005, while the real channel travels in param2 and the
        // real device in window.
        EXPECT_EQ(e.msg.channel, c.type);
        EXPECT_EQ(e.msg.param1, CPlaybackSession::DownloadTime);
        EXPECT_EQ(e.msg.deviceId, 1005) << "the request id";
        if (c.type == 9) {
            EXPECT_EQ(e.msg.param4, 0);
            continue;
        }
        EXPECT_EQ(e.msg.param4, c.value);
        if (c.type == 4) {
            EXPECT_EQ(e.msg.param2, 1) << "channel";
            EXPECT_EQ(e.msg.window, m_device);
            // The payload holds two texts at fixed offsets: the saved path at 0 and the record
            // name at 256.
            EXPECT_STREQ(payloadText(e.msg, 0), "/downloads/span.h264");
            EXPECT_STREQ(payloadText(e.msg, 256), "record name");
        }
    }
    // Six reports must give exactly six notifications, so none is dropped or doubled.
    EXPECT_EQ(parent.sent.size(), std::size(cases));
}

// The registry is one instance for the whole process and its entries remain after this test. The
// first check holds only while no earlier test in the same run has stored key 311.
TEST(PlaybackRegistry, KeysKeepTheirLatestRequestAndDownloadsDrawNewIds)
{
    CPlaybackRegistry* r = CPlaybackRegistry::Instance();
    EXPECT_FALSE(r->getPlaybackSession(311, nullptr)) << "never played";
    PlaybackRequest a;
    a.window = 311;
    a.deviceId = 1;
    r->addPlaybackSession(311, a);
    a.deviceId = 2;
    r->addPlaybackSession(311, a);
    PlaybackRequest out;
    ASSERT_TRUE(r->getPlaybackSession(311, &out));
    EXPECT_EQ(out.deviceId, 2) << "the next playback replaces the window's request";
    // The callback edits the stored request itself, which the second read proves by returning
    // index 1. An unknown key such as 312 returns false.
    EXPECT_TRUE(r->updatePlaybackSession(311, [](PlaybackRequest& p) { ++p.currentIndex; }));
    ASSERT_TRUE(r->getPlaybackSession(311, &out));
    EXPECT_EQ(out.currentIndex, 1);
    EXPECT_FALSE(r->updatePlaybackSession(312, [](PlaybackRequest&) {}));
    const int32_t first = r->nextDownloadId(), second = r->nextDownloadId();
    EXPECT_NE(first, second);
    EXPECT_GT(first, 319) << "never a playback window's key";
    TimeDownloadRequest t;
    t.begin = 5;
    r->addDownloadSession(first, t);
    TimeDownloadRequest back;
    EXPECT_TRUE(r->getDownloadSession(first, &back));
    EXPECT_EQ(back.begin, 5);
    // The second id was drawn but never added, so drawing an id alone registers nothing. A null
    // output pointer is accepted when only the existence matters.
    EXPECT_FALSE(r->getDownloadSession(second, nullptr));
}

// The exports' checks that need no device.
TEST_F(PlaybackUnits, ExportsRefuseBadArguments)
{
    Kessa_RecordInfo record;
    std::memset(&record, 0, sizeof record);
    record.Source = 1;
    int count = 1, state = 0;
    char buffer[8];
    EXPECT_EQ(Kessa_Client_QureyLocalRecordByChannel(1, 0, 0, 10, 0, nullptr, &count), -1);
    EXPECT_EQ(Kessa_Client_QureyLocalRecordByChannel(1, 0, 0, 10, 0, &record, nullptr), -1);
    EXPECT_EQ(Kessa_Client_PlaybackByFile(256, nullptr, 1, 0, 0, nullptr, nullptr), -1);
    EXPECT_EQ(Kessa_Client_PlaybackByFile(256, &record, 0, 0, 0, nullptr, nullptr), -1);
    // Windows 256 and 400 separate two kinds of refusal: bad arguments for 256 give -1, while 400
    // with good arguments gives the error for a window that does not exist.
    EXPECT_EQ(Kessa_Client_PlaybackByFile(400, &record, 1, 0, 0, nullptr, nullptr), KESSA_CLIENT_ERROR_WINDOW_NOTEXIST);
    EXPECT_EQ(Kessa_Client_GetPlayStatus(256, nullptr), -1);
    EXPECT_EQ(Kessa_Client_GetPlayStatus(400, &state), KESSA_CLIENT_ERROR_WINDOW_NOT_PLAYING);
    EXPECT_EQ(Kessa_Client_GetPlaySpeed(400), KESSA_CLIENT_ERROR_WINDOW_NOT_PLAYING);
    // Return conventions differ between the exports. For the same idle window this one gives 0
    // where GetPlayStatus gives an error code, and stopping it counts as success with 1.
    EXPECT_EQ(Kessa_Client_GetPlaybackStatus(400), 0);
    EXPECT_EQ(Kessa_Client_SeekPlayback(256, 1001), 0);
    EXPECT_EQ(Kessa_Client_SeekPlayback(256, -1), 0);
    EXPECT_EQ(Kessa_Client_FastPlayback(400), 0);
    EXPECT_EQ(Kessa_Client_SlowPlayback(400), 0);
    EXPECT_EQ(Kessa_Client_StopPlayback(400), 1);
    EXPECT_EQ(Kessa_Client_StartDownloadRecordFile(nullptr, nullptr, nullptr), -1);
    Kessa_RecordInfo local = record;
    // The copy differs from the record only in its source, so the -1 below comes from asking to
    // download a record with source 0.
    local.Source = 0;
    EXPECT_EQ(Kessa_Client_StartDownloadRecordFile(&local, nullptr, nullptr), -1);
    Kessa_DownloadByTimeInfo span;
    std::memset(&span, 0, sizeof span);
    span.BeginTime = 100;
    span.EndTime = 100;
    EXPECT_EQ(Kessa_Client_DownloadByTime(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(Kessa_Client_DownloadByTime(&span, nullptr, nullptr), -1) << "zero-length span";
    // An end before the begin is refused just like an equal one.
    span.EndTime = 99;
    EXPECT_EQ(Kessa_Client_DownloadByTime(&span, nullptr, nullptr), -1);
    EXPECT_EQ(Kessa_Client_ChangedRecordFormatFromH264ToAVI(QString(), QStringLiteral("/t.avi")), -1);
    EXPECT_EQ(Kessa_Client_ChangedRecordFormatFromH264ToAVI(QStringLiteral("/a.h264"), QString()), -1);
    // Source and target must differ, and neither may be empty.
    EXPECT_EQ(Kessa_Client_ChangedRecordFormatFromH264ToAVI(QStringLiteral("/a.h264"), QStringLiteral("/a.h264")), -1);
    EXPECT_EQ(Kessa_Client_SetDownloadPath(nullptr), -1);
    EXPECT_EQ(Kessa_Client_SetDownloadPath(""), -1);
    EXPECT_EQ(Kessa_Client_SetDownloadPath(std::string(171, 'a').c_str()), -1);
    EXPECT_EQ(Kessa_Client_GetDownloadPath(nullptr, 8), -1);
    EXPECT_EQ(Kessa_Client_GetDownloadPath(buffer, 0), -1);
    const std::string folder = app().toStdString() + "/dl";
    // A valid folder is stored and read back unchanged. This runs after the refused paths, so it
    // also shows that they do not block a later good one.
    EXPECT_EQ(Kessa_Client_SetDownloadPath(folder.c_str()), 1);
    char back[256] = {};
    EXPECT_EQ(Kessa_Client_GetDownloadPath(back, sizeof back), 1);
    EXPECT_EQ(std::string(back), folder);
    Kessa_RecordInfo queryRecords[1] = {};
    int queryCount = 1;
    // With both pointers supplied these queries return 0, which callers can tell apart from the -1
    // given for a missing record buffer or count.
    EXPECT_EQ(Kessa_Client_QureyDeviceRecordByWnd(1, 2, 3, 4, queryRecords, &queryCount), 0);
    EXPECT_EQ(Kessa_Client_QureyLocalRecordByWnd(1, 2, 3, 4, queryRecords, &queryCount), 0);
    EXPECT_EQ(Kessa_Client_QureyDeviceRecordByChannel(1, 2, 3, 4, 5, queryRecords, &queryCount), 0);
    EXPECT_EQ(Kessa_Client_QureyDeviceRecordByChannel(1, 2, 3, 4, 5, nullptr, &queryCount), -1);
    EXPECT_EQ(Kessa_Client_QureyDeviceRecordByChannel(1, 2, 3, 4, 5, queryRecords, nullptr), -1);
}
