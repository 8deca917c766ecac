// A plain window mapped on the test's X server, with a display connection
// of its own; both go with it. Include after gtest: Xlib's macros (None,
// Bool) would clash with gtest's names.
#pragma once

#include <X11/Xlib.h>

namespace media_test {

struct XTestWindow {
    XTestWindow(int width, int height)
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(width), unsigned(height), 0,
                                     0, 0);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~XTestWindow()
    {
        if (!display)
            return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    XTestWindow(const XTestWindow&) = delete;
    XTestWindow& operator=(const XTestWindow&) = delete;
    Display* display = nullptr;
    Window window = 0;
};

} // namespace media_test
