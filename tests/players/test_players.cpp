// The player stand-ins without a window: decoding, callbacks, snapshots,
// settings, local files, records, conversion and capture.
#include "MediaSupport.h"

#include "Mirela.h"
#include "PlayCtrl.h"
#include "dhplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

using namespace media_test;
using namespace std::chrono_literals;

namespace {

// Gathers what the draw callback reports for one port. The callback runs on the player's thread
// while the test reads on its own, so the fields are guarded by m, and a test either goes through
// waitFor or takes the lock itself before it looks at them.
struct Frames {
    std::mutex m;
    std::condition_variable cv;
    int count = 0;
    int width = 0, height = 0, size = 0;
    // Starts true and is only ever ANDed, so a single callback on the constructing thread leaves
    // it false for good. With no callback at all it also stays true, so it means something only
    // once a frame has been counted.
    bool otherThread = true;
    // Taken at construction, so the object must be built on the thread that makes the player
    // calls.
    std::thread::id caller = std::this_thread::get_id();

    // Static because the player takes a plain function pointer; user carries the object back in.
    // The object must therefore outlive the port's callbacks, which is why the tests declare it
    // before they open the port and close the port before it leaves scope.
    static void onDraw(int32_t, const uint8_t *, int32_t size, int32_t w, int32_t h, void *user)
    {
        auto *self = static_cast<Frames *>(user);
        std::lock_guard<std::mutex> lock(self->m);
        ++self->count;
        self->width = w;
        self->height = h;
        self->size = size;
        self->otherThread = self->otherThread && std::this_thread::get_id() != self->caller;
        self->cv.notify_all();
    }
    bool waitFor(int n, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock<std::mutex> lock(m);
        // The predicate is tested before the first sleep, so frames that came earlier count too,
        // and >= lets a burst run past n. On timeout the result is the predicate's last value,
        // which makes false mean "fewer than n frames within the limit".
        return cv.wait_for(lock, limit, [&] { return count >= n; });
    }
};

// An I420 picture of this size takes 352 * 288 * 3 / 2 = 152064 bytes, and a 24-bit BMP row 352 *
// 3 = 1056 bytes, which needs no padding.
constexpr int kW = 352, kH = 288;

// Encoded on the first call and shared by every later one, so callers must copy before changing
// anything. Tests count on 30 frames with key frames at indexes 0, 10 and 20; another group length
// would break the expected seek positions and the record counts.
const std::vector<EncodedFrame> &h264()
{
    static const auto f = encode(false, kW, kH, 30);
    return f;
}
const std::vector<EncodedFrame> &h265()
{
    static const auto f = encode(true, kW, kH, 30);
    return f;
}

// Joins the frames with nothing in between: no sizes, no picture dimensions and no time. A reader
// can tell that a picture is complete only when the next one begins.
std::vector<uint8_t> rawStream(const std::vector<EncodedFrame> &frames)
{
    std::vector<uint8_t> s;
    for (const auto &f : frames)
        s.insert(s.end(), f.data.begin(), f.data.end());
    return s;
}

// Cuts the stream without regard to frame borders, so the player has to put frames together across
// calls: 7000 bytes go in as 3000, 3000 and 1000. The assertion returns from this helper alone;
// after a refused piece the rest is not fed, but the calling test runs on.
void feed(int32_t port, const std::vector<uint8_t> &s, size_t chunk = 3000)
{
    for (size_t i = 0; i < s.size(); i += chunk)
        ASSERT_TRUE(MIRELA_InputData(port, s.data() + i, uint32_t(std::min(chunk, s.size() - i))));
}

class MirelaTest : public ::testing::Test {
protected:
    // Without DISPLAY an X client has no default server to connect to, so these tests run the
    // player with no window system even on a desktop machine.
    void SetUp() override { unsetenv("DISPLAY"); }
};

} // namespace

// Runs each codec in both stream forms through a whole open, play, close cycle on one port number.
// Every round has to close the port, as the next round opens it again.
TEST_F(MirelaTest, DecodesEveryFrameOfEachStreamForm)
{
    const uint32_t t0 = timeWord(2017, 6, 24, 6, 4, 18);
    struct Case { const char *name; bool hevc; bool privateForm; };
    for (const Case &c : {Case{"H.264 private", false, true}, Case{"H.265 private", true, true},
                          Case{"H.264 Annex-B", false, false}, Case{"H.265 Annex-B", true, false}}) {
        SCOPED_TRACE(c.name);
        const auto &frames = c.hevc ? h265() : h264();
        ASSERT_EQ(frames.size(), 30u);
        const auto stream = c.privateForm ? privateStream(frames, kW, kH, 25, t0) : rawStream(frames);
        Frames got;
        const int32_t port = 7;
        ASSERT_TRUE(MIRELA_OpenStream(port, nullptr, 0, 4096000));
        ASSERT_TRUE(MIRELA_SetStreamOpenMode(port, 0));
        ASSERT_TRUE(MIRELA_SetDrawCallBack(port, &Frames::onDraw, &got));
        int32_t w = 0, h = 0;
        // Asked before any input, so the size can come only from the stream and not from the open
        // call.
        EXPECT_FALSE(MIRELA_GetPictureSize(port, &w, &h)) << "no picture yet";
        ASSERT_TRUE(MIRELA_Play(port, 0));
        feed(port, stream);
        // Annex-B keeps the last access unit until the next one starts.
        const int expected = c.privateForm ? 30 : 29;
        // Waits for at least the expected number; the check on got.count below then demands
        // exactly that number, which would show a frame delivered twice.
        EXPECT_TRUE(got.waitFor(expected));
        EXPECT_TRUE(MIRELA_GetPictureSize(port, &w, &h));
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        {
            std::lock_guard<std::mutex> lock(got.m);
            EXPECT_EQ(got.count, expected);
            EXPECT_EQ(got.width, kW);
            // One full luma plane of 101376 bytes and two chroma planes of 25344 each, 152064
            // together.
            EXPECT_EQ(got.size, kW * kH * 3 / 2);
            EXPECT_TRUE(got.otherThread);
        }
        // The raw form carries no recording time, so the clock is checked for the private form
        // only.
        if (c.privateForm) {
            // 30 frames at 25 fps: the last key frame (index 20) is 0 s after t0.
            std::tm tm{};
            // struct tm counts years from 1900 and months from 0, so 117 and 5 stand for 2017 and
            // June. Index 20 at 25 fps is 0.8 s in, which is still second 18.
            tm.tm_year = 117; tm.tm_mon = 5; tm.tm_mday = 24; tm.tm_hour = 6; tm.tm_min = 4; tm.tm_sec = 18;
            // A negative value lets mktime work out whether daylight saving applies. The expected
            // time is thus local time in whatever zone the test runs.
            tm.tm_isdst = -1;
            EXPECT_EQ(MIRELA_GetCurTime(port), uint32_t(std::mktime(&tm)));
        }
        EXPECT_TRUE(MIRELA_Stop(port));
        EXPECT_TRUE(MIRELA_CloseStream(port));
        // The port refuses input once closed, yet its last error can still be asked for.
        EXPECT_FALSE(MIRELA_InputData(port, stream.data(), 100));
        EXPECT_EQ(MIRELA_GetLastError(port), uint32_t(MIRELA_ERR_NOT_OPEN));
    }
}

