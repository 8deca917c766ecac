// Record search, remote playback and downloads through the real core, the
// maker's-protocol and dhnetsdk connections and the device simulator.
#include "PlaybackSimEnv.h"

#include "api/CDataCenter.h"

#include <QDir>
#include <QFileInfo>

#include <set>

using namespace playbacktest;

namespace {

devsim::DeviceSpec recorder(const char* name, const char* address, int fileSeconds, int days = 1)
{
    devsim::DeviceSpec s;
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

} // namespace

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
