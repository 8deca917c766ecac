// Record search, remote playback and downloads through the real core, the
// maker's-protocol and dhnetsdk connections and the device simulator.
#include "PlaybackSimEnv.h"

#include "api/CDataCenter.h"
#include "store/CStorageManager.h"
#include "api/CMessageBroker.h"
#include "engine/CLogicMdl.h"
#include "engine/CPlayBackMdl.h"

#include <QDir>
#include <QFileInfo>

extern "C" {
#include <libavformat/avformat.h>
}

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <future>
#include <memory>
#include <set>

using namespace playbacktest;

namespace {

devsim::DeviceProfile recorder(const char* name, const char* address, int fileSeconds, int days = 1)
{
    devsim::DeviceProfile s;
    s.name = name;
    s.address = address;
    s.analog = 2;
    s.recordDays = days;
    s.recordFileSeconds = fileSeconds;
    return s;
}

int recordTypeOfName(const std::string& name)
{
    if (name.find("[M]") != std::string::npos)
        return 2;
    if (name.find("[H]") != std::string::npos)
        return 4;
    if (name.find("[A]") != std::string::npos)
        return 1;
    return 3;
}

bool failure(const Event& e) { return e.v[3] == 0 && e.v[2] < 0; }

// The pages the searches asked for a channel: Ardeva_FindFile's second argument.
int findCalls(int channel)
{
    int n = 0;
    for (const devsim::JournalEntry& j : devsim::Simulator::instance().journal()) {
        const size_t comma = j.args.find(", ");
        n += j.function == "Ardeva_FindFile" && comma != std::string::npos &&
             std::atoi(j.args.c_str() + comma + 2) == channel;
    }
    return n;
}

// What the record events brought for a channel: its files' names in order,
// and its "none" answers.
struct Found {
    std::vector<std::string> names;
    int failures = 0;
};
Found found(const std::vector<Event>& events, int channel)
{
    Found out;
    for (const Event& e : events) {
        if (e.v[3] != 0 && e.record.Channel == channel)
            out.names.emplace_back(e.record.FilePath);
        else if (e.v[3] == 0 && e.v[1] == channel)
            ++out.failures;
    }
    return out;
}

} // namespace

// A search over the device's last files: the pages stop at the first one
// that is not full, or at a full one that reaches the end of the asked span
// (a search of a day that the device fills with one page); a full last page
// short of the span's end costs one more, empty or repeating, ask. Every
// file arrives once and in order, and only a search without files reports
// "none". Both kinds of device: one that repeats the file ending where a
// page begins, one that does not.
TEST_F(PlaybackSim, SearchPagesStopAtTheDevicesLastFile)
{
    enum SpanEnd { PastTheLastFile, InsideTheLastFile };
    const struct {
        int files;
        bool repeats;
        SpanEnd end;
        int pages;
    } table[] = {
        {0, false, PastTheLastFile, 1},    {1, false, PastTheLastFile, 1},    {63, false, PastTheLastFile, 1},
        {64, false, PastTheLastFile, 2},   {65, false, PastTheLastFile, 2},   {127, false, PastTheLastFile, 2},
        {128, false, PastTheLastFile, 3},  {129, false, PastTheLastFile, 3},
        {0, true, PastTheLastFile, 1},     {1, true, PastTheLastFile, 1},     {63, true, PastTheLastFile, 1},
        {64, true, PastTheLastFile, 2},    {65, true, PastTheLastFile, 2},    {127, true, PastTheLastFile, 3},
        {128, true, PastTheLastFile, 3},   {129, true, PastTheLastFile, 3},
        {1, false, InsideTheLastFile, 1},  {63, false, InsideTheLastFile, 1}, {64, false, InsideTheLastFile, 1},
        {65, false, InsideTheLastFile, 2}, {127, false, InsideTheLastFile, 2}, {128, false, InsideTheLastFile, 2},
        {129, false, InsideTheLastFile, 3},
        {64, true, InsideTheLastFile, 1},  {65, true, InsideTheLastFile, 2},  {127, true, InsideTheLastFile, 2},
        {128, true, InsideTheLastFile, 3},
    };
    devsim::Simulator& sim = devsim::Simulator::instance();
    const int64_t now = int64_t(std::time(nullptr));
    struct Recorder {
        int id = 0;
        std::vector<devsim::RecordFile> files;  // channel 1, from yesterday to now
    } recorders[2];
    for (int r = 0; r < 2; ++r) {
        devsim::DeviceProfile profile = recorder(r ? "Repeats" : "Plain", r ? "127.0.6.21" : "127.0.6.20", 600);
        profile.searchRepeatsBoundary = r == 1;
        recorders[r].id = addDevice(profile);
        Kessa_DeviceInfo d;
        ASSERT_EQ(Kessa_Client_GetDeviceInfo(recorders[r].id, &d), 1);
        devsim::Err e;
        recorders[r].files = sim.findFiles(d.LoginHandle, 1, 0, dayStart(-1), now + 86400, 100000, &e);
        ASSERT_GE(recorders[r].files.size(), 144u);
    }
    for (const auto& row : table) {
        const std::string name = std::to_string(row.files) + (row.repeats ? " files, repeating device" : " files") +
                                 (row.end == InsideTheLastFile ? ", the span ends inside the last" : "");
        const Recorder& rec = recorders[row.repeats ? 1 : 0];
        const size_t total = rec.files.size();
        // Within the first file: a repeating device would also bring the one ending at its begin.
        const int64_t begin = row.files ? rec.files[total - size_t(row.files)].begin + 1 : rec.files.back().end + 1;
        clear();
        sim.clearJournal();
        const int64_t end = row.end == InsideTheLastFile ? rec.files.back().end - 1 : now + 3600;
        ASSERT_EQ(Kessa_Client_QueryDeviceRecord(rec.id, 1, int(begin), int(end), 0, 0), 0) << name;
        ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND, std::max(row.files, 1))) << name;
        // A search of another channel after it: its answer comes after any
        // further page the first one would have asked for.
        ASSERT_EQ(Kessa_Client_QueryDeviceRecord(rec.id, 0, int(rec.files.back().end + 1), int(now + 3600), 0, 0), 0);
        ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND, 1,
                               [](const Event& e) { return e.v[3] == 0 && e.v[1] == 0 && e.v[2] == -1; }))
            << name;
        EXPECT_EQ(findCalls(1), row.pages) << name;
        const auto [names, failures] = found(events(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND), 1);
        EXPECT_EQ(failures, row.files ? 0 : 1) << name << ": \"none\" only for a search without files";
        ASSERT_EQ(names.size(), size_t(row.files)) << name;
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(names[i], rec.files[total - size_t(row.files) + i].name) << name << ", file " << i;
    }
}

