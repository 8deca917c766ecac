// Decode channels over journalled player tables: which player serves which
// vendor type, open/close, the not-open channel, and the channel registry.
#include "FakePlayers.h"

#include "media/CDecodeChannelRegistry.h"
#include "media/CDecodeSoftChannel.h"
#include "media/MediaSeams.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "KessaPrivateHead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>

using namespace kessa;

namespace {

// The player table, the hooks and the journal belong to the whole process, so both ends of a test
// reset them: fakes and an empty journal before, the linked players after. A test that swaps in
// its own table needs no cleanup.
class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fake::journal().clear();
        setPlayerCalls(fake::players());
        mediaHooks() = MediaHooks{};
    }
    void TearDown() override
    {
        setPlayerCalls(linkedPlayerCalls());
        mediaHooks() = MediaHooks{};
    }
    // Taking the journal also empties it. A bare calls() in a test therefore throws away what the
    // setup steps recorded, and the next calls() shows just the step under test.
    static std::vector<std::string> calls() { return fake::journal().take(); }
};

using ChannelOp = std::function<void(CDecodeChannel&)>;

// The position in the expected string is the vendor type: "MMPD-M--MM-" means Mirela for 0, 1, 5,
// 8 and 9, PlayCtrl for 2, dhplay for 3 and no player call for 4, 6, 7 and 10.
struct RouteCase {
    const char* op;
    ChannelOp run;
    const char* expected; // the player for vendor types 0..10, '-' none
};

} // namespace

TEST_F(PlayerTest, PlayerChoiceByVendorType)
{
    int b, c, s, h, len;
    char buf[32];
    // The InputData row feeds four zero bytes and still expects them at the player, although no
    // key frame came first. The last two rows expect Mirela for all eleven types, even those that
    // open() refuses.
    const std::vector<RouteCase> cases = {
        {"close", [](CDecodeChannel& ch) { ch.close(); }, "MMPD-M--MM-"},
        {"StartPreview", [](CDecodeChannel& ch) { ch.StartPreview(); }, "MMPD-M--MM-"},
        {"StopPreview", [](CDecodeChannel& ch) { ch.StopPreview(); }, "MMPD-M--MM-"},
        {"InputData", [](CDecodeChannel& ch) { const uint8_t d[4] = {}; ch.InputData(d, 4); }, "MMPD----MM-"},
        {"PlaySoundShare", [](CDecodeChannel& ch) { ch.PlaySoundShare(); }, "MM-D----MM-"},
        {"StopSoundShare", [](CDecodeChannel& ch) { ch.StopSoundShare(); }, "MM-D----MM-"},
        {"CatchPic", [](CDecodeChannel& ch) { ch.CatchPic("/tmp/x.bmp"); }, "MM-D-M--MM-"},
        {"SetColor", [](CDecodeChannel& ch) { ch.SetColor(1, 2, 3, 4); }, "MM-D----MM-"},
        {"GetColor", [&](CDecodeChannel& ch) { ch.GetColor(&b, &c, &s, &h); }, "MM-D----MM-"},
        {"Fast", [](CDecodeChannel& ch) { ch.Fast(); }, "MM-D----MM-"},
        {"Slow", [](CDecodeChannel& ch) { ch.Slow(); }, "MM-D----MM-"},
        {"Pause", [](CDecodeChannel& ch) { ch.Pause(true); }, "MM-D----MM-"},
        {"SetPlayPos", [](CDecodeChannel& ch) { ch.SetPlayPos(0.5f); }, "MM-D----MM-"},
        {"GetPlayPos", [](CDecodeChannel& ch) { ch.GetPlayPos(); }, "MM-D----MM-"},
        {"GetPlayedTime", [](CDecodeChannel& ch) { ch.GetPlayedTime(); }, "MM------MM-"},
        {"OneByOne", [](CDecodeChannel& ch) { ch.OneByOne(); }, "MM-D----MM-"},
        {"OneByOneBack", [](CDecodeChannel& ch) { ch.OneByOneBack(); }, "MM-D----MM-"},
        {"GetBufferValue", [](CDecodeChannel& ch) { ch.GetBufferValue(1); }, "MM-D----MM-"},
        {"GetSourceBufferRemain", [](CDecodeChannel& ch) { ch.GetSourceBufferRemain(); }, "MM-D----MM-"},
        {"ResetSourceBuffer", [](CDecodeChannel& ch) { ch.ResetSourceBuffer(); }, "MM-D----MM-"},
        {"ResetBuffer", [](CDecodeChannel& ch) { ch.ResetBuffer(); }, "MM-D----MM-"},
        {"RefreshPlay", [](CDecodeChannel& ch) { ch.RefreshPlay(); }, "MM-D----MM-"},
        {"QueryInfo", [&](CDecodeChannel& ch) { ch.QueryInfo(1, buf, sizeof buf, &len); }, "MM-D----MM-"},
        {"SetVolume", [](CDecodeChannel& ch) { ch.SetVolume(100); }, "MM-D----MM-"},
        {"GetVolume", [](CDecodeChannel& ch) { ch.GetVolume(); }, "MM-D----MM-"},
        {"GetPictureSize", [&](CDecodeChannel& ch) { ch.GetPictureSize(&b, &c); }, "M--D----MM-"},
        {"SetFluency", [](CDecodeChannel& ch) { ch.SetFluency(4); }, "MM------MM-"},
        {"SetFileEndCallBack", [](CDecodeChannel& ch) { ch.SetFileEndCallBack(nullptr, nullptr); }, "MM-D----MM-"},
        {"DisplayRegion", [](CDecodeChannel& ch) { ch.DisplayRegion(0, 0, 0, 8, 8, 0, 0, true); }, "M-------MM-"},
        {"SetRenderStatus", [](CDecodeChannel& ch) { ch.SetRenderStatus(false); }, "MM---MM-MM-"},
        {"SetDecodeMode", [](CDecodeChannel& ch) { ch.SetDecodeMode(1); }, "MMMMMMMMMMM"},
        {"SetPlayCallBack", [](CDecodeChannel& ch) { ch.SetPlayCallBack(1, 0, 0); }, "MMMMMMMMMMM"},
    };
    for (const RouteCase& rc : cases) {
        std::string got;
        for (int vendor = 0; vendor <= 10; ++vendor) {
            // A fresh channel for each pair of operation and type keeps one operation's state out
            // of the next. The result of open() is ignored on purpose, since some types can't be
            // opened and their answer belongs in the string too.
            CDecodeSoftChannel channel(3);
            channel.open(0, vendor, true);
            // Drops the calls made by open(), which would otherwise put a letter in the string for
            // operations that reach no player.
            calls();
            rc.run(channel);
            // Adds one letter however many calls the operation made: StartPreview on type 0 makes
            // several Mirela calls and still counts as a single M. It has to be read before
            // close() adds its own calls.
            got += fake::journal().libraries();
            channel.close();
        }
        EXPECT_EQ(rc.expected, got) << rc.op;
    }
}

