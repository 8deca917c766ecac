// Tables of the live view's pane grid, run on the offscreen platform.
#include "CDisplayWidget.h"
#include "CMonitorWidget.h"
#include "CToolButtonPainter.h"
#include "CVideoWindow.h"
#include "CVideoWnd.h"
#include "QSubWidget.h"

#include <QApplication>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

// Checks the pane grid's arithmetic and its widget behaviour without a device or a stream. QtTest
// runs the private slots, and a slot ending in _data fills the rows that the slot of the same name
// fetches one by one. The table tests compare results of static functions for split cells, picture
// fitting and digital zoom. The container tests build a CVideoWnd of their own, set it up with
// init, choose a split with SetShowWndNum and then watch signals, indexes and visibility. The
// class has no fields, so no test depends on values another one left in it.
class LiveTablesTest : public QObject
{
    Q_OBJECT

private slots:
    void layouts_data();
    void layouts();
    void squareGridsFollowTheRootRule();
    void fitting_data();
    void fitting();
    void zoom_data();
    void zoom();
    void containerCreatesAndLimits();
    void panesMadeAheadStayHiddenUntilShown();
    void nativeWindowsFollowAMovedPane();
    void containerActivation();
    void activeNextWraps();
    void singlePaneToggle();
    void regionThresholds_data();
    void regionThresholds();
    void aspectChoices();
    void paneButtonsActivateFirst();
    void toolButtonPainterStates();
};

using Cells = QVector<SplitCell>;
// QVector of a declared metatype is a metatype itself, so this one declaration lets the Cells
// column be added and fetched. It has to stand before the first addColumn<Cells>.
Q_DECLARE_METATYPE(SplitCell)

static Cells rowRun(int row, int firstColumn, int count)
{
    // Gives count cells of one by one, side by side in a single row: rowRun(3, 0, 4) yields
    // columns 0 to 3 of row 3. The tables append such runs to the large cells of a split.
    Cells cells;
    for (int i = 0; i < count; ++i)
        cells.push_back({row, firstColumn + i, 1, 1});
    return cells;
}

// A cell reads row, column, row span, column span. The vectors are compared element by element, so
// the order counts as well as the places: the large cell comes first even where small ones lie
// above it, as in the splits of 5 and 13.
void LiveTablesTest::layouts_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<Cells>("cells");
    QTest::newRow("1") << 1 << Cells{{0, 0, 1, 1}};
    QTest::newRow("2 one column") << 2 << Cells{{0, 0, 1, 1}, {1, 0, 1, 1}};
    QTest::newRow("3 one column") << 3 << Cells{{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}};
    QTest::newRow("4") << 4 << Cells{{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}};
    // Pane 0 is the wide one in row 1, spanning all four columns; panes 1 to 4 sit above it in row
    // 0.
    QTest::newRow("5") << 5 << (Cells{{1, 0, 1, 4}} + rowRun(0, 0, 4));
    QTest::newRow("6") << 6 << (Cells{{0, 0, 2, 2}, {0, 2, 1, 1}, {1, 2, 1, 1}} + rowRun(2, 0, 3));
    QTest::newRow("7 two columns, last cell empty")
        << 7 << Cells{{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {2, 0, 1, 1}, {2, 1, 1, 1}, {3, 0, 1, 1}};
    QTest::newRow("8") << 8 << (Cells{{0, 0, 3, 3}, {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}} + rowRun(3, 0, 4));
    QTest::newRow("9") << 9 << (rowRun(0, 0, 3) + rowRun(1, 0, 3) + rowRun(2, 0, 3));
    QTest::newRow("12 three columns") << 12 << (rowRun(0, 0, 3) + rowRun(1, 0, 3) + rowRun(2, 0, 3) + rowRun(3, 0, 3));
    // The two by two cell fills the middle of a four by four grid, and the twelve cells around it
    // follow row by row: 1 + 4 + 4 + 4 = 13.
    QTest::newRow("13") << 13
                        << (Cells{{1, 1, 2, 2}} + rowRun(0, 0, 4)
                            + Cells{{1, 0, 1, 1}, {1, 3, 1, 1}, {2, 0, 1, 1}, {2, 3, 1, 1}} + rowRun(3, 0, 4));
    QTest::newRow("16") << 16 << (rowRun(0, 0, 4) + rowRun(1, 0, 4) + rowRun(2, 0, 4) + rowRun(3, 0, 4));
    // Two cells of three by three share the upper half of a six by six grid and the lower three
    // rows hold 18 small ones, so 2 + 18 = 20.
    QTest::newRow("20") << 20
                        << (Cells{{0, 0, 3, 3}, {0, 3, 3, 3}} + rowRun(3, 0, 6) + rowRun(4, 0, 6) + rowRun(5, 0, 6));
}

