// Xlib stays out of the tests' sources: its macros clash with Qt's names.
#pragma once

namespace mainwindow_test {

// Sends the window the window manager's close request (WM_DELETE_WINDOW
// through the X server), as a title bar's close button does.
bool sendWindowManagerClose(unsigned long window);

} // namespace mainwindow_test
