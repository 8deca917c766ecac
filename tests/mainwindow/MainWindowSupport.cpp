/*
 * Forwards the calls of the main-window tests to the helpers in kessa_test, so that the tests need
 * one small header. Callbacks are moved on, not copied, and time-outs pass unchanged. Preparing
 * the folder adds one step, the application font, which follows the shared preparation.
 */
#include "MainWindowSupport.h"

#include "GuiTestSupport.h"
#include "Skin.h"

namespace mainwindow_test {

int runFromFreshFolder(int argc, char** argv)
{
    return kessa_test::runFromFreshFolder(argc, argv);
}

void prepareApplicationFolder()
{
    kessa_test::prepareApplicationFolder();
    applyApplicationFont();   // as start-up does
}

void whenModal(std::function<void(QWidget*)> action, int timeoutMs)
{
    kessa_test::whenModal(std::move(action), timeoutMs);
}

void whenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> action, int timeoutMs)
{
    kessa_test::whenShown(std::move(find), std::move(action), timeoutMs);
}

void failUnansweredModals(int timeoutMs)
{
    kessa_test::failUnansweredWindows(timeoutMs);
}

QString screenshot(QWidget* widget, const QString& name)
{
    return kessa_test::screenshot(widget, name);
}

QString screenshotArea(const QRect& area, const QString& name)
{
    return kessa_test::screenshotArea(area, name);
}

} // namespace mainwindow_test