// A recorder whose search answers from the channel's first file whatever
// begin is asked: a search stops at the full page that does not advance
// (the same page again, or one whose last file ends before the asked
// begin), with the files it got, each once, and asks no page more.
struct UnpagedSearch {
    const char* label;
    bool fromBeforeTheFirstFile;   // else from inside the 101st file
    int pages;                     // pages the search asks for
};

void PrintTo(const UnpagedSearch& row, std::ostream* out) { *out << row.label; }

class SearchThatDoesNotAdvance : public PlaybackSim, public ::testing::WithParamInterface<UnpagedSearch>
{
};

TEST_P(SearchThatDoesNotAdvance, StopsThereWithTheFilesItGot)
{
    const UnpagedSearch& row = GetParam();
    devsim::DeviceProfile profile = recorder("Unpaged", "127.0.6.22", 600, 2);
    profile.searchIgnoresBegin = true;
    const int dev = addDevice(profile);
    devsim::Simulator& sim = devsim::Simulator::instance();
    // However the test ends, the device goes away before the core stops: a
    // search that ran on would hold the core's stop (its next ask fails
    // once the device is gone, and it ends).
    struct Away {
        int id;
        ~Away() { devsim::Simulator::instance().setOnline(id, false); }
    } away{sim.findDevice(devsim::Family::Maker, "127.0.6.22", 34567)};
    ASSERT_GT(away.id, 0);
    Kessa_DeviceInfo d;
    ASSERT_EQ(Kessa_Client_GetDeviceInfo(dev, &d), 1);
    const int64_t now = int64_t(std::time(nullptr));
    devsim::Err e;
    const std::vector<devsim::RecordFile> files = sim.findFiles(d.LoginHandle, 1, 0, 0, now + 86400, 100000, &e);
    ASSERT_GE(files.size(), 128u);
    const std::vector<devsim::RecordFile> other = sim.findFiles(d.LoginHandle, 0, 0, 0, now + 86400, 1, &e);
    ASSERT_EQ(other.size(), 1u);
    // The page the device answers every time: its first 64 files.
    const std::vector<devsim::RecordFile> page(files.begin(), files.begin() + 64);
    const int64_t begin = row.fromBeforeTheFirstFile ? files.front().begin - 3600 : files[100].begin + 1;
    clear();
    sim.clearJournal();
    ASSERT_EQ(Kessa_Client_QueryDeviceRecord(dev, 1, int(begin), int(now + 3600), 0, 0), 0);
    ASSERT_TRUE(waitFor([&] { return findCalls(1) >= row.pages; }, 30)) << findCalls(1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND, 64, {}, 30));
    // A search of another channel before any file: its "none" comes after
    // what the first search reports.
    const int64_t before = std::min(files.front().begin, other.front().begin) - 3600;
    ASSERT_EQ(Kessa_Client_QueryDeviceRecord(dev, 0, int(before - 3600), int(before), 0, 0), 0);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND, 1,
                           [](const Event& ev) { return ev.v[3] == 0 && ev.v[1] == 0 && ev.v[2] == -1; }, 30));
    const auto [names, failures] = found(events(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND), 1);
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(names.size(), page.size()) << "each file of the page once";
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], page[i].name) << "file " << i;
    // The core's stop waits for the search's thread: the journal is whole
    // after it (a search that ran on asks once more, in vain, with the
    // device gone).
    ASSERT_TRUE(sim.setOnline(away.id, false));
    Kessa_Client_UnInit();
    EXPECT_EQ(findCalls(1), row.pages);
}

INSTANTIATE_TEST_SUITE_P(
    PlaybackSim, SearchThatDoesNotAdvance,
    ::testing::Values(UnpagedSearch{"SamePageAgain", true, 2}, UnpagedSearch{"PageEndsBeforeTheBegin", false, 1}),
    [](const ::testing::TestParamInfo<UnpagedSearch>& info) { return std::string(info.param.label); });

// A day of ten-minute files on channel 1: each of the 144 arrives once, in
// order, over pages of 64, with its fields filled.
TEST_F(PlaybackSim, SearchDeliversEveryFileOfTheDayOnceInOrder)
{
    const int dev = addDevice(recorder("Ten minutes", "127.0.6.1", 600));
    const std::vector<Kessa_RecordInfo> files = search(dev, 1, -1, 144);
    ASSERT_EQ(files.size(), 144u);
    std::set<std::string> names;
    for (size_t i = 0; i < files.size(); ++i) {
        const Kessa_RecordInfo& r = files[i];
        EXPECT_EQ(r.DeviceID, dev);
        EXPECT_EQ(r.Channel, 1);
        EXPECT_EQ(r.Source, 1);
        EXPECT_EQ(r.WndIndex, 0);
        EXPECT_EQ(r.BeginTime, dayStart(-1) + int64_t(i) * 600) << i;
        EXPECT_EQ(r.EndTime, r.BeginTime + 600) << i;
        EXPECT_EQ(r.RecordType, recordTypeOfName(r.FilePath)) << r.FilePath;
        EXPECT_GT(r.FileSize, 0);
        names.insert(r.FilePath);
    }
    EXPECT_EQ(names.size(), 144u) << "no file twice";
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND, failure), 0);
}

// An empty day, an unknown and an offline device each give one failure -1.
TEST_F(PlaybackSim, FailedSearchesRaiseOneFailureEach)
{
    const int dev = addDevice(recorder("Failing", "127.0.6.2", 3600));
    EXPECT_EQ(Kessa_Client_QueryDeviceRecord(dev, 0, dayStart(1), dayStart(2) - 1, 0, 0), 0);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND, 1));
    EXPECT_EQ(Kessa_Client_QueryDeviceRecord(9999, 0, dayStart(-1), dayStart(0), 0, 0), 0);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND, 2));

    devsim::Simulator& sim = devsim::Simulator::instance();
    ASSERT_TRUE(sim.setOnline(sim.findDevice(devsim::Family::Maker, "127.0.6.2", 34567), false));
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_OFFLINE, 1));
    ASSERT_TRUE(waitFor([&] {
        Kessa_DeviceInfo d;
        return Kessa_Client_GetDeviceInfo(dev, &d) == 1 && d.LoginHandle <= 0;
    }));
    EXPECT_EQ(Kessa_Client_QueryDeviceRecord(dev, 0, dayStart(-1), dayStart(0), 0, 0), 0);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND, 3));
    const std::vector<Event> all = events(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND);
    ASSERT_EQ(all.size(), 3u);
    const int devices[] = {dev, 9999, dev};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].v[0], devices[i]) << i;
        EXPECT_EQ(all[i].v[2], -1) << i;
        EXPECT_EQ(all[i].v[3], 0) << i << ": no payload with a failure";
    }
}

