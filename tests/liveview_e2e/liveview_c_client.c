/* A client of the core as a program outside the project sees it: the
   public header and libKessacore.so only. Logs in as the default
   administrator, adds a simulated camera, shows its live video in an X
   window of its own and checks what is drawn against a snapshot of the
   decoded picture; then snapshot, colour and stop. Exit 0 on success. */
#define _DEFAULT_SOURCE
#include "KessaClient.h"
#include "client_support.h"

#include <xcb/xcb.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define WIN_W 640
#define WIN_H 360
#define WAIT_S 30

static void KESSA_CALL on_event(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                                intptr_t v5, intptr_t v6, void* user)
{
    (void)user;
    const intptr_t v[6] = {v1, v2, v3, v4, v5, v6};
    /* The snapshot event carries the picture's path, valid only now. */
    const int shot = type == KESSA_CLIENT_EVENT_MEDIA && kind == KESSA_MEDIA_CAPTURE_DONE && v4;
    client_log_event(type, kind, v, shot ? (const char*)v4 : NULL);
}

/* ---- pictures: luma of coarse blocks ---- */

#define BX 16
#define BY 9

typedef struct {
    double luma[BY][BX];
    double spread; /* standard deviation of the block values */
} Blocks;

static void finish_blocks(Blocks* b, double sums[BY][BX], int counts[BY][BX])
{
    double mean = 0, var = 0;
    for (int y = 0; y < BY; ++y)
        for (int x = 0; x < BX; ++x) {
            b->luma[y][x] = counts[y][x] ? sums[y][x] / counts[y][x] : 0;
            mean += b->luma[y][x];
        }
    mean /= BX * BY;
    for (int y = 0; y < BY; ++y)
        for (int x = 0; x < BX; ++x)
            var += (b->luma[y][x] - mean) * (b->luma[y][x] - mean);
    b->spread = var / (BX * BY);
    b->spread = b->spread > 0 ? __builtin_sqrt(b->spread) : 0;
}

