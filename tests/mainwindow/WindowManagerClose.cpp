// The window manager's close request, sent through the X server.
#include "WindowManagerClose.h"

#include <X11/Xlib.h>

// Works over an X connection of its own, opened from DISPLAY. True says that the event was sent,
// not that the window has handled it or closed.
bool mainwindow_test::sendWindowManagerClose(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, Window(window), False, NoEventMask, &event) != 0;
    // XSendEvent leaves the event in Xlib's buffer; closing the connection flushes it.
    XCloseDisplay(display);
    return sent;
}
