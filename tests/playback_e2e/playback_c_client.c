/* A client of the core that sees only the public header and
   libKessacore.so: logs in, adds a simulated camera, searches yesterday's
   recordings, plays the first file in an X window of its own until a
   picture is drawn and the position runs, then downloads that file into
   the download folder. Exit 0 on success. */
#define _DEFAULT_SOURCE
#include "KessaClient.h"

#include <xcb/xcb.h>

#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define WIN_W 640
#define WIN_H 360
#define WAIT_S 120  /* a guard against hangs only: the first encoding of a loop is slow under load */
#define MAX_EVENTS 1024
#define MAX_FILES 64

typedef struct {
    int type, kind;
    intptr_t v[6];
    char text5[260];
} Event;

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_wake = PTHREAD_COND_INITIALIZER;
static Event g_events[MAX_EVENTS];
static int g_count;
static Kessa_RecordInfo g_files[MAX_FILES];
static int g_fileCount;
static int g_positions;
static int64_t g_played;

static void KESSA_CALL on_event(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                                intptr_t v5, intptr_t v6, void* user)
{
    (void)user;
    pthread_mutex_lock(&g_lock);
    if (type == KESSA_CLIENT_EVENT_DEVICE && kind == KESSA_DEVICE_RECORD_FOUND && v4 && g_fileCount < MAX_FILES)
        memcpy(&g_files[g_fileCount++], (const void*)v4, sizeof(Kessa_RecordInfo));
    if (g_count < MAX_EVENTS) {
        Event* e = &g_events[g_count++];
        e->type = type;
        e->kind = kind;
        e->v[0] = v1; e->v[1] = v2; e->v[2] = v3; e->v[3] = v4; e->v[4] = v5; e->v[5] = v6;
        e->text5[0] = '\0';
        /* The local path of a download is valid only during the call. */
        if (type == KESSA_CLIENT_EVENT_MEDIA && kind == KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS && v5)
            snprintf(e->text5, sizeof e->text5, "%s", (const char*)v5);
    }
    pthread_cond_broadcast(&g_wake);
    pthread_mutex_unlock(&g_lock);
}

static void KESSA_CALL on_position(int window, int position, int low, int high, void* user)
{
    (void)window;
    (void)user;
    pthread_mutex_lock(&g_lock);
    if (position >= 0 && (low || high)) {
        ++g_positions;
        g_played = (int64_t)((uint64_t)(uint32_t)low | ((uint64_t)(uint32_t)high << 32));
    }
    pthread_cond_broadcast(&g_wake);
    pthread_mutex_unlock(&g_lock);
}

static void fail(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    fprintf(stderr, "playback_c_client: ");
    vfprintf(stderr, fmt, args);
    fprintf(stderr, "\n");
    va_end(args);
    exit(1);
}

static int deadline_passed(const struct timespec* end)
{
    return pthread_cond_timedwait(&g_wake, &g_lock, end) == ETIMEDOUT;
}

static struct timespec deadline(void)
{
    struct timespec end;
    clock_gettime(CLOCK_REALTIME, &end);
    end.tv_sec += WAIT_S;
    return end;
}

/* Waits for an event of (type, kind) after *from whose value `index`
   equals `want` (index -1: any); returns a copy. */
static Event wait_event(int type, int kind, int index, intptr_t want, int* from)
{
    const struct timespec end = deadline();
    pthread_mutex_lock(&g_lock);
    for (;;) {
        for (int i = *from; i < g_count; ++i) {
            const Event* e = &g_events[i];
            if (e->type == type && e->kind == kind && (index < 0 || e->v[index] == want)) {
                Event copy = *e;
                *from = i + 1;
                pthread_mutex_unlock(&g_lock);
                return copy;
            }
        }
        if (deadline_passed(&end)) {
            pthread_mutex_unlock(&g_lock);
            fail("no event (%d,%d) within %d s", type, kind, WAIT_S);
        }
    }
}

/* Mean and spread of the window's luma: a drawn picture is neither black nor flat. */
static int window_shows_picture(xcb_connection_t* c, xcb_window_t win)
{
    xcb_get_image_reply_t* img = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, win, 0, 0, WIN_W, WIN_H, ~0u), NULL);
    if (!img)
        return 0;
    const uint8_t* data = xcb_get_image_data(img);
    const int len = xcb_get_image_data_length(img);
    int ok = 0;
    if (len >= WIN_W * WIN_H * 4) {
        double sum = 0, sq = 0;
        const int n = WIN_W * WIN_H;
        for (int i = 0; i < n; ++i) {
            const uint8_t* p = data + (size_t)i * 4;
            const double y = 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
            sum += y;
            sq += y * y;
        }
        const double mean = sum / n;
        const double var = sq / n - mean * mean;
        ok = mean > 10 && var > 100;
    }
    free(img);
    return ok;
}

