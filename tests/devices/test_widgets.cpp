// The device tree, the device manager page, its dialogs and the batch
// upgrade page driven as an operator drives them: real mouse and key events
// on windows of an Xvfb of the test's own, over the real core and the
// simulator; toasts read from the toast itself; screenshots of every page
// and dialog into test-output/devices/.
#include "DevicesTestSupport.h"
#include "ShownDevice.h"

#include "CAddGroupDlg.h"
#include "CBatchUpgradeWidget.h"
#include "CDeviceEditDlg.h"
#include "CDeviceManagerWidget.h"
#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CItemProcessbarDelegate.h"
#include "CLoadingTableView.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CModifyDeviceIP.h"
#include "CModifyIPWidget.h"
#include "CSearchDeviceThread.h"
#include "FancyMessageBox.h"
#include "ui_CBatchUpgradeWidget.h"
#include "ui_CEditDeviceDlg.h"
#include "ui_CModifyDeviceIP.h"
#include "ui_CModifyIPWidget.h"
#include "ui_DeviceManagerWidget.h"

#include <QAction>
#include <QButtonGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cstring>
#include <functional>

using namespace devices_test;

namespace {

// Gives a point in viewport coordinates, because visualRect() is relative to the viewport; send
// the click to view->viewport(), not to the view. A negative dx means the centre of the row,
// otherwise the point lies dx pixels right of the row's left edge at half height, as checkStrip
// uses to aim beside and on the check box. The row must be expanded, since visualRect() is empty
// for an item inside a collapsed branch.
QPoint itemPoint(QAbstractItemView* view, const QModelIndex& index, int dx = -1)
{
    const QRect r = view->visualRect(index);
    return dx < 0 ? r.center() : QPoint(r.left() + dx, r.center().y());
}

// Runs fn once the next modal dialog or menu is up (inside its own loop).
void whenModal(std::function<void()> fn)
{
    // The zero timer only queues the work, so whenModal must be called before the click or call
    // that opens the dialog. That call then blocks in the dialog's own event loop, and it is this
    // loop that runs the lambda.
    QTimer::singleShot(0, qApp, [fn] {
        // A timeout here returns from the lambda alone: fn is skipped and the results the caller
        // captured keep their initial values. That is why the tests start them at false or empty
        // and check them after the dialog has gone.
        QTRY_VERIFY(QApplication::activeModalWidget() || QApplication::activePopupWidget());
        // fn has to end the dialog or menu itself, by accepting, cancelling or closing it. The
        // outer click that opened a modal dialog returns when its loop ends, and until then the
        // test stands still.
        fn();
    });
}

// A double click the application sees as one: well apart from the clicks before.
using kessa_test::doubleClick;
using kessa_test::typeInto;

// One search, started by the button (or directly), waited for until its
// last result has reached the LAN table on this thread.
bool runSearch(QAbstractButton* button)
{
    // Counts the end of the search in this thread. The signal is raised in the search thread and
    // queued to a context object living here, so it is handled after the results that were posted
    // to this thread before it. When runSearch returns true the LAN table can be read at once.
    CSearchDeviceThread* t = CDeviceManagerWidget::searchThread();
    int done = 0;
    // Declared after the counter and so destroyed before it. Its destruction drops the connection,
    // so a search that ends after a timeout cannot write to a counter that has left the stack.
    QObject context;
    QObject::connect(t, &CSearchDeviceThread::searchEnded, &context, [&done] { ++done; }, Qt::QueuedConnection);
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
    else
        CDeviceManagerWidget::startSearch(2000, false);
    // Waiting has to run the event loop, as both the queued end signal and the rows of the LAN
    // table are delivered by it; qWait does that in steps of 10 ms. After 20 seconds the loop
    // gives up and the result is false.
    QDeadlineTimer deadline(20000);
    while (done == 0 && !deadline.hasExpired())
        QTest::qWait(10);
    // Exactly one end is accepted: zero means the deadline passed, two would mean that another
    // search finished in the same wait.
    return done == 1;
}

// Reads the MAC from the simulator's own profile instead of the client's stored record. An address
// the simulator does not know gives an empty string.
QString simMac(const char* address)
{
    devsim::DeviceView v;
    if (!devsim::Simulator::instance().device(simulatorId(address), &v))
        return QString();
    return QString::fromStdString(v.profile.mac);
}

// Finds a LAN row by the address kept as data on column 0, not by the text shown. The number holds
// until the model changes, so callers ask again after a search, an addition or a sort; -1 means
// the address is not listed.
int lanRowOf(const QString& address)
{
    QStandardItemModel* lan = CModelManager::Instance()->getModel(ModelLanSearch);
    for (int r = 0; r < lan->rowCount(); ++r) {
        if (lan->item(r, 0)->data(RoleAddress).toString() == address)
            return r;
    }
    return -1;
}

// Looked up afresh for each use, because a click on the header reorders the rows of the model
// itself and a status change can rebuild them. A device without a row gives -1.
int addedRowOf(long id)
{
    QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelAddedDevices, id);
    return item ? item->row() : -1;
}

// Walks the core's device store with first and next until the result is no longer positive. The
// ids come in the order of the store, so comparing two such lists checks the order as well as the
// content.
QList<long> storedIds()
{
    QList<long> ids;
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    for (int r = CGlobalLogic::Instance()->getFirstDevice(&d); r > 0; r = CGlobalLogic::Instance()->getNextDevice(&d))
        ids << d.ID;
    return ids;
}

QStringList groupNames()
{
    // The count goes in as the capacity of the array, 128, and is read back as the number of
    // groups to take from it. Names are decoded with the local 8-bit encoding, which has to match
    // the bytes the core stores for the CJK names to compare equal.
    Kessa_DeviceGroupInfo groups[128];
    std::memset(groups, 0, sizeof groups);
    int count = 128;
    CGlobalLogic::Instance()->getGroupList(groups, &count);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString::fromLocal8Bit(groups[i].Name);
    return names;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and these slots build on each
// other. For example, editDialogKeys renames the camera to "Tree camera 2", which renameInPlace
// expects, and cjkNameStored leaves a group behind that is read again after the restart. Moving a
// slot can therefore break others. The models and the store are shared by all of them, so a slot
// that ticks, adds or renames something mostly puts it back.
class DeviceWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Slots ending in _data fill the table for the slot of the same name, which then runs once per
    // row.
    void treeClicks_data();
    void treeClicks();
    void treeMenus();
    void treeDrag_data();
    void treeDrag();
    void checkStrip();
    void checkedChannelsWalk();
    void viewListRemove();
    void editDialogKeys();
    void editDialogBadInput_data();
    void editDialogBadInput();
    void addGroupBadInput_data();
    void addGroupBadInput();
    void returnSavesTheGroup();
    void cjkNameStored();
    void editUuidDeviceNeedsItsUuid();
    void renameInPlace_data();
    void renameInPlace();
    void managerTables();
    void addTypeByColon_data();
    void addTypeByColon();
    void maskAndGateway_data();
    void maskAndGateway();
    void autoGetAddress_data();
    void autoGetAddress();
    void inTableEditor();
    void ipv6SearchListsTheDevicesIpv6Side();
    void frozenColumn();
    void upgradeStates_data();
    void upgradeStates();
    void endToEnd();
    void upgradeInputsAndCap();
    // Has to stay behind the slots that use m_page, since it deletes the page and leaves the
    // pointer null.
    void cjkNameReadsBackAfterRestart();
    void devicesOnlineBeforeTheListLoadsShowInEveryTree();

private:
    // Borrowed singletons, not owned here. After a restart of the client both pointers are fetched
    // again.
    CModelManager* m = nullptr;
    CGlobalLogic* f = nullptr;
    long m_recorder = 0;  // connected, 2 + 2 channels
    long m_camera = 0;    // connected, single channel
    // The simulator's number for the recorder. It is not interchangeable with m_recorder, which is
    // the id of the record in the client's store.
    int m_recorderSim = 0;
    // Owned by the test: made without a parent and deleted by hand. It becomes null once the
    // restart slots have run, and deleting a null pointer in cleanupTestCase does nothing.
    CDeviceManagerWidget* m_page = nullptr;
};

// Builds the state the other slots start from: two simulated devices, both added and logged in.
// The simulator gets them first so that the login finds something that answers. The singletons are
// fetched after the client has started.
void DeviceWidgets::initTestCase()
{
    QVERIFY(startClient());
    m = CModelManager::Instance();
    f = CGlobalLogic::Instance();
    m_recorderSim = simulate("Tree recorder", "127.0.5.1", 2, 2, 1);
    QVERIFY(m_recorderSim > 0);
    QVERIFY(simulate("Tree camera", "127.0.5.2", 1, 0, 2) > 0);
    m_recorder = addByAddress(QStringLiteral("Tree recorder"), QStringLiteral("127.0.5.1"));
    m_camera = addByAddress(QStringLiteral("Tree camera"), QStringLiteral("127.0.5.2"));
    QVERIFY(m_recorder > 0 && m_camera > 0);
    QVERIFY(waitConnected(m_recorder, true));
    QVERIFY(waitConnected(m_camera, true));
    // The channel rows appear later than the login report, so they are waited for separately. The
    // recorder has 2 + 2 channels, hence four children; the tree tests below address them by index
    // up to child(3).
    QTRY_COMPARE_WITH_TIMEOUT(m->findDeviceItem(ModelDeviceTree, m_recorder)->rowCount(), 4, 20000);
    m_page = new CDeviceManagerWidget(nullptr);
    m_page->resize(1115, 578);
}

void DeviceWidgets::cleanupTestCase()
{
    // The page goes before the client is stopped, because it displays the models and calls the
    // facade of that client.
    delete m_page;
    stopClient();
}

// ---------------------------------------------------------------- tree

void DeviceWidgets::treeClicks_data()
{
    // The number is handed to CDeviceTreeWidget and decides what a click means: 0 and 6 report
    // clicks and start playing, 1 asks for the recordings of a device, 8 asks for local recordings
    // and adds channels to the calendo.
    QTest::addColumn<int>("type");
    QTest::newRow("live view") << 0;
    QTest::newRow("playback device") << 1;
    QTest::newRow("tour editor") << 6;
    QTest::newRow("calendo") << 8;
}

