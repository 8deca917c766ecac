/*
 * Drives the real client and the simulated devices for the page tests, as a user would, with mouse
 * and keys. startClient hooks toasts, message boxes and disconnects into the globals below; the
 * wait and answer functions read or set those globals, so it must run before them. addDevice,
 * openPage and the waits pump the event loop until a state is seen or a deadline passes, and
 * report failure by return value. Counts and toasts are collected as signals arrive, so an event
 * too short to be polled still counts.
 */
#include "MaintTestSupport.h"

#include "CButtonPanel.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"
#include "CFunToolButton.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"
#include "KessaClient.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QStandardItem>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <map>

namespace maint_test {

namespace {

QStringList g_toasts;   // every toast since the last clear
// Disconnects seen per device, and those a wait has taken.
std::map<long, int> g_downs, g_downsTaken;
QString g_button;
// Points at a list owned by the caller of answerBoxes, so stopAnswering has to run before anything
// opens a box after that list is gone.
QStringList* g_texts = nullptr;
QString g_shot;

// Called for a message box through the open hook. The order matters: the text and the screenshot
// are taken before the click, since the click may close the box.
void answerHook(CMessageBox* box)
{
    if (g_texts)
        *g_texts << box->textLabel()->text();
    // Checked at the end: a box left open would hold the test.
    bool exposed = true;
    if (!g_shot.isEmpty()) {
        exposed = QTest::qWaitForWindowExposed(box->innerBox());
        screenshot(box->innerBox(), g_shot);
        // One screenshot per answerBoxes call: a second box would otherwise be saved under the
        // same name.
        g_shot.clear();
    }
    if (!g_button.isEmpty()) {
        for (QPushButton* b : box->customButtons())
            if (b->text() == g_button) {
                QTest::mouseClick(b, Qt::LeftButton);
                break;
            }
    }
    // Still open means no button matched or the click did not close it. The close is queued rather
    // than done inside the hook, and with the box as context it is dropped if the box is destroyed
    // first.
    if (box->isVisible())
        QTimer::singleShot(0, box, [box] { box->done(-99); });
    QVERIFY2(exposed, "the box was not shown for its screenshot");
}

}   // namespace

bool startClient()
{
    const bool started = kessa_test::startRefreshingClient({}, [] {
        FancyMessageBox* toasts = FancyMessageBox::Instance();
        // Every toast restarts the toast's fade-in: its text is read then (a
        // later toast, such as a reboot's result, may replace it before the
        // test looks).
        for (QAbstractAnimation* fade : toasts->findChildren<QAbstractAnimation*>())
            QObject::connect(fade, &QAbstractAnimation::stateChanged, toasts, [toasts](QAbstractAnimation::State now) {
                if (now == QAbstractAnimation::Running)
                    g_toasts << toasts->text();
            });
        CMessageBox::setOpenHook(answerHook);
        // The facade is also the context object, so the connection ends with it.
        CGlobalLogic* f = CGlobalLogic::Instance();
        // A reboot's disconnect may be short: counted as it comes, not polled.
        QObject::connect(f, &CGlobalLogic::updateDeviceDisconnectStatus, f, [](long id, int status) {
            // Any status other than 1 counts as a disconnect. The map starts a device it has not
            // seen at 0.
            if (status != 1)
                ++g_downs[id];
        });
    });
    if (!started)
        return false;
    // Short reboot and upgrade times keep the tests quick; waitRebooted copes with a reboot this
    // brief because it compares counts.
    devsim::Simulator::instance().setRebootMs(300);
    devsim::Simulator::instance().setUpgradeStepMs(20);
    return true;
}

void stopClient()
{
    // The hook goes first, so a box opened while the client stops no longer reaches answerHook.
    CMessageBox::setOpenHook(nullptr);
    kessa_test::stopClient();
}

std::unique_ptr<CDeviceConfigWidget> showWindow()
{
    auto window = std::make_unique<CDeviceConfigWidget>();
    window->resize(1200, 760);
    window->move(0, 0);
    window->show();
    // A window that was never exposed is destroyed here, and the caller gets null instead of a
    // window that cannot be clicked.
    if (!QTest::qWaitForWindowExposed(window.get()))
        window.reset();
    return window;
}

// Adds the device twice: to the simulator, which plays it, then to the client's facade, which
// connects to it. The two ids are separate and not interchangeable: simId is for simulator calls,
// the returned id for the facade and the tree.
long addDevice(const char* name, const char* address, int analog, int deviceType, int* simId, const char* uuid)
{
    devsim::DeviceProfile s;
    s.name = name;
    s.address = address;
    s.analog = analog;
    s.deviceType = deviceType;
    if (uuid)
        s.uuid = uuid;
    const int sim = devsim::Simulator::instance().addDevice(s);
    if (simId)
        *simId = sim;
    if (sim <= 0)
        return 0;
    CGlobalLogic* f = CGlobalLogic::Instance();
    // With a UUID the address stays empty and the second argument is 4; by address the UUID stays
    // empty and it is 0.
    const int id = uuid ? f->addDevice(0, 4, QString(), 34567, QLatin1String(uuid), QStringLiteral("admin"),
                                       QStringLiteral("admin"), QLatin1String(name), 0)
                        : f->addDevice(0, 0, QLatin1String(address), 34567, QString(), QStringLiteral("admin"),
                                       QStringLiteral("admin"), QLatin1String(name), 0);
    if (id <= 0 || !waitLoggedIn(id))
        return 0;
    return id;
}

// Logged in means that the facade reports a login handle and the tree item is marked connected.
// Both are needed, as openPage works through the tree.
bool waitLoggedIn(long deviceId, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        Kessa_DeviceInfo d;
        // Cleared on each turn, so a handle from an earlier turn cannot pass for a login.
        std::memset(&d, 0, sizeof d);
        QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, deviceId);
        if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &d) > 0 && d.LoginHandle > 0 && item &&
            item->data(RoleConnected).toInt() > 0)
            return true;
        QTest::qWait(20);
    }
    return false;
}