static double luma_of(int r, int g, int b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

/* Reads a 24-bit BMP (bottom-up or top-down); 0 when it is not one. */
static int bmp_blocks(const char* path, Blocks* out, int* width, int* height)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return 0;
    unsigned char h[54];
    if (fread(h, 1, 54, f) != 54 || h[0] != 'B' || h[1] != 'M') {
        fclose(f);
        return 0;
    }
    const uint32_t offset = h[10] | h[11] << 8 | h[12] << 16 | (uint32_t)h[13] << 24;
    const int32_t w = (int32_t)(h[18] | h[19] << 8 | h[20] << 16 | (uint32_t)h[21] << 24);
    const int32_t hh = (int32_t)(h[22] | h[23] << 8 | h[24] << 16 | (uint32_t)h[25] << 24);
    const int bpp = h[28] | h[29] << 8;
    const int rows = hh < 0 ? -hh : hh;
    if (w <= 0 || rows <= 0 || bpp != 24 || w > 8192 || rows > 8192) {
        fclose(f);
        return 0;
    }
    const size_t stride = ((size_t)w * 3 + 3) & ~(size_t)3;
    unsigned char* pixels = malloc(stride * rows);
    int ok = pixels && fseek(f, (long)offset, SEEK_SET) == 0 && fread(pixels, 1, stride * rows, f) == stride * rows;
    fclose(f);
    if (ok) {
        double sums[BY][BX] = {{0}};
        int counts[BY][BX] = {{0}};
        for (int y = 0; y < rows; ++y) {
            const unsigned char* row = pixels + stride * (size_t)(hh > 0 ? rows - 1 - y : y);
            for (int x = 0; x < w; ++x) {
                sums[y * BY / rows][x * BX / w] += luma_of(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                counts[y * BY / rows][x * BX / w]++;
            }
        }
        finish_blocks(out, sums, counts);
        *width = w;
        *height = rows;
    }
    free(pixels);
    return ok;
}

/* What the window shows now (32-bit BGRX pixels of a depth-24 window). */
static int window_blocks(xcb_connection_t* c, xcb_window_t win, Blocks* out)
{
    xcb_get_image_reply_t* img = client_grab(c, win, WIN_W, WIN_H);
    if (!img)
        return 0;
    const uint8_t* data = xcb_get_image_data(img);
    double sums[BY][BX] = {{0}};
    int counts[BY][BX] = {{0}};
    for (int y = 0; y < WIN_H; ++y)
        for (int x = 0; x < WIN_W; ++x) {
            const uint8_t* p = data + ((size_t)y * WIN_W + x) * 4;
            sums[y * BY / WIN_H][x * BX / WIN_W] += luma_of(p[2], p[1], p[0]);
            counts[y * BY / WIN_H][x * BX / WIN_W]++;
        }
    finish_blocks(out, sums, counts);
    free(img);
    return 1;
}

static double block_difference(const Blocks* a, const Blocks* b)
{
    double d = 0;
    for (int y = 0; y < BY; ++y)
        for (int x = 0; x < BX; ++x)
            d += a->luma[y][x] > b->luma[y][x] ? a->luma[y][x] - b->luma[y][x] : b->luma[y][x] - a->luma[y][x];
    return d / (BX * BY);
}

static int file_ready(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && st.st_size > 54;
}

int main(void)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    client_setup("liveview_c_client", WAIT_S);
    xcb_connection_t* c = NULL;
    const xcb_window_t win = client_window(&c, WIN_W, WIN_H);

    int at = 0;
    if (Kessa_Client_Init(0, on_event, NULL, 0) != 0)
        client_fail("init");
    const int login = Kessa_Client_UserLogin("admin", "qelto", 0, NULL);
    if (login != 1)
        client_fail("login as the default administrator: %d", login);
    wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED, -1, 0, &at);

    /* Camera A of the simulator's default set. */
    const int device = Kessa_Client_AddDeviceByIP("127.0.0.13", 34567, "admin", "admin", 0, "Camera A", 0);
    if (device <= 0)
        client_fail("add device: %d", device);
    Kessa_DeviceInfo info;
    if (Kessa_Client_GetDeviceInfo(device, &info) != 1 || strcmp(info.Name, "Camera A") != 0)
        client_fail("device record");
    const Event online = wait_event(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_ONLINE, 0, device, &at);
    if (online.v[2] != 1)
        client_fail("device login result %ld", (long)online.v[2]);

    Kessa_Client_CreatePlayWindow(0, (uintptr_t)win, 0);
    int mark = event_mark();
    if (Kessa_Client_StartPreview(device, 0, 0, 0, 0) != 1)
        client_fail("start preview");
    const Event result = wait_event(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_RESULT, 0, device, &mark);
    if (result.v[5] != 0)
        client_fail("real-play result %ld", (long)result.v[5]);
    /* The picture's size may be reported before or after the window is
       shown: each is looked for from the same mark. */
    int shown_from = mark;
    wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN, 2, 0, &shown_from);
    wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RESOLUTION_CHANGED, 0, 0, &mark);
    int dev = 0, chan = -1;
    if (Kessa_Client_GetWndChannelInfo(0, &dev, &chan) != 1 || dev != device || chan != 0)
        client_fail("window channel info");
    int vw = 0, vh = 0;
    if (Kessa_Client_GetVideoSize(0, &vw, &vh) != 1 || vw != 1280 || vh != 720)
        client_fail("video size %dx%d", vw, vh);

    /* Video reaches the window. */
    Blocks first;
    int drawn_at_all = 0;
    for (int i = 0; i < WAIT_S * 50 && !drawn_at_all; ++i) {
        drawn_at_all = window_blocks(c, win, &first) && first.spread >= 5;
        if (!drawn_at_all)
            usleep(20000);
    }
    if (!drawn_at_all)
        client_fail("nothing drawn into the window within %d s", WAIT_S);

    /* The drawn window against the decoded picture: snapshots into the
       capture folder (reported with their path), each followed at once by
       a screenshot. The picture moves, so the closest of a few pairs counts. */
    double best = 1e9;
    for (int round = 0; round < 8 && best > 20; ++round) {
        mark = event_mark();
        if (Kessa_Client_CaptureByWnd(0, 0, NULL) != 1)
            client_fail("capture");
        const Event shot = wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_CAPTURE_DONE, 0, device, &mark);
        Blocks drawn, decoded;
        if (!window_blocks(c, win, &drawn))
            client_fail("screenshot");
        int w = 0, h = 0;
        if (!bmp_blocks(shot.text, &decoded, &w, &h))
            client_fail("snapshot %s is not a BMP", shot.text);
        if (w != 1280 || h != 720)
            client_fail("snapshot size %dx%d", w, h);
        if (drawn.spread < 5)
            continue;  /* nothing drawn yet */
        const double d = block_difference(&drawn, &decoded);
        if (d < best)
            best = d;
    }
    printf("window vs decoded picture: mean block difference %.1f\n", best);
    if (best > 20)
        client_fail("the window does not show the decoded video (difference %.1f)", best);

    /* A snapshot into a path of the caller's: no event, a valid BMP. */
    char path[512];
    snprintf(path, sizeof path, "%s/named/shot.bmp", getenv("KESSA_TEST_TMP") ? getenv("KESSA_TEST_TMP") : "/tmp");
    remove(path);
    const int named_mark = event_mark();
    if (Kessa_Client_CaptureByWnd(0, 0, path) != 1)
        client_fail("capture into a path");
    for (int i = 0; i < 3000 && !file_ready(path); ++i)
        usleep(10000);
    usleep(100000);
    Blocks named;
    int nw = 0, nh = 0;
    if (!bmp_blocks(path, &named, &nw, &nh) || nw != 1280 || nh != 720)
        client_fail("snapshot %s", path);

    /* Colour: set, reported, read back. */
    const int colors[4] = {80, 70, 60, 50};
    mark = event_mark();
    Kessa_Client_SetColorInfo(0, colors);
    wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_COLOR_CHANGED, 0, device, &mark);
    /* The live-view module served the named snapshot before the colour, and
       its events come back in that order: none was raised for it. */
    const int named_events = count_events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_CAPTURE_DONE, named_mark);
    if (named_events != 0)
        client_fail("a snapshot into the caller's path raised %d capture events", named_events);
    int back[4] = {0, 0, 0, 0};
    Kessa_Client_GetColorInfo(0, back);
    if (memcmp(back, colors, sizeof colors) != 0)
        client_fail("colour read back %d %d %d %d", back[0], back[1], back[2], back[3]);

    mark = event_mark();
    Kessa_Client_StopPreviewByWnd(0);
    wait_event(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_CLOSED, 2, 0, &mark);
    wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_CLOSED, 2, 0, &mark);
    if (Kessa_Client_IsWindowPlaying(0) != 0)
        client_fail("window still playing");

    if (Kessa_Client_UnInit() != 0)
        client_fail("uninit");
    xcb_destroy_window(c, win);
    xcb_disconnect(c);
    printf("liveview_c_client: ok\n");
    return 0;
}
