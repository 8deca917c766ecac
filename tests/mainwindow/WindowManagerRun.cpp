// twm on the test's X server, and window areas read from that server.
#include "WindowManagerRun.h"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace mainwindow_test {

namespace {

// Whether some client holds the root window's substructure redirection,
// which only a running window manager does.
bool redirectTaken(Display* display)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, DefaultRootWindow(display), &attributes))
        return false;
    return (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

} // namespace

bool WindowManagerRun::start(const std::string& program, int ms)
{
    stop();
    m_error.clear();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        m_error = "no X server";
        return false;
    }
    if (redirectTaken(display)) {
        XCloseDisplay(display);
        m_error = "another window manager runs";
        return false;
    }
    // Its own start-up file: windows without a position of their own are
    // placed at once instead of waiting for a click, and the X server's one
    // core font stands for the fonts twm asks for by default (without any
    // of them it leaves at once).
    char pattern[] = "/tmp/kessa-twm-XXXXXX";
    if (!mkdtemp(pattern)) {
        XCloseDisplay(display);
        m_error = "no folder for twm's start-up file";
        return false;
    }
    m_folder = pattern;
    const std::string rc = m_folder + "/twmrc";
    std::ofstream(rc) << "RandomPlacement\n"
                         "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                         "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n";
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // A test killed at its time-out takes its window manager with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(126);
        // Fonts of the core set only: other locales want charsets it lacks.
        setenv("LC_ALL", "C", 1);
        execl(program.c_str(), program.c_str(), "-f", rc.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0) {
        XCloseDisplay(display);
        m_error = "fork failed";
        return false;
    }
    m_pid = child;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    bool running = false;
    while (!(running = redirectTaken(display)) && std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = "twm ended at its start, status " + std::to_string(status);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(display);
    if (!running && m_error.empty())
        m_error = "twm did not take the root window in " + std::to_string(ms) + " ms";
    if (!running)
        stop();
    return running;
}

void WindowManagerRun::stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    if (!m_folder.empty()) {
        std::remove((m_folder + "/twmrc").c_str());
        rmdir(m_folder.c_str());
        m_folder.clear();
    }
}

ServerArea serverArea(unsigned long window)
{
    ServerArea area;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return area;
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, Window(window), &root, &x, &y, &width, &height, &border, &depth)
        && XTranslateCoordinates(display, Window(window), root, 0, 0, &x, &y, &child)) {
        area.x = x;
        area.y = y;
        area.width = int(width);
        area.height = int(height);
        area.ok = true;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, Window(window), &root, &parent, &children, &count)) {
            area.framed = parent != root;
            if (children)
                XFree(children);
        }
    }
    XCloseDisplay(display);
    return area;
}

} // namespace mainwindow_test
