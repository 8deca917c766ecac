/*
 * Opens an X window and reads its pixels back through XCB, and keeps a mutex-guarded event log
 * that tests can wait on. Events enter through client_log_event, which wakes sleepers; wait_event
 * and count_events then search by position, with event_mark supplying a starting point. Failure to
 * connect, or a wait that runs out, goes through client_fail and exits with status 1.
 */
#include "client_support.h"

#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_wake = PTHREAD_COND_INITIALIZER;
static Event g_events[CLIENT_MAX_EVENTS];
static int g_count;
static const char* g_name = "client";
static int g_wait_s = 30;

void client_setup(const char* name, int wait_seconds)
{
    g_name = name;
    g_wait_s = wait_seconds;
}

void client_fail(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    fprintf(stderr, "%s: ", g_name);
    vfprintf(stderr, fmt, args);
    fprintf(stderr, "\n");
    va_end(args);
    exit(1);
}

/* Hands the open connection to the caller through the pointer and returns the window id. */
xcb_window_t client_window(xcb_connection_t** connection, int width, int height)
{
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        client_fail("no X server at DISPLAY");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t win = xcb_generate_id(c);
    const uint32_t black = screen->black_pixel;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, 0, 0, (uint16_t)width, (uint16_t)height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &black);
    xcb_map_window(c, win);
    /* XCB buffers requests, so without the flush the window might not be created yet. Nothing here
       waits for the map to take effect. */
    xcb_flush(c);
    *connection = c;
    return win;
}

xcb_get_image_reply_t* client_grab(xcb_connection_t* c, xcb_window_t win, int width, int height)
{
    xcb_get_image_reply_t* img = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, win, 0, 0, (uint16_t)width, (uint16_t)height, ~0u), NULL);
    /* Demands four bytes per pixel, so a 100 by 50 grab needs at least 20000 bytes. A failed
       request or a short reply both give NULL; otherwise the caller frees the reply. */
    if (img && xcb_get_image_data_length(img) < width * height * 4) {
        free(img);
        img = NULL;
    }
    return img;
}

void client_lock(void) { pthread_mutex_lock(&g_lock); }
void client_unlock(void) { pthread_mutex_unlock(&g_lock); }
void client_wake(void) { pthread_cond_broadcast(&g_wake); }

struct timespec client_deadline(void)
{
    struct timespec end;
    /* The timed wait takes an absolute time, and a condition variable with default attributes
       measures it on the realtime clock. */
    clock_gettime(CLOCK_REALTIME, &end);
    end.tv_sec += g_wait_s;
    return end;
}

int client_wait(const struct timespec* end)
{
    return pthread_cond_timedwait(&g_wake, &g_lock, end) == ETIMEDOUT;
}

void client_log_event(int type, int kind, const intptr_t v[6], const char* text)
{
    pthread_mutex_lock(&g_lock);
    if (g_count < CLIENT_MAX_EVENTS) {
        Event* e = &g_events[g_count++];
        e->type = type;
        e->kind = kind;
        for (int i = 0; i < 6; ++i)
            e->v[i] = v[i];
        snprintf(e->text, sizeof e->text, "%s", text ? text : "");
    }
    pthread_cond_broadcast(&g_wake);
    pthread_mutex_unlock(&g_lock);
}

/* A negative index matches on type and kind alone; otherwise v[index] must also equal want, so
   index must stay below 6. The cursor moves past the match: starting at 3 and matching slot 5
   leaves it at 6, so repeated calls walk forward without returning the same event twice. */
Event wait_event(int type, int kind, int index, intptr_t want, int* from)
{
    /* Fixed once before the loop, so unrelated events cannot extend the total wait. */
    const struct timespec end = client_deadline();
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
        if (client_wait(&end)) {
            pthread_mutex_unlock(&g_lock);
            client_fail("no event (%d,%d) within %d s", type, kind, g_wait_s);
        }
    }
}

int event_mark(void)
{
    pthread_mutex_lock(&g_lock);
    const int n = g_count;
    pthread_mutex_unlock(&g_lock);
    return n;
}

int count_events(int type, int kind, int from)
{
    int n = 0;
    pthread_mutex_lock(&g_lock);
    for (int i = from; i < g_count; ++i)
        n += g_events[i].type == type && g_events[i].kind == kind;
    pthread_mutex_unlock(&g_lock);
    return n;
}