void LiveTablesTest::layouts()
{
    QFETCH(int, n);
    QFETCH(Cells, cells);
    QCOMPARE(CVideoWindow::splitCells(n), cells);
}

void LiveTablesTest::squareGridsFollowTheRootRule()
{
    // Square counts fill row by row. With side 5, cell 13 must be at row 13 / 5 = 2 and column 13
    // % 5 = 3.
    for (int side : {5, 6, 8}) {
        const Cells cells = CVideoWindow::splitCells(side * side);
        QCOMPARE(cells.size(), side * side);
        for (int j = 0; j < cells.size(); ++j)
            QCOMPARE(cells[j], (SplitCell{j / side, j % side, 1, 1}));
    }
    QVERIFY(CVideoWindow::splitCells(0).isEmpty());
}

// The third argument of fitRect is a bar height of 20, taken off the top before fitting. 400 x 320
// leaves 400 x 300: at 16:9 the picture is 225 high, and half of the spare 75, rounded down to 37,
// puts its top at 20 + 37 = 57. 400 x 220 leaves 200 in height: at 4:3 the width is 266 and the
// left edge (400 - 266) / 2 = 67.
void LiveTablesTest::fitting_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("frame");
    QTest::newRow("16:9 letterboxed") << 400 << 320 << true << 16.0 / 9 << QRect(0, 57, 400, 225);
    QTest::newRow("4:3 pillarboxed") << 400 << 220 << true << 4.0 / 3 << QRect(67, 20, 266, 200);
    QTest::newRow("keep off ignores ratio") << 400 << 320 << false << 16.0 / 9 << QRect(0, 20, 400, 300);
    QTest::newRow("ratio 0 fills") << 400 << 320 << true << 0.0 << QRect(0, 20, 400, 300);
    QTest::newRow("exact fit") << 400 << 320 << true << 4.0 / 3 << QRect(0, 20, 400, 300);
}

void LiveTablesTest::fitting()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(bool, keep);
    QFETCH(double, ratio);
    QFETCH(QRect, frame);
    QCOMPARE(QSubWidget::fitRect(w, h, 20, keep, ratio), frame);
}

// QRect built from two points counts both corners in, so the width is right - left + 1. ltrb(1024,
// 2048, 5120, 6144) is therefore 4097 wide, and ltrb(0, 0, -1, -1) has width and height 0, which
// is Qt's null rectangle.
static QRect ltrb(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); }