// Most refused values here sit beside an accepted one, and the port stays open through all of
// them: a bad argument must fail its own call and leave the port usable for the next.
TEST_F(MirelaTest, PortRulesAndBadArguments)
{
    EXPECT_FALSE(MIRELA_OpenStream(-1, nullptr, 0, 4096000));
    EXPECT_FALSE(MIRELA_OpenStream(65536, nullptr, 0, 4096000));
    EXPECT_FALSE(MIRELA_OpenStream(3, nullptr, 0, 100)) << "buffer too small";
    ASSERT_TRUE(MIRELA_OpenStream(499, nullptr, 0, 1024000));
    // Opening an open port fails and must not disturb it; the calls that follow still work on the
    // first open.
    EXPECT_FALSE(MIRELA_OpenStream(499, nullptr, 0, 1024000)) << "already open";
    EXPECT_FALSE(MIRELA_CloseFile(499)) << "a stream port is not a file port";
    EXPECT_FALSE(MIRELA_SetStreamOpenMode(499, 2));
    EXPECT_FALSE(MIRELA_SetDisplayBuf(499, 0));
    EXPECT_TRUE(MIRELA_SetDisplayBuf(499, 6));
    EXPECT_FALSE(MIRELA_SetFluency(499, 8));
    EXPECT_TRUE(MIRELA_SetFluency(499, 7));
    EXPECT_FALSE(MIRELA_SetDecodeMode(499, 3));
    EXPECT_TRUE(MIRELA_SetDecodeMode(499, 2));
    // The render option takes its value through a pointer, so a null pointer is refused even for
    // option 1, which is otherwise valid.
    const uint8_t on = 1;
    EXPECT_FALSE(MIRELA_SetRenderOption(499, 2, &on));
    EXPECT_FALSE(MIRELA_SetRenderOption(499, 1, nullptr));
    EXPECT_TRUE(MIRELA_SetRenderOption(499, 1, &on));
    // The error code is read straight after the failing call, since it reports the port's last
    // error.
    EXPECT_FALSE(MIRELA_CatchPic(499, tempPath("none.bmp").c_str(), 0)) << "no picture yet";
    EXPECT_EQ(MIRELA_GetLastError(499), uint32_t(MIRELA_ERR_NO_PICTURE));
    EXPECT_FALSE(MIRELA_OneByOneBack(499)) << "streams cannot step back";
    EXPECT_TRUE(MIRELA_CloseStream(499));
    // The second close finds the port no longer open and fails; port 12 below was never opened in
    // this test and fails in the same way.
    EXPECT_FALSE(MIRELA_CloseStream(499));
    EXPECT_FALSE(MIRELA_Play(12, 0));
}

TEST_F(MirelaTest, ColourVolumeAndRegionRoundTrip)
{
    ASSERT_TRUE(MIRELA_OpenStream(1, nullptr, 0, 4096000));
    int32_t b, c, s, h;
    ASSERT_TRUE(MIRELA_GetColor(1, 0, &b, &c, &s, &h));
    // Neutral is 64 for each of the four values, hence a sum of 256.
    EXPECT_EQ(b + c + s + h, 4 * 64) << "neutral at open";
    struct Case { int32_t b, c, s, h; bool accepted; };
    // Both ends of the range appear: 0 and 128 are taken, -1 and 129 are not. The refused cases
    // follow an accepted one with distinct values, so a partly applied call would show, and the
    // last case proves that the port still takes a colour after refusals.
    for (const Case &k : {Case{1, 2, 3, 4, true}, Case{128, 0, 64, 100, true}, Case{129, 1, 1, 1, false},
                          Case{1, -1, 1, 1, false}, Case{10, 20, 30, 40, true}}) {
        SCOPED_TRACE(k.b);
        int32_t before[4];
        // Read before each attempt, because a refused call has to leave all four values as they
        // were, including those that were in range.
        MIRELA_GetColor(1, 0, &before[0], &before[1], &before[2], &before[3]);
        EXPECT_EQ(bool(MIRELA_SetColor(1, 0, k.b, k.c, k.s, k.h)), k.accepted);
        ASSERT_TRUE(MIRELA_GetColor(1, 0, &b, &c, &s, &h));
        if (k.accepted) {
            EXPECT_EQ((std::vector<int32_t>{b, c, s, h}), (std::vector<int32_t>{k.b, k.c, k.s, k.h}));
        } else {
            EXPECT_EQ((std::vector<int32_t>{b, c, s, h}), (std::vector<int32_t>(before, before + 4)));
        }
    }
    EXPECT_FALSE(MIRELA_SetColor(1, 1, 64, 64, 64, 64)) << "region 0 only";
    EXPECT_FALSE(MIRELA_GetColor(1, 0, nullptr, &c, &s, &h));
    for (uint16_t v : {uint16_t(0), uint16_t(1), uint16_t(32767), uint16_t(65535)}) {
        EXPECT_TRUE(MIRELA_SetVolume(1, v));
        // Only the low 16 bits are compared, as wide as the value that was set; the upper half of
        // the result is not looked at.
        EXPECT_EQ(MIRELA_GetVolume(1) & 0xFFFF, v);
    }
    // Sound switches keep state even without an audio device.
    EXPECT_TRUE(MIRELA_PlaySoundShare(1));
    EXPECT_TRUE(MIRELA_StopSoundShare(1));
    EXPECT_TRUE(MIRELA_StopAudio(1));
    // In the second rectangle the third value, 10, lies below the first, 50, so it has no width
    // and must be refused. A null rectangle with the last argument 0 is accepted further down.
    const MIRELA_RECT r{0, 0, 100, 100}, bad{50, 0, 10, 100};
    EXPECT_TRUE(MIRELA_SetDisplayRegion(1, 0, &r, 0, 1));
    EXPECT_FALSE(MIRELA_SetDisplayRegion(1, 0, &bad, 0, 1));
    EXPECT_TRUE(MIRELA_SetDisplayRegion(1, 0, nullptr, 0, 0));
    EXPECT_TRUE(MIRELA_CloseStream(1));
}

