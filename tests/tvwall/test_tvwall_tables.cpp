// The TV wall's tables: the scheme file (round trip, result codes, names,
// ids), the wall's band limits and drops, the display box's pane counts and
// labels, and the name dialog's keys. Offscreen; no device is needed.
#include "CDecoderDisplayBox.h"
#include "CDecoderSchemeFile.h"
#include "CSchemeNameDlg.h"
#include "CTvWallScene.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"
#include "Skin.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLineEdit>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open is recorded as a test failure but returns from this helper only; the calling test
// carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The edges are inclusive, as in the scheme file: left 10 and right 409 make a width of 400. The
// new record is meant to be put straight into a scheme's window list.
DecoderWnd* window(int id, const QString& name, int l, int t, int r, int b)
{
    auto* w = new DecoderWnd;
    w->devID = id;
    w->name = name;
    w->left = l;
    w->top = t;
    w->right = r;
    w->bottom = b;
    return w;
}

// One mouse event straight into the scene, as the view would send it.
void sceneMouse(QGraphicsScene* scene, QEvent::Type type, QPointF at, Qt::MouseButton button,
                Qt::MouseButtons buttons)
{
    QGraphicsSceneMouseEvent e(type);
    e.setScenePos(at);
    e.setScreenPos(at.toPoint());
    e.setButton(button);
    e.setButtons(buttons);
    // The button-down point is set to the current position in each event, also in moves and
    // releases, so it is the true press point in the press alone.
    e.setButtonDownScenePos(Qt::LeftButton, at);
    QCoreApplication::sendEvent(scene, &e);
}

