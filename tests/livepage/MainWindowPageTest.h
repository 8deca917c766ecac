// What the page tests that run in the real main window share (live, live
// tools, playback): the shown main window, the client's teardown and main(),
// which runs the program from a fresh folder on the harness's full-HD Xvfb.
#pragma once

#include "GuiTestSupport.h"
#include "MainWindowSupport.h"

#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CNorlaMainWidget.h"
#include "FancyMessageBox.h"

#include <QApplication>
#include <QTest>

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

// The tests of Test on a full-HD Xvfb of their own, in this process.
template <typename Test>
int runOnScreen(int argc, char** argv)
{
    // The core's OpenGL probe loads Mesa's driver and would unload it again;
    // kept loaded, the buffers it keeps are reported under its name, which
    // the sanitizers' suppressions know.
    for (const char* name : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
        dlopen(name, RTLD_NOW);
    // The pages want a full-HD screen.
    return kessa_test::runOnXvfb<Test>(argc, argv, "1920x1080x24", true, "Norla");
}

// main() of such a test: the program copied into a fresh folder, then its
// tests on screen there.
template <typename Test>
int run(int argc, char** argv)
{
    const int status = mainwindow_test::runFromFreshFolder(argc, argv);
    if (status >= 0)
        return status;
    return runOnScreen<Test>(argc, argv);
}

} // namespace window_pages