// One body for four kinds of tree. It sends the same clicks to a channel, a device and a group and
// lets the type decide which signal must answer, and also which ones must stay silent.
void DeviceWidgets::treeClicks()
{
    QFETCH(int, type);
    CDeviceTreeWidget widget(nullptr, type);
    widget.resize(260, 500);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    CDeviceTreeView* view = widget.tree()->view();
    // Clicks are aimed by the visible rectangle of a row, and rows inside a collapsed branch have
    // none.
    view->expandAll();
    // The playback tree shows the check tree model, the others the device tree model. The items
    // must come from the model that the view shows, or their indexes mean nothing to it.
    const int kind = type == 1 ? ModelCheckTree : ModelDeviceTree;
    QStandardItem* rec = m->findDeviceItem(kind, m_recorder);
    QStandardItem* cam = m->findDeviceItem(kind, m_camera);
    QStandardItem* group = rec->parent();
    // Channels count from 0, so child(1) is the recorder's channel 1, and this number is expected
    // back in the signals below.
    QStandardItem* channel = rec->child(1);
    QVERIFY(channel);
    // The buttons that switch between devices and views are shown in the live view and the tour
    // editor alone.
    const bool listShown = type == 0 || type == 6;
    QCOMPARE(widget.devicesButton()->isVisible(), listShown);
    QCOMPARE(widget.viewButton()->isVisible(), listShown);

    QSignalSpy clicked(&widget, &CDeviceTreeWidget::channelClicked);
    QSignalSpy recordDevice(widget.tree(), &CDeviceTree::GetRecordDevice);
    QSignalSpy recordLocal(widget.tree(), &CDeviceTree::GetRecordLocal);
    QSignalSpy play(&widget, &CDeviceTreeWidget::realPlay);
    QSignalSpy stop(&widget, &CDeviceTreeWidget::stopRealPlay);
    QSignalSpy calendo(&widget, &CDeviceTreeWidget::addDeviceToCalendo);

    // left clicks: channel, device, group
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, itemPoint(view, channel->index()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, itemPoint(view, cam->index()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, itemPoint(view, group->index()));
    // In the playback tree all three clicks, the one on the group included, arrive as
    // GetRecordDevice and none as channelClicked.
    if (type == 1) {
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(recordDevice.count(), 3);
        QCOMPARE(recordDevice.at(0), (QVariantList{QVariant::fromValue(long(m_recorder)), 1}));
    } else if (type == 8) {
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(recordLocal.count(), 3);
    } else {
        QCOMPARE(clicked.count(), 3);
        QCOMPARE(clicked.at(0), (QVariantList{QVariant::fromValue(long(m_recorder)), 1}));
        // A single-channel device has no channel rows; a click on its own row stands for its
        // channel 0.
        QCOMPARE(clicked.at(1), (QVariantList{QVariant::fromValue(long(m_camera)), 0}));
        // A group is reported as device 0 and channel -1, so a receiver can tell it from a device
        // whose first channel is 0.
        QCOMPARE(clicked.at(2), (QVariantList{QVariant::fromValue(long(0)), -1}));
    }

    // double clicks: channel, then the same playing, the camera, the group
    doubleClick(view->viewport(), itemPoint(view, channel->index()));
    // The arguments are device, channel, stream and trigger. Stream 0 is the main stream, as the
    // channel menu in treeMenus shows, where "Extra Stream" gives 1.
    if (type == 0 || type == 6) {
        QCOMPARE(play.count(), 1);
        QCOMPARE(play.at(0), (QVariantList{QVariant::fromValue(long(m_recorder)), 1, 0, int(Triggered_DoubleClick)}));
    } else if (type == 8) {
        QCOMPARE(calendo.count(), 1);
        QCOMPARE(calendo.at(0).at(2).toString(), channel->text());
    } else {
        QCOMPARE(play.count() + calendo.count(), 0);
    }
    // No stream runs here. The signal is raised by hand to make the tree believe that channel 1 is
    // playing, so that the second double click meets a playing channel: the live view then asks to
    // stop it, while the tour editor asks to play it once more and reaches a count of two.
    emit f->realPlayStarted(m_recorder, 1, 0);
    doubleClick(view->viewport(), itemPoint(view, channel->index()));
    if (type == 0)
        QCOMPARE(stop.count(), 1);
    if (type == 6)
        QCOMPARE(play.count(), 2);
    // Takes the playing mark back, so that the following double clicks start from an idle tree.
    emit f->realPlayStoped(m_recorder, 1);
    play.clear();
    doubleClick(view->viewport(), itemPoint(view, rec->index()));  // multi-channel: nothing
    doubleClick(view->viewport(), itemPoint(view, cam->index()));
    // The single request comes from the camera. Had the recorder's row answered too, there would
    // be two.
    if (type == 0 || type == 6)
        QCOMPARE(play.count(), 1);
    play.clear();
    calendo.clear();
    doubleClick(view->viewport(), itemPoint(view, group->index()));
    // The tour editor takes a double click on a group as a request with device 0 and channel 0;
    // the other kinds ignore it.
    if (type == 6)
        QCOMPARE(play.at(0), (QVariantList{QVariant::fromValue(long(0)), 0, 0, int(Triggered_DoubleClick)}));
    else
        QCOMPARE(play.count(), 0);
    QCOMPARE(calendo.count(), 0);
    screenshot(&widget, QStringLiteral("tree_type_%1").arg(type));
}

// Opens the menu of each kind of row in turn: channel, recorder, single-channel camera and default
// group. The menus do not block: mouseClick returns while the menu is open, so it can be driven
// from here without whenModal. The tree hands out its latest menu through lastMenu(), which is
// asked again after each right click.
void DeviceWidgets::treeMenus()
{
    CDeviceTreeWidget widget(nullptr, TreeLiveView);
    widget.resize(260, 500);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    CDeviceTreeView* view = widget.tree()->view();
    view->expandAll();
    QStandardItem* rec = m->findDeviceItem(ModelDeviceTree, m_recorder);
    QStandardItem* cam = m->findDeviceItem(ModelDeviceTree, m_camera);
    QSignalSpy play(&widget, &CDeviceTreeWidget::realPlay);
    QSignalSpy playAll(&widget, &CDeviceTreeWidget::playDevice);
    QSignalSpy sync(&widget, &CDeviceTreeWidget::syncDeviceTimeByGroup);
    QSignalSpy config(f, &CGlobalLogic::config);

    auto menuTexts = [](QMenu* menu) {
        QStringList t;
        for (QAction* a : menu->actions())
            t << a->text();
        return t;
    };
    // channel menu, chosen by mouse
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, itemPoint(view, rec->child(0)->index()));
    QMenu* menu = widget.tree()->lastMenu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menuTexts(menu), (QStringList{"Main Stream", "Extra Stream"}));
    screenshot(menu, QStringLiteral("tree_channel_menu"));
    // actionGeometry() is in the coordinates of the menu, so the click goes to the menu itself.
    // Action 1 is "Extra Stream".
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(1)).center());
    QCOMPARE(play.count(), 1);
    // Channel 0 from child(0), stream 1 for the extra stream, and the menu as the trigger, where a
    // double click would report Triggered_DoubleClick.
    QCOMPARE(play.at(0), (QVariantList{QVariant::fromValue(long(m_recorder)), 0, 1, int(Triggered_Menu)}));
    QTRY_VERIFY(!menu->isVisible() || !widget.tree()->lastMenu());

    // multi-channel device menu, chosen by keys
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, itemPoint(view, rec->index()));
    menu = widget.tree()->lastMenu();
    QTRY_VERIFY(menu->isVisible());
    // Just the first five entries and the last one are fixed by the test; whatever stands between
    // them may vary.
    QCOMPARE(menuTexts(menu).mid(0, 5), (QStringList{"OpenAll By Main Stream", "OpenAll By Sub Stream",
                                                     "CloseAll Channels", "Reboot Device", "Sync The System Time"}));
    QCOMPARE(menuTexts(menu).last(), QStringLiteral("Config"));
    // A fresh menu has no active entry, so the first Down selects "OpenAll By Main Stream" and the
    // second one "OpenAll By Sub Stream". Return triggers that entry, which is why stream 1 is
    // expected in playDevice.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QCOMPARE(playAll.count(), 1);
    QCOMPARE(playAll.at(0), (QVariantList{QVariant::fromValue(long(m_recorder)), 1}));

    // single-channel device of the own protocol: config reaches the facade
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, itemPoint(view, cam->index()));
    menu = widget.tree()->lastMenu();
    QTRY_VERIFY(menu->isVisible());
    // The whole list is compared. A camera with one channel offers the stream choices directly on
    // its device row and has no entries to open or close all channels.
    QCOMPARE(menuTexts(menu), (QStringList{"Main Stream", "Extra Stream", "Reboot Device", "Sync The System Time",
                                           "Talk", "Config"}));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().last()).center());
    QCOMPARE(config.count(), 1);

    // default group: only the time sync
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, itemPoint(view, rec->parent()->index()));
    menu = widget.tree()->lastMenu();
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menuTexts(menu), (QStringList{"Sync all device System Time"}));
    // One Down is needed to select even a sole entry; Return without it would have nothing to
    // trigger.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QCOMPARE(sync.count(), 1);
}

void DeviceWidgets::treeDrag_data()
{
    QTest::addColumn<int>("type");
    // Tells whether a drag past the threshold must raise dragStart. In the tour editor it must
    // not.
    QTest::addColumn<bool>("emitted");
    QTest::newRow("live view") << 0 << true;
    QTest::newRow("tour editor") << 6 << false;
    QTest::newRow("calendo") << 8 << true;
}

// Presses on the recorder and moves in two steps, one short of the drag distance and one beyond
// it. The moves are built by hand so that they carry the held left button: a move event has
// NoButton as its cause and the pressed buttons in a separate field.
void DeviceWidgets::treeDrag()
{
    QFETCH(int, type);
    QFETCH(bool, emitted);
    CDeviceTreeWidget widget(nullptr, type);
    widget.resize(260, 500);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    CDeviceTreeView* view = widget.tree()->view();
    view->expandAll();
    QSignalSpy drag(&widget, &CDeviceTreeWidget::dragStart);
    QStandardItem* rec = m->findDeviceItem(ModelDeviceTree, m_recorder);
    const QPoint start = itemPoint(view, rec->index());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
    // short of the drag distance: nothing
    QMouseEvent small(QEvent::MouseMove, start + QPoint(1, 0), view->viewport()->mapToGlobal(start + QPoint(1, 0)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers at once, so the count can be checked on the next line without waiting.
    QApplication::sendEvent(view->viewport(), &small);
    QCOMPARE(drag.count(), 0);
    // Measured from the press, not from the small move. With a drag distance of 10 pixels the
    // pointer ends 12 pixels to the right, while the first move covered 1.
    const QPoint far = start + QPoint(QApplication::startDragDistance() + 2, 0);
    QMouseEvent move(QEvent::MouseMove, far, view->viewport()->mapToGlobal(far), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, far);
    QCOMPARE(drag.count(), emitted ? 1 : 0);
    // Channel -1 means the whole device is dragged; the last value is the type of the tree, by
    // which a receiver can tell where the drag came from.
    if (emitted)
        QCOMPARE(drag.at(0), (QVariantList{QVariant::fromValue(long(m_recorder)), -1, type}));
}

// Pins down how wide the check area of a channel row is. A click 30 pixels from the left edge of
// the row must leave the box alone, a click at 25 pixels must toggle it.
void DeviceWidgets::checkStrip()
{
    CDeviceTreeWidget widget(nullptr, TreeLinkage);
    widget.resize(260, 500);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    CDeviceTreeView* view = widget.tree()->view();
    view->expandAll();
    QStandardItem* channel = m->findDeviceItem(ModelCheckTree, m_recorder)->child(2);
    QSignalSpy cleared(&widget, &CDeviceTreeWidget::clearSourcetable);
    QSignalSpy changed(&widget, &CDeviceTreeWidget::changedChannelCheck);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, itemPoint(view, channel->index(), 30));
    QCOMPARE(channel->checkState(), Qt::Unchecked);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, itemPoint(view, channel->index(), 25));
    QCOMPARE(channel->checkState(), Qt::Checked);
    QCOMPARE(cleared.count(), 1);
    // contains() is used instead of a fixed count, so that further change signals for other rows
    // do not fail the test. Channel 2 is child(2).
    QVERIFY(changed.contains(QVariantList{QVariant::fromValue(long(m_recorder)), 2}));
    screenshot(&widget, QStringLiteral("tree_checked"));
    // Besides testing the way back, this unticks the channel again. The check tree model is
    // shared, and checkedChannelsWalk expects to find nothing ticked.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, itemPoint(view, channel->index(), 25));
    QCOMPARE(channel->checkState(), Qt::Unchecked);
}