TEST_F(PlayerTest, OpenByVendorType)
{
    // The list of calls is compared in order. PlayCtrl sets the mode after opening the stream,
    // dhplay before it, and types 0 and 9 create a frame parser last. Type 7 opens with an empty
    // list, which differs from a refused type just in its result.
    struct Case {
        int vendor;
        bool realTime;
        bool ok;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {0, true, true, {"Mirela.OpenStream", "Mirela.SetStreamOpenMode", "Fluvio.Create"}},
        {9, false, true, {"Mirela.OpenStream", "Mirela.SetStreamOpenMode", "Fluvio.Create"}},
        {2, true, true, {"PlayCtrl.OpenStream", "PlayCtrl.SetStreamOpenMode"}},
        {3, true, true, {"dhplay.SetStreamOpenMode", "dhplay.OpenStream"}},
        {7, true, true, {}},
        {4, true, false, {}},
        {6, true, false, {}},
        {10, true, false, {}},
        {-1, true, false, {}},
    };
    for (const Case& c : cases) {
        CDecodeSoftChannel channel(7);
        calls();
        EXPECT_EQ(c.ok, channel.open(0, c.vendor, c.realTime)) << c.vendor;
        EXPECT_EQ(c.calls, calls()) << c.vendor;
        EXPECT_EQ(c.ok, channel.isOpened()) << c.vendor;
        // The type is stored even when open() refuses it, as for 4 or -1.
        EXPECT_EQ(c.vendor, channel.vendorType());
    }
}

// The arguments PlayCtrl and the maker's player are opened with.
namespace {
// The player table takes plain function pointers, which can't capture a test's locals, so the
// fakes leave their arguments here. The starting values 99, 0 and -1 differ from the expected
// ones, so a fake that was never called is noticed.
std::vector<uint8_t> g_header;
uint32_t g_mode = 99, g_buffer = 0;
int32_t g_port = -1;
int32_t playCtrlOpen(int32_t port, const uint8_t* header, uint32_t length, uint32_t buffer)
{
    g_port = port;
    // Copies the bytes, since the pointer is known to be good just for the length of this call.
    g_header.assign(header, header + length);
    g_buffer = buffer;
    return 1;
}
// Reports failure, and the test still expects open() to succeed. The maker's player is treated
// differently: there a failed mode call closes the stream again.
int32_t playCtrlMode(int32_t, uint32_t mode)
{
    g_mode = mode;
    return 0; // ignored
}
} // namespace

TEST_F(PlayerTest, PlayCtrlOpensWithItsStreamHeader)
{
    // Starts from the full set of fakes and replaces two entries, so the other calls still go to
    // the journal.
    PlayerCalls table = fake::players();
    table.playctrl.OpenStream = &playCtrlOpen;
    table.playctrl.SetStreamOpenMode = &playCtrlMode;
    setPlayerCalls(table);
    CDecodeSoftChannel channel(42);
    ASSERT_TRUE(channel.open(0, KESSA_VENDOR_HCNET, false));
    // The comparison covers all 40 bytes and the length, so a changed, missing or extra byte
    // fails.
    const std::vector<uint8_t> expected = {0x34, 0x48, 0x4B, 0x48, 0xFE, 0xB3, 0xD0, 0xD6, 0x08, 0x03, 0x04, 0x20,
                                           0x00, 0x00, 0x00, 0x00, 0x03, 0x10, 0x01, 0x10, 0x01, 0x10, 0x10, 0x00,
                                           0x80, 0x3E, 0x00, 0x00, 0x60, 0x01, 0x20, 0x01, 0x11, 0x10, 0x00, 0x00,
                                           0x04, 0x00, 0x00, 0x00};
    EXPECT_EQ(expected, g_header);
    EXPECT_EQ(42, g_port);
    EXPECT_EQ(4096000u, g_buffer);
    // This is the mode for realTime false, as passed to open() above.
    EXPECT_EQ(1u, g_mode);
}

