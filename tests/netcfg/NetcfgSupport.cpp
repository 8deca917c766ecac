/*
 * Drives the device configuration window the way an operator does, by mouse clicks, against
 * simulated devices. addDevice makes a device known to both the simulator and the client, and its
 * two ids go different ways: the sim id to the record helpers, the client id to bindByClick. A
 * page is reached in a fixed order, bindByClick, openNetwork, then openTab, and each of these
 * waits until the window has no pending gets. All steps share one window pointer, filled on first
 * use or by useWindow.
 */
#include "NetcfgSupport.h"

#include "CButtonPanel.h"
#include "CConfigPageBase.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"
#include "CFunToolButton.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CNetworkConfig.h"
#include "DeviceTreeDefs.h"
#include "KessaConfigRecords.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace netcfg_test {

using kessa_test::waitFor;

namespace {

CDeviceConfigWidget* g_window = nullptr;
// False after useWindow: the window then belongs to the caller, and stopClient only forgets the
// pointer.
bool g_ownWindow = true;
}   // namespace

bool startClient()
{
    return kessa_test::startRefreshingClient();
}

void stopClient()
{
    if (g_ownWindow)
        delete g_window;
    g_window = nullptr;
    kessa_test::stopClient();
}

// Registers the device in the simulator first, then in the client, and waits up to 60 s for
// RoleConnected of its tree item to rise above 0. Each failure returns an empty Device, so
// checking id > 0 is enough to know that the device is connected.
Device addDevice(const char* name, const char* address, bool camera)
{
    devsim::DeviceProfile s;
    s.name = name;
    s.address = address;
    s.analog = camera ? 1 : 4;
    s.deviceType = camera ? 2 : 0;   // the type word of an IP camera
    Device d;
    d.sim = devsim::Simulator::instance().addDevice(s);
    if (d.sim <= 0)
        return {};
    d.id = CGlobalLogic::Instance()->addDevice(0, 0, QString::fromLatin1(address), 34567, QString(),
                                               QStringLiteral("admin"), QStringLiteral("admin"),
                                               QString::fromLatin1(name), 0);
    if (d.id <= 0)
        return {};
    const bool up = waitFor([&] {
        QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, d.id);
        return item && item->data(RoleConnected).toInt() > 0;
    }, 60000);
    return up ? d : Device{};
}

// Replaces the whole record: bytes not listed become 0, so a second call does not add to the
// first. Each entry is an index and must lie below sizeof(SDK_SystemFunction).
void setCapabilities(int simId, const std::vector<int>& bytes)
{
    std::vector<uint8_t> cap(sizeof(SDK_SystemFunction), 0);
    for (int b : bytes)
        cap[size_t(b)] = 1;
    devsim::Simulator::instance().setConfigRecord(simId, 0, -1, cap);
}

std::vector<int> allNetworkGates()
{
    std::vector<int> gates;
    // Rows with a negative gate are left out, because setCapabilities uses each value as an index.
    for (const CNetworkConfig::Row& r : CNetworkConfig::rows())
        if (r.gate >= 0)
            gates.push_back(r.gate);
    return gates;
}

std::vector<uint8_t> simRecord(int simId, int command, size_t len)
{
    std::vector<uint8_t> out;
    devsim::Simulator::instance().configRecord(simId, command, -1, len, &out);
    // Whatever the simulator delivered is cut or padded with zeros to len, so callers can index
    // and compare the result without checking its size.
    out.resize(len, 0);
    return out;
}

void setSimRecord(int simId, int command, const std::vector<uint8_t>& bytes)
{
    devsim::Simulator::instance().setConfigRecord(simId, command, -1, bytes);
}

// Counts over all devices since the journal was last cleared, so tests compare the numbers before
// and after an action.
int savesInJournal()
{
    int n = 0;
    for (const devsim::JournalEntry& e : devsim::Simulator::instance().journal())
        if (e.function == "Ardeva_SetDevConfig")   // every save reaches the device here
            ++n;
    return n;
}

// Call this before the first window(): the pointer is overwritten, and a window made earlier would
// no longer be deleted.
void useWindow(CDeviceConfigWidget* w)
{
    g_window = w;
    g_ownWindow = false;
}

