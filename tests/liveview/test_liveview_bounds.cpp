// The live-view exports against windows and ranges out of bounds, through
// the real handle and module: live windows are 0-255, a render range is cut
// to the live and playback windows or refused.
#include "LiveViewTestEnv.h"

#include "KessaEvents.h"

#include <climits>

using namespace kessa;
using namespace liveviewtest;

namespace {

constexpr int kMedia = KESSA_CLIENT_EVENT_MEDIA;

class LiveViewBounds : public LiveViewTest
{
};

} // namespace

TEST_F(LiveViewBounds, RenderRangesAreCutToTheWindowsOrRefused)
{
    const int dev = addDevice("127.0.0.60");
    struct Case {
        int first, end;
        int result;
    } const cases[] = {
        {0, -1, 1},           // the first window alone
        {0, 320, 1},          // every live and playback window
        {255, 256, 1},
        {319, -1, 1},
        {0, 100000000, 1},    // cut to 320
        {0, INT_MAX, 1},
        {7, 3, 0},            // nothing between: an empty range is refused
        {7, 7, 0},
        {INT_MAX, -1, 0},     // first+1 would overflow
        {320, -1, 0},
        {490, 491, 0},        // the snapshot channel is no window
        {-1, -1, 0},
        {INT_MIN, 5, 0},
        {0, -2, 0},
        {0, INT_MIN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kessa_Client_SetPlayRenderStatus(c.first, c.end, 1), c.result) << c.first << ".." << c.end;
    // The module was not held up: the next request is served.
    const int shown = count(kMedia, KESSA_MEDIA_VIDEO_SHOWN, 0);
    ASSERT_EQ(Kessa_Client_StartPreview(dev, 0, 0, 0, 0), 1);
    EXPECT_TRUE(waitEvent(kMedia, KESSA_MEDIA_VIDEO_SHOWN, 0, shown + 1));
}

TEST_F(LiveViewBounds, LiveWindowsAreZeroTo255)
{
    const int dev = addDevice("127.0.0.61");
    struct Case {
        int window;
        bool live;
    } const cases[] = {
        {0, true}, {255, true}, {256, false}, {300, false}, {319, false}, {490, false}, {1000, false}, {-1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(Kessa_Client_CreatePlayWindow(c.window, 0x5000 + uintptr_t(c.window & 0xFFF), 0), 0);
        CPlayWindowInfo* w = window(c.window);
        EXPECT_EQ(w != nullptr, c.live);
        if (w) {
            EXPECT_EQ(w->nativeWindow(), 0x5000 + uintptr_t(c.window & 0xFFF));
        }
        const int shown = count(kMedia, KESSA_MEDIA_VIDEO_SHOWN, c.window);
        const int connects = connection.connects;
        EXPECT_EQ(Kessa_Client_StartPreview(dev, c.window, 0, 0, 1), 1);
        if (c.live) {
            EXPECT_TRUE(waitEvent(kMedia, KESSA_MEDIA_VIDEO_SHOWN, c.window, shown + 1));
            Kessa_Client_StopPreviewByWnd(c.window);
            EXPECT_TRUE(eventually([&] { return module()->sessionCount() == 0u; }));
        }
        EXPECT_EQ(connection.connects, connects + (c.live ? 1 : 0));
    }
    // A window out of range opened nothing and reported nothing.
    EXPECT_EQ(count(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_RESULT), 2);
}
