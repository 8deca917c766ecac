// Recording rules through the real core and the device simulator, with the
// recording settings' clock injected: the shutdown indexes every file, an
// operator switch runs only the new operator's plans, packages are cut at
// their length, the record requests answer by their arguments, the disk
// thread chooses by free space and recycling takes only our own files; in
// the record-plan program weekly plans start and stop at their period edges
// and trigger counts and the alarm delay end motion and alarm files.
#include "LocalRecordFixture.h"

#include "api/CAppThread.h"
#include "api/CDataCenter.h"
#include "engine/CMonitorMdl.h"
#include "engine/CRecordMdl.h"
#include "store/CCalendoManager.h"

#include <QDateTime>
#include <QFile>

#include <atomic>
#include <cstring>
#include <mutex>

using namespace recordtest;

namespace {

// The clock the recordings and their checks read; tests move it by hand.
class TestClock
{
public:
    explicit TestClock(const QDateTime& start)
        : m_now(start)
    {
        CRecordSettingManager::Instance()->setClock([this] {
            std::lock_guard<std::mutex> lock(m_lock);
            return m_now;
        });
    }
    ~TestClock() { CRecordSettingManager::Instance()->setClock({}); }
    void set(const QDateTime& t)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_now = t;
    }

private:
    std::mutex m_lock;
    QDateTime m_now;
};

// A Wednesday morning, local time.
QDateTime wednesdayAt(int second)
{
    return QDateTime(QDate(2026, 12, 16), QTime(0, 0).addSecs(second));
}

CLogicMdl* router() { return CMessageBroker::Instance()->getRouter(); }
CMonitorMdl* liveView() { return dynamic_cast<CMonitorMdl*>(router()->module(MODULE_LIVEVIEW)); }
CRecordMdl* planModule() { return router()->recordModule(); }

// A request handed to the live-view module on this thread, for its result.
int request(int type, int deviceId, int channel, int param1 = 0, int window = 0, const QString& folder = QString())
{
    LogicMsgEnvelope e;
    e.msg.type = type;
    e.msg.kind = LOGIC_MSG_REQUEST;
    e.msg.deviceId = deviceId;
    e.msg.channel = channel;
    e.msg.param1 = param1;
    e.msg.window = window;
    const QByteArray text = folder.toLocal8Bit();
    std::memcpy(e.msg.payload, text.constData(), size_t(std::min<qsizetype>(text.size(), 255)));
    e.sourceModule = MODULE_APPLICATION;
    e.destModule = MODULE_LIVEVIEW;
    return liveView()->HandleRequest(e);
}

QFileInfoList filesIn(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files, QDir::Name);
}

// Waits until the single or newest file of the folder holds a few key frames.
bool grows(const QString& folder, int files = 1)
{
    return eventually([&] {
        const QFileInfoList f = filesIn(folder);
        return f.size() == files && f.last().size() > 200 * 1024;
    });
}

// Video chunks of a finished AVI file as its index lists them; -1 before
// the index is there. The converters leave the picture size to the stream,
// which libavformat's probe wants in the header, and the maker's writer
// leaves odd chunks unpadded, so the index entries are counted here.
int aviVideoChunks(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    const qsizetype movi = data.indexOf("movi");
    if (movi < 8)
        return -1;
    uint32_t listSize = 0;
    std::memcpy(&listSize, data.constData() + movi - 4, 4);
    const qsizetype index = movi + qsizetype(listSize);
    if (index + 8 > data.size() || data.mid(index, 4) != "idx1")
        return -1;
    uint32_t indexSize = 0;
    std::memcpy(&indexSize, data.constData() + index + 4, 4);
    int frames = 0;
    for (qsizetype at = index + 8; at + 16 <= data.size() && at + 16 <= index + 8 + qsizetype(indexSize); at += 16) {
        const QByteArray id = data.mid(at, 4);
        frames += id.endsWith("dc") || id.endsWith("db");
    }
    return frames;
}