// Works on the shared check tree model without showing the widget. First nothing is ticked and the
// request is answered by a toast alone, then one channel and one single-channel device are ticked
// and must come back as pairs.
void DeviceWidgets::checkedChannelsWalk()
{
    CDeviceTreeWidget widget(nullptr, TreePlaybackDevice);
    QStandardItem* rec = m->findDeviceItem(ModelCheckTree, m_recorder);
    QStandardItem* cam = m->findDeviceItem(ModelCheckTree, m_camera);
    QSignalSpy selected(&widget, &CDeviceTreeWidget::channelSelected);
    QSignalSpy has(&widget, &CDeviceTreeWidget::noticeHasSelectedChannels);
    clearToast();
    widget.onGetSelectedChannels();
    QCOMPARE(toast(), QStringLiteral("Select Some Channels Please!"));
    QCOMPARE(has.count(), 0);
    rec->child(3)->setCheckState(Qt::Checked);
    // The camera has no channel rows, so the tick sits on its device row and must be returned as
    // channel 0.
    cam->setCheckState(Qt::Checked);
    const QList<DeviceChannelPair> pairs = widget.getCheckedChannels();
    QVERIFY(pairs.contains(DeviceChannelPair(m_recorder, 3)));
    QVERIFY(pairs.contains(DeviceChannelPair(m_camera, 0)));
    QCOMPARE(pairs.size(), 2);
    widget.onGetSelectedChannels();
    // One channelSelected for each pair, but a single noticeHasSelectedChannels for the whole
    // request.
    QCOMPARE(selected.count(), 2);
    QCOMPARE(has.count(), 1);
    // a checked group counts every channel below it for a check change
    QSignalSpy changed(&widget, &CDeviceTreeWidget::changedChannelCheck);
    // Keeps the model from announcing the ticks set below, so that the changes counted come from
    // the direct call of onChangedCheck. The blocker lives to the end of the function, which makes
    // the unticking at the end silent as well.
    const QSignalBlocker quiet(m->getModel(ModelCheckTree));
    rec->parent()->setCheckState(Qt::Checked);
    widget.onChangedCheck(QModelIndex());
    // The group holds at least the four channels of the recorder and the one of the camera, so
    // five or more changes are due although the child rows of the recorder are not all ticked
    // themselves.
    QVERIFY(changed.count() >= 5);
    // Leaves the shared model as it was found, since other slots count ticked rows.
    rec->parent()->setCheckState(Qt::Unchecked);
    rec->child(3)->setCheckState(Qt::Unchecked);
    cam->setCheckState(Qt::Unchecked);
}

void DeviceWidgets::viewListRemove()
{
    // A view project saves playing windows: one live pane of the camera.
    QWidget pane;
    // A plain widget serves as the video pane. The core draws into a native window, and winId()
    // supplies its handle; the pane is shown first so that this window exists on the screen.
    pane.resize(320, 240);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    f->createPlayWindow(0, uintptr_t(pane.winId()), 0);
    QVERIFY(f->startPreview(m_camera, 0, 0, 0) >= 0);
    // Starting the preview only begins it. The project is created after window 0 is reported as
    // playing, as there would be no playing window to save before that.
    QTRY_VERIFY_WITH_TIMEOUT(f->isWindowPlaying(0) > 0, 20000);
    const int project = Kessa_Client_CreateViewProject("Lobby view", 0, 1);
    // Stopped before the result is checked, so that a failed creation does not leave the preview
    // running into the other tests.
    f->stopPreviewByWnd(0);
    QVERIFY2(project > 0, qPrintable(QString::number(project)));
    // The project was created through the core's C function, so the model is told about it here by
    // hand.
    m->onViewProjectAdded(project, QStringLiteral("Lobby view"));
    CDeviceTreeWidget widget(nullptr, TreeLiveView);
    widget.resize(260, 500);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTest::mouseClick(widget.viewButton(), Qt::LeftButton);
    QTRY_VERIFY(widget.viewList()->isVisible());
    QAbstractItemModel* views = widget.viewList()->model();
    // A new project is appended, so it is the last row. With three rows the index is 2, and after
    // the removal below the count must be 2 again, which is why row serves as the expected count
    // too.
    const int row = views->rowCount() - 1;
    const QModelIndex index = views->index(row, 0);
    QSignalSpy dbl(&widget, &CDeviceTreeWidget::doubleClickedView);
    doubleClick(widget.viewList()->viewport(), widget.viewList()->visualRect(index).center());
    QCOMPARE(dbl.count(), 1);
    QCOMPARE(dbl.at(0).at(0).toInt(), project);
    QMenu* menu = nullptr;
    // Connected before the right click, because the menu is handed over in the signal raised while
    // it is being opened.
    connect(&widget, &CDeviceTreeWidget::viewMenuAboutToShow, this, [&menu](QMenu* shown) { menu = shown; });
    QTest::mouseClick(widget.viewList()->viewport(), Qt::RightButton, {}, widget.viewList()->visualRect(index).center());
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(0)).center());
    QCOMPARE(views->rowCount(), row);
    Kessa_ViewProjectInfo info;
    // The row going away is not enough: the core must no longer find the project either, which it
    // shows by a result that is not positive.
    QVERIFY(Kessa_Client_GetViewProject(project, &info) <= 0);
}

// ---------------------------------------------------------------- edit dialog

void DeviceWidgets::editDialogKeys()
{
    // The page keeps one edit dialog and hands out the same object, so the form can be fetched
    // before the dialog is open and is used again by the later cases.
    CDeviceEditDlg* dlg = m_page->editDialog();
    Ui::CEditDeviceDlg* ui = dlg->form();
    dlg->setDeviceId(int(m_camera));
    QStringList order;
    bool escapeKept = false;
    // Runs while the dialog is open and merely records what it sees. The checks follow after the
    // dialog has closed, because a failing check in here would leave only the lambda and the
    // dialog would stay open.
    whenModal([&] {
        screenshot(dlg, QStringLiteral("edit_dialog"));
        ui->DeviceName->setFocus();
        QWidget* w = QApplication::focusWidget();
        // Follows the Tab key from field to field for at most 12 steps, which ends the walk even
        // though the focus goes round in a circle. The loop also stops when no widget has the
        // focus.
        for (int i = 0; i < 12 && w; ++i) {
            if (w->isVisible())
                order << w->objectName();
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
        }
        // Escape must not close this dialog, so the rename below can go on in the same one.
        QTest::keyClick(ui->DeviceName, Qt::Key_Escape);
        escapeKept = dlg->isVisible();
        // This new name stays for the rest of the run: the "unchanged" row of renameInPlace and
        // its restoring step rely on it.
        typeInto(ui->DeviceName, QStringLiteral("Tree camera 2"));
        QTest::keyClick(ui->DeviceName, Qt::Key_Return);
    });
    QSignalSpy info(f, &CGlobalLogic::updateDeviceInfo);
    // Called by name, the slot runs directly because the page lives in this thread. It returns
    // when the dialog has closed, so the recorded values are complete on the next line.
    QMetaObject::invokeMethod(m_page, "onDeviceInfo", Q_ARG(int, int(m_camera)));
    QVERIFY(escapeKept);
    QCOMPARE(order.mid(0, 4), (QStringList{"DeviceName", "Group", "LoginType", "IPorDomain"}));
    QVERIFY(order.indexOf("UserName") > order.indexOf("Port"));
    QVERIFY(order.indexOf("Password") > order.indexOf("UserName"));
    Kessa_DeviceInfo d;
    QVERIFY(f->getDeviceInfo(m_camera, &d) > 0);
    QCOMPARE(QByteArray(d.Name), QByteArray("Tree camera 2"));
    // The store is already up to date when the dialog closes, but the tree follows the core's
    // report, which arrives through the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(m->findDeviceItem(ModelDeviceTree, m_camera)->text(), QStringLiteral("Tree camera 2"), 10000);
}

// Each row breaks one rule and keeps the other fields valid, so the toast names the field meant.
// Fields that the chosen login type does not use are left empty.
void DeviceWidgets::editDialogBadInput_data()
{
    QTest::addColumn<int>("loginIndex");  // 0 address, 1 cloud ID, 2 IPv6
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("cloud");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // 64 single-byte characters are already too many, although the message speaks of a maximum of
    // 64; the longest name shown to be stored, in cjkNameStored, has 63 bytes.
    const QString longText(64, QLatin1Char('x'));
    const QString length64 = QStringLiteral("Device name Maximum character limit is 64");
    QTest::newRow("empty name") << 0 << "" << "127.0.6.1" << "34567" << "" << "admin" << "" << "Device name is Empty!";
    // The limit counts bytes, not characters: 22 CJK characters take 3 bytes each in UTF-8, 66 in
    // all, and are refused although 22 looks short.
    QTest::newRow("name 22 CJK") << 0 << QString(22, QChar(0x4E2D)) << "127.0.6.1" << "34567" << "" << "admin" << ""
                                 << length64;
    QTest::newRow("empty address") << 0 << "n1" << "" << "34567" << "" << "admin" << "" << "Input IP or Domain!";
    // Shaped like an IPv4 address with a last part above 255. It must be refused and not pass as a
    // host name.
    QTest::newRow("malformed address") << 0 << "n1" << "127.0.0.300" << "34567" << "" << "admin" << ""
                                       << "Input IP or Domain!";
    QTest::newRow("host with blank") << 0 << "n1" << "a b" << "34567" << "" << "admin" << "" << "Input IP or Domain!";
    QTest::newRow("long address") << 0 << "n1" << longText << "34567" << "" << "admin" << ""
                                  << "IP/Domain Maximum character limit is 64";
    // The port rows cover both sides of the range 1 to 65535, then an empty text and letters,
    // which do not give a number at all. All four end in the same message.
    QTest::newRow("port 0") << 0 << "n1" << "127.0.6.1" << "0" << "" << "admin" << ""
                            << "Port must be between 1 and 65535!";
    QTest::newRow("port 70000") << 0 << "n1" << "127.0.6.1" << "70000" << "" << "admin" << ""
                                << "Port must be between 1 and 65535!";
    QTest::newRow("port empty") << 0 << "n1" << "127.0.6.1" << "" << "" << "admin" << ""
                                << "Port must be between 1 and 65535!";
    QTest::newRow("port letters") << 0 << "n1" << "127.0.6.1" << "ab" << "" << "admin" << ""
                                  << "Port must be between 1 and 65535!";
    // With login index 1 the cloud ID is checked, so the empty address does not matter. The ID has
    // 11 characters.
    QTest::newRow("cloud id of 11") << 1 << "n1" << "" << "34567" << "ABCDEF12345" << "admin" << ""
                                    << "Wrong serial format!";
    QTest::newRow("empty ipv6") << 2 << "n1" << "" << "34567" << "" << "admin" << "" << "Input ipv6 address!";
    QTest::newRow("empty user") << 0 << "n1" << "127.0.6.1" << "34567" << "" << "" << "" << "User name is Empty!";
    QTest::newRow("user 64 bytes") << 0 << "n1" << "127.0.6.1" << "34567" << "" << QString(22, QChar(0x4E2D)) << ""
                                   << "User name Maximum character limit is 64";
    QTest::newRow("password 64 bytes") << 0 << "n1" << "127.0.6.1" << "34567" << "" << "admin"
                                       << QString(22, QChar(0x4E2D)) << "Password Maximum character limit is 64";
    // The name belongs to the recorder while the address is free; the next row turns this around.
    // Either clash alone is enough for the refusal, with the same message.
    QTest::newRow("name taken") << 0 << "Tree recorder" << "127.0.6.1" << "34567" << "" << "admin" << ""
                                << "Device is exist!";
    QTest::newRow("address taken") << 0 << "n1" << "127.0.5.1" << "34567" << "" << "admin" << ""
                                   << "Device is exist!";
}