TEST_F(MirelaTest, SnapshotIsBmpOfPictureSize)
{
    Frames got;
    ASSERT_TRUE(MIRELA_OpenStream(2, nullptr, 0, 4096000));
    MIRELA_SetDrawCallBack(2, &Frames::onDraw, &got);
    ASSERT_TRUE(MIRELA_Play(2, 0));
    feed(2, privateStream(h264(), kW, kH, 25, 0));
    // A snapshot needs a decoded picture; without this wait the call could come too early and fail
    // with no picture.
    ASSERT_TRUE(got.waitFor(30));
    const std::string path = tempPath("snap.bmp");
    ASSERT_TRUE(MIRELA_CatchPic(2, path.c_str(), 0));
    EXPECT_FALSE(MIRELA_CatchPic(2, path.c_str(), 1)) << "BMP only";
    EXPECT_TRUE(MIRELA_CloseStream(2));
    const auto bmp = readFile(path);
    std::remove(path.c_str());
    // BMP rows are padded to a multiple of four bytes. Here 1056 already is one, so the file has
    // 54 + 1056 * 288 = 304182 bytes.
    const int row = (kW * 3 + 3) & ~3;
    ASSERT_EQ(bmp.size(), size_t(54 + row * kH));
    // BMP header fields are little-endian and partly unaligned (the size sits at offset 2), so
    // they are put together byte by byte.
    auto u32 = [&](size_t o) { return uint32_t(bmp[o] | bmp[o + 1] << 8 | bmp[o + 2] << 16 | bmp[o + 3] << 24); };
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(u32(2), bmp.size());
    // The pixels start after the 14-byte file header and the 40-byte info header.
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(18), uint32_t(kW));
    // A positive height marks the rows as stored from the bottom up, which the sample positions
    // below depend on.
    EXPECT_EQ(u32(22), uint32_t(kH));
    EXPECT_EQ(bmp[28], 24);
    // Bottom-up rows: the top-left quadrant (red) is near the end of the file.
    const size_t topLeft = 54 + size_t(row) * (kH * 3 / 4) + 3 * (kW / 4);
    // Pixels are stored blue, green, red, so +2 is red. The sample is stored row 216 of 288,
    // column 88, at offset 54 + 228096 + 264 = 228414.
    EXPECT_GT(bmp[topLeft + 2], 180) << "red";
    EXPECT_LT(bmp[topLeft + 1], 80);
    // Stored row 72, counted from the bottom of the picture, lies in its lower half.
    const size_t bottomLeft = 54 + size_t(row) * (kH / 4) + 3 * (kW / 4);
    EXPECT_GT(bmp[bottomLeft + 0], 180) << "blue";
}

namespace {
// Keeps a copy of every information frame in order of arrival, so that the test can compare bytes
// after the callback has returned.
struct Infos {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> got;
    std::thread::id caller = std::this_thread::get_id();
    bool otherThread = true;
    static void onInfo(int32_t, int32_t kind, const void *data, void *user)
    {
        auto *self = static_cast<Infos *>(user);
        const auto *b = static_cast<const uint8_t *>(data);
        std::lock_guard<std::mutex> lock(self->m);
        // The callback gets no length, so it follows from the kind: 24 bytes for kind 4 and 64 for
        // anything else. The test injects only kinds 4 and 8; another kind of a different size
        // would need its own length here.
        self->got.emplace_back(kind, std::vector<uint8_t>(b, b + (kind == 4 ? 24 : 64)));
        self->otherThread = self->otherThread && std::this_thread::get_id() != self->caller;
        self->cv.notify_all();
    }
};
} // namespace

// Play is not called: information frames reach the callback on a port that is merely open.
TEST_F(MirelaTest, InjectedInfoFramesReachTheCallbackOnThePlayerThread)
{
    Infos infos;
    ASSERT_TRUE(MIRELA_OpenStream(3, nullptr, 0, 4096000));
    ASSERT_TRUE(MIRELA_SetInfoFrameCallBack_V2(3, &Infos::onInfo, &infos));
    std::vector<uint8_t> fisheye(24), rects(64);
    // Every byte differs from its neighbours, the largest being 63 * 3 = 189, so shifted or cut
    // data would not compare equal.
    for (size_t i = 0; i < rects.size(); ++i)
        rects[i] = uint8_t(i * 3);
    fisheye[1] = 3;
    // These two refused frames must leave no trace. The wait below asks for exactly two entries,
    // and the first has to be the valid kind 4.
    EXPECT_FALSE(MIRELA_TestInjectInfoFrame(3, 4, fisheye.data(), 23)) << "short";
    EXPECT_FALSE(MIRELA_TestInjectInfoFrame(3, 5, fisheye.data(), 24)) << "unknown kind";
    ASSERT_TRUE(MIRELA_TestInjectInfoFrame(3, 4, fisheye.data(), 24));
    ASSERT_TRUE(MIRELA_TestInjectInfoFrame(3, 8, rects.data(), 64));
    {
        // The block drops the lock before the port is closed. Closing waits for running callbacks,
        // and a callback waiting for this mutex would otherwise hold the close up for ever.
        std::unique_lock<std::mutex> lock(infos.m);
        ASSERT_TRUE(infos.cv.wait_for(lock, 5s, [&] { return infos.got.size() == 2; }));
        EXPECT_EQ(infos.got[0].first, 4);
        EXPECT_EQ(infos.got[0].second, fisheye);
        EXPECT_EQ(infos.got[1].first, 8);
        EXPECT_EQ(infos.got[1].second, rects);
        EXPECT_TRUE(infos.otherThread);
    }
    EXPECT_TRUE(MIRELA_CloseStream(3));
}