TEST_F(PlayerTest, OpenTwiceKeepsThePortAndStoresTheNewType)
{
    CDecodeSoftChannel channel(1);
    ASSERT_TRUE(channel.open(0, 0, true));
    calls();
    // On an open channel open() answers true without closing the old stream or opening a dhplay
    // one; what changes is the stored type.
    EXPECT_TRUE(channel.open(0, 3, true));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(3, channel.vendorType());
}

TEST_F(PlayerTest, FailedMakerOpenStillMakesTheFrameParser)
{
    // The failing call, and the calls made: a stream that opened but got no
    // mode is closed again.
    const struct {
        const char* failing;
        std::vector<std::string> calls;
    } cases[] = {
        {"Mirela.OpenStream", {"Mirela.OpenStream", "Fluvio.Create", "Fluvio.Destroy"}},
        {"Mirela.SetStreamOpenMode",
         {"Mirela.OpenStream", "Mirela.SetStreamOpenMode", "Mirela.CloseStream", "Fluvio.Create", "Fluvio.Destroy"}},
    };
    for (const auto& c : cases) {
        // clear() also drops the results forced by the previous case. Without it Mirela.OpenStream
        // would still fail in the second case, which needs it to succeed to reach the mode call.
        fake::journal().clear();
        fake::journal().setResult(c.failing, 0);
        CDecodeSoftChannel channel(1);
        EXPECT_FALSE(channel.open(0, 0, true)) << c.failing;
        EXPECT_FALSE(channel.isOpened()) << c.failing;
        EXPECT_TRUE(channel.hasFrameParser()) << c.failing;
        EXPECT_EQ(-1, channel.codec()) << c.failing;
        // Closing the parser here puts Fluvio.Destroy in the journal before it is read below. Left
        // to the channel's destructor, the call would come after the comparison.
        EXPECT_EQ(1, channel.CloseFrameParser()) << c.failing;
        EXPECT_FALSE(channel.hasFrameParser()) << c.failing;
        EXPECT_EQ(c.calls, calls()) << c.failing;
    }
}

TEST_F(PlayerTest, Type7PassesTheStreamThroughWithoutAPlayer)
{
    CDecodeSoftChannel channel(1);
    ASSERT_TRUE(channel.open(0, 7, true));
    const uint8_t chunk[3] = {1, 2, 3};
    // The channel counts as open, so success together with an empty journal is the expected
    // answer, also for chunks that hold no key frame.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(channel.InputData(chunk, 3));
    EXPECT_TRUE(channel.StartPreview());
    EXPECT_TRUE(calls().empty());
}

namespace {

// Builds a chunk as the maker's stream carries it. The header is written first, while
// payload.size() is still the bare payload length it has to state; then the n bytes really used,
// not the whole buffer, go in front.
std::vector<uint8_t> privateFrame(int kind, std::vector<uint8_t> payload)
{
    KESSA_FRAME_DESC desc{};
    desc.year = 2026;
    desc.month = desc.day = 1;
    desc.frameRate = 25;
    desc.width = 704;
    desc.height = 576;
    uint8_t head[KESSA_PRIVATE_HEAD_MAX_SIZE];
    const size_t n = writePrivateHead(desc, kind, uint32_t(payload.size()), head);
    payload.insert(payload.begin(), head, head + n);
    return payload;
}

// Counts the InputData calls of whichever player got them, by a part of the name. It empties the
// journal, so each count covers the time since the last one, and other calls made in that time are
// lost.
int inputCalls()
{
    int n = 0;
    for (const std::string& c : fake::journal().take())
        n += c.find("InputData") != std::string::npos;
    return n;
}

} // namespace

// A stream's chunks before its first key frame never reach the decoder;
// from the key frame on every chunk does, and a reopened channel waits
// for the next stream's key frame again.
TEST_F(PlayerTest, ChunksBeforeTheFirstKeyFrameAreDropped)
{
    const std::vector<uint8_t> avcSlice = {0, 0, 0, 1, 0x41, 0x9A, 0x11};
    const std::vector<uint8_t> avcKey = {0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xCE, 0, 0, 1, 0x65, 0x88};
    const std::vector<uint8_t> hevcSlice = {0, 0, 0, 1, 0x02, 0x01, 0xD0};
    const std::vector<uint8_t> hevcKey = {0, 0, 0, 1, 0x40, 0x01, 0x0C, 0, 0, 1, 0x26, 0x01, 0xAF};
    struct Case {
        const char* name;
        int vendor;
        std::vector<uint8_t> other, key;
    };
    // Private headers state the frame kind, while the bare chunks have none, so there the kind
    // must come from the H.264 or H.265 bytes themselves. The audio case shows that sound before
    // the first key frame is held back as well.
    const std::vector<Case> cases = {
        {"maker, private header", 0, privateFrame(KESSA_FRAME_VIDEO, avcSlice), privateFrame(KESSA_FRAME_KEY, avcKey)},
        {"maker, audio first", 0, privateFrame(KESSA_FRAME_AUDIO, {0xD5, 0xD5}), privateFrame(KESSA_FRAME_KEY, hevcKey)},
        {"ONVIF, bare H.264", 1, avcSlice, avcKey},
        {"HCNetSDK, bare H.264", 2, avcSlice, avcKey},
        {"dhnetsdk, bare H.265", 3, hevcSlice, hevcKey},
    };
    for (const Case& c : cases) {
        CDecodeSoftChannel channel(2);
        ASSERT_TRUE(channel.open(0, c.vendor, true)) << c.name;
        calls();
        // Two other chunks give 0 player calls; the key frame and one more chunk give 2. The
        // second round expects the same numbers, which fails if the channel still remembers the
        // key frame of the first.
        for (int round = 0; round < 2; ++round) {
            // A dropped chunk is reported as success, so the caller can't tell it from one the
            // player took.
            EXPECT_TRUE(channel.InputData(c.other.data(), uint32_t(c.other.size()))) << c.name;
            EXPECT_TRUE(channel.InputData(c.other.data(), uint32_t(c.other.size()))) << c.name;
            EXPECT_EQ(inputCalls(), 0) << c.name;
            EXPECT_TRUE(channel.InputData(c.key.data(), uint32_t(c.key.size()))) << c.name;
            EXPECT_TRUE(channel.InputData(c.other.data(), uint32_t(c.other.size()))) << c.name;
            EXPECT_EQ(inputCalls(), 2) << c.name;
            // The channel is still open at this point, so this is the repeated open() that keeps
            // the port. It must start the wait for a key frame again all the same.
            channel.open(0, c.vendor, true);   // the next stream
            calls();
        }
        channel.close();
    }
}