// Regions are measured on a scale of 0 to 8192 in both directions, whatever the frame's size. In
// the first row x 100 of 800 becomes 100 * 8192 / 800 = 1024 and y 100 of 400 becomes 2048.
void LiveTablesTest::zoom_data()
{
    QTest::addColumn<QRect>("current");
    QTest::addColumn<QPoint>("p1");
    QTest::addColumn<QPoint>("p2");
    QTest::addColumn<QRect>("region");
    const QRect none = ltrb(0, 0, -1, -1);
    // Frame 800 x 400 throughout.
    QTest::newRow("first drag maps onto the frame") << none << QPoint(100, 100) << QPoint(500, 300)
                                                    << ltrb(1024, 2048, 5120, 6144);
    QTest::newRow("reversed corners") << none << QPoint(500, 300) << QPoint(100, 100) << ltrb(1024, 2048, 5120, 6144);
    QTest::newRow("same x gives the whole frame") << none << QPoint(100, 100) << QPoint(100, 300)
                                                  << ltrb(0, 0, 8192, 8192);
    QTest::newRow("same y gives the whole frame") << none << QPoint(100, 100) << QPoint(500, 100)
                                                  << ltrb(0, 0, 8192, 8192);
    // A drag inside a zoomed picture is scaled to the current region, not to the whole scale.
    // Pixels 0 to 399 count as 400, and 400 * 4097 / 800 is 2048 in whole numbers, so the right
    // edge is 1024 + 2048 = 3072; the bottom is 2048 + 2048 = 4096.
    QTest::newRow("second drag refines") << ltrb(1024, 2048, 5120, 6144) << QPoint(0, 0) << QPoint(399, 199)
                                         << ltrb(1024, 2048, 1024 + 400 * 4097 / 800, 2048 + 200 * 4097 / 400);
}

void LiveTablesTest::zoom()
{
    QFETCH(QRect, current);
    QFETCH(QPoint, p1);
    QFETCH(QPoint, p2);
    QFETCH(QRect, region);
    QCOMPARE(CDisplayWidget::zoomRegion(current, p1, p2, 800, 400), region);
    // A frame without size zooms nothing.
    QVERIFY(CDisplayWidget::zoomRegion(current, p1, p2, 0, 400).isNull());
    QVERIFY(CDisplayWidget::zoomRegion(current, p1, p2, 800, -1).isNull());
}

// Panes come into being on demand: one after init, 64 once that many are shown, and still 64 after
// going back to 4. Handles must be distinct and non-null because the container finds a pane's
// index from its handle.
void LiveTablesTest::containerCreatesAndLimits()
{
    CVideoWnd wnd(nullptr);
    wnd.init(0, 64, 6);
    QCOMPARE(wnd.createdCount(), 1);
    wnd.SetShowWndNum(64);
    QCOMPARE(wnd.createdCount(), 64);
    QSet<void*> handles;
    for (int i = 0; i < 64; ++i) {
        QCOMPARE(wnd.paneAt(i)->paneIndex(), i);
        QCOMPARE(wnd.getWndIndex(wnd.getWndHandle(i)), i);
        handles.insert(wnd.getWndHandle(i));
    }
    QCOMPARE(handles.size(), 64);
    QVERIFY(!handles.contains(nullptr));
    wnd.SetShowWndNum(4);
    QCOMPARE(wnd.createdCount(), 64);
    QCOMPARE(wnd.page()->shownCount(), 4);
    // Counts outside the range given to init are ignored, not clamped: after 65 and -1 the page
    // still shows 4.
    wnd.SetShowWndNum(65);
    wnd.SetShowWndNum(-1);
    QCOMPARE(wnd.page()->shownCount(), 4);
    QCOMPARE(wnd.getWndHandle(64), nullptr);
    QCOMPARE(wnd.getWndIndex(nullptr), -1);
    QVERIFY(qobject_cast<CMonitorWidget*>(wnd.paneAt(0)));
}

