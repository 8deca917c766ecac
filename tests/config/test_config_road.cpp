// The rest of the configuration road: encode records and bit rates, a
// device lost mid-request, the direct calls, upgrades and the LAN search.
#include "ConfigRoadFixture.h"

#include "Ardeva.h"
#include "Tessaro.h"
#include "api/CDataCenter.h"
#include "engine/CConfigureMdl.h"
#include "api/CConfigureHandle.h"
#include "api/CMessageBroker.h"
#include "engine/CLogicMdl.h"
#include "engine/CTessaroContext.h"
#include "engine/CLoginDeviceMdl.h"
#include "store/CDeviceInfoManager.h"

#include "Wait.h"

#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstring>
#include <vector>

namespace configtest {

using namespace kessa;

namespace {
bool isConfig(const Event& e, int kind) { return e.type == KESSA_CLIENT_EVENT_CONFIG && e.kind == kind; }
}

// Reads one encode record and follows the events it causes, then asks for bit rates directly in
// two ways with the same record. The later calls pass the buffer the first one filled, so the read
// has to succeed before they make sense.
TEST_F(ConfigRoad, EncodeRecordBringsTheQualifiedRatesOfBothStreams)
{
    const int dev = addDevice("127.0.5.1");
    std::vector<char> encode(size_t(Kessa_ConfigTypeInfo(KESSA_CONFIG_ENCODE)->size), 0);
    const size_t from = eventCount();
    ASSERT_EQ(get(dev, 0, KESSA_CONFIG_ENCODE, encode.data(), int(encode.size())), 1);
    Event rate0, rate1;
    // A rate event carries its stream in v[5], where a got event carries its result; the two waits
    // pick stream 0 and stream 1 from the same starting index.
    ASSERT_TRUE(waitEvent([](const Event& e) { return isConfig(e, KESSA_CONFIG_EVENT_QUALIFIED_RATE) && e.v[5] == 0; },
                          &rate0, from));
    ASSERT_TRUE(waitEvent([](const Event& e) { return isConfig(e, KESSA_CONFIG_EVENT_QUALIFIED_RATE) && e.v[5] == 1; },
                          &rate1, from));
    // Positions in the event list stand for the order of arrival. The read must be answered first,
    // then stream 0, then stream 1. A repeated event would overwrite its position, so the last one
    // of its sort is compared.
    size_t got = 0, first = 0, second = 0;
    const auto all = events();
    for (size_t i = from; i < all.size(); ++i) {
        if (isConfig(all[i], KESSA_CONFIG_EVENT_GOT))
            got = i;
        if (isConfig(all[i], KESSA_CONFIG_EVENT_QUALIFIED_RATE))
            (all[i].v[5] == 0 ? first : second) = i;
    }
    EXPECT_LT(got, first);
    EXPECT_LT(first, second);
    EXPECT_EQ(rate0.v[2], KESSA_CONFIG_ENCODE);
    const auto* r0 = reinterpret_cast<const KESSA_RATE_RECORD*>(rate0.v[3]);
    const auto* r1 = reinterpret_cast<const KESSA_RATE_RECORD*>(rate1.v[3]);
    ASSERT_NE(r0, nullptr);
    ASSERT_NE(r1, nullptr);
    // Both records are read after both events have arrived, so each stream needs memory of its
    // own; with one shared record the second report would have replaced the first.
    EXPECT_NE(r0, r1);
    EXPECT_EQ(r0->qualified, 1);
    // Six rates a stream, the main stream's above the extra stream's.
    EXPECT_GT(r0->bitRate, r1->bitRate);
    EXPECT_GT(r1->bitRate, 0);
    EXPECT_GT(r0->frameRate, r0->bitRate);
    EXPECT_EQ(r0->answered, 1);
    // The answer was written into the caller's buffer, so the channel is read from there, at the
    // offset where the analog channels begin.
    const auto* channel0 = reinterpret_cast<const ENCODE_CHANNEL_RECORD*>(encode.data() + KESSA_ENCODE_ANALOG_AT);
    EXPECT_EQ(channel0->streams[0].fps, 25);
    EXPECT_EQ(channel0->streams[0].captureSize, 0);
    EXPECT_EQ(channel0->streams[KESSA_ENCODE_EXTRA_STREAM].captureSize, 3);

    // 52: the bit rate of a stream; the caller's rate record asks for the qualified list of stream 1.
    KESSA_RATE_RECORD ask;
    std::memset(&ask, 0, sizeof ask);
    ask.qualified = 1;
    // The mark is taken anew before each request. Without it the wait after the second call would
    // be met at once by the bit-rate event of the first.
    size_t mark = eventCount();
    ASSERT_EQ(Kessa_Client_GetDeviceEncodeConfigBitRateValue(dev, 0, encode.data(), 0, 1, &ask), 1);
    Event bit;
    ASSERT_TRUE(waitEvent([](const Event& e) { return isConfig(e, KESSA_CONFIG_EVENT_ENCODE_BITRATE); }, &bit, mark));
    // For this event v[2] holds the stream asked for, not the config type as in the rate events
    // above.
    EXPECT_EQ(bit.v[2], 1);
    EXPECT_GT(bit.v[5], 0);
    const auto* answer = reinterpret_cast<const KESSA_RATE_RECORD*>(bit.v[3]);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->answered, 1);
    EXPECT_EQ(answer->qualified, 1);
    EXPECT_GT(answer->bitRate, 0);

