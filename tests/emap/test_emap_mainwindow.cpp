// The e-map page inside the real main window over the real core and the
// simulator, by mouse and keyboard through the X server: the page opened
// from the home page's button, a map added, a simulated camera dragged onto
// it, the camera's alarm bringing its map up with the icon blinking, and
// the page left for the home page and taken back through its tab, alarms
// arriving while it was away included.
#include "EmapTestSupport.h"

#include "CButtonPanel.h"
#include "CDeviceTreeView.h"
#include "CEMapView.h"
#include "CEMapWidget.h"
#include "CFunToolButton.h"
#include "CFuncWidgetManager.h"
#include "CGlobalLogic.h"
#include "CHomeWidget.h"
#include "CMainTab.h"
#include "CMainTabBar.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CModelManager.h"
#include "CNorlaMainWidget.h"
#include "DeviceTreeDefs.h"

#include <DevSim.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace emap_test;

namespace {

// The id shared by the home page button, the main tab bar and CFuncWidgetManager for the e-map
// page. currentFunction() returns it while that page is in front and 0 while the home page is.
const int kMapFunction = 45;

// rect() is in the widget's own coordinates, so its centre has to become a screen position before
// pointerClick can use it.
QPoint centreOf(QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

} // namespace

// Qt Test runs the slots in declaration order and they build on each other: the first opens the
// page and fills page, the second leaves two maps with a camera on Lobby, and the last two raise
// alarms on that camera. A slot run alone would meet a null page.
class EmapInMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<CNorlaMainWidget> window;
    // Not owned here. The pointer turns null if the page is destroyed, so the check after coming
    // back can tell a kept page from a deleted one.
    QPointer<CEMapWidget> page;
    QTemporaryDir work;
    // sim is the simulator's handle and serves only to inject alarms; gate is the client's id for
    // the same device and goes into the item keys. The two are not interchangeable.
    int sim = 0;
    long gate = 0;

    CEMapView* view() const { return page->view(); }
    // Channels count from zero: device 7, channel 0 gives "7_0", the id the camera has both in the
    // scene and in the map file.
    QString key(int channel) const { return QStringLiteral("%1_%2").arg(gate).arg(channel); }
    // Null when the map has no cached scene, no such item, or an item of another type, so it can
    // be polled while a drop is still under way.
    CMapLabelItem* item(const QString& map, int channel) const
    {
        CMapScene* s = view()->cachedScene(map);
        return s ? qobject_cast<CMapLabelItem*>(s->itemById(key(channel))) : nullptr;
    }

    CFunToolButton* homeButton(int id) const
    {
        for (int g = 0; g < 3; ++g) {
            if (CFunToolButton* b = window->homeWidget()->panel(g)->button(id))
                return b;
        }
        return nullptr;
    }

    // The click travels through the X server, so the tab changes only once events are processed;
    // hence the wait. A failed check here leaves only this helper, and the calling slot goes on.
    void showTab(int index)
    {
        QTabBar* bar = page->tabs()->tabBar();
        QVERIFY(pointerClick(bar->mapToGlobal(bar->tabRect(index).center())));
        QTRY_COMPARE(page->tabs()->currentIndex(), index);
    }

    // The button is a toggle: clicking it when the wanted mode is already on would switch it off.
    void setEdit(bool on)
    {
        if (view()->editMode() == on)
            return;
        QVERIFY(pointerClick(centreOf(view()->editButton())));
        QTRY_COMPARE(view()->editMode(), on);
    }

    void clickMapEntry(const QString& text)
    {
        showTab(0);
        QStandardItemModel* m = page->mapModel();
        QStandardItem* entry = nullptr;
        // Searches top-level maps only, not sub-maps; with equal names the last one wins.
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->item(r)->text() == text)
                entry = m->item(r);
        QVERIFY(entry);
        const QRect at = page->mapTree()->visualRect(entry->index());
        QVERIFY(pointerClick(page->mapTree()->viewport()->mapToGlobal(at.center())));
        QTRY_COMPARE(page->mapTree()->currentIndex(), entry->index());
    }

    // The right click lands 30 pixels above the bottom of the list, below the few entries these
    // tests create, so it hits empty space and not a map.
    void addMap(const QString& picture, const QString& name)
    {
        showTab(0);
        QWidget* area = page->mapTree()->viewport();
        addMapByRightClick(area->mapToGlobal(QPoint(40, area->height() - 30)), picture, name,
                           QStringLiteral("main_window_add_map_") + name);
    }

    // The start (on) or end of a motion alarm of the simulated camera.
    void alarm(int channel, bool on) { devsim::Simulator::instance().injectAlarm(sim, channel, 4, on); }

