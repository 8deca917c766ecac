// The snapshot of a channel nobody watches (motion's Setting asks for one):
// the core opens the channel for it, takes the first decoded picture and
// closes it again. It returns with that picture, not after a fixed wait;
// without a picture it gives up at its bound, and while it waits the live
// sessions stay free for other callers.
#include "ConfigRoadFixture.h"

#include "KessaEvents.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "engine/CLogicMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "engine/CMonitorMdl.h"

#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace configtest {

using namespace kessa;

namespace {

CMonitorMdl* liveView()
{
    return dynamic_cast<CMonitorMdl*>(CMessageBroker::Instance()->getRouter()->module(MODULE_LIVEVIEW));
}

// Width and height of a 24-bit BMP file; false when it is none.
bool bmpSize(const QString& path, int* width, int* height)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(26);
    if (head.size() < 26 || !head.startsWith("BM"))
        return false;
    int32_t w = 0, h = 0;
    std::memcpy(&w, head.constData() + 18, 4);
    std::memcpy(&h, head.constData() + 22, 4);
    *width = w;
    *height = h < 0 ? -h : h;
    return true;
}

struct SnapshotBound {
    explicit SnapshotBound(int ms) { CMonitorMdl::setSnapshotWaitMs(ms); }
    ~SnapshotBound() { CMonitorMdl::setSnapshotWaitMs(-1); }
};

} // namespace

class SnapshotWait : public ConfigRoad
{
protected:
    // A device of the family (the maker's by default) whose channels stream
    // the given pictures, stored and logged in.
    int addCamera(const char* address, const std::vector<devsim::StreamProfile>& channels,
                  devsim::Family family = devsim::Family::Maker)
    {
        devsim::DeviceProfile s;
        s.family = family;
        s.address = address;
        if (family == devsim::Family::DhNet)
            s.port = 37777;
        s.password = "pw";
        s.analog = int(channels.size());
        for (const devsim::StreamProfile& main : channels) {
            devsim::ChannelProfile c;
            c.main = main;
            s.channels.push_back(c);
        }
        sim().addDevice(s);
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        std::snprintf(d.Name, sizeof d.Name, "camera %s", address);
        std::strcpy(d.Address, address);
        std::strcpy(d.Password, "pw");
        if (family == devsim::Family::DhNet) {
            d.Vendor = KESSA_VENDOR_DHNET;
            d.Port = 37777;
        }
        const int id = CDataCenter::Instance()->addDevice(&d);
        if (id <= 0)
            return 0;
        auto* login = dynamic_cast<CLoginDeviceMdl*>(CMessageBroker::Instance()->getRouter()->module(MODULE_LOGIN));
        bool changed = false;
        login->LoginDevice(id, &changed);
        return waitFor([&] { return CDataCenter::Instance()->getDeviceStatus(id) == 2; }, 20000) ? id : 0;
    }

    bool captureDone(int deviceId, int channel, size_t from, int ms)
    {
        return waitEvent([&](const Event& e) {
            return e.type == KESSA_CLIENT_EVENT_MEDIA && e.kind == KESSA_MEDIA_CAPTURE_DONE && e.v[0] == deviceId &&
                   e.v[1] == channel;
        }, nullptr, from, ms);
    }
};