// The port is opened but not played, so nothing takes data out of the source buffer and it has to
// fill up.
TEST_F(MirelaTest, FullBufferRefusesInputUntilReset)
{
    ASSERT_TRUE(MIRELA_OpenStream(4, nullptr, 0, 65536));
    std::vector<uint8_t> stream;
    // Repeats the stream until it holds at least 100000 bytes, well over the 65536 of the buffer,
    // however small the encoder made the frames.
    while (stream.size() < 100000) {
        const auto once = privateStream(h264(), kW, kH, 25, 0);
        stream.insert(stream.end(), once.begin(), once.end());
    }
    size_t put = 0;
    // Ends at the first refused piece. 65 pieces make 65000 bytes and a 66th would pass 65536,
    // which is why more than 60000 must still be queued below.
    while (put < stream.size() && MIRELA_InputData(4, stream.data() + put, 1000))
        put += 1000;
    EXPECT_LT(put, stream.size()) << "not playing: the buffer fills";
    EXPECT_EQ(MIRELA_GetLastError(4), uint32_t(MIRELA_ERR_BUFFER_FULL));
    EXPECT_GT(MIRELA_GetSourceBufferRemain(4), 60000u);
    EXPECT_GT(MIRELA_GetBufferValue(4, MIRELA_BUF_VIDEO_FRAMES), 0u);
    EXPECT_TRUE(MIRELA_ResetSourceBuffer(4));
    EXPECT_EQ(MIRELA_GetSourceBufferRemain(4), 0u);
    // The same input that was refused before is taken again after the reset, so a full buffer is
    // not a lasting state.
    EXPECT_TRUE(MIRELA_InputData(4, stream.data(), 1000));
    EXPECT_TRUE(MIRELA_ResetBuffer(4, 3));
    EXPECT_TRUE(MIRELA_ResetBuffer(4, 1));
    EXPECT_FALSE(MIRELA_ResetBuffer(4, 9));
    EXPECT_TRUE(MIRELA_CloseStream(4));
}

namespace {
// A draw callback slow enough for a close to fall inside it. Both fields are atomic because the
// test polls them without a lock.
struct SlowDraw {
    std::atomic<bool> inside{false};
    std::atomic<int> calls{0};
    static void onDraw(int32_t, const uint8_t *, int32_t, int32_t, int32_t, void *user)
    {
        auto *self = static_cast<SlowDraw *>(user);
        self->inside = true;
        ++self->calls;
        std::this_thread::sleep_for(20ms);
        self->inside = false;
    }
};
} // namespace

TEST_F(MirelaTest, CloseWaitsForRunningCallbacks)
{
    SlowDraw slow;
    ASSERT_TRUE(MIRELA_OpenStream(5, nullptr, 0, 4096000));
    MIRELA_SetDrawCallBack(5, &SlowDraw::onDraw, &slow);
    MIRELA_Play(5, 0);
    feed(5, privateStream(h264(), kW, kH, 25, 0));
    // Closes only after a callback has started; with 20 ms spent in each one, the close is likely
    // to meet a running callback.
    while (slow.calls == 0)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(MIRELA_CloseStream(5));
    // If the close returned while a callback was still running, inside would be true here, and the
    // player would be using an object the test is about to destroy.
    EXPECT_FALSE(slow.inside);
    const int after = slow.calls;
    // Three times as long as one callback, so a late one would have raised the count.
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(slow.calls, after) << "no callback after close";
}

