// The e-map page end to end over the real core and simulator, by mouse and
// keyboard through the X server: maps added from the tree and the view
// through Qt's file dialog and the add dialog, channels dragged from "All
// Channels", a sub-map's link, an item moved and closed, alarms of the
// simulated recorder blinking icons across two maps, a rename, a reopened
// page and the recorder's removal.
#include "EmapTestSupport.h"

#include "CDeviceTreeView.h"
#include "CEMapView.h"
#include "CEMapWidget.h"
#include "CEditMapSources.h"
#include "CGlobalLogic.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CModelManager.h"
#include "DeviceTreeDefs.h"
#include "LoginedUser.h"

#include <DevSim.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QCompleter>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <tinyxml2.h>

#include <cstring>
#include <memory>
#include <QTimer>

using namespace emap_test;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStandardItem* entryById(QStandardItemModel* m, const QString& id, QStandardItem* under = nullptr)
{
    QStandardItem* root = under ? under : m->invisibleRootItem();
    for (int r = 0; r < root->rowCount(); ++r) {
        QStandardItem* c = root->child(r);
        if (c->data(RoleIdentity).toString() == id)
            return c;
        if (QStandardItem* deeper = entryById(m, id, c))
            return deeper;
    }
    return nullptr;
}

// The element of that id in the saved file, parsed anew.
struct SavedFile {
    tinyxml2::XMLDocument doc;
    explicit SavedFile(const QString& path) { doc.Parse(readFile(path).constData()); }
    const tinyxml2::XMLElement* find(const char* name, const QString& id, const tinyxml2::XMLElement* from = nullptr) const
    {
        const tinyxml2::XMLElement* start = from ? from : doc.RootElement();
        for (const tinyxml2::XMLElement* e = start ? start->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
            if (QByteArray(e->Name()) == name && QString::fromLatin1(e->Attribute("id")) == id)
                return e;
            if (const tinyxml2::XMLElement* deeper = find(name, id, e))
                return deeper;
        }
        return nullptr;
    }
};

} // namespace

class EmapE2e : public QObject
{
    Q_OBJECT

    std::unique_ptr<CEMapWidget> page;
    QTemporaryDir work;
    QString site, floor, yard;
    int sim = 0;
    long door = 0;
    QString mapsFolder;

    CEMapView* view() const { return page->view(); }
    QStandardItemModel* model() const { return page->mapModel(); }
    QString file() const { return page->mapFilePath(); }
    QString key(int channel) const { return QStringLiteral("%1_%2").arg(door).arg(channel); }
    CMapLabelItem* item(const QString& map, const QString& id) const
    {
        CMapScene* s = view()->cachedScene(map);
        return s ? qobject_cast<CMapLabelItem*>(s->itemById(id)) : nullptr;
    }

    void openPage()
    {
        page = std::make_unique<CEMapWidget>();
        page->resize(1400, 900);
        page->move(0, 0);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }

    void showTab(int index)
    {
        QTabBar* bar = page->tabs()->tabBar();
        QVERIFY(pointerClick(bar->mapToGlobal(bar->tabRect(index).center())));
        QTRY_COMPARE(page->tabs()->currentIndex(), index);
    }