// A picture the player refuses (its buffer full) leaves a gap the next
// pictures refer to: they wait for the next key frame rather than smear.
// A refused sound chunk leaves the pictures alone.
TEST_F(PlayerTest, PicturesAfterARefusedPictureWaitForTheNextKeyFrame)
{
    const std::vector<uint8_t> avcSlice = {0, 0, 0, 1, 0x41, 0x9A, 0x11};
    const std::vector<uint8_t> avcKey = {0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xCE, 0, 0, 1, 0x65, 0x88};
    const std::vector<uint8_t> hevcSlice = {0, 0, 0, 1, 0x02, 0x01, 0xD0};
    const std::vector<uint8_t> hevcKey = {0, 0, 0, 1, 0x40, 0x01, 0x0C, 0, 0, 1, 0x26, 0x01, 0xAF};
    const std::vector<uint8_t> sound = privateFrame(KESSA_FRAME_AUDIO, {0xD5, 0xD5});
    struct Case {
        const char* name;
        int vendor;
        bool realTime;
        std::vector<uint8_t> picture, key;
    };
    const std::vector<Case> cases = {
        {"maker playback", 0, false, privateFrame(KESSA_FRAME_VIDEO, avcSlice), privateFrame(KESSA_FRAME_KEY, avcKey)},
        {"maker live", 0, true, privateFrame(KESSA_FRAME_VIDEO, hevcSlice), privateFrame(KESSA_FRAME_KEY, hevcKey)},
        {"ONVIF, bare H.264", 1, true, avcSlice, avcKey},
        {"HCNetSDK, bare H.264", 2, true, avcSlice, avcKey},
        {"dhnetsdk, bare H.265", 3, true, hevcSlice, hevcKey},
    };
    // Sets all three players at once, so a case needn't know which one its vendor type uses. 0
    // stands for a refusal and 1 for success.
    auto refuse = [](bool on) {
        for (const char* name : {"Mirela.InputData", "PlayCtrl.InputData", "dhplay.InputData"})
            fake::journal().setResult(name, on ? 0 : 1);
    };
    for (const Case& c : cases) {
        CDecodeSoftChannel channel(2);
        ASSERT_TRUE(channel.open(0, c.vendor, c.realTime)) << c.name;
        // The key frame has to come first, or the picture would be dropped as one before the start
        // of the stream and the refusal would never be reached.
        EXPECT_TRUE(channel.InputData(c.key.data(), uint32_t(c.key.size()))) << c.name;
        EXPECT_TRUE(channel.InputData(c.picture.data(), uint32_t(c.picture.size()))) << c.name;
        calls();
        refuse(true);
        EXPECT_FALSE(channel.InputData(c.picture.data(), uint32_t(c.picture.size()))) << c.name;
        refuse(false);
        // The refused call is in the journal too, so the count is 1: the chunk did reach the
        // player.
        EXPECT_EQ(inputCalls(), 1) << c.name;
        // The player accepts input again by now, so it is the channel's own wait that keeps these
        // three pictures back.
        for (int i = 0; i < 3; ++i)
            channel.InputData(c.picture.data(), uint32_t(c.picture.size()));
        EXPECT_EQ(inputCalls(), 0) << c.name << ": pictures after the gap";
        EXPECT_TRUE(channel.InputData(c.key.data(), uint32_t(c.key.size()))) << c.name;
        EXPECT_TRUE(channel.InputData(c.picture.data(), uint32_t(c.picture.size()))) << c.name;
        EXPECT_EQ(inputCalls(), 2) << c.name << ": from the key frame on";
        // The sound chunk is built with a private header, so it makes sense for the maker's type
        // alone. The refused sound and the picture after it both reach the player, hence 2 calls.
        if (c.vendor == 0) {
            refuse(true);
            EXPECT_FALSE(channel.InputData(sound.data(), uint32_t(sound.size()))) << c.name;
            refuse(false);
            EXPECT_TRUE(channel.InputData(c.picture.data(), uint32_t(c.picture.size()))) << c.name;
            EXPECT_EQ(inputCalls(), 2) << c.name << ": a refused sound chunk";
        }
        channel.close();
    }
}