// Queued data dropped (the source buffer reset, alone or with the decoder
// flushed, as a seek does): the stream goes on in the middle of a group whose
// reference frames are gone. None of those frames is shown, smeared over what
// the decoder still holds; the next key frame plays again.
TEST_F(MirelaTest, AfterDroppedDataNothingIsShownBeforeAKeyFrame)
{
    // The assertions below pin down what the test needs: 40 frames in one group, with a key frame
    // at the start and none after it. Cut at 20, the second half then depends wholly on frames of
    // the first.
    const auto frames = encode(false, kW, kH, 40, 25, 40);
    ASSERT_EQ(frames.size(), 40u);
    ASSERT_TRUE(frames.front().key);
    for (size_t i = 1; i < frames.size(); ++i)
        ASSERT_FALSE(frames[i].key) << i;
    const std::vector<EncodedFrame> head(frames.begin(), frames.begin() + 20), tail(frames.begin() + 20, frames.end());
    for (const bool flushed : {false, true}) {
        SCOPED_TRACE(flushed ? "source dropped, decoder flushed" : "source dropped");
        Frames got;
        ASSERT_TRUE(MIRELA_OpenStream(7, nullptr, 0, 4096000));
        MIRELA_SetDrawCallBack(7, &Frames::onDraw, &got);
        ASSERT_TRUE(MIRELA_Play(7, 0));
        feed(7, privateStream(head, kW, kH, 25, 0));
        // Waits for 15 of the 20 frames, so the reset can come while the last few are still queued
        // or being decoded.
        ASSERT_TRUE(got.waitFor(15));
        ASSERT_TRUE(MIRELA_ResetSourceBuffer(7));
        if (flushed) {
            ASSERT_TRUE(MIRELA_ResetBuffer(7, 3) && MIRELA_ResetBuffer(7, 1));
        }
        // Read after the reset, as frames may have been shown up to that moment. With 15 here, the
        // waits below expect 35, tolerate 36 and fail at 37.
        int atReset;
        {
            std::lock_guard<std::mutex> lock(got.m);
            atReset = got.count;
        }
        // The rest of the group, then a whole group from its key frame.
        feed(7, privateStream(tail, kW, kH, 25, 1));
        feed(7, privateStream(head, kW, kH, 25, 2));
        ASSERT_TRUE(got.waitFor(atReset + int(head.size())));
        const auto until = std::chrono::steady_clock::now() + 10s;
        // The queue must be empty before the absence of further frames means anything; otherwise
        // broken frames might just not have been reached yet.
        while (MIRELA_GetBufferValue(7, MIRELA_BUF_VIDEO_FRAMES) > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(20ms);
        ASSERT_EQ(MIRELA_GetBufferValue(7, MIRELA_BUF_VIDEO_FRAMES), 0u);
        // The group only, and at most the one frame being decoded at the
        // reset: no frame of the broken rest.
        EXPECT_FALSE(got.waitFor(atReset + int(head.size()) + 2, 1s));
        EXPECT_TRUE(MIRELA_CloseStream(7));
    }
}

// Checks for survival rather than for pictures: three writers mix their pieces into one port while
// a fourth thread changes its state. Return values inside the threads are ignored, since calls may
// rightly fail when the buffer is full or the port closed.
TEST_F(MirelaTest, InputFromManyThreadsAgainstControlCalls)
{
    const auto stream = privateStream(h264(), kW, kH, 25, 0);
    Frames got;
    ASSERT_TRUE(MIRELA_OpenStream(6, nullptr, 0, 4096000));
    MIRELA_SetDrawCallBack(6, &Frames::onDraw, &got);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            while (!stop)
                for (size_t i = 0; i < stream.size() && !stop; i += 4000)
                    MIRELA_InputData(6, stream.data() + i, uint32_t(std::min<size_t>(4000, stream.size() - i)));
        });
    threads.emplace_back([&] {
        int32_t w, h;
        for (int i = 0; !stop; ++i) {
            MIRELA_Play(6, 0);
            // Stays within 0 to 127, so the colour value itself is never a reason for refusal.
            MIRELA_SetColor(6, 0, i % 128, 64, 64, 64);
            MIRELA_GetPictureSize(6, &w, &h);
            MIRELA_Pause(6, i % 2);
            MIRELA_RefreshPlay(6);
            if (i % 7 == 0)
                MIRELA_ResetBuffer(6, 1);
            // A stopped port is started again by the Play at the top of the next round.
            if (i % 11 == 0)
                MIRELA_Stop(6);
            std::this_thread::sleep_for(1ms);
        }
    });
    std::this_thread::sleep_for(400ms);
    // Closing while the input threads still run.
    EXPECT_TRUE(MIRELA_CloseStream(6));
    // Raised only after the close, so the threads go on calling into a closed port for a moment.
    // They use stop and stream by reference and must be joined before those leave scope.
    stop = true;
    for (auto &t : threads)
        t.join();
    EXPECT_FALSE(MIRELA_InputData(6, stream.data(), 10));
}

namespace {
// Counts how often a file reached its end and can close the port from inside the callback, that is
// on the thread that reports the end.
struct FileEnd {
    std::mutex m;
    std::condition_variable cv;
    int ends = 0;
    bool closeInCallback = false;
    static void onEnd(int32_t port, void *user)
    {
        auto *self = static_cast<FileEnd *>(user);
        // Closes before counting, so once wait sees the new count, the close call made inside the
        // callback has already returned.
        if (self->closeInCallback)
            MIRELA_CloseFile(port);
        std::lock_guard<std::mutex> lock(self->m);
        ++self->ends;
        self->cv.notify_all();
    }
    bool wait(int n)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, 10s, [&] { return ends >= n; });
    }
};

// Writes the first frames of the shared H.264 stream to a temporary file, stamped from a fixed
// time. frames may be at most 30, the length of that stream; the caller removes the file.
std::string streamFile(const char *name, int frames = 30)
{
    const std::string path = tempPath(name);
    const auto &f = h264();
    writeFile(path, privateStream(std::vector<EncodedFrame>(f.begin(), f.begin() + frames), kW, kH, 25,
                                  timeWord(2020, 1, 2, 3, 4, 5)));
    return path;
}

// Polls for up to 500 * 10 ms = 5 s, so a seek or step that takes effect a little later still
// counts. Both bounds are inclusive.
bool waitPos(int32_t port, float lo, float hi)
{
    for (int i = 0; i < 500; ++i) {
        const float p = MIRELA_GetPlayPos(port);
        if (p >= lo && p <= hi)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}
} // namespace

