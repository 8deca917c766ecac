// Shared steps of the TV wall tests: the client over the real core and the
// simulator, logged in; simulated devices added by address; the toast;
// modal dialogs and popup menus answered; mouse drags, clicks and
// double-clicks through the X server (XTest); screenshots.
#pragma once

#include "GuiTestSupport.h"

#include <QPoint>
#include <QString>

#include <functional>

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace tvwall_test {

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

// Runs fn once the next modal dialog (popup menu) shows, inside its own loop.
using kessa_test::whenModal;
using kessa_test::whenPopup;
// Presses the button of that text in the next modal box (its text into *asked).
void answerNextBox(const QString& button, QString* asked = nullptr);

// The real pointer through the X server (XTest).
using kessa_test::pointerDrag;
using kessa_test::pointerClick;
using kessa_test::pointerMove;
QPoint centreOf(QAbstractItemView* view, const QModelIndex& index);
// Clicks the popup menu's entry of that text through the X server.
using kessa_test::pointerChoose;

using kessa_test::screenshot;
using kessa_test::settle;

} // namespace tvwall_test

#define TVWALL_TEST_MAIN(TestClass) \
    int main(int argc, char** argv) { return kessa_test::runOnXvfb<TestClass>(argc, argv, "1600x1000x24", true); }