    // 53: after a frame-rate change; the bit-rate event and the got event.
    SDK_VIDEO_FORMAT format{0, 0, 0, 0, 12, 1500, 24};
    mark = eventCount();
    ASSERT_EQ(Kessa_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(dev, 0, encode.data(), 0, &format, 0, 0), 1);
    ASSERT_TRUE(waitEvent([](const Event& e) { return isConfig(e, KESSA_CONFIG_EVENT_ENCODE_BITRATE); }, &bit, mark));
    // Both waits start from the same mark, so the two events may come in either order. The got
    // event is told from the first read's by 53 in v[2].
    EXPECT_TRUE(waitEvent([](const Event& e) { return isConfig(e, KESSA_CONFIG_EVENT_GOT) && e.v[2] == 53; }, nullptr,
                          mark));
    answer = reinterpret_cast<const KESSA_RATE_RECORD*>(bit.v[3]);
    ASSERT_NE(answer, nullptr);
    EXPECT_GT(answer->bitRate, 0);
    EXPECT_GT(bit.v[5], 0) << "the suggested rate";
}

// Two reads are posted back to back and the first device drops out while its read is held up. The
// first must still get an answer, with an error, and the second must get its data, which shows
// that a lost device does not block the requests behind it.
TEST_F(ConfigRoad, ADeviceLostMidRequestIsAnsweredAndTheNextDeviceServed)
{
    const int a = addDevice("127.0.5.2");
    const int b = addDevice("127.0.5.3");
    // The 800 ms delay keeps a read open long enough for the device to be taken offline during it.
    sim().delay("Ardeva_GetDevConfig", 800);
    std::vector<char> ra(8812), rb(8812);
    const size_t from = eventCount();
    ASSERT_EQ(Kessa_Client_GetDeviceConfig(a, -1, KESSA_CONFIG_GENERAL, ra.data(), 8812, -1), 1);
    ASSERT_EQ(Kessa_Client_GetDeviceConfig(b, -1, KESSA_CONFIG_GENERAL, rb.data(), 8812, -1), 1);
    // The device is taken offline only after a read shows in the journal; earlier, the loss would
    // come before the request and another path would be tested.
    ASSERT_TRUE(waitFor([&] { return journalCount("Ardeva_GetDevConfig") > 0; }));
    sim().setOnline(simId(a), false);
    Event ea, eb;
    ASSERT_TRUE(waitEvent([&](const Event& e) { return isConfig(e, KESSA_CONFIG_EVENT_GOT) && e.v[0] == a; }, &ea,
                          from, 10000));
    // Two error codes are accepted here; -3 is also what the direct calls in the next test give
    // for an offline device.
    EXPECT_TRUE(ea.v[5] == -3 || ea.v[5] == -4) << ea.v[5];
    ASSERT_TRUE(waitEvent([&](const Event& e) { return isConfig(e, KESSA_CONFIG_EVENT_GOT) && e.v[0] == b; }, &eb,
                          from, 10000));
    EXPECT_EQ(eb.v[5], 1);
    sim().clearFaults();
}

// Runs the direct set and get over one table. A null buffer is refused even for a logged-in
// device, an unknown id gives -2, a device with a forced handle but no connection gives 0, and a
// stored device that is offline gives -3.
TEST_F(ConfigRoad, DirectRawCallsAnswerAsATable)
{
    const int online = addDevice("127.0.5.4");
    const int offline = addDevice("127.0.5.5", 0, false);
    const int noConnection = addForeignDevice("vendor 7", 7, 9);
    char buf[256];
    std::memset(buf, 0x21, sizeof buf);
    const struct { int dev; void* buffer; int get, set; } rows[] = {
        {online, nullptr, -1, -1}, {9999, buf, -2, -2}, {noConnection, buf, 0, 0}, {offline, buf, -3, -3},
        {online, buf, 1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.dev);
        EXPECT_EQ(Kessa_Client_DevSetConfig(r.dev, 93, r.buffer, sizeof buf), r.set);
        EXPECT_EQ(Kessa_Client_DevGetConfig(r.dev, 93, r.buffer, sizeof buf), r.get);
    }
    // The same device and buffer have just answered 1, so the negative length alone is the reason
    // for this refusal.
    EXPECT_EQ(Kessa_Client_DevGetConfig(online, 93, buf, -1), -1);
}

// No posted request runs before these calls, so they have to set up what they need from the device
// themselves.
TEST_F(ConfigRoad, DigitalChannelDirectCallsWorkBeforeAnyPostedRequest)
{
    const int dev = addDevice("127.0.5.6");
    std::vector<char> rec(KESSA_CONFIG_DIG_CHANNEL_SIZE, 0x19), back(KESSA_CONFIG_DIG_CHANNEL_SIZE, 0);
    // Adding the device may have left entries, so the journal is emptied first; the count of zero
    // below then speaks only for the three refused calls.
    sim().clearJournal();
    EXPECT_EQ(Kessa_Client_GetDeviceConfig_V2(dev, 0, KESSA_CONFIG_USER_MANAGE_INFO, rec.data(), int(rec.size()), 0), -1);
    EXPECT_EQ(Kessa_Client_SetDeviceConfig_V2(dev, 0, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size()) - 1), -1);
    EXPECT_EQ(Kessa_Client_GetDeviceConfig_V2(dev, 0, KESSA_CONFIG_DIGITAL_CHANNEL, nullptr, int(rec.size()), 0), -1);
    EXPECT_EQ(journalCount("Tessaro_"), 0);
    // The record is filled with 0x19 and the read buffer with zeros, so equality after the round
    // trip shows that the whole record was stored and brought back, not just that both calls
    // returned 1.
    EXPECT_EQ(Kessa_Client_SetDeviceConfig_V2(dev, 0, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 1);
    EXPECT_EQ(Kessa_Client_GetDeviceConfig_V2(dev, 0, KESSA_CONFIG_DIGITAL_CHANNEL, back.data(), int(back.size()), 0), 1);
    EXPECT_EQ(back, rec);
}

