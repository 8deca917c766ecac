// Shared steps of the e-map tests: the client over the real core and the
// simulator logged in as the administrator, simulated devices, drawn map
// pictures, the real pointer through the X server (XTest), steps
// run inside modal loops, the toast and screenshots.
#pragma once

#include "GuiTestSupport.h"

#include <QByteArray>
#include <QMap>
#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

namespace emap_test {

using kessa_test::XvfbServer;

bool startClient();
using kessa_test::stopClient;

int simulate(const char* name, const char* address, int analog, int digital);
using kessa_test::addByAddress;
using kessa_test::waitLoggedIn;

// A grid picture with its coordinates written in, saved in that format
// ("png", "xpm", "jpg", "bmp") at the path; false when it did not save.
bool drawPicture(const QString& path, int width, int height, const char* format);

using kessa_test::clearToast;
using kessa_test::toast;

// Real pointer actions through the X server, at global coordinates (a
// double-click: a click repeated).
using kessa_test::pointerClick;
using kessa_test::pointerDrag;
using kessa_test::pointerMove;

// Runs fn once the condition holds, checked every 20 ms from the event
// loop, so that it also runs inside a menu's or a dialog's own loop; gives
// up after the bound.
void when(std::function<bool()> condition, std::function<void()> fn, int timeoutMs = 10000, bool always = false);

// Opens the context menu there by a right click through the X server,
// chooses "Add Map", types the picture's path into Qt's file dialog and the
// name into the add dialog (screenshot "shot"), Return; all of it awaited.
// over: the widget the dialog must open over (its centre inside the widget).
void addMapByRightClick(const QPoint& global, const QString& picture, const QString& name, const QString& shot,
                        const QWidget* over = nullptr);

// Every file below the folder with its bytes (to compare before and after).
QMap<QString, QByteArray> snapshot(const QString& folder);

using kessa_test::screenshot;
using kessa_test::settle;

} // namespace emap_test

#define EMAP_TEST_MAIN(TestClass) \
    int main(int argc, char** argv) { return kessa_test::runOnXvfb<TestClass>(argc, argv, "1920x1080x24", true); }