TEST_F(PlayerTest, NotOpenChannelAnswersNoWithoutPlayerCalls)
{
    // Each call has to be answered by the channel itself: false for most, 0 for the two numeric
    // getters and true for close(). SetDecodeMode and SetPlayCallBack can't be listed here, as the
    // routing table expects them at the player even after a refused open.
    CDecodeSoftChannel channel(4);
    int b = 0, c = 0, s = 0, h = 0, len = 0;
    char buf[24];
    const uint8_t d[4] = {};
    EXPECT_TRUE(channel.close()); // nothing to close
    EXPECT_FALSE(channel.StartPreview());
    EXPECT_FALSE(channel.StopPreview());
    EXPECT_FALSE(channel.InputData(d, 4));
    EXPECT_FALSE(channel.PlaySoundShare());
    EXPECT_FALSE(channel.CatchPic("/tmp/x.bmp"));
    EXPECT_FALSE(channel.SetColor(1, 2, 3, 4));
    EXPECT_FALSE(channel.GetColor(&b, &c, &s, &h));
    EXPECT_FALSE(channel.Pause(false));
    EXPECT_FALSE(channel.ResetBuffer());
    EXPECT_FALSE(channel.QueryInfo(1, buf, sizeof buf, &len));
    EXPECT_FALSE(channel.SetVolume(1));
    EXPECT_EQ(0, channel.GetVolume());
    EXPECT_FALSE(channel.GetPictureSize(&b, &c));
    EXPECT_FALSE(channel.SetFluency(3));
    EXPECT_FALSE(channel.DisplayRegion(0, 0, 0, 0, 0, 0, 0, false));
    EXPECT_EQ(0, channel.GetPlayedTime());
    EXPECT_TRUE(calls().empty());
}

TEST_F(PlayerTest, PictureSizeNeedsBothOutputs)
{
    CDecodeSoftChannel channel(4);
    ASSERT_TRUE(channel.open(0, 0, true));
    // Starts at 5 so that the zeros expected after the player's failure can be told from untouched
    // values.
    int w = 5, h = 5;
    EXPECT_FALSE(channel.GetPictureSize(&w, nullptr));
    EXPECT_FALSE(channel.GetPictureSize(nullptr, &h));
    fake::journal().setResult("Mirela.GetPictureSize", 0);
    EXPECT_FALSE(channel.GetPictureSize(&w, &h));
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
}

TEST_F(PlayerTest, QueryInfoGivesTheFrameTimeAsLocalCalendarTime)
{
    const time_t stamp = 1700000000;
    fake::journal().setResult("Mirela.GetCurTime", stamp);
    CDecodeSoftChannel channel(4);
    ASSERT_TRUE(channel.open(0, 0, true));
    char buf[24];
    int len = 0;
    // The answer is six 32-bit numbers, 6 * 4 = 24 bytes, so 23 is one too few. The needed size is
    // given even on this failure, and a caller can use it to try again.
    EXPECT_FALSE(channel.QueryInfo(1, buf, 23, &len));
    EXPECT_EQ(24, len);
    // The buffer is large enough here, so it is the query type 2 that is refused.
    EXPECT_FALSE(channel.QueryInfo(2, buf, 24, &len));
    ASSERT_TRUE(channel.QueryInfo(1, buf, 24, &len));
    // The expected values go through the same local time zone as the channel's, so the test
    // doesn't depend on where it runs.
    struct tm local {};
    localtime_r(&stamp, &local);
    // The order is year, month, day, hour, minute, second, with the full year and months from 1.
    // The bytes are copied out because a char buffer needn't be aligned for int32_t.
    int32_t v[6];
    std::memcpy(v, buf, sizeof v);
    EXPECT_EQ(local.tm_year + 1900, v[0]);
    EXPECT_EQ(local.tm_mon + 1, v[1]);
    EXPECT_EQ(local.tm_mday, v[2]);
    EXPECT_EQ(local.tm_hour, v[3]);
    EXPECT_EQ(local.tm_min, v[4]);
    EXPECT_EQ(local.tm_sec, v[5]);
    // The same stamp comes back here unconverted, in seconds.
    EXPECT_EQ(int64_t(stamp), channel.GetPlayedTime());
}

TEST_F(PlayerTest, ResetBufferStopsAtTheFirstFailure)
{
    CDecodeSoftChannel channel(4);
    ASSERT_TRUE(channel.open(0, 0, true));
    calls();
    EXPECT_TRUE(channel.ResetBuffer());
    // One reset of the channel makes two calls to the player. When the first fails, as forced
    // below, the second is not made and the result is false.
    EXPECT_EQ((std::vector<std::string>{"Mirela.ResetBuffer", "Mirela.ResetBuffer"}), calls());
    fake::journal().setResult("Mirela.ResetBuffer", 0);
    EXPECT_FALSE(channel.ResetBuffer());
    EXPECT_EQ((std::vector<std::string>{"Mirela.ResetBuffer"}), calls());
}