// Holds a context through a refresh and lets it go only after a new one is in use. This covers
// both orders that matter: the old context must outlive the refresh while someone holds it, and
// its late end must not take away the new one's registration.
TEST_F(ConfigRoad, ARefreshNeverFreesAContextInUseAndALateReleaseKeepsTheNewOne)
{
    const int dev = addDevice("127.0.5.7");
    auto* module = dynamic_cast<CConfigureMdl*>(CMessageBroker::Instance()->getRouter()->module(MODULE_CONFIG));
    ASSERT_NE(module, nullptr);
    // This shared pointer stands for a caller still busy with the context; the refresh can drop
    // the module's own reference but cannot end the object while this one exists.
    std::shared_ptr<CTessaroContext> held = module->getConfigContext(std::string(), dev);
    ASSERT_NE(held, nullptr);
    std::vector<char> rec(8812);
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_GENERAL, rec.data(), 8812), 1);
    // The dispatcher's refresh (notification 31) drops the module's context.
    Kessa_DeviceInfo d;
    ASSERT_TRUE(CDataCenter::Instance()->copyDeviceInfo(dev, &d));
    CConfigureHandle::Instance()->refreshDevice(dev);
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_GENERAL, rec.data(), 8812), 1);   // a new context
    // Releasing after the read above is the point of the order: by now the new context exists, so
    // a clean-up that went by device alone would hit it, and the next read would fail.
    held.reset();   // the old one goes late
    EXPECT_EQ(get(dev, -1, KESSA_CONFIG_GENERAL, rec.data(), 8812), 1) << "the newer registration stays";
}

TEST_F(ConfigRoad, ChannelNamesDecoderStatesAndTheFisheyeMode)
{
    const int dev = addDevice("127.0.5.8", 0, true, 3);
    // The buffer is filled with 0x7F so that leftover zeros cannot end a string. A name is 64
    // bytes long, so the third channel's begins at 64 * 2 = 128, and it reads CAM3 only if the
    // answer wrote its terminator as well.
    std::vector<char> names(KESSA_CONFIG_CHANNEL_NAMES_SIZE, 0x7F);
    size_t from = eventCount();
    ASSERT_EQ(Kessa_Client_GetChannelName(dev, names.data()), 1);
    Event e;
    ASSERT_TRUE(waitEvent([](const Event& x) { return isConfig(x, KESSA_CONFIG_EVENT_CHANNEL_NAMES); }, &e, from));
    EXPECT_EQ(e.v[2], 1);
    // The event points back to the caller's own buffer, which therefore has to live until the
    // event has come.
    EXPECT_EQ(e.v[3], reinterpret_cast<intptr_t>(names.data()));
    EXPECT_STREQ(names.data() + 64 * 2, "CAM3");

    std::vector<char> states(13696, 0x7F);
    from = eventCount();
    ASSERT_EQ(Kessa_Client_GetDecoderStatus(dev, states.data()), 1);
    ASSERT_TRUE(waitEvent([](const Event& x) { return isConfig(x, KESSA_CONFIG_EVENT_DECODER_STATUS); }, &e, from));
    EXPECT_EQ(e.v[2], 1);

    // The fisheye mode is read and written back as the device's 64-byte record of command 224.
    sim().clearJournal();
    EXPECT_EQ(Kessa_Client_SetFishEyeMode(dev, 0, 1), 1);
    // The return value does not show that the device was written, so the journal is polled for the
    // write. The argument text is matched with its commas, so that 224 and 64 count only as whole
    // arguments in their places.
    ASSERT_TRUE(waitFor([&] {
        for (const devsim::JournalEntry& j : sim().journal())
            if (j.function == "Ardeva_SetDevConfig" && j.args.find(", 224, -1, 64,") != std::string::npos)
                return true;
        return false;
    }));
}

// ---- upgrades ----------------------------------------------------------------

class UpgradeRoad : public ConfigRoad
{
protected:
    void SetUp() override
    {
        LoginTiming t;
        // A device that reboots after an upgrade is logged in again after a pause; 20 ms keeps the
        // wait for its return short.
        t.reloginPauseMs = 20;
        CLoginDeviceMdl::setTiming(t);   // before the login module starts
        ConfigRoad::SetUp();
        m_file = m_dir.path().toStdString() + "/firmware.bin";
        QFile f(QString::fromStdString(m_file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20480, 'F'));
    }
    void TearDown() override
    {
        ConfigRoad::TearDown();
        // The timing is static and would reach later tests, so the default is put back, after the
        // core has been taken down.
        CLoginDeviceMdl::setTiming(LoginTiming{});
    }
    // Picks one device's reports in order of arrival from a copy of the event list. In these
    // reports v[1] is the mode, v[2] the percentage, v[3] the state code, v[4] the device's error
    // and v[5] the upgrade handle. The end of a batch has -1 in v[0] and so belongs to no device's
    // list.
    std::vector<Event> progressOf(int dev)
    {
        std::vector<Event> out;
        for (const Event& e : events())
            if (isConfig(e, KESSA_CONFIG_EVENT_UPGRADE_PROGRESS) && e.v[0] == dev)
                out.push_back(e);
        return out;
    }
    static int32_t cachedUpgradeHandle(int dev)
    {
        // The pointer leads into the shared cache, so the lock is held until the handle has been
        // read. A result of 0 means no upgrade is open, and -1 that the device is not in the
        // cache.
        std::lock_guard<std::recursive_mutex> lock(CDeviceInfoManager::Instance()->deviceLock());
        const Kessa_DeviceInfo* d = CDeviceInfoManager::Instance()->getDevice(dev);
        return d ? d->UpgradeHandle : -1;
    }
    // The last progress report of the device, with a state code of the list.
    bool waitEnd(int dev, std::initializer_list<int> codes, Event* out, int ms = 20000)
    {
        // The search begins at the first event of the test, so a second upgrade of the same device
        // would be met at once by the end of its first.
        return waitEvent([&](const Event& e) {
            return isConfig(e, KESSA_CONFIG_EVENT_UPGRADE_PROGRESS) && e.v[0] == dev &&
                   std::find(codes.begin(), codes.end(), int(e.v[3])) != codes.end();
        }, out, 0, ms);
    }
    std::string m_file;
};