TEST_F(PlaybackSim, DhnetsdkDeviceSearchesADay)
{
    const int dev = addDevice("127.0.0.17", 37777, KESSA_VENDOR_DHNET);
    const std::vector<Kessa_RecordInfo> files = search(dev, 0, -1, 24);
    ASSERT_EQ(files.size(), 24u);
    EXPECT_EQ(files[0].BeginTime, dayStart(-1));
    EXPECT_EQ(files[23].EndTime, dayStart(0));
    EXPECT_EQ(std::string(files[0].FilePath).rfind("/idea0/", 0), 0u);
}

// Families that cannot search (ONVIF calls back with -25, HCNetSDK only
// refuses): each search gives exactly one failure carrying -25.
TEST_F(PlaybackSim, FamiliesWithoutSearchRaiseOneNotSupportedFailure)
{
    struct Case {
        const char* address;
        int port, vendor;
        const char* makerAddress;
    };
    const Case cases[] = {{"127.0.0.15", 80, KESSA_VENDOR_ONVIF, "127.0.6.20"},
                          {"127.0.0.16", 8000, KESSA_VENDOR_HCNET, "127.0.6.21"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        clear();
        const int dev = addDevice(c.address, c.port, c.vendor);
        EXPECT_EQ(Kessa_Client_QueryDeviceRecord(dev, 0, dayStart(-1), dayStart(0) - 1, 0, 0), 0);
        ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND, 1));
        // A search of a family that can (the maker's) answers after any late
        // second notice of the first, which would then be in the log.
        const int maker = addDevice(recorder("After", c.makerAddress, 3600));
        ASSERT_EQ(search(maker, 0, -1, 24).size(), 24u);
        const std::vector<Event> all = events(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND);
        ASSERT_EQ(count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND, failure), 1);
        EXPECT_EQ(all[0].v[0], dev);
        EXPECT_EQ(all[0].v[2], -25);
        EXPECT_EQ(all[0].v[3], 0) << "no payload with a failure";
    }
}

namespace {

// A record of the channel's span that no search returned: the device plays
// any span of its recordings.
Kessa_RecordInfo spanRecord(int device, int channel, int64_t begin, int64_t end, const char* name)
{
    Kessa_RecordInfo r;
    std::memset(&r, 0, sizeof r);
    r.DeviceID = device;
    r.Channel = channel;
    r.Source = 1;
    r.RecordType = 3;
    r.FileSize = int32_t((end - begin) * 64);
    std::snprintf(r.FilePath, sizeof r.FilePath, "%s", name);
    r.BeginTime = begin;
    r.EndTime = end;
    return r;
}

} // namespace

// By file: opened (3,8) and started (3,15); a report every second; pause
// raises (3,14) and holds the reports; seek lands near its position; five
// faster steps give three (3,16); stop raises (3,9) and (3,15) value 1.
TEST_F(PlaybackSim, RemotePlaybackByFileWithItsControls)
{
    const int dev = addDevice(recorder("Player", "127.0.6.3", 600));
    const std::vector<Kessa_RecordInfo> files = search(dev, 0, -1, 144);
    ASSERT_EQ(files.size(), 144u);
    clear();
    EXPECT_EQ(Kessa_Client_PlaybackByFile(256, &files[0], 1, 0, 0, &PlaybackSim::onPosition, this), 1);
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_STOPPED, [&](const Event& e) {
                  return e.v[0] == dev && e.v[2] == 0 && e.v[4] == 256 && e.v[5] == 1;
              }),
              1)
        << "raised before the call returned";
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_OPENED, 1,
                           [&](const Event& e) { return e.v[0] == dev && e.v[1] == 0 && e.v[2] == 256; }));
    int state = 0;
    EXPECT_EQ(Kessa_Client_GetPlayStatus(256, &state), 1);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(Kessa_Client_GetPlaySpeed(256), KESSA_CLIENT_ERROR_WINDOW_NOT_PLAYING) << "device playback";

    auto played = [&] {
        std::vector<Position> p;
        for (const Position& x : positions(256))
            if (x.played > 0)
                p.push_back(x);
        return p;
    };
    ASSERT_TRUE(waitFor([&] { return played().size() >= 3; }));
    std::vector<Position> p = played();
    EXPECT_GE(p.back().played, files[0].BeginTime);
    EXPECT_LE(p.back().played, files[0].BeginTime + 10);
    EXPECT_GT(p.back().played, p.front().played) << "the picture's time runs";
    int width = 0, height = 0;
    EXPECT_EQ(Kessa_Client_GetVideoSize(256, &width, &height), 1);
    EXPECT_EQ(width, 704);
    EXPECT_EQ(height, 576);
    EXPECT_EQ(Kessa_Client_GetVideoSize(300, &width, &height), 0) << "no such playback window";

    // Pause holds the reported time.
    EXPECT_EQ(Kessa_Client_PasuePlayback(256), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_PAUSED, 1,
                           [&](const Event& e) { return e.v[2] == 1; }));
    EXPECT_EQ(Kessa_Client_GetPlaybackStatus(256), 2);
    const size_t atPause = played().size();
    ASSERT_TRUE(waitFor([&] { return played().size() >= atPause + 3; }));
    p = played();
    EXPECT_EQ(p[p.size() - 1].played, p[p.size() - 2].played) << "paused";
    EXPECT_EQ(Kessa_Client_PasuePlayback(256), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_PAUSED, 1,
                           [&](const Event& e) { return e.v[2] == 0; }));

    // Seek to the middle.
    EXPECT_EQ(Kessa_Client_SeekPlayback(256, 500), 1);
    EXPECT_EQ(Kessa_Client_SeekPlayback(256, 1001), 0);
    EXPECT_EQ(Kessa_Client_SeekPlayback(256, -1), 0);
    ASSERT_TRUE(waitFor([&] {
        const std::vector<Position> q = played();
        return !q.empty() && q.back().position >= 490 && q.back().position <= 530;
    })) << played().back().position;

    // Frame steps, then pause resumes from stepping.
    EXPECT_EQ(Kessa_Client_PlaybackNextFrame(256), 1);
    EXPECT_EQ(Kessa_Client_GetPlaybackStatus(256), 4);
    EXPECT_EQ(Kessa_Client_PlaybackPreFrame(256), 1);
    EXPECT_EQ(Kessa_Client_PasuePlayback(256), 1);
    EXPECT_EQ(Kessa_Client_GetPlaybackStatus(256), 1);

    // Faster: three steps, then refused.
    const int results[] = {1, 1, 1, 0, 0};
    for (int r : results)
        EXPECT_EQ(Kessa_Client_FastPlayback(256), r);
    const std::vector<Event> speeds = events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_SPEED);
    ASSERT_EQ(speeds.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(speeds[size_t(i)].v[2], 2048 << i);
        EXPECT_EQ(speeds[size_t(i)].v[5], 1) << "remote";
    }

    EXPECT_EQ(Kessa_Client_StopPlayback(256), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_CLOSED, 1,
                           [&](const Event& e) { return e.v[0] == dev && e.v[2] == 256; }));
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_STOPPED,
                    [&](const Event& e) { return e.v[2] == 1 && e.v[4] == 256 && e.v[5] == 1; }),
              1);
    EXPECT_EQ(Kessa_Client_GetPlayStatus(256, &state), KESSA_CLIENT_ERROR_WINDOW_NOT_PLAYING);
}