TEST_F(PlayerTest, StartPreviewOfTheMakerPlayer)
{
    CDecodeSoftChannel channel(4);
    // Setting the window before open() is allowed: it is kept for the later preview and makes no
    // player call of its own.
    channel.SetPlayWnd(77);
    ASSERT_TRUE(channel.open(0, 0, true));
    calls();
    EXPECT_TRUE(channel.StartPreview());
    // The order is part of the check: both callbacks and the display buffer are set before Play
    // starts the output.
    EXPECT_EQ((std::vector<std::string>{"Mirela.SetDrawCallBack", "Mirela.SetInfoFrameCallBack_V2",
                                        "Mirela.SetDisplayBuf", "Mirela.Play"}),
              calls());
    // A new window while playing takes the drawing along; a null one is ignored.
    EXPECT_TRUE(channel.SetPlayWnd(78));
    EXPECT_EQ((std::vector<std::string>{"Mirela.Play"}), calls());
    // The refused null window leaves 78 in place.
    EXPECT_FALSE(channel.SetPlayWnd(0));
    EXPECT_EQ(78u, channel.GetPlayWnd());
    fake::journal().setResult("Mirela.Play", 0);
    EXPECT_FALSE(channel.StartPreview());
    // After a failed Play the channel asks the player for its error, and that has to be the last
    // call.
    EXPECT_EQ("Mirela.GetLastError", calls().back());
}

// The first maker's preview of the process probes OpenGL, once; without an
// X display the answer is "no" and nothing is asked.
TEST_F(PlayerTest, OpenGLIsProbedOnceAndKept)
{
    // state is the answer kept in CDataCenter and asked is the number of probes over three
    // previews. An empty DISPLAY counts like an unset one. The last case has no window and is
    // still probed, with window 0.
    struct Case {
        const char* display; // null: unset
        uintptr_t window;
        bool renderer;       // what the renderer would answer
        int state;
        int asked;
    };
    const Case cases[] = {
        {":5", 77, true, 1, 1}, {":5", 77, false, 0, 1}, {nullptr, 77, true, 0, 0},
        {"", 77, true, 0, 0},   {":5", 0, true, 1, 1},
    };
    const char* saved = std::getenv("DISPLAY");
    // The text is copied because setenv below may invalidate the pointer from getenv. From then on
    // the pointer just tells whether the variable was set.
    const std::string savedDisplay = saved ? saved : "";
    for (const Case& c : cases) {
        if (c.display)
            setenv("DISPLAY", c.display, 1);
        else
            unsetenv("DISPLAY");
        // -1 means not probed yet. The answer outlives the channels, so without this reset the
        // first case would decide all the others.
        CDataCenter::Instance()->setOpenGLState(-1);
        int asked = 0;
        mediaHooks().supportsOpenGL = [&](uintptr_t window) {
            ++asked;
            // Says yes just for the channel's own window, so a probe with a wrong handle would
            // show up as state 0.
            return c.renderer && window == c.window;
        };
        for (int preview = 0; preview < 3; ++preview) {
            // A new channel for each preview shows that the answer is kept for the process and not
            // in the channel.
            CDecodeSoftChannel channel(4);
            // SetPlayWnd refuses 0, so the case without a window leaves it unset.
            if (c.window)
                channel.SetPlayWnd(c.window);
            ASSERT_TRUE(channel.open(0, 0, true));
            ASSERT_TRUE(channel.StartPreview());
            EXPECT_EQ(c.state, CDataCenter::Instance()->getOpenGLState()) << c.window << "/" << preview;
            channel.close();
        }
        EXPECT_EQ(c.asked, asked) << (c.display ? c.display : "unset") << "/" << c.window;
    }
    if (saved)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
    // Leaves the state unprobed, so a later test doesn't inherit the last case's answer.
    CDataCenter::Instance()->setOpenGLState(-1);
}

TEST_F(PlayerTest, ResumeAlsoPlaysAgain)
{
    CDecodeSoftChannel channel(4);
    ASSERT_TRUE(channel.OpenFile(6, "/tmp/file.h264"));
    // The file reference callback has to be set before the file is opened.
    EXPECT_EQ((std::vector<std::string>{"Mirela.SetFileRefCallBack", "Mirela.OpenFile"}), calls());
    // type 6 plays files only
    EXPECT_FALSE(channel.Pause(false));
    CDecodeSoftChannel live(5);
    ASSERT_TRUE(live.open(0, 8, false));
    calls();
    EXPECT_TRUE(live.Pause(true));
    EXPECT_EQ((std::vector<std::string>{"Mirela.Pause"}), calls());
    EXPECT_TRUE(live.Pause(false));
    // Resuming makes two player calls, Pause and then Play, while pausing makes the first alone.
    EXPECT_EQ((std::vector<std::string>{"Mirela.Pause", "Mirela.Play"}), calls());
}

TEST_F(PlayerTest, OpenFileByVendorType)
{
    std::string got;
    for (int vendor = 0; vendor <= 10; ++vendor) {
        CDecodeSoftChannel channel(3);
        const bool ok = channel.OpenFile(vendor, "/tmp/f");
        // Read before CloseFile, so the letter stands for the opening call alone.
        got += fake::journal().libraries();
        EXPECT_EQ(ok, channel.isOpened());
        channel.CloseFile();
        EXPECT_FALSE(channel.isOpened());
        calls();
    }
    // Types 6 and 7 are the reverse of the stream case: 6 opens files but no stream, while 7 opens
    // a stream but reaches no player for a file.
    EXPECT_EQ("MMPD-MM-MM-", got);
}

