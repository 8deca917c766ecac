// What every GUI test shares: the program run from a fresh folder of its
// own, an X server of its own, the client over the real core and the
// simulator (ClientSession.h), bounded waits, modal windows answered as
// they open (and failed when nothing answers them), real pointer and key
// input through the X server, and screenshots into the build tree's
// test-output/ that must show something drawn.
#pragma once

#include "ClientSession.h"
#include "XvfbServer.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class CMessageBox;
class QImage;
class QLabel;
class QLineEdit;
class QWidget;

namespace kessa_test {

// Called first in main(): when the program does not run from a fresh
// folder yet, copies itself into one (with the build's skins and
// translations), runs the copy there and answers its exit status (>= 0);
// otherwise answers -1 and the tests run here. A test killed at its
// time-out takes its copy with it.
int runFromFreshFolder(int argc, char** argv);

// Once the application exists: the folder as the application folder, the
// delivered default skin applied.
void prepareApplicationFolder();

// The client as the device pages meet it: the program's folder as the
// application folder (prepare() runs then, before anything reads it), the
// skin, the toast, the device model (and with it the facade and the core),
// the built-in administrator logged in with the stores loaded, the devices
// loaded and the trees refreshing. False when the login failed.
// beforeLogin runs once the toast, the device model and the facade exist
// (hooks on them that must see the login).
bool startRefreshingClient(const std::function<void()>& prepare = {}, const std::function<void()>& beforeLogin = {});

// Waits until done() holds, letting events run; false when it still does
// not after timeoutMs.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000);
// Lets events run for ms (pictures settle; never a synchronisation).
void settle(int ms = 50);

// Runs the action once find() answers a visible widget (bounded wait: a
// window that never opens fails the check that follows).
void whenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> action, int timeoutMs = 10000);
// The same for the next modal window.
void whenModal(std::function<void(QWidget*)> action, int timeoutMs = 10000);
// The same for the next popup menu (it runs in a loop of its own).
void whenPopup(std::function<void(QWidget*)> action, int timeoutMs = 10000);

// The program's message boxes answered as they open: answerBoxes() puts
// the hook in place; the next box is handed to the function given to
// answerNextBox() (which answers it by mouse), and a box left open is
// closed, so that a failure never hangs the test.
void answerBoxes();
void answerNextBox(std::function<void(CMessageBox*)> fn);
// Presses the box button of that text; the box's text goes into *seen.
std::function<void(CMessageBox*)> press(const QString& button, QString* seen = nullptr);
// How many boxes opened since the hook was put in place.
int boxesShown();

// A modal window or a popup menu that nothing answers within timeoutMs
// fails the running test and is closed, so a fault that asks an unexpected
// question (or a step that misses its menu) fails within the test's bounds
// instead of holding it in the window's loop until it is killed. Every GUI
// test program has it from its start (kessa_add_gui_test); once per
// application.
void failUnansweredWindows(int timeoutMs = 45000);

// Lines logged by threads other than the main one bypass Qt Test's message
// handler and go straight to the standard error: that handler names the
// running test function, which the main thread changes between functions
// without a lock, and a core thread's line at that moment crashed it. Only
// Qt Test's own handler is wrapped so (a test's own handler keeps every
// line). Every GUI test program has it from its start.
void keepOtherThreadsOffQtTestLog();

// The folder of this program's screenshots (<build>/test-output/<folder>).
QString outputFolder();
void setOutputFolder(const QString& folder);

// Grabs the widget's window as the X server shows it into
// <output>/<name>.png (a name may hold a folder); a picture of one flat
// colour fails the running test (nothing was drawn), as does one that
// cannot be written.
QString screenshot(QWidget* widget, const QString& name);
// The same for an area of the screen.
QString screenshotArea(const QRect& area, const QString& name);
// Whether the picture holds more than one colour.
bool painted(const QImage& image);

