/*
 * Keeps an append-only log of events, guarded by one mutex and one condition variable.
 * client_log_event appends and broadcasts; wait_event scans from the caller's cursor and sleeps
 * until a match appears or the deadline passes, which ends the process. event_mark returns a
 * position that lets a later wait_event or count_events skip everything logged before it.
 * client_setup writes its settings without the lock, so call it before other threads use them.
 */
#include "client_events.h"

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
    /* Only the pointer is kept, so the string must outlive every later client_fail call. */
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

void client_lock(void) { pthread_mutex_lock(&g_lock); }
void client_unlock(void) { pthread_mutex_unlock(&g_lock); }
void client_wake(void) { pthread_cond_broadcast(&g_wake); }

struct timespec client_deadline(void)
{
    struct timespec end;
    clock_gettime(CLOCK_REALTIME, &end);
    end.tv_sec += g_wait_s;
    return end;
}

/* Call with the lock held; it is released during the sleep and held again on return. Zero covers
   any other wake-up, including a spurious one, so the caller must recheck its condition. */
int client_wait(const struct timespec* end)
{
    return pthread_cond_timedwait(&g_wake, &g_lock, end) == ETIMEDOUT;
}

void client_log_event(int type, int kind, const intptr_t v[6], const char* text)
{
    pthread_mutex_lock(&g_lock);
    /* When the log is full the event is dropped, but waiters are still woken. */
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

Event wait_event(int type, int kind, int index, intptr_t want, int* from)
{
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