// Fills the dialog in add mode with one bad row, presses accept and requires three things: the
// right toast, a dialog that is still open, and a store without a new record.
void DeviceWidgets::editDialogBadInput()
{
    QFETCH(int, loginIndex);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, cloud);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    CDeviceEditDlg* dlg = m_page->editDialog();
    Ui::CEditDeviceDlg* ui = dlg->form();
    const QList<long> before = storedIds();
    QString shown;
    bool open = false;
    whenModal([&] {
        ui->LoginType->setCurrentIndex(loginIndex);
        ui->DeviceName->setText(name);
        typeInto(ui->IPorDomain, address);
        // Set again after each typed field, so that the name under test is the one in the row
        // whatever the typing did to it.
        ui->DeviceName->setText(name);
        // setText() is not held back by a validator, so letters and numbers out of range reach the
        // check made on accepting.
        ui->Port->setText(port);
        typeInto(ui->CloudID, cloud);
        ui->DeviceName->setText(name);
        ui->UserName->setText(user);
        ui->Password->setText(password);
        // Emptied right before the click, so the toast read afterwards can only belong to this
        // attempt.
        clearToast();
        QTest::mouseClick(ui->AcceptBtn, Qt::LeftButton);
        shown = toast();
        open = dlg->isVisible();
        if (QTest::currentDataTag() == QByteArray("cloud id of 11"))
            screenshot(dlg, QStringLiteral("edit_dialog_refused"));
        // A refused dialog stays open, so it must be cancelled here for onAddManual to return.
        QTest::mouseClick(ui->CancelBtn, Qt::LeftButton);
    });
    m_page->onAddManual();
    QCOMPARE(shown, message);
    QVERIFY(open);
    QCOMPARE(storedIds(), before);
}

// ---------------------------------------------------------------- groups

void DeviceWidgets::addGroupBadInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "Input group name!";
    // A length of exactly 64 bytes, the shortest that is refused; 63 bytes are accepted in
    // cjkNameStored.
    QTest::newRow("64 bytes") << QString(64, QLatin1Char('g')) << "Group name Maximum character limit is 64";
    QTest::newRow("apostrophe") << "Hall's" << "Group name can't contains American single quotes!";
    // Clashes with the group that exists without any test having added it.
    QTest::newRow("duplicate") << "Default Group" << "Group name exist!";
}

// Opens the dialog by its button, tries the bad name and cancels. The refused text must still
// stand in the field, so that the operator can correct it, and the list of groups must be
// unchanged.
void DeviceWidgets::addGroupBadInput()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    const QStringList before = groupNames();
    QString shown;
    QString kept;
    whenModal([&] {
        // Asked for inside the lambda, when the dialog is known to be up, and not kept beyond it.
        CAddGroupDlg* dlg = m_page->addGroupDialog();
        QVERIFY(dlg);
        typeInto(dlg->nameEdit(), name);
        clearToast();
        QTest::mouseClick(dlg->saveAndContinueButton(), Qt::LeftButton);
        shown = toast();
        kept = dlg->nameEdit()->text();
        QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(m_page->form()->AddGroupBtn, Qt::LeftButton);
    QCOMPARE(shown, message);
    QCOMPARE(kept, name);
    QCOMPARE(groupNames(), before);
}

// Return in the name field saves the group and closes the dialog.
void DeviceWidgets::returnSavesTheGroup()
{
    const QString name = QStringLiteral("By Return");
    QString shown;
    bool closed = false;
    whenModal([&] {
        CAddGroupDlg* dlg = m_page->addGroupDialog();
        typeInto(dlg->nameEdit(), name);
        clearToast();
        dlg->nameEdit()->setFocus();
        QTest::keyClick(dlg->nameEdit(), Qt::Key_Return);
        shown = toast();
        closed = !dlg->isVisible();
        // Needed when the save fails: without the cancel the dialog would stay open, and the click
        // that opened it would not return to report the failure.
        if (!closed)
            QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(m_page->form()->AddGroupBtn, Qt::LeftButton);
    QCOMPARE(shown, QStringLiteral("Added Success!"));
    QVERIFY(closed);
    QVERIFY(groupNames().contains(name));
}

void DeviceWidgets::cjkNameStored()
{
    // 21 CJK characters: 63 bytes, stored and read back alike.
    const QString name(21, QChar(0x5BA2));
    QString shown;
    whenModal([&] {
        CAddGroupDlg* dlg = m_page->addGroupDialog();
        screenshot(dlg, QStringLiteral("add_group_dialog"));
        typeInto(dlg->nameEdit(), name);
        clearToast();
        QTest::mouseClick(dlg->saveButton(), Qt::LeftButton);
        shown = toast();
    });
    QTest::mouseClick(m_page->form()->AddGroupBtn, Qt::LeftButton);
    QCOMPARE(shown, QStringLiteral("Added Success!"));
    QVERIFY(groupNames().contains(name));
    // The name must have reached the device tree as well as the store. Groups are the top-level
    // rows of that model, so a single loop is enough.
    bool found = false;
    QStandardItemModel* tree = m->getModel(ModelDeviceTree);
    for (int r = 0; r < tree->rowCount(); ++r)
        found = found || tree->item(r)->text() == name;
    QVERIFY(found);
}

// A device logged in by UUID opens in edit mode with its UUID row; an
// emptied UUID is refused and the stored record keeps its UUID.
void DeviceWidgets::editUuidDeviceNeedsItsUuid()
{
    // Login type 4 is the login by UUID. Address and port stay empty and the UUID goes into the
    // field that other login types use for the cloud ID, which is why d.CloudID is compared below.
    const int id = f->addDevice(0, 4, QString(), 0, QStringLiteral("UUIDTESTCAM00001"), QStringLiteral("admin"),
                                QStringLiteral("admin"), QStringLiteral("Uuid camera"), 0);
    QVERIFY(id > 0);
    CDeviceEditDlg* dlg = m_page->editDialog();
    Ui::CEditDeviceDlg* ui = dlg->form();
    QString shown, uuidShown;
    bool open = false, uuidRow = false;
    whenModal([&] {
        uuidRow = ui->lineEditUUID->isVisible();
        uuidShown = ui->lineEditUUID->text();
        // Emptied by real keys, selecting all and pressing Delete, as an operator would do it.
        ui->lineEditUUID->selectAll();
        QTest::keyClick(ui->lineEditUUID, Qt::Key_Delete);
        clearToast();
        QTest::mouseClick(ui->AcceptBtn, Qt::LeftButton);
        shown = toast();
        open = dlg->isVisible();
        QTest::mouseClick(ui->CancelBtn, Qt::LeftButton);
    });
    m_page->onDeviceInfo(id);
    QVERIFY(uuidRow);
    QCOMPARE(uuidShown, QStringLiteral("UUIDTESTCAM00001"));
    QCOMPARE(shown, QStringLiteral("Input UUID!"));
    QVERIFY(open);
    Kessa_DeviceInfo d;
    QVERIFY(f->getDeviceInfo(id, &d) > 0);
    // The refusal must not have touched the record: the UUID is still the one given when the
    // device was added.
    QCOMPARE(QByteArray(d.CloudID), QByteArray("UUIDTESTCAM00001"));

    // Renamed with its UUID in place: saved as a UUID device (the type box
    // has no UUID item, the address rows are hidden and not checked).
    whenModal([&] {
        ui->DeviceName->setText(QStringLiteral("Uuid porch"));
        clearToast();
        QTest::mouseClick(ui->AcceptBtn, Qt::LeftButton);
        shown = toast();
        open = dlg->isVisible();
        // An accepted dialog has closed by itself. If it was refused, it is cancelled so that
        // onDeviceInfo can return, and the toast is printed by the check below.
        if (open)
            QTest::mouseClick(ui->CancelBtn, Qt::LeftButton);
    });
    m_page->onDeviceInfo(id);
    QVERIFY2(!open, qPrintable(shown));
    QVERIFY(f->getDeviceInfo(id, &d) > 0);
    QCOMPARE(QByteArray(d.Name), QByteArray("Uuid porch"));
    // The type must survive the edit although the type box has no entry for it; a type taken from
    // the box would have turned the record into another kind of login.
    QCOMPARE(d.LoginType, 4);
    QCOMPARE(QByteArray(d.CloudID), QByteArray("UUIDTESTCAM00001"));
    // Removed again, as the later slots are written for the devices they know.
    QVERIFY(f->removeDevice(id) >= 0);
}

// ---------------------------------------------------------------- manager page

void DeviceWidgets::renameInPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("stored");
    // The message lists the characters that a device name may not contain; the bar stands for all
    // of them here.
    QTest::newRow("forbidden character") << "Cam|1" << "Device name can't contains ?\\/*\"<>|'" << false;
    QTest::newRow("taken") << "Tree recorder" << "Device Name Is Exist" << false;
    QTest::newRow("64 bytes") << QString(64, QLatin1Char('r')) << "Device name Maximum character limit is 64" << false;
    // The camera's current name, set by editDialogKeys. Leaving the editor with it must neither be
    // reported as a taken name nor raise any toast.
    QTest::newRow("unchanged") << "Tree camera 2" << "" << false;
    QTest::newRow("new name") << "Porch" << "" << true;
}

// Renames the camera through the editor of the table cell. For each row the toast, the stored name
// and the name shown in the table must agree: the new one if stored is true, the old one
// otherwise.
void DeviceWidgets::renameInPlace()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(bool, stored);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    CLoadingTableView* table = m_page->form()->ExistingDevices;
    Kessa_DeviceInfo d;
    QVERIFY(f->getDeviceInfo(m_camera, &d) > 0);
    const QString old = QString::fromLocal8Bit(d.Name);
    const int row = addedRowOf(m_camera);
    const QModelIndex cell = table->model()->index(row, 1);
    // The click is aimed at the visible part of the table, so a row below the fold has to be
    // scrolled into view first.
    table->scrollTo(cell);
    QSignalSpy info(f, &CGlobalLogic::updateDeviceInfo);
    doubleClick(table->viewport(), table->visualRect(cell).center());
    // The view creates its cell editor as a child of the viewport, so it is found there by its
    // type.
    QLineEdit* editor = table->viewport()->findChild<QLineEdit*>();
    QTRY_VERIFY(editor && editor->isVisible());
    // The editor opens with the old name; selecting it all makes the typed text replace it and not
    // extend it.
    editor->selectAll();
    QTest::keyClicks(editor, name);
    clearToast();
    // The view deletes the editor some time after Return. The guarded pointer turns null then,
    // while a plain one would be left pointing at a deleted object.
    QPointer<QLineEdit> open = editor;
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!open || !open->isVisible());  // the view closes its editor queued
    QCOMPARE(toast(), message);
    QVERIFY(f->getDeviceInfo(m_camera, &d) > 0);
    QCOMPARE(QString::fromLocal8Bit(d.Name), stored ? name : old);
    // The row is looked up again inside the wait, because it may have moved or been rebuilt since
    // the editor was opened.
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->index(addedRowOf(m_camera), 1).data().toString(), stored ? name : old, 5000);
    if (stored) {
        // back to the name the other cases expect
        std::strcpy(d.Name, "Tree camera 2");
        QVERIFY(f->editDevice(m_camera, &d) >= 0);
    }
}

