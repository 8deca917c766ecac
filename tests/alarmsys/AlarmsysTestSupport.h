// Shared steps of the alarm, log and system page tests: the client started
// over the real core and the simulator and logged in, simulated devices,
// the toast's text, mouse and keyboard helpers and screenshots.
#pragma once

#include "GuiTestSupport.h"

#include <QString>

#include <functional>

class QAbstractItemView;
class QLineEdit;
class QModelIndex;
class QPoint;
class QWidget;

namespace alarmsys_test {

using kessa_test::XvfbServer;

// The client session, simulated devices and the toast: shared with the
// other GUI tests.
using kessa_test::addByAddress;
using kessa_test::clearToast;
using kessa_test::simulate;
using kessa_test::startClient;
using kessa_test::stopClient;
using kessa_test::toast;
using kessa_test::waitLoggedIn;

// Runs fn once the next modal dialog is up (inside its own loop).
void whenModal(std::function<void()> fn);
void click(QWidget* w);
// A check box is hit on its indicator and text, not on the rest of its cell.
void clickBox(QWidget* box);
using kessa_test::doubleClick;
QPoint cellPoint(QAbstractItemView* view, const QModelIndex& index);
using kessa_test::typeInto;

// <build>/test-output/alarmsys/<name>.png of what the X server shows.
using kessa_test::screenshot;
using kessa_test::settle;

} // namespace alarmsys_test

#define ALARMSYS_TEST_MAIN(TestClass) \
    int main(int argc, char** argv) { return kessa_test::runOnXvfb<TestClass>(argc, argv); }
