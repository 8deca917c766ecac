// Shared steps of the record page tests: the client over the real core and
// the simulator, logged in as the administrator, simulated devices, the
// toast's last text, answers to message boxes and screenshots.
#pragma once

#include "GuiTestSupport.h"

#include <QString>

#include <functional>

class CMessageBox;
class QWidget;

namespace records_test {

using kessa_test::XvfbServer;

bool startClient();
void stopClient();

using kessa_test::addByAddress;
using kessa_test::clearToast;
using kessa_test::simulate;
using kessa_test::toast;
using kessa_test::waitLoggedIn;

// The next message box is handed to fn (which answers it by mouse);
// a box left open is closed, so that a failure never hangs the test.
using kessa_test::answerNextBox;
// Presses the box button of that text; its text goes into *seen.
using kessa_test::press;
using kessa_test::boxesShown;

// <build>/test-output/records/<name>.png of what the X server shows.
using kessa_test::screenshot;
using kessa_test::settle;

} // namespace records_test

#define RECORDS_TEST_MAIN(TestClass) \
    int main(int argc, char** argv) { return kessa_test::runOnXvfb<TestClass>(argc, argv, "1920x1080x24", true); }
