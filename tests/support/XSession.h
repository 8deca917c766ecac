// The test's own connection to the X server: the top-level windows another
// process shows (by process id and title), and pointer and keyboard input
// sent through the server (XTest), as an operator's would arrive. The
// harness's pointer and key steps (GuiTestSupport.h) go through one.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

namespace kessa_test {

class XSession
{
public:
    struct Window {
        unsigned long id = 0;
        QString title;
        QRect area;
    };

    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Connected, with the XTest extension at hand.
    bool ok() const { return m_display && m_motion && m_button && m_key; }

    // The viewable top-level windows of the process, in stacking order.
    QList<Window> windowsOf(qint64 pid);
    // Waits, at most ms, for a viewable window of the process with that
    // exact title; its id, 0 when none came.
    Window waitForWindow(qint64 pid, const QString& title, int ms);
    // Waits, at most ms, until no viewable window of the process has that title.
    bool waitForNoWindow(qint64 pid, const QString& title, int ms);
    // Gives the window the keyboard focus.
    bool focus(unsigned long window);
    // The window that has the keyboard focus now (0: none).
    unsigned long focused();

    // One step each, sent at once (the harness plays them by timers).
    void move(const QPoint& at);
    void button(int button, bool down);
    // False when the keyboard has no key for the symbol.
    bool key(unsigned long keysym, bool down);

    void click(const QPoint& at, int button = 1);
    // Keys by name ("Tab", "Return", "space", "ctrl+a"), one after the other.
    void keys(const QStringList& names);
    // Lower-case letters and digits, typed.
    void type(const QString& text);

private:
    void tap(unsigned long keysym, bool control);
    void sync();

    void* m_display = nullptr;
    void* m_xtst = nullptr;
    int (*m_motion)(void*, int, int, int, unsigned long) = nullptr;
    int (*m_button)(void*, unsigned int, int, unsigned long) = nullptr;
    int (*m_key)(void*, unsigned int, int, unsigned long) = nullptr;
};

} // namespace kessa_test