int main(void)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        fail("no X server at DISPLAY");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t win = xcb_generate_id(c);
    const uint32_t black = screen->black_pixel;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, 0, 0, WIN_W, WIN_H, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &black);
    xcb_map_window(c, win);
    xcb_flush(c);

    int at = 0;
    if (Kessa_Client_Init(0, on_event, NULL, 0) != 0)
        fail("init");
    if (Kessa_Client_UserLogin("admin", "qelto", 0, NULL) != 1)
        fail("login");
    wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED, -1, 0, &at);
    const int device = Kessa_Client_AddDeviceByIP("127.0.0.13", 34567, "admin", "admin", 0, "Camera A", 0);
    if (device <= 0)
        fail("add the simulated camera: %d", device);
    for (;;) {
        const Event e = wait_event(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_ONLINE, 0, device, &at);
        if (e.v[2] == 1)
            break;
    }

    /* Yesterday, from midnight to midnight: 24 hourly files. */
    time_t now = time(NULL);
    struct tm day;
    localtime_r(&now, &day);
    day.tm_hour = day.tm_min = day.tm_sec = 0;
    day.tm_mday -= 1;
    day.tm_isdst = -1;
    const int64_t begin = (int64_t)mktime(&day);
    if (Kessa_Client_QueryDeviceRecord(device, 0, begin, begin + 86400 - 1, 0, 0) != 0)
        fail("query");
    {
        const struct timespec end = deadline();
        pthread_mutex_lock(&g_lock);
        while (g_fileCount < 24)
            if (deadline_passed(&end))
                fail("%d files found, 24 expected", g_fileCount);
        pthread_mutex_unlock(&g_lock);
    }
    const Kessa_RecordInfo first = g_files[0];
    if (first.Source != 1 || first.DeviceID != device || first.BeginTime != begin)
        fail("first file: source %d device %d begin %lld", first.Source, first.DeviceID, (long long)first.BeginTime);

    /* Play it in the window until the position runs and a picture is drawn. */
    Kessa_Client_CreatePlayWindow(256, (uintptr_t)win, 1);
    if (Kessa_Client_PlaybackByFile(256, &first, 1, 0, 0, on_position, NULL) != 1)
        fail("play");
    wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_OPENED, 2, 256, &at);
    {
        const struct timespec end = deadline();
        pthread_mutex_lock(&g_lock);
        while (g_positions < 2)
            if (deadline_passed(&end))
                fail("no position reports");
        const int64_t played = g_played;
        pthread_mutex_unlock(&g_lock);
        if (played < first.BeginTime || played > first.EndTime)
            fail("played time %lld outside the file", (long long)played);
    }
    int drawn = 0;
    for (int i = 0; i < 100 && !drawn; ++i) {
        drawn = window_shows_picture(c, win);
        if (!drawn)
            usleep(50000);
    }
    if (!drawn)
        fail("no picture in the window");
    Kessa_Client_StopPlayback(256);
    wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_CLOSED, 2, 256, &at);

    /* Download it. */
    if (Kessa_Client_StartDownloadRecordFile(&first, NULL, NULL) != 1)
        fail("download");
    const Event done = wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS, 5, 1000, &at);
    const Event closed = wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_STATE, -1, 0, &at);
    if (closed.v[2] != -2)
        fail("download closed with %d", (int)closed.v[2]);
    struct stat st;
    if (stat(done.text5, &st) != 0 || st.st_size <= 0)
        fail("downloaded file %s missing", done.text5);
    char folder[256] = {0};
    Kessa_Client_GetDownloadPath(folder, sizeof folder - 1);
    if (strncmp(done.text5, folder, strlen(folder)) != 0)
        fail("%s is not in the download folder %s", done.text5, folder);

    Kessa_Client_UnInit();
    xcb_destroy_window(c, win);
    xcb_disconnect(c);
    printf("playback_c_client: ok (%s, %lld bytes)\n", done.text5, (long long)st.st_size);
    return 0;
}
