// Local recordings through the real core and the device simulator: a window
// schedule recording of a maker camera ends as an AVI that libavformat reads,
// indexed in storage.db; a lost device and the shutdown close files properly.
#include "RoadTestSupport.h"

#include "DevSim.h"
#include "KessaClient.h"
#include "api/CMessageBroker.h"
#include "api/CMonitorHandle.h"
#include "api/CPlayWindowInfo.h"
#include "engine/CLoginDeviceMdl.h"
#include "engine/DiskSpace.h"
#include "store/CDeviceInfoManager.h"
#include "store/CCoreSettings.h"
#include "store/CRecordSettingManager.h"
#include "store/CStorageManager.h"
#include "store/CUserInfoManager.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace kessa;

namespace {

bool eventually(const std::function<bool()>& condition, int seconds = 60)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int videoPacketsOf(const QString& path)
{
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.toLocal8Bit().constData(), nullptr, nullptr) != 0)
        return -1;
    avformat_find_stream_info(fmt, nullptr);
    int packets = 0;
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(fmt, pkt) >= 0) {
        if (fmt->streams[pkt->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            ++packets;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return packets;
}

class LocalRecordSim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CCoreSettings::setApplicationFolder(m_dir.path());
        LoginTiming timing;
        timing.reloginPauseMs = 20;
        timing.reloginPingMs = 200;
        CLoginDeviceMdl::setTiming(timing);
        devsim::Simulator::instance().reset(true);
        devsim::Simulator::instance().setConnectTimeoutMs(100);
        setDiskSpaceProvider([](const std::string&) { return int64_t(100000); });
        Kessa_Client_Init(0, &roadtest::EventSink::callback, &sink, 0);
        ASSERT_EQ(Kessa_Client_UserLogin("admin", "qelto", 0, nullptr), 1);
        ASSERT_TRUE(sink.waitForEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED));
        m_records = m_dir.path() + QStringLiteral("/Records/RecordFiles");
        CRecordSettingManager* settings = CRecordSettingManager::Instance();
        std::lock_guard<std::mutex> lock(settings->lock());
        settings->recordDisks = {m_dir.path().toStdString()};
        settings->reserveSpace = 5000;
    }
    void TearDown() override
    {
        uninit();
        setDiskSpaceProvider({});
        devsim::Simulator::instance().reset(true);
        CLoginDeviceMdl::setTiming(LoginTiming{});
    }
    void uninit()
    {
        if (m_done)
            return;
        m_done = true;
        Kessa_Client_UnInit();
        CDeviceInfoManager::UnInstance();
        CUserInfoManager::UnInstance();
    }
    int count(int type, int kind)
    {
        int n = 0;
        for (const roadtest::Event& e : sink.events())
            n += e.type == type && e.kind == kind;
        return n;
    }
    int addOnline(const char* address)
    {
        const int id = Kessa_Client_AddDeviceByIP(address, 34567, "admin", "admin", 0, nullptr, 0);
        EXPECT_GT(id, 0) << address;
        EXPECT_TRUE(eventually([&] {
            for (const roadtest::Event& e : sink.events())
                if (e.type == KESSA_CLIENT_EVENT_DEVICE && e.kind == KESSA_DEVICE_ONLINE && e.v[0] == id && e.v[2] == 1)
                    return true;
            return false;
        })) << address;
        return id;
    }
    void openAndShow(int device, int window)
    {
        Kessa_Client_CreatePlayWindow(0, window, 0);
        Kessa_Client_StartPreview(device, window, 0, 0, 0);
        ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN) > 0; }));
    }
    // The single recording file of the window's folder once it holds a few key frames.
    QString growingFile(int window, const QString& sub = QString())
    {
        QString found;
        EXPECT_TRUE(eventually([&] {
            const QDir dir(m_records + sub + QStringLiteral("/%1").arg(window + 1));
            const QFileInfoList files = dir.entryInfoList(QDir::Files);
            if (files.size() != 1 || files[0].size() < 200 * 1024)
                return false;
            found = files[0].absoluteFilePath();
            return true;
        })) << "no recording grows";
        return found;
    }
    QList<RecordFileEntry> rows(int device)
    {
        QList<RecordFileEntry> out;
        CStorageManager::Instance()->queryRecordFiles(device, 0, 0, INT32_MAX, &out, 0);
        return out;
    }

    QTemporaryDir m_dir;
    QString m_records;
    roadtest::EventSink sink;
    bool m_done = false;
};

} // namespace

