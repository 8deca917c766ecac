// Local recordings through the real core and the device simulator: a window
// schedule recording of a maker camera ends as an AVI that libavformat reads,
// indexed in storage.db; a lost device and the shutdown close files properly.
#include "LocalRecordFixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace recordtest;

namespace {

// What a player makes of a recording: the video packets libavformat reads
// and how many of them libavcodec turns into pictures.
struct Decoded {
    // Stays -1 until a decoder has been opened, which tells a file that could not be read at all
    // from one without packets. A failed file gives -1 packets and 0 pictures, so the two counts
    // differ as well.
    int packets = -1;
    int pictures = 0;
};

// The first callback opens a decoder from the stream's own parameters, the second counts each
// packet and feeds it. Pictures are counted apart from packets, so a caller can compare the two to
// find frames that did not decode.
Decoded decodeFile(const QString& path)
{
    Decoded out;
    AVCodecContext* ctx = nullptr;
    AVFrame* frame = av_frame_alloc();
    // One packet may yield no picture or several, so this takes pictures until the decoder has
    // none ready: it then wants more input or, after the flush, is at its end.
    auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0)
            ++out.pictures;
    };
    const bool read = kessa_test::readVideoPackets(
        path.toLocal8Bit().toStdString(),
        [&](AVFormatContext* fmt, int video) {
            // A negative index means there is no video stream. The codec is then null, ctx stays
            // null, and the callback gives up below.
            const AVCodec* codec = video >= 0 ? avcodec_find_decoder(fmt->streams[video]->codecpar->codec_id) : nullptr;
            ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
            if (!ctx || avcodec_parameters_to_context(ctx, fmt->streams[video]->codecpar) < 0)
                return false;
            // Has to be set before avcodec_open2, which sets up the decoder's threads.
            ctx->thread_count = 1;
            if (avcodec_open2(ctx, codec, nullptr) != 0)
                return false;
            out.packets = 0;
            return true;
        },
        [&](AVPacket* pkt) {
            ++out.packets;
            // A packet the decoder refuses is still counted above, so it shows up as fewer
            // pictures than packets.
            if (avcodec_send_packet(ctx, pkt) == 0)
                drain();
        });
    if (read) {
        // The null packet starts the flush: pictures the decoder still holds back, for reordering
        // for instance, come out in the last drain. Without it a good file could seem to lack its
        // last frames. This is skipped after a failed read, when ctx may be null or unopened.
        avcodec_send_packet(ctx, nullptr);
        drain();
    }
    // Both free calls accept a pointer to null, so this also covers a file whose decoder was never
    // allocated.
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return out;
}

} // namespace

TEST_F(LocalRecordSim, WindowRecordEndsAsAnIndexedAvi)
{
    const int dev = addOnline("127.0.0.13");
    openAndShow(dev, 0);
    CMonitorHandle::Instance()->startWindowRecord(0, m_records.toLocal8Bit().constData());
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STARTED) == 1; }));
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_SCHEDULE_RECORD_STARTED), 1);
    // The path is taken while the recording runs, to be compared with the one in the row after the
    // stop.
    const QString file = growingFile(0);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.endsWith(QStringLiteral(".avi")));
    EXPECT_EQ(Kessa_Client_isRecording(0), 1);
    CMonitorHandle::Instance()->stopWindowRecord(0);
    // The stop does not hand back the finished file, so the test waits for its row before it looks
    // at the file.
    ASSERT_TRUE(eventually([&] { return rows(dev).size() == 1; }));
    const RecordFileEntry row = rows(dev).front();
    EXPECT_EQ(QString::fromLocal8Bit(row.FilePath), file);
    EXPECT_EQ(row.RecordType, LOCAL_RECORD_MANUAL);
    EXPECT_EQ(row.WndIndex, 0);
    EXPECT_LE(row.BeginTime, row.EndTime);
    // The row holds whole kilobytes, rounded down: a file of 1536500 bytes is entered as 1500. It
    // has to match the size on disk after the close, not one taken while the file still grew.
    EXPECT_EQ(row.FileSize, int(QFileInfo(file).size() / 1024));
    EXPECT_GT(videoPacketsOf(file), 10);
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STOPPED), 1);
}

