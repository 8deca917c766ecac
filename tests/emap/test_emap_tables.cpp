// The e-map's tables over the real core and simulator: the map file round
// trip, refused adds that leave the folder byte-identical, pictures outside
// "maps", zoom and pan, drops, the thumbnail's numbers, alarm sequences
// over two maps, the items and the drag data.
#include "EmapTestSupport.h"

#include "CDeviceTreeView.h"
#include "CEMapView.h"
#include "CEMapWidget.h"
#include "CEditMapSources.h"
#include "CGlobalLogic.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CThumbnail.h"
#include "DeviceTreeDefs.h"
#include "EMapFile.h"
#include "LoginedUser.h"
#include "MyMimeData.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <tinyxml2.h>

#include <memory>

using namespace emap_test;

namespace {

// A file that cannot be opened reads as empty, the same as an empty file; checks for absence
// therefore use QFile::exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if every byte was taken. The file is closed when f goes out of scope, so a reader may
// open it right after the call.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Depth-first search by RoleIdentity: each entry is compared before its children. Without a start
// item it begins at the invisible root; null means the id is nowhere below.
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

// A drop of that key on the view's viewport, as the window system delivers it.
void dropKey(CEMapView* view, const QByteArray& key, const QPoint& at)
{
    // May live on the stack because sendEvent is synchronous: both events are handled before this
    // function returns, and callers can check the result at once.
    MyMimeData mime;
    mime.setData(QStringLiteral("id"), key);
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
}

} // namespace

// Works on a bare CEMapWidget, mostly by direct calls. Slots that use the page begin with
// freshFile(), except fileRoundTrip, which must come first because it checks what the page wrote
// when initTestCase created it. deviceRemovalClearsEveryChannel deletes the "Away" device, so
// later slots cannot use it.
class EmapTables : public QObject
{
    Q_OBJECT

    std::unique_ptr<CEMapWidget> page;
    // Holds the source pictures, away from the user's folder, so a copy in "maps" and its original
    // can be told apart.
    QTemporaryDir work;
    QString folder;    // the user's folder
    QString maps;      // its "maps"
    QString png, jpg, bmp, xpm, broken;
    long hall = 0;     // "Hall", 4 channels, online
    long away = 0;     // stored, never logged in

    QString file() const { return folder + QStringLiteral("/map.xml"); }
    QStandardItemModel* model() const { return page->mapModel(); }

    // Replaces the whole map file and loads it again; pictures already in "maps" stay where they
    // are.
    void openWith(const QByteArray& xml)
    {
        QVERIFY(writeFile(file(), xml));
        page->openMapFile(file());
    }

    void clickEntry(const QString& id)
    {
        QStandardItem* e = entryById(model(), id);
        QVERIFY(e);
        page->mapTree()->setCurrentAndClick(e->index());
    }

