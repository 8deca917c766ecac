// Built into every GUI test program (kessa_add_gui_test): its screenshots'
// folder, the watchdog of modal windows and popup menus from the
// application's start, and other threads' lines kept off Qt Test's log.
#include "GuiTestSupport.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

[[maybe_unused]] const bool kFolderSet = (kessa_test::setOutputFolder(QStringLiteral(KESSA_GUI_TEST_OUTPUT)), true);

void watchModals()
{
    // Once the application is whole (this runs inside its constructor).
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            kessa_test::keepOtherThreadsOffQtTestLog();
            kessa_test::failUnansweredWindows();
        },
        Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchModals)
