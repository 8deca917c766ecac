// A 640x360 X window of a benchmark's own (on the benchmark's Xvfb):
// drawn() is true when it shows more than black.
#pragma once

#include <xcb/xcb.h>

namespace bench {

struct XWindow {
    static constexpr int kW = 640, kH = 360;
    xcb_connection_t* c = nullptr;
    xcb_window_t win = 0;
    XWindow();
    ~XWindow();
    XWindow(const XWindow&) = delete;
    XWindow& operator=(const XWindow&) = delete;
    bool ok() const { return win != 0; }
    void clear();
    bool drawn();
};

} // namespace bench