// upgradeStep works from three numbers alone, so no core or simulator is needed. In state 2 a
// positive total gives a share: 512 of 2048 is 25 percent with code 4. Totals of -1 and -2 mean
// that sent is already a percentage, and a total of 0 that sent is an error, which also closes the
// upgrade.
TEST(UpgradeProgress, TableRowByRow)
{
    const struct { int state, total, sent; bool notify; int percent, code, error; bool close; } rows[] = {
        {1, 100, 50, true, 100, 1, 0, true},   {2, 100, -1, true, 100, 6, 0, false},
        {2, 100, -2, true, 0, 0, 0, false},    {2, -1, 30, true, 30, 5, 0, false},
        {2, -2, 30, true, 30, 3, 0, false},    {2, 0, -77, true, 0, 0, -77, true},
        {2, 2048, 512, true, 25, 4, 0, false}, {2, -3, 5, false, 0, 0, 0, false},
        {3, 10, -2, true, 0, 0, 0, false},     {3, 10, 5, true, 0, 0, 0, true},
        {3, 0, -9, true, 0, 0, -9, true},      {0, 10, 5, false, 0, 0, 0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.state) + " " + std::to_string(r.total) + " " + std::to_string(r.sent));
        const CConfigureMdl::UpgradeStep s = CConfigureMdl::upgradeStep(r.state, r.total, r.sent);
        EXPECT_EQ(s.notify, r.notify);
        // When nothing is to be reported the other values have no meaning, so they are not
        // compared.
        if (!r.notify)
            continue;
        EXPECT_EQ(s.percent, r.percent);
        EXPECT_EQ(s.code, r.code);
        EXPECT_EQ(s.error, r.error);
        EXPECT_EQ(s.closeAfter, r.close);
    }
}

// Follows one upgrade from its first notice to the new firmware. The order of the reports is
// checked first, then what the upgrade closed behind it, and last the reboot and the version read
// from the device.
TEST_F(UpgradeRoad, ProgressInOrderThenTheDeviceRebootsWithTheNewFirmware)
{
    const int dev = addDevice("127.0.6.1");
    ASSERT_EQ(Kessa_Client_StartDeviceUpgrade(dev, m_file.c_str(), 0, 0), 1);
    ASSERT_TRUE(waitEvent([&](const Event& e) {
        return isConfig(e, KESSA_CONFIG_EVENT_UPGRADE_PROGRESS) && e.v[0] == dev && e.v[3] == 1;
    }));
    const auto steps = progressOf(dev);
    // Three reports are the least that leave one between the start and the end, so the loop below
    // always has something to check.
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front().v[3], 2) << "started";
    int last = -1;
    // The first and the last report have their own codes and are left out. Those between must
    // carry code 4, and their percentage may stay the same but not fall; starting from -1 lets a
    // first report of 0 pass.
    for (size_t i = 1; i + 1 < steps.size(); ++i) {
        EXPECT_EQ(steps[i].v[3], 4);
        EXPECT_GE(steps[i].v[2], last);
        last = int(steps[i].v[2]);
    }
    EXPECT_EQ(steps.back().v[2], 100);
    // Its done is reported after the upgrade has closed its own channel and
    // logged out its second login, so nothing of it is left to a next upgrade.
    const std::vector<devsim::JournalEntry> journal = sim().journal();
    // The upgrade runs over a login of its own. Its number is the first argument of the upgrade
    // call, so the text up to the first comma is what a logout of that login must show as its
    // whole argument.
    std::string login;
    for (const devsim::JournalEntry& j : journal)
        if (j.function == "Ardeva_Upgrade")
            login = j.args.substr(0, j.args.find(','));
    ASSERT_FALSE(login.empty());
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(), [&](const devsim::JournalEntry& j) {
        return j.function == "Ardeva_Logout" && j.args == login;
    }), 1) << "the upgrade's login " << login;
    // The done report carries the upgrade handle in v[5], so exactly one close of that very handle
    // can be looked for.
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(), [&](const devsim::JournalEntry& j) {
        return j.function == "Ardeva_CloseUpgradeHandle" && j.args == std::to_string(steps.back().v[5]);
    }), 1);
    EXPECT_EQ(cachedUpgradeHandle(dev), 0);
    // The device reboots; once the login module has it back, its version shows the new firmware.
    ASSERT_TRUE(waitFor([&] { return CDataCenter::Instance()->getDeviceStatus(dev) != 2; }));
    ASSERT_TRUE(waitFor([&] { return CDataCenter::Instance()->getDeviceStatus(dev) == 2; }, 20000));
    SYSTEM_VIRSION_INFO version;
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_SYSTEM_VERSION, &version, sizeof version), 1);
    EXPECT_STREQ(version.softwareVersion, "V4.02.R11.00000001.new");
}

// The device's report thread may be quicker than the start's return (the
// first report is delivered before it): the start's notice still comes
// first, and the reports follow in order.
TEST_F(UpgradeRoad, ReportsBeforeTheStartReturnsFollowTheStartedNotice)
{
    const int dev = addDevice("127.0.6.1");
    // This switch is static in the simulator, so it is turned back before the first assertion; a
    // failed ASSERT leaves the test at once and would otherwise leave it on for later tests. For
    // the same reason both results are kept in variables until then.
    devsim::Simulator::setUpgradeStartReturnsAfterFirstReport(true);
    const int started = Kessa_Client_StartDeviceUpgrade(dev, m_file.c_str(), 0, 0);
    const bool ended = waitEvent([&](const Event& e) {
        return isConfig(e, KESSA_CONFIG_EVENT_UPGRADE_PROGRESS) && e.v[0] == dev && e.v[3] == 1;
    });
    devsim::Simulator::setUpgradeStartReturnsAfterFirstReport(false);
    ASSERT_EQ(started, 1);
    ASSERT_TRUE(ended);
    const auto steps = progressOf(dev);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front().v[3], 2) << "started";
    int last = -1;
    for (size_t i = 1; i + 1 < steps.size(); ++i) {
        EXPECT_EQ(steps[i].v[3], 4) << i;
        EXPECT_GE(steps[i].v[2], last) << i;
        last = int(steps[i].v[2]);
    }
    EXPECT_EQ(steps.back().v[2], 100);
}

