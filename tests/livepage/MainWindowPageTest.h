// What the page tests that run in the real main window share (live, live
// tools, playback): the shown main window, the client's teardown and main(),
// which runs the program from a fresh folder on a full-HD Xvfb of its own.
#pragma once

#include "MainWindowSupport.h"
#include "XvfbServer.h"

#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CNorlaMainWidget.h"
#include "FancyMessageBox.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <dlfcn.h>
#include <memory>

namespace window_pages {

// The main window shown at 1900x1040 at the screen's corner; null when it
// was never exposed.
inline std::unique_ptr<CNorlaMainWidget> showMainWindow()
{
    auto window = std::make_unique<CNorlaMainWidget>(nullptr, CNorlaMainWidget::windowFlagsFromSettings(), 0);
    window->resize(1900, 1040);
    window->move(0, 0);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        window.reset();
    return window;
}

// The singletons in the program's order (once the main window is gone).
inline void closeClient()
{
    CFuncWidgetManager::UnInstance();
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    delete FancyMessageBox::Instance();
}

// The tests of Test on a full-HD Xvfb of their own, in this process; what
// names the tests in the message of a missing Xvfb.
template <typename Test>
int runOnScreen(int argc, char** argv, const char* what)
{
    // The core's OpenGL probe loads Mesa's driver and would unload it again;
    // kept loaded, the buffers it keeps are reported under its name, which
    // the sanitizers' suppressions know.
    for (const char* name : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
        dlopen(name, RTLD_NOW);
    kessa_test::XvfbServer xvfb("1920x1080x24");   // the pages want a full-HD screen
    if (!xvfb.running()) {
        std::fprintf(stderr, "the %s tests need /usr/bin/Xvfb\n", what);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Norla"));
    mainwindow_test::failUnansweredModals();
    Test test;
    return QTest::qExec(&test, argc, argv);
}

// main() of such a test: the program copied into a fresh folder, then its
// tests on screen there.
template <typename Test>
int run(int argc, char** argv, const char* what)
{
    const int status = mainwindow_test::runFromFreshFolder(argc, argv);
    if (status >= 0)
        return status;
    return runOnScreen<Test>(argc, argv, what);
}

} // namespace window_pages