void DeviceWidgets::managerTables()
{
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    Ui::DeviceManagerWidget* ui = m_page->form();
    QStandardItemModel* added = m->getModel(ModelAddedDevices);
    // row buttons: edit always, "Modify IP" for own-protocol devices added by address
    const int row = addedRowOf(m_recorder);
    // Column 6 holds no text but a widget with the buttons of the row, set on the index.
    QWidget* buttons = ui->ExistingDevices->indexWidget(added->index(row, 6));
    QVERIFY(buttons);
    QVERIFY(buttons->findChild<QToolButton*>("EditDeviceButton"));
    QVERIFY(buttons->findChild<QToolButton*>("ModifyIpButton"));
    // The button group uses the device id as the id of each button, which is how the tests reach
    // the button of a certain device.
    QCOMPARE(m_page->editButtons()->button(int(m_recorder)) != nullptr, true);
    // select-all of the right table only
    emit f->searchedOneDevice([] {
        // Only the address is filled in, the rest comes from the initialiser. Raising the signal
        // by hand puts a row into the left table, without which the check that its boxes stay
        // unticked would look at nothing.
        Kessa_LanDeviceInfo r;
        Kessa_InitLanDeviceInfo(&r);
        std::strcpy(r.IPAddress, "127.0.9.9");
        return r;
    }(), 0);
    QStandardItemModel* lan = m->getModel(ModelLanSearch);
    // The point (8, 8) aims at the box in the header of the right table.
    QTest::mouseClick(m_page->addedSelectAll(), Qt::LeftButton, {}, QPoint(8, 8));
    for (int r = 0; r < added->rowCount(); ++r)
        QCOMPARE(added->item(r, 0)->checkState(), Qt::Checked);
    for (int r = 0; r < lan->rowCount(); ++r)
        QCOMPARE(lan->item(r, 0)->checkState(), Qt::Unchecked);
    QTest::mouseClick(m_page->addedSelectAll(), Qt::LeftButton, {}, QPoint(8, 8));
    for (int r = 0; r < added->rowCount(); ++r)
        QCOMPARE(added->item(r, 0)->checkState(), Qt::Unchecked);
    // nothing checked
    clearToast();
    QTest::mouseClick(ui->RemoveBtn, Qt::LeftButton);
    QCOMPARE(toast(), QStringLiteral("Please select one item in the right!"));
    clearToast();
    QTest::mouseClick(ui->AddBtn, Qt::LeftButton);
    QCOMPARE(toast(), QStringLiteral("Please select one item in the left!"));
    // header sorting by name, both ways
    QHeaderView* header = ui->ExistingDevices->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    // The first direction is read and not assumed, since it depends on how the header was sorted
    // before; the expected list is reversed for a descending one.
    const Qt::SortOrder first = header->sortIndicatorOrder();
    QStringList names;
    // The names are read from the model, not from the view, so this shows that sorting reorders
    // the model's rows. A row number taken before a click on the header is stale afterwards.
    for (int r = 0; r < added->rowCount(); ++r)
        names << added->item(r, 1)->text();
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    if (first == Qt::DescendingOrder)
        std::reverse(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    QVERIFY(header->sortIndicatorOrder() != first);
    screenshot(m_page, QStringLiteral("manager_page"));
    // Starts the LAN table afresh, which drops the invented device with the address 127.0.9.9.
    m->onStartSearchDevice();
}

void DeviceWidgets::addTypeByColon_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("loginType");
    QTest::newRow("colon first") << "::1" << 0;  // stored by address, add type -1 keeps it
    QTest::newRow("colon later") << "fe80::1" << 5;
    QTest::newRow("no colon") << "127.0.7.1" << -1;
}

void DeviceWidgets::addTypeByColon()
{
    QFETCH(QString, address);
    QFETCH(int, loginType);
    // Empties the LAN table, so that the single result raised below is row 0 and the count must be
    // 1.
    m->onStartSearchDevice();
    Kessa_LanDeviceInfo r;
    Kessa_InitLanDeviceInfo(&r);
    const QByteArray a = address.toLatin1();
    std::strcpy(r.IPAddress, a.constData());
    std::strcpy(r.ExtAddress, a.constData());
    std::strcpy(r.CloudID, "COLONTEST");
    // The second argument is 1 for an IPv6 result and 0 for an IPv4 one; here a colon in the
    // address decides.
    emit f->searchedOneDevice(r, address.contains(':') ? 1 : 0);
    QStandardItemModel* lan = m->getModel(ModelLanSearch);
    QCOMPARE(lan->rowCount(), 1);
    lan->item(0, 0)->setCheckState(Qt::Checked);
    QSignalSpy added(f, &CGlobalLogic::deviceAdded);
    QTest::mouseClick(m_page->form()->AddBtn, Qt::LeftButton);
    // The device is reported within the click itself, so no waiting is needed before the record is
    // read from the signal.
    QCOMPARE(added.count(), 1);
    const auto d = added.at(0).at(0).value<Kessa_DeviceInfo>();
    QCOMPARE(QByteArray(d.Address), a);
    Q_UNUSED(loginType);
    // An added device leaves the left table and shows up in the right one, so it cannot be added
    // twice from the same list.
    QCOMPARE(lan->rowCount(), 0);
    QVERIFY(addedRowOf(d.ID) >= 0);
    QVERIFY(f->removeDevice(d.ID) >= 0);
}

// ---------------------------------------------------------------- address change

void DeviceWidgets::maskAndGateway_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("message");
    QTest::newRow("24 bits, same network") << "127.0.5.50" << "255.255.255.0" << "127.0.5.1" << "";
    QTest::newRow("gateway outside") << "127.0.5.50" << "255.255.255.0" << "127.0.6.1" << "SetGatewayFailed";
    // Set bits follow after cleared ones, so this is no prefix of ones. The mask is reported
    // although the gateway could be compared.
    QTest::newRow("mask 255.255.0.255") << "127.0.5.50" << "255.255.0.255" << "127.0.5.1" << "SetSubMarkFailed";
    // Has no hole, yet counts as invalid: a usable mask needs at least one set bit.
    QTest::newRow("mask 0.0.0.0") << "127.0.5.50" << "0.0.0.0" << "127.0.5.1" << "SetSubMarkFailed";
    // With all 32 bits set the network is the address alone, so the one gateway that fits is the
    // address itself.
    QTest::newRow("mask 32 bits, gateway the address") << "127.0.5.50" << "255.255.255.255" << "127.0.5.50" << "";
    QTest::newRow("mask 32 bits, other gateway") << "127.0.5.50" << "255.255.255.255" << "127.0.5.1"
                                                 << "SetGatewayFailed";
    // The second part is empty, so the text does not make four numbers and neither the mask nor
    // the gateway is looked at.
    QTest::newRow("number missing") << "127.0..50" << "255.255.255.0" << "127.0.5.1" << "Invalid Param";
}

void DeviceWidgets::maskAndGateway()
{
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(QString, gateway);
    QFETCH(QString, message);
    unsigned char a[4], mk[4], g[4];
    // The && stops at the first text that cannot be read and leaves the later arrays unfilled, so
    // the mask and gateway tests may run only when all three are complete. The order of the checks
    // below also decides which message wins when several values are bad.
    const bool complete = CModifyDeviceIP::readQuad(address, a) && CModifyDeviceIP::readQuad(mask, mk) &&
                          CModifyDeviceIP::readQuad(gateway, g);
    QString result;
    if (!complete)
        result = CGlobalLogic::errorString(-1);
    else if (!CModifyDeviceIP::isContiguousMask(mk))
        result = QStringLiteral("SetSubMarkFailed");
    else if (!CModifyDeviceIP::gatewayInNetwork(a, mk, g))
        result = QStringLiteral("SetGatewayFailed");
    QCOMPARE(result, message);
}

void DeviceWidgets::autoGetAddress_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    // False means the address field must keep its text after the answer.
    QTest::addColumn<bool>("filled");
    QTest::newRow("1") << 1 << "Get ip success!" << true;
    QTest::newRow("0") << 0 << "Please modify ip by hand!" << false;
    QTest::newRow("-1") << -1 << "Get ip failed!" << false;
}

// Each row needs a pending request that the scripted answer can match. The core answers requests
// too, so the test lets its answers pass first, asks again and then raises the answer of the row
// for the device that the dialog is waiting for.
void DeviceWidgets::autoGetAddress()
{
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(bool, filled);
    // The LAN cache must know the device: one search.
    QVERIFY(runSearch(nullptr));
    Kessa_DeviceInfo d;
    QVERIFY(f->getDeviceInfo(m_recorder, &d) > 0);
    CModifyDeviceIP dlg(nullptr);
    // The stored record carries no MAC (the core learns none at login): the simulator's.
    QVERIFY(dlg.setDevice(QString::fromLocal8Bit(d.CloudID), simMac("127.0.5.1")) > 0);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    Ui::CModifyDeviceIP* ui = dlg.form();
    const QString before = ui->lineEditIPAddress->text();
    QTest::mouseClick(ui->toolButtonAutoGetAddress, Qt::LeftButton);
    // The button is disabled while a request is under way, which the later waits use as the sign
    // that an answer has come.
    QVERIFY(!ui->toolButtonAutoGetAddress->isEnabled());
    // The core's own answer comes first; the scripted ones follow for the same device.
    QTRY_VERIFY_WITH_TIMEOUT(ui->toolButtonAutoGetAddress->isEnabled(), 20000);
    dlg.onbtnAutoGetAddress();
    // The id of the device whose answer is awaited; -1 stands for no request.
    const long pending = dlg.pendingAutoDevice();
    QVERIFY(pending != -1);
    clearToast();
    emit f->updateGetAutoGetAddressInfo(pending + 1000, answer);  // another device: ignored
    QVERIFY(!ui->toolButtonAutoGetAddress->isEnabled());
    // answer of the core arrives on its own too: take whichever comes, then script ours
    QTRY_VERIFY_WITH_TIMEOUT(ui->toolButtonAutoGetAddress->isEnabled(), 20000);
    // An answer of the core may have filled in another address, so the text is put back before the
    // row's own answer is judged.
    ui->lineEditIPAddress->setText(before);
    dlg.onbtnAutoGetAddress();
    // The scripted answer counts only while a request is pending, so the comparison is made just
    // in that case.
    if (dlg.pendingAutoDevice() != -1) {
        clearToast();
        emit f->updateGetAutoGetAddressInfo(dlg.pendingAutoDevice(), answer);
        QCOMPARE(toast(), message);
        if (!filled)
            QCOMPARE(ui->lineEditIPAddress->text(), before);
    }
    QVERIFY(ui->toolButtonAutoGetAddress->isEnabled());
    if (answer == 1)
        screenshot(&dlg, QStringLiteral("modify_ip_dialog"));
    // a bad mask sends nothing
    ui->lineEditIPAddress->setText(QStringLiteral("127.0.5.1"));
    ui->lineEditDefaultGateWay->setText(QStringLiteral("127.0.0.1"));
    ui->lineEditNetMask->setText(QStringLiteral("255.0.255.0"));
    clearToast();
    QTest::mouseClick(ui->toolButtonModify, Qt::LeftButton);
    QCOMPARE(toast(), QStringLiteral("SetSubMarkFailed"));
    // No device is awaited, which shows that the request was held back and not sent and then
    // refused.
    QCOMPARE(dlg.pendingModifyDevice(), -1L);
}