// A pane is drawn in its page's window; only its picture frame is a window
// of its own, and it must follow the pane when a layout moves it without
// resizing it (Qt moves a native window only with its own geometry): the
// player draws where the window is. The bar above the frame is drawn in the
// page's window with the pane (no window of its own, which Qt would make
// for every sibling of the frame), and shows there.
void LiveTablesTest::nativeWindowsFollowAMovedPane()
{
    CVideoWnd wnd(nullptr);
    wnd.init(0, 64, 6);
    wnd.resize(800, 600);
    wnd.SetShowWndNum(4);
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    CVideoWidget* pane = wnd.paneAt(3);
    wnd.setWndStatus(pane->wndHandle(), 1);
    QSubWidget* surface = pane->subWidget();
    QWidget* frame = surface->videoFrame();
    QWidget* bar = surface->bar();
    QTRY_VERIFY(frame->isVisible() && bar->isVisible());
    // internalWinId only reports an existing native window. winId would create one when asked, and
    // so spoil the very thing checked here.
    QVERIFY(!pane->internalWinId());
    QVERIFY(!surface->internalWinId());
    QVERIFY(!bar->internalWinId());
    QVERIFY(frame->geometry().top() > bar->geometry().bottom());
    // A native child window's geometry is relative to its nearest native ancestor, not to its
    // direct parent widget, so the expected position is mapped to nativeParentWidget.
    auto placedRight = [](QWidget* native) {
        return native->internalWinId() && native->windowHandle()
            && native->windowHandle()->geometry()
            == QRect(native->mapTo(native->nativeParentWidget(), QPoint()), native->size());
    };
    // the bar's own colour where the screen shows it (its title is empty)
    auto barShown = [&wnd, bar] {
        // The pixels are taken from the screen because rendering the bar itself would paint it
        // even if a native window covered it.
        const QRect r(bar->mapTo(&wnd, QPoint()), bar->size());
        const QImage shot = wnd.screen()->grabWindow(wnd.winId(), r.x(), r.y(), r.width(), r.height()).toImage();
        return !shot.isNull() && shot.pixelColor(shot.width() / 2, shot.height() / 2)
            == bar->palette().color(QPalette::Window);
    };
    QVERIFY(placedRight(frame));
    QTRY_VERIFY(barShown());
    const QSize size = pane->size();
    // The moves add up, ending at (-2, 5) from the start. The size is checked after each one,
    // since a resize would reposition the frame by another path and hide a missed move.
    for (const QPoint& by : {QPoint(0, 7), QPoint(-5, 0), QPoint(3, -2)}) {
        pane->move(pane->pos() + by);
        QCOMPARE(pane->size(), size);
        QCoreApplication::processEvents();
        QVERIFY2(placedRight(frame), qPrintable(QStringLiteral("frame after %1,%2").arg(by.x()).arg(by.y())));
        QTRY_VERIFY2(barShown(), qPrintable(QStringLiteral("bar after %1,%2").arg(by.x()).arg(by.y())));
    }
}

// The panes a page makes while idle wait hidden, out of service, until a
// split shows them: the page's own hide and show (each layout pass) must not
// bring them up over the panes in service.
void LiveTablesTest::panesMadeAheadStayHiddenUntilShown()
{
    CVideoWnd wnd(nullptr);
    wnd.init(0, 64, 6);
    wnd.resize(800, 600);
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    wnd.buildAheadWhenIdle();
    QTRY_COMPARE_WITH_TIMEOUT(wnd.madeCount(), 64, 20000);
    // madeCount includes the waiting panes, while createdCount and paneAt know only those in
    // service. That is why paneAt(1) is still null with 64 panes made.
    QCOMPARE(wnd.createdCount(), 1);
    QCOMPARE(wnd.paneAt(1), nullptr);
    wnd.SetShowWndNum(4);
    QCOMPARE(wnd.createdCount(), 4);
    QCOMPARE(wnd.madeCount(), 64);
    const QList<CVideoWidget*> all = wnd.page()->findChildren<CVideoWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(all.size(), 64);
    for (CVideoWidget* pane : all)
        QCOMPARE(pane->isVisible(), pane->paneIndex() < 4);
    // In service in the order they were made, each with a frame of its own.
    wnd.SetShowWndNum(64);
    QSet<void*> handles;
    for (int i = 0; i < 64; ++i) {
        CVideoWidget* pane = wnd.paneAt(i);
        QVERIFY(pane);
        QCOMPARE(pane->paneIndex(), i);
        QVERIFY(pane->isVisible());
        handles.insert(wnd.getWndHandle(i));
    }
    QCOMPARE(handles.size(), 64);
    QVERIFY(!handles.contains(nullptr));
    // The pane keeps reporting to its container from the page it lives on.
    QSignalSpy active(&wnd, &CVideoWnd::activeWnd);
    // Pane 40 was made ahead and put in service later; its activation must be reported once, like
    // that of any other pane.
    wnd.slot_setActiveWnd(wnd.getWndHandle(40));
    QCOMPARE(active.count(), 1);
    QSignalSpy buttons(&wnd, &CVideoWnd::wndBtnClicked);
    wnd.paneAt(50)->emitSetBtnCheck(Btn_Record, true);
    auto* monitor = qobject_cast<CMonitorWidget*>(wnd.paneAt(50));
    QVERIFY(monitor);
    // Stopping from pane 50 reports one button click with that pane's handle, and also makes 50
    // the active pane in place of 40.
    monitor->slot_onStopClick();
    QCOMPARE(buttons.count(), 1);
    QCOMPARE(buttons.at(0).at(0).value<void*>(), wnd.getWndHandle(50));
    QCOMPARE(wnd.getActiveWndIndex(), 50);
}