// Checks that a batch runs its devices strictly one after another and reports its end once. The
// whole event list is read after the end, and each device's first start and last done are compared
// by position.
TEST_F(UpgradeRoad, ABatchUpgradesOneDeviceAfterTheOtherThenEndsOnce)
{
    const int ids[3] = {addDevice("127.0.6.2"), addDevice("127.0.6.3"), addDevice("127.0.6.4")};
    // The path and the ids are valid here, so the refusal comes from the count of 0 alone.
    EXPECT_EQ(Kessa_Client_StartDeviceBatchUpgrade(m_file.c_str(), 0, ids, 0), -1);
    ASSERT_EQ(Kessa_Client_StartDeviceBatchUpgrade(m_file.c_str(), 7, ids, 3), 1);
    // The end of the whole batch is reported with device -1 and mode 2. Three upgrades have to run
    // before it, hence the longer bound of 30 seconds.
    ASSERT_TRUE(waitEvent([](const Event& e) {
        return isConfig(e, KESSA_CONFIG_EVENT_UPGRADE_PROGRESS) && e.v[0] == -1 && e.v[1] == 2;
    }, nullptr, 0, 30000));
    const auto all = events();
    int ends = 0;
    // Positions are stored one higher than the index, so 0 can mean not seen: an event at index 0
    // is kept as 1.
    size_t doneOf[3] = {}, startOf[3] = {};
    for (size_t i = 0; i < all.size(); ++i) {
        const Event& e = all[i];
        if (!isConfig(e, KESSA_CONFIG_EVENT_UPGRADE_PROGRESS))
            continue;
        if (e.v[0] == -1)
            ++ends;
        for (int k = 0; k < 3; ++k)
            if (e.v[0] == ids[k]) {
                EXPECT_EQ(e.v[1], 2) << "batch steps run in mode 2";
                if (e.v[3] == 2 && !startOf[k])
                    startOf[k] = i + 1;
                if (e.v[3] == 1)
                    doneOf[k] = i + 1;
            }
    }
    EXPECT_EQ(ends, 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(startOf[k], 0u) << k;
        EXPECT_GT(doneOf[k], startOf[k]) << k;
        if (k > 0) {
            // With positions such as start 1, done 6, start 7, the second device begins after the
            // first has ended; a start at 4 would mean that both ran at once.
            EXPECT_GT(startOf[k], doneOf[k - 1]) << "device " << k << " starts after the previous one ends";
        }
    }
}

// Two upgrades at once, the first of a file the device refuses: its failure
// closes its own upgrade, not the one started after it, which runs to its done.
TEST_F(UpgradeRoad, AFailedUpgradeEndsOnlyItselfWhileAnotherRuns)
{
    sim().setUpgradeStepMs(100);   // the second starts well within the first's step
    const int refused = addDevice("127.0.6.5");
    const int good = addDevice("127.0.6.6");
    // The file is never created, yet the start still returns 1: the failure is reported later, as
    // an event with code 0 and the error in v[4].
    const std::string missing = m_dir.path().toStdString() + "/no-such-firmware.bin";
    ASSERT_EQ(Kessa_Client_StartDeviceUpgrade(refused, missing.c_str(), 0, 0), 1);
    ASSERT_EQ(Kessa_Client_StartDeviceUpgrade(good, m_file.c_str(), 0, 0), 1);
    Event failed, done;
    ASSERT_TRUE(waitEnd(refused, {0}, &failed));
    EXPECT_NE(failed.v[4], 0) << "the device's error";
    ASSERT_TRUE(waitEnd(good, {1}, &done)) << "the other upgrade was closed by the failure";
    EXPECT_EQ(done.v[2], 100);
    // Both handles must be back at 0, the failed upgrade's as well as the finished one's, so that
    // neither record still names an upgrade.
    EXPECT_EQ(cachedUpgradeHandle(refused), 0);
    EXPECT_EQ(cachedUpgradeHandle(good), 0);
    for (const Event& e : progressOf(refused)) {
        EXPECT_NE(e.v[3], 1) << "no done for the refused upgrade";
    }
}

// An upgrade that cannot start leaves no handle of its closed login in the
// record: the next upgrade's login gets that number, and its reports are
// its own device's.
TEST_F(UpgradeRoad, AnUpgradeThatCannotStartLeavesNoHandleBehind)
{
    const int first = addDevice("127.0.6.7");
    const int second = addDevice("127.0.6.8");
    // Only the next upgrade call fails, so the second device's start further down goes through
    // normally.
    sim().failNext("Ardeva_Upgrade", ARDEVA_ERR_BUSY);
    ASSERT_EQ(Kessa_Client_StartDeviceUpgrade(first, m_file.c_str(), 0, 0), 1);
    Event failed;
    // The failure is awaited before the second upgrade starts; only then has the first login been
    // given up, so that its number can be handed out again.
    ASSERT_TRUE(waitEnd(first, {0}, &failed));
    EXPECT_EQ(cachedUpgradeHandle(first), 0);
    // The first device's reports are counted before the second upgrade begins. Any growth by its
    // end would mean that a report was matched to a stale handle.
    const size_t before = progressOf(first).size();
    ASSERT_EQ(Kessa_Client_StartDeviceUpgrade(second, m_file.c_str(), 0, 0), 1);
    Event done;
    ASSERT_TRUE(waitEnd(second, {1}, &done)) << "the second device's reports went elsewhere";
    EXPECT_EQ(progressOf(first).size(), before) << "reports of the second upgrade named the first device";
}