// The IPv6 search button: the maker's extended search, whose rows carry
// each device's IPv6 prefix, address and gateway (a configured one, or the
// link-local address of its MAC), never its IPv4 address.
void DeviceWidgets::ipv6SearchListsTheDevicesIpv6Side()
{
    Ui::DeviceManagerWidget* ui = m_page->form();
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    devsim::DeviceProfile s;
    s.name = "IPv6 target";
    s.address = "127.0.8.6";
    s.mac = "00:12:34:56:78:9a";
    s.ipv6Prefix = 48;
    s.ipv6Address = "fd00:6::8:6";
    s.ipv6Gateway = "fd00:6::1";
    QVERIFY(devsim::Simulator::instance().addDevice(s) > 0);
    s.name = "Link-local only";
    s.address = "127.0.8.7";
    // The link-local address follows from this MAC: the bit of value 2 in the first octet is
    // flipped, so 02 becomes 00, and ff:fe goes into the middle. That gives 0012:34ff:fe56:789b,
    // written as fe80::12:34ff:fe56:789b in the table below.
    s.mac = "02:12:34:56:78:9b";
    s.ipv6Prefix = 64;
    // The profile object is used for both devices, so the configured address and gateway of the
    // first must be emptied here or the second would inherit them.
    s.ipv6Address.clear();
    s.ipv6Gateway.clear();
    QVERIFY(devsim::Simulator::instance().addDevice(s) > 0);

    QVERIFY(runSearch(ui->pushButtonipv6Search));
    QVERIFY(lanRowOf(QStringLiteral("127.0.8.6")) < 0);
    const struct {
        const char* address;
        const char* mask;
        const char* gateway;
        const char* mac;
    } rows[] = {{"fd00:6::8:6", "48", "fd00:6::1", "00:12:34:56:78:9a"},
                {"fe80::12:34ff:fe56:789b", "64", "", "02:12:34:56:78:9b"}};
    QStandardItemModel* lan = m->getModel(ModelLanSearch);
    for (const auto& r : rows) {
        const int row = lanRowOf(QLatin1String(r.address));
        QVERIFY2(row >= 0, r.address);
        QStandardItem* item = lan->item(row, 0);
        // For an IPv6 row the mask role holds the prefix length as text, such as "48", not a
        // dotted mask.
        QCOMPARE(item->data(RoleMask).toString(), QLatin1String(r.mask));
        QCOMPARE(item->data(RoleGateway).toString(), QLatin1String(r.gateway));
        QCOMPARE(item->data(RoleMac).toString(), QLatin1String(r.mac));
        QCOMPARE(lan->item(row, 1)->text(), QLatin1String(r.address));
    }
    screenshot(m_page, QStringLiteral("manager_ipv6_search"));
    // The next IPv4 search lists the devices by their IPv4 addresses again.
    QVERIFY(runSearch(ui->ReSearchBtn));
    QVERIFY(lanRowOf(QStringLiteral("127.0.8.6")) >= 0);
    QVERIFY(lanRowOf(QStringLiteral("fd00:6::8:6")) < 0);
}

// Opens the address editor inside the LAN table, first with two ports out of range and then with a
// new address. The change has to reach the simulated device as well as the row.
void DeviceWidgets::inTableEditor()
{
    Ui::DeviceManagerWidget* ui = m_page->form();
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    QVERIFY(simulate("Editor target", "127.0.8.1", 1, 0, 2) > 0);
    QVERIFY(runSearch(ui->ReSearchBtn));
    QVERIFY(ui->ReSearchBtn->isEnabled());
    const int row = lanRowOf(QStringLiteral("127.0.8.1"));
    QVERIFY(row >= 0);
    CLoadingTableView* table = ui->searchedDevices;
    const QModelIndex cell = table->model()->index(row, 3);
    table->scrollTo(cell);
    doubleClick(table->viewport(), table->visualRect(cell).center());
    CModifyIPWidget* editor = table->viewport()->findChild<CModifyIPWidget*>();
    QTRY_VERIFY(editor && editor->isVisible());
    Ui::CModifyIPWidget* eui = editor->form();
    QCOMPARE(eui->lineEditIP->text(), QStringLiteral("127.0.8.1"));
    screenshot(m_page, QStringLiteral("manager_in_table_editor"));
    // Both attempts use the same editor, so a refusal must leave it open with its other fields
    // intact.
    for (const char* port : {"0", "70000"}) {
        eui->lineEditPort->setText(QLatin1String(port));
        clearToast();
        QTest::mouseClick(eui->toolButtonOK, Qt::LeftButton);
        QCOMPARE(toast(), QStringLiteral("Port must be between 1 and 65535!"));
    }
    eui->lineEditPort->setText(QStringLiteral("34567"));
    eui->lineEditIP->setText(QStringLiteral("127.0.8.2"));
    eui->lineEditPassword->setText(QStringLiteral("admin"));
    QSignalSpy saved(editor, &CModifyIPWidget::ipSaved);
    clearToast();
    QTest::mouseClick(eui->toolButtonOK, Qt::LeftButton);
    QCOMPARE(toast(), QStringLiteral("Success!"));
    QCOMPARE(saved.count(), 1);
    QStandardItemModel* lan = m->getModel(ModelLanSearch);
    // The row is updated in place without a new search: the combined text, the plain address in
    // column 1 and the address role on column 0 all have to change. lanRowOf and the adding of
    // devices depend on the last one.
    QCOMPARE(lan->item(row, 3)->text(), QStringLiteral("127.0.8.2:34567"));
    QCOMPARE(lan->item(row, 1)->text(), QStringLiteral("127.0.8.2"));
    QCOMPARE(lan->item(row, 0)->data(RoleAddress).toString(), QStringLiteral("127.0.8.2"));
    // Asks the simulator whether a device now answers at the new address, so a change of the table
    // alone would not pass.
    QVERIFY(simulatorId("127.0.8.2") > 0);
    QTest::keyClick(eui->lineEditIP, Qt::Key_Escape);
}

void DeviceWidgets::frozenColumn()
{
    FreezeTableWidget table(nullptr, nullptr, true);
    QStandardItemModel model(30, 8);
    // Multiplying by 7 modulo 30 gives the 30 rows the numbers 0 to 29 in mixed order without a
    // repeat: row 1 gets 07, row 5 gets 05. Two digits with a leading zero make the order of the
    // texts the order of the numbers.
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 8; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("%1,%2").arg((r * 7) % 30, 2, 10, QLatin1Char('0')).arg(c)));
    table.resize(300, 200);
    table.setFreezeModel(&model, true);
    // Eight columns of 120 pixels need 960, far more than the 300 of the table, so there is
    // something to scroll sideways.
    for (int c = 0; c < 8; ++c)
        table.setColumnWidth(c, 120);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QTableView* frozen = table.frozenView();
    QVERIFY(frozen);
    QCOMPARE(frozen->objectName(), QStringLiteral("TableFrozen"));
    QCOMPARE(frozen->columnWidth(0), 120);
    const QPoint at = frozen->pos();
    table.horizontalScrollBar()->setValue(table.horizontalScrollBar()->maximum());
    QCOMPARE(frozen->pos(), at);  // sideways scroll leaves the frozen column
    // With 30 rows the value 100 is within the range only if the table scrolls by pixels and not
    // by rows. The frozen view has to use the same measure to stay in line.
    table.verticalScrollBar()->setValue(100);
    QCOMPARE(frozen->verticalScrollBar()->value(), 100);
    table.setColumnWidth(0, 90);
    QCOMPARE(frozen->columnWidth(0), 90);
    // The width of another column must not be taken over by the frozen view, which stays at 90.
    table.setColumnWidth(3, 60);
    QCOMPARE(frozen->columnWidth(0), 90);
    model.appendRow(new QStandardItem(QStringLiteral("new")));
    // The appended row has index 30. The frozen view must give it the same height as the table, or
    // the two would drift apart below it.
    QCOMPARE(frozen->rowHeight(30), table.rowHeight(30));
    // moving left from column 1 while scrolled brings column 1 beside the frozen one
    table.setCurrentIndex(model.index(0, 2));
    QTest::keyClick(&table, Qt::Key_Left);
    QCOMPARE(table.currentIndex().column(), 1);
    // Measured against the width of the frozen column, which covers the left part of the table;
    // one pixel is allowed for the border.
    QVERIFY(table.visualRect(table.currentIndex()).left() >= frozen->columnWidth(0) - 1);
    // a header click sorts the shared model
    QTest::mouseClick(table.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(table.horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    // The first click may sort either way, so both orders are accepted. The appended "new" sorts
    // behind the digits and needs no special treatment.
    QStringList column;
    for (int r = 0; r < model.rowCount(); ++r)
        column << model.item(r, 0)->text();
    QStringList sorted = column;
    std::sort(sorted.begin(), sorted.end());
    QStringList reversed = sorted;
    std::reverse(reversed.begin(), reversed.end());
    QVERIFY(column == sorted || column == reversed);
    // Both views work on one model object, so a sort or an edit in one is seen in the other.
    QCOMPARE(frozen->model(), table.model());
    // a plain loading table has no second view
    CLoadingTableView plain;
    QVERIFY(!plain.frozenView());
}

// ---------------------------------------------------------------- batch upgrade

void DeviceWidgets::upgradeStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // The bar counts in tenths of a percent: 12 percent is 120 and success is 1000. A failure is
    // marked by -1000 whatever the progress was, here 40.
    QTest::newRow("failed") << 0 << 40 << "Upgrade Failed" << -1000;
    QTest::newRow("success") << 1 << 100 << "Upgrade Success" << 1000;
    QTest::newRow("start") << 2 << 0 << "Start Upgrade" << 0;
    QTest::newRow("downloading") << 3 << 12 << "Downloading" << 120;
    QTest::newRow("send data") << 4 << 50 << "SendData" << 500;
    QTest::newRow("upgrading") << 5 << 37 << "Upgrading" << 370;
}

void DeviceWidgets::upgradeStates()
{
    QFETCH(int, state);
    QFETCH(int, progress);
    QFETCH(QString, text);
    QFETCH(int, value);
    CBatchUpgradeWidget page(nullptr);
    QStandardItemModel* up = m->getModel(ModelUpgrade);
    const int row = m->findDeviceItem(ModelUpgrade, m_recorder)->row();
    clearToast();
    // Called directly with made-up reports, so no upgrade runs. The last argument is the error
    // code, which is shown in column 6 for a failure.
    page.onUpdateDeviceBatchUpgradeProgress(m_recorder, 0, 0, progress, state, -1);
    QCOMPARE(up->index(row, 5).data().toString(), text);
    QCOMPARE(up->index(row, 5).data(Qt::UserRole).toInt(), value);
    if (state == 0)
        QCOMPARE(up->index(row, 6).data().toString(), CGlobalLogic::upgradeErrorString(-1));
    // States 0 and 1 are the final ones, and these raise a toast with the address of the device;
    // the running states must not be announced.
    if (state <= 1)
        QCOMPARE(toast(), QStringLiteral("Device:127.0.5.1 ") + text);
    // The percentage is appended when the value is above 10: 370 gives "Upgrading(37%)", 1000
    // gives "Upgrade Success(100%)", while 0 and the failure value -1000 leave the text alone.
    QCOMPARE(CItemProcessbarDelegate::barText(text, value),
             value > 10 && value != -1000 ? text + QStringLiteral("(%1%)").arg(value / 10) : text);
    // unknown devices change nothing; -1 enables the button
    page.form()->toolButtonUpgrade->setEnabled(false);
    page.onUpdateDeviceBatchUpgradeProgress(99999, 0, 0, 5, 5, 0);
    page.onUpdateDeviceBatchUpgradeProgress(-1, 0, 0, 0, 0, 0);
    QVERIFY(page.form()->toolButtonUpgrade->isEnabled());
}