// SetActiveWnd changes the active pane without emitting activeWnd, whereas slot_setActiveWnd does
// emit it. Both emit soundWndChanged on a real change, and neither emits anything when the pane is
// already active.
void LiveTablesTest::containerActivation()
{
    CVideoWnd wnd(nullptr);
    wnd.init(0, 64, 6);
    wnd.SetShowWndNum(4);
    QSignalSpy active(&wnd, &CVideoWnd::activeWnd);
    QSignalSpy sound(&wnd, &CVideoWnd::soundWndChanged);
    wnd.SetActiveWnd(2);
    QCOMPARE(active.count(), 0);
    QCOMPARE(sound.count(), 1);
    QCOMPARE(wnd.getActiveWndIndex(), 2);
    wnd.SetActiveWnd(2);
    wnd.slot_setActiveWnd(wnd.getWndHandle(2));
    QCOMPARE(sound.count(), 1);
    wnd.slot_setActiveWnd(wnd.getWndHandle(1));
    QCOMPARE(active.count(), 1);
    QCOMPARE(active.at(0).at(0).toInt(), 1);
    QCOMPARE(sound.count(), 2);
    // The signal carries the handle of the pane that was active before, here 2, not that of the
    // new pane 1.
    QCOMPARE(sound.at(1).at(0).value<void*>(), wnd.getWndHandle(2));
    QVERIFY(wnd.paneAt(1)->isActive());
    QVERIFY(!wnd.paneAt(2)->isActive());
}

void LiveTablesTest::activeNextWraps()
{
    CVideoWnd wnd(nullptr);
    wnd.init(0, 64, 6);
    // Showing 16 first leaves panes 4 to 15 created but hidden, so pane 10 can be made active
    // below.
    wnd.SetShowWndNum(16);
    wnd.SetShowWndNum(4);
    wnd.SetActiveWnd(3);
    wnd.ActiveNext();
    QCOMPARE(wnd.getActiveWndIndex(), 0);
    wnd.SetActiveWnd(10);
    QSignalSpy active(&wnd, &CVideoWnd::activeWnd);
    // The wrap follows the 4 panes shown, not the 16 created: from hidden pane 10 the next is 0
    // and not 11.
    wnd.ActiveNext();
    QCOMPARE(wnd.getActiveWndIndex(), 0);
    QCOMPARE(active.count(), 1);
}