TEST_F(UpgradeRoad, APathTooLongForTheRequestIsRefused)
{
    const std::string path(516, 'p');
    EXPECT_EQ(Kessa_Client_StartDeviceUpgrade(1, path.c_str(), 0, 0), -1);
    // The limit lies between 515 and 516 characters. No device has been added, so the 1 says only
    // that the request was accepted, not that an upgrade runs.
    EXPECT_EQ(Kessa_Client_StartDeviceUpgrade(1, std::string(515, 'p').c_str(), 0, 0), 1);
    const int ids[1] = {1};
    EXPECT_EQ(Kessa_Client_StartDeviceBatchUpgrade(path.c_str(), 0, ids, 1), -1);
}

// ---- LAN search ----------------------------------------------------------------

TEST_F(ConfigRoad, LanSearchSplitsTheCapacityAndMergesByIdentityAndAddress)
{
    devsim::DeviceProfile maker;
    maker.address = "127.0.7.1";
    const int makerSim = sim().addDevice(maker);
    devsim::DeviceProfile onvif;
    onvif.family = devsim::Family::Onvif;
    // The same address as the first device but another family and port: two answers for one place,
    // which the search has to merge into one record.
    onvif.address = "127.0.7.1";
    onvif.port = 8899;
    sim().addDevice(onvif);
    devsim::DeviceProfile other;
    other.address = "127.0.7.2";
    sim().addDevice(other);

    std::vector<Kessa_LanDeviceInfo> out(12);
    int count = 12;
    sim().clearJournal();
    ASSERT_EQ(Kessa_Client_SearchDevice(out.data(), &count, 1, 600, 0), 0);
    bool makerAsked = false, onvifAsked = false;
    for (const devsim::JournalEntry& j : sim().journal()) {
        // The journalled arguments begin with the capacity given to each protocol. Of 12 places,
        // half is 6 and a sixth is 2, so the texts must start with "6," and "2,".
        if (j.function == "Ardeva_SearchDeviceEx")
            makerAsked = j.args.rfind("6,", 0) == 0;
        if (j.function == "Sentra_SearchDevice")
            onvifAsked = j.args.rfind("2,", 0) == 0;
    }
    EXPECT_TRUE(makerAsked) << "half the capacity for the maker's protocol";
    EXPECT_TRUE(onvifAsked) << "a sixth for ONVIF";
    ASSERT_EQ(count, 2);
    int atFirst = 0;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(out[size_t(i)].IPAddress, "127.0.7.1") == 0) {
            ++atFirst;
            EXPECT_EQ(out[size_t(i)].Family, 0) << "the maker's record stays";
        }
    EXPECT_EQ(atFirst, 1);

    // Without the all flag a stored device is cached, not returned.
    devsim::DeviceView view;
    ASSERT_TRUE(sim().device(makerSim, &view));
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    std::strcpy(d.Name, "stored");
    std::strcpy(d.Address, "127.0.7.1");
    // The serial and the MAC are what tie the stored device to its LAN answer; joined by an
    // underscore they also form the key under which the cached answer is looked up below.
    std::strcpy(d.CloudID, view.profile.serial.c_str());
    std::strcpy(d.MAC, view.profile.mac.c_str());
    ASSERT_GT(CDataCenter::Instance()->addDevice(&d), 0);
    // count goes in as the capacity and comes out as the number found, so it has to be set again
    // before each search; left at 2, it would shrink the next one.
    count = 12;
    ASSERT_EQ(Kessa_Client_SearchDevice(out.data(), &count, 0, 600, 0), 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(out[0].IPAddress, "127.0.7.2");
    Kessa_LanDeviceInfo cached;
    const QString key = QString::fromStdString(view.profile.serial + "_" + view.profile.mac);
    EXPECT_GT(CDataCenter::Instance()->getLanDeviceInfo(key, &cached), 0);

    // With the all flag the stored device is returned too, once.
    count = 12;
    ASSERT_EQ(Kessa_Client_SearchDevice(out.data(), &count, 1, 600, 0), 0);
    ASSERT_EQ(count, 2);
    std::vector<std::string> addresses;
    for (int i = 0; i < count; ++i)
        addresses.emplace_back(out[size_t(i)].IPAddress);
    // The order of the answers is not part of what is tested, so the addresses are sorted before
    // they are compared.
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses, (std::vector<std::string>{"127.0.7.1", "127.0.7.2"}));
}

TEST_F(ConfigRoad, AnAddressChangeWithoutLoginMovesTheDevice)
{
    devsim::DeviceProfile s;
    s.address = "127.0.7.5";
    s.password = "pw";
    const int simDevice = sim().addDevice(s);
    std::vector<Kessa_LanDeviceInfo> out(6);
    int count = 6;
    // The device is never stored, only found by this search. The address change names it by serial
    // and MAC, so the search has to come first.
    ASSERT_EQ(Kessa_Client_SearchDevice(out.data(), &count, 1, 300, 1), 0);
    ASSERT_EQ(count, 1);
    devsim::DeviceView view;
    ASSERT_TRUE(sim().device(simDevice, &view));
    const std::string key = view.profile.serial + "_" + view.profile.mac;
    // The refused password must leave the device where it is, since the later call with the right
    // one starts from the same key and must still succeed.
    EXPECT_LE(Kessa_Client_ModifyIPWithoutLogin(key.c_str(), "127.0.7.6", 34567, "255.0.0.0", "127.0.0.1", "admin",
                                                "wrong"), 0);
    EXPECT_EQ(Kessa_Client_ModifyIPWithoutLogin("no such key", "127.0.7.6", 34567, "", "", "admin", "pw"), 0);
    EXPECT_GT(Kessa_Client_ModifyIPWithoutLogin(key.c_str(), "127.0.7.6", 34567, "255.0.0.0", "127.0.0.1", "admin",
                                                "pw"), 0);
    // view is a copy from before the change and has to be fetched again to show the new address.
    ASSERT_TRUE(sim().device(simDevice, &view));
    EXPECT_EQ(view.profile.address, "127.0.7.6");
    Kessa_LanDeviceInfo cached;
    // The cached LAN record must follow the change without another search.
    ASSERT_GT(CDataCenter::Instance()->getLanDeviceInfo(QString::fromStdString(key), &cached), 0);
    EXPECT_STREQ(cached.IPAddress, "127.0.7.6");
}