// Compares disconnects seen with those already taken, so a reboot that began before the call is
// still found. With 1 seen and 1 taken it waits for a second.
bool waitRebooted(long deviceId, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && g_downs[deviceId] <= g_downsTaken[deviceId])
        QTest::qWait(10);
    if (g_downs[deviceId] <= g_downsTaken[deviceId])
        return false;
    // Takes all disconnects seen so far: a device that dropped twice in one reboot does not
    // satisfy the next wait.
    g_downsTaken[deviceId] = g_downs[deviceId];
    // The login gets what is left of the same deadline, and at least 1 ms.
    return waitLoggedIn(deviceId, int(std::max<qint64>(1, deadline.remainingTime())));
}

QWidget* pageOf(CDeviceConfigWidget& window, int functionId)
{
    return window.page(functionId);
}

// All steps share one deadline. A device already selected is not clicked again, but the menu
// button is pressed on every successful call.
bool openPage(CDeviceConfigWidget& window, long deviceId, int functionId, int timeoutMs, int channel)
{
    QDeadlineTimer deadline(timeoutMs);
    // The device (or its channel) in the tree, clicked where it is drawn.
    if (window.currentDevice() != deviceId || window.currentChannel() != channel) {
        QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, deviceId);
        CDeviceTreeView* view = window.tree()->tree()->view();
        // An index means something just to the view of its own model, so a view showing another
        // model cannot be clicked.
        if (!item || view->model() != item->model())
            return false;
        if (channel >= 0) {
            QStandardItem* found = nullptr;
            for (int r = 0; r < item->rowCount() && !found; ++r)
                if (item->child(r)->data(RoleNodeKind).toInt() == NodeChannel &&
                    item->child(r)->data(RoleChannel).toInt() == channel)
                    found = item->child(r);
            if (!found)
                return false;
            // A channel under a collapsed device has no rectangle to click.
            view->expand(item->index());
            item = found;
        }
        view->scrollTo(item->index());
        // Lets the view finish scrolling and expanding before the rectangle is read; the click
        // would otherwise land where the row used to be.
        QCoreApplication::processEvents();
        const QRect rect = view->visualRect(item->index());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        while (!deadline.hasExpired() && (window.currentDevice() != deviceId || window.currentChannel() != channel))
            QTest::qWait(10);
    }
    // Goes back to the menu even when the wanted page is already open, so its button can be
    // pressed again; tests that change a record count on this to see it.
    if (window.currentPage() != static_cast<QWidget*>(window.menu()))
        window.onReturnMainPanel();
    CFunToolButton* button = nullptr;
    // Searches boxes 3 to 6 in turn and stops at the first one holding a button for the function.
    for (int box = 3; box <= 6 && !button; ++box)
        if (CButtonPanel* panel = window.menu()->box(box))
            button = panel->button(functionId);
    while (!deadline.hasExpired() && (!button || !button->isVisible() || !button->isEnabled()))
        QTest::qWait(10);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    QWidget* page = window.page(functionId);
    while (!deadline.hasExpired() && (window.currentPage() != page || !page->isEnabled()))
        QTest::qWait(10);
    return window.currentPage() == page && page->isEnabled();
}

void chooseByKeys(QComboBox* box, int index)
{
    box->setFocus();
    // Home gives a known start whatever was chosen before: index 2 is Home and two Downs. The
    // combo box steps over disabled items, so index counts the enabled ones.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

void clearToast()
{
    g_toasts.clear();
    if (FancyMessageBox* t = FancyMessageBox::Instance())
        t->setText(QString());
}

bool waitToast(const QString& text, int timeoutMs)
{
    // Seen since the last clear: a later toast (a reboot's result) may follow it.
    QDeadlineTimer deadline(timeoutMs);
    // The whole text has to match, not a part of it.
    while (!deadline.hasExpired() && !g_toasts.contains(text))
        QTest::qWait(10);
    return g_toasts.contains(text);
}

QStringList toasts()
{
    return g_toasts;
}

void answerBoxes(const QString& button, QStringList* texts, const QString& screenshotName)
{
    g_button = button;
    g_texts = texts;
    g_shot = screenshotName;
}

void stopAnswering()
{
    g_button.clear();
    g_texts = nullptr;
    g_shot.clear();
}

// Counts over the whole journal, so callers take the number before an action and compare it
// afterwards.
int journalCount(const char* text)
{
    int n = 0;
    for (const devsim::JournalEntry& e : devsim::Simulator::instance().journal())
        n += e.function.find(text) != std::string::npos ? 1 : 0;
    return n;
}

} // namespace maint_test