void LiveTablesTest::singlePaneToggle()
{
    CVideoWnd wnd(nullptr);
    wnd.init(0, 64, 6);
    wnd.resize(800, 600);
    wnd.show();
    wnd.SetShowWndNum(4);
    CVideoWindow* page = wnd.page();
    // Adding a pane the page already holds is refused with -1 and leaves the count at 4.
    QCOMPARE(page->addPane(wnd.paneAt(0)), -1);
    QCOMPARE(page->paneCount(), 4);
    page->changeShowMode(wnd.getWndHandle(2));
    // Mode 2 means one pane of several is zoomed, 0 the ordinary split and 1 a split of a single
    // pane. In mode 1 there is nothing to toggle, so changeShowMode leaves it alone.
    QCOMPARE(page->showMode(), 2);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(wnd.paneAt(i)->isVisible(), i == 2);
    // The same count again keeps the zoom; the next layout pass shows all.
    page->SetShowWndNum(4);
    QCOMPARE(page->showMode(), 2);
    page->changeShowMode(wnd.getWndHandle(2));
    QCOMPARE(page->showMode(), 0);
    for (int i = 0; i < 4; ++i)
        QVERIFY(wnd.paneAt(i)->isVisible());
    wnd.SetShowWndNum(1);
    QCOMPARE(page->showMode(), 1);
    page->changeShowMode(wnd.getWndHandle(0));
    QCOMPARE(page->showMode(), 1);
    // Asking for more panes than the page holds lays out what it has.
    CVideoWindow lonely(nullptr);
    // Declared after lonely so that they are destroyed before it. A parent widget deletes the
    // children it still has, which must not happen to objects on the stack.
    QWidget a, b;
    lonely.addPane(&a);
    lonely.addPane(&b);
    lonely.SetShowWndNum(9);
    QCOMPARE(lonely.shownCount(), 2);
}

// The area does not decide: 5 x 1 is reported, though it covers less than 4 x 4, which is not.
void LiveTablesTest::regionThresholds_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("reported");
    QTest::newRow("5 x 1 is reported") << QPoint(100, 100) << QPoint(105, 101) << true;
    QTest::newRow("4 x 4 is not") << QPoint(100, 100) << QPoint(104, 104) << false;
    QTest::newRow("a plain drag") << QPoint(50, 60) << QPoint(200, 180) << true;
}

void LiveTablesTest::regionThresholds()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, reported);
    QSubWidget surface(nullptr, 0);
    surface.resize(400, 320);
    surface.show();
    surface.setMouseMode(2);
    QSignalSpy region(&surface, &QSubWidget::sig_selectRegion);
    QSignalSpy band(&surface, &QSubWidget::sig_RectanglePoint);
    QTest::mousePress(&surface, Qt::LeftButton, {}, from);
    // Built by hand so that the event carries the left button as held during the move.
    QMouseEvent move(QEvent::MouseMove, to, surface.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&surface, &move);
    QTest::mouseRelease(&surface, Qt::LeftButton, {}, to);
    QCOMPARE(region.count(), reported ? 1 : 0);
    if (reported) {
        const QPoint offset(0, 20);  // the frame starts below the bar
        // Points are reported relative to the picture frame, along with its size. A drag from (50,
        // 60) arrives as (50, 40), and the 400 x 320 surface gives a frame of 400 x 300.
        QCOMPARE(region.at(0).at(1).toPoint(), from - offset);
        QCOMPARE(region.at(0).at(2).toPoint(), to - offset);
        QCOMPARE(region.at(0).at(3).toInt(), 400);
        QCOMPARE(region.at(0).at(4).toInt(), 300);
        QVERIFY(!band.isEmpty());
    }
    // A click without a drag reports nothing at all.
    region.clear();
    band.clear();
    QTest::mouseClick(&surface, Qt::LeftButton, {}, from);
    QCOMPARE(region.count(), 0);
    QCOMPARE(band.count(), 0);
}