// Video packets of a file from its first key frame on, as libavformat reads them.
int videoPacketsFromKeyFrame(const QString& path)
{
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.toLocal8Bit().constData(), nullptr, nullptr) != 0)
        return -1;
    avformat_find_stream_info(fmt, nullptr);
    int packets = 0;
    bool keyed = false;
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(fmt, pkt) >= 0) {
        if (fmt->streams[pkt->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            keyed = keyed || (pkt->flags & AV_PKT_FLAG_KEY);
            packets += keyed;
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return packets;
}

// The key-frame groups of a recording as libavformat reads it (the video
// packets from each key frame up to the next), whether its first packet is
// a key frame, and its duration in seconds.
struct KeyFrameGroups {
    QList<int> groups;
    bool startsWithKey = false;
    double seconds = 0;
    double frameRate = 0;
};

KeyFrameGroups keyFrameGroupsOf(const QString& path)
{
    KeyFrameGroups out;
    bool first = true;
    kessa_test::readVideoPackets(
        path.toLocal8Bit().toStdString(),
        [&](AVFormatContext* fmt, int video) {
            if (video >= 0)
                out.frameRate = av_q2d(fmt->streams[video]->avg_frame_rate);
            if (fmt->duration != AV_NOPTS_VALUE)
                out.seconds = double(fmt->duration) / AV_TIME_BASE;
            return video >= 0;
        },
        [&](AVPacket* pkt) {
            const bool key = pkt->flags & AV_PKT_FLAG_KEY;
            if (first)
                out.startsWithKey = key;
            first = false;
            if (key || out.groups.isEmpty())
                out.groups << 0;
            ++out.groups.last();
        });
    return out;
}

class PlanRecordSim : public LocalRecordSim
{
protected:
    int clientKind() const override { return 1; }
    // Plan slot 1 (window 0) for the device's channel 0 with one period of
    // every day, then the store's memory copy reloaded as at a login.
    void planChannel(int device, int recordType, int start, int end)
    {
        Kessa_CalendoDeviceInfo slot;
        std::memset(&slot, 0, sizeof slot);
        slot.ID = 1;
        slot.DeviceID = device;
        slot.RecordChannel = 0;
        ASSERT_EQ(Kessa_Client_AddCalendoDevice(slot), 1);
        Kessa_CalendoTimeInfo plan;
        std::memset(&plan, 0, sizeof plan);
        plan.DeviceID = device;
        plan.Channel = 0;
        for (Kessa_CalendoDay& day : plan.days) {
            day.PeriodNum = 1;
            day.periods[0] = {recordType, start, end};
        }
        ASSERT_EQ(Kessa_Client_AddCalendoTime(&plan), 1);
        CCalendoManager::Instance()->readAllDevices();
        CCalendoManager::Instance()->readAllTimes();
    }
    // In the record-plan program only planned devices log in: the device is
    // added, planned, and the client started again as the program starts.
    int plannedOnline(const char* address, int recordType, int start, int end)
    {
        const char* password = std::string(address) == "127.0.0.13" ? devsim::kChangedPassword : devsim::kFactoryPassword;
        const int dev = Kessa_Client_AddDeviceByIP(address, 34567, "admin", password, 0, nullptr, 0);
        EXPECT_GT(dev, 0);
        planChannel(dev, recordType, start, end);
        uninit();
        startClient();
        EXPECT_TRUE(eventually([&] { return CDataCenter::Instance()->getDeviceStatus(dev) == 2; })) << address;
        // Online, the core opens the planned channel in its slot's window by itself.
        EXPECT_TRUE(eventually([&] { return Kessa_Client_IsWindowPlaying(0) == 1 && liveView()->sessionOpen(dev, 0); }));
        return dev;
    }
    void waitFolderReady()
    {
        CRecordSettingManager* settings = CRecordSettingManager::Instance();
        ASSERT_TRUE(eventually([&] {
            std::lock_guard<std::mutex> lock(settings->lock());
            return settings->folderReady.load() && settings->recordFolder == m_records;
        })) << "the plan disk's folder is published";
    }
    int rowsOfType(int device, int type)
    {
        int n = 0;
        for (const RecordFileEntry& r : rows(device))
            n += r.RecordType == type;
        return n;
    }
};

} // namespace

// Every recording, manual ones included, ends at UnInit and is indexed
// before the stores close: the next start of the client finds both files.
TEST_F(LocalRecordSim, UnInitIndexesEveryRecordingForTheNextStart)
{
    const int dev = addOnline("127.0.0.13");
    openAndShow(dev, 0);
    const QString manual = m_records + QStringLiteral("/manual");
    ASSERT_EQ(Kessa_Client_StartManualRecord(0, 0, manual.toLocal8Bit().constData()), 1);
    CMonitorHandle::Instance()->startWindowRecord(0, m_records.toLocal8Bit().constData());
    const QString stream = growingFile(0);
    const QString manualFile = growingFile(0, QStringLiteral("/manual"));
    ASSERT_FALSE(stream.isEmpty());
    ASSERT_FALSE(manualFile.isEmpty());

    uninit();
    startClient();
    Kessa_RecordInfo found[8];
    int room = 8;
    ASSERT_EQ(Kessa_Client_QureyLocalRecordByChannel(dev, 0, 0, INT32_MAX, 0, found, &room), 2);
    QStringList paths;
    for (int i = 0; i < room; ++i) {
        paths << QString::fromLocal8Bit(found[i].FilePath);
        EXPECT_EQ(found[i].RecordType, LOCAL_RECORD_MANUAL);
        EXPECT_LE(found[i].BeginTime, found[i].EndTime);
    }
    EXPECT_TRUE(paths.contains(stream)) << stream.toStdString();
    EXPECT_TRUE(paths.contains(manualFile)) << manualFile.toStdString();
    EXPECT_GT(videoPacketsOf(stream), 10);
    EXPECT_GT(videoPacketsOf(manualFile), 10);
}

// The leaving operator's window schedule stops with them; the next
// operator's disk settings and schedules are the ones that run.
TEST_F(LocalRecordSim, OperatorSwitchRunsOnlyTheNewOperatorsPlans)
{
    Kessa_WindowRecordSchedule allDay = allDaySchedule(0);
    ASSERT_EQ(Kessa_Client_SetCalendo(&allDay), 1);
    const int dev = addOnline("127.0.0.13");
    openAndShow(dev, 0);
    const QString adminFolder = m_dir.path() + QStringLiteral("/Records/1");
    ASSERT_TRUE(grows(adminFolder)) << "the administrator's schedule records window 0";
    ASSERT_GT(Kessa_Client_AddUser("second", "pw", 0xFFFF), 0);

    ASSERT_EQ(Kessa_Client_UserLogin("second", "pw", 0, nullptr), 1);
    ASSERT_TRUE(CDataCenter::Instance()->waitForLoader(10000));
    EXPECT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STOPPED) >= 1; }));
    Kessa_WindowRecordSchedule kept;
    ASSERT_EQ(Kessa_Client_GetCalendo(0, &kept), 1);
    EXPECT_EQ(kept.Enable, 0) << "the leaving operator's schedule does not run for the next one";

    // The second operator's own disk and schedule.
    const QString disk = m_dir.path() + QStringLiteral("/second-disk");
    QDir().mkpath(disk);
    Kessa_RecordSettings values;
    values.leaveSpace = 5000;
    values.packageTime = 30;
    values.disks = {disk.toStdString()};
    ASSERT_EQ(Kessa_Client_SetRecordSettings(&values), 1);
    CRecordSettingManager* settings = CRecordSettingManager::Instance();
    EXPECT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(settings->lock());
        return settings->recordFolder == disk + QStringLiteral("/Records") && settings->folderReady.load();
    })) << "the disk thread runs again for the new operator";
    allDay.Wnd = 1;
    ASSERT_EQ(Kessa_Client_SetCalendo(&allDay), 1);
    const int other = addOnline("127.0.0.14");
    Kessa_Client_CreatePlayWindow(0, 1, 0);
    Kessa_Client_StartPreview(other, 1, 0, 0, 0);
    EXPECT_TRUE(grows(disk + QStringLiteral("/Records/2"))) << "the new operator's schedule records";
    EXPECT_TRUE(filesIn(disk + QStringLiteral("/Records/1")).isEmpty());
}