TEST_F(LocalRecordSim, DeviceLossAndShutdownCloseAndIndexTheFiles)
{
    const int lost = addOnline("127.0.0.13");
    const int kept = addOnline("127.0.0.14");
    openAndShow(lost, 0);
    Kessa_Client_CreatePlayWindow(0, 1, 0);
    Kessa_Client_StartPreview(kept, 1, 0, 0, 0);
    CMonitorHandle::Instance()->startWindowRecord(0, m_records.toLocal8Bit().constData());
    // The count is not limited to a window. Waiting for the first start before asking for the
    // second makes the step from 1 to 2 belong to window 1.
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STARTED) == 1; }));
    ASSERT_TRUE(eventually([&] { return CMonitorHandle::Instance() && Kessa_Client_IsWindowPlaying(1) == 1; }));
    CMonitorHandle::Instance()->startWindowRecord(1, m_records.toLocal8Bit().constData());
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STARTED) == 2; }));
    const QString lostFile = growingFile(0);
    const QString keptFile = growingFile(1);

    devsim::Simulator& sim = devsim::Simulator::instance();
    // Only the first camera goes offline and no stop is called, so the row can come only from the
    // handling of the loss. The other recording runs on until the shutdown.
    ASSERT_TRUE(sim.setOnline(sim.findDevice(devsim::Family::Maker, "127.0.0.13", 34567), false));
    ASSERT_TRUE(eventually([&] { return rows(lost).size() == 1; })) << "the lost device's file is indexed";
    EXPECT_GT(videoPacketsOf(lostFile), 10);

    // The file is read right after this call, without waiting, so the shutdown has to have
    // finished it by the time it returns.
    uninit();
    EXPECT_GT(videoPacketsOf(keptFile), 10) << "shutdown finishes the file";
}

TEST_F(LocalRecordSim, ExportsRefuseBadArguments)
{
    struct Case { const char* what; std::function<int()> call; int expected; };
    // Window 256 is the first above the range, and alarm kinds 0 and 3 lie just outside the
    // accepted 1 and 2. An accepted call returns 1 even with nothing to stop, and isRecording
    // answers 0, not -1, for a window that does not exist.
    const std::vector<Case> cases = {
        {"manual window over 255", [] { return Kessa_Client_StartManualRecord(256, 0, nullptr); }, -1},
        {"manual stop", [] { return Kessa_Client_StopManualRecord(-1); }, 1},
        {"is recording without record", [] { return Kessa_Client_isRecording(-1); }, 0},
        {"is recording idle window", [] { return Kessa_Client_isRecording(3); }, 0},
        {"alarm kind 0", [] { return Kessa_Client_StartAlarmRecord(1, 0, 0, 0, 0); }, -1},
        {"alarm kind 3", [] { return Kessa_Client_StopAlarmRecord(1, 0, 3, 0, 0); }, -1},
        {"alarm kind 1", [] { return Kessa_Client_StartAlarmRecord(1, 0, 1, 0, 0); }, 1},
        {"motion end", [] { return Kessa_Client_StopAlarmRecord(1, 0, 2, 0, 0); }, 1},
        {"stop all", [] { return Kessa_Client_StopAllRecord(); }, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
}

TEST_F(LocalRecordSim, ManualRecordOfAPlayingWindowIsIndexed)
{
    const int dev = addOnline("127.0.0.13");
    openAndShow(dev, 0);
    ASSERT_EQ(Kessa_Client_StartManualRecord(0, 0, m_records.toLocal8Bit().constData()), 1);
    // A return of 1 means only that the start was accepted. The second start below is refused
    // because the window records already, so the test must first see that state.
    ASSERT_TRUE(eventually([&] { return CMessageBroker::Instance()->getWindow(0)->manualRecording() == 1; }));
    EXPECT_EQ(Kessa_Client_StartManualRecord(0, 0, nullptr), -1) << "records already";
    const QString file = growingFile(0);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_EQ(Kessa_Client_StopManualRecord(0), 1);
    ASSERT_TRUE(eventually([&] { return rows(dev).size() == 1; }));
    EXPECT_EQ(rows(dev).front().RecordType, LOCAL_RECORD_MANUAL);
}

TEST_F(LocalRecordSim, DiskThreadPublishesTheFolderAndAFullDiskStopsEveryRecording)
{
    CRecordSettingManager* settings = CRecordSettingManager::Instance();
    const QString expected = m_dir.path() + QStringLiteral("/Records");
    // The lock is taken anew for each poll, not held across the wait, so that another thread can
    // change the folder in between.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(settings->lock());
        return settings->recordFolder == expected && settings->folderReady.load();
    })) << "the disk with room is chosen after login";

    const int dev = addOnline("127.0.0.13");
    openAndShow(dev, 0);
    CMonitorHandle::Instance()->startWindowRecord(0, m_records.toLocal8Bit().constData());
    ASSERT_EQ(Kessa_Client_StartManualRecord(0, 0, (m_records + QStringLiteral("/manual")).toLocal8Bit().constData()), 1);
    // The stream file's start and the manual file's.
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STARTED) == 2; }));
    ASSERT_TRUE(eventually([&] { return CMessageBroker::Instance()->getWindow(0)->manualRecording() == 1; }));
    growingFile(0);
    growingFile(0, QStringLiteral("/manual"));

    // No margin above the reserve: both recordings end and are indexed.
    setDiskSpaceProvider([](const std::string&) { return int64_t(5000); });
    // Nobody calls stop here: the low figure from the provider has to end both recordings, one row
    // each.
    ASSERT_TRUE(eventually([&] { return rows(dev).size() == 2; })) << "stream and manual files indexed";
    EXPECT_EQ(Kessa_Client_isRecording(0), 0);
    EXPECT_TRUE(eventually([&] { return !settings->folderReady.load(); }));
    std::lock_guard<std::mutex> lock(settings->lock());
    EXPECT_TRUE(settings->recordFolder.isEmpty());
}