class AddressRoad : public ConfigRoad
{
protected:
    void SetUp() override
    {
        // The network functions are replaced before the core starts. network() is virtual and is
        // called from SetUp, when the object is complete, so a derived fixture's version is the
        // one used.
        CLoginDeviceMdl::setNetwork(network());
        ConfigRoad::SetUp();
    }
    virtual LoginNetwork network() const
    {
        LoginNetwork net;
        net.ping = [](const char*, int) { return false; };   // every candidate address is free
        net.hostInterface = [](QString* mac, QString* address, QString* mask) {
            if (mac)
                *mac = "02:00:00:00:00:01";
            if (address)
                *address = "127.0.7.20";
            if (mask)
                *mask = "255.0.0.0";
            return true;
        };
        return net;
    }
    void TearDown() override
    {
        ConfigRoad::TearDown();
        CLoginDeviceMdl::setNetwork(LoginNetwork{});
    }
};

TEST_F(AddressRoad, AutomaticAddressAndAnAddressChangeThroughTheLoginModule)
{
    const int dev = addDevice("127.0.7.10");
    Kessa_ModifyIPInfo info;
    std::memset(&info, 0, sizeof info);
    size_t from = eventCount();
    ASSERT_EQ(Kessa_Client_GetAutoGetAddress(dev, &info), 1);
    Event e;
    ASSERT_TRUE(waitEvent([](const Event& x) { return x.type == 1 && x.kind == 15; }, &e, from));
    EXPECT_EQ(e.v[2], 1);
    EXPECT_STREQ(info.LanInfo.IPAddress, "127.0.7.21");

    // The device's LAN record, moved to a new address.
    std::vector<Kessa_LanDeviceInfo> out(6);
    int count = 6;
    ASSERT_EQ(Kessa_Client_SearchDevice(out.data(), &count, 1, 300, 1), 0);
    ASSERT_EQ(count, 1);
    devsim::DeviceView view;
    ASSERT_TRUE(sim().device(simId(dev), &view));
    {
        // addDevice stored the device without serial and MAC. They are copied from the LAN answer
        // so that the stored record and the one to be changed carry the same identity.
        Kessa_DeviceInfo d;
        ASSERT_TRUE(CDataCenter::Instance()->copyDeviceInfo(dev, &d));
        std::strcpy(d.CloudID, out[0].CloudID);
        std::strcpy(d.MAC, out[0].MAC);
        ASSERT_GE(CDataCenter::Instance()->editDevice(dev, &d), 0);
    }
    std::memset(&info, 0, sizeof info);
    // The whole LAN record is taken over and only the address is replaced, so the device's other
    // network settings go back as they were found.
    info.LanInfo = out[0];
    std::strcpy(info.LanInfo.IPAddress, "127.0.7.11");
    std::strcpy(info.UserName, "admin");
    std::strcpy(info.Password, "pw");
    from = eventCount();
    ASSERT_EQ(Kessa_Client_ModifyDeviceIP(dev, &info), 1);
    ASSERT_TRUE(waitEvent([](const Event& x) { return x.type == 1 && x.kind == 16; }, &e, from));
    EXPECT_EQ(e.v[2], 1);
    // The change has to show in two places: the device itself must have moved, and the stored
    // record must name the new address, or the next login would go to the old one.
    ASSERT_TRUE(sim().device(simId(dev), &view));
    EXPECT_EQ(view.profile.address, "127.0.7.11");
    Kessa_DeviceInfo stored;
    ASSERT_TRUE(CDataCenter::Instance()->copyDeviceInfo(dev, &stored));
    EXPECT_STREQ(stored.Address, "127.0.7.11");
}

// Automatic address correction over the LAN search, everything on
// loopback addresses: an address answers the echo when an online simulated
// device sits there.
class CorrectionRoad : public AddressRoad
{
protected:
    LoginNetwork network() const override
    {
        LoginNetwork net = AddressRoad::network();
        net.ping = [](const char* host, int) {
            // Only an online device at exactly this address answers, so free and taken addresses
            // follow the simulator's state at the moment of the call.
            for (const devsim::DeviceView& v : sim().devices())
                if (host && v.online && v.profile.address == host)
                    return true;
            return false;
        };
        return net;
    }
    void TearDown() override
    {
        // The test's own connection to the database is closed first, while the store's file and
        // folder still exist.
        closeStore();
        AddressRoad::TearDown();
    }
    // Changes whenever another connection wrote the device store's file
    // (SQLite's data version, read through one connection of the test's own).
    int storeVersion()
    {
        // The connection is opened once and kept, because data_version can only be compared
        // between reads on the same connection. Any failure gives -1, which no caller may take for
        // a version.
        if (!m_store.isOpen()) {
            QDirIterator it(m_dir.path(), {QStringLiteral("devices.db")}, QDir::Files, QDirIterator::Subdirectories);
            m_store = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("correction-test"));
            m_store.setDatabaseName(it.hasNext() ? it.next() : QString());
            if (m_store.databaseName().isEmpty() || !m_store.open())
                return -1;
        }
        QSqlQuery q(m_store);
        return q.exec(QStringLiteral("PRAGMA data_version")) && q.next() ? q.value(0).toInt() : -1;
    }
    void closeStore()
    {
        m_store.close();
        // Qt wants no QSqlDatabase object to refer to a connection when it is removed, so the
        // member is replaced by an empty one first.
        m_store = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("correction-test"));
    }
    QSqlDatabase m_store;
};