TEST_F(PlayerTest, DestroyingAnOpenChannelClosesItsPort)
{
    {
        CDecodeSoftChannel channel(4);
        ASSERT_TRUE(channel.open(0, 0, true));
        ASSERT_TRUE(channel.StartPreview());
        calls();
    }
    // The channel went out of scope at the brace above, so these are its destructor's calls. Play
    // is stopped before the stream is closed, and the frame parser goes last.
    EXPECT_EQ((std::vector<std::string>{"Mirela.Stop", "Mirela.CloseStream", "Fluvio.Destroy"}), calls());
}

// --- registry ---

TEST_F(PlayerTest, RegistrySizingAndSpecialChannels)
{
    CDecodeChannelRegistry registry;
    // Sizes outside the range are refused, and until an init succeeds there is no channel at all,
    // not even the special 490.
    EXPECT_FALSE(registry.init(321));
    EXPECT_FALSE(registry.init(-1));
    EXPECT_EQ(nullptr, registry.getChannel(0));
    EXPECT_EQ(nullptr, registry.getChannel(490));

    ASSERT_TRUE(registry.init(320));
    // A refused second init leaves the first in force, so the count stays 320.
    EXPECT_FALSE(registry.init(321));
    EXPECT_EQ(320, registry.windowCount());
    struct Case {
        int index;
        int port; // -1: none
    };
    // With 320 windows, 319 is the last valid index and 320 the first invalid one. 490 lies
    // outside the windows but has its own channel; 499 has none here, although the talk calls
    // accept it as a port.
    for (const Case& c : std::vector<Case>{{0, 0}, {319, 319}, {320, -1}, {-1, -1}, {490, 490}, {499, -1}, {1000, -1}}) {
        auto channel = registry.getChannel(c.index);
        if (c.port < 0) {
            EXPECT_EQ(nullptr, channel) << c.index;
        } else {
            ASSERT_NE(nullptr, channel) << c.index;
            EXPECT_EQ(c.port, channel->GetPort()) << c.index;
        }
    }
    EXPECT_EQ(registry.getChannel(490), registry.getChannel(490));
    EXPECT_TRUE(calls().empty()); // making channels touches no player
}