    // The old file goes before openMapFile, which then starts from an empty skeleton. Ids begin at
    // 1 again, and the tests rely on this when they call their maps "1" and "2".
    void freshFile()
    {
        QDir(maps).removeRecursively();
        QDir().mkpath(maps);
        QFile::remove(file());
        page->openMapFile(file());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startClient());
        // Only "Hall" gets a simulator; "Away" has none at its address and therefore stays
        // offline.
        QVERIFY(simulate("Hall", "127.0.34.1", 4, 0) > 0);
        hall = addByAddress(QStringLiteral("Hall"), QStringLiteral("127.0.34.1"));
        away = addByAddress(QStringLiteral("Away"), QStringLiteral("127.0.34.2"));
        QVERIFY(hall > 0 && away > 0);
        QVERIFY(waitLoggedIn(hall));
        folder = LoginedUser::folder();
        maps = folder + QStringLiteral("/maps");
        png = work.filePath("grid.png");
        jpg = work.filePath("grid.jpg");
        bmp = work.filePath("grid.bmp");
        xpm = work.filePath("grid.xpm");
        broken = work.filePath("broken.png");
        QVERIFY(drawPicture(png, 800, 600, "png"));
        QVERIFY(drawPicture(jpg, 640, 480, "jpg"));
        QVERIFY(drawPicture(bmp, 400, 300, "bmp"));
        QVERIFY(drawPicture(xpm, 320, 240, "xpm"));
        // A .png by name only: it can be copied as a map's picture but not shown, which zoomAndPan
        // needs.
        QVERIFY(writeFile(broken, "not a picture"));
        // Has to happen before the page is built, or fileRoundTrip would find an old map file and
        // not the skeleton of a first visit.
        QFile::remove(file());
        page = std::make_unique<CEMapWidget>();
        page->resize(1200, 800);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QVERIFY(QDir(maps).exists());
    }

    void cleanupTestCase()
    {
        // The page goes while the client it works on is still running.
        page.reset();
        stopClient();
    }

    void fileRoundTrip()
    {
        // A first visit writes the skeleton.
        tinyxml2::XMLDocument doc;
        // The one document is reused below. Each Parse discards the previous tree, so element
        // pointers such as m1 and sub do not outlive the next call.
        QCOMPARE(doc.Parse(readFile(file()).constData()), tinyxml2::XML_SUCCESS);
        QVERIFY(doc.RootElement() && QByteArray(doc.RootElement()->Name()) == "MapInfo");
        QVERIFY(doc.RootElement()->FirstChildElement("Maps") && !doc.RootElement()->FirstChildElement("Maps")->FirstChild());
        // NextMap holds the id that the next added map will get.
        QCOMPARE(QByteArray(doc.RootElement()->FirstChildElement("NextMap")->Attribute("id")), QByteArray("1"));

        page->onMapAdded(png, QStringLiteral("Hall"));
        // The longer form takes the parent map's id first and the link's position on that parent
        // last.
        page->onMapAdded(QStringLiteral("1"), jpg, QStringLiteral("Floor 2"), QPoint(-30, 45));
        page->onMapAdded(bmp, QStringLiteral("Küche 東"));
        page->onMapAdded(xpm, QStringLiteral("Yard"));
        // The copy is named after the map and keeps the source's suffix: grid.png added as "Hall"
        // becomes Hall.png, byte for byte.
        QCOMPARE(readFile(maps + "/Hall.png"), readFile(png));
        QCOMPARE(readFile(maps + "/Floor 2.jpg"), readFile(jpg));
        QVERIFY(QFile::exists(maps + QStringLiteral("/Küche 東.bmp")));
        QVERIFY(readFile(file()).contains(QStringLiteral("Küche 東").toUtf8()));
        QVERIFY(doc.Parse(readFile(file()).constData()) == tinyxml2::XML_SUCCESS);
        tinyxml2::XMLElement* m1 = doc.RootElement()->FirstChildElement("Maps")->FirstChildElement("Map");
        QCOMPARE(QByteArray(m1->Attribute("id")), QByteArray("1"));
        QCOMPARE(QByteArray(m1->Attribute("pos")), QByteArray("0:0"));
        // The file stores an absolute path with links resolved, so the expected folder has to be
        // made canonical as well.
        QCOMPARE(QString::fromUtf8(m1->Attribute("image")), QFileInfo(maps).canonicalFilePath() + "/Hall.png");
        tinyxml2::XMLElement* sub = m1->FirstChildElement("Map");
        QVERIFY(sub);
        QCOMPARE(QByteArray(sub->Attribute("id")), QByteArray("2"));
        QCOMPARE(QByteArray(sub->Attribute("pos")), QByteArray("-30:45"));
        // Four adds took the ids 1 to 4.
        QCOMPARE(QByteArray(doc.RootElement()->FirstChildElement("NextMap")->Attribute("id")), QByteArray("5"));
        // The sub-map is shown and selected under its map.
        QCOMPARE(entryById(model(), "2")->parent()->data(RoleIdentity).toString(), QStringLiteral("1"));

        // Read back: the same tree, the sub-map link at -30:45, the name unchanged.
        page->openMapFile(file());
        // Maps 1, 3 and 4 are at the top; 2 hangs under 1 and is not counted.
        QCOMPARE(model()->rowCount(), 3);
        QCOMPARE(entryById(model(), "3")->text(), QStringLiteral("Küche 東"));
        // A sub-map appears on its parent's scene as an item that carries the sub-map's own id.
        QCOMPARE(page->view()->cachedScene("1")->itemById("2")->pos(), QPointF(-30, 45));
        QVERIFY(page->view()->cachedScene("2")->isSubMap());

        // Removing maps 1 (with its sub-map) and 3: their copies go, NextMap stays.
        clickEntry("1");
        // onRemove takes the entry selected by the click just before it, so the click and the call
        // belong together.
        page->onRemove();
        clickEntry("3");
        page->onRemove();
        QVERIFY(!QFile::exists(maps + "/Hall.png"));
        QVERIFY(!QFile::exists(maps + "/Floor 2.jpg"));
        QVERIFY(!QFile::exists(maps + QStringLiteral("/Küche 東.bmp")));
        // Only "Yard", id 4, is left.
        QCOMPARE(model()->rowCount(), 1);
        QVERIFY(doc.Parse(readFile(file()).constData()) == tinyxml2::XML_SUCCESS);
        QCOMPARE(QByteArray(doc.RootElement()->FirstChildElement("NextMap")->Attribute("id")), QByteArray("5"));
        page->onMapAdded(png, QStringLiteral("Again"));
        // The counter never goes back on removal: the new map gets 5, although 1, 2 and 3 are free
        // again.
        QVERIFY(entryById(model(), "5"));

        // Hand-written elements: pos -30:45, no pos, a broken part, no id.
        const QString image = QFileInfo(maps).canonicalFilePath() + "/Again.png";
        openWith(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MapInfo><Maps>"
                            "<Map id=\"7\" pos=\"0:0\" name=\"Hand\" image=\"") + image.toUtf8() +
                 QByteArray("\"><Camera id=\"") + QByteArray::number(hall) + "_3\" type=\"1\" direction=\"0\" pos=\"-30:45\"/>"
                 "<Camera id=\"9_1\"/><Camera id=\"9_2\" pos=\"abc:7\"/><Camera pos=\"5:5\"/>"
                 "<Device id=\"dev\" pos=\"1:2\"/><AlarmDev id=\"al\"/></Map><Map name=\"no id\"/></Maps>"
                 "<NextMap id=\"8\"/></MapInfo>");
        // The second map has no id and is skipped.
        QCOMPARE(model()->rowCount(), 1);
        QStandardItem* hand = model()->item(0);
        // Six elements stand under the map, but the camera without an id is left out, both here
        // and in the scene.
        QCOMPARE(hand->rowCount(), 5);
        CMapScene* scene = page->view()->cachedScene("7");
        QCOMPARE(scene->items().size(), 5);
        const QString key = QString::number(hall) + "_3";
        QCOMPARE(scene->itemById(key)->pos(), QPointF(-30, 45));
        // A missing pos places the item at the origin.
        QCOMPARE(scene->itemById("9_1")->pos(), QPointF(0, 0));
        // The two halves of pos are read separately: "abc" gives 0 while the 7 is kept.
        QCOMPARE(scene->itemById("9_2")->pos(), QPointF(0, 7));
        // Keys count channels from 0 and texts from 1, so "_3" reads as 4.
        QCOMPARE(entryById(model(), key)->text(), QStringLiteral("Hall:4"));
        QCOMPARE(entryById(model(), key)->data(CEMapWidget::RoleX).toInt(), -30);
        // No device name is found for id 9, so the part before the colon stays empty.
        QCOMPARE(entryById(model(), "9_1")->text(), QStringLiteral(":2"));
        QCOMPARE(entryById(model(), "dev")->text(), QStringLiteral("dev"));
        auto* camera = qobject_cast<CMapLabelItem*>(scene->itemById(key));
        // The icon words its label differently from the tree entry for the same camera.
        QCOMPARE(camera->label(), QStringLiteral("Hall:Channel4"));
        auto* device = qobject_cast<CMapLabelItem*>(scene->itemById("dev"));
        auto* alarm = qobject_cast<CMapLabelItem*>(scene->itemById("al"));
        QCOMPARE(device->label(), QStringLiteral("new item"));
        QCOMPARE(device->kind(), 1);
        QCOMPARE(alarm->label(), QStringLiteral("new item"));
        QCOMPARE(alarm->kind(), 0);
        // One item per id when a map loads twice.
        scene->loadItems(scene->mapElement());
        QCOMPARE(scene->items().size(), 5);

        // A file that does not parse: no maps, the file untouched.
        const QByteArray bad("<MapInfo><Maps><Map id=\"1\"");
        openWith(bad);
        QCOMPARE(model()->rowCount(), 0);
        QVERIFY(page->view()->maps().isEmpty());
        // A missing file is replaced by a skeleton, but one that does not parse must be kept byte
        // for byte.
        QCOMPARE(readFile(file()), bad);
    }

    void refusedAddsLeaveTheFolderAsItWas()
    {
        freshFile();
        page->onMapAdded(png, QStringLiteral("Hall"));
        // A picture without a map: the name check lets "Garden" through, and the existing file
        // then stops it. That is why its toast differs from the one for "Hall".
        QVERIFY(writeFile(maps + "/Garden.png", "someone's"));
        struct Case {
            QString parent;
            QString name;
            QString toast;
        };
        const QString exist = QStringLiteral("Map name is exist!");
        const QString refused = QStringLiteral("FileName Error or File is Exist!");
        // The names cover both separators, control characters, a leading dot and ".." anywhere,
        // even inside "a..b". In the last case the name is fine but parent 99 does not exist, so
        // the refusal has to come before the picture is copied.
        const QList<Case> cases = {
            {QString(), "Hall", exist},           {QString(), "Garden", refused},
            {"1", "Garden", refused},             {QString(), "a/b", refused},
            {QString(), "a\\b", refused},         {QString(), "..", refused},
            {QString(), "a..b", refused},         {QString(), QStringLiteral("a\tb"), refused},
            {QString(), QStringLiteral("a\x01"), refused}, {QString(), ".hidden", refused},
            {"1", "../../up", refused},           {"99", "Orphan", refused},
        };
        // Taken once for all cases, so anything a refused add leaves behind fails its own
        // comparison.
        const QMap<QString, QByteArray> before = snapshot(folder);
        for (const Case& c : cases) {
            // Without this, the text left by the previous case could pass for the new one.
            clearToast();
            if (c.parent.isEmpty())
                page->onMapAdded(png, c.name);
            else
                page->onMapAdded(c.parent, png, c.name, QPoint(5, 5));
            QCOMPARE(toast(), c.toast);
            QCOMPARE(snapshot(folder), before);
        }
        // Documents without their frame refuse before the copy.
        const QList<QByteArray> docs = {
            "<?xml version=\"1.0\"?><Other><Maps/><NextMap id=\"1\"/></Other>",
            "<?xml version=\"1.0\"?><MapInfo><NextMap id=\"1\"/></MapInfo>",
            "<?xml version=\"1.0\"?><MapInfo><Maps/></MapInfo>",
        };
        for (const QByteArray& d : docs) {
            openWith(d);
            // Taken after openWith, since that call itself rewrites map.xml.
            const QMap<QString, QByteArray> was = snapshot(folder);
            clearToast();
            page->onMapAdded(png, QStringLiteral("New"));
            QCOMPARE(toast(), refused);
            QCOMPARE(snapshot(folder), was);
        }
    }

    void picturesOutsideMapsStay()
    {
        freshFile();
        const QString outside = work.filePath("outside.png");
        QVERIFY(drawPicture(outside, 200, 100, "png"));
        // Both pictures lie outside "maps": removing the maps must drop their elements but leave
        // the files, which are not the page's copies.
        openWith(QByteArray("<?xml version=\"1.0\"?><MapInfo><Maps><Map id=\"1\" pos=\"0:0\" name=\"Out\" image=\"") +
                 outside.toUtf8() + "\"><Map id=\"2\" pos=\"1:1\" name=\"Sub\" image=\"" + png.toUtf8() +
                 "\"/></Map></Maps><NextMap id=\"3\"/></MapInfo>");
        // The sub-map goes first; removing map 1 would take it along, and its picture would not be
        // tested separately.
        clickEntry("2");
        page->onRemove();
        QVERIFY(QFile::exists(png));
        QVERIFY(!readFile(file()).contains("Sub"));
        clickEntry("1");
        page->onRemove();
        QVERIFY(QFile::exists(outside));
        QVERIFY(!readFile(file()).contains("Out"));
        QCOMPARE(model()->rowCount(), 0);
    }

    void zoomAndPan()
    {
        freshFile();
        page->onMapAdded(png, QStringLiteral("Zoom"));
        page->onMapAdded(broken, QStringLiteral("Broken"));
        CEMapView* v = page->view();
        clickEntry("1");
        QCOMPARE(v->shownMapId(), QStringLiteral("1"));
        // The middle of the 800 by 600 picture.
        QCOMPARE(v->storedCentre(), QPoint(400, 300));
        QCOMPARE(v->slider()->value(), 50);
        // One notch towards the user, through the X server.
        QVERIFY(pointerClick(v->viewport()->mapToGlobal(v->viewport()->rect().center()), 5));
        QTRY_COMPARE(v->slider()->value(), 51);
        // Slider value 50 is scale 1, and one step up enlarges by 9/8.
        QCOMPARE(v->transform().m11(), 1.125);
        QVERIFY(pointerClick(v->viewport()->mapToGlobal(v->viewport()->rect().center()), 4));
        QTRY_COMPARE(v->slider()->value(), 50);
        QVERIFY(qFuzzyCompare(v->transform().m11(), 1.0));
        // At both ends of the slider's range, 100 and 1, a further press must leave the level
        // where it is.
        v->slider()->setValue(100);
        QTest::mouseClick(v->panButton("larger"), Qt::LeftButton);
        QCOMPARE(v->zoomLevel(), 100.0);
        v->slider()->setValue(1);
        QTest::mouseClick(v->panButton("smaller"), Qt::LeftButton);
        QCOMPARE(v->zoomLevel(), 1.0);
        v->slider()->setValue(50);
        // The slider jumps from 1 to 50 in one go, and the scale still has to return to 1;
        // repeated scaling may leave a rounding error, hence the fuzzy comparison.
        QVERIFY(qFuzzyCompare(v->transform().m11(), 1.0));
        // The pan buttons move the stored centre by 50.
        struct Pan {
            const char* button;
            QPoint delta;
        };
        for (const Pan& p : {Pan{"up", {0, 50}}, Pan{"down", {0, -50}}, Pan{"left", {50, 0}}, Pan{"right", {-50, 0}}}) {
            // Read anew each time because the presses add up: from (400, 300), "up" gives (400,
            // 350), "down" returns, "left" gives (450, 300) and "right" returns.
            const QPoint was = v->storedCentre();
            QTest::mouseClick(v->panButton(p.button), Qt::LeftButton);
            QCOMPARE(v->storedCentre(), was + p.delta);
        }
        screenshot(page.get(), "zoom_and_pan");
        // Without a picture the slider changes nothing in the view.
        clickEntry("2");
        QCOMPARE(v->shownMapId(), QStringLiteral("2"));
        // Map 2 has the file that is no picture. The slider itself may move to 70, but scale and
        // level have to stay as they were.
        const QTransform t = v->transform();
        v->slider()->setValue(70);
        QCOMPARE(v->transform(), t);
        QCOMPARE(v->zoomLevel(), 50.0);
        QVERIFY(!v->thumbnail()->hasPicture());
    }

    void drops()
    {
        freshFile();
        page->onMapAdded(png, QStringLiteral("One"));
        page->onMapAdded(jpg, QStringLiteral("Two"));
        CEMapView* v = page->view();
        clickEntry("1");
        const QByteArray key = QByteArray::number(hall) + "_1";
        clearToast();
        // Edit mode is still off here, so the drop may only produce the toast.
        dropKey(v, key, QPoint(100, 100));
        QCOMPARE(toast(), QStringLiteral("Not edit mode are not allowed to drag and drop the device"));
        QVERIFY(v->cachedScene("1")->items().isEmpty());
        QTest::mouseClick(v->editButton(), Qt::LeftButton);
        QVERIFY(v->editMode());
        QCOMPARE(v->editButton()->text(), QStringLiteral("Cancel the editor"));
        const QPoint at(120, 90);
        // Rounded to whole numbers, as positions are stored; (12.4, 7.6) would become (12, 8).
        // Computed before the drop, while the view is as the drop will find it.
        const QPoint scenePoint = v->mapToScene(at).toPoint();
        dropKey(v, key, at);
        QVERIFY(v->cachedScene("1")->itemById(key));
        QCOMPARE(v->cachedScene("1")->itemById(key)->pos(), QPointF(scenePoint));
        QStandardItem* entry = entryById(model(), QString::fromLatin1(key));
        QVERIFY(entry);
        QCOMPARE(entry->parent()->data(RoleIdentity).toString(), QStringLiteral("1"));
        QCOMPARE(entry->text(), QStringLiteral("Hall:2"));
        // The whole element is matched up to the position, so the order of its attributes and the
        // default type and direction are fixed as well.
        QVERIFY(readFile(file()).contains(QByteArray("<Camera id=\"") + key + "\" type=\"1\" direction=\"0\" pos=\"" +
                                          QByteArray::number(scenePoint.x()) + ":" + QByteArray::number(scenePoint.y())));
        // Already on a map (this one, or another): refused.
        clearToast();
        dropKey(v, key, QPoint(200, 200));
        QCOMPARE(toast(), QStringLiteral("Channel has been placed!"));
        QTest::mouseClick(v->editButton(), Qt::LeftButton);
        clickEntry("2");
        QTest::mouseClick(v->editButton(), Qt::LeftButton);
        clearToast();
        // The channel sits on map 1 while map 2 is shown: the check for duplicates spans all maps.
        dropKey(v, key, QPoint(50, 50));
        QCOMPARE(toast(), QStringLiteral("Channel has been placed!"));
        QVERIFY(v->cachedScene("2")->items().isEmpty());
        // No "id" data, or an empty one: nothing.
        dropKey(v, QByteArray(), QPoint(50, 50));
        QVERIFY(v->cachedScene("2")->items().isEmpty());
        QTest::mouseClick(v->editButton(), Qt::LeftButton);
        QVERIFY(!v->editMode());
    }

    void thumbnailNumbers()
    {
        QWidget host;
        host.resize(600, 400);
        CThumbnail t(&host);
        // Folded, the widget is only 15 pixels square.
        QCOMPARE(t.size(), QSize(15, 15));
        QPixmap picture(800, 600);
        picture.fill(Qt::gray);
        t.setPixmap(picture);
        // The thumbnail is 200 pixels wide, 200 / 800 = 0.25, and the height follows as 600 * 0.25
        // = 150.
        QCOMPARE(t.xScale(), 0.25);
        QCOMPARE(t.yScale(), 0.25);
        QGraphicsWidget item;
        item.setPos(403, 257);
        // The null entry must be skipped; only one marker is expected.
        QMap<QString, QGraphicsWidget*> items{{"a", &item}, {"none", nullptr}};
        t.setItems(items);
        // 403 * 0.25 = 100.75 and 257 * 0.25 = 64.25: markers are cut down to whole pixels, not
        // rounded.
        QCOMPARE(t.markers(), QList<QPoint>({QPoint(100, 64)}));
        t.scaled(4);
        // At four times the size the view covers a quarter of each side: 200 / 4 = 50, and 150 / 4
        // = 37.5 becomes 37.
        QCOMPARE(t.frame(), QList<QPoint>({{0, 0}, {50, 0}, {50, 37}, {0, 37}}));
        t.translate(400, 300);
        // The point lands at (100, 75) on the thumbnail, and half the frame is taken off to centre
        // it: 100 - 25 = 75 and 75 - 18 = 57, with 37 / 2 cut to 18.
        QCOMPARE(t.offset(), QPoint(75, 57));
        t.scaled(0.8);
        // 200 / 0.8 would be 250, wider than the thumbnail, so the frame stops at the full 200 by
        // 150.
        QCOMPARE(t.frame(), QList<QPoint>({{0, 0}, {200, 0}, {200, 150}, {0, 150}}));
        t.translate(400, 300);
        QCOMPARE(t.offset(), QPoint(0, 0));
        QSignalSpy to(&t, &CThumbnail::translateto);
        QTest::mouseClick(&t, Qt::LeftButton, {}, QPoint(20, 15));
        QCOMPARE(to.count(), 1);
        // A click is reported in picture coordinates: 20 / 0.25 = 80 and 15 / 0.25 = 60.
        QCOMPARE(to.at(0).at(0).toPoint(), QPoint(80, 60));
        QTest::mouseClick(&t, Qt::RightButton, {}, QPoint(20, 15));
        // The count stays at 1: the right button moves nothing.
        QCOMPARE(to.count(), 1);
        t.setAspect(0.5);
        // The width stays 200, so a ratio of 0.5 gives 100.
        QCOMPARE(t.thumbHeight(), 100);
        QTest::mouseClick(t.toggleButton(), Qt::LeftButton);
        // Unfolded, the widget is one pixel larger each way than the 200 by 100 thumbnail.
        QCOMPARE(t.size(), QSize(201, 101));
        QVERIFY(t.toggleButton()->isChecked());
        t.setPixmap(QPixmap());
        // Losing the picture folds the widget, releases the button and puts the height back to
        // 150.
        QCOMPARE(t.size(), QSize(15, 15));
        QVERIFY(!t.toggleButton()->isChecked());
        QCOMPARE(t.thumbHeight(), 150);
    }

    void alarmSequencesOverTwoMaps()
    {
        freshFile();
        const QString a = QString::number(hall);
        const QString image = QFileInfo(maps).canonicalFilePath();
        QVERIFY(QFile::copy(png, maps + "/A.png") && QFile::copy(jpg, maps + "/B.png"));
        // Map A holds channels 0 and 1, map B channel 2, so the channel alone decides which map an
        // alarm concerns.
        openWith(QByteArray("<?xml version=\"1.0\"?><MapInfo><Maps><Map id=\"1\" pos=\"0:0\" name=\"A\" image=\"") +
                 image.toUtf8() + "/A.png\"><Camera id=\"" + a.toUtf8() + "_0\" pos=\"100:100\"/><Camera id=\"" +
                 a.toUtf8() + "_1\" pos=\"200:100\"/></Map><Map id=\"2\" pos=\"0:0\" name=\"B\" image=\"" +
                 image.toUtf8() + "/B.png\"><Camera id=\"" + a.toUtf8() + "_2\" pos=\"300:200\"/></Map></Maps>"
                 "<NextMap id=\"3\"/></MapInfo>");
        CEMapView* v = page->view();
        CMapScene* A = v->cachedScene("1");
        CMapScene* B = v->cachedScene("2");
        clickEntry("1");
        // Only for channels placed in the XML above: the item is used without a null check.
        auto blinking = [&](CMapScene* s, const QString& ch) {
            return qobject_cast<CMapLabelItem*>(s->itemById(a + "_" + ch))->isBlinking();
        };
        struct Step {
            const char* channel;
            int start;
            const char* shown;  // map shown afterwards
            int countA, countB;
        };
        // Two starts on A and one end: A keeps one; B's start is dropped while
        // A alarms; after A's last end B's start switches to B; ends stop
        // icons on any map (a repeated end changes nothing).
        const Step steps[] = {
            {"0", 1, "1", 1, 0}, {"1", 1, "1", 2, 0}, {"1", 0, "1", 1, 0}, {"2", 1, "1", 1, 0},
            {"0", 0, "1", 0, 0}, {"0", 0, "1", 0, 0}, {"2", 1, "2", 0, 1}, {"0", 1, "2", 0, 1},
            {"2", 0, "2", 0, 0}, {"0", 1, "1", 1, 0},
        };
        int i = 0;
        // State carries over from row to row, so rows cannot be moved or dropped singly. Counting
        // from 0, rows 3 and 7 are the refused starts: channel 2 while A alarms, then channel 0
        // while B does.
        for (const Step& s : steps) {
            page->onEmapAlarm([&] {
                Kessa_LogInfo info{};
                info.LogType = 1;
                info.Type = 2;
                info.DeviceID = int(hall);
                info.Channel = QByteArray(s.channel).toInt();
                // Status runs against the table's start flag: 0 is a start and 1 an end.
                info.Status = s.start ? 0 : 1;
                return info;
            }());
            // Checked without waiting, as the page handles the call before it returns. The message
            // gives the index of the failing row.
            QVERIFY2(v->shownMapId() == QLatin1String(s.shown), qPrintable(QString::number(i)));
            QVERIFY2(A->activeAlarmCount() == s.countA && B->activeAlarmCount() == s.countB,
                     qPrintable(QString::number(i)));
            ++i;
        }
        QVERIFY(blinking(A, "0"));
        QVERIFY(!blinking(A, "1"));
        QVERIFY(!blinking(B, "2"));
        // In edit mode a start is ignored, an end still stops the icon.
        QTest::mouseClick(v->editButton(), Qt::LeftButton);
        // Here the last argument is 1 for a start and 0 for an end, the reverse of Status above.
        v->on_emapAlarm(a + "_1", 2, 1);
        QVERIFY(!blinking(A, "1"));
        v->on_emapAlarm(a + "_0", 2, 0);
        QVERIFY(!blinking(A, "0"));
        QCOMPARE(A->activeAlarmCount(), 0);
        // Edit mode has to be off again, or the next start would be ignored for that reason and
        // not for its kind.
        QTest::mouseClick(v->editButton(), Qt::LeftButton);
        // Kind -1 starts nothing.
        v->on_emapAlarm(a + "_0", -1, 1);
        QVERIFY(!blinking(A, "0"));
    }

    void itemsAndCloseBox()
    {
        freshFile();
        page->onMapAdded(png, QStringLiteral("Top"));
        page->onMapAdded(QStringLiteral("1"), jpg, QStringLiteral("Sub"), QPoint(200, 150));
        CEMapView* v = page->view();
        clickEntry("1");
        CMapScene* top = v->cachedScene("1");
        auto* link = qobject_cast<CMapLabelItem*>(top->itemById("2"));
        QVERIFY(link);
        QCOMPARE(link->label(), QStringLiteral("Map:Sub"));
        // Blinking: white, then green, red; two starts and one stop end it.
        link->start();
        // Starts are not counted: the single stop below has to end the blinking.
        link->start();
        QTRY_COMPARE_WITH_TIMEOUT(link->textColor(), Qt::green, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(link->textColor(), Qt::red, 2000);
        link->stop();
        QVERIFY(!link->isBlinking());
        QCOMPARE(link->textColor(), Qt::white);
        // Outside edit mode no close box; a click still reports.
        QVERIFY(link->closeRect().isEmpty());
        // itemClicked is overloaded, so the QString version has to be named.
        QSignalSpy clicked(top, qOverload<QString>(&CMapScene::itemClicked));
        // Reused for the click in edit mode, which works only while the view is neither panned nor
        // zoomed in between.
        const QPoint linkAt = v->mapFromScene(link->pos());
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, linkAt);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(link->pos(), QPointF(200, 150));
        // In edit mode a click rewrites pos and reports a change; the close
        // box removes the sub-map with its picture and element.
        QTest::mouseClick(v->editButton(), Qt::LeftButton);
        QSignalSpy changed(top, &CMapScene::itemChanged);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, linkAt);
        // A plain click without any movement already counts as a change.
        QCOMPARE(changed.count(), 1);
        QSignalSpy removed(top, &CMapScene::itemRemove);
        QSignalSpy updated(top, &CMapScene::updateItems);
        // The box is in the item's coordinates and goes through the scene to the viewport. It is
        // empty outside edit mode, so this has to follow the switch.
        const QPoint closeAt = v->mapFromScene(link->mapToScene(QPointF(link->closeRect().center())));
        QTest::mouseMove(v->viewport(), closeAt);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, closeAt);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("2"));
        // One change came from the click before, one from the removal.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(updated.count(), 1);
        // A removal through the close box has to reach everything kept for the sub-map: picture,
        // cached scene, tree entry and XML element.
        QVERIFY(!QFile::exists(maps + "/Sub.jpg"));
        QVERIFY(!v->cachedScene("2"));
        QVERIFY(!entryById(model(), "2"));
        QVERIFY(!readFile(file()).contains("Sub"));
        QTest::mouseClick(v->editButton(), Qt::LeftButton);
    }

    void deviceRemovalClearsEveryChannel()
    {
        freshFile();
        page->onMapAdded(png, QStringLiteral("Dev"));
        CEMapView* v = page->view();
        clickEntry("1");
        QTest::mouseClick(v->editButton(), Qt::LeftButton);
        const QByteArray offline = QByteArray::number(away);
        // Channel numbers far apart, so a removal that stopped after the first few would leave
        // icons behind. The height comes from the key's length: "_0" lands at 60 + 20 * 2 = 100,
        // the other two both at 120. Sharing a spot is fine, since items are told apart by key.
        for (const char* ch : {"_0", "_40", "_63"})
            dropKey(v, offline + ch, QPoint(60, 60 + 20 * int(strlen(ch))));
        // The online device's icon is the counterexample: it has to survive the removal of the
        // other device.
        dropKey(v, QByteArray::number(hall) + "_0", QPoint(300, 300));
        QTest::mouseClick(v->editButton(), Qt::LeftButton);
        QCOMPARE(v->cachedScene("1")->items().size(), 4);
        QVERIFY(CGlobalLogic::Instance()->removeDevice(away) >= 0);
        // The icons may go some time after removeDevice returns, hence the wait; the tree and the
        // file are checked once the scene is down to one item.
        QTRY_COMPARE(v->cachedScene("1")->items().size(), 1);
        QCOMPARE(model()->item(0)->rowCount(), 1);
        QVERIFY(!readFile(file()).contains(offline + "_"));
        QCOMPARE(v->shownMapId(), QStringLiteral("1"));
    }

    void addMapDialogRefusesEmptyFields()
    {
        CEditMapSources dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Map"));
        QSignalSpy added(&dialog, &CEditMapSources::addMap);
        struct Case {
            QString path;
            QString typed;
            QString toast;
        };
        // With both fields empty the picture's message comes up, so the path is checked before the
        // name.
        const QList<Case> cases = {
            {QString(), QString(), "The path of picture is empty!"},
            {QString(), "Name", "The path of picture is empty!"},
            {png, QString(), "The name of picture is empty!"},
        };
        for (const Case& c : cases) {
            dialog.setPicturePath(c.path);
            dialog.nameEdit()->clear();
            QTest::keyClicks(dialog.nameEdit(), c.typed);
            clearToast();
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            QCOMPARE(toast(), c.toast);
            // A refused OK keeps the dialog open and emits nothing, so the same dialog can serve
            // the next case.
            QVERIFY(dialog.isVisible());
            QCOMPARE(added.count(), 0);
        }
        // 16 characters typed of 17; blanks are a name; Return confirms.
        dialog.setPicturePath(png);
        dialog.nameEdit()->clear();
        QTest::keyClicks(dialog.nameEdit(), QStringLiteral("abcdefghijklmnopq"));
        // The field itself stops at 16 characters, so the "q" never arrives.
        QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("abcdefghijklmnop"));
        dialog.nameEdit()->clear();
        QTest::keyClicks(dialog.nameEdit(), QStringLiteral("   "));
        screenshot(&dialog, "add_map_dialog_filled");
        QTest::keyClick(dialog.nameEdit(), Qt::Key_Return);
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toString(), png);
        // The blanks are passed on untrimmed.
        QCOMPARE(added.at(0).at(1).toString(), QStringLiteral("   "));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Cancel emits nothing.
        CEditMapSources other;
        QSignalSpy none(&other, &CEditMapSources::addMap);
        other.setPicturePath(png);
        QTest::keyClicks(other.nameEdit(), QStringLiteral("X"));
        other.show();
        QTest::mouseClick(other.cancelButton(), Qt::LeftButton);
        QCOMPARE(none.count(), 0);
        QCOMPARE(other.result(), int(QDialog::Rejected));
    }

    void dragData()
    {
        MyMimeData mime;
        // Both formats are reported before any data is set.
        QVERIFY(mime.hasFormat("mydata"));
        QVERIFY(mime.hasFormat("id"));
        QVERIFY(!mime.hasFormat("text/plain"));
        mime.setData("text/plain", "x");
        // Other formats appear only once they have been set; the last check shows that unset ones
        // stay unknown.
        QVERIFY(mime.hasFormat("text/plain"));
        QVERIFY(!mime.hasFormat("other"));
    }
};

EMAP_TEST_MAIN(EmapTables)
#include "test_emap_tables.moc"
