/*
 * Opens a black window on the default X display and tells, by reading pixels back from the server,
 * whether a picture has been drawn in it. A failed connection leaves the window id at 0, which
 * ok() reports. clear() paints the black background again, so that a later drawn() judges what
 * came after it.
 */
#include "BenchXWindow.h"

#include <cstdint>
#include <cstdlib>

namespace bench {

XWindow::XWindow()
{
    c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, so the destructor may disconnect it in both
    // cases.
    if (xcb_connection_has_error(c))
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    win = xcb_generate_id(c);
    const uint32_t black = screen->black_pixel;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, 0, 0, kW, kH, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, &black);
    xcb_map_window(c, win);
    xcb_flush(c);
}

XWindow::~XWindow()
{
    xcb_disconnect(c);
}

void XWindow::clear()
{
    xcb_clear_area(c, 0, win, 0, 0, kW, kH);
    xcb_flush(c);
}

bool XWindow::drawn()
{
    // The centre row is enough: the pictures are lit everywhere.
    xcb_get_image_reply_t* img =
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, win, 0, kH / 2, kW, 1, ~0u), nullptr);
    if (!img)
        return false;
    const uint8_t* p = xcb_get_image_data(img);
    const int n = xcb_get_image_data_length(img);
    int lit = 0;
    // Four bytes a pixel, the fourth ignored; more than 160 of the 640 must be lit.
    for (int i = 0; i + 3 < n; i += 4)
        lit += (p[i] | p[i + 1] | p[i + 2]) > 24;
    free(img);
    return lit > kW / 4;
}

} // namespace bench