void DeviceWidgets::upgradeInputsAndCap()
{
    CBatchUpgradeWidget page(nullptr);
    page.resize(893, 577);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    Ui::CBatchUpgradeWidget* ui = page.form();
    QStandardItemModel* up = m->getModel(ModelUpgrade);
    // The upgrade model is shared between pages, so ticks left by other slots are removed before
    // the case without a device is tried.
    for (int r = 0; r < up->rowCount(); ++r)
        up->item(r, 0)->setCheckState(Qt::Unchecked);
    clearToast();
    QTest::mouseClick(ui->toolButtonUpgrade, Qt::LeftButton);
    // Neither a file nor a device is chosen at this point, and the missing file is reported first.
    QCOMPARE(toast(), QStringLiteral("Please select one upgrade file"));
    clearToast();
    // The slash and 256 letters make 257 characters. A path that is too long must not be kept, so
    // the field stays empty.
    page.choosePath(QStringLiteral("/") + QString(256, QLatin1Char('p')));
    QCOMPARE(toast(), QStringLiteral("The upgrade file path is too long!"));
    QVERIFY(ui->lineEditUpgradeFilePath->text().isEmpty());
    // The test makes no such file. The name serves to get past the check for a chosen file, so
    // that the missing device is what is reported.
    page.choosePath(QStringLiteral("/tmp/none.bin"));
    clearToast();
    QTest::mouseClick(ui->toolButtonUpgrade, Qt::LeftButton);
    QCOMPARE(toast(), QStringLiteral("Please select one device"));
    QVERIFY(ui->toolButtonUpgrade->isEnabled());
    // select all ticks every row, unticking unticks them
    QTest::mouseClick(ui->checkBoxSelectAll, Qt::LeftButton, {}, QPoint(5, ui->checkBoxSelectAll->height() / 2));
    for (int r = 0; r < up->rowCount(); ++r)
        QCOMPARE(up->item(r, 0)->checkState(), Qt::Checked);
    QTest::mouseClick(ui->checkBoxSelectAll, Qt::LeftButton, {}, QPoint(5, ui->checkBoxSelectAll->height() / 2));
    for (int r = 0; r < up->rowCount(); ++r)
        QCOMPARE(up->item(r, 0)->checkState(), Qt::Unchecked);
    // 1,025 ticked rows: 1,024 ids go to the core (rows the model shows, without stored devices)
    QList<QList<QStandardItem*>> extra;
    // Only the first column is filled, since the tick and the id on it are what the page collects.
    // The ids start at 900000, far from those of stored devices.
    for (int i = 0; i < 1025; ++i) {
        auto* zero = new QStandardItem;
        zero->setCheckable(true);
        zero->setCheckState(Qt::Checked);
        zero->setData(900000 + i, RoleId);
        up->appendRow(zero);
    }
    QTest::mouseClick(ui->toolButtonUpgrade, Qt::LeftButton);
    // All ticked rows are collected, but the ids handed on are capped at 1024. This count is exact
    // because the real rows were unticked just before.
    QCOMPARE(page.lastIds().size(), 1025);
    QCOMPARE(page.passedCount(), 1024);
    // The ids run from 900000, so the 1,024th is 901023; the row with 901024 is the one left out.
    QCOMPARE(page.passedIds().back(), 900000 + 1023);
    QVERIFY(!ui->toolButtonUpgrade->isEnabled());
    // The rows were appended, so the last 1025 are the made-up ones. The model owns their items
    // and deletes them with the rows.
    up->removeRows(up->rowCount() - 1025, 1025);
    // the end of a batch (device -1) enables the button again
    emit f->updateDeviceBatchUpgradeProgress(-1, 0, 0, 0, 0, 0);
    QVERIFY(ui->toolButtonUpgrade->isEnabled());
}

// ---------------------------------------------------------------- end to end

void DeviceWidgets::endToEnd()
{
    // Takes two devices through their whole life: found by a search, added, offline and back,
    // renamed, moved to another address, regrouped, upgraded and removed. Each stage waits for the
    // state the next one needs, so the stages cannot be reordered freely.
    devsim::Simulator& sim = devsim::Simulator::instance();
    QVERIFY(simulate("E2E camera", "127.0.10.1", 1, 0, 2, 34567, "") > 0);
    const int recorderSim = simulate("E2E recorder", "127.0.10.2", 4, 4, 1, 34567, "");
    QVERIFY(recorderSim > 0);
    // The digital channels start without a source, so that the tree first has to show them offline
    // and later follow the change.
    sim.setDigitalSourcesUp(recorderSim, false);
    Ui::DeviceManagerWidget* ui = m_page->form();
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));

    // an IPv4 search lists every simulated own-protocol device once, no stored one
    devsim::Simulator::instance().delay("Ardeva_SearchDeviceEx", 300);
    // Fires after 100 ms, within the 300 ms by which the search answer is delayed, to catch the
    // table while it is disabled. It takes a picture and checks nothing.
    QTimer::singleShot(100, m_page, [this] {
        if (!m_page->form()->searchedDevices->isEnabled())
            screenshot(m_page, QStringLiteral("manager_searching"));
    });
    QVERIFY(runSearch(ui->ReSearchBtn));
    // Removes the delay again, which would otherwise slow down the searches that follow.
    devsim::Simulator::instance().clearFaults();
    QVERIFY(ui->ReSearchBtn->isEnabled() && ui->searchedDevices->isEnabled());
    QVERIFY(lanRowOf(QStringLiteral("127.0.10.1")) >= 0);
    QVERIFY(lanRowOf(QStringLiteral("127.0.10.2")) >= 0);
    QCOMPARE(lanRowOf(QStringLiteral("127.0.5.1")), -1);  // stored
    QStandardItemModel* lan = m->getModel(ModelLanSearch);
    // Collects the addresses seen so far; a device that answers more than one kind of search must
    // still have a single row.
    QSet<QString> seen;
    for (int r = 0; r < lan->rowCount(); ++r) {
        const QString a = lan->item(r, 0)->data(RoleAddress).toString();
        QVERIFY2(!seen.contains(a), qPrintable(a));
        seen.insert(a);
    }

    // tick the two and add them: they leave the left table, appear right and in the tree
    for (const char* a : {"127.0.10.1", "127.0.10.2"}) {
        const QModelIndex box = lan->index(lanRowOf(QLatin1String(a)), 0);
        // On the drawn box, as the operator clicks it; the click itself must tick it.
        QTableView* view = ui->searchedDevices->frozenView();
        // The style is asked where it draws the check box of this cell. The option must say that
        // the cell has an indicator, or the style would reserve no room for it.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(box);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect indicator =
            view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, indicator.center());
        QCOMPARE(lan->itemFromIndex(box)->checkState(), Qt::Checked);
    }
    QSignalSpy added(f, &CGlobalLogic::deviceAdded);
    QTest::mouseClick(ui->AddBtn, Qt::LeftButton);
    QCOMPARE(added.count(), 2);
    QCOMPARE(lanRowOf(QStringLiteral("127.0.10.1")), -1);
    QCOMPARE(lanRowOf(QStringLiteral("127.0.10.2")), -1);
    long camera = 0, recorder = 0;
    for (const QList<QVariant>& a : added) {
        // The order of the two signals is not assumed; the address in each record tells which
        // device the new id belongs to.
        const auto d = a.at(0).value<Kessa_DeviceInfo>();
        (QByteArray(d.Address) == "127.0.10.1" ? camera : recorder) = d.ID;
    }
    QVERIFY(camera > 0 && recorder > 0);
    QVERIFY(addedRowOf(camera) >= 0 && addedRowOf(recorder) >= 0);
    QVERIFY(m->findDeviceItem(ModelDeviceTree, camera));
    QVERIFY(waitConnected(camera, true));
    QVERIFY(waitConnected(recorder, true));
    QStandardItemModel* addedModel = m->getModel(ModelAddedDevices);
    QTRY_COMPARE_WITH_TIMEOUT(addedModel->item(addedRowOf(camera), 5)->text(), QStringLiteral("Connected"), 10000);
    QStandardItem* rec = m->findDeviceItem(ModelDeviceTree, recorder);
    // 4 + 4 channels give eight rows. Their names and online states arrive in later answers, so
    // each is waited for by itself.
    QTRY_COMPARE_WITH_TIMEOUT(rec->rowCount(), 8, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(rec->child(0)->text(), QStringLiteral("CAM1"), 20000);
    // With four channels of the first kind, child(5) is one of the digital ones and child(1) is
    // not, so the two differ while the sources are down.
    QTRY_COMPARE_WITH_TIMEOUT(rec->child(5)->data(RoleOnline).toInt(), 0, 20000);  // no source yet
    QCOMPARE(rec->child(1)->data(RoleOnline).toInt(), 1);
    sim.setDigitalSourcesUp(recorderSim, true);
    // Asks for the states now, so the test does not depend on when the refresh loop makes its next
    // pass.
    m->requestDecoderStatus(recorder);
    QTRY_COMPARE_WITH_TIMEOUT(rec->child(5)->data(RoleOnline).toInt(), 1, 20000);
    {
        CDeviceTreeWidget tree(nullptr, TreeLiveView);
        tree.resize(260, 500);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.tree()->view()->expandAll();
        // Marks the channel as playing for the picture without opening a stream; the mark is taken
        // back right after it.
        emit f->realPlayStarted(recorder, 0, 0);
        screenshot(&tree, QStringLiteral("tree_states"));
        emit f->realPlayStoped(recorder, 0);
    }

    // offline and back
    const int cameraSim = simulatorId("127.0.10.1");
    QVERIFY(sim.setOnline(cameraSim, false));
    // The core has to notice the lost device by itself, which takes time, hence the longer limit
    // of 90 seconds here and for the way back.
    QVERIFY(waitConnected(camera, false, 90000));
    QTRY_VERIFY_WITH_TIMEOUT(addedModel->item(addedRowOf(camera), 5)->text() != QStringLiteral("Connected"), 30000);
    QVERIFY(sim.setOnline(cameraSim, true));
    QVERIFY(waitConnected(camera, true, 90000));

    // an edit through the dialog reaches the store
    whenModal([&] {
        CDeviceEditDlg* dlg = m_page->editDialog();
        typeInto(dlg->form()->DeviceName, QStringLiteral("E2E porch"));
        QTest::mouseClick(dlg->form()->AcceptBtn, Qt::LeftButton);
    });
    // The work inside the dialog was queued above, before this click opens it; the click returns
    // after the dialog has been accepted.
    QAbstractButton* edit = m_page->editButtons()->button(int(camera));
    QVERIFY(edit);
    QTest::mouseClick(edit, Qt::LeftButton);
    Kessa_DeviceInfo d;
    QVERIFY(f->getDeviceInfo(camera, &d) > 0);
    QCOMPARE(QByteArray(d.Name), QByteArray("E2E porch"));

    // "Modify IP" moves the recorder to another loopback address (a device
    // added from the LAN has its MAC stored).
    QAbstractButton* modify = m_page->modifyButtons()->button(int(recorder));
    QVERIFY(modify);
    bool sent = false;
    bool accepted = false;
    whenModal([&] {
        CModifyDeviceIP* dlg = m_page->modifyDialog();
        Ui::CModifyDeviceIP* mui = dlg->form();
        mui->lineEditIPAddress->setText(QStringLiteral("127.0.10.3"));
        mui->lineEditNetMask->setText(QStringLiteral("255.0.0.0"));
        mui->lineEditDefaultGateWay->setText(QStringLiteral("127.0.0.1"));
        mui->lineEditName->setText(QStringLiteral("admin"));
        // This recorder was simulated with an empty password, so the field must be empty for the
        // device to accept the change.
        mui->lineEditPassword->clear();
        screenshot(dlg, QStringLiteral("modify_ip_dialog"));
        clearToast();
        QTest::mouseClick(mui->toolButtonModify, Qt::LeftButton);
        // Read right after the click, while the request is still under way: the dialog remembers
        // the device it waits for.
        sent = dlg->pendingModifyDevice() != -1;
        // Ends in either case: on success the dialog closes, on a failure it stays open and the
        // awaited device goes back to -1. Which of the two it was is read from the visibility on
        // the next line.
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->isVisible() || dlg->pendingModifyDevice() == -1, 20000);
        accepted = !dlg->isVisible();
        if (dlg->isVisible())
            dlg->close();
    });
    QTest::mouseClick(modify, Qt::LeftButton);
    QVERIFY(sent);
    QVERIFY(accepted);
    QCOMPARE(toast(), QStringLiteral("Modify device's IP success!"));
    QTRY_VERIFY_WITH_TIMEOUT(simulatorId("127.0.10.3") > 0, 10000);
    // the stored record follows the device and it logs in there
    QVERIFY(f->getDeviceInfo(recorder, &d) > 0);
    // The whole record is read, changed in one field and written back, so the other settings are
    // kept.
    std::strcpy(d.Address, "127.0.10.3");
    QVERIFY(f->editDevice(recorder, &d) >= 0);
    QTRY_VERIFY2_WITH_TIMEOUT(f->getDeviceInfo(recorder, &d) > 0 && d.LoginHandle > 0,
                              qPrintable(QStringLiteral("record %1 at %2, handle %3, login result %4, tree %5")
                                             .arg(recorder)
                                             .arg(QString::fromLocal8Bit(d.Address))
                                             .arg(d.LoginHandle)
                                             .arg(d.LoginResult)
                                             .arg(waitConnected(recorder, true, 0) ? "connected" : "not connected")),
                              60000);
    // The login handle above comes from the core's record; this waits for the tree to show the
    // same.
    QVERIFY(waitConnected(recorder, true, 60000));

    // a new group receives the camera
    const int group = f->addGroup(QStringLiteral("Yard"));
    QVERIFY(group > 0);
    QVERIFY(f->getDeviceInfo(camera, &d) > 0);
    d.GroupID = group;
    QVERIFY(f->editDevice(camera, &d) >= 0);
    // The device row must hang under the new group, whose row carries the group's id. The item is
    // looked up in each try, as the move may replace it.
    QTRY_COMPARE_WITH_TIMEOUT(m->findDeviceItem(ModelDeviceTree, camera)->parent()->data(RoleId).toInt(), group, 10000);

    // batch of two, the second scripted to fail
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/fw.bin");
    {
        // The inner block closes the file before the upgrade starts, so its 64 KiB are written out
        // when the core reads it.
        QFile fw(file);
        QVERIFY(fw.open(QIODevice::WriteOnly));
        fw.write(QByteArray(64 * 1024, 'F'));
    }
    sim.setUpgradeStepMs(20);
    // The fault is tied to the recorder's simulator id, so the camera's upgrade in the same batch
    // goes through. One failed device must not stop the other.
    sim.failAlways("Ardeva_Upgrade", -11200, recorderSim);
    CBatchUpgradeWidget upgrade(nullptr);
    upgrade.resize(893, 577);
    upgrade.show();
    QVERIFY(QTest::qWaitForWindowExposed(&upgrade));
    upgrade.choosePath(file);
    QStandardItemModel* up = m->getModel(ModelUpgrade);
    up->item(m->findDeviceItem(ModelUpgrade, camera)->row(), 0)->setCheckState(Qt::Checked);
    up->item(m->findDeviceItem(ModelUpgrade, recorder)->row(), 0)->setCheckState(Qt::Checked);
    QTest::mouseClick(upgrade.form()->toolButtonUpgrade, Qt::LeftButton);
    QVERIFY(!upgrade.form()->toolButtonUpgrade->isEnabled());
    const int camRow = m->findDeviceItem(ModelUpgrade, camera)->row();
    // The steps were set to 20 ms so that a value between start and end can be caught for the
    // picture.
    QTRY_VERIFY_WITH_TIMEOUT(up->index(camRow, 5).data(Qt::UserRole).toInt() > 0, 30000);
    screenshot(&upgrade, QStringLiteral("batch_upgrade_running"));
    // The button comes back when the batch as a whole has ended, so both results can be read after
    // this.
    QTRY_VERIFY_WITH_TIMEOUT(upgrade.form()->toolButtonUpgrade->isEnabled(), 60000);
    sim.clearFaults();
    const int recRow = m->findDeviceItem(ModelUpgrade, recorder)->row();
    QCOMPARE(up->index(camRow, 5).data().toString(), QStringLiteral("Upgrade Success"));
    QCOMPARE(up->index(recRow, 5).data().toString(), QStringLiteral("Upgrade Failed"));
    QVERIFY(!up->index(recRow, 6).data().toString().isEmpty());
    screenshot(&upgrade, QStringLiteral("batch_upgrade_done"));

    // two removals, without a question
    // Both back from their upgrade's reboot first, so that no status change
    // rebuilds a ticked row before the click.
    QVERIFY(waitConnected(camera, true, 90000));
    QVERIFY(waitConnected(recorder, true, 90000));
    addedModel->item(addedRowOf(camera), 0)->setCheckState(Qt::Checked);
    addedModel->item(addedRowOf(recorder), 0)->setCheckState(Qt::Checked);
    clearToast();
    QTest::mouseClick(ui->RemoveBtn, Qt::LeftButton);
    // No toast and no dialog are expected. A modal question would have kept the click above from
    // returning.
    QVERIFY2(toast().isEmpty(), qPrintable(toast()));
    // The table row goes first and the store is checked after it, so the removal must have reached
    // both.
    QTRY_COMPARE_WITH_TIMEOUT(addedRowOf(camera), -1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(addedRowOf(recorder), -1, 10000);
    QVERIFY(!storedIds().contains(camera));
    QVERIFY(!storedIds().contains(recorder));
    QVERIFY(!m_page->editButtons()->button(int(camera)));
}

