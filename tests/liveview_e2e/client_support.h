/* What the C test clients share: an X window to draw into, its pixels, and
   the event log. Every event the core raises is kept with its six values
   (and a text the client copies while it is valid), and the client waits
   for the ones it needs, bounded. The log's lock and wake-up serve the
   clients' own waits too. */
#ifndef CLIENT_SUPPORT_H
#define CLIENT_SUPPORT_H

#include <xcb/xcb.h>

#include <stdint.h>
#include <time.h>

#define CLIENT_MAX_EVENTS 1024
#define CLIENT_TEXT 260

typedef struct {
    int type, kind;
    intptr_t v[6];
    char text[CLIENT_TEXT];
} Event;

/* The program's name for failures and the bound of every wait, in seconds. */
void client_setup(const char* name, int wait_seconds);
/* Prints the message after the program's name and exits 1. */
void client_fail(const char* fmt, ...);

/* Connects to DISPLAY and shows a black window of that size (fails without
   an X server). */
xcb_window_t client_window(xcb_connection_t** connection, int width, int height);
/* The window's pixels as 32-bit BGRX rows of a depth-24 window, or null;
   the caller frees the reply. */
xcb_get_image_reply_t* client_grab(xcb_connection_t* c, xcb_window_t win, int width, int height);

/* Appends an event (text may be null) and wakes the waiters. */
void client_log_event(int type, int kind, const intptr_t v[6], const char* text);
/* Waits for an event of (type, kind) after position *from whose value
   `index` equals `want` (index -1: any); returns a copy. Fails after the bound. */
Event wait_event(int type, int kind, int index, intptr_t want, int* from);
/* The number of events logged so far. */
int event_mark(void);
/* How many events of (type, kind) were logged from position `from` on. */
int count_events(int type, int kind, int from);

/* The log's lock, for state the client's own callbacks keep. */
void client_lock(void);
void client_unlock(void);
/* With the lock held: wakes the waiters. */
void client_wake(void);
/* The time the bound of a wait starting now ends. */
struct timespec client_deadline(void);
/* With the lock held: sleeps until woken; 1 when the deadline has passed. */
int client_wait(const struct timespec* end);

#endif