// Speed steps change the pace the viewer sees: the picture's time runs at
// about the asked multiple of the wall clock (whole seconds of picture time,
// so the bounds are wide; each excludes the neighbouring speeds).
TEST_F(PlaybackSim, RemotePlaybackRunsAtTheAskedSpeed)
{
    const int dev = addDevice(recorder("Paced", "127.0.6.5", 600));
    const std::vector<Kessa_RecordInfo> files = search(dev, 0, -1, 144);
    ASSERT_EQ(files.size(), 144u);
    clear();
    ASSERT_EQ(Kessa_Client_PlaybackByFile(256, &files[0], 1, 0, 0, &PlaybackSim::onPosition, this), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_OPENED, 1));

    using Clock = std::chrono::steady_clock;
    // Picture seconds per wall second over the reports of [from, from + wall].
    auto rate = [&](Clock::time_point from, int wallSeconds) {
        const Clock::time_point until = from + std::chrono::seconds(wallSeconds);
        EXPECT_TRUE(waitFor([&] {
            const std::vector<Position> p = positions(256);
            return !p.empty() && p.back().at >= until;
        }, wallSeconds + 30));
        const Position* first = nullptr;
        const Position* last = nullptr;
        const std::vector<Position> p = positions(256);
        for (const Position& x : p) {
            if (x.played <= 0 || x.at < from)
                continue;
            if (!first)
                first = &x;
            if (x.at <= until || !last)
                last = &x;
        }
        if (!first || !last || last->at <= first->at)
            return -1.0;
        return double(last->played - first->played)
               / std::chrono::duration<double>(last->at - first->at).count();
    };

    struct Case {
        int fasts, slows;   // steps asked from the speed before
        double speed, low, high;
        int wallSeconds;
    };
    const Case cases[] = {
        {0, 0, 1.0, 0.6, 1.5, 6},
        {1, 0, 2.0, 1.4, 2.8, 6},
        {1, 0, 4.0, 2.8, 5.5, 5},
        {0, 4, 0.25, 0.12, 0.45, 16},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.fasts; ++i)
            EXPECT_EQ(Kessa_Client_FastPlayback(256), 1);
        for (int i = 0; i < c.slows; ++i)
            EXPECT_EQ(Kessa_Client_SlowPlayback(256), 1);
        // Frames already on their way at the old pace are left behind.
        const Clock::time_point from = Clock::now() + std::chrono::seconds(2);
        const double r = rate(from, c.wallSeconds);
        EXPECT_GE(r, c.low) << "at " << c.speed << "x";
        EXPECT_LE(r, c.high) << "at " << c.speed << "x";
    }
    EXPECT_EQ(Kessa_Client_StopPlayback(256), 1);
}

// A start time inside the file: the reports begin there.
TEST_F(PlaybackSim, RemotePlaybackFromAChosenTime)
{
    const int dev = addDevice(recorder("From a time", "127.0.6.4", 600));
    const std::vector<Kessa_RecordInfo> files = search(dev, 0, -1, 144);
    ASSERT_EQ(files.size(), 144u);
    clear();
    const int64_t start = files[5].BeginTime + 300;
    EXPECT_EQ(Kessa_Client_PlaybackByFile(257, &files[5], 1, int(start), 0, &PlaybackSim::onPosition, this), 1);
    ASSERT_TRUE(waitFor([&] {
        for (const Position& x : positions(257))
            if (x.played > 0)
                return true;
        return false;
    }));
    for (const Position& x : positions(257)) {
        if (x.played <= 0)
            continue;
        EXPECT_GE(x.played, start);
        EXPECT_LE(x.played, start + 5);
        EXPECT_GE(x.position, 495);
        EXPECT_LE(x.position, 510);
        break;
    }
    Kessa_Client_StopPlayback(257);
}

// A list of three short spans plays one after the other, then reports -1;
// a second window on the playing channel is refused and stopped while the
// first plays on.
TEST_F(PlaybackSim, AListAdvancesFileByFileAndABusyChannelIsRefused)
{
    const int dev = addDevice(recorder("List", "127.0.6.5", 3600));
    const int64_t t = dayStart(-1) + 10 * 3600;
    const Kessa_RecordInfo list[3] = {spanRecord(dev, 0, t, t + 3, "first"), spanRecord(dev, 0, t + 3, t + 6, "second"),
                                      spanRecord(dev, 0, t + 6, t + 9, "third")};
    clear();
    ASSERT_EQ(Kessa_Client_PlaybackByFile(258, list, 3, 0, 0, &PlaybackSim::onPosition, this), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_OPENED, 1));

    // The same channel in another window: busy.
    ASSERT_EQ(Kessa_Client_PlaybackByFile(259, list, 1, 0, 0, &PlaybackSim::onPosition, this), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_STOPPED, 1,
                           [](const Event& e) { return e.v[2] == 1 && e.v[4] == 259; }));
    int state = 0;
    EXPECT_EQ(Kessa_Client_GetPlayStatus(259, &state), KESSA_CLIENT_ERROR_WINDOW_NOT_PLAYING);
    EXPECT_EQ(Kessa_Client_GetPlayStatus(258, &state), 1) << "the first window plays on";

    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_OPENED, 3,
                           [](const Event& e) { return e.v[2] == 258; }, 60));
    ASSERT_TRUE(waitFor([&] {
        const std::vector<Position> p = positions(258);
        return !p.empty() && p.back().position == -1;
    }));
    std::vector<int64_t> times;
    for (const Position& x : positions(258))
        if (x.played > 0)
            times.push_back(x.played);
    ASSERT_FALSE(times.empty());
    EXPECT_GE(times.back(), t + 6) << "the third span played";
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_OPENED, [](const Event& e) { return e.v[2] == 258; }),
              3);
    EXPECT_EQ(Kessa_Client_GetPlayStatus(258, &state), KESSA_CLIENT_ERROR_WINDOW_NOT_PLAYING);
}

