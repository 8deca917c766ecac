/*
 * Works a device from two sides: clicks in the configuration window's tree and menu, and direct
 * sessions on the simulator that bypass the client. For clicks the order is addDevice, then
 * bindByClick, then clickFunction, since each relies on what the one before it set up. readRecord
 * and writeRecord each open a session of their own, move one raw record and log out, so they can
 * run before or after the window is used. The whenModal functions must be called before the action
 * that opens the dialog, because they only start a timer and return.
 */
#include "VideoTestSupport.h"

#include "CButtonPanel.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTree.h"
#include "CDeviceTreeWidget.h"
#include "CDeviceTreeView.h"
#include "CFunToolButton.h"
#include "DeviceTreeDefs.h"
#include "CModelManager.h"

#include <DevSim.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace video_test {

namespace {

// Depth-first search of column 0 that ends at the first match. A negative channel asks for the
// device row; otherwise both the owner device and the channel number must match, as two devices
// may each have a channel 0. No match gives an invalid index.
QModelIndex findIndex(const QAbstractItemModel* m, const QModelIndex& parent, long device, int channel)
{
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        const int node = i.data(RoleNodeKind).toInt();
        if (channel < 0 && node == NodeDevice && i.data(RoleId).toLongLong() == device)
            return i;
        if (channel >= 0 && node == NodeChannel && i.data(RoleOwnerDevice).toLongLong() == device &&
            i.data(RoleChannel).toInt() == channel)
            return i;
        const QModelIndex below = findIndex(m, i, device, channel);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// The caller owns the returned session and must log it out. The view is filled by the lookup
// first, because the login needs the password stored in it.
int session(const char* address)
{
    devsim::Simulator& sim = devsim::Simulator::instance();
    devsim::DeviceView view;
    devsim::Err err = devsim::Err::Ok;
    // The device's own account: the built-in set's factory one (Camera A's changed one), or a test's own device's.
    const std::string password = sim.device(sim.findDevice(devsim::Family::Maker, address, 34567), &view)
                                     ? view.profile.password : std::string("admin");
    return sim.login(devsim::Family::Maker, devsim::LoginBy::Address, address, 34567, "admin", password, {}, &view,
                     &err);
}

}   // namespace

long addDevice(const QString& name, const char* address, int port)
{
    // Both a refused add and a device that does not come online in time give 0, so one check for a
    // positive id covers them.
    const int id = addByAddress(name, QString::fromLatin1(address), 0, port);
    if (id <= 0 || !waitConnected(id, true))
        return 0;
    return id;
}

bool bindByClick(CDeviceConfigWidget& window, long deviceId, int channel)
{
    QTreeView* view = window.tree()->tree()->view();
    if (!QTest::qWaitFor([&] { return findIndex(view->model(), QModelIndex(), deviceId, -1).isValid(); }, 10000))
        return false;
    const QModelIndex device = findIndex(view->model(), QModelIndex(), deviceId, -1);
    // A row under a collapsed parent has an empty visualRect, so its ancestors are opened before
    // the click position is taken.
    for (QModelIndex p = device.parent(); p.isValid(); p = p.parent())
        view->expand(p);
    QModelIndex target = device;
    if (channel >= 0) {
        view->expand(device);
        target = findIndex(view->model(), device, deviceId, channel);
        // A camera of one channel has no channel rows: its own row binds channel 0.
        if (!target.isValid())
            target = device;
    }
    view->scrollTo(target);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(target).center());
    // The window must hold exactly the pair asked for: -1 after a click meant for the device, or 0
    // for a one-channel camera even though its device row was clicked.
    return window.currentDevice() == deviceId && window.currentChannel() == channel;
}

bool clickFunction(CDeviceConfigWidget& window, int functionId)
{
    CDeviceConfigPanel* menu = window.menu();
    // The menu settles when the device's capability record has come.
    if (!QTest::qWaitFor([&] { return menu->isEnabled() && menu->isFunctionShown(functionId); }, 10000))
        return false;
    for (int b = 3; b <= 6; ++b)   // the menu numbers its boxes 3 to 6
        if (CButtonPanel* box = menu->box(b))
            if (CFunToolButton* button = box->button(functionId)) {
                // True means the click was sent; whether the expected page opened is left to the
                // caller.
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
    return false;
}

std::vector<uint8_t> readRecord(const char* address, int command, int channel, size_t size)
{
    // The result has the requested size whatever getConfig writes, and bytes it leaves alone stay
    // zero.
    std::vector<uint8_t> out(size, 0);
    const int s = session(address);
    size_t written = 0;
    devsim::Simulator::instance().getConfig(s, command, channel, out.data(), size, &written);
    devsim::Simulator::instance().logout(s);
    return out;
}

bool writeRecord(const char* address, int command, int channel, const std::vector<uint8_t>& record)
{
    const int s = session(address);
    const devsim::Err e = devsim::Simulator::instance().setConfig(s, command, channel, record.data(), record.size());
    devsim::Simulator::instance().logout(s);
    return e == devsim::Err::Ok;
}

int saveCount(const char* function)
{
    // Counts since the journal was last cleared, so a test clears it just before the action it
    // measures.
    int n = 0;
    for (const devsim::JournalEntry& e : devsim::Simulator::instance().journal())
        if (e.function == function)
            ++n;
    return n;
}

void chooseByKeys(QComboBox* box, int index)
{
    box->setFocus();
    // A box that takes no key (disabled) stops the walk.
    for (int last = -2; box->currentIndex() != index && box->currentIndex() != last;) {
        // Holds the index from before the key, so a key that moves nothing ends the loop. Going
        // from 0 to 2 takes Down to 1 and Down to 2; a disabled box at 0 gets one key and stops.
        // The start value -2 differs from -1, the index of a box with nothing selected.
        last = box->currentIndex();
        QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
}

// Hidden buttons are skipped, so nullptr means the user cannot see such a button, even if one
// exists.
QToolButton* button(QWidget* page, const QString& text)
{
    for (QToolButton* b : page->findChildren<QToolButton*>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

QString shot(QWidget* widget, const QString& name)
{
    return kessa_test::screenshot(widget, name);
}

void whenModal(std::function<void()> fn)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, fn] {
        if (!QApplication::activeModalWidget())
            return;
        // Stopped before fn runs, since fn may turn the event loop and a second tick would then
        // run it again. deleteLater is used because the timer is still emitting its signal here.
        timer->stop();
        timer->deleteLater();
        fn();
    });
    timer->start(20);
}

// Only the className pointer is captured, so the string must outlive the wait; a literal does.
// Subclasses match too, and a different modal dialog just leaves the timer polling.
void whenModal(const char* className, std::function<void(QWidget*)> fn)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, fn, className] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->inherits(className) || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        // The destructor runs on an early return from fn as well. QPointer turns null if fn got
        // the dialog deleted, and a dialog already closed is not rejected again.
        struct Closer {
            QPointer<QWidget> w;
            ~Closer()
            {
                if (auto* d = qobject_cast<QDialog*>(w.data()); d && d->isVisible())
                    d->reject();
            }
        } closer{modal};
        fn(modal);
    });
    timer->start(20);
}

}   // namespace video_test