// A LAN answer that finds the device where it is stored leaves it alone (no
// change, no new login, nothing written); one that finds it elsewhere moves
// the stored device there, once.
TEST_F(CorrectionRoad, ALanAnswerMovesADeviceOnlyWhenItFoundItElsewhere)
{
    const int dev = addDevice("127.0.7.41");
    devsim::DeviceView view;
    ASSERT_TRUE(sim().device(simId(dev), &view));
    {
        // As a LAN add stores it: with its serial and MAC.
        Kessa_DeviceInfo d;
        ASSERT_TRUE(CDataCenter::Instance()->copyDeviceInfo(dev, &d));
        std::strcpy(d.CloudID, view.profile.serial.c_str());
        std::strcpy(d.MAC, view.profile.mac.c_str());
        ASSERT_GE(CDataCenter::Instance()->editDevice(dev, &d), 0);
    }
    // Logged in over a session the simulated device holds now.
    auto loggedIn = [&] {
        Kessa_DeviceInfo d;
        return CDataCenter::Instance()->getDeviceStatus(dev) == 2 && CDataCenter::Instance()->copyDeviceInfo(dev, &d) &&
               d.LoginHandle > 0 && sim().sessionDevice(d.LoginHandle) == simId(dev);
    };
    ASSERT_TRUE(waitFor(loggedIn));
    // This opens the connection and proves that it works. Were it to fail unnoticed, -1 would
    // equal -1 and each check for nothing written would pass.
    ASSERT_GE(storeVersion(), 0);
    // The correction of the LAN answers only: the login module's own move of
    // a device that answers nowhere would race the search here.
    ASSERT_EQ(Kessa_Client_SetAutoModifyIP(1), 1);

    // The rows build on each other: each starts from the address the one before it left. The last
    // two together show that a move happens once and that a repeated answer from the new address
    // changes nothing.
    const struct {
        const char* name;
        const char* at;     // where the device answers the search
        bool moves;
    } table[] = {
        {"found where it is stored", "127.0.7.41", false},
        {"found again, unchanged", "127.0.7.41", false},
        {"found at a new address", "127.0.7.42", true},
        {"found where it was moved to", "127.0.7.42", false},
    };
    for (const auto& row : table) {
        Kessa_DeviceInfo before;
        ASSERT_TRUE(CDataCenter::Instance()->copyDeviceInfo(dev, &before)) << row.name;
        // Only the third row differs from the device's present address, so the simulated device is
        // moved just once, behind the core's back.
        if (std::strcmp(view.profile.address.c_str(), row.at) != 0) {
            ASSERT_EQ(sim().changeNetwork(view.profile.mac, "admin", "pw", row.at, "255.255.255.0", "127.0.7.1",
                                          view.profile.port),
                      devsim::Err::Ok)
                << row.name;
            ASSERT_TRUE(sim().device(simId(dev), &view));
        }
        // Version, journal and event index are all taken right before the search, so the checks
        // below see only what the search caused.
        const int version = storeVersion();
        sim().clearJournal();
        const size_t from = eventCount();
        std::vector<Kessa_LanDeviceInfo> out(6);
        int count = 6;
        ASSERT_EQ(Kessa_Client_SearchDevice(out.data(), &count, 1, 300, 1), 0) << row.name;
        ASSERT_EQ(count, 1) << row.name;
        ASSERT_STREQ(out[0].IPAddress, row.at) << row.name;

        Kessa_DeviceInfo after;
        ASSERT_TRUE(CDataCenter::Instance()->copyDeviceInfo(dev, &after)) << row.name;
        EXPECT_STREQ(after.Address, row.at) << row.name;
        auto changed = [](const Event& e) { return e.type == 1 && e.kind == KESSA_DEVICE_INFO_CHANGED; };
        if (row.moves) {
            // The version is read straight after the search without waiting, so the new address
            // has to be written before the search call returns.
            EXPECT_NE(storeVersion(), version) << row.name << ": the new address is stored";
            Event e;
            ASSERT_TRUE(waitEvent(changed, &e, from)) << row.name;
            EXPECT_EQ(e.v[0], dev) << row.name;
            // The login follows the device there.
            EXPECT_TRUE(waitFor(loggedIn)) << row.name;
        } else {
            // An equal handle shows that the session went on; the empty login and logout counts
            // below also rule out a new login that happened to get the same number.
            EXPECT_EQ(after.LoginHandle, before.LoginHandle) << row.name << ": no new login";
            EXPECT_EQ(after.Port, before.Port) << row.name;
            EXPECT_STREQ(after.Name, before.Name) << row.name;
            EXPECT_EQ(storeVersion(), version) << row.name << ": nothing written";
            EXPECT_EQ(journalCount("Ardeva_Login"), 0) << row.name;
            EXPECT_EQ(journalCount("Ardeva_Logout"), 0) << row.name;
            // A move's notice is raised within the search call.
            size_t notices = 0;
            const std::vector<Event> all = events();
            // The count starts at the index taken before the search, so the notice from the third
            // row's move is not held against the fourth.
            for (size_t i = from; i < all.size(); ++i)
                notices += changed(all[i]) ? 1 : 0;
            EXPECT_EQ(notices, 0u) << row.name << ": no change notice";
        }
    }
}

} // namespace configtest