// Downloads by file and by time: progress to 1000, the by-file download
// closes with (3,12) -2, and the files decode to the simulated seconds,
// already when the 1000 report arrives (the operator may open it then).
TEST_F(PlaybackSim, DownloadsByFileAndByTimeRunToTheEnd)
{
    devsim::Simulator::instance().setDownloadSeconds(4);
    static std::atomic<int> atFileEnd{-1}, atTimeEnd{-1};
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_beforeLog = [](const Event& e) {
            if (e.type != KESSA_CLIENT_EVENT_MEDIA || e.v[5] != 1000)
                return;
            if (e.kind == KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS)
                atFileEnd = decodedFrames(e.text5);
            else if (e.kind == KESSA_MEDIA_DOWNLOAD_TIME_PROGRESS)
                atTimeEnd = decodedFrames(e.text4);
        };
    }
    const int dev = addDevice(recorder("Downloads", "127.0.6.6", 600));
    const std::vector<Kessa_RecordInfo> files = search(dev, 0, -1, 144);
    ASSERT_EQ(files.size(), 144u);
    const QString folder = kessa::CDataCenter::Instance()->getDownloadPath();
    clear();

    ASSERT_EQ(Kessa_Client_StartDownloadRecordFile(&files[2], nullptr, nullptr), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS, 1,
                           [](const Event& e) { return e.v[5] == 1000; }));
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_STATE, 1));
    const Event done = events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS).back();
    EXPECT_EQ(done.v[0], dev);
    EXPECT_EQ(done.text4, files[2].FilePath);
    const Event closed = events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_STATE).front();
    EXPECT_EQ(closed.v[2], -2);
    EXPECT_EQ(closed.text4, files[2].FilePath);
    int previous = 0;
    for (const Event& e : events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS)) {
        EXPECT_GE(e.v[5], previous);
        previous = int(e.v[5]);
    }
    const QFileInfo byFile(QString::fromStdString(done.text5));
    EXPECT_EQ(byFile.absolutePath(), QDir(folder).absolutePath());
    EXPECT_EQ(decodedFrames(done.text5), 4 * 25);

    Kessa_DownloadByTimeInfo span;
    std::memset(&span, 0, sizeof span);
    span.DeviceID = dev;
    span.Channel = 0;
    span.BeginTime = files[3].BeginTime + 60;
    span.EndTime = span.BeginTime + 2;
    ASSERT_LT(std::snprintf(span.FilePath, sizeof span.FilePath, "%s", files[3].FilePath), int(sizeof span.FilePath));
    ASSERT_EQ(Kessa_Client_DownloadByTime(&span, nullptr, nullptr), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_TIME_PROGRESS, 1,
                           [](const Event& e) { return e.v[5] == 1000; }));
    const Event timeDone = events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_TIME_PROGRESS).back();
    EXPECT_EQ(timeDone.text5, files[3].FilePath);
    EXPECT_EQ(QFileInfo(QString::fromStdString(timeDone.text4)).absolutePath(), QDir(folder).absolutePath());
    EXPECT_EQ(decodedFrames(timeDone.text4), 2 * 25);
    EXPECT_EQ(atFileEnd.load(), 4 * 25) << "the by-file download's file whole at its 1000 report";
    EXPECT_EQ(atTimeEnd.load(), 2 * 25) << "the by-time download's file whole at its 1000 report";
    std::lock_guard<std::mutex> lock(m_lock);
    m_beforeLog = nullptr;
}

// A running download of one kind refuses the other kind on its channel; a
// stop before the end closes with -2 and the record's path.
TEST_F(PlaybackSim, DownloadsOfOneChannelExcludeEachOther)
{
    devsim::Simulator::setDownloadStepMs(60000);
    const int dev = addDevice(recorder("Busy", "127.0.6.7", 600));
    const std::vector<Kessa_RecordInfo> files = search(dev, 0, -1, 144);
    ASSERT_EQ(files.size(), 144u);
    clear();
    ASSERT_EQ(Kessa_Client_StartDownloadRecordFile(&files[7], nullptr, nullptr), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS, 1));
    const int id = int(events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS).front().v[2]);

    Kessa_DownloadByTimeInfo span;
    std::memset(&span, 0, sizeof span);
    span.DeviceID = dev;
    span.BeginTime = files[8].BeginTime;
    span.EndTime = files[8].EndTime;
    ASSERT_LT(std::snprintf(span.FilePath, sizeof span.FilePath, "%s", files[8].FilePath), int(sizeof span.FilePath));
    ASSERT_EQ(Kessa_Client_DownloadByTime(&span, nullptr, nullptr), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_TIME_STATE, 1));
    EXPECT_EQ(events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_TIME_STATE)[0].v[2], -1);
    EXPECT_EQ(events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_TIME_STATE)[0].text4, files[8].FilePath);

    ASSERT_EQ(Kessa_Client_StopDownloadRecordFile(id), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_STATE, 1));
    EXPECT_EQ(events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_STATE)[0].v[2], -2);
    EXPECT_EQ(events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_STATE)[0].text4, files[7].FilePath);
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS,
                    [](const Event& e) { return e.v[5] == 1000; }),
              0);

    // The reverse: by time runs, by file is refused.
    clear();
    ASSERT_EQ(Kessa_Client_DownloadByTime(&span, nullptr, nullptr), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_TIME_PROGRESS, 1));
    ASSERT_EQ(Kessa_Client_StartDownloadRecordFile(&files[9], nullptr, nullptr), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_STATE, 1));
    EXPECT_EQ(events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_STATE)[0].v[2], -1);
    EXPECT_EQ(events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_STATE)[0].text4, files[9].FilePath);
}