// The 21-character CJK group name stored earlier reads back the same from
// a core started anew (last: the client is restarted here).
void DeviceWidgets::cjkNameReadsBackAfterRestart()
{
    const QString name(21, QChar(0x5BA2));
    QVERIFY(groupNames().contains(name));
    delete m_page;
    // Set to null because cleanupTestCase deletes the page again.
    m_page = nullptr;
    stopClient();
    QVERIFY(startClient());
    // Fetched again after the restart; the pointers taken from the client that was stopped must
    // not be used any longer.
    m = CModelManager::Instance();
    f = CGlobalLogic::Instance();
    // First the core's store, then the tree built from it: either could garble the name by reading
    // its bytes in another encoding.
    QVERIFY(groupNames().contains(name));
    bool found = false;
    QStandardItemModel* tree = m->getModel(ModelDeviceTree);
    for (int r = 0; r < tree->rowCount(); ++r)
        found = found || tree->item(r)->text() == name;
    QVERIFY(found);
}


using kessa_test::ShownDevice;
using kessa_test::shownDevice;

// The core logs the stored devices in while the operator's login goes on,
// before the main window loads the list: their reports arrive before any row
// exists. After the restart every page's tree and the device manager's table
// must still show them connected, with their channels.
void DeviceWidgets::devicesOnlineBeforeTheListLoadsShowInEveryTree()
{
    delete m_page;
    m_page = nullptr;
    stopClient();

    // The parts of a start are done one by one here instead of calling startClient, so that the
    // login can be separated from the loading of the device list.
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    CMainIni::resetCache();
    m = CModelManager::Instance();
    f = CGlobalLogic::Instance();
    // Listening begins before the login, because the first reports may come as soon as the core
    // runs.
    QSignalSpy connected(f, &CGlobalLogic::deviceConnected);
    QVERIFY(kessa_test::loginAdmin());
    auto reported = [&connected](long id) {
        for (const QList<QVariant>& args : connected) {
            if (args.at(0).toLongLong() == id)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(reported(m_recorder) && reported(m_camera), 60000);
    // Proves that the case is really the one meant. If a row existed already, the pages below
    // could show the right state without having caught up on the early reports.
    QVERIFY(m->findDeviceItem(ModelDeviceTree, m_recorder) == nullptr);   // the reports found no row
    f->loadDevices();
    m->startRefresh();

    struct PageCase {
        int function;
        const char* name;
    };
    // The number is the function by which the manager makes or finds the page, the text names it
    // in a failure.
    const PageCase pages[] = {{2, "live"}, {6, "device manager"}, {45, "e-map"}, {44, "record plan"}, {42, "TV wall"}};
    CFuncWidgetManager* manager = CFuncWidgetManager::Instance();
    for (const PageCase& p : pages) {
        QWidget* page = manager->getWidget(p.function);
        QVERIFY2(page, p.name);
        int treesShowingTheRecorder = 0;
        // findChildren() searches all levels, so trees deep inside a page are covered without
        // naming them.
        for (QTreeView* view : page->findChildren<QTreeView*>()) {
            if (!view->model())
                continue;
            for (long id : {m_recorder, m_camera}) {
                const ShownDevice d = shownDevice(view->model(), id);
                // Some trees do not list the device and are passed over. The count kept below
                // makes sure that a page where all of them were passed over fails.
                if (!d.found)
                    continue;
                const QString where = QStringLiteral("%1, tree of kind %2, device %3").arg(QLatin1String(p.name)).arg(d.kind).arg(id);
                QVERIFY2(d.connected > 0, qPrintable(where));
                // Channels in the trees that list them once connected.
                if (id == m_recorder && (d.kind == ModelDeviceTree || d.kind == ModelCheckTree))
                    QVERIFY2(d.channels == 4, qPrintable(where));
                // The source tree lists two of the recorder's four channels.
                if (id == m_recorder && d.kind == ModelSourceTree)
                    QVERIFY2(d.channels == 2, qPrintable(where));
                if (id == m_recorder)
                    ++treesShowingTheRecorder;
            }
        }
        for (QTableView* table : page->findChildren<QTableView*>()) {
            // Of all the tables on a page, just the one showing the added devices has a status to
            // compare.
            if (table->model() != m->getModel(ModelAddedDevices))
                continue;
            for (long id : {m_recorder, m_camera}) {
                QCOMPARE(kessa_test::shownStatus(table->model(), id), QStringLiteral("Connected"));
                ++treesShowingTheRecorder;
            }
        }
        QVERIFY2(treesShowingTheRecorder > 0, p.name);
    }
    // Done while the client is still running, since cleanupTestCase stops it next.
    CFuncWidgetManager::UnInstance();
}

// The moc file is included after this because the class with Q_OBJECT is defined in a .cpp, where
// its generated code has to be compiled in.
DEVICES_TEST_MAIN(DeviceWidgets)
#include "test_widgets.moc"
