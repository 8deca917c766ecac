// Support of the main-window tests: the program runs from a fresh folder
// of its own (the core keeps its stores beside the program), with the
// build's skins; modal windows are answered as they open; screenshots are
// grabbed from the X server.
#pragma once

#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace mainwindow_test {

// Called first in main(): when the program does not run from a fresh
// folder yet, copies itself into one, runs the copy there and answers its
// exit status (>= 0); otherwise answers -1 and the tests run here.
int runFromFreshFolder(int argc, char** argv);

// Once the application exists: the folder as the application folder, the
// delivered default skin applied.
void prepareApplicationFolder();

// Runs the action once the next modal window opens (bounded wait: a window
// that never opens fails the check that follows).
void whenModal(std::function<void(QWidget*)> action, int timeoutMs = 10000);

// A modal window that nothing answers within timeoutMs fails the running
// test and is closed, so a fault that asks an unexpected question fails
// within the test's bounds instead of holding it until it is killed.
void failUnansweredModals(int timeoutMs = 45000);

// Runs the action once find() answers a visible widget (bounded wait).
void whenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> action, int timeoutMs = 10000);

// Grabs the widget's window as the X server shows it into
// <build>/test-output/<name>.png.
QString screenshot(QWidget* widget, const QString& name);
// The same for an area of the screen.
QString screenshotArea(const QRect& area, const QString& name);

} // namespace mainwindow_test