// A left-button drag from one scene point to another in the given steps.
void sceneDrag(QGraphicsScene* scene, QPointF from, QPointF to, int steps = 4)
{
    // Limits are judged at each move, so the number of steps can change the result. From x 100 to
    // 130 in four steps the moves go to 107.5, 115, 122.5 and 130, and the release repeats the
    // last point. Moves carry no button of their own, only the left one held down.
    sceneMouse(scene, QEvent::GraphicsSceneMousePress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i)
        sceneMouse(scene, QEvent::GraphicsSceneMouseMove, from + (to - from) * i / steps, Qt::NoButton,
                   Qt::LeftButton);
    sceneMouse(scene, QEvent::GraphicsSceneMouseRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The drag data the trees make: QStandardItemModel's own mimeData.
struct TreeRow {
    QString name;
    long id;
    int deviceType;  // role 39; -1 none
    int origin;      // role 40; -1 none
    int nodeKind;
    long owner;      // role 38 on channel rows
};

// The model is cleared first, so the data holds just the rows of this drag. A device type or
// origin of -1, or an owner of 0, leaves the role unset instead of storing that value. The caller
// owns the result; sceneDrop() deletes it.
QMimeData* treeDrag(QStandardItemModel& model, const QList<TreeRow>& rows)
{
    model.clear();
    QModelIndexList list;
    for (const TreeRow& r : rows) {
        auto* item = new QStandardItem(r.name);
        item->setData(r.name, RoleName);
        item->setData(qlonglong(r.id), RoleId);
        item->setData(r.nodeKind, RoleNodeKind);
        if (r.deviceType >= 0)
            item->setData(r.deviceType, RoleDeviceType);
        if (r.origin >= 0)
            item->setData(r.origin, RoleOrigin);
        if (r.owner)
            item->setData(qlonglong(r.owner), RoleOwnerDevice);
        model.appendRow(item);
        list << item->index();
    }
    return model.mimeData(list);
}

// Sends the drop alone, without the enter and move events of a real drag. The event starts out as
// not accepted, so true means that the scene accepted it. The data is deleted here, so each drop
// needs a fresh treeDrag().
bool sceneDrop(QGraphicsScene* scene, QMimeData* data, QPointF at)
{
    QGraphicsSceneDragDropEvent e(QEvent::GraphicsSceneDrop);
    e.setScenePos(at);
    e.setMimeData(data);
    e.setPossibleActions(Qt::CopyAction | Qt::MoveAction);
    e.setProposedAction(Qt::CopyAction);
    e.setDropAction(Qt::CopyAction);
    e.setAccepted(false);
    QCoreApplication::sendEvent(scene, &e);
    delete data;
    return e.isAccepted();
}

} // namespace

// Each test builds its own scene, manager or dialog, and files go into temporary folders, so the
// tests do not depend on their order. What they share is the skin and the message box prepared in
// initTestCase().
class TvWallTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The skin supplies the background colour that a later test compares with a rendered
        // pixel, so it has to be loaded before the scenes are drawn.
        loadSkin();
        FancyMessageBox::Instance();
    }

    void schemeFileRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("DecoderXml.xml"));
        {
            CXmlDecoderPreProgramManager m;
            // A missing file is reported, but the path is remembered all the same. That lets the
            // save below create the file on a first start.
            QCOMPARE(m.load(path.toUtf8()), int(CXmlDecoderPreProgramManager::FileError));
            QCOMPARE(m.path(), path.toUtf8());
            // No schemes: declaration, empty root, index 1.
            QCOMPARE(m.save(), 0);
            const QByteArray empty = readAll(path);
            QVERIFY(empty.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
            QVERIFY(empty.contains("<GLOBAL index=\"1\"/>"));
            QVERIFY(!empty.contains("<PROGRAM"));

            // A taken name gets the first free number behind it, and ids are given out from 1
            // upwards.
            DecoderPreProgram* hall = m.addScheme(QStringLiteral("Hall"));
            DecoderPreProgram* hall1 = m.addScheme(QStringLiteral("Hall"));
            DecoderPreProgram* hall2 = m.addScheme(QStringLiteral("Hall"));
            QCOMPARE(hall->id, 1);
            QCOMPARE(hall1->name, QStringLiteral("Hall 1"));
            QCOMPARE(hall2->name, QStringLiteral("Hall 2"));
            QCOMPARE(hall2->id, 3);
            QVERIFY(m.hasSchemeName(QStringLiteral("Hall 1")));
            // Names are compared with their case, so "hall 1" counts as free.
            QVERIFY(!m.hasSchemeName(QStringLiteral("hall 1")));
            hall1->used = true;
            // Two of these four come back from the file: the window without a device and the one
            // with a negative id are left out. Negative coordinates are valid, and the name
            // outside Latin-1 has to survive as UTF-8.
            hall->windows << window(7, QStringLiteral("Entrance"), 10, 20, 409, 319)
                          << new DecoderWnd  // never placed: not written
                          << window(-3, QStringLiteral("Gone"), 0, 0, 99, 79)
                          << window(8, QStringLiteral("Wand \u00e4\u00f6\u00fc \u76d1\u63a7"), -30, -45, 69, 34);
            // A third scheme removed: the file no longer has it, the next id stays.
            const QByteArray before = readAll(path);
            // An unknown id is refused without touching the file, although the schemes in memory
            // have changed since the last save.
            QVERIFY(!m.removeScheme(42));
            QCOMPARE(readAll(path), before);
            // No save() call follows, yet the text read below contains the windows and the used
            // flag set above as well as lacking the removed scheme.
            QVERIFY(m.removeScheme(hall2->id));
            QCOMPARE(m.nextId(), 4);
        }
        const QByteArray text = readAll(path);
        QVERIFY(text.contains("<PROGRAM id=\"1\" name=\"Hall\" used=\"0\">"));
        // A scheme without windows is written as a single closed element and has to be read back
        // like any other.
        QVERIFY(text.contains("<PROGRAM id=\"2\" name=\"Hall 1\" used=\"1\"/>"));
        QVERIFY(text.contains("<WND devID=\"7\" name=\"Entrance\" left=\"10\" top=\"20\" right=\"409\" bottom=\"319\"/>"));
        QVERIFY(text.contains("left=\"-30\" top=\"-45\""));
        QVERIFY(!text.contains("Gone"));
        QVERIFY(text.contains("<GLOBAL index=\"4\"/>"));
        QVERIFY(text.contains("Wand \xc3\xa4\xc3\xb6\xc3\xbc \xe7\x9b\x91\xe6\x8e\xa7"));

        CXmlDecoderPreProgramManager back;
        QCOMPARE(back.load(path.toUtf8()), 0);
        QCOMPARE(back.schemes().keys(), (QList<int>{1, 2}));
        const DecoderPreProgram* h = back.scheme(1);
        // The skipped windows leave no gaps: the record for device 8, added fourth, is now at
        // position 1.
        QCOMPARE(h->windows.size(), 2);
        QCOMPARE(h->windows[0]->devID, 7);
        QCOMPARE(h->windows[0]->right, 409);
        QCOMPARE(h->windows[1]->name, QStringLiteral("Wand \u00e4\u00f6\u00fc \u76d1\u63a7"));
        QCOMPARE(h->windows[1]->left, -30);
        QVERIFY(back.scheme(2)->used);
        QVERIFY(!h->used);
        QCOMPARE(back.nextId(), 4);
        // "Hall" and "Hall 1" are taken, while "Hall 2" became free by the removal. The name is
        // used again but the id is not: the new scheme gets 4, not 3.
        QCOMPARE(back.addScheme(QStringLiteral("Hall"))->name, QStringLiteral("Hall 2"));
        QCOMPARE(back.scheme(4)->name, QStringLiteral("Hall 2"));
        // The save went through a temporary file: nothing else is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("DecoderXml.xml")});
    }

    void schemeFileCodes_data()
    {
        // Each row gives the file's text, the code load() returns, the ids left in memory and the
        // id for the next scheme. A code other than 0 does not mean an empty result: schemes read
        // completely before the fault are kept.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("nextId");
        const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        // A complete scheme with id 3. Where it is read and no usable index follows, the next id
        // is 3 + 1 = 4.
        const QByteArray a = "<PROGRAM id=\"3\" name=\"A\" used=\"1\"><WND devID=\"1\" name=\"d\" left=\"0\" top=\"0\" "
                             "right=\"99\" bottom=\"79\"/></PROGRAM>";
        QTest::newRow("unparsable") << QByteArray("<PPRPROGRAM><PROGRAM") << -102 << QList<int>{} << 1;
        QTest::newRow("other root") << decl + "<SCHEMES>" + a + "</SCHEMES>" << -201 << QList<int>{} << 1;
        // The missing index is an error, but A is kept and the next id is worked out from it.
        QTest::newRow("no index after A")
            << decl + "<PPRPROGRAM>" + a + "<GLOBAL/></PPRPROGRAM>" << -401 << QList<int>{3} << 4;
        // A missing id, used, top or index gives -401, a missing name or devID -402. The rows
        // below go through these one by one.
        QTest::newRow("program without used")
            << decl + "<PPRPROGRAM>" + a + "<PROGRAM id=\"4\" name=\"B\"/></PPRPROGRAM>" << -401 << QList<int>{3}
            << 4;
        QTest::newRow("program without id")
            << decl + "<PPRPROGRAM><PROGRAM name=\"B\" used=\"0\"/></PPRPROGRAM>" << -401 << QList<int>{} << 1;
        QTest::newRow("program without name")
            << decl + "<PPRPROGRAM>" + a + "<PROGRAM id=\"4\" used=\"0\"/></PPRPROGRAM>" << -402 << QList<int>{3}
            << 4;
        // The fault lies in a window, yet the whole scheme 4 is dropped; A, read before it, stays.
        QTest::newRow("window without top")
            << decl + "<PPRPROGRAM>" + a +
                   "<PROGRAM id=\"4\" name=\"B\" used=\"0\"><WND devID=\"1\" name=\"d\" left=\"0\" right=\"9\" "
                   "bottom=\"9\"/></PROGRAM></PPRPROGRAM>"
            << -401 << QList<int>{3} << 4;
        QTest::newRow("window without devID")
            << decl + "<PPRPROGRAM><PROGRAM id=\"4\" name=\"B\" used=\"0\"><WND name=\"d\" left=\"0\" top=\"0\" "
                      "right=\"9\" bottom=\"9\"/></PROGRAM></PPRPROGRAM>"
            << -402 << QList<int>{} << 1;
        QTest::newRow("window without name")
            << decl + "<PPRPROGRAM><PROGRAM id=\"4\" name=\"B\" used=\"0\"><WND devID=\"2\" left=\"0\" top=\"0\" "
                      "right=\"9\" bottom=\"9\"/></PROGRAM></PPRPROGRAM>"
            << -402 << QList<int>{} << 1;
        // An empty name differs from a missing one: it is no error, but scheme 5 behind it is not
        // read either. The index is still taken, so the next id is 9.
        QTest::newRow("empty name ends the reading")
            << decl + "<PPRPROGRAM>" + a + "<PROGRAM id=\"4\" name=\"\" used=\"0\"/><PROGRAM id=\"5\" name=\"C\" "
                      "used=\"0\"/><GLOBAL index=\"9\"/></PPRPROGRAM>"
            << 0 << QList<int>{3} << 9;
        // A hand-edited index below the ids in use: new schemes never take one of them.
        QTest::newRow("index below the ids")
            << decl + "<PPRPROGRAM><PROGRAM id=\"5\" name=\"A\" used=\"0\"/><PROGRAM id=\"7\" name=\"B\" "
                      "used=\"0\"/><GLOBAL index=\"1\"/></PPRPROGRAM>"
            << 0 << QList<int>{5, 7} << 8;
        // The next id is the larger of the stored index and the highest id plus one: here 20
        // against 4, in the row above 1 against 8.
        QTest::newRow("index above the ids")
            << decl + "<PPRPROGRAM>" + a + "<GLOBAL index=\"20\"/></PPRPROGRAM>" << 0 << QList<int>{3} << 20;
        QTest::newRow("no global") << decl + "<PPRPROGRAM>" + a + "</PPRPROGRAM>" << 0 << QList<int>{3} << 4;
        // The index counts only together with schemes; without one, numbering starts again at 1
        // and the stored 12 is ignored.
        QTest::newRow("no program") << decl + "<PPRPROGRAM><GLOBAL index=\"12\"/></PPRPROGRAM>" << 0 << QList<int>{}
                                    << 1;
        // One id twice: the later scheme replaces the first, which is freed.
        QTest::newRow("one id twice")
            << decl + "<PPRPROGRAM>" + a + "<PROGRAM id=\"3\" name=\"A2\" used=\"0\"/><GLOBAL index=\"4\"/></PPRPROGRAM>"
            << 0 << QList<int>{3} << 4;
        // Text that is no number is read as 0 instead of being refused, so the scheme ends up with
        // id 0.
        QTest::newRow("numbers that are no numbers")
            << decl + "<PPRPROGRAM><PROGRAM id=\"x\" name=\"N\" used=\"yes\"/><GLOBAL index=\"2\"/></PPRPROGRAM>"
            << 0 << QList<int>{0} << 2;
    }

    void schemeFileCodes()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, result);
        QFETCH(QList<int>, ids);
        QFETCH(int, nextId);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("DecoderXml.xml"));
        writeFile(path, content);
        CXmlDecoderPreProgramManager m;
        QCOMPARE(m.load(path.toUtf8()), result);
        QCOMPARE(m.schemes().keys(), ids);
        QCOMPARE(m.nextId(), nextId);
        // Shows that the reported next id is the one really given out. The file is compared after
        // this step, so it also proves that adding a scheme stays in memory until a save.
        QCOMPARE(m.addScheme(QStringLiteral("fresh"))->id, nextId);
        QCOMPARE(readAll(path), content);  // reading writes nothing
    }

    void schemeFileWithoutPathOrPlace()
    {
        CXmlDecoderPreProgramManager m;
        // Without a path both reading and writing stop with -101, before any file is involved.
        QCOMPARE(m.load(QByteArray()), -101);
        QCOMPARE(m.save(), -101);
        QTemporaryDir dir;
        // A folder in the way of the file: the save fails, the folder stays.
        const QString path = dir.filePath(QStringLiteral("DecoderXml.xml"));
        QVERIFY(QDir().mkpath(path));
        // The path is kept after this failed load too, so the save below meets the same folder and
        // fails with the same code.
        QCOMPARE(m.load(path.toUtf8()), -102);
        m.addScheme(QStringLiteral("A"));
        QCOMPARE(m.save(), -102);
        QVERIFY(QFileInfo(path).isDir());
    }

    void wallBand_data()
    {
        // The band is the item less a margin of 6 on each side, so an item of 100 x 80 has an
        // inner size of 88 x 68. A step that would make it too small or take it out of the wall is
        // refused, and the band keeps its last accepted shape. The result therefore depends on the
        // steps as well as on the distance.
        QTest::addColumn<int>("handle");  // -1: move by the body
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QRect>("window");  // left, top, width, height afterwards
        QTest::newRow("move") << -1 << QPointF(100, 100) << QPointF(30, 20) << 4 << QRect(130, 120, 100, 80);
        QTest::newRow("bottom right grows") << 3 << QPointF(100, 100) << QPointF(50, 40) << 4
                                            << QRect(100, 100, 150, 120);
        // The opposite corner is fixed: 130 + 70 and 130 + 50 give the same right and bottom ends,
        // 200 and 180, as before.
        QTest::newRow("top left shrinks") << 7 << QPointF(100, 100) << QPointF(30, 30) << 4
                                          << QRect(130, 130, 70, 50);
        // 88 - 68 = 20 is just accepted, and with the margins the item is 20 + 12 = 32 wide. One
        // unit more in a single step, as in the next row, changes nothing at all.
        QTest::newRow("inner exactly 20") << 2 << QPointF(100, 100) << QPointF(-68, 0) << 1
                                          << QRect(100, 100, 32, 80);
        QTest::newRow("inner below 20 in one step") << 2 << QPointF(100, 100) << QPointF(-69, 0) << 1
                                                    << QRect(100, 100, 100, 80);
        // 88 - 17.25 x 3 = 36.25 is the last accepted inner width.
        QTest::newRow("inner below 20 keeps the last size") << 2 << QPointF(100, 100) << QPointF(-69, 0) << 4
                                                            << QRect(100, 100, 48, 80);
        QTest::newRow("top middle only height") << 0 << QPointF(100, 100) << QPointF(40, -10) << 4
                                                << QRect(100, 90, 100, 90);
        // The band's corner at 2004 would leave the wall: it stays at 1984.
        QTest::newRow("leaving on the right stops") << -1 << QPointF(1850, 500) << QPointF(80, 0) << 4
                                                    << QRect(1890, 500, 100, 80);
        // The band's top stays at 1; the item with its handle margin reaches above.
        QTest::newRow("leaving on the top stops") << 0 << QPointF(100, 0) << QPointF(0, -20) << 4
                                                  << QRect(100, -5, 100, 85);
        // The band's right side goes from 1894 to 1988, still within the 2000 of the wall, so the
        // full 94 is added: 100 + 94 = 194.
        QTest::newRow("right edge reaches the wall") << 2 << QPointF(1800, 100) << QPointF(94, 0) << 4
                                                     << QRect(1800, 100, 194, 80);
    }

    void wallBand()
    {
        QFETCH(int, handle);
        QFETCH(QPointF, start);
        QFETCH(QPointF, delta);
        QFETCH(int, steps);
        QFETCH(QRect, window);
        QTVWallScene scene;
        // The scene rectangle is the wall whose edges the band is held against.
        scene.setSceneRect(0, 0, 2000, 1000);
        DecoderPreProgram scheme;
        // The leading colons are needed: the fetched column named window hides the helper function
        // of that name.
        scheme.windows << ::window(5, QStringLiteral("D"), int(start.x()), int(start.y()), int(start.x()) + 99,
                                   int(start.y()) + 79);
        scene.loadScheme(&scheme);
        scene.setEditable(true);
        CDecoderItem* item = scene.item(5);
        QVERIFY(item);
        // The middle of the item's 100 x 80 body, used when no handle is named.
        QPointF from = start + QPointF(50, 40);
        if (handle >= 0) {
            EResizeFocus* h = item->handles()[handle];
            // No click has selected the item, so the handle is placed and shown by hand; a hidden
            // item would not receive the press. The drag then starts from the handle's middle.
            h->placeOnParent(item->itemWidth(), item->itemHeight());
            h->show();
            from = h->mapToScene(QPointF(3, 3));
        }
        sceneDrag(&scene, from, from + delta, steps);
        QVERIFY(!item->band());
        const DecoderWnd* w = scheme.windows[0];
        // Built from two corner points, QRect counts both edges as inside, just like the record:
        // left 130 and right 229 give a width of 100.
        QCOMPARE(QRect(QPoint(w->left, w->top), QPoint(w->right, w->bottom)), window);
        QCOMPARE(item->pos().toPoint(), window.topLeft());
    }

    void wallStoresIntegersAndIgnoresViewMode()
    {
        QTVWallScene scene;
        DecoderPreProgram scheme;
        scheme.windows << window(5, QStringLiteral("D"), 10, 20, 109, 99);
        scene.loadScheme(&scheme);
        CDecoderItem* item = scene.item(5);
        // View mode: a press makes no band and nothing changes.
        sceneDrag(&scene, QPointF(60, 60), QPointF(200, 200));
        QCOMPARE(item->pos(), QPointF(10, 20));
        scene.setEditable(true);
        // A fractional position is cut off, not rounded: 10.7 has to be stored as 10, and the
        // right edge follows as 10 + 99 = 109. A press and release on the same spot is enough to
        // run the storing.
        item->setPos(10.7, 20.2);
        sceneDrag(&scene, QPointF(60, 60), QPointF(60, 60), 1);
        const DecoderWnd* w = scheme.windows[0];
        QCOMPARE(QList<int>({w->left, w->top, w->right, w->bottom}), QList<int>({10, 20, 109, 99}));
    }

    void wallDrops()
    {
        QTVWallScene scene;
        scene.setSceneRect(0, 0, 2000, 1000);
        QStandardItemModel model;
        // The four rows separate two conditions. The camera differs from a decoder in type and
        // origin, while "Decoder C" has the decoder's type but comes from another tree, so the
        // origin has to be looked at as well.
        const TreeRow decoder{QStringLiteral("Decoder A"), 11, 3, ModelDecoderTree, NodeDevice, 0};
        const TreeRow decoderB{QStringLiteral("Decoder B"), 12, 3, ModelDecoderTree, NodeDevice, 0};
        const TreeRow camera{QStringLiteral("Camera"), 13, 2, ModelSourceTree, NodeDevice, 0};
        const TreeRow foreign{QStringLiteral("Decoder C"), 14, 3, ModelDeviceTree, NodeDevice, 0};

        // No scheme: nothing happens even in edit mode.
        scene.setEditable(true);
        QVERIFY(!sceneDrop(&scene, treeDrag(model, {decoder}), QPointF(5, 5)));
        QVERIFY(scene.decoderIds().isEmpty());

        DecoderPreProgram scheme;
        scene.loadScheme(&scheme);
        scene.setEditable(false);
        // Emptied first, so the text found afterwards must come from this drop.
        FancyMessageBox::Instance()->setText(QString());
        QVERIFY(!sceneDrop(&scene, treeDrag(model, {decoder}), QPointF(5, 5)));
        QCOMPARE(FancyMessageBox::Instance()->text(), QStringLiteral("Not Edit Status!"));
        QVERIFY(scheme.windows.isEmpty());

        scene.setEditable(true);
        // The rows run on one scene, each starting from what the previous one left, and ids is the
        // wall's content after the row. In the last one the decoder is placed although the drop as
        // a whole is not accepted, because the camera beside it is refused.
        const struct {
            const char* what;
            QList<TreeRow> rows;
            bool accepted;
            QList<long> ids;
        } cases[] = {
            {"a decoder", {decoder}, true, {11}},
            {"the same again", {decoder}, false, {11}},
            {"a camera", {camera}, false, {11}},
            {"a decoder of another tree", {foreign}, false, {11}},
            {"two after a camera", {decoderB, camera}, false, {11, 12}},
        };
        for (const auto& c : cases) {
            QCOMPARE(sceneDrop(&scene, treeDrag(model, c.rows), QPointF(1950.6, 950.2)), c.accepted);
            QVERIFY2(scene.decoderIds() == c.ids, c.what);
            QCOMPARE(scheme.windows.size(), c.ids.size());
        }
        // Near the edge the default size stays, beyond the wall.
        const DecoderWnd* a = scheme.windows[0];
        QCOMPARE(QList<int>({a->devID, a->left, a->top, a->right, a->bottom}), QList<int>({11, 1950, 950, 2049, 1029}));
        QCOMPARE(a->name, QStringLiteral("Decoder A"));
        QCOMPARE(scene.item(11)->itemWidth(), 100.0);
        QCOMPARE(scene.item(11)->itemHeight(), 80.0);
        // An item made by a drop takes over the wall's edit mode and can be moved straight away.
        QVERIFY(scene.item(11)->isEditable());
        // Two decoders dropped together land at the same point.
        scene.removeDecoder(12);
        // Decoder 12 was removed just before, since one already on the wall would be refused and
        // the drop not accepted.
        QVERIFY(sceneDrop(&scene, treeDrag(model, {decoderB, {QStringLiteral("E"), 15, 3, ModelDecoderTree, NodeDevice, 0}}),
                          QPointF(300, 200)));
        QCOMPARE(scene.item(12)->pos(), QPointF(300, 200));
        QCOMPARE(scene.item(15)->pos(), QPointF(300, 200));
    }

    void wallDuplicatesAndColours()
    {
        QTVWallScene scene;
        bool online = false;
        // Set before the scheme is loaded, because an item takes its first colour from this query.
        scene.setOnlineQuery([&online](long) { return online; });
        DecoderPreProgram scheme;
        scheme.windows << window(5, QStringLiteral("first"), 0, 0, 99, 79) << window(6, QStringLiteral("other"), 200, 0, 299, 79)
                       << window(5, QStringLiteral("second"), 400, 0, 499, 79);
        scene.loadScheme(&scheme);
        // The first window of a device wins on the wall; the second stays in the scheme without an
        // item.
        QCOMPARE(scene.decoderIds(), (QList<long>{5, 6}));
        QCOMPARE(scene.item(5)->name(), QStringLiteral("first"));
        QCOMPARE(scene.item(5)->color(), CDecoderItem::OfflineColor);
        // The fill shows the state inside the handle margin.
        auto pixel = [&scene](int x, int y) {
            QImage image(600, 100, QImage::Format_RGB32);
            image.fill(Qt::black);
            QPainter painter(&image);
            scene.render(&painter, QRectF(0, 0, 600, 100), QRectF(0, 0, 600, 100));
            painter.end();
            return image.pixel(x, y);
        };
        QCOMPARE(pixel(20, 20), CDecoderItem::OfflineColor);
        // The query still answers false here, so the new colour comes from the notice itself.
        scene.onDeviceConnect(5);
        QCOMPARE(scene.item(5)->color(), CDecoderItem::OnlineColor);
        QCOMPARE(pixel(20, 20), CDecoderItem::OnlineColor);
        QCOMPARE(pixel(2, 2), QColor(skinColor(TVWallSceneBack)).rgb());
        scene.onDeviceDisconnect(99);  // not on the wall: nothing
        scene.onDeviceDisconnect(5);
        QCOMPARE(scene.item(5)->color(), CDecoderItem::OfflineColor);
        QVERIFY(scene.removeDecoder(5));
        QVERIFY(!scene.removeDecoder(5));
        // Removing device 5 takes both of its windows out of the scheme, including the one that
        // had no item. A second removal finds nothing and returns false.
        QCOMPARE(scheme.windows.size(), 1);
        QCOMPARE(scheme.windows[0]->devID, 6);
        // The page without a scheme: the wall forgets it too.
        scene.forgetScheme();
        QVERIFY(!scene.currentScheme());
        QVERIFY(scene.decoderIds().isEmpty());
        // Lets events still waiting be handled while the scene and the scheme exist.
        QTest::qWait(1);
    }

    void handlesFollowTheTable()
    {
        CDecoderItem item;
        const double w = 100, h = 80;
        // Clockwise from the top middle, so 3 is the bottom right and 7 the top left. For 100 x 80
        // the near edges are at 7, the far ones at 100 - 13 = 87 and 80 - 13 = 67, and the middles
        // at 50 - 4 = 46 and 40 - 4 = 36.
        const QPointF expected[8] = {{46, 7}, {87, 7}, {87, 36}, {87, 67}, {46, 67}, {7, 67}, {7, 36}, {7, 7}};
        for (int t = 0; t < 8; ++t) {
            item.handles()[t]->placeOnParent(w, h);
            QCOMPARE(item.handles()[t]->pos(), expected[t]);
            QCOMPARE(item.handles()[t]->rect(), QRectF(0, 0, 6, 6));
        }
        // The corners at 1 and 7 lie on different diagonals, so their cursors slant in opposite
        // directions.
        QCOMPARE(EResizeFocus::cursorOf(1), Qt::SizeBDiagCursor);
        QCOMPARE(EResizeFocus::cursorOf(7), Qt::SizeFDiagCursor);
    }

    void paneCounts()
    {
        // The result is the smallest of 1, 4, 8, 9, 16, 25, 36 and 64 that holds the channels. The
        // pairs test both sides of the steps: 8 stays 8, 9 has its own layout, 10 goes up to 16.
        // No channels still give one pane, and more than 64 are cut to 64.
        const int table[][2] = {{0, 1},   {1, 1},   {2, 4},   {4, 4},   {5, 8},   {8, 8},   {9, 9},   {10, 16},
                                {13, 16}, {16, 16}, {17, 25}, {25, 25}, {26, 36}, {36, 36}, {37, 64}, {40, 64},
                                {64, 64}, {80, 64}};
        for (const auto& row : table)
            QCOMPARE(CDecoderDisplayBox::paneCountFor(row[0]), row[1]);
    }

    void labelsOfDrawnItems()
    {
        auto item = [](int enable, int link, int source) {
            DIGIT_CHANNEL_INFO c;
            // Clearing the whole structure leaves every address empty, so a channel has a source
            // only where withSource() adds one.
            std::memset(&c, 0, sizeof c);
            c.enable = uint8_t(enable);
            c.linkMode = link;
            c.connectedConfig = source;
            return c;
        };
        // Works on its own copy and returns it. The slot counts from 0, while connectedConfig
        // counts from 1: source 2 is slot 1. The channel is an int in the first four bytes of
        // rest, also from 0, so 2 is shown as ":3".
        auto withSource = [](DIGIT_CHANNEL_INFO c, int slot, const char* address, int channel) {
            std::strcpy(c.remotes[slot].address, address);
            std::memcpy(c.remotes[slot].rest, &channel, 4);
            return c;
        };
        // A disabled channel is "UnEnable" whatever else it holds. With link mode 0 the chosen
        // source must lie between 1 and 32 and have an address, so 0, 33 and an empty slot are
        // "Not Configured". In the other modes the addresses do not matter: source 0 gives
        // "UnEnable", another one "Tour Configured".
        const struct {
            DIGIT_CHANNEL_INFO c;
            QString label;
        } cases[] = {
            {item(0, 0, 1), QStringLiteral("UnEnable")},
            {item(1, 0, 0), QStringLiteral("Not Configured")},
            {item(1, 0, 33), QStringLiteral("Not Configured")},
            {item(1, 0, 1), QStringLiteral("Not Configured")},  // its source has no address
            {withSource(item(1, 0, 2), 1, "127.0.0.13", 2), QStringLiteral("127.0.0.13:3")},
            {withSource(item(1, 0, 1), 1, "127.0.0.13", 2), QStringLiteral("Not Configured")},
            {withSource(item(1, 0, 32), 31, "10.1.2.3", 0), QStringLiteral("10.1.2.3:1")},
            {item(1, 1, 1), QStringLiteral("Tour Configured")},
            {item(1, 1, 0), QStringLiteral("UnEnable")},
            {item(1, 2, 5), QStringLiteral("Tour Configured")},
        };
        for (const auto& c : cases)
            QCOMPARE(CDecoderDisplayBox::digitalLabel(c.c), c.label);
    }

    void nameDialogKeys()
    {
        CInputDialog dialog(nullptr);
        dialog.show();
        QLineEdit* field = dialog.textField();
        field->setFocus();
        // The nine characters between the letters are dropped key by key, while the space is kept.
        // The filter sits on key presses, so text that reaches the field in another way passes it.
        QTest::keyClicks(field, QStringLiteral("a/b:c\"d*e<f>g?h\\i|j k"));
        QCOMPARE(field->text(), QStringLiteral("abcdefghij k"));
        field->insert(QStringLiteral("/:"));  // pasted text is not filtered
        QCOMPARE(field->text(), QStringLiteral("abcdefghij k/:"));
        QCOMPARE(dialog.objectName(), QStringLiteral("BoxDialog_CInputDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("New Scheme"));
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        // Without an owner there is no name check: OK accepts.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TvWallTables)
#include "test_tvwall_tables.moc"