// The end of a download against a stop: the client is slow to take the
// 1000 report, and either leaves the close to the core or stops the download
// itself right then. Exactly one (3,12) -2 follows the 1000 report.
TEST_F(PlaybackSim, ADownloadEndingAsItIsStoppedClosesOnceAfterItsEnd)
{
    devsim::Simulator::instance().setDownloadSeconds(1);
    const int dev = addDevice(recorder("Race", "127.0.6.9", 600));
    const std::vector<Kessa_RecordInfo> files = search(dev, 0, -1, 144);
    ASSERT_EQ(files.size(), 144u);
    // Static: the hook may outlive an early return of the test body.
    static std::atomic<bool> armed{false}, userStop{false};
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_beforeLog = [this](const Event& e) {
            if (e.type != KESSA_CLIENT_EVENT_MEDIA || e.kind != KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS || e.v[5] != 1000
                || !armed.exchange(false))
                return;
            if (userStop)
                Kessa_Client_StopDownloadRecordFile(int(e.v[2]));
            // Holds the report a while: a close it triggered could overtake it meanwhile.
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait_for(lock, std::chrono::seconds(2), [this] {
                for (const Event& x : m_events)
                    if (x.type == KESSA_CLIENT_EVENT_MEDIA && x.kind == KESSA_MEDIA_DOWNLOAD_FILE_STATE)
                        return true;
                return false;
            });
        };
    }
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped by the client at the end" : "ended by itself");
        clear();
        userStop = stop;
        armed = true;
        const Kessa_RecordInfo& file = files[stop ? 5 : 4];
        const Kessa_RecordInfo& after = files[stop ? 7 : 6];
        ASSERT_EQ(Kessa_Client_StartDownloadRecordFile(&file, nullptr, nullptr), 1);
        ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_STATE, 1));
        // The closes go through one thread in turn: once the next download
        // has closed, no late close of the first is still on its way.
        ASSERT_EQ(Kessa_Client_StartDownloadRecordFile(&after, nullptr, nullptr), 1);
        ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_STATE, 1,
                               [&](const Event& e) { return e.text4 == after.FilePath; }));
        std::vector<Event> log;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            log = m_events;
        }
        int end = -1, closed = -1, closes = 0;
        for (int i = 0; i < int(log.size()); ++i) {
            const Event& e = log[size_t(i)];
            if (e.type != KESSA_CLIENT_EVENT_MEDIA)
                continue;
            if (e.text4 != file.FilePath)
                continue;
            if (e.kind == KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS && e.v[5] == 1000 && end < 0)
                end = i;
            if (e.kind == KESSA_MEDIA_DOWNLOAD_FILE_STATE) {
                ++closes;
                closed = i;
                EXPECT_EQ(e.v[2], -2);
            }
        }
        EXPECT_EQ(closes, 1);
        EXPECT_GE(end, 0);
        if (!stop) {
            EXPECT_GT(closed, end) << "the close overtook the end";
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_beforeLog = {};
}

// Download names built from the device name stay in the download folder,
// and a folder that leaves no room for the names is refused.
TEST_F(PlaybackSim, DownloadPathsStayInTheirFolder)
{
    devsim::Simulator::instance().setDownloadSeconds(1);
    devsim::Simulator& sim = devsim::Simulator::instance();
    ASSERT_GT(sim.addDevice(recorder("any", "127.0.6.8", 3600)), 0);
    const int dev = Kessa_Client_AddDeviceByIP("127.0.6.8", 34567, "admin", "admin", 0, "../x/y", 0);
    ASSERT_GT(dev, 0);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_ONLINE, 1,
                           [&](const Event& e) { return e.v[0] == dev && e.v[2] == 1; }));
    const std::vector<Kessa_RecordInfo> files = search(dev, 0, -1, 24);
    ASSERT_EQ(files.size(), 24u);
    const QString folder = kessa::CDataCenter::Instance()->getDownloadPath();
    clear();
    ASSERT_EQ(Kessa_Client_StartDownloadRecordFile(&files[0], nullptr, nullptr), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS, 1,
                           [](const Event& e) { return e.v[5] == 1000; }));
    const Event done = events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS).back();
    const QFileInfo file(QString::fromStdString(done.text5));
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(file.absolutePath(), QDir(folder).absolutePath());
    EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("___x_y_1_"))) << file.fileName().toStdString();

    kessa::CDataCenter::Instance()->setDownloadPath(QString(171, QLatin1Char('d')).prepend(QLatin1Char('/')));
    EXPECT_EQ(Kessa_Client_StartDownloadRecordFile(&files[1], nullptr, nullptr), -1);
    Kessa_DownloadByTimeInfo span;
    std::memset(&span, 0, sizeof span);
    span.DeviceID = dev;
    span.BeginTime = files[1].BeginTime;
    span.EndTime = files[1].EndTime;
    EXPECT_EQ(Kessa_Client_DownloadByTime(&span, nullptr, nullptr), -1);
    kessa::CDataCenter::Instance()->setDownloadPath(folder);
}

namespace {

// Downloads spans of the channel into the download folder; their paths.
std::vector<std::string> downloadSpans(PlaybackSim& t, int device, const std::vector<std::pair<int64_t, int64_t>>& spans,
                                       std::function<bool(std::function<bool()>)> wait,
                                       std::function<std::vector<Event>()> progress)
{
    std::vector<std::string> paths;
    for (const auto& s : spans) {
        Kessa_DownloadByTimeInfo span;
        std::memset(&span, 0, sizeof span);
        span.DeviceID = device;
        span.BeginTime = s.first;
        span.EndTime = s.second;
        std::snprintf(span.FilePath, sizeof span.FilePath, "span %lld", static_cast<long long>(s.first));
        // This download's end, told by the record name it carries: the one
        // before reports its end twice, and the second report may come late.
        const std::string name = span.FilePath;
        auto saved = [&] {
            for (const Event& e : progress())
                if (e.text5 == name)
                    return e.text4;
            return std::string();
        };
        EXPECT_EQ(Kessa_Client_DownloadByTime(&span, nullptr, nullptr), 1);
        EXPECT_TRUE(wait([&] { return !saved().empty(); }))
            << "no end of the download of span " << paths.size() << " (" << s.first << ", " << s.second << ")";
        paths.push_back(saved());
        // The finished download closes itself; the next one waits for that.
        EXPECT_TRUE(wait([&] {
            auto* module = dynamic_cast<kessa::CPlayBackMdl*>(
                kessa::CMessageBroker::Instance()->getRouter()->module(kessa::MODULE_PLAYBACK));
            return module && !module->hasSession(device, 0, 3);
        }));
    }
    (void)t;
    return paths;
}

} // namespace

