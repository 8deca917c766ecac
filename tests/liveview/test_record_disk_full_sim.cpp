// A disk that fills mid-recording, through the real core and the device
// simulator: a file-size limit in a child process stands in for the full
// disk. The write failure ends the file playable, the record thread raises
// (3,4) with result -1 and the file is indexed and reads back with every
// complete frame. The child is forked before any thread of the core exists.
#include "../players/VideoPackets.h"
#include "RoadTestSupport.h"

#include "DevSim.h"
#include "KessaClient.h"
#include "api/CDataCenter.h"
#include "api/CMonitorHandle.h"
#include "engine/CLoginDeviceMdl.h"
#include "engine/DiskSpace.h"
#include "store/CCoreSettings.h"
#include "store/CRecordSettingManager.h"
#include "store/CStorageManager.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

using namespace kessa;

namespace {

// Runs one recording in a forked child whose writes fail past a size limit, then judges the
// leftover file from the parent. The child brings the client up, records one window, waits for the
// failed stop and the index row, and answers through its exit code. The parent waits for that exit
// before it opens the file, then compares the frame count in the header with the packets that can
// be read. The limit is 1500 * 1024 = 1,536,000 bytes and holds for each file the child writes.
constexpr rlim_t kFileLimit = 1500 * 1024;

// Polls every 5 ms. The condition is tested before the deadline, so it runs at least once and a
// late success still counts.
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

int videoPackets(const QString& path)
{
    return kessa_test::videoPacketsOf(path.toLocal8Bit().toStdString());
}

// The declared frame count of an AVI's main header.
int declaredFrames(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The count sits at byte 48: 12 bytes of RIFF header, 12 of the hdrl list header, 8 of the
    // avih chunk header, then four 32-bit fields. Its 4 bytes end at 52, hence the minimum size.
    const QByteArray head = f.read(64);
    if (head.size() < 52 || !head.startsWith("RIFF"))
        return -1;
    uint32_t frames = 0;
    std::memcpy(&frames, head.constData() + 48, 4);
    return int(frames);
}

// The child's steps; each failure exits with its own code.
int recordUntilTheDiskIsFull(const QString& app)
{
    CCoreSettings::setApplicationFolder(app);
    LoginTiming timing;
    timing.reloginPauseMs = 20;
    timing.reloginPingMs = 200;
    CLoginDeviceMdl::setTiming(timing);
    devsim::Simulator::instance().reset(true);
    devsim::Simulator::instance().setConnectTimeoutMs(100);
    // The reported free space stays constant while the file grows, so the recording ends through
    // the failing write and not through a falling free-space figure.
    setDiskSpaceProvider([](const std::string&) { return int64_t(100000); });
    roadtest::EventSink sink;
    Kessa_Client_Init(0, &roadtest::EventSink::callback, &sink, 0);
    if (Kessa_Client_UserLogin("admin", "qelto", 0, nullptr) != 1)
        return 10;
    // The loader has to finish before the record disks are replaced below.
    if (!CDataCenter::Instance()->waitForLoader(30000))
        return 11;
    {
        CRecordSettingManager* settings = CRecordSettingManager::Instance();
        std::lock_guard<std::mutex> lock(settings->lock());
        settings->recordDisks = {app.toStdString()};
    }
    const int dev = Kessa_Client_AddDeviceByIP("127.0.0.13", 34567, "admin", "admin", 0, nullptr, 0);
    if (dev <= 0 || !eventually([&] { return CDataCenter::Instance()->getDeviceStatus(dev) == 2; }))
        return 12;
    Kessa_Client_CreatePlayWindow(0, 0, 0);
    Kessa_Client_StartPreview(dev, 0, 0, 0, 0);
    if (!eventually([] { return Kessa_Client_IsWindowPlaying(0) == 1; }))
        return 13;
    const QString records = app + QStringLiteral("/Records");
    CMonitorHandle::Instance()->startWindowRecord(0, records.toLocal8Bit().constData());
    // Looks through all events so far, so a stop raised between two polls is not missed. v[3]
    // carries the result.
    auto failedStop = [&] {
        for (const roadtest::Event& e : sink.events())
            if (e.type == KESSA_CLIENT_EVENT_MEDIA && e.kind == KESSA_MEDIA_RECORD_STOPPED && e.v[3] == -1)
                return true;
        return false;
    };
    if (!eventually(failedStop))
        return 14;
    QList<RecordFileEntry> rows;
    // The row may come after the stop event, so the index is polled too. Clearing first keeps rows
    // of an earlier poll out of the count.
    if (!eventually([&] {
            rows.clear();
            CStorageManager::Instance()->queryRecordFiles(dev, 0, 0, INT32_MAX, &rows, 0);
            return rows.size() == 1;
        }))
        return 15;
    Kessa_Client_UnInit();
    return 0;
}

} // namespace

TEST(RecordDiskFullSim, WriteFailureEndsAnIndexedPlayableFileWithAFailedStop)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Past the limit the default action of SIGXFSZ would kill the child; ignored, the write
    // returns an error instead. _exit skips the destructors of this frame, so the child does not
    // remove the directory the parent still needs.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{kFileLimit, kFileLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(recordUntilTheDiskIsFull(dir.path()));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if a signal ended the child, in which case there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child's step that failed";

    // Window 0 records into folder 1.
    const QFileInfoList files = QDir(dir.path() + QStringLiteral("/Records/1")).entryInfoList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = files.front().absoluteFilePath();
    EXPECT_LE(files.front().size(), qint64(kFileLimit));
    EXPECT_GT(files.front().size(), qint64(kFileLimit) / 2) << "it recorded until the limit";
    const int frames = declaredFrames(file);
    // Also fails on the -1 of an unreadable header, which could otherwise match a failed packet
    // count.
    EXPECT_GT(frames, 10);
    EXPECT_EQ(videoPackets(file), frames) << "every complete frame reads back";
}