void LiveTablesTest::aspectChoices()
{
    CVideoWnd wnd(nullptr);
    wnd.init(0, 64, 6);
    wnd.setKeepProportion(true);
    CVideoWidget* pane = wnd.paneAt(0);
    QSubWidget* surface = pane->subWidget();
    wnd.slot_OnChangeProtortion(pane->wndHandle(), 3);
    QCOMPARE(surface->ratioInUse(), 16.0 / 9.0);
    // The stream's size is remembered but does not override a fixed choice; it takes effect with
    // choice 1 below, as 704 / 576.
    wnd.onRealResolutionChanged(0, 704, 576);
    QCOMPARE(surface->ratioInUse(), 16.0 / 9.0);
    wnd.slot_OnChangeProtortion(pane->wndHandle(), 1);
    QCOMPARE(surface->ratioInUse(), 704.0 / 576.0);
    // A resolution with a zero height must not replace the last good ratio or lead to a division
    // by zero.
    wnd.onRealResolutionChanged(0, 640, 0);
    QCOMPARE(surface->realRatio(), 704.0 / 576.0);
    wnd.slot_OnChangeProtortion(pane->wndHandle(), 2);
    QCOMPARE(surface->ratioInUse(), 4.0 / 3.0);
    surface->setUseRealRatio(false);
    QCOMPARE(surface->ratioInUse(), 4.0 / 3.0);
    wnd.slot_OnChangeProtortion(pane->wndHandle(), 0);
    // Ratio 0 is the value with which fitRect fills the whole area.
    QCOMPARE(surface->ratioInUse(), 0.0);
    wnd.slot_OnChangeProtortion(pane->wndHandle(), 7);
    QCOMPARE(surface->ratioInUse(), 0.0);
}

void LiveTablesTest::paneButtonsActivateFirst()
{
    CVideoWnd wnd(nullptr);
    wnd.init(0, 64, 6);
    wnd.SetShowWndNum(4);
    wnd.SetActiveWnd(0);
    // One shared list records both signals, because two separate spies would give counts but not
    // which signal came first.
    QList<QString> order;
    connect(&wnd, &CVideoWnd::activeWnd, this, [&order](int i) { order << QStringLiteral("active %1").arg(i); });
    connect(&wnd, &CVideoWnd::wndBtnClicked, this, [&order, &wnd](void* h, Btn_Type_EX b) {
        order << QStringLiteral("button %1 %2").arg(wnd.getWndIndex(h)).arg(int(b));
    });
    auto* pane = static_cast<CMonitorWidget*>(wnd.paneAt(3));
    pane->captureButton()->click();
    pane->audioButton()->click();
    // Only the first click on pane 3 has to activate it. The second finds it active already and
    // reports the button alone.
    QCOMPARE(order, (QList<QString>{"active 3", "button 3 2", "button 3 3"}));
    QVERIFY(pane->isAudioOn());
    pane->slot_setBtnCheck(Btn_Capture, true);
    pane->recordButton()->setChecked(true);
    // A reset clears the audio button but keeps the record button checked.
    pane->emitResetWnd();
    QVERIFY(!pane->audioButton()->isChecked());
    QVERIFY(pane->recordButton()->isChecked());
}

void LiveTablesTest::toolButtonPainterStates()
{
    QToolButton button;
    button.setCheckable(true);
    button.setChecked(true);
    QStyleOptionToolButton option;
    CToolButtonPainter::buildOption(&button, &option);
    QVERIFY(option.state & QStyle::State_On);
    QVERIFY(option.state & QStyle::State_Selected);
    button.setChecked(false);
    // A fresh option keeps flags set for the checked button from being mistaken for those of the
    // unchecked one.
    QStyleOptionToolButton plain;
    CToolButtonPainter::buildOption(&button, &plain);
    QVERIFY(plain.state & QStyle::State_Raised);
    QVERIFY(plain.state & QStyle::State_Sunken);
    QVERIFY(!(plain.state & QStyle::State_On));
    QCOMPARE(CToolButtonPainter::Instance(), CToolButtonPainter::Instance());
}

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so the variable must be
    // set before that. The application must also exist before any test creates a widget.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LiveTablesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_live_tables.moc"