// A time download reports its end twice (the whole size, then the end
// mark), and each report closes it. The second close of a finished download
// that arrives after the next download of the channel has opened (same
// session key) leaves that one running to its end.
TEST_F(PlaybackSim, ALateCloseOfAFinishedTimeDownloadLeavesTheNextOne)
{
    devsim::Simulator::instance().setDownloadSeconds(2);
    const int dev = addDevice(recorder("Late close", "127.0.6.11", 3600));
    const int64_t t = dayStart(-1) + 8 * 3600;
    auto module = [] {
        return dynamic_cast<kessa::CPlayBackMdl*>(
            kessa::CMessageBroker::Instance()->getRouter()->module(kessa::MODULE_PLAYBACK));
    };
    // Downloads are told apart by the record file name they carry.
    auto ends = [&](const char* name) {
        return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_TIME_PROGRESS,
                     [name](const Event& e) { return e.text5 == name && e.v[5] == 1000; });
    };
    // The first download's second end report waits until the next download
    // has opened; its close is posted after the report.
    auto opened = std::make_shared<std::promise<void>>();
    std::shared_future<void> openedNow = opened->get_future().share();
    auto firstEnds = std::make_shared<std::atomic<int>>(0);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_beforeLog = [openedNow, firstEnds](const Event& e) {
            if (e.type == KESSA_CLIENT_EVENT_MEDIA && e.kind == KESSA_MEDIA_DOWNLOAD_TIME_PROGRESS && e.v[5] == 1000 &&
                e.text5 == "first" && firstEnds->fetch_add(1) == 1)
                openedNow.wait_for(std::chrono::seconds(20));
        };
    }
    Kessa_DownloadByTimeInfo span;
    std::memset(&span, 0, sizeof span);
    span.DeviceID = dev;
    span.BeginTime = t;
    span.EndTime = t + 2;
    std::snprintf(span.FilePath, sizeof span.FilePath, "%s", "first");
    clear();
    ASSERT_EQ(Kessa_Client_DownloadByTime(&span, nullptr, nullptr), 1);
    ASSERT_TRUE(waitFor([&] { return ends("first") >= 1; }));
    ASSERT_TRUE(waitFor([&] { return module() && !module()->hasSession(dev, 0, 3); }));

    span.BeginTime = t + 2;
    span.EndTime = t + 4;
    std::snprintf(span.FilePath, sizeof span.FilePath, "%s", "second");
    devsim::Simulator::setDownloadStepMs(200);  // still running when the late close comes
    ASSERT_EQ(Kessa_Client_DownloadByTime(&span, nullptr, nullptr), 1);
    ASSERT_TRUE(waitFor([&] { return module() && module()->hasSession(dev, 0, 3); }));
    opened->set_value();
    EXPECT_TRUE(waitFor([&] { return ends("second") >= 1; }, 30)) << "the first ended " << ends("first") << " times";
    EXPECT_EQ(firstEnds->load(), 2);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_beforeLog = nullptr;
    }
}

// Local files of the index play in turn, with -1 between them and the speed
// kept; a motion entry stops at its end time although its file goes on.
TEST_F(PlaybackSim, LocalFilesPlayInTurnAndAMotionEntryStopsAtItsEnd)
{
    // Downloads hold at most this many seconds of video: the last span's
    // file must hold all of its 20 s, or it ends with the motion entry.
    devsim::Simulator::instance().setDownloadSeconds(20);
    const int dev = addDevice(recorder("Local", "127.0.6.9", 3600));
    const int64_t t = dayStart(-1) + 8 * 3600;
    auto finished = [&] {
        std::vector<Event> out;
        for (const Event& e : events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_TIME_PROGRESS))
            if (e.v[5] == 1000)
                out.push_back(e);
        return out;
    };
    const std::vector<std::string> paths = downloadSpans(
        *this, dev, {{t, t + 2}, {t + 2, t + 4}, {t + 4, t + 6}, {t + 6, t + 26}},
        [&](std::function<bool()> c) { return waitFor(c); }, finished);
    if (HasFailure()) {
        // What the downloads reported: progress (kind 11) and state (kind 13).
        for (const int kind : {KESSA_MEDIA_DOWNLOAD_TIME_PROGRESS, KESSA_MEDIA_DOWNLOAD_TIME_STATE})
            for (const Event& e : events(KESSA_CLIENT_EVENT_MEDIA, kind))
                ADD_FAILURE() << "event " << kind << ": " << e.v[0] << ' ' << e.v[1] << ' ' << e.v[2] << ' '
                              << e.v[5] << ' ' << e.text4 << " | " << e.text5;
    }
    ASSERT_EQ(paths.size(), 4u);
    for (size_t i = 0; i < paths.size(); ++i) {
        RecordFileEntry e;
        std::memset(&e, 0, sizeof e);
        e.DeviceID = dev;
        e.WndIndex = 3;
        e.BeginTime = int32_t(t + 2 * int64_t(i));
        e.EndTime = e.BeginTime + 2;
        e.RecordType = i < 3 ? 4 : 2;
        e.Provider = KESSA_VENDOR_ZEPH;
        std::snprintf(e.FilePath, sizeof e.FilePath, "%s", paths[i].c_str());
        ASSERT_TRUE(kessa::CStorageManager::Instance()->addRecordFile(e));
    }
    Kessa_RecordInfo local[8];
    int n = 8;
    ASSERT_EQ(Kessa_Client_QureyLocalRecordByChannel(dev, 0, t, t + 5, 4, local, &n), 3);
    ASSERT_EQ(n, 3);
    clear();
    ASSERT_EQ(Kessa_Client_PlaybackByFile(256, local, 3, 0, 0, &PlaybackSim::onPosition, this), 1);
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_STOPPED,
                    [](const Event& e) { return e.v[2] == 0 && e.v[4] == 256 && e.v[5] == 0; }),
              1);
    int state = 0;
    EXPECT_EQ(Kessa_Client_GetPlayStatus(256, &state), 1);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(Kessa_Client_SlowPlayback(256), 1);
    EXPECT_EQ(Kessa_Client_GetPlaySpeed(256), 512);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_STOPPED, 2,
                           [](const Event& e) { return e.v[2] == 0 && e.v[4] == 256; }));
    // The next file gets the speed back by the same slower step.
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_SPEED, 2,
                           [](const Event& e) { return e.v[2] == 512 && e.v[5] == 0; }));
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_STOPPED, 3,
                           [](const Event& e) { return e.v[2] == 1 && e.v[4] == 256; }));
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_STOPPED,
                    [](const Event& e) { return e.v[2] == 0 && e.v[4] == 256; }),
              3);
    EXPECT_EQ(Kessa_Client_GetPlayStatus(256, &state), KESSA_CLIENT_ERROR_WINDOW_NOT_PLAYING);
    int ends = 0;
    for (const Position& p : positions(256))
        ends += p.position == -1;

    EXPECT_GE(ends, 3) << "-1 after each file";

    // A start time plays the first file from there when it lies within that
    // file's span. One at or past the first file's end (the second file's
    // begin, or inside the second) is not one of the first file's: the list
    // plays from the first file's start. The files after the first always
    // play from their own start.
    const struct {
        const char* name;
        int window;   // a window of its own: no late report of another row
        int64_t start;
        int64_t firstFrom, firstBefore;   // where the first file's reports begin
    } starts[] = {
        {"inside the first file", 258, t + 1, t + 1, t + 2},
        {"at the second file's begin", 259, t + 2, t, t + 1},
        {"inside the second file", 260, t + 3, t, t + 1},
    };
    // The first position of each file: what follows the start, and each -1.
    auto firstOfFiles = [&](int window) {
        std::vector<int64_t> firsts;
        bool next = true;
        for (const Position& p : positions(window)) {
            if (p.position < 0)
                next = true;
            else if (next) {
                firsts.push_back(p.played);
                next = false;
            }
        }
        return firsts;
    };
    Kessa_Client_CreatePlayWindow(260, 0, 1);
    for (const auto& row : starts) {
        SCOPED_TRACE(row.name);
        n = 8;
        ASSERT_EQ(Kessa_Client_QureyLocalRecordByChannel(dev, 0, t, t + 5, 4, local, &n), 3);
        clear();
        ASSERT_EQ(Kessa_Client_PlaybackByFile(row.window, local, 3, int(row.start), 0, &PlaybackSim::onPosition, this),
                  1);
        ASSERT_TRUE(waitFor([&] { return firstOfFiles(row.window).size() >= 2; }, 30));
        const std::vector<int64_t> firsts = firstOfFiles(row.window);
        EXPECT_GE(firsts[0], row.firstFrom);
        EXPECT_LT(firsts[0], row.firstBefore) << "the first report is of the first file, from where it starts";
        EXPECT_GE(firsts[1], t + 2);
        EXPECT_LT(firsts[1], t + 3) << "the second file plays from its start";
        EXPECT_EQ(Kessa_Client_StopPlayback(row.window), 1);
    }

    // The motion entry: 2 s of a 20 s file.
    n = 8;
    ASSERT_EQ(Kessa_Client_QureyLocalRecordByChannel(dev, 0, t + 6, t + 7, 2, local, &n), 1);
    clear();
    ASSERT_EQ(Kessa_Client_PlaybackByFile(257, local, 1, 0, 0, &PlaybackSim::onPosition, this), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_STOPPED, 1,
                           [](const Event& e) { return e.v[2] == 1 && e.v[4] == 257; }, 30));
    int64_t last = 0;
    for (const Position& p : positions(257))
        last = std::max(last, p.played);
    EXPECT_GE(last, t + 7);
    EXPECT_LT(last, t + 12) << "stopped at the entry's end, not the file's";
}

