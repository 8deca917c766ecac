/* A client of the core that sees only the public header and
   libKessacore.so: logs in, adds a simulated camera, searches yesterday's
   recordings, plays the first file in an X window of its own until a
   picture is drawn and the position runs, then downloads that file into
   the download folder. Exit 0 on success. */
#define _DEFAULT_SOURCE
#include "KessaClient.h"
#include "client_support.h"

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define WIN_W 640
#define WIN_H 360
#define WAIT_S 120  /* a guard against hangs only: the first encoding of a loop is slow under load */
#define MAX_FILES 64

/* Under the event log's lock. */
static Kessa_RecordInfo g_files[MAX_FILES];
static int g_fileCount;
static int g_positions;
static int64_t g_played;

static void KESSA_CALL on_event(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                                intptr_t v5, intptr_t v6, void* user)
{
    (void)user;
    client_lock();
    if (type == KESSA_CLIENT_EVENT_DEVICE && kind == KESSA_DEVICE_RECORD_FOUND && v4 && g_fileCount < MAX_FILES)
        memcpy(&g_files[g_fileCount++], (const void*)v4, sizeof(Kessa_RecordInfo));
    client_unlock();
    const intptr_t v[6] = {v1, v2, v3, v4, v5, v6};
    /* The local path of a download is valid only during the call. */
    const int path = type == KESSA_CLIENT_EVENT_MEDIA && kind == KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS && v5;
    client_log_event(type, kind, v, path ? (const char*)v5 : NULL);
}

static void KESSA_CALL on_position(int window, int position, int low, int high, void* user)
{
    (void)window;
    (void)user;
    client_lock();
    if (position >= 0 && (low || high)) {
        ++g_positions;
        g_played = (int64_t)((uint64_t)(uint32_t)low | ((uint64_t)(uint32_t)high << 32));
    }
    client_wake();
    client_unlock();
}

/* Mean and spread of the window's luma: a drawn picture is neither black nor flat. */
static int window_shows_picture(xcb_connection_t* c, xcb_window_t win)
{
    xcb_get_image_reply_t* img = client_grab(c, win, WIN_W, WIN_H);
    if (!img)
        return 0;
    const uint8_t* data = xcb_get_image_data(img);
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
    free(img);
    return mean > 10 && var > 100;
}

int main(void)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    /* Mesa's driver keeps buffers it never frees; loaded to the end, they are
       reported under its name, which the leak suppressions know. */
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW);
    client_setup("playback_c_client", WAIT_S);
    xcb_connection_t* c = NULL;
    const xcb_window_t win = client_window(&c, WIN_W, WIN_H);

    int at = 0;
    if (Kessa_Client_Init(0, on_event, NULL, 0) != 0)
        client_fail("init");
    if (Kessa_Client_UserLogin("admin", "qelto", 0, NULL) != 1)
        client_fail("login");
    wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED, -1, 0, &at);
    const int device = Kessa_Client_AddDeviceByIP("127.0.0.13", 34567, "admin", "admin", 0, "Camera A", 0);
    if (device <= 0)
        client_fail("add the simulated camera: %d", device);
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
        client_fail("query");
    {
        const struct timespec end = client_deadline();
        client_lock();
        while (g_fileCount < 24)
            if (client_wait(&end))
                client_fail("%d files found, 24 expected", g_fileCount);
        client_unlock();
    }
    const Kessa_RecordInfo first = g_files[0];
    if (first.Source != 1 || first.DeviceID != device || first.BeginTime != begin)
        client_fail("first file: source %d device %d begin %lld", first.Source, first.DeviceID, (long long)first.BeginTime);

    /* Play it in the window until the position runs and a picture is drawn. */
    Kessa_Client_CreatePlayWindow(256, (uintptr_t)win, 1);
    if (Kessa_Client_PlaybackByFile(256, &first, 1, 0, 0, on_position, NULL) != 1)
        client_fail("play");
    wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_OPENED, 2, 256, &at);
    {
        const struct timespec end = client_deadline();
        client_lock();
        while (g_positions < 2)
            if (client_wait(&end))
                client_fail("no position reports");
        const int64_t played = g_played;
        client_unlock();
        if (played < first.BeginTime || played > first.EndTime)
            client_fail("played time %lld outside the file", (long long)played);
    }
    int drawn = 0;
    for (int i = 0; i < 100 && !drawn; ++i) {
        drawn = window_shows_picture(c, win);
        if (!drawn)
            usleep(50000);
    }
    if (!drawn)
        client_fail("no picture in the window");
    Kessa_Client_StopPlayback(256);
    wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_CLOSED, 2, 256, &at);

    /* Download it. */
    if (Kessa_Client_StartDownloadRecordFile(&first, NULL, NULL) != 1)
        client_fail("download");
    const Event done = wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS, 5, 1000, &at);
    const Event closed = wait_event(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_STATE, -1, 0, &at);
    if (closed.v[2] != -2)
        client_fail("download closed with %d", (int)closed.v[2]);
    struct stat st;
    if (stat(done.text, &st) != 0 || st.st_size <= 0)
        client_fail("downloaded file %s missing", done.text);
    char folder[256] = {0};
    Kessa_Client_GetDownloadPath(folder, sizeof folder - 1);
    if (strncmp(done.text, folder, strlen(folder)) != 0)
        client_fail("%s is not in the download folder %s", done.text, folder);

    Kessa_Client_UnInit();
    xcb_destroy_window(c, win);
    xcb_disconnect(c);
    printf("playback_c_client: ok (%s, %lld bytes)\n", done.text, (long long)st.st_size);
    return 0;
}
