// The TV wall page as an operator meets it, over the real core and the
// simulator: first start without schemes, New with the name dialog, a
// decoder dragged from the "Decoder" tree onto the wall through the X
// server, resized and moved by the mouse, saved, switched, reopened and
// deleted; the context menus; a decoder going offline and coming back.
#include "TvWallTestSupport.h"

#include "CDecCofingPanel.h"
#include "CDecoderSchemeFile.h"
#include "CDrawerBox.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CMyFilterTreeView.h"
#include "CSchemeNameDlg.h"
#include "CTvWallScene.h"
#include "DeviceTreeDefs.h"

#include <DevSim.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QImage>
#include <QScreen>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace tvwall_test;

namespace {

// A file that can't be opened reads as an empty array, just like an empty file, so the tests that
// depend on the file being absent ask QFile::exists instead.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The order of the result is the fixed order of the loop (New, Modify, Delete, save), not the
// layout on the page, so whole lists can be compared. isVisible() is true only while the page
// itself is shown, which is why initTestCase shows it first.
QStringList visibleButtons(CDecCofingPanel* p)
{
    QStringList out;
    for (QToolButton* b : {p->newButton(), p->modifyButton(), p->deleteButton(), p->saveButton()}) {
        if (b->isVisible())
            out << b->text();
    }
    return out;
}


// A popup that is no QMenu gives an empty list, so a wrong popup fails the caller's comparison of
// texts. Actions that are hidden in the menu are listed too.
QStringList actionTexts(QWidget* popup)
{
    QStringList out;
    if (auto* menu = qobject_cast<QMenu*>(popup)) {
        for (QAction* a : menu->actions())
            out << a->text();
    }
    return out;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and here each builds on what the one
// before left behind: the same page, the same scheme file and the decoder placed by the drag.
// Moving a slot, or running one from the middle alone, takes away its starting state. The helpers
// below are plain private methods, not slots, so they are not run as tests.
class TvWallPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstStartShowsOnlyNew();
    void newAsksForANameAndEdits();
    void decoderDraggedFromTheTreeLandsAtTheDropPoint();
    void handleResizesAndDragMovesWithinTheWall();
    void saveWritesIntegerRectangles();
    void switchingAfterNewAsksToSave();
    void reopenedPageSelectsTheSameScheme();
    void decoderOfflineAndBackTurnsGreyThenBlue();
    void contextMenus();
    void deleteSelectsANeighbour();
    void decoderNamesStayInsideTheirBoxes_data();
    void decoderNamesStayInsideTheirBoxes();

private:
    // Opens the New dialog and runs fn in it.
    void withNewDialog(std::function<void(CInputDialog*)> fn);
    void selectScheme(const QString& name);
    QModelIndex decoderRow() const;
    QPoint itemCentre(CDecoderItem* item) const;

    std::unique_ptr<CDecCofingPanel> m_page;
    // The simulator's own handle, needed to take the device offline and back. It is separate from
    // m_decoder, the client's id for the same device, by which the tree, the wall and the devID in
    // the file know it.
    int m_decSim = 0;
    long m_decoder = 0;
    long m_camera = 0;
};

// Later tests need the decoder logged in and present in the decoder tree, so both are waited for
// before the page is built. If a check fails here, Qt Test runs none of the test functions.
void TvWallPage::initTestCase()
{
    QVERIFY(startClient());
    m_decSim = simulate("Wall Decoder", "127.0.0.41", 4, 4, 3);
    QVERIFY(m_decSim > 0);
    m_decoder = addByAddress(QStringLiteral("Wall Decoder"), QStringLiteral("127.0.0.41"));
    QVERIFY(m_decoder > 0);
    m_camera = addByAddress(QStringLiteral("Camera A"), QStringLiteral("127.0.0.13"));
    QVERIFY(m_camera > 0);
    QVERIFY(waitLoggedIn(m_decoder, true));
    QVERIFY(waitLoggedIn(m_camera, true));
    // The tree row is polled for up to 20 seconds, because decoderRow() and the drag depend on it
    // and a finished login alone does not prove that the row is there.
    QTRY_VERIFY_WITH_TIMEOUT(CModelManager::Instance()->findDeviceItem(ModelDecoderTree, m_decoder), 20000);
    m_page = std::make_unique<CDecCofingPanel>();
    m_page->resize(1300, 800);
    m_page->move(0, 0);
    m_page->show();
    // Pointer tests turn widget positions into screen positions, so the window must really be on
    // the screen before the first of them. The fixed size and place above keep the drag distances
    // within the view.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void TvWallPage::cleanupTestCase()
{
    // The page goes first, while the client it works with is still running; the unique_ptr would
    // otherwise keep it alive until after stopClient().
    m_page.reset();
    stopClient();
}

QModelIndex TvWallPage::decoderRow() const
{
    // The item belongs to the source model while the tree shows a proxy, so its index has to be
    // mapped before the view can use it. An unknown device and a row filtered out by the proxy
    // both end as an invalid index, and callers test just isValid().
    QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelDecoderTree, m_decoder);
    return item ? m_page->decoderTree()->proxy()->mapFromSource(item->index()) : QModelIndex();
}

QPoint TvWallPage::itemCentre(CDecoderItem* item) const
{
    // Goes from item to scene, to viewport, to screen. For an item of 100 x 80 the local point is
    // (50, 40). The result is good only until the item moves or the view is panned, so tests ask
    // again before each click.
    const QPointF centre = item->mapToScene(QPointF(item->itemWidth() / 2, item->itemHeight() / 2));
    return m_page->wallView()->viewport()->mapToGlobal(m_page->wallView()->mapFromScene(centre));
}

// The callback is registered before the click, because the dialog is worked from inside it while
// the click is still being handled. A failed check in fn leaves fn alone: it is recorded, but ran
// is still set and the calling test goes on. Should another kind of modal window appear, fn is
// skipped, ran stays false and the poll below fails.
void TvWallPage::withNewDialog(std::function<void(CInputDialog*)> fn)
{
    bool ran = false;
    whenModal([&ran, fn](QWidget* modal) {
        auto* dialog = qobject_cast<CInputDialog*>(modal);
        QVERIFY(dialog);
        fn(dialog);
        ran = true;
    });
    QTest::mouseClick(m_page->newButton(), Qt::LeftButton);
    QTRY_VERIFY(ran);
}

void TvWallPage::selectScheme(const QString& name)
{
    QComboBox* combo = m_page->schemeCombo();
    const int target = combo->findText(name);
    QVERIFY(target >= 0);
    combo->setFocus();
    // Arrow keys move one row at a time, so schemes between the current and the target row become
    // current on the way, as they would for an operator. If the target is already selected no key
    // is sent and the page sees no change.
    while (combo->currentIndex() != target)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

void TvWallPage::firstStartShowsOnlyNew()
{
    QVERIFY(m_page->schemeFilePath().endsWith(QStringLiteral("/data/users/admin/DecoderXml.xml")));
    // Holds only while nothing has been saved, so this test has to come before those that press
    // save.
    QVERIFY(!QFile::exists(m_page->schemeFilePath()));
    QCOMPARE(m_page->schemeCombo()->count(), 0);
    QCOMPARE(visibleButtons(m_page.get()), QStringList{QStringLiteral("New")});
    QCOMPARE(m_page->objectName(), QStringLiteral("MainWidget_CDecCofingPanel"));
    QVERIFY(m_page->wall()->decoderIds().isEmpty());
    screenshot(m_page.get(), QStringLiteral("tvwall_no_scheme"));
}

void TvWallPage::newAsksForANameAndEdits()
{
    withNewDialog([](CInputDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("New Scheme"));
        QCOMPARE(d->promptLabel()->text(), QStringLiteral("Scheme Name:"));
        QCOMPARE(d->textField()->text(), QStringLiteral("New Scheme 1"));
        // End drops any selection, so the two characters typed next would be appended and not
        // replace the suggested name. Both are swallowed, and the text stays as it was.
        QTest::keyClick(d->textField(), Qt::Key_End);
        QTest::keyClicks(d->textField(), QStringLiteral("/:"));
        QCOMPARE(d->textField()->text(), QStringLiteral("New Scheme 1"));
        screenshot(d, QStringLiteral("tvwall_name_dialog"));
        // Empty: refused, the dialog stays.
        d->textField()->selectAll();
        QTest::keyClick(d->textField(), Qt::Key_Delete);
        QString asked;
        // The answer is prepared before Return is pressed. By the time keyClick() comes back the
        // box has been shown and answered, so asked can be compared without polling.
        answerNextBox(QStringLiteral("OK"), &asked);
        QTest::keyClick(d->textField(), Qt::Key_Return);
        QCOMPARE(asked, QStringLiteral("Scheme name can't be empty"));
        QVERIFY(d->isVisible());
        QTest::keyClicks(d->textField(), QStringLiteral("New Scheme 1"));
        QTest::keyClick(d->textField(), Qt::Key_Return);
    });
    // A new scheme is current and editable at once but lives in memory: save is the only button on
    // offer and there is still no file. The next two tests work on this unsaved scheme.
    QCOMPARE(m_page->schemeCombo()->count(), 1);
    QCOMPARE(m_page->schemeCombo()->currentText(), QStringLiteral("New Scheme 1"));
    QCOMPARE(visibleButtons(m_page.get()), QStringList{QStringLiteral("save")});
    QVERIFY(m_page->wall()->isEditable());
    QVERIFY(m_page->hasUnsavedNew());
    QVERIFY(!QFile::exists(m_page->schemeFilePath()));
}

void TvWallPage::decoderDraggedFromTheTreeLandsAtTheDropPoint()
{
    CDrawerBox* drawer = m_page->drawer();
    QCOMPARE(drawer->items()[0]->text(), QStringLiteral("Decoder"));
    QTest::mouseClick(drawer->items()[0], Qt::LeftButton);
    CMyFilterTreeView* tree = m_page->decoderTree();
    QTRY_VERIFY(tree->isVisible());
    const QModelIndex row = decoderRow();
    QVERIFY(row.isValid());
    // The double click toggles the parent row, so it is sent only when the row is closed; on an
    // open one it would fold the decoder away.
    if (!tree->isExpanded(row.parent())) {
        QVERIFY(pointerClick(centreOf(tree, row.parent()), 1, 2));
    }
    QTRY_VERIFY(tree->isExpanded(row.parent()));
    QCOMPARE(row.data(Qt::DisplayRole).toString(), QStringLiteral("Wall Decoder"));

    QGraphicsView* view = m_page->wallView();
    const QPoint at(300, 200);
    // Taken before the drag, because the scroll position decides which scene point lies under the
    // viewport's (300, 200). The window is expected exactly there.
    const QPointF scenePoint = view->mapToScene(at);
    QVERIFY(pointerDrag(centreOf(tree, row), view->viewport()->mapToGlobal(at)));
    QTRY_VERIFY_WITH_TIMEOUT(m_page->wall()->item(m_decoder), 10000);
    CDecoderItem* item = m_page->wall()->item(m_decoder);
    QCOMPARE(item->itemWidth(), 100.0);
    QCOMPARE(item->itemHeight(), 80.0);
    const DecoderWnd* w = item->window();
    // Edges are inclusive whole numbers: a drop at scene x 300.5 would give left 300 and right
    // 399, which is a width of 100. The height of 80 likewise puts bottom at top + 79.
    QCOMPARE(QList<int>({w->devID, w->left, w->top, w->right, w->bottom}),
             QList<int>({int(m_decoder), int(scenePoint.x()), int(scenePoint.y()), int(scenePoint.x()) + 99,
                         int(scenePoint.y()) + 79}));
    QCOMPARE(w->name, QStringLiteral("Wall Decoder"));
    QCOMPARE(item->color(), CDecoderItem::OnlineColor);
    // The dragged row stays in its tree.
    QVERIFY(decoderRow().isValid());
    // The same decoder again is refused without a word.
    clearToast();
    // Another drop point is used, so an added item would be a second one somewhere else. The fixed
    // wait after it is needed because a refusal leaves no change to poll for.
    QVERIFY(pointerDrag(centreOf(tree, decoderRow()), view->viewport()->mapToGlobal(QPoint(600, 300))));
    QTest::qWait(200);
    QCOMPARE(m_page->wall()->decoderIds(), QList<long>{m_decoder});
    QCOMPARE(m_page->currentScheme()->windows.size(), 1);
}

void TvWallPage::handleResizesAndDragMovesWithinTheWall()
{
    CDecoderItem* item = m_page->wall()->item(m_decoder);
    // The handles show up with the selection, so the item is clicked and its handle awaited before
    // anything is dragged.
    QVERIFY(pointerClick(itemCentre(item)));
    QTRY_VERIFY(item->isSelected());
    QTRY_VERIFY(item->handles()[3]->isVisible());
    screenshot(m_page.get(), QStringLiteral("tvwall_edit_selected"));

    QGraphicsView* view = m_page->wallView();
    // Screen position of a point given in an item's own coordinates. (3, 3) is the middle of a
    // handle, which measures 6 x 6.
    auto globalOf = [view](QGraphicsItem* g, QPointF local) {
        return view->viewport()->mapToGlobal(view->mapFromScene(g->mapToScene(local)));
    };
    const QPointF before = item->pos();
    // The bottom right handle by (50, 40): the item grows to 150 x 120.
    const QPoint handle = globalOf(item->handles()[3], QPointF(3, 3));
    QVERIFY(pointerDrag(handle, handle + QPoint(50, 40), false));
    QTRY_COMPARE(item->itemWidth(), 150.0);
    QCOMPARE(item->itemHeight(), 120.0);
    QCOMPARE(item->pos(), before);
    // Moved by its body.
    const QPoint body = itemCentre(item);
    QVERIFY(pointerDrag(body, body + QPoint(60, 30), false));
    QTRY_COMPARE(item->pos(), before + QPointF(60, 30));
    // This is the record the scheme keeps, not a snapshot: the checks after the next drag read the
    // new position through the same pointer.
    const DecoderWnd* w = item->window();
    QCOMPARE(QList<int>({w->left, w->top, w->right - w->left + 1, w->bottom - w->top + 1}),
             QList<int>({int(before.x()) + 60, int(before.y()) + 30, 150, 120}));
    // Far over the top left: the band stops inside the wall.
    const QPoint corner = view->viewport()->mapToGlobal(QPoint(0, 0));
    const QPoint body2 = itemCentre(item);
    const QPointF sceneCorner = view->mapToScene(QPoint(0, 0));
    // Aims 40 pixels beyond the wall's origin. With the viewport at (200, 100) on the screen and
    // showing scene point (100, 50) in its corner, the target is (200 - 140, 100 - 90) = (60, 10).
    // A negative result is raised to 1 below, so that the pointer stays on the screen.
    const QPoint beyond = corner - QPoint(int(sceneCorner.x()) + 40, int(sceneCorner.y()) + 40);
    QVERIFY(pointerDrag(body2, QPoint(qMax(1, beyond.x()), qMax(1, beyond.y())), false));
    QTRY_VERIFY(!item->band());
    // The band lies 6 inside the item, and it is the band that must stay within the wall. The
    // item's own edge may therefore reach down to -6.
    QVERIFY(w->left + 6 >= 0);
    QVERIFY(w->top + 6 >= 0);
    // Proves that the drag did move the item; the two checks above would also hold if it had
    // stayed where it was.
    QVERIFY(w->left < int(before.x()) + 60);
    // The wall's corner is out of sight: the operator pans by the background.
    const QPoint empty = view->viewport()->mapToGlobal(view->viewport()->rect().center());
    // The viewport's centre is free of items here because the decoder has just gone to the top
    // left. Panning brings it back into sight, which the context menu test needs for its clicks on
    // the item.
    QVERIFY(pointerDrag(empty, empty + QPoint(500, 300), false));
    QTRY_VERIFY(view->viewport()->rect().contains(view->mapFromScene(item->sceneBoundingRect().center())));
    screenshot(m_page.get(), QStringLiteral("tvwall_edit"));
}

void TvWallPage::saveWritesIntegerRectangles()
{
    // Saving also ends edit mode, so the full set of buttons returns and the wall is locked again.
    QTest::mouseClick(m_page->saveButton(), Qt::LeftButton);
    QCOMPARE(visibleButtons(m_page.get()), (QStringList{"New", "Modify", "Delete"}));
    QVERIFY(!m_page->wall()->isEditable());
    const DecoderWnd* w = m_page->wall()->item(m_decoder)->window();
    const QByteArray text = fileBytes(m_page->schemeFilePath());
    QVERIFY2(text.contains(QStringLiteral("<PROGRAM id=\"1\" name=\"New Scheme 1\" used=\"1\">").toUtf8()), text);
    // The expected element is built from the live record, since the position comes from real drags
    // and is not known beforehand. The index checked further down is 2, the id after the one
    // scheme saved so far.
    const QString wnd = QStringLiteral("<WND devID=\"%1\" name=\"Wall Decoder\" left=\"%2\" top=\"%3\" right=\"%4\" "
                                       "bottom=\"%5\"/>")
                            .arg(m_decoder)
                            .arg(w->left)
                            .arg(w->top)
                            .arg(w->right)
                            .arg(w->bottom);
    QVERIFY2(text.contains(wnd.toUtf8()), text);
    QVERIFY(text.contains("<GLOBAL index=\"2\"/>"));
    screenshot(m_page.get(), QStringLiteral("tvwall_view"));
}

void TvWallPage::switchingAfterNewAsksToSave()
{
    // A taken name is refused in the same case; another is taken.
    withNewDialog([](CInputDialog* d) {
        // The suggestion skips names in use: "New Scheme 1" exists, so number 2 is offered.
        QCOMPARE(d->textField()->text(), QStringLiteral("New Scheme 2"));
        d->textField()->selectAll();
        QTest::keyClicks(d->textField(), QStringLiteral("New Scheme 1"));
        QString asked;
        answerNextBox(QStringLiteral("OK"), &asked);
        QTest::keyClick(d->textField(), Qt::Key_Return);
        QCOMPARE(asked, QStringLiteral("Scheme name has existing"));
        d->textField()->selectAll();
        QTest::keyClicks(d->textField(), QStringLiteral("Hall"));
        QTest::keyClick(d->textField(), Qt::Key_Return);
    });
    QCOMPARE(m_page->schemeCombo()->currentText(), QStringLiteral("Hall"));
    QVERIFY(m_page->wall()->decoderIds().isEmpty());
    // Kept to show that Cancel lets the switch go ahead without writing a byte.
    const QByteArray saved = fileBytes(m_page->schemeFilePath());
    QString asked;
    answerNextBox(QStringLiteral("Cancel"), &asked);
    selectScheme(QStringLiteral("New Scheme 1"));
    QTRY_COMPARE(asked, QStringLiteral("Current Scheme has not been saved, do you want to save it or not?"));
    QCOMPARE(fileBytes(m_page->schemeFilePath()), saved);
    QCOMPARE(visibleButtons(m_page.get()), (QStringList{"New", "Modify", "Delete"}));
    QCOMPARE(m_page->wall()->decoderIds(), QList<long>{m_decoder});

    withNewDialog([](CInputDialog* d) {
        QCOMPARE(d->textField()->text(), QStringLiteral("New Scheme 2"));
        QTest::keyClick(d->textField(), Qt::Key_Return);
    });
    // Still holds the question from the first switch; without clearing it the poll below would
    // succeed before a new box had come up.
    asked.clear();
    answerNextBox(QStringLiteral("OK"), &asked);
    selectScheme(QStringLiteral("New Scheme 1"));
    QTRY_VERIFY(!asked.isEmpty());
    const QByteArray written = fileBytes(m_page->schemeFilePath());
    // Cancel only skipped the writing: Hall stayed in memory, so the save made for "New Scheme 2"
    // writes it as well. The file now holds three schemes.
    QVERIFY(written.contains("name=\"Hall\""));
    QVERIFY(written.contains("name=\"New Scheme 2\""));
    QCOMPARE(visibleButtons(m_page.get()), (QStringList{"New", "Modify", "Delete"}));
    QVERIFY(!m_page->wall()->isEditable());
}

void TvWallPage::reopenedPageSelectsTheSameScheme()
{
    // Modify and save with the first scheme selected.
    QTest::mouseClick(m_page->modifyButton(), Qt::LeftButton);
    QCOMPARE(visibleButtons(m_page.get()), QStringList{QStringLiteral("save")});
    QTest::mouseClick(m_page->saveButton(), Qt::LeftButton);
    const DecoderWnd* w = m_page->wall()->item(m_decoder)->window();
    // A second page beside the first. Its three schemes and its selection have to come from the
    // file, because nothing is handed over from m_page.
    CDecCofingPanel again;
    QCOMPARE(again.schemeCombo()->count(), 3);
    QCOMPARE(again.schemeCombo()->currentText(), QStringLiteral("New Scheme 1"));
    CDecoderItem* item = again.wall()->item(m_decoder);
    QVERIFY(item);
    QCOMPARE(item->pos(), QPointF(w->left, w->top));
    QCOMPARE(item->itemWidth(), double(w->right - w->left + 1));
}

void TvWallPage::decoderOfflineAndBackTurnsGreyThenBlue()
{
    CDecoderItem* item = m_page->wall()->item(m_decoder);
    QVERIFY(item);
    QCOMPARE(item->color(), CDecoderItem::OnlineColor);
    QVERIFY(devsim::Simulator::instance().setOnline(m_decSim, false));
    // The client has to notice the lost connection by itself, so up to 60 seconds are allowed for
    // the colour to change.
    QTRY_COMPARE_WITH_TIMEOUT(item->color(), CDecoderItem::OfflineColor, 60000);
    screenshot(m_page.get(), QStringLiteral("tvwall_offline"));
    // Shown again while offline: the wall takes the login state, not "online".
    selectScheme(QStringLiteral("Hall"));
    selectScheme(QStringLiteral("New Scheme 1"));
    // Hall has no decoder, so the wall was emptied in between and the old pointer must not be used
    // any more. The colour is compared at once, without polling: it has to be right as soon as the
    // scheme is loaded.
    item = m_page->wall()->item(m_decoder);
    QCOMPARE(item->color(), CDecoderItem::OfflineColor);
    QVERIFY(devsim::Simulator::instance().setOnline(m_decSim, true));
    QTRY_COMPARE_WITH_TIMEOUT(item->color(), CDecoderItem::OnlineColor, 60000);
    QVERIFY(waitLoggedIn(m_decoder, true));
}

void TvWallPage::contextMenus()
{
    CMyFilterTreeView* tree = m_page->decoderTree();
    QStringList texts;
    // Prepared before the right click, and the popup is closed from within the callback so that
    // nothing is chosen.
    whenPopup([&texts](QWidget* popup) {
        texts = actionTexts(popup);
        popup->close();
    });
    QTRY_VERIFY(decoderRow().isValid());
    QVERIFY(pointerClick(centreOf(tree, decoderRow()), 3));
    QTRY_COMPARE(texts, QStringList{QStringLiteral("Preview")});

    CDecoderItem* item = m_page->wall()->item(m_decoder);
    texts.clear();
    whenPopup([&texts](QWidget* popup) {
        texts = actionTexts(popup);
        screenshot(popup, QStringLiteral("tvwall_menu_view"));
        popup->close();
    });
    QVERIFY(pointerClick(itemCentre(item), 3));
    QTRY_COMPARE(texts, QStringList{QStringLiteral("Preview")});

    // In view mode the item's menu offers Preview alone; Delete is added once the wall is
    // editable.
    QTest::mouseClick(m_page->modifyButton(), Qt::LeftButton);
    texts.clear();
    bool chosen = false;
    whenPopup([&texts, &chosen](QWidget* popup) {
        texts = actionTexts(popup);
        chosen = pointerChoose(popup, QStringLiteral("Delete"));
    });
    QVERIFY(pointerClick(itemCentre(item), 3));
    QTRY_COMPARE(texts, (QStringList{"Preview", "Delete"}));
    QVERIFY(chosen);
    // Choosing Delete takes the decoder off the wall and out of the scheme in memory together. The
    // file follows with the save below.
    QTRY_VERIFY(m_page->wall()->decoderIds().isEmpty());
    QVERIFY(m_page->currentScheme()->windows.isEmpty());
    // Nothing is written until save.
    QVERIFY(fileBytes(m_page->schemeFilePath()).contains("name=\"Wall Decoder\""));
    QTest::mouseClick(m_page->saveButton(), Qt::LeftButton);
    QVERIFY(!fileBytes(m_page->schemeFilePath()).contains("name=\"Wall Decoder\""));
}

void TvWallPage::deleteSelectsANeighbour()
{
    selectScheme(QStringLiteral("Hall"));
    QCOMPARE(visibleButtons(m_page.get()), (QStringList{"New", "Modify", "Delete"}));
    // Unlike removing a decoder, deleting a scheme reaches the file at once: no save is pressed
    // before the file is read.
    QTest::mouseClick(m_page->deleteButton(), Qt::LeftButton);
    QCOMPARE(m_page->schemeCombo()->count(), 2);
    QVERIFY(m_page->schemeCombo()->findText(QStringLiteral("Hall")) < 0);
    QVERIFY(m_page->currentScheme());
    // Either neighbour may become current; what matters is that the page and the combo box agree
    // on which one.
    QCOMPARE(m_page->currentScheme()->name, m_page->schemeCombo()->currentText());
    QVERIFY(!fileBytes(m_page->schemeFilePath()).contains("name=\"Hall\""));
    // The last two go: only New stays.
    QTest::mouseClick(m_page->deleteButton(), Qt::LeftButton);
    QTest::mouseClick(m_page->deleteButton(), Qt::LeftButton);
    QCOMPARE(m_page->schemeCombo()->count(), 0);
    QVERIFY(!m_page->currentScheme());
    QVERIFY(!m_page->wall()->currentScheme());
    QCOMPARE(visibleButtons(m_page.get()), QStringList{QStringLiteral("New")});
    QVERIFY(!fileBytes(m_page->schemeFilePath()).contains("<PROGRAM"));
}

// A decoder's name on the wall at the size a dropped decoder gets: drawn
// inside its box (no text pixels beside it), whatever its length.
void TvWallPage::decoderNamesStayInsideTheirBoxes_data()
{
    // The rows mix names that can wrap at spaces with a serial that offers no break, as those
    // overflow a box in different ways.
    QTest::addColumn<QString>("name");
    QTest::newRow("short") << QStringLiteral("Wall Decoder");
    QTest::newRow("serial") << QStringLiteral("SIMDEC044000001");
    QTest::newRow("words") << QStringLiteral("Decoder of the north entrance hall");
    QTest::newRow("serial and words") << QStringLiteral("SIMDEC044000001 entrance hall upstairs west");
}

void TvWallPage::decoderNamesStayInsideTheirBoxes()
{
    QFETCH(QString, name);
    DecoderPreProgram scheme;
    scheme.name = QStringLiteral("Names");
    auto* w = new DecoderWnd;
    w->devID = int(m_decoder);
    // In the middle of what the view shows.
    const QPointF middle = m_page->wallView()->mapToScene(m_page->wallView()->viewport()->rect().center());
    // With the middle at (500, 300) the window becomes left 450, top 260, right 549, bottom 339:
    // 100 x 80 with inclusive edges.
    w->left = int(middle.x()) - 50;
    w->top = int(middle.y()) - 40;
    w->right = w->left + 100 - 1;
    w->bottom = w->top + 80 - 1;
    w->name = name;
    scheme.windows.append(w);
    m_page->wall()->loadScheme(&scheme);
    CDecoderItem* item = m_page->wall()->item(m_decoder);
    QVERIFY(item);
    QGraphicsView* view = m_page->wallView();
    // The picture is taken from the screen, not from the widget, so the paint is forced now and
    // then given time to arrive there.
    view->viewport()->repaint();
    kessa_test::settle(100);
    // The box as the view shows it, and the screen around it.
    // The box is drawn inside the item's resize handles, with a white line.
    const double s = item->handleSize();
    // With a margin of 6 an item of 100 x 80 has a visible box of 88 x 68. The rectangle ends in
    // screen coordinates because the grab below uses them.
    const QRect box = view->mapFromScene(item->mapToScene(QRectF(s, s, item->itemWidth() - 2 * s, item->itemHeight() - 2 * s)))
                          .boundingRect()
                          .translated(view->viewport()->mapToGlobal(QPoint(0, 0)));
    // The strip is widest at the sides, where a name drawn on one line would spill out.
    const QRect around = box.adjusted(-80, -20, 80, 20);
    const QImage seen = QGuiApplication::primaryScreen()
                            ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                            .toImage();
    kessa_test::screenshotArea(around, QStringLiteral("tvwall_name_%1").arg(QLatin1String(QTest::currentDataTag())).replace(' ', '_'));
    // The white outline must count neither as text inside nor as text beside. The box starts at x
    // 80 in the image, so inside starts at 83 and the tolerated outline at 78; pixels between the
    // two are ignored.
    const QRect inside = box.translated(-around.topLeft()).adjusted(3, 3, -3, -3);
    const QRect outline = box.translated(-around.topLeft()).adjusted(-2, -2, 2, 2);
    int within = 0, beside = 0;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x) {
            const QColor c = seen.pixelColor(x, y);
            if (c.red() < 170 || c.green() < 170 || c.blue() < 170)
                continue;   // not the name's white
            if (inside.contains(x, y))
                ++within;
            else if (!outline.contains(x, y))
                ++beside;
        }
    // The scheme is a local variable, so the wall has to let go of it before it ends. This stands
    // ahead of the two checks because a failing check returns at once.
    m_page->wall()->forgetScheme();
    // Without a minimum, a name that was not drawn at all would pass the check for pixels beside
    // the box.
    QVERIFY2(within >= 30, qPrintable(QStringLiteral("%1 pixels of the name inside the box").arg(within)));
    QCOMPARE(beside, 0);
}

TVWALL_TEST_MAIN(TvWallPage)
#include "test_tvwall_page.moc"