namespace {

// Video chunks of a finished AVI file (one with its index); -1 before that.
int aviVideoFrames(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    std::vector<char> bytes;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    const std::string data(bytes.begin(), bytes.end());
    const size_t movi = data.find("movi");
    if (movi == std::string::npos || data.find("idx1", movi) == std::string::npos)
        return -1;
    int frames = 0;
    for (size_t at = movi + 4; at + 8 <= data.size();) {
        const std::string id = data.substr(at, 4);
        uint32_t size = 0;
        std::memcpy(&size, data.data() + at + 4, 4);
        if (id == "idx1")
            break;
        if (id.size() == 4 && (id.compare(2, 2, "dc") == 0 || id.compare(2, 2, "db") == 0))
            ++frames;
        at += 8 + size + (size & 1);
    }
    return frames;
}

} // namespace

std::string PlaybackSim::downloadAsAvi(int device, int64_t begin, int seconds, const char* name, std::string* source)
{
    Kessa_DownloadByTimeInfo span;
    std::memset(&span, 0, sizeof span);
    span.DeviceID = device;
    span.BeginTime = begin;
    span.EndTime = begin + seconds;
    std::snprintf(span.FilePath, sizeof span.FilePath, "%s", name);
    if (Kessa_Client_DownloadByTime(&span, nullptr, nullptr) != 1
        || !waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_TIME_PROGRESS, 1,
                       [](const Event& e) { return e.v[5] == 1000; }))
        return {};
    *source = events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_TIME_PROGRESS).back().text4;
    const std::string target = *source + ".avi";
    if (Kessa_Client_ChangedRecordFormatFromH264ToAVI(QString::fromStdString(*source), QString::fromStdString(target))
            != 1
        || !waitFor([&] { return aviVideoFrames(target) >= 0; }, 60))
        return {};
    return target;
}

TEST_F(PlaybackSim, ConvertingADownloadToAviKeepsItsFrames)
{
    devsim::Simulator::instance().setDownloadSeconds(2);
    const int dev = addDevice(recorder("Convert", "127.0.6.10", 3600));
    std::string source;
    const std::string target = downloadAsAvi(dev, dayStart(-1) + 3600, 30, "to convert", &source);
    ASSERT_FALSE(target.empty());
    const int frames = decodedFrames(source);
    EXPECT_EQ(frames, 2 * 25);
    EXPECT_EQ(aviVideoFrames(target), frames);
}

namespace {

// Seconds of video in a file as libavformat reads it: the video packets
// counted over the stream's frame rate; -1 when it cannot open the file.
double videoSeconds(const std::string& path)
{
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) != 0)
        return -1;
    double seconds = -1;
    const int video = avformat_find_stream_info(ctx, nullptr) >= 0
                          ? av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                          : -1;
    if (video >= 0) {
        const AVRational rate = ctx->streams[video]->avg_frame_rate.num > 0 ? ctx->streams[video]->avg_frame_rate
                                                                             : ctx->streams[video]->r_frame_rate;
        AVPacket* packet = av_packet_alloc();
        int64_t packets = 0;
        while (av_read_frame(ctx, packet) >= 0) {
            if (packet->stream_index == video)
                ++packets;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        if (rate.num > 0)
            seconds = double(packets) * rate.den / rate.num;
    }
    avformat_close_input(&ctx);
    return seconds;
}

} // namespace

// A minute downloaded by time is a minute of video: the device sends the
// whole span, read back through the AVI conversion of the stream file.
TEST_F(PlaybackSim, AMinuteDownloadedByTimeHoldsAMinute)
{
    devsim::Simulator::instance().setDownloadSeconds(0);
    const int dev = addDevice(recorder("Minute", "127.0.6.11", 3600));
    std::string source;
    const std::string target = downloadAsAvi(dev, dayStart(-1) + 7200, 60, "a minute", &source);
    ASSERT_FALSE(target.empty());
    const double seconds = videoSeconds(target);
    EXPECT_GE(seconds, 59.0);
    EXPECT_LE(seconds, 61.0);
}