// A manual recording as a C host meets it: its start and stop arrive as
// (3,3) and (3,4) for the window, the window reads as recording meanwhile,
// a start without a folder goes to the record folder under the operator's
// data folder, and each family's file is named by what it holds and decodes
// from its first frame.
TEST_F(LocalRecordSim, ManualRecordIsReportedAndItsFileDecodesFromTheStart)
{
    const QString data = m_dir.path() + QStringLiteral("/data/users/admin/records");
    struct Case { const char* what; const char* address; int port; int vendor; bool folder; const char* suffix; };
    const Case cases[] = {
        {"maker camera, folder given", "127.0.0.13", 34567, 0, true, ".avi"},
        {"maker camera, no folder", "127.0.0.14", 34567, 0, false, ".avi"},
        {"dhnetsdk camera", "127.0.0.17", 37777, KESSA_VENDOR_DHNET, true, ".h264"},
    };
    int window = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int dev = onlineInWindow(c.address, c.port, c.vendor, window);
        // Matches device, window and result together, so that an event left from an earlier case
        // cannot satisfy a later one.
        auto reported = [&](int kind, intptr_t result) {
            for (const roadtest::Event& e : sink.events())
                if (e.type == KESSA_CLIENT_EVENT_MEDIA && e.kind == kind && e.v[0] == dev && e.v[2] == window &&
                    e.v[3] == result)
                    return true;
            return false;
        };
        const QString root = c.folder ? m_records + QStringLiteral("/manual") : data;
        ASSERT_EQ(Kessa_Client_StartManualRecord(window, 0, c.folder ? root.toLocal8Bit().constData() : nullptr), 1);
        ASSERT_TRUE(eventually([&] { return reported(KESSA_MEDIA_RECORD_STARTED, 1); })) << "(3,3) for the start";
        EXPECT_EQ(Kessa_Client_isRecording(window), 1);
        // Folders are numbered from 1: window 0 records into "/1" below the root, window 2 into
        // "/3".
        const QString folder = root + QStringLiteral("/%1").arg(window + 1);
        ASSERT_TRUE(eventually([&] {
            const QFileInfoList f = QDir(folder).entryInfoList(QDir::Files);
            // Waits for more than 204800 bytes, so that the file holds enough frames for the
            // packet check after the stop.
            return f.size() == 1 && f[0].size() > 200 * 1024;
        })) << folder.toStdString();
        ASSERT_EQ(Kessa_Client_StopManualRecord(window), 1);
        ASSERT_TRUE(eventually([&] { return reported(KESSA_MEDIA_RECORD_STOPPED, 1); })) << "(3,4) for the stop";
        EXPECT_EQ(Kessa_Client_isRecording(window), 0);
        ASSERT_TRUE(eventually([&] { return rows(dev).size() == 1; }));
        const QString file = QString::fromLocal8Bit(rows(dev).front().FilePath);
        EXPECT_TRUE(file.startsWith(folder + QStringLiteral("/"))) << file.toStdString();
        EXPECT_TRUE(file.endsWith(QLatin1String(c.suffix))) << file.toStdString();
        const Decoded d = decodeFile(file);
        EXPECT_GT(d.packets, 10);
        // With 40 packets there must be 40 pictures. A file begun between key frames would fall
        // short, since its first packets refer to pictures it lacks. The check above keeps 0 equal
        // to 0 from passing.
        EXPECT_EQ(d.pictures, d.packets) << "every frame decodes, the first one too";
        ++window;
    }

    // No folder at all (a host that emptied it): refused with its event, nothing written.
    CDataCenter::Instance()->setRecordPath(QString());
    sink.clear();
    // Still returns 1: the refusal comes later, as a start event whose result is 0.
    ASSERT_EQ(Kessa_Client_StartManualRecord(0, 0, nullptr), 1);
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STARTED) == 1; }));
    for (const roadtest::Event& e : sink.events()) {
        if (e.type == KESSA_CLIENT_EVENT_MEDIA && e.kind == KESSA_MEDIA_RECORD_STARTED) {
            EXPECT_EQ(e.v[3], 0) << "the refused start";
        }
    }
    EXPECT_EQ(Kessa_Client_isRecording(0), 0);
    EXPECT_EQ(CMessageBroker::Instance()->getWindow(0)->manualRecording(), 0);
    // With an empty root, the folder of window 0 would come out as "/1", at the top of the file
    // system.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/1")));
}