TEST_F(LocalRecordSim, WindowRecordEndsAsAnIndexedAvi)
{
    const int dev = addOnline("127.0.0.13");
    openAndShow(dev, 0);
    CMonitorHandle::Instance()->startWindowRecord(0, m_records.toLocal8Bit().constData());
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STARTED) == 1; }));
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_SCHEDULE_RECORD_STARTED), 1);
    const QString file = growingFile(0);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.endsWith(QStringLiteral(".avi")));
    EXPECT_EQ(Kessa_Client_isRecording(0), 1);
    CMonitorHandle::Instance()->stopWindowRecord(0);
    ASSERT_TRUE(eventually([&] { return rows(dev).size() == 1; }));
    const RecordFileEntry row = rows(dev).front();
    EXPECT_EQ(QString::fromLocal8Bit(row.FilePath), file);
    EXPECT_EQ(row.RecordType, LOCAL_RECORD_MANUAL);
    EXPECT_EQ(row.WndIndex, 0);
    EXPECT_LE(row.BeginTime, row.EndTime);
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
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STARTED) == 1; }));
    ASSERT_TRUE(eventually([&] { return CMonitorHandle::Instance() && Kessa_Client_IsWindowPlaying(1) == 1; }));
    CMonitorHandle::Instance()->startWindowRecord(1, m_records.toLocal8Bit().constData());
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STARTED) == 2; }));
    const QString lostFile = growingFile(0);
    const QString keptFile = growingFile(1);

    devsim::Simulator& sim = devsim::Simulator::instance();
    ASSERT_TRUE(sim.setOnline(sim.findDevice(devsim::Family::Maker, "127.0.0.13", 34567), false));
    ASSERT_TRUE(eventually([&] { return rows(lost).size() == 1; })) << "the lost device's file is indexed";
    EXPECT_GT(videoPacketsOf(lostFile), 10);

    uninit();
    EXPECT_GT(videoPacketsOf(keptFile), 10) << "shutdown finishes the file";
}

TEST_F(LocalRecordSim, ExportsRefuseBadArguments)
{
    struct Case { const char* what; std::function<int()> call; int expected; };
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
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(settings->lock());
        return settings->recordFolder == expected && settings->folderReady.load();
    })) << "the disk with room is chosen after login";

    const int dev = addOnline("127.0.0.13");
    openAndShow(dev, 0);
    CMonitorHandle::Instance()->startWindowRecord(0, m_records.toLocal8Bit().constData());
    ASSERT_EQ(Kessa_Client_StartManualRecord(0, 0, (m_records + QStringLiteral("/manual")).toLocal8Bit().constData()), 1);
    ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STARTED) == 1; }));
    ASSERT_TRUE(eventually([&] { return CMessageBroker::Instance()->getWindow(0)->manualRecording() == 1; }));
    growingFile(0);
    growingFile(0, QStringLiteral("/manual"));

    // No margin above the reserve: both recordings end and are indexed.
    setDiskSpaceProvider([](const std::string&) { return int64_t(5000); });
    ASSERT_TRUE(eventually([&] { return rows(dev).size() == 2; })) << "stream and manual files indexed";
    EXPECT_EQ(Kessa_Client_isRecording(0), 0);
    EXPECT_TRUE(eventually([&] { return !settings->folderReady.load(); }));
    std::lock_guard<std::mutex> lock(settings->lock());
    EXPECT_TRUE(settings->recordFolder.isEmpty());
}