CDeviceConfigWidget* window()
{
    if (!g_window) {
        g_window = new CDeviceConfigWidget;
        g_window->resize(1300, 900);
        g_window->move(0, 0);
        g_window->show();
        if (!QTest::qWaitForWindowExposed(g_window))
            qWarning("the configuration window was not shown within 5 s");
    }
    return g_window;
}

// Back to the menu, as an operator leaves a page.
void leavePage()
{
    // With the menu already showing there is nothing to cancel, and clickButton would fail the
    // test for want of a visible button.
    auto* container = window()->findChild<CNetworkConfig*>();
    if (container && container->isVisible())
        clickButton(container, QStringLiteral("Cancel"));
    // The menu reads the capability record at every show, disabled meanwhile.
    waitFor([&] { return window()->menu()->isVisible() && window()->menu()->isEnabled() &&
                         window()->pendingGets() == 0; }, 15000);
}

bool bindByClick(long deviceId)
{
    CDeviceConfigWidget* w = window();
    leavePage();
    CDeviceTreeView* view = w->tree()->tree()->view();
    // The click needs a rectangle inside the viewport: an item under a collapsed parent has none,
    // and one scrolled away lies outside.
    view->expandAll();
    QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, deviceId);
    if (!item)
        return false;
    view->scrollTo(item->index());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item->index()).center());
    return waitFor([&] { return w->currentDevice() == deviceId && w->pendingGets() == 0 && w->menu()->isEnabled(); },
                   15000);
}

// Also true after a failed get, as long as the page itself is enabled; openTab can therefore
// return a page whose record was never read.
bool waitFilled(QWidget* page, int timeoutMs)
{
    return waitFor([&] { return page->isVisible() && page->isEnabled() && window()->pendingGets() == 0; },
                   timeoutMs);
}

CNetworkConfig* openNetwork()
{
    CDeviceConfigWidget* w = window();
    auto* container = w->findChild<CNetworkConfig*>();
    if (!container)
        return nullptr;
    leavePage();
    CFunToolButton* button = w->menu()->box(3)->button(17);
    if (!button || !button->isVisible()) {
        qWarning("openNetwork: no Network button shown");
        return nullptr;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    if (!waitFor([&] { return container->isVisible() && container->tabs()->count() > 0; }, 5000)) {
        qWarning("openNetwork: the container did not show");
        return nullptr;
    }
    if (!waitFilled(container->tabs()->widget(0))) {
        qWarning("openNetwork: TCP/IP not filled (visible %d enabled %d pending %d)",
                 container->tabs()->widget(0)->isVisible(), container->tabs()->widget(0)->isEnabled(),
                 window()->pendingGets());
        return nullptr;
    }
    return container;
}

CConfigPageBase* openTab(const QString& title)
{
    auto* container = window()->findChild<CNetworkConfig*>();
    QTabWidget* tabs = container->tabs();
    QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) != title)
            continue;
        // A tab beyond the bar's scroll arrows is brought into view first.
        while (!bar->rect().contains(bar->tabRect(i).center()) || bar->tabRect(i).right() > bar->width()) {
            // The second tool button of the bar is taken as the right arrow. Once it is disabled
            // the bar cannot scroll further, which ends the loop.
            auto* right = bar->findChildren<QToolButton*>().value(1);
            if (!right || !right->isEnabled())
                break;
            QTest::mouseClick(right, Qt::LeftButton);
        }
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        auto* page = qobject_cast<CConfigPageBase*>(tabs->widget(i));
        // A click that missed the tab would leave the former page current, so the index is checked
        // before the page is waited for.
        if (tabs->currentIndex() != i || !page || !waitFilled(page))
            return nullptr;
        return page;
    }
    return nullptr;
}

// The first visible match is clicked, so a button of the same text on a hidden page is passed
// over. Without a match qFail records the failure, but the caller runs on.
void clickButton(QWidget* within, const QString& text)
{
    for (QAbstractButton* b : within->findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    QTest::qFail(qPrintable(QStringLiteral("no button ") + text), __FILE__, __LINE__);
}

} // namespace netcfg_test