TEST_F(MirelaTest, LocalFilePlayPositionStepsAndEnd)
{
    const std::string path = streamFile("play.raw");
    FileEnd end;
    // The failed open must leave port 8 free, since the real file is opened on it next.
    EXPECT_FALSE(MIRELA_OpenFile(8, "/nonexistent/file"));
    ASSERT_TRUE(MIRELA_SetFileRefCallBack(8, nullptr, nullptr));
    ASSERT_TRUE(MIRELA_OpenFile(8, path.c_str()));
    ASSERT_TRUE(MIRELA_SetFileEndCallBack(8, &FileEnd::onEnd, &end));
    // Four speed steps are accepted and a fifth is refused. They also shorten the run to the end
    // of the file.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(MIRELA_Fast(8));
    EXPECT_FALSE(MIRELA_Fast(8)) << "fastest already";
    ASSERT_TRUE(MIRELA_Play(8, 0));
    ASSERT_TRUE(end.wait(1));
    EXPECT_FLOAT_EQ(MIRELA_GetPlayPos(8), 1.0f);
    EXPECT_GT(MIRELA_GetCurTime(8), 0u);

    // Back to the middle: play resumes from the key frame at or before it.
    ASSERT_TRUE(MIRELA_Pause(8, 1));
    ASSERT_TRUE(MIRELA_SetPlayPos(8, 0.5f));
    EXPECT_FALSE(MIRELA_SetPlayPos(8, 1.5f));
    // 0.5 of 30 frames is frame 15, and the key frame at or before it is index 10. The first step
    // shows that frame, and the position counts frames including the one shown, hence 11 / 30. The
    // tolerance of 0.001 is far below one frame, about 0.033.
    ASSERT_TRUE(MIRELA_OneByOne(8));
    ASSERT_TRUE(waitPos(8, 11 / 30.0f - 0.001f, 11 / 30.0f + 0.001f)) << MIRELA_GetPlayPos(8);
    ASSERT_TRUE(MIRELA_OneByOne(8));
    ASSERT_TRUE(waitPos(8, 12 / 30.0f - 0.001f, 12 / 30.0f + 0.001f)) << MIRELA_GetPlayPos(8);
    ASSERT_TRUE(MIRELA_OneByOneBack(8));
    ASSERT_TRUE(waitPos(8, 11 / 30.0f - 0.001f, 11 / 30.0f + 0.001f)) << MIRELA_GetPlayPos(8);
    // Goes from index 10 back to index 9, which belongs to the group before, so the player has to
    // decode that group from its key frame at 0 to reach it.
    ASSERT_TRUE(MIRELA_OneByOneBack(8)) << "across the key frame";
    ASSERT_TRUE(waitPos(8, 10 / 30.0f - 0.001f, 10 / 30.0f + 0.001f)) << MIRELA_GetPlayPos(8);
    ASSERT_TRUE(MIRELA_OneByOneBack(8));
    ASSERT_TRUE(waitPos(8, 9 / 30.0f - 0.001f, 9 / 30.0f + 0.001f)) << MIRELA_GetPlayPos(8);

    // Resume to the end, where the callback closes its own port.
    end.closeInCallback = true;
    ASSERT_TRUE(MIRELA_Pause(8, 0));
    // Two, because the first run to the end already counted once.
    ASSERT_TRUE(end.wait(2));
    // Gives the port up to 200 * 5 ms = 1 s until its volume reads 0, before the test tries to
    // close it a second time.
    for (int i = 0; i < 200 && MIRELA_GetVolume(8) != 0; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(MIRELA_CloseFile(8)) << "closed by its callback";
    std::remove(path.c_str());
}

// The port never plays here: recording takes the data as it is put in, without depending on
// decoding.
TEST_F(MirelaTest, DataRecordRawAndAvi)
{
    const auto stream = privateStream(h264(), kW, kH, 25, 0);
    const std::string raw = tempPath("rec.raw"), avi = tempPath("rec.avi");
    ASSERT_TRUE(MIRELA_OpenStream(9, nullptr, 0, 4096000));
    EXPECT_FALSE(MIRELA_StopDataRecord(9)) << "not recording";
    ASSERT_TRUE(MIRELA_StartDataRecord(9, raw.c_str(), 0));
    EXPECT_FALSE(MIRELA_StartDataRecord(9, avi.c_str(), 0)) << "one record at a time";
    feed(9, stream);
    ASSERT_TRUE(MIRELA_StopDataRecord(9));
    // The raw form must equal the input byte for byte, in spite of the 3000-byte pieces it came
    // in.
    EXPECT_EQ(readFile(raw), stream);

    // The AVI starts at the next key frame: begin in the middle of a GOP.
    const auto &f = h264();
    ASSERT_TRUE(MIRELA_StartDataRecord(9, avi.c_str(), 0));
    // Input starts at index 3. Frames 3 to 9 have no key frame before them and are dropped, and
    // the record begins at index 10, which leaves 20 frames.
    feed(9, privateStream(std::vector<EncodedFrame>(f.begin() + 3, f.end()), kW, kH, 25, 0));
    ASSERT_TRUE(MIRELA_StopDataRecord(9));
    EXPECT_TRUE(MIRELA_CloseStream(9));
    const auto file = readFile(avi);
    // Stops the test when the file is too short, so that the fixed offsets read below exist.
    ASSERT_GT(file.size(), 224u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "AVI ");
    // A RIFF size leaves out the eight bytes of its own id and size field.
    const uint32_t riff = file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24;
    EXPECT_EQ(riff + 8, file.size());
    // Offset 48 comes from 12 bytes of RIFF header, 12 of the hdrl list header, 8 of the avih
    // chunk header and four 32-bit fields. The low two bytes are enough for these small counts.
    const uint32_t frames = file[48] | file[49] << 8; // avih total frames
    EXPECT_EQ(frames, 20u) << "frames 10..29";
    std::remove(raw.c_str());
    std::remove(avi.c_str());
}

namespace {
// An AVI of one video stream as our recorders write it: each key chunk
// starts with 00 00 00 FD and the recording-time word, an information
// frame (F9) rides in front of the next picture; idx1 is left out, as in a
// recording cut by a crash.
std::vector<uint8_t> recorderAvi(const std::vector<EncodedFrame> &frames, bool hevc, uint32_t firstTime)
{
    auto u32 = [](std::vector<uint8_t> &b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    auto cc = [](std::vector<uint8_t> &b, const char *id) { b.insert(b.end(), id, id + 4); };
    // Begins with the list type, so its size at the end is just what the enclosing LIST header has
    // to state.
    std::vector<uint8_t> movi;
    cc(movi, "movi");
    for (size_t i = 0; i < frames.size(); ++i) {
        std::vector<uint8_t> chunk;
        if (frames[i].key) {
            chunk = {0, 0, 0, 0xFD};
            // Whole seconds since the start: with key frames at 0, 10 and 20 and 25 fps, all three
            // carry firstTime itself.
            u32(chunk, firstTime + uint32_t(i / 25));
        } else if (i % 5 == 1) {
            // Hits indexes 1, 6, 11, 16, 21 and 26, none of them key frames, so the information
            // frame shares a chunk with an ordinary picture.
            chunk = privateFrame(3, std::vector<uint8_t>(12, 0x5A));
        }
        chunk.insert(chunk.end(), frames[i].data.begin(), frames[i].data.end());
        cc(movi, "00dc");
        u32(movi, uint32_t(chunk.size()));
        movi.insert(movi.end(), chunk.begin(), chunk.end());
        // RIFF chunks start at even offsets. The pad byte is not part of the size written above,
        // so a reader has to skip it by itself.
        if (chunk.size() & 1)
            movi.push_back(0);
    }
    std::vector<uint8_t> strl;
    cc(strl, "strl");
    cc(strl, "strh");
    u32(strl, 56);
    cc(strl, "vids");
    cc(strl, hevc ? "HEVC" : "H264");
    for (uint32_t v : {0u, 0u, 1u, 25u, 0u, uint32_t(frames.size()), 0u, 0u, 0u, 0u, 0u})
        u32(strl, v);
    std::vector<uint8_t> hdrl;
    cc(hdrl, "hdrl");
    cc(hdrl, "avih");
    u32(hdrl, 56);
    for (int i = 0; i < 14; ++i)
        u32(hdrl, i == 4 ? uint32_t(frames.size()) : 0u);
    cc(hdrl, "LIST");
    u32(hdrl, uint32_t(strl.size()));
    hdrl.insert(hdrl.end(), strl.begin(), strl.end());
    std::vector<uint8_t> file;
    cc(file, "RIFF");
    // Counts 4 bytes for the form type and 8 for each of the two LIST headers besides their
    // contents.
    u32(file, uint32_t(4 + 8 + hdrl.size() + 8 + movi.size()));
    cc(file, "AVI ");
    cc(file, "LIST");
    u32(file, uint32_t(hdrl.size()));
    file.insert(file.end(), hdrl.begin(), hdrl.end());
    cc(file, "LIST");
    u32(file, uint32_t(movi.size()));
    file.insert(file.end(), movi.begin(), movi.end());
    return file;
}
} // namespace

// Local recordings are AVI files: every picture of each form plays, a file
// whose last chunk was cut plays the whole ones, and a file without a key
// frame (or not AVI inside) does not open.
TEST_F(MirelaTest, AviFilesPlayEveryPicture)
{
    const uint32_t t0 = timeWord(2026, 12, 19, 9, 30, 0);
    // The player's own data record: an AVI of the stream from its next key frame.
    const std::string recorded = tempPath("own.avi");
    ASSERT_TRUE(MIRELA_OpenStream(9, nullptr, 0, 4096000));
    ASSERT_TRUE(MIRELA_StartDataRecord(9, recorded.c_str(), 0));
    feed(9, privateStream(h264(), kW, kH, 25, t0));
    ASSERT_TRUE(MIRELA_StopDataRecord(9));
    ASSERT_TRUE(MIRELA_CloseStream(9));
    const auto own = readFile(recorded);
    const auto ours264 = recorderAvi(h264(), false, t0);
    const auto ours265 = recorderAvi(h265(), true, t0);
    auto cut = ours264;
    // Takes bytes off the last chunk but leaves the sizes in the headers, so they promise more
    // than the file holds. The last picture is lost and 29 remain.
    cut.resize(cut.size() - 40);
    // Frames 1 to 8 lie between the key frames at 0 and 10, so none of them can start decoding.
    auto noKey = recorderAvi(std::vector<EncodedFrame>(h264().begin() + 1, h264().begin() + 9), false, t0);
    auto notAvi = ours264;
    // Overwrites the form type at offset 8; the file keeps a valid RIFF start and valid lists
    // behind it.
    std::memcpy(notAvi.data() + 8, "WAVE", 4);

    // bytes is a reference, so the vectors above must live as long as the loop.
    struct Case { const char *name; const std::vector<uint8_t> &bytes; bool opens; int pictures; bool timed; };
    for (const Case &c : {Case{"the player's own record", own, true, 30, false},
                          Case{"a recorder's H.264", ours264, true, 30, true},
                          Case{"a recorder's H.265", ours265, true, 30, true},
                          Case{"last chunk cut", cut, true, 29, true},
                          Case{"no key frame", noKey, false, 0, false},
                          Case{"RIFF but not AVI", notAvi, false, 0, false}}) {
        SCOPED_TRACE(c.name);
        const std::string path = tempPath("case.avi");
        ASSERT_TRUE(writeFile(path, c.bytes));
        ASSERT_EQ(MIRELA_OpenFile(8, path.c_str()), c.opens);
        if (!c.opens) {
            EXPECT_EQ(MIRELA_GetLastError(8), uint32_t(MIRELA_ERR_FILE));
            continue;
        }
        Frames got;
        FileEnd end;
        ASSERT_TRUE(MIRELA_SetDrawCallBack(8, &Frames::onDraw, &got));
        ASSERT_TRUE(MIRELA_SetFileEndCallBack(8, &FileEnd::onEnd, &end));
        // Raises the speed as far as it goes. Every picture must still be delivered, as the exact
        // count below shows.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(MIRELA_Fast(8));
        ASSERT_TRUE(MIRELA_Play(8, 0));
        ASSERT_TRUE(end.wait(1));
        ASSERT_TRUE(got.waitFor(c.pictures));
        {
            std::lock_guard<std::mutex> lock(got.m);
            EXPECT_EQ(got.count, c.pictures);
            EXPECT_EQ(got.width, kW);
            EXPECT_EQ(got.height, kH);
        }
        EXPECT_FLOAT_EQ(MIRELA_GetPlayPos(8), 1.0f);
        if (c.timed) {
            EXPECT_GT(MIRELA_GetCurTime(8), 0u) << "the key chunks' recording time";
        }
        EXPECT_TRUE(MIRELA_CloseFile(8));
        std::remove(path.c_str());
    }
    std::remove(recorded.c_str());
}

namespace {
// Keeps every reported value in order, so that the test can judge the whole run and not just its
// end.
struct Progress {
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> seen;
    static void on(int32_t p, void *user)
    {
        auto *self = static_cast<Progress *>(user);
        std::lock_guard<std::mutex> lock(self->m);
        self->seen.push_back(p);
        self->cv.notify_all();
    }
};
} // namespace

TEST_F(MirelaTest, ConvertToAviReportsProgressToTheEnd)
{
    const std::string src = streamFile("conv.raw"), dst = tempPath("conv.avi");
    Progress progress;
    EXPECT_FALSE(MIRELA_ConvertToAvi("/nonexistent", dst.c_str(), 2, &Progress::on, &progress));
    // Differs from the accepted call only in the target type, 1 in place of 2.
    EXPECT_FALSE(MIRELA_ConvertToAvi(src.c_str(), dst.c_str(), 1, &Progress::on, &progress));
    ASSERT_TRUE(MIRELA_ConvertToAvi(src.c_str(), dst.c_str(), 2, &Progress::on, &progress));
    {
        std::unique_lock<std::mutex> lock(progress.m);
        // Waits for >= 100 and not for equality, so a value past 100 fails at once in the next
        // check instead of running into the timeout.
        ASSERT_TRUE(progress.cv.wait_for(lock, 10s, [&] { return !progress.seen.empty() && progress.seen.back() >= 100; }));
        EXPECT_EQ(progress.seen.back(), 100);
        // Sorted allows the same value twice but no step back.
        EXPECT_TRUE(std::is_sorted(progress.seen.begin(), progress.seen.end()));
    }
    const auto file = readFile(dst);
    ASSERT_GT(file.size(), 224u);
    // All 30 frames are kept, as the source begins with a key frame.
    EXPECT_EQ((file[48] | file[49] << 8), 30);
    std::remove(src.c_str());
    std::remove(dst.c_str());
}

namespace {
// Counts blocks and those of a wrong length. The callback only counts, and the test asserts on its
// own thread.
struct Blocks {
    std::atomic<int> count{0};
    std::atomic<int> badLength{0};
    static void on(const uint8_t *, uint32_t length, void *user)
    {
        auto *self = static_cast<Blocks *>(user);
        if (length != 640)
            ++self->badLength;
        ++self->count;
    }
};
} // namespace

TEST_F(MirelaTest, CaptureDeliversBlocksAndStopsSynchronously)
{
    Blocks blocks;
    EXPECT_FALSE(MIRELA_StartAudioCapture(&Blocks::on, 8, 8000, 640, &blocks));
    // Also shows that the refused start above left no capture behind.
    EXPECT_FALSE(MIRELA_StopAudioCapture()) << "not running";
    ASSERT_TRUE(MIRELA_StartAudioCapture(&Blocks::on, 16, 8000, 640, &blocks));
    EXPECT_FALSE(MIRELA_StartAudioCapture(&Blocks::on, 16, 8000, 640, &blocks)) << "one capture";
    while (blocks.count < 3)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(MIRELA_StopAudioCapture());
    const int after = blocks.count;
    // A block of 640 bytes holds 320 samples of 16 bits, 40 ms at 8000 a second with one channel,
    // so 100 ms would be long enough for a further block to show up.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(blocks.count, after) << "no block after stop returned";
    EXPECT_EQ(blocks.badLength, 0);
    ASSERT_TRUE(MIRELA_StartAudioCapture(&Blocks::on, 16, 8000, 640, &blocks)) << "restart";
    EXPECT_TRUE(MIRELA_StopAudioCapture());
}

TEST(OtherPlayers, DecodeThroughTheirOwnOperations)
{
    // This test does not use the fixture, so it has to clear DISPLAY itself.
    unsetenv("DISPLAY");
    const auto stream = privateStream(h264(), kW, kH, 25, timeWord(2021, 3, 4, 5, 6, 7));
    // PlayCtrl: open with its 40-byte header, caller-chosen port.
    const uint8_t header[40] = {0x34, 0x48, 0x4B, 0x48, 0xFE, 0xB3, 0xD0, 0xD6, 0x08, 0x03};
    ASSERT_TRUE(PLAYCTRL_OpenStream(17, header, 40, 4096000));
    EXPECT_FALSE(PLAYCTRL_OpenStream(17, header, 40, 4096000));
    EXPECT_TRUE(PLAYCTRL_SetStreamOpenMode(17, 0));
    EXPECT_TRUE(PLAYCTRL_Play(17, 0));
    for (size_t i = 0; i < stream.size(); i += 5000)
        EXPECT_TRUE(PLAYCTRL_InputData(17, stream.data() + i, uint32_t(std::min<size_t>(5000, stream.size() - i))));
    EXPECT_TRUE(PLAYCTRL_Stop(17));
    EXPECT_TRUE(PLAYCTRL_CloseStream(17));

    // dhplay: mode first, then open; the time query answers six ints.
    ASSERT_TRUE(DHPLAY_SetStreamOpenMode(18, 0));
    ASSERT_TRUE(DHPLAY_OpenStream(18, nullptr, 0, 4096000));
    ASSERT_TRUE(DHPLAY_Play(18, 0));
    for (size_t i = 0; i < stream.size(); i += 5000)
        ASSERT_TRUE(DHPLAY_InputData(18, stream.data() + i, uint32_t(std::min<size_t>(5000, stream.size() - i))));
    int32_t w = 0, h = 0;
    // Expected as soon as the input calls have returned, without a wait, whereas the time and the
    // snapshot below are polled for up to about 5 s.
    EXPECT_TRUE(DHPLAY_GetPictureSize(18, &w, &h));
    EXPECT_EQ(w, kW);
    int32_t t[6] = {}, len = 0;
    bool answered = false;
    for (int i = 0; i < 500 && !answered; ++i) {
        answered = DHPLAY_QueryInfo(18, DHPLAY_QUERY_TIME, reinterpret_cast<char *>(t), 24, &len);
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(answered);
    // The answer is calendar fields as plain numbers, with the month counted from 1. The whole
    // stream spans little more than a second and its last key frame is 0.8 s in, so the seconds
    // are still 7.
    EXPECT_EQ((std::vector<int32_t>(t, t + 6)), (std::vector<int32_t>{2021, 3, 4, 5, 6, 7}));
    // Six 32-bit integers need 24 bytes. With 23 the query fails but still reports the size it
    // needs.
    EXPECT_FALSE(DHPLAY_QueryInfo(18, DHPLAY_QUERY_TIME, reinterpret_cast<char *>(t), 23, &len));
    EXPECT_EQ(len, 24);
    const std::string path = tempPath("dh.bmp");
    for (int i = 0; i < 500 && !DHPLAY_CatchPic(18, path.c_str()); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(readFile(path).size(), size_t(54 + ((kW * 3 + 3) & ~3) * kH));
    std::remove(path.c_str());
    EXPECT_TRUE(DHPLAY_SetVolume(18, 1234));
    EXPECT_EQ(DHPLAY_GetVolume(18), 1234u);
    EXPECT_TRUE(DHPLAY_CloseStream(18));
}