// Where the main window's current page is not where it belongs: all the
// width below the fixed tab bar down to the licence line (or the window's
// bottom). Empty when it is.
QString pageGeometryFault(QWidget* mainWindow);
// The same as a step of a page test, once it has opened a page: a fault
// fails the running test; false where there is one.
bool pageInPlace(QWidget* mainWindow);

// Where a label does not show its text whole: a wrapped one needs more
// height than the label has, a single line more width. Empty when it fits.
QString labelTextFault(const QLabel* label);

// A double click the application sees as one: well apart from the clicks
// before (Qt Test's events, at the widget's point).
void doubleClick(QWidget* widget, const QPoint& at);

// Replaces the edit's text by typing: all selected and deleted, then typed
// (keys for plain ASCII, an input method's commit for the rest, as the
// keyboard cannot type it).
void typeInto(QLineEdit* edit, const QString& text);
// The same as the operator types over a selection: the edit clicked, all
// selected with Ctrl+A and typed over, so an edit that refills an emptied
// field (as a port edit does) never sees it empty; an empty text deletes
// the selection, and a masked edit is typed from its start (a dot in an
// address steps to the next octet).
void typeOver(QLineEdit* edit, const QString& text);

// Real input through the X server (XTest), in screen coordinates; each
// plays its steps by timers (so they go on inside a drag's or a menu's own
// loop) and answers false when the X server takes no test input. A drag
// passes the start distance first (viaDrag) so the toolkit sees a drag
// begin; a click may be repeated (a double-click).
bool pointerDrag(const QPoint& fromGlobal, const QPoint& toGlobal, bool viaDrag = true);
bool pointerClick(const QPoint& global, int button = 1, int repeat = 1);
bool pointerMove(const QPoint& global);
// A key pressed and released (an X key symbol, e.g. 0xff0d for Return).
bool keyTap(unsigned long keysym);
// Clicks the popup menu's entry of that text through the X server, once the
// menu's window is on the screen; false when there is no such entry.
bool pointerChoose(QWidget* popup, const QString& text);

// How a GUI test's main() starts: an X server of its own (screen: Xvfb's
// geometry) before the application exists, on the xcb platform when asked
// (real X windows: the pointer and the drags go through the server), the
// application named as start-up names it when a name is given. A tray
// program lives on without a window (quitOnLastWindowClosed false); dpi96
// lays out at 96 dpi whatever the screen reports, as the programs it
// starts do.
struct GuiStart {
    const char* screen = "1280x1024x24";
    bool xcb = false;
    const char* applicationName = nullptr;
    bool quitOnLastWindowClosed = true;
    bool dpi96 = false;
};

// main() of a GUI test, started so; 77 (a skip) without Xvfb.
template <typename Test>
int runOnXvfb(int argc, char** argv, const GuiStart& start);
template <typename Test>
int runOnXvfb(int argc, char** argv, const char* screen = "1280x1024x24", bool xcb = false,
              const char* applicationName = nullptr);

} // namespace kessa_test

#include <QApplication>
#include <QTest>

#include <cstdio>

template <typename Test>
int kessa_test::runOnXvfb(int argc, char** argv, const GuiStart& start)
{
    XvfbServer xvfb(start.screen);
    if (!xvfb.running()) {
        std::fputs("Xvfb is not installed: skipped\n", stderr);
        return 77;
    }
    if (start.xcb)
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (start.dpi96)
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(start.quitOnLastWindowClosed);
    if (start.applicationName)
        QApplication::setApplicationName(QString::fromLatin1(start.applicationName));
    Test test;
    return QTest::qExec(&test, argc, argv);
}

template <typename Test>
int kessa_test::runOnXvfb(int argc, char** argv, const char* screen, bool xcb, const char* applicationName)
{
    GuiStart start;
    start.screen = screen;
    start.xcb = xcb;
    start.applicationName = applicationName;
    return runOnXvfb<Test>(argc, argv, start);
}
