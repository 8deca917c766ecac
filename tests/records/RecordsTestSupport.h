// Shared steps of the record page tests: the client over the real core and
// the simulator, logged in as the administrator, simulated devices, the
// toast's last text, answers to message boxes and screenshots.
#pragma once

#include "ClientSession.h"
#include "XvfbServer.h"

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
void answerNextBox(std::function<void(CMessageBox*)> fn);
// Presses the box button of that text; its text goes into *seen.
std::function<void(CMessageBox*)> press(const QString& button, QString* seen = nullptr);
int boxesShown();

// <build>/test-output/records/<name>.png of what the X server shows.
QString screenshot(QWidget* widget, const QString& name);
void settle(int ms = 50);

} // namespace records_test

#define RECORDS_TEST_MAIN(TestClass)                                                                                 \
    int main(int argc, char** argv)                                                                                  \
    {                                                                                                                \
        records_test::XvfbServer xvfb("1920x1080x24");                                                              \
        if (!xvfb.running())                                                                                         \
            return 77;                                                                                               \
        qputenv("QT_QPA_PLATFORM", "xcb");                                                                           \
        QApplication app(argc, argv);                                                                                \
        TestClass test;                                                                                              \
        return QTest::qExec(&test, argc, argv);                                                                      \
    }