// The bound is two minutes here and the test waits at most 30 s for the
// picture: a capture that ends in time ended on its picture, not its bound.
// The same for a device of the dhnetsdk family, whose own player reports
// its pictures.
TEST_F(SnapshotWait, AClosedChannelReturnsWithItsFirstPicture)
{
    const struct {
        const char* family;
        devsim::Family sim;
        const char* address;
        const char* stop;
    } families[] = {{"maker", devsim::Family::Maker, "127.0.27.1", "Ardeva_StopRealPlay"},
                    {"dhnetsdk", devsim::Family::DhNet, "127.0.27.3", "DhNet_StopRealPlay"}};
    for (const auto& f : families) {
        SCOPED_TRACE(f.family);
        const int dev = addCamera(f.address, {{1280, 720, devsim::Codec::H264, 25}, {704, 576, devsim::Codec::H265, 25}},
                                  f.sim);
        ASSERT_GT(dev, 0);
        SnapshotBound bound(120000);
        const struct {
            int channel, width, height;
        } rows[] = {{0, 1280, 720}, {1, 704, 576}};
        int stops = journalCount(f.stop);
        for (const auto& row : rows) {
            const QString path =
                m_dir.path() + QStringLiteral("/shots/%1/%2/%3.bmp").arg(QString::fromLatin1(f.family)).arg(row.channel).arg(stops);
            const size_t from = eventCount();
            ASSERT_EQ(Kessa_Client_CaptureByChannel(dev, row.channel, 0, path.toLocal8Bit().constData()), 1);
            ASSERT_TRUE(captureDone(dev, row.channel, from, 30000)) << "channel " << row.channel;
            int w = 0, h = 0;
            ASSERT_TRUE(bmpSize(path, &w, &h)) << path.toStdString();
            EXPECT_EQ(w, row.width);
            EXPECT_EQ(h, row.height);
            // The channel opened for it is closed again, its session gone, before the answer.
            EXPECT_EQ(journalCount(f.stop), stops + 1);
            EXPECT_EQ(liveView()->sessionCount(), 0u);
            stops = journalCount(f.stop);
        }
    }
}

// A stream that never delivers: the capture ends at its bound with no
// picture and no report; meanwhile another caller reads the sessions.
TEST_F(SnapshotWait, WithoutAPictureItEndsAtTheBoundAndBlocksNoSessionQuery)
{
    const int dev = addCamera("127.0.27.2", {{704, 576, devsim::Codec::H264, 25}});
    ASSERT_GT(dev, 0);
    SnapshotBound bound(5000);
    sim().failAlways("Ardeva_SetRealDataCallBack", 1);
    const int opens = journalCount("Ardeva_SetRealDataCallBack");
    const int stops = journalCount("Ardeva_StopRealPlay");
    const QString path = m_dir.path() + QStringLiteral("/shots/none.bmp");
    const size_t from = eventCount();
    ASSERT_EQ(Kessa_Client_CaptureByChannel(dev, 0, 0, path.toLocal8Bit().constData()), 1);
    // The stream is open without data: the capture waits for its picture.
    ASSERT_TRUE(waitFor([&] { return journalCount("Ardeva_SetRealDataCallBack") > opens; }));
    // The session queries answer while it waits (they took the lock the
    // whole wait long before).
    EXPECT_EQ(liveView()->isChannelRecording(dev, 0), 0);
    EXPECT_EQ(liveView()->sessionRecordings(dev, 0), 0);
    EXPECT_EQ(journalCount("Ardeva_StopRealPlay"), stops) << "the capture ended before the queries answered";
    // The bound passes: the stream closes, no picture, no report.
    ASSERT_TRUE(waitFor([&] { return journalCount("Ardeva_StopRealPlay") > stops; }, 30000));
    EXPECT_TRUE(waitFor([&] { return liveView()->sessionCount() == 0u; }));
    sim().clearFaults();
    // The same channel with its stream back: the picture. Answers are
    // reported in order, so its report is the only one.
    const QString next = m_dir.path() + QStringLiteral("/shots/next.bmp");
    ASSERT_EQ(Kessa_Client_CaptureByChannel(dev, 0, 0, next.toLocal8Bit().constData()), 1);
    ASSERT_TRUE(captureDone(dev, 0, from, 30000));
    EXPECT_TRUE(QFileInfo::exists(next));
    EXPECT_FALSE(QFileInfo::exists(path));
    int reports = 0;
    const std::vector<Event> all = events();
    for (size_t i = from; i < all.size(); ++i)
        reports += all[i].type == KESSA_CLIENT_EVENT_MEDIA && all[i].kind == KESSA_MEDIA_CAPTURE_DONE ? 1 : 0;
    EXPECT_EQ(reports, 1);
}

} // namespace configtest