TEST_F(PlayerTest, RegistryHandsOutOneChannelPerWindowUntilReleased)
{
    CDecodeChannelRegistry registry;
    ASSERT_TRUE(registry.init(16));
    auto first = registry.getChannel(5);
    EXPECT_EQ(first, registry.getChannel(5));
    EXPECT_EQ(nullptr, registry.getChannel(16));
    // Watches the channel without keeping it alive, so expired() tells when the last real holder
    // has let go.
    std::weak_ptr<CDecodeChannel> watch = first;
    registry.releaseChannel(5);
    registry.releaseChannel(16); // outside: nothing
    registry.releaseChannel(490);
    // The special channel can still be had after its release.
    EXPECT_NE(nullptr, registry.getChannel(490));
    // A holder keeps the released channel alive; the window gets a new one.
    EXPECT_FALSE(watch.expired());
    auto second = registry.getChannel(5);
    // The old channel is still held by first, so its address can't have been reused and comparing
    // the pointers is meaningful.
    EXPECT_NE(first.get(), second.get());
    // This was the last holder, since the registry gave up its share at the release.
    first.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(PlayerTest, TalkStreamOpensAndUnwinds)
{
    CDecodeChannelRegistry registry;
    const std::vector<std::string> fullOpen = {"Mirela.OpenStream", "Mirela.SetStreamOpenMode",
                                               "Mirela.SetDisplayBuf", "Mirela.Play", "Mirela.PlaySoundShare"};
    struct Case {
        int vendor;
        const char* failing; // the call that fails, or none
        bool ok;
        std::vector<std::string> calls;
    };
    // Each failure undoes just what was done before it. After a failed OpenStream there is nothing
    // to undo, after SetDisplayBuf or Play the stream is closed, and after PlaySoundShare playing
    // is stopped first. Types 2 and 3 are refused without a call.
    const std::vector<Case> cases = {
        {2, nullptr, false, {}},
        {3, nullptr, false, {}},
        {1, nullptr, true, fullOpen},
        {0, "Mirela.OpenStream", false, {"Mirela.OpenStream"}},
        {8, "Mirela.SetDisplayBuf", false,
         {"Mirela.OpenStream", "Mirela.SetStreamOpenMode", "Mirela.SetDisplayBuf", "Mirela.CloseStream"}},
        {9, "Mirela.Play", false,
         {"Mirela.OpenStream", "Mirela.SetStreamOpenMode", "Mirela.SetDisplayBuf", "Mirela.Play",
          "Mirela.CloseStream"}},
        {9, "Mirela.PlaySoundShare", false,
         {"Mirela.OpenStream", "Mirela.SetStreamOpenMode", "Mirela.SetDisplayBuf", "Mirela.Play",
          "Mirela.PlaySoundShare", "Mirela.Stop", "Mirela.CloseStream"}},
    };
    for (const Case& c : cases) {
        // Drops the failure forced by the previous case as well as its calls.
        fake::journal().clear();
        if (c.failing)
            fake::journal().setResult(c.failing, 0);
        EXPECT_EQ(c.ok, registry.openTalkStream(CDecodeChannelRegistry::kTalkPort, c.vendor)) << c.vendor;
        EXPECT_EQ(c.calls, calls()) << c.vendor << " " << (c.failing ? c.failing : "");
    }
    fake::journal().clear();
    // Closing goes on after a failed step: Stop and CloseStream still follow, and the failure
    // shows in the result alone.
    fake::journal().setResult("Mirela.StopAudio", 0);
    EXPECT_FALSE(registry.closeTalkStream(499, 0));
    EXPECT_EQ((std::vector<std::string>{"Mirela.StopAudio", "Mirela.Stop", "Mirela.CloseStream"}), calls());
    EXPECT_FALSE(registry.closeTalkStream(499, 2));
    const uint8_t audio[8] = {};
    EXPECT_FALSE(registry.inputTalkData(499, 3, audio, 8));
    // Covers both refusals above, the close for type 2 and the input for type 3.
    EXPECT_TRUE(calls().empty());
}

namespace {
// The test looks at the player calls and not at captured sound, so the callback has nothing to do.
void noCapture(const uint8_t*, uint32_t, void*) {}
} // namespace

TEST_F(PlayerTest, AudioCaptureOnlyForTheMakersProtocol)
{
    CDecodeChannelRegistry registry;
    std::string got;
    for (int vendor = 0; vendor <= 10; ++vendor) {
        registry.startAudioCapture(&noCapture, 16, 8000, 640, 0, nullptr, vendor);
        registry.stopAudioCapture(vendor);
        // Start and stop together add one letter, M for types 0, 8 and 9. Type 1 gets none here,
        // although Mirela plays its streams.
        got += fake::journal().libraries();
    }
    EXPECT_EQ("M-------MM-", got);
}

TEST_F(PlayerTest, DecodeExceptionsAreThrottledPerWindow)
{
    std::vector<LogicMsg> posted;
    // Takes messages until the broker has none left; popIncoming returns 0 for each one it hands
    // over.
    auto drain = [&] {
        LogicMsg m;
        while (CMessageBroker::Instance()->popIncoming(m) == 0)
            posted.push_back(m);
    };
    // The broker is shared by the whole process, so messages left by earlier tests are taken out
    // before counting starts.
    drain();
    CDecodeChannelRegistry registry;
    ASSERT_TRUE(registry.init(320));
    struct Case {
        int window, value;
        int64_t now;
        bool posts;
    };
    // The cases build on each other and must stay in order. Window 5 posts value 7 at 1000; the
    // repeats at 1005 and 1010 are held back, so a distance of 10 is still too short. Value 8
    // posts at 1011 because it is new, and again at 1022, 11 later. Window 6 has its own memory,
    // and indexes without a channel post nothing.
    const std::vector<Case> cases = {
        {5, 7, 1000, true},   {5, 7, 1005, false}, {5, 7, 1010, false}, {5, 8, 1011, true},
        {5, 8, 1022, true},   {6, 8, 1022, true},  {490, 3, 1000, true}, {490, 3, 1001, false},
        {319, 1, 1000, true}, {320, 1, 1000, false}, {-1, 1, 1000, false}, {489, 1, 1000, false},
    };
    for (const Case& c : cases) {
        posted.clear();
        registry.onDecodeExceptionAt(c.window, c.value, c.now);
        drain();
        // Has to be an ASSERT, because the checks below read posted[0].
        ASSERT_EQ(c.posts ? 1u : 0u, posted.size()) << c.window << "/" << c.value << "@" << c.now;
        if (c.posts) {
            EXPECT_EQ(LOT_Notify_DecodeException, posted[0].type);
            EXPECT_EQ(LOGIC_MSG_NOTIFICATION, posted[0].kind);
            EXPECT_EQ(c.window, posted[0].channel);
            // The exception value travels in the deviceId field.
            EXPECT_EQ(c.value, posted[0].deviceId);
            EXPECT_EQ(0, posted[0].sequenceId);
            EXPECT_EQ(0, posted[0].window);
        }
    }
    // The plain form does nothing without a registry.
    CDecodeChannelRegistry::onDecodeExceptionCallBack(5, 99, nullptr);
    drain();
    EXPECT_EQ(0u, posted.size());
}

// Threads asking for the same new windows get the same channels; stream
// input from other threads runs while the channel is opened and closed.
TEST_F(PlayerTest, ConcurrentLookupAndInput)
{
    CDecodeChannelRegistry registry;
    ASSERT_TRUE(registry.init(320));
    constexpr int kThreads = 4;
    // All rows have their full size before the threads start, so each thread writes its own row
    // and no lock is needed.
    std::vector<std::vector<CDecodeChannel*>> seen(kThreads, std::vector<CDecodeChannel*>(320));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The threads walk the windows in the same order, which makes them meet on channels
            // that don't exist yet.
            for (int i = 0; i < 320; ++i)
                seen[size_t(t)][size_t(i)] = registry.getChannel(i).get();
        });
    for (auto& th : threads)
        th.join();
    // Raw pointers can be compared here because the registry still holds the channels; a second
    // channel for one window would make the rows differ.
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[0], seen[size_t(t)]);

    auto channel = registry.getChannel(7);
    std::atomic<bool> stop{false};
    std::thread input([&] {
        const uint8_t d[8] = {};
        // The result is ignored, as the channel may be closed at any moment. What counts is that
        // input and open or close can overlap.
        while (!stop)
            channel->InputData(d, 8);
    });
    for (int i = 0; i < 200; ++i) {
        // Even rounds open type 3 and odd ones type 0, so the input thread meets a change between
        // dhplay and Mirela as well as a closed channel.
        channel->open(0, i % 2 ? 0 : 3, true);
        channel->close();
    }
    // Must come before join(), or the input loop would never end and the test would hang.
    stop = true;
    input.join();
    EXPECT_FALSE(channel->isOpened());
}