// Packages are cut by the injected clock: a manual file at 3 minutes and
// restarted into its folder, a stream file at the package time and left
// for the schedule to restart.
TEST_F(LocalRecordSim, PackagesAreCutAtTheirLength)
{
    const QDateTime start = wednesdayAt(10 * 3600);
    TestClock clock(start);
    {
        CRecordSettingManager* settings = CRecordSettingManager::Instance();
        std::lock_guard<std::mutex> lock(settings->lock());
        settings->packageTime = 2;
    }
    const int dev = addOnline("127.0.0.13");
    openAndShow(dev, 0);
    struct Case { const char* what; bool manual; int length; };
    const Case cases[] = {{"manual", true, 180}, {"stream", false, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.set(start);
        const size_t before = size_t(rows(dev).size());
        const QString folder = m_records + QStringLiteral("/%1/1").arg(QLatin1String(c.what));
        const QString root = m_records + QStringLiteral("/") + QLatin1String(c.what);
        if (c.manual)
            ASSERT_EQ(Kessa_Client_StartManualRecord(0, 0, root.toLocal8Bit().constData()), 1);
        else
            CMonitorHandle::Instance()->startWindowRecord(0, root.toLocal8Bit().constData());
        ASSERT_TRUE(grows(folder));

        clock.set(start.addSecs(c.length - 1));
        liveView()->RecordThreadStep();
        EXPECT_EQ(size_t(rows(dev).size()), before) << "not cut before its length";
        clock.set(start.addSecs(c.length));
        liveView()->RecordThreadStep();
        ASSERT_TRUE(eventually([&] { return size_t(rows(dev).size()) == before + 1; }));
        const RecordFileEntry row = rows(dev).last();
        EXPECT_EQ(row.RecordType, LOCAL_RECORD_MANUAL);
        EXPECT_EQ(row.BeginTime, start.toSecsSinceEpoch());
        EXPECT_EQ(row.EndTime, start.addSecs(c.length).toSecsSinceEpoch());
        EXPECT_TRUE(grows(folder, 2)) << "a new file starts at once";
        EXPECT_EQ(Kessa_Client_isRecording(0), 1);
        if (c.manual) {
            EXPECT_EQ(CMessageBroker::Instance()->getWindow(0)->manualRecording(), 1);
            ASSERT_EQ(Kessa_Client_StopManualRecord(0), 1);
        } else {
            CMonitorHandle::Instance()->stopWindowRecord(0);
        }
        ASSERT_TRUE(eventually([&] { return size_t(rows(dev).size()) == before + 2; }));
        EXPECT_EQ(rows(dev).last().BeginTime, start.addSecs(c.length).toSecsSinceEpoch()) << "the next file begins there";
    }
}

// Requests 159, 160 and 161 by their arguments: the module's results and
// the rows each leaves.
TEST_F(LocalRecordSim, ScheduleRecordRequestsAnswerByTheirArguments)
{
    const int dev = addOnline("127.0.0.13");
    openAndShow(dev, 0);
    const QString folder = m_records;
    ASSERT_EQ(Kessa_Client_StartManualRecord(0, 0, (m_records + QStringLiteral("/manual")).toLocal8Bit().constData()), 1);
    ASSERT_TRUE(grows(m_records + QStringLiteral("/manual/1")));
    struct Case {
        const char* what;
        int type;
        int device;
        int window;
        int result;
        int rowsAdded;
        int recordingAfter;
    };
    const Case cases[] = {
        {"159 without a session", LOT_Request_StartScheduleRecord, dev + 100, 0, -1, 0, 0},
        {"160 while nothing records", LOT_Request_StopScheduleRecord, dev, 0, -1, 0, 0},
        {"159 starts", LOT_Request_StartScheduleRecord, dev, 0, 0, 0, 1},
        {"159 for the same window", LOT_Request_StartScheduleRecord, dev, 0, -1, 0, 1},
        {"159 for another window", LOT_Request_StartScheduleRecord, dev, 5, 0, 1, 1},
        {"160 stops", LOT_Request_StopScheduleRecord, dev, 0, 0, 1, 0},
        {"159 again (the session's window)", LOT_Request_StartScheduleRecord, dev, 5, 0, 0, 1},
        {"161 stops the stream", LOT_Request_StopAllRecord, dev, 5, 1, 1, 0},
    };
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString windowFolder = folder + QStringLiteral("/%1").arg(c.window + 1);
        const int filesBefore = int(filesIn(windowFolder).size());
        EXPECT_EQ(request(c.type, c.device, 0, c.window, 0, folder), c.result);
        if (c.type == LOT_Request_StartScheduleRecord && c.result == 0) {
            ASSERT_TRUE(grows(windowFolder, filesBefore + 1)) << "a new file records";
        }
        expected += c.rowsAdded;
        EXPECT_TRUE(eventually([&] { return rows(dev).size() == expected; })) << rows(dev).size();
        EXPECT_EQ(liveView()->isChannelRecording(dev, 0), c.recordingAfter);
    }
    const QList<RecordFileEntry> all = rows(dev);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].WndIndex, 0) << "159 for window 5 reported the file of window 0";
    EXPECT_EQ(all[1].WndIndex, 5);
    for (const RecordFileEntry& r : all)
        EXPECT_EQ(r.RecordType, LOCAL_RECORD_MANUAL);
    const QFileInfo manualFile = filesIn(m_records + QStringLiteral("/manual/1")).last();
    EXPECT_TRUE(eventually([&] { return QFileInfo(manualFile.absoluteFilePath()).size() > manualFile.size() + 100 * 1024; }))
        << "161 leaves the manual file recording";

    // With no disk above the reserve, and with no disk at all, 159 answers -1 at once.
    for (const bool noDisks : {false, true}) {
        SCOPED_TRACE(noDisks ? "no disks" : "full disk");
        CRecordSettingManager* settings = CRecordSettingManager::Instance();
        {
            std::lock_guard<std::mutex> lock(settings->lock());
            if (noDisks)
                settings->recordDisks.clear();
        }
        setDiskSpaceProvider([](const std::string&) { return int64_t(5000); });
        EXPECT_EQ(request(LOT_Request_StartScheduleRecord, dev, 0, 0, 0, folder), -1);
        setDiskSpaceProvider([](const std::string&) { return int64_t(100000); });
    }
}

