// A plain window manager (twm) on the test's own X server, for the cases
// that must hold with one as well as without. Xlib stays out of the tests'
// sources: its macros clash with Qt's names.
#pragma once

#include <string>
#include <sys/types.h>

namespace mainwindow_test {

class WindowManagerRun
{
public:
    WindowManagerRun() = default;
    ~WindowManagerRun() { stop(); }
    WindowManagerRun(const WindowManagerRun&) = delete;
    WindowManagerRun& operator=(const WindowManagerRun&) = delete;

    // Starts twm (a child of the test, ended with it) and waits, at most ms,
    // until it has taken the root window's substructure redirection. False
    // with the reason in error() when it did not.
    bool start(const std::string& program, int ms);
    // Ends it; twm gives the windows back to the root as it leaves.
    void stop();
    const std::string& error() const { return m_error; }

private:
    pid_t m_pid = -1;
    std::string m_folder;
    std::string m_error;
};

// Where the window is on the screen, read from the X server: the position
// relative to the root and the size of the window itself.
struct ServerArea {
    int x = 0, y = 0, width = 0, height = 0;
    // A window manager's frame holds it (its parent is not the root).
    bool framed = false;
    bool ok = false;
};
ServerArea serverArea(unsigned long window);

} // namespace mainwindow_test