    QPoint channelPoint(int channel)
    {
        QStandardItem* device = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, door);
        CDeviceTreeView* tree = page->channelTree();
        tree->expandAll();
        const QModelIndex index = device->child(channel)->index();
        tree->scrollTo(index);
        return tree->viewport()->mapToGlobal(tree->visualRect(index).center());
    }

    QPoint viewGlobal(const QPoint& at) const { return view()->viewport()->mapToGlobal(at); }
    QPoint itemGlobal(CMapLabelItem* i, const QPointF& local) const
    {
        return viewGlobal(view()->mapFromScene(i->pos()) + local.toPoint());
    }

    void dragChannel(int channel, const QPoint& at)
    {
        showTab(1);
        QVERIFY(pointerDrag(channelPoint(channel), viewGlobal(at)));
        QTRY_VERIFY_WITH_TIMEOUT(view()->shownScene()->itemById(key(channel)), 10000);
        // The toolkit's X drag keeps the button's release, and the tree then
        // misses its next press: one plain click on the tree's empty space
        // below its entries settles it.
        CDeviceTreeView* tree = page->channelTree();
        QVERIFY(pointerClick(tree->viewport()->mapToGlobal(QPoint(20, tree->viewport()->height() - 10))));
    }

    void clickMapEntry(const QString& id)
    {
        showTab(0);
        QStandardItem* e = entryById(model(), id);
        QVERIFY(e);
        page->mapTree()->expandAll();
        QVERIFY(pointerClick(page->mapTree()->viewport()->mapToGlobal(page->mapTree()->visualRect(e->index()).center())));
        QTRY_COMPARE(page->mapTree()->currentIndex(), e->index());
    }

    // The saved pos of a camera, or what the file holds instead.
    QByteArray posOf(const QString& id) const
    {
        SavedFile saved(file());
        const tinyxml2::XMLElement* e = saved.find("Camera", id);
        return e && e->Attribute("pos") ? QByteArray(e->Attribute("pos")) : readFile(file());
    }

    void setEdit(bool on)
    {
        if (view()->editMode() == on)
            return;
        QVERIFY(pointerClick(view()->editButton()->mapToGlobal(view()->editButton()->rect().center())));
        QTRY_COMPARE(view()->editMode(), on);
    }

    // A motion alarm's start (on) or end, as the camera reports it.
    void alarm(int channel, bool on)
    {
        devsim::Simulator::instance().injectAlarm(sim, channel, 4, on);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startClient());
        sim = simulate("Door", "127.0.35.1", 4, 0);
        QVERIFY(sim > 0);
        door = addByAddress(QStringLiteral("Door"), QStringLiteral("127.0.35.1"));
        QVERIFY(door > 0);
        QVERIFY(waitLoggedIn(door));
        site = work.filePath("site.png");
        floor = work.filePath("floor.jpg");
        yard = work.filePath("yard.bmp");
        QVERIFY(drawPicture(site, 1600, 1000, "png"));
        QVERIFY(drawPicture(floor, 800, 600, "jpg"));
        QVERIFY(drawPicture(yard, 1200, 800, "bmp"));
        mapsFolder = QFileInfo(LoginedUser::folder() + "/maps").absoluteFilePath();
        openPage();
        QTRY_VERIFY_WITH_TIMEOUT(CModelManager::Instance()->findDeviceItem(ModelDeviceTree, door) &&
                                     CModelManager::Instance()->findDeviceItem(ModelDeviceTree, door)->rowCount() == 4,
                                 30000);
        QTest::qWait(300);
    }

    void cleanupTestCase()
    {
        page.reset();
        stopClient();
    }

    void addMapsPlaceCamerasAndEdit()
    {
        // Right click on the tree's empty area, "Add Map".
        showTab(0);
        QWidget* treeArea = page->mapTree()->viewport();
        addMapByRightClick(treeArea->mapToGlobal(QPoint(40, treeArea->height() - 30)), site, QStringLiteral("Site"),
                           QStringLiteral("add_map_dialog"), page.get());
        QCOMPARE(view()->shownMapId(), QStringLiteral("1"));
        QCOMPARE(view()->storedCentre(), QPoint(800, 500));
        QCOMPARE(readFile(mapsFolder + "/Site.png"), readFile(site));
        {
            SavedFile saved(file());
            const tinyxml2::XMLElement* m = saved.find("Map", "1");
            QVERIFY(m);
            QCOMPARE(QByteArray(m->Attribute("name")), QByteArray("Site"));
            QCOMPARE(QByteArray(m->Attribute("pos")), QByteArray("0:0"));
            QCOMPARE(QString::fromUtf8(m->Attribute("image")), QFileInfo(mapsFolder).canonicalFilePath() + "/Site.png");
        }
        screenshot(page.get(), QStringLiteral("map_shown"));

        // Edit mode; two channels dragged from "All Channels" land at the drop points.
        setEdit(true);
        QCOMPARE(view()->editButton()->text(), QStringLiteral("Cancel the editor"));
        const QPoint drop0(300, 250), drop1(520, 330);
        const QPointF scene0 = view()->mapToScene(drop0), scene1 = view()->mapToScene(drop1);
        dragChannel(0, drop0);
        dragChannel(1, drop1);
        QVERIFY((item("1", key(0))->pos() - scene0).manhattanLength() <= 2);
        QVERIFY((item("1", key(1))->pos() - scene1).manhattanLength() <= 2);
        QCOMPARE(entryById(model(), key(0))->text(), QStringLiteral("Door:1"));
        QCOMPARE(entryById(model(), key(0))->parent()->data(RoleIdentity).toString(), QStringLiteral("1"));
        QVERIFY(SavedFile(file()).find("Camera", key(1)));
        screenshot(page.get(), QStringLiteral("edit_mode_cameras"));

        // A sub-map added by a right click on the map.
        const QPoint subAt(700, 420);
        const QPoint subScene = view()->mapToScene(subAt).toPoint();
        addMapByRightClick(viewGlobal(subAt), floor, QStringLiteral("Floor"), QStringLiteral("add_submap_dialog"),
                           view());
        QCOMPARE(view()->shownMapId(), QStringLiteral("2"));
        QVERIFY(view()->shownScene()->isSubMap());
        QCOMPARE(entryById(model(), "2")->parent()->data(RoleIdentity).toString(), QStringLiteral("1"));
        {
            SavedFile saved(file());
            const tinyxml2::XMLElement* sub = saved.find("Map", "2");
            QVERIFY(sub && QByteArray(sub->Parent()->ToElement()->Attribute("id")) == "1");
            const QByteArray pos = sub->Attribute("pos");
            const QList<QByteArray> xy = pos.split(':');
            QVERIFY(qAbs(xy[0].toInt() - subScene.x()) <= 1 && qAbs(xy[1].toInt() - subScene.y()) <= 1);
            QCOMPARE(QByteArray(saved.doc.RootElement()->FirstChildElement("NextMap")->Attribute("id")), QByteArray("3"));
        }
        screenshot(page.get(), QStringLiteral("submap_shown"));

        // Back on the map its link double-clicked: the sub-map and its entry.
        clickMapEntry("1");
        QCOMPARE(view()->shownMapId(), QStringLiteral("1"));
        QVERIFY(!view()->editMode());  // another map shown through the tree
        CMapLabelItem* link = item("1", "2");
        QVERIFY(link);
        QVERIFY(pointerClick(itemGlobal(link, QPointF(6, -8)), 1, 2));
        QTRY_COMPARE(view()->shownMapId(), QStringLiteral("2"));
        QTRY_COMPARE(page->mapTree()->currentIndex(), entryById(model(), "2")->index());

        // An item moved in edit mode, then closed.
        clickMapEntry("1");
        setEdit(true);
        CMapLabelItem* moving = item("1", key(1));
        const QPointF was = moving->pos();
        const QPoint from = itemGlobal(moving, QPointF(2, -8));
        QVERIFY(pointerDrag(from, from + QPoint(60, 40)));
        QTRY_COMPARE(moving->pos(), was + QPointF(60, 40));
        {
            const QByteArray expected = QByteArray::number(qRound(was.x()) + 60) + ":" + QByteArray::number(qRound(was.y()) + 40);
            QTRY_COMPARE(posOf(key(1)), expected);
        }
        const QPoint closeAt = itemGlobal(moving, QPointF(moving->closeRect().center()));
        QVERIFY(pointerMove(closeAt - QPoint(3, 0)));
        screenshot(page.get(), QStringLiteral("close_box"));
        QVERIFY(pointerClick(closeAt));
        QTRY_VERIFY(!view()->cachedScene("1")->itemById(key(1)));
        QVERIFY(!entryById(model(), key(1)));
        QVERIFY(!SavedFile(file()).find("Camera", key(1)));
        // Leaving edit mode saves the document as it is.
        QFile::remove(file());
        setEdit(false);
        QTRY_VERIFY(QFile::exists(file()));
        SavedFile saved(file());
        QVERIFY(saved.find("Camera", key(0)) && saved.find("Map", "2"));
    }

    void alarmsBlinkAcrossMaps()
    {
        // A second top-level map with channel 2 on it.
        showTab(0);
        QWidget* treeArea = page->mapTree()->viewport();
        addMapByRightClick(treeArea->mapToGlobal(QPoint(40, treeArea->height() - 30)), yard, QStringLiteral("Yard"),
                           QStringLiteral("add_map_dialog_2"));
        QCOMPARE(view()->shownMapId(), QStringLiteral("3"));
        setEdit(true);
        dragChannel(2, QPoint(400, 300));
        setEdit(false);

        // The first map shown: a motion alarm on channel 0 blinks its icon.
        clickMapEntry("1");
        CMapLabelItem* zero = item("1", key(0));
        QCOMPARE(zero->textColor(), Qt::white);
        alarm(0, 1);
        QTRY_VERIFY_WITH_TIMEOUT(zero->isBlinking(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(zero->textColor(), Qt::green, 2000);
        screenshot(page.get(), QStringLiteral("blinking_icon"));
        QTRY_COMPARE_WITH_TIMEOUT(zero->textColor(), Qt::red, 2000);
        QCOMPARE(view()->shownScene()->activeAlarmCount(), 1);
        // An alarm of a camera on the other map: dropped while this one alarms.
        CMapLabelItem* two = item("3", key(2));
        QSignalSpy delivered(CGlobalLogic::Instance(), &CGlobalLogic::alarmInfo);
        alarm(2, 1);
        // The page takes the same signal: once it is delivered, it was handled.
        QTRY_COMPARE_WITH_TIMEOUT(delivered.count(), 1, 10000);
        QCOMPARE(view()->shownMapId(), QStringLiteral("1"));
        QVERIFY(!two->isBlinking());
        alarm(2, 0);
        alarm(0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!zero->isBlinking(), 10000);
        QCOMPARE(zero->textColor(), Qt::white);
        QCOMPARE(view()->shownScene()->activeAlarmCount(), 0);
        // Now the shown map has none: the other map's alarm switches to it.
        alarm(2, 1);
        QTRY_COMPARE_WITH_TIMEOUT(view()->shownMapId(), QStringLiteral("3"), 10000);
        QTRY_VERIFY(two->isBlinking());
        screenshot(page.get(), QStringLiteral("alarm_switched_map"));
        alarm(2, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!two->isBlinking(), 10000);
        QCOMPARE(view()->cachedScene("3")->activeAlarmCount(), 0);
    }

    void renameReopenAndRemoval()
    {
        // A rename relabels the cameras on the top-level maps.
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        QVERIFY(CGlobalLogic::Instance()->getDeviceInfo(door, &d) > 0);
        std::strncpy(d.Name, "Porch", sizeof d.Name - 1);
        QVERIFY(CGlobalLogic::Instance()->editDevice(door, &d) >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(entryById(model(), key(0))->text(), QStringLiteral("Porch:1"), 30000);
        QCOMPARE(item("1", key(0))->label(), QStringLiteral("Porch:Channel1"));
        QCOMPARE(item("3", key(2))->label(), QStringLiteral("Porch:Channel3"));
        QVERIFY(waitLoggedIn(door));

        // Reopened: the same maps, shown at the same centre.
        clickMapEntry("1");
        const QPoint centre = view()->storedCentre();
        page.reset();
        openPage();
        // Before any click: the first map shown, its entry current.
        QCOMPARE(view()->shownMapId(), QStringLiteral("1"));
        QCOMPARE(page->mapTree()->currentIndex().data(RoleIdentity).toString(), QStringLiteral("1"));
        {
            const QImage drawn = view()->viewport()->grab().toImage();
            QVERIFY(!drawn.isNull());
            QVERIFY2(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2) != drawn.pixelColor(1, 1) ||
                         drawn.pixelColor(drawn.width() / 3, drawn.height() / 3) != drawn.pixelColor(1, 1),
                     "the map's picture is drawn");
        }
        screenshot(page.get(), QStringLiteral("reopened_first_map"));
        QCOMPARE(model()->rowCount(), 2);
        QCOMPARE(model()->item(0)->text(), QStringLiteral("Site"));
        QCOMPARE(model()->item(0)->rowCount(), 2);
        QCOMPARE(model()->item(1)->text(), QStringLiteral("Yard"));
        clickMapEntry("1");
        QCOMPARE(view()->shownMapId(), QStringLiteral("1"));
        QCOMPARE(view()->storedCentre(), centre);
        QVERIFY(item("1", key(0)));
        QCOMPARE(entryById(model(), key(0))->text(), QStringLiteral("Porch:1"));
        screenshot(page.get(), QStringLiteral("reopened"));

        // The recorder removed: its cameras leave every map and the file.
        QVERIFY(CGlobalLogic::Instance()->removeDevice(door) >= 0);
        QTRY_VERIFY(!view()->cachedScene("1")->itemById(key(0)));
        QVERIFY(!view()->cachedScene("3")->itemById(key(2)));
        QVERIFY(!readFile(file()).contains("<Camera"));
        QCOMPARE(view()->shownMapId(), QStringLiteral("1"));
        QCOMPARE(model()->item(0)->rowCount(), 1);
    }
};

EMAP_TEST_MAIN(EmapE2e)
#include "test_emap_e2e.moc"