// The disk rounds by free space (reserve 5,000 MB): the first disk with
// more than 1,024 MB above the reserve is chosen; small margins publish no
// folder and stop nothing; no margin at all stops every recording.
TEST_F(LocalRecordSim, DiskChoiceByFreeSpace)
{
    // Counts the full-disk notices on their way to the live-view handle;
    // it outlives the dispatcher's last look at it.
    static struct NoticeSpy : IDispatchTarget {
        std::atomic<int> diskFull{0};
        void monitorNotify(const LogicMsg& n) override
        {
            if (n.type == LOT_Notify_Unnamed12)
                ++diskFull;
            IDispatchTarget::monitorNotify(n);
        }
    } spy;
    CAppThread::setDispatchTarget(&spy);
    CRecordSettingManager* settings = CRecordSettingManager::Instance();
    struct Case {
        const char* what;
        std::map<std::string, int64_t> free;   // missing: cannot be queried
        std::list<std::string> disks;
        const char* folder;
        bool ready;
    };
    const Case cases[] = {
        {"second disk has room", {{"/c", 5500}, {"/d", 8000}}, {"/c", "/d"}, "/d/Records", true},
        {"first disk has room", {{"/c", 9000}, {"/d", 8000}}, {"/c", "/d/"}, "/c/Records", true},
        {"trailing slashes join once", {{"/e//", 9000}}, {"/e//"}, "/e/Records", true},
        {"only small margins", {{"/c", 5500}, {"/d", 5200}}, {"/c", "/d"}, "", true},
        {"no margin", {{"/c", 5000}, {"/d", 4000}}, {"/c", "/d"}, "", false},
        {"back above the reserve", {{"/c", 7000}}, {"/c"}, "/c/Records", true},
        {"unqueried disk has nothing", {}, {"/x"}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, int64_t> free = c.free;
        setDiskSpaceProvider([free](const std::string& root) {
            auto it = free.find(root);
            return it == free.end() ? int64_t(0) : it->second;
        });
        {
            std::lock_guard<std::mutex> lock(settings->lock());
            settings->recordDisks = c.disks;
            settings->overwrite = false;
        }
        const int notices = spy.diskFull;
        planModule()->diskRound();
        {
            std::lock_guard<std::mutex> lock(settings->lock());
            EXPECT_EQ(settings->recordFolder, QString::fromLatin1(c.folder));
            EXPECT_EQ(settings->folderReady.load(), c.ready);
        }
        if (!c.ready) {
            EXPECT_TRUE(eventually([&] { return spy.diskFull > notices; })) << "the full disk is posted";
        }
    }
    CAppThread::setDispatchTarget(nullptr);
}

// With overwriting on and little room, the recycle run removes only this
// client's files of its type on the record root: never a plan recording of
// the record-plan program, nor a file that is not a recording.
TEST_F(LocalRecordSim, RecycleRemovesOnlyTheOldestOwnFiles)
{
    // The index's sizes decide whether deleting frees the margin: 5,500 MB
    // free over a 5,000 MB reserve needs 525 MB more.
    struct Case { const char* what; int ownKiB; int deleted; };
    const Case cases[] = {
        {"deleting frees the margin", 300 * 1024, 2},
        {"deleting cannot free it", 4, 0},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = m_dir.path() + QStringLiteral("/disk%1").arg(round);
        const QString folder = root + QStringLiteral("/Records/1");
        QDir().mkpath(folder);
        // The disk first: an indexed file carries the root it lies under.
        CRecordSettingManager* settings = CRecordSettingManager::Instance();
        {
            std::lock_guard<std::mutex> lock(settings->lock());
            settings->recordDisks = {root.toStdString()};
            settings->overwrite = true;
        }
        auto addFile = [&](const QString& name, int type, int64_t begin, int kib, int channel = 0) {
            const QString path = folder + QStringLiteral("/") + name;
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
            f.close();
            RecordFileEntry e;
            std::memset(&e, 0, sizeof e);
            e.DeviceID = 1 + round;
            e.Channel = uint8_t(channel);
            e.RecordType = uint8_t(type);
            e.BeginTime = begin;
            e.EndTime = begin + 60;
            const QByteArray bytes = path.toLocal8Bit();
            std::memcpy(e.FilePath, bytes.constData(), size_t(bytes.size()));
            e.FileSize = kib;
            EXPECT_TRUE(CStorageManager::Instance()->addRecordFile(e));
            return path;
        };
        const QString plan = addFile(QStringLiteral("20261201000000000.avi"), LOCAL_RECORD_PLAN, 1000, c.ownKiB);
        const QString notOurs = addFile(QStringLiteral("notes.txt"), LOCAL_RECORD_MANUAL, 1100, 4);
        QStringList own;
        for (int i = 0; i < 3; ++i)
            own << addFile(QStringLiteral("202612021000%1.avi").arg(i, 5, 10, QLatin1Char('0')), LOCAL_RECORD_MANUAL,
                           2000 + i, c.ownKiB);
        const QString otherChannel = addFile(QStringLiteral("20261202110000000.avi"), LOCAL_RECORD_MANUAL, 1500, 4, 1);
        const QString unindexed = folder + QStringLiteral("/20261203000000000.avi");
        {
            QFile f(unindexed);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        setDiskSpaceProvider([](const std::string&) { return int64_t(5500); });
        if (c.deleted > 0) {
            EXPECT_TRUE(eventually([&] { return !QFile::exists(own[0]) && !QFile::exists(own[1]); }))
                << "the oldest own recordings are recycled";
        } else {
            EXPECT_TRUE(eventually([&] { return CStorageManager::Instance()->recycleInVain(); }))
                << "the run says it cannot free the margin";
        }
        for (int i = c.deleted; i < 3; ++i)
            EXPECT_TRUE(QFile::exists(own[i])) << "own file " << i << " stays";
        EXPECT_TRUE(QFile::exists(own[2])) << "the channel's last closed file stays";
        EXPECT_TRUE(QFile::exists(otherChannel)) << "another channel's only file stays";
        EXPECT_TRUE(QFile::exists(plan)) << "the record-plan program's file stays";
        EXPECT_TRUE(QFile::exists(notOurs));
        EXPECT_TRUE(QFile::exists(unindexed));
        setDiskSpaceProvider([](const std::string&) { return int64_t(100000); });
        ++round;
    }
}

// The record settings by their arguments, and a package time below a
// minute from the settings file taking its default at the next login.
TEST_F(LocalRecordSim, RecordSettingsRefuseAPackageTimeBelowAMinute)
{
    struct Case { const char* what; int32_t leave; int32_t package; std::list<std::string> disks; int result; };
    const std::string disk = m_dir.path().toStdString();
    const Case cases[] = {
        {"package time 0", 5000, 0, {disk}, -1},
        {"negative reserve", -1, 30, {disk}, -1},
        {"relative disk", 5000, 30, {"Records"}, -1},
        {"empty disk", 5000, 30, {""}, -1},
        {"one minute", 0, 1, {disk}, 1},
        {"no disks", 5000, 30, {}, 1},
    };
    for (const Case& c : cases) {
        Kessa_RecordSettings values;
        values.leaveSpace = c.leave;
        values.packageTime = c.package;
        values.disks = c.disks;
        EXPECT_EQ(Kessa_Client_SetRecordSettings(&values), c.result) << c.what;
    }
    EXPECT_EQ(Kessa_Client_SetRecordSettings(nullptr), -1);
    Kessa_RecordSettings kept;
    ASSERT_EQ(Kessa_Client_GetRecordSettings(&kept), 1);
    EXPECT_EQ(kept.packageTime, 30) << "a refused value changes nothing";

    {
        auto file = CCoreSettings::open(m_dir.path() + QStringLiteral("/data/users/admin"));
        file->setValue(QStringLiteral("Record/PackageTime"), 0);
        file->sync();
    }
    uninit();
    startClient();
    ASSERT_TRUE(CDataCenter::Instance()->waitForLoader(10000));
    ASSERT_EQ(Kessa_Client_GetRecordSettings(&kept), 1);
    EXPECT_EQ(kept.packageTime, 30);
}

// Client kind 1: a weekly period starts the plan recording at the first pass
// from its start and stops it at its end (half-open), with type-3 rows.
TEST_F(PlanRecordSim, WeeklyPeriodStartsAndStopsAtItsEdges)
{
    const int begin = 10 * 3600, end = begin + 60;
    TestClock clock(wednesdayAt(begin - 1));
    const int dev = plannedOnline("127.0.0.13", CALENDO_RECORD_NORMAL, begin, end);
    waitFolderReady();
    struct Step { int second; bool records; };
    const Step steps[] = {{begin - 1, false}, {begin, true}, {end - 1, true}, {end, false}, {end + 3600, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.second);
        clock.set(wednesdayAt(s.second));
        planModule()->schedulePass();
        ASSERT_TRUE(eventually([&] { return (liveView()->isChannelRecording(dev, 0) == 1) == s.records; }));
        if (s.records) {
            ASSERT_TRUE(eventually([&] {
                const QFileInfoList f = filesIn(m_records + QStringLiteral("/1"));
                return !f.isEmpty() && f.last().size() > 200 * 1024;
            }));
        }
    }
    ASSERT_TRUE(eventually([&] { return rowsOfType(dev, LOCAL_RECORD_PLAN) == 1; }));
    const RecordFileEntry row = rows(dev).front();
    EXPECT_EQ(row.BeginTime, wednesdayAt(begin).toSecsSinceEpoch());
    EXPECT_EQ(row.EndTime, wednesdayAt(end).toSecsSinceEpoch());
}

// Requests 162 and 163 inside and outside the plan: triggers count up and
// down, the file ends once the count is 0 and the delay (10 s) has passed
// since the last trigger's end, and nothing starts outside the plan.
TEST_F(PlanRecordSim, TriggerCountsAndTheDelayEndMotionAndAlarmFiles)
{
    const int begin = 10 * 3600, end = 11 * 3600;
    const int64_t t0 = wednesdayAt(begin).toSecsSinceEpoch();
    TestClock clock(wednesdayAt(begin - 60));
    const int dev = plannedOnline("127.0.0.13", CALENDO_RECORD_MOTION | CALENDO_RECORD_ALARM, begin, end);
    waitFolderReady();
    enum Act { Trigger, End, Pass };
    struct Step { int at; Act act; int endTime; bool records; };
    // Offsets from the period's start; the first trigger is outside it.
    const Step steps[] = {
        {-60, Trigger, 0, false}, {0, Trigger, 0, true},   {1, Trigger, 0, true},  {5, End, 5, true},
        {30, Pass, 0, true},      {40, End, 40, true},     {49, Pass, 0, true},    {50, Pass, 0, false},
        {3600, Trigger, 0, false},
    };
    struct Kind { const char* what; int kind; const char* sub; int type; int bit; };
    const Kind kinds[] = {{"motion", 2, "/Motion", LOCAL_RECORD_MOTION, 4}, {"alarm", 1, "/Alarm", LOCAL_RECORD_ALARM, 8}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        const QString folder = m_records + QLatin1String(k.sub) + QStringLiteral("/1");
        const int filesBefore = int(filesIn(folder).size());
        int started = 0;
        for (const Step& s : steps) {
            SCOPED_TRACE(s.at);
            clock.set(wednesdayAt(begin + s.at));
            if (s.act == Trigger)
                request(LOT_Request_StartAlarmRecord, dev, 0, k.kind);
            else if (s.act == End)
                request(LOT_Request_StopAlarmRecord, dev, 0, k.kind, int(t0 + s.endTime));
            liveView()->RecordThreadStep();
            const int files = int(filesIn(folder).size()) - filesBefore;
            if (s.records && !started) {
                ASSERT_EQ(files, 1) << "the first trigger inside the plan starts a file";
                ASSERT_TRUE(grows(folder, filesBefore + 1));
                started = 1;
            }
            EXPECT_EQ(files, started) << "one file for all triggers";
            EXPECT_EQ((liveView()->sessionRecordings(dev, 0) & k.bit) != 0, s.records);
        }
        ASSERT_TRUE(eventually([&] { return rowsOfType(dev, k.type) == 1; }));
        for (const RecordFileEntry& r : rows(dev))
            if (r.RecordType == k.type) {
                EXPECT_EQ(r.EndTime, t0 + 50) << "ended at the first pass after the delay";
            }
    }
}

// In kind 1, request 161 also ends plan motion and alarm files and reports
// the stream file as a plan recording; the manual file is left.
TEST_F(PlanRecordSim, StopAllEndsPlanFilesWithTheirTypes)
{
    const int begin = 0, end = 86399;
    TestClock clock(wednesdayAt(12 * 3600));
    const int dev = plannedOnline("127.0.0.13", CALENDO_RECORD_MOTION, begin, end);
    waitFolderReady();
    // The schedule thread may start the plan recording first.
    request(LOT_Request_StartScheduleRecord, dev, 0, 0, 0, m_records);
    ASSERT_TRUE(eventually([&] { return liveView()->isChannelRecording(dev, 0) == 1; }));
    request(LOT_Request_StartAlarmRecord, dev, 0, 2);
    ASSERT_TRUE(grows(m_records + QStringLiteral("/1")));
    ASSERT_TRUE(grows(m_records + QStringLiteral("/Motion/1")));
    EXPECT_EQ(request(LOT_Request_StopAllRecord, dev, 0), 1);
    ASSERT_TRUE(eventually([&] { return rows(dev).size() == 2; }));
    EXPECT_EQ(rowsOfType(dev, LOCAL_RECORD_PLAN), 1);
    EXPECT_EQ(rowsOfType(dev, LOCAL_RECORD_MOTION), 1);
}

// Raw recordings converted to AVI by the export read back with as many
// video frames from their first key frame: the maker's H.265 file (private
// frames) and the dhnetsdk camera's ".h264" file (a bare Annex-B stream).
TEST_F(LocalRecordSim, ConvertedRawRecordingReadsBack)
{
    struct Case { const char* address; int port; int vendor; const char* suffix; };
    const Case cases[] = {
        {"127.0.0.12", 34567, 0, ".h265"},
        {"127.0.0.17", 37777, KESSA_VENDOR_DHNET, ".h264"},
    };
    int window = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        const int dev = onlineInWindow(c.address, c.port, c.vendor, window);
        const QString folder = m_records + QStringLiteral("/") + QString::number(window + 1);
        CMonitorHandle::Instance()->startWindowRecord(window, m_records.toLocal8Bit().constData());
        ASSERT_TRUE(grows(folder));
        CMonitorHandle::Instance()->stopWindowRecord(window);
        ASSERT_TRUE(eventually([&] { return rows(dev).size() == 1; }));
        const QString source = QString::fromLocal8Bit(rows(dev).front().FilePath);
        EXPECT_TRUE(source.endsWith(QLatin1String(c.suffix))) << source.toStdString();
        const int frames = videoPacketsFromKeyFrame(source);
        EXPECT_GT(frames, 10);
        const QString target = source + QStringLiteral(".avi");
        ASSERT_EQ(Kessa_Client_ChangedRecordFormatFromH264ToAVI(source, target), 1);
        ASSERT_TRUE(eventually([&] { return aviVideoChunks(target) >= 0; }));
        EXPECT_EQ(aviVideoChunks(target), frames);
        ++window;
    }
}

// A manual and a window-schedule recording on one channel: the schedule
// file's report leaves the window's manual flag set, so the manual file is
// still refused a second start and stopped by the manual stop.
TEST_F(LocalRecordSim, StreamFileReportLeavesTheManualFlag)
{
    const int dev = addOnline("127.0.0.13");
    openAndShow(dev, 0);
    CPlayWindowInfo* w = CMessageBroker::Instance()->getWindow(0);
    ASSERT_EQ(Kessa_Client_StartManualRecord(0, 0, (m_records + QStringLiteral("/manual")).toLocal8Bit().constData()), 1);
    ASSERT_TRUE(eventually([&] { return w->manualRecording() == 1; }));
    CMonitorHandle::Instance()->startWindowRecord(0, m_records.toLocal8Bit().constData());
    ASSERT_TRUE(eventually([&] { return Kessa_Client_isRecording(0) == 1; }));
    ASSERT_FALSE(growingFile(0).isEmpty());
    CMonitorHandle::Instance()->stopWindowRecord(0);
    ASSERT_TRUE(eventually([&] { return rows(dev).size() == 1; })) << "the schedule file is reported";
    EXPECT_EQ(w->manualRecording(), 1);
    EXPECT_EQ(Kessa_Client_StartManualRecord(0, 0, nullptr), -1) << "the manual file still records";
    EXPECT_EQ(liveView()->sessionRecordings(dev, 0) & 1, 1);
    ASSERT_EQ(Kessa_Client_StopManualRecord(0), 1);
    ASSERT_TRUE(eventually([&] { return rows(dev).size() == 2; })) << "the manual stop reaches the file";
    EXPECT_TRUE(eventually([&] { return w->manualRecording() == 0; }));
    EXPECT_EQ(liveView()->sessionRecordings(dev, 0), 0);
}

// A closed file's report: 2,048 bytes or less is deleted and never indexed,
// a larger file gets a row with the report's window, type and times.
TEST_F(LocalRecordSim, ClosedFileReportsIndexOnlyFilesAboveTwoKilobytes)
{
    const int dev = addOnline("127.0.0.13");
    const QString root = m_records;
    struct Case { const char* name; int bytes; int type; bool kept; };
    const Case cases[] = {
        {"20261216100000000.avi", 1, LOCAL_RECORD_MANUAL, false},
        {"20261216100001000.avi", 2048, LOCAL_RECORD_MANUAL, false},
        {"20261216100002000.avi", 2049, LOCAL_RECORD_MANUAL, true},
        {"20261216100003000.h264", 8192, LOCAL_RECORD_MOTION, true},
    };
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = root + QStringLiteral("/3/") + QLatin1String(c.name);
        QDir().mkpath(root + QStringLiteral("/3"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(c.bytes, 'x'));
        f.close();
        LogicMsg n;
        n.type = LOT_Notify_VideoClosed;
        n.kind = LOGIC_MSG_NOTIFICATION;
        n.deviceId = dev;
        n.channel = 0;
        n.param2 = 2;   // window 3's folder
        n.param1 = 0;
        n.param4 = 1000;
        n.window = 1060;
        n.param3 = c.type;
        std::strcpy(n.payload, c.name);
        std::strcpy(n.payload + 256, root.toLocal8Bit().constData());
        CMonitorHandle::Instance()->onNotify(n);
        EXPECT_EQ(QFile::exists(path), c.kept);
        expected += c.kept;
        ASSERT_EQ(rows(dev).size(), expected);
        if (c.kept) {
            const RecordFileEntry row = rows(dev).last();
            EXPECT_EQ(QString::fromLocal8Bit(row.FilePath), path);
            EXPECT_EQ(row.WndIndex, 2);
            EXPECT_EQ(row.RecordType, c.type);
            EXPECT_EQ(row.BeginTime, 1000);
            EXPECT_EQ(row.EndTime, 1060);
            EXPECT_EQ(row.FileSize, c.bytes / 1024);
        }
    }
}

// A device lost while its window's schedule records: the file is complete
// and indexed; when the device is back and its window reopened, the
// schedule's next pass starts a new file.
TEST_F(LocalRecordSim, ScheduleRecordsAgainWhenTheLostDeviceReturns)
{
    Kessa_WindowRecordSchedule allDay = allDaySchedule(0);
    ASSERT_EQ(Kessa_Client_SetCalendo(&allDay), 1);
    const int dev = addOnline("127.0.0.13");
    openAndShow(dev, 0);
    const QString folder = m_dir.path() + QStringLiteral("/Records/1");
    ASSERT_TRUE(grows(folder));
    const QString first = filesIn(folder).first().absoluteFilePath();

    devsim::Simulator& sim = devsim::Simulator::instance();
    const auto device = sim.findDevice(devsim::Family::Maker, "127.0.0.13", 34567);
    ASSERT_TRUE(sim.setOnline(device, false));
    ASSERT_TRUE(eventually([&] { return rows(dev).size() == 1; })) << "the lost device's file is indexed";
    EXPECT_EQ(QString::fromLocal8Bit(rows(dev).front().FilePath), first);
    EXPECT_GT(videoPacketsOf(first), 10);

    // Back: logged in again by the re-login round; the pane reopens its
    // channel on the online event as the GUI does.
    ASSERT_TRUE(sim.setOnline(device, true));
    ASSERT_TRUE(eventually([&] { return CDataCenter::Instance()->getDeviceStatus(dev) == 2; }));
    Kessa_Client_StartPreview(dev, 0, 0, 0, 1);
    EXPECT_TRUE(grows(folder, 2)) << "the schedule's next pass starts a new file";
}

// In the record-plan program nobody reopens a window: a planned channel
// whose device was lost and came back plays again in its slot's window by
// the core itself, and its plan records into a new file.
TEST_F(PlanRecordSim, APlanWindowReopensWhenItsLostDeviceReturns)
{
    TestClock clock(wednesdayAt(12 * 3600));
    const int dev = plannedOnline("127.0.0.13", CALENDO_RECORD_NORMAL, 0, 86399);
    waitFolderReady();
    const QString folder = m_records + QStringLiteral("/1");
    planModule()->schedulePass();
    ASSERT_TRUE(grows(folder));

    devsim::Simulator& sim = devsim::Simulator::instance();
    const auto device = sim.findDevice(devsim::Family::Maker, "127.0.0.13", 34567);
    ASSERT_TRUE(sim.setOnline(device, false));
    ASSERT_TRUE(eventually([&] { return rowsOfType(dev, LOCAL_RECORD_PLAN) == 1; })) << "the lost device's file";
    ASSERT_TRUE(sim.setOnline(device, true));
    ASSERT_TRUE(eventually([&] { return Kessa_Client_IsWindowPlaying(0) == 1 && liveView()->sessionOpen(dev, 0); }));
    ASSERT_TRUE(eventually([&] {
        planModule()->schedulePass();
        return liveView()->isChannelRecording(dev, 0) == 1;
    }));
    EXPECT_TRUE(grows(folder, 2)) << "the plan records into a new file";
}

// The record-plan program as it runs: 36 windows without a native window,
// one per channel of a 36-channel recorder, recorded by their weekly plans
// on the real disk, schedule and record threads (their pauses shortened,
// the clock injected). Even channels plan [begin, end), odd ones the same
// minute 20 s later; every window starts and stops at its own edges.
TEST_F(PlanRecordSim, ThirtySixWindowsFollowTheirPlansOnTheRealThreads)
{
    constexpr int kWindows = 36;
    const int begin = 10 * 3600, end = begin + 60, shift = 20;
    TestClock clock(wednesdayAt(begin - 1));
    CRecordSettingManager::Instance()->setPause([](std::chrono::milliseconds) { return std::chrono::milliseconds(20); });
    struct PauseReset {
        ~PauseReset() { CRecordSettingManager::Instance()->setPause({}); }
    } pauseReset;

    devsim::DeviceProfile recorder;
    recorder.name = "Recorder 36";
    recorder.address = "127.0.0.40";
    recorder.analog = kWindows;
    ASSERT_GT(devsim::Simulator::instance().addDevice(recorder), 0);
    const int dev = Kessa_Client_AddDeviceByIP("127.0.0.40", 34567, "admin", "admin", 0, nullptr, 0);
    ASSERT_GT(dev, 0);
    auto periodOf = [&](int channel) { return channel % 2 ? std::pair(begin + shift, end + shift) : std::pair(begin, end); };
    for (int c = 0; c < kWindows; ++c) {
        Kessa_CalendoDeviceInfo slot;
        std::memset(&slot, 0, sizeof slot);
        slot.ID = c + 1;
        slot.DeviceID = dev;
        slot.RecordChannel = c;
        ASSERT_EQ(Kessa_Client_AddCalendoDevice(slot), 1) << c;
        Kessa_CalendoTimeInfo plan;
        std::memset(&plan, 0, sizeof plan);
        plan.DeviceID = dev;
        plan.Channel = c;
        for (Kessa_CalendoDay& day : plan.days) {
            day.PeriodNum = 1;
            day.periods[0] = {CALENDO_RECORD_NORMAL, periodOf(c).first, periodOf(c).second};
        }
        ASSERT_EQ(Kessa_Client_AddCalendoTime(&plan), 1) << c;
    }
    uninit();
    startClient();
    ASSERT_TRUE(eventually([&] { return CDataCenter::Instance()->getDeviceStatus(dev) == 2; }));
    // The core opens each planned channel in its slot's window by itself.
    ASSERT_TRUE(eventually([&] {
        for (int w = 0; w < kWindows; ++w) {
            if (Kessa_Client_IsWindowPlaying(w) != 1 || !liveView()->sessionOpen(dev, w))
                return false;
        }
        return true;
    }));
    waitFolderReady();

    struct Step { int second; bool even, odd; };
    const Step steps[] = {{begin - 1, false, false}, {begin, true, false}, {begin + shift, true, true},
                          {end, false, true},        {end + shift, false, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.second);
        clock.set(wednesdayAt(s.second));
        ASSERT_TRUE(eventually([&] {
            for (int c = 0; c < kWindows; ++c) {
                if ((liveView()->isChannelRecording(dev, c) == 1) != (c % 2 ? s.odd : s.even))
                    return false;
            }
            return true;
        }, 30));
        if (s.even && s.odd) {
            // Every file well past the size below which a file is dropped.
            ASSERT_TRUE(eventually([&] {
                for (int w = 0; w < kWindows; ++w) {
                    const QFileInfoList f = filesIn(m_records + QStringLiteral("/%1").arg(w + 1));
                    if (f.isEmpty() || f.last().size() < 64 * 1024)
                        return false;
                }
                return true;
            }));
        }
    }
    const int64_t midnight = wednesdayAt(0).toSecsSinceEpoch();
    for (int c = 0; c < kWindows; ++c) {
        SCOPED_TRACE(c);
        QList<RecordFileEntry> found;
        ASSERT_TRUE(eventually([&] { return (found = rows(dev, c)).size() == 1; }));
        EXPECT_EQ(found[0].RecordType, LOCAL_RECORD_PLAN);
        EXPECT_EQ(found[0].BeginTime - midnight, periodOf(c).first);
        EXPECT_EQ(found[0].EndTime - midnight, periodOf(c).second);
    }
}

// A planned file cut at its length goes on in the next file without a
// frame lost: the closed file ends with a whole key-frame group and the
// next begins with the key frame that follows, one frame interval later;
// each file's duration is its frames at the stream's rate.
TEST_F(PlanRecordSim, PlanFileCutLeavesNoGap)
{
    const QDateTime start = wednesdayAt(10 * 3600);
    TestClock clock(start);
    const int dev = plannedOnline("127.0.0.13", CALENDO_RECORD_NORMAL, 0, 86399);
    waitFolderReady();
    const QString folder = m_records + QStringLiteral("/1");
    ASSERT_TRUE(grows(folder)) << "the plan's pass starts the file";
    ASSERT_TRUE(eventually([&] { return filesIn(folder).first().size() > 600 * 1024; }));
    clock.set(start.addSecs(60 * 60));   // the default file length of the record-plan program
    ASSERT_TRUE(eventually([&] { return rowsOfType(dev, LOCAL_RECORD_PLAN) == 1; })) << "the first file is reported";
    EXPECT_EQ(Kessa_Client_isRecording(0), 1);
    ASSERT_TRUE(grows(folder, 2));
    ASSERT_TRUE(eventually([&] { return filesIn(folder).last().size() > 600 * 1024; }));
    uninit();   // the shutdown closes and indexes the second file
    startClient();
    QList<RecordFileEntry> files;
    CStorageManager::Instance()->queryRecordFiles(dev, 0, 0, INT32_MAX, &files, LOCAL_RECORD_PLAN);
    ASSERT_GE(files.size(), 2);
    EXPECT_EQ(files[0].EndTime, files[1].BeginTime);
    const KeyFrameGroups a = keyFrameGroupsOf(QString::fromLocal8Bit(files[0].FilePath));
    const KeyFrameGroups b = keyFrameGroupsOf(QString::fromLocal8Bit(files[1].FilePath));
    ASSERT_GE(a.groups.size(), 3);
    ASSERT_GE(b.groups.size(), 2);
    EXPECT_TRUE(a.startsWithKey);
    EXPECT_TRUE(b.startsWithKey) << "the next file begins at a key frame";
    const int group = a.groups.first();
    EXPECT_EQ(group, int(a.frameRate + 0.5)) << "one key frame a second";
    for (int i = 0; i < a.groups.size(); ++i)
        EXPECT_EQ(a.groups[i], group) << "group " << i << " of the closed file, the last one too";
    for (int i = 0; i + 1 < b.groups.size(); ++i)
        EXPECT_EQ(b.groups[i], group) << "group " << i << " of the next file";
    int frames = 0;
    for (int n : a.groups)
        frames += n;
    EXPECT_NEAR(a.seconds, frames / a.frameRate, 1.0 / a.frameRate) << "its duration is its frames";
}