private slots:
    void initTestCase()
    {
        QVERIFY(startClient());
        // The simulated device must exist before it is added by address, or the login awaited
        // below could not happen. Its two channels are the two rows awaited at the end.
        sim = simulate("Gate", "127.0.36.1", 2, 0);
        QVERIFY(sim > 0);
        gate = addByAddress(QStringLiteral("Gate"), QStringLiteral("127.0.36.1"));
        QVERIFY(gate > 0);
        QVERIFY(waitLoggedIn(gate));
        QVERIFY(drawPicture(work.filePath("lobby.png"), 1200, 800, "png"));
        QVERIFY(drawPicture(work.filePath("roof.jpg"), 900, 700, "jpg"));
        // The result is dropped: the call is there to bring the manager up before the window.
        // cleanupTestCase takes the two down in the opposite order.
        CFuncWidgetManager::Instance();
        window = std::make_unique<CNorlaMainWidget>(nullptr, CNorlaMainWidget::windowFlagsFromSettings(), 0);
        window->resize(1600, 1000);
        window->move(0, 0);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The first lookup guards the second against a null item. The channel rows have to be
        // there because the drag later takes the device's first child.
        QTRY_VERIFY_WITH_TIMEOUT(CModelManager::Instance()->findDeviceItem(ModelDeviceTree, gate) &&
                                     CModelManager::Instance()->findDeviceItem(ModelDeviceTree, gate)->rowCount() == 2,
                                 30000);
    }

    void cleanupTestCase()
    {
        window.reset();
        CFuncWidgetManager::UnInstance();
        stopClient();
    }

    void openedFromTheHomePage()
    {
        QCOMPARE(window->currentFunction(), 0);
        CFunToolButton* button = homeButton(kMapFunction);
        QVERIFY(button);
        QVERIFY(pointerClick(centreOf(button)));
        QTRY_COMPARE(window->currentFunction(), kMapFunction);
        page = qobject_cast<CEMapWidget*>(CFuncWidgetManager::Instance()->existingWidget(kMapFunction));
        QVERIFY(page);
        QCOMPARE(window->pageStack()->currentWidget(), page.data());
        QVERIFY(kessa_test::pageInPlace(window.get()));
        QCOMPARE(window->tabBar()->checkedId(), kMapFunction);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(page->isVisible());
        screenshot(window.get(), QStringLiteral("main_window_emap_page"));
    }

    void mapAddedAndCameraDragged()
    {
        addMap(work.filePath("lobby.png"), QStringLiteral("Lobby"));
        QTRY_VERIFY(view()->shownScene());
        const QString lobby = view()->shownMapId();
        QCOMPARE(page->mapModel()->item(0)->text(), QStringLiteral("Lobby"));
        addMap(work.filePath("roof.jpg"), QStringLiteral("Roof"));
        // Adding a map also brings it to the front, which is why Lobby has to be clicked again
        // before the drop.
        QTRY_VERIFY(view()->shownMapId() != lobby);

        clickMapEntry(QStringLiteral("Lobby"));
        QCOMPARE(view()->shownMapId(), lobby);
        // Drops are refused outside edit mode.
        setEdit(true);
        showTab(1);
        CDeviceTreeView* tree = page->channelTree();
        // A row under a collapsed parent has no visual rectangle, and one scrolled out of sight
        // cannot be grabbed, so the tree is expanded and scrolled first.
        tree->expandAll();
        QStandardItem* device = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, gate);
        QVERIFY(device);
        const QModelIndex channel = device->child(0)->index();
        tree->scrollTo(channel);
        const QPoint from = tree->viewport()->mapToGlobal(tree->visualRect(channel).center());
        const QPoint drop(350, 260);
        // Taken before the drag, so the expected position does not depend on anything the drop
        // does to the view.
        const QPointF scenePoint = view()->mapToScene(drop);
        QVERIFY(pointerDrag(from, view()->viewport()->mapToGlobal(drop)));
        QTRY_VERIFY_WITH_TIMEOUT(item(lobby, 0), 10000);
        // The distance is |dx| + |dy|: an offset of (1, 1) passes, (2, 1) does not.
        QVERIFY((item(lobby, 0)->pos() - scenePoint).manhattanLength() <= 2);
        // The toolkit's X drag keeps the button's release; a plain click on
        // the tree's empty space settles it.
        QVERIFY(pointerClick(tree->viewport()->mapToGlobal(QPoint(20, tree->viewport()->height() - 10))));
        // Edit mode must be off for the next slot, because alarm starts are ignored while it is
        // on.
        setEdit(false);
        QFile saved(page->mapFilePath());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The closing quote belongs to the search, so a longer id with the same beginning cannot
        // match.
        QVERIFY(saved.readAll().contains(QByteArray("<Camera id=\"") + key(0).toUtf8() + '"'));
        screenshot(window.get(), QStringLiteral("main_window_emap_camera_placed"));
    }

    void alarmShowsTheMapAndBlinks()
    {
        // Roof is put in front so that the alarm has to change the shown map; with Lobby in front
        // the switch could not be seen.
        clickMapEntry(QStringLiteral("Roof"));
        const QString roof = view()->shownMapId();
        CMapLabelItem* camera = nullptr;
        // The two maps have the ids 1 and 2; the one that is not Roof and holds channel 0 is
        // Lobby.
        for (const QString& id : {QStringLiteral("1"), QStringLiteral("2")}) {
            if (id != roof && item(id, 0))
                camera = item(id, 0);
        }
        QVERIFY(camera);
        QVERIFY(!camera->isBlinking());
        alarm(0, true);
        QTRY_VERIFY_WITH_TIMEOUT(view()->shownMapId() != roof, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(camera->isBlinking(), 10000);
        // Green and then red, each awaited on its own, shows that the colour really alternates.
        QTRY_COMPARE_WITH_TIMEOUT(camera->textColor(), Qt::green, 2000);
        screenshot(window.get(), QStringLiteral("main_window_emap_blinking"));
        QTRY_COMPARE_WITH_TIMEOUT(camera->textColor(), Qt::red, 2000);
        alarm(0, false);
        QTRY_VERIFY_WITH_TIMEOUT(!camera->isBlinking(), 10000);
        QCOMPARE(camera->textColor(), Qt::white);
    }

    void pageSurvivesLeavingAndComingBack()
    {
        // Lobby is still in front from the slot before: the alarm brought it up and its end did
        // not switch back.
        const QString lobby = view()->shownMapId();
        clickMapEntry(QStringLiteral("Roof"));
        const QString roof = view()->shownMapId();
        // Guarded, so a scene rebuilt while the page is hidden would fail the checks below and not
        // leave a dangling pointer.
        QPointer<CMapLabelItem> camera = item(lobby, 0);
        QVERIFY(camera);

        // Away on the home page; the camera alarms meanwhile.
        CMainTab* home = window->tabBar()->tab(0);
        QVERIFY(home);
        QVERIFY(pointerClick(centreOf(home->button())));
        QTRY_COMPARE(window->currentFunction(), 0);
        QTRY_VERIFY(!page->isVisible());
        alarm(0, true);
        QTRY_VERIFY_WITH_TIMEOUT(camera && camera->isBlinking(), 10000);

        // Back through the page's tab: the same page, its maps, the alarm's map shown.
        CMainTab* tab = window->tabBar()->tab(kMapFunction);
        QVERIFY(tab);
        QVERIFY(pointerClick(centreOf(tab->button())));
        QTRY_COMPARE(window->currentFunction(), kMapFunction);
        QVERIFY(page);
        QCOMPARE(CFuncWidgetManager::Instance()->existingWidget(kMapFunction), page.data());
        QTRY_VERIFY(page->isVisible());
        QCOMPARE(page->mapModel()->rowCount(), 2);
        // Roof was shown on leaving, so finding Lobby here proves that the alarm switched maps
        // while the page was hidden.
        QCOMPARE(view()->shownMapId(), lobby);
        QVERIFY(camera && camera->isBlinking());
        screenshot(window.get(), QStringLiteral("main_window_emap_back_blinking"));
        alarm(0, false);
        QTRY_VERIFY_WITH_TIMEOUT(!camera->isBlinking(), 10000);

        // The page still takes the operator's input: another map, then the alarm again.
        clickMapEntry(QStringLiteral("Roof"));
        QCOMPARE(view()->shownMapId(), roof);
        alarm(0, true);
        QTRY_COMPARE_WITH_TIMEOUT(view()->shownMapId(), lobby, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(camera->isBlinking(), 10000);
        alarm(0, false);
        QTRY_VERIFY_WITH_TIMEOUT(!camera->isBlinking(), 10000);
    }
};

// The Q_OBJECT class is defined in a .cpp, so its generated moc code has to be included right here
// to be compiled.
EMAP_TEST_MAIN(EmapInMainWindow)
#include "test_emap_mainwindow.moc"
