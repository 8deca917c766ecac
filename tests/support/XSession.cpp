/*
 * Watches and drives the windows of other processes over an X connection of its own, without Qt's
 * windowing. One half polls the root's children to find a process's windows by pid and title; the
 * other plays pointer and key events through XTest functions looked up at run time. Each call uses
 * the one display opened at construction. Found areas are in screen coordinates, so a point inside
 * one can go straight to the pointer calls.
 */
#include "XSession.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dlfcn.h>

namespace kessa_test {

namespace {

Display* dpy(void* d)
{
    return static_cast<Display*>(d);
}

// One property of a window as bytes; empty when it has none.
QByteArray property(Display* d, ::Window w, Atom name, Atom type)
{
    // The length of 1024 counts 32-bit units, so at most 4096 bytes are read. A property of
    // another type than asked yields zero items and so an empty result.
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, name, 0, 1024, False, type, &actual, &format, &count, &after, &data) != Success ||
        !data)
        return QByteArray();
    // Xlib hands 32-bit items as longs.
    const int itemSize = format == 32 ? int(sizeof(long)) : format / 8;
    // With an 8-byte long, one 32-bit item such as a pid fills 8 bytes here, not 4. The copy is
    // taken before Xlib's buffer is freed.
    QByteArray out(reinterpret_cast<const char*>(data), int(count) * itemSize);
    XFree(data);
    return out;
}

} // namespace

XSession::XSession()
{
    // A null name takes the server from DISPLAY.
    m_display = XOpenDisplay(nullptr);
    // The XTest library is there at run time only (no headers on this machine).
    m_xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!m_display || !m_xtst)
        return;
    m_motion = reinterpret_cast<decltype(m_motion)>(dlsym(m_xtst, "XTestFakeMotionEvent"));
    m_button = reinterpret_cast<decltype(m_button)>(dlsym(m_xtst, "XTestFakeButtonEvent"));
    m_key = reinterpret_cast<decltype(m_key)>(dlsym(m_xtst, "XTestFakeKeyEvent"));
}

XSession::~XSession()
{
    // The display closes before the library unloads: libXtst registers a close hook on it, which
    // must still be mapped when it runs.
    if (m_display)
        XCloseDisplay(dpy(m_display));
    if (m_xtst)
        dlclose(m_xtst);
}

// Looks only at direct children of the root, where top-level windows sit unless a window manager
// reparents them. They come in stacking order, bottom first.
QList<XSession::Window> XSession::windowsOf(qint64 pid)
{
    QList<Window> found;
    Display* d = dpy(m_display);
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    const Atom nameAtom = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
            continue;
        const QByteArray owner = property(d, children[i], pidAtom, XA_CARDINAL);
        // The size is checked first, so a window without a pid is skipped before the long is read.
        if (owner.size() < int(sizeof(long)) || qint64(*reinterpret_cast<const long*>(owner.constData())) != pid)
            continue;
        Window w;
        w.id = children[i];
        w.title = QString::fromUtf8(property(d, children[i], nameAtom, utf8));
        w.area = QRect(a.x, a.y, a.width, a.height);
        found << w;
    }
    if (children)
        XFree(children);
    return found;
}

// Looks at least once, even with ms = 0; on time-out the answer is a default Window. Of several
// matches the lowest in the stack wins.
XSession::Window XSession::waitForWindow(qint64 pid, const QString& title, int ms)
{
    QDeadlineTimer deadline(ms);
    do {
        for (const Window& w : windowsOf(pid))
            if (w.title == title)
                return w;
        // Another process maps it: an X query between looks.
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return Window();
}

// A window that was never open counts as gone, so wait for it to appear first when its closing
// matters.
bool XSession::waitForNoWindow(qint64 pid, const QString& title, int ms)
{
    QDeadlineTimer deadline(ms);
    do {
        bool seen = false;
        for (const Window& w : windowsOf(pid))
            seen = seen || w.title == title;
        if (!seen)
            return true;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return false;
}

bool XSession::focus(unsigned long window)
{
    XSetInputFocus(dpy(m_display), window, RevertToParent, CurrentTime);
    // The focus request is only queued until now; the server must have handled it before the
    // read-back can tell whether it took. The window must be viewable, or X reports an error.
    sync();
    ::Window now = 0;
    int revert = 0;
    XGetInputFocus(dpy(m_display), &now, &revert);
    return now == window;
}

unsigned long XSession::focused()
{
    ::Window now = 0;
    int revert = 0;
    XGetInputFocus(dpy(m_display), &now, &revert);
    // Both "no focus" (None, already 0) and "focus follows the pointer" (PointerRoot) become 0.
    return now == PointerRoot ? 0 : now;
}

void XSession::sync()
{
    // Waits for the server, not for the program receiving the events; False keeps queued events.
    XSync(dpy(m_display), False);
}

void XSession::move(const QPoint& at)
{
    Display* d = dpy(m_display);
    m_motion(d, DefaultScreen(d), at.x(), at.y(), 0);
    XFlush(d);
}

void XSession::button(int button, bool down)
{
    m_button(dpy(m_display), unsigned(button), down ? True : False, 0);
    XFlush(dpy(m_display));
}

bool XSession::key(unsigned long keysym, bool down)
{
    Display* d = dpy(m_display);
    const unsigned int code = XKeysymToKeycode(d, keysym);
    // No key on the current keyboard map gives this symbol, so nothing is sent.
    if (code == 0)
        return false;
    m_key(d, code, down ? True : False, 0);
    XFlush(d);
    return true;
}

void XSession::click(const QPoint& at, int button)
{
    Display* d = dpy(m_display);
    m_motion(d, DefaultScreen(d), at.x(), at.y(), 0);
    // The server holds each button event back 30 ms, so sync() returns after about 60 ms, with the
    // release already played.
    m_button(d, unsigned(button), True, 30);
    m_button(d, unsigned(button), False, 30);
    sync();
}

void XSession::tap(unsigned long keysym, bool control)
{
    Display* d = dpy(m_display);
    const unsigned int code = XKeysymToKeycode(d, keysym);
    const unsigned int ctrl = XKeysymToKeycode(d, XStringToKeysym("Control_L"));
    // Control goes down before the key and up after it, so the key arrives modified. Shift is
    // never pressed.
    if (control)
        m_key(d, ctrl, True, 0);
    m_key(d, code, True, 20);
    m_key(d, code, False, 20);
    if (control)
        m_key(d, ctrl, False, 0);
    sync();
}

void XSession::keys(const QStringList& names)
{
    for (const QString& name : names) {
        const bool control = name.startsWith(QStringLiteral("ctrl+"));
        // "ctrl+a" becomes "a" with control held; "Return" passes unchanged.
        const QByteArray sym = (control ? name.mid(5) : name).toLatin1();
        tap(XStringToKeysym(sym.constData()), control);
    }
}

void XSession::type(const QString& text)
{
    // Lower-case letters and digits are their own key names.
    for (const QChar c : text)
        keys({QString(c)});
}

} // namespace kessa_test
