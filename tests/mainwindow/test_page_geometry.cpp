// Where the function pages sit in the real main window: sized and shown as
// start-up does, on an Xvfb of 1920x1080 of the test's own, maximised and at
// the default size, over the real core and the simulator. Every page must
// take all the height between the fixed tab bar and the licence line, and
// showing a page must move neither the bar nor the window. Screenshots of
// the maximised window on every page go to test-output/pages/. With no
// window manager or compositor on that X server, a message box must still
// show the window behind it, and full screen must fill the screen, as it
// must under a plain window manager (twm) too.
#include "MainWindowSupport.h"

#include "CDeviceConfigWidget.h"
#include "CDisplayWidget.h"
#include "CRealPlayWidget.h"
#include "CVideoWnd.h"
#include "CFuncWidgetManager.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMainTab.h"
#include "CMainTabBar.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CNorlaMainWidget.h"
#include "ClientSession.h"
#include "DeviceTreeDefs.h"
#include "Skin.h"
#include "GuiTestSupport.h"
#include "WindowManagerRun.h"

#include <DevSim.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QStandardPaths>
#include <QStackedLayout>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QStyleOptionToolButton>

#include <cstdlib>
#include <memory>

using namespace mainwindow_test;

namespace {

// The functions of the main window's table, with a file name each.
struct Page {
    int id;
    const char* name;
};
const Page kPages[] = {{0, "home"},           {2, "monitor"},        {6, "device-manager"}, {7, "playback"},
                       {8, "record-settings"}, {9, "log"},            {12, "alarm-info"},    {13, "device-config"},
                       {14, "alarm-config"},   {10, "tour-config"},   {15, "user-manager"},  {11, "system-config"},
                       {45, "map"},            {42, "decoder"},       {41, "backup"},        {43, "batch-upgrade"},
                       {44, "record-plan"}};

void closeEveryBox(CMessageBox* box)
{
    QTimer::singleShot(0, box, [box] { box->done(-99); });
}

QImage g_during;   // the screen while the box was open
QRect g_inner;     // where its inner box was
QString g_text;    // and what it asked

QImage grabScreen(const QRect& area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Lets pending layout requests and resizes run.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(20);
    }
}

} // namespace

class PageGeometryTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CNorlaMainWidget> m_window;
    long m_device = 0;

    QLabel* licence() const { return m_window->findChild<QLabel*>(QStringLiteral("Licence")); }
    QWidget* currentPage() const
    {
        auto* stack = m_window->findChild<QStackedLayout*>();
        return stack ? stack->currentWidget() : nullptr;
    }

    // The window stays where it is; the bar keeps the top 70 px; the page
    // fills the rest down to the licence line, over the whole width.
    void checkGeometry(const QRect& window, const QString& where)
    {
        settle();
        QVERIFY2(m_window->geometry() == window,
                 qPrintable(where + QStringLiteral(": window moved to %1,%2 %3x%4")
                                        .arg(m_window->x()).arg(m_window->y()).arg(m_window->width()).arg(m_window->height())));
        CMainTabBar* bar = m_window->findChild<CMainTabBar*>();
        QVERIFY(bar);
        QVERIFY2(bar->height() == 70, qPrintable(where + QStringLiteral(": the tab bar is %1 px high").arg(bar->height())));
        const QString fault = kessa_test::pageGeometryFault(m_window.get());
        QVERIFY2(fault.isEmpty(), qPrintable(where + QStringLiteral(": ") + fault));
        const int bottom = licence()->isVisible() ? licence()->mapTo(m_window.get(), QPoint(0, 0)).y() : window.height();
        // The licence line is one line of text, not a share of the height.
        QVERIFY2(window.height() - bottom <= 2 * licence()->fontMetrics().height(), qPrintable(where));
    }

    void showEveryPage(const QRect& window, const QString& mode, bool screenshots)
    {
        // Twice: a page shown later must not move the ones shown before.
        for (int pass = 0; pass < 2; ++pass) {
            for (const Page& p : kPages) {
                const QString where = QStringLiteral("%1, pass %2, %3").arg(mode).arg(pass + 1).arg(QLatin1String(p.name));
                m_window->onSelectedFuction(p.id);
                checkGeometry(window, where);
                if (QTest::currentTestFailed())
                    return;
                if (p.id == 13)
                    checkDeviceConfigViews(window, where);
                if (p.id == 6 && screenshots)
                    checkAddedDevicesShowWhole(where);
                if (QTest::currentTestFailed())
                    return;
                if (screenshots && pass == 0)
                    screenshot(m_window.get(), QStringLiteral("pages/%1").arg(QLatin1String(p.name)));
            }
        }
    }

    // The device manager's added-device table in the maximised window: one
    // row per stored device, and every column but the check box and the row
    // buttons shows its header and its cells whole.
    void checkAddedDevicesShowWhole(const QString& where)
    {
        auto* table = currentPage()->findChild<QTableView*>(QStringLiteral("AddedDeviceTable"));
        QVERIFY(table);
        QAbstractItemModel* model = table->model();
        QTRY_COMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, 0).data(RoleId).toLongLong(), qlonglong(m_device));
        // The device's serial arrives with its login.
        QTRY_VERIFY(!model->index(0, 2).data().toString().isEmpty());
        settle();
        QHeaderView* header = table->horizontalHeader();
        for (int c = 1; c < header->count() - 1; ++c) {
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            const int titleNeeds = header->fontMetrics().horizontalAdvance(title) + 12;
            QVERIFY2(header->sectionSize(c) >= titleNeeds,
                     qPrintable(where + QStringLiteral(": column \"%1\" %2 px, its title needs %3")
                                            .arg(title).arg(header->sectionSize(c)).arg(titleNeeds)));
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString text = model->index(r, c).data().toString();
                const int needed = table->fontMetrics().horizontalAdvance(text) + 12;
                QVERIFY2(header->sectionSize(c) >= needed,
                         qPrintable(where + QStringLiteral(": column \"%1\" %2 px, \"%3\" needs %4")
                                                .arg(title).arg(header->sectionSize(c)).arg(text).arg(needed)));
            }
        }
        // The name takes what is left of the table's width.
        int columns = 0;
        for (int c = 0; c < header->count(); ++c)
            columns += header->sectionSize(c);
        QVERIFY2(columns <= table->viewport()->width() + 1 && columns >= table->viewport()->width() - 2,
                 qPrintable(where + QStringLiteral(": the columns take %1 of %2 px").arg(columns).arg(table->viewport()->width())));
    }

    // The configuration page's device view and channel view.
    void checkDeviceConfigViews(const QRect& window, const QString& where)
    {
        auto* config = qobject_cast<CDeviceConfigWidget*>(currentPage());
        QVERIFY(config);
        for (int channel : {-1, 0, -1, 1}) {
            emit config->bindDeviceChannel(m_device, channel);
            checkGeometry(window, where + QStringLiteral(", channel %1").arg(channel));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The live page's grid goes full screen by the display's own action:
    // it covers the whole screen, in Qt and on the X server, and Escape puts
    // it back where it was in the page.
    void checkFullScreen(const QString& shot, bool managed)
    {
        m_window->onSelectedFuction(2);
        settle();
        auto* live = qobject_cast<CRealPlayWidget*>(currentPage());
        QVERIFY(live);
        CVideoWnd* grid = live->display()->videoWnd();
        const QRect inPage = grid->geometry();
        live->display()->onShowFullScreen(true);
        QVERIFY(QTest::qWaitForWindowExposed(grid));
        const QRect screen(0, 0, 1920, 1080);
        // A window manager that knows no full-screen request keeps its frame
        // round the grid, outside the screen.
        if (managed)
            QTRY_VERIFY2(grid->frameGeometry().contains(screen), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                             .arg(grid->frameGeometry().x()).arg(grid->frameGeometry().y())
                             .arg(grid->frameGeometry().width()).arg(grid->frameGeometry().height())));
        else
            QTRY_COMPARE(grid->frameGeometry(), screen);
        QTRY_COMPARE(grid->windowHandle()->geometry(), screen);
        auto onServer = [grid] {
            const ServerArea a = serverArea(grid->winId());
            return a.ok ? QRect(a.x, a.y, a.width, a.height) : QRect();
        };
        // Under a window manager, once it has taken the grid into its frame.
        if (managed) {
            QTRY_VERIFY(serverArea(grid->winId()).framed);
        }
        QTRY_COMPARE(onServer(), screen);
        screenshotArea(screen, shot);
        QTest::keyClick(grid, Qt::Key_Escape);
        QTRY_VERIFY(!grid->isWindow());
        settle();
        QCOMPARE(grid->geometry(), inPage);
        QTRY_COMPARE(onServer(), QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size()));
    }

private slots:
    void initTestCase()
    {
        prepareApplicationFolder();
        CMessageBox::setOpenHook(closeEveryBox);
        CModelManager::Instance();
        CGlobalLogic* f = CGlobalLogic::Instance(0);
        QVERIFY(kessa_test::loginAdmin());   // and the stores loaded
        // A recorder of 4 channels, for the configuration page's views.
        devsim::DeviceProfile recorder;
        recorder.name = "Geometry recorder";
        recorder.address = "127.0.9.1";
        recorder.analog = 4;
        recorder.deviceType = 1;
        recorder.password = "admin";
        QVERIFY(devsim::Simulator::instance().addDevice(recorder) > 0);
        CFuncWidgetManager::Instance();
        // As start-up makes and sizes it; the device is added once the
        // stores are in the models, as the operator adds one.
        m_window = std::make_unique<CNorlaMainWidget>(nullptr, CNorlaMainWidget::windowFlagsFromSettings(), 0);
        f->loadDevices();
        m_device = f->addDevice(0, 0, QStringLiteral("127.0.9.1"), 34567, QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QStringLiteral("Geometry recorder"), 0);
        QVERIFY2(m_device > 0, qPrintable(QString::number(m_device)));
        QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->geometry().size(), QSize(1920, 1080));
        m_window->setMinimumSize(CMainIni::getMinimumSize());
        m_window->setMaximumSize(screen->availableGeometry().size());
        const QSize size = CMainIni::getWindowSize();
        m_window->setGeometry((1920 - size.width()) / 2, (1080 - size.height()) / 2, size.width(), size.height());
        m_window->setWindowStatus(CMainIni::getWindowStatus());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        CFuncWidgetManager::UnInstance();
        CGlobalLogic::UnInstance();
        CModelManager::UnInstance();
    }

    // The close question over the main window: the backdrop dims the window,
    // it does not hide it. Each pixel outside the inner box must read as the
    // window's pixel mixed half and half with the backdrop colour.
    void theCloseQuestionLeavesTheWindowDrawn()
    {
        m_window->onSelectedFuction(2);
        settle();
        const QRect area = m_window->frameGeometry();
        m_window->repaint();
        const QImage before = grabScreen(area);
        CMessageBox::setOpenHook([](CMessageBox* box) {
            // What the X server shows once the box has been drawn.
            if (!QTest::qWaitForWindowExposed(box) || !QTest::qWaitForWindowExposed(box->innerBox()))
                qWarning("the close question was not shown on the X server");
            box->repaint();
            box->innerBox()->repaint();
            g_during = grabScreen(box->parentWidget()->window()->frameGeometry());
            g_inner = QRect(box->innerBox()->mapToGlobal(QPoint(0, 0)), box->innerBox()->size());
            g_text = box->textLabel()->text();
            box->done(1);   // "No": the window stays
        });
        g_during = QImage();
        m_window->close();
        CMessageBox::setOpenHook(closeEveryBox);
        const QImage during = g_during;
        const QRect inner = g_inner.translated(-area.topLeft());
        QVERIFY(m_window->isVisible());
        // No version file here: the program's own name.
        QCOMPARE(g_text, QStringLiteral("Do you want to close Norla?"));
        QVERIFY(!during.isNull() && during.size() == before.size());
        during.save(QStringLiteral(KESSA_TEST_OUTPUT "/pages/close-question.png"));
        const QColor back = skinColor(MessageBoxBack);
        int checked = 0, matching = 0;
        for (int y = 0; y < before.height(); y += 7) {
            for (int x = 0; x < before.width(); x += 7) {
                if (inner.adjusted(-2, -2, 2, 2).contains(x, y))
                    continue;
                const QColor a = before.pixelColor(x, y), b = during.pixelColor(x, y);
                // Only where the window reads apart from the backdrop colour.
                if (std::abs(a.red() - back.red()) + std::abs(a.green() - back.green()) +
                        std::abs(a.blue() - back.blue()) < 60)
                    continue;
                auto mixed = [](int window, int backdrop) { return (window + backdrop) / 2; };
                ++checked;
                if (std::abs(b.red() - mixed(a.red(), back.red())) <= 12 &&
                    std::abs(b.green() - mixed(a.green(), back.green())) <= 12 &&
                    std::abs(b.blue() - mixed(a.blue(), back.blue())) <= 12)
                    ++matching;
            }
        }
        QVERIFY2(checked > 300, qPrintable(QString::number(checked)));
        QVERIFY2(matching >= checked * 95 / 100, qPrintable(QStringLiteral("%1 of %2 pixels show the window dimmed").arg(matching).arg(checked)));
    }

    // Full screen on an X server without a window manager: the grid fills
    // the screen it is on, and Escape brings it back into the page.
    void fullScreenFillsTheScreen()
    {
        checkFullScreen(QStringLiteral("pages/full-screen"), false);
    }

    void pagesAtTheDefaultSize()
    {
        const QSize size = CMainIni::getWindowSize();
        const QRect window((1920 - size.width()) / 2, (1080 - size.height()) / 2, size.width(), size.height());
        QCOMPARE(m_window->geometry(), window);
        showEveryPage(window, QStringLiteral("default size"), false);
    }

    void pagesMaximised()
    {
        m_window->findChild<CMainTabBar*>()->setMaximized(true);
        const QRect window = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window.size(), QSize(1920, 1080));
        QTRY_COMPARE(m_window->geometry(), window);
        showEveryPage(window, QStringLiteral("maximised"), true);
    }

    // The tabs the pages opened, in the maximised window: each line of a
    // tab's name fits the label rectangle its tool button draws it in.
    void tabTextsFit_data()
    {
        QTest::addColumn<int>("id");
        for (const Page& p : kPages)
            if (p.id != 0)
                QTest::newRow(p.name) << p.id;
    }
    void tabTextsFit()
    {
        QFETCH(int, id);
        auto* bar = m_window->findChild<CMainTabBar*>();
        m_window->onSelectedFuction(id);
        settle();
        CMainTab* tab = bar->tab(id);
        QVERIFY(tab && tab->isVisible());
        QToolButton* button = tab->button();
        QStyleOptionToolButton option;
        option.initFrom(button);
        option.subControls = QStyle::SC_ToolButton;
        const QRect label = button->style()
                                ->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, button);
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        const int room = label.width() - 2 * frame;
        screenshot(bar, QStringLiteral("pages/tab-%1").arg(QLatin1String(QTest::currentDataTag())));
        for (const QString& line : button->text().split(QLatin1Char('\n'))) {
            const int needed = button->fontMetrics().horizontalAdvance(line);
            QVERIFY2(needed <= room, qPrintable(QStringLiteral("\"%1\" needs %2 px, the tab draws it in %3")
                                                    .arg(line).arg(needed).arg(room)));
        }
    }

    // The same under a plain window manager that knows nothing of full-screen
    // requests (twm, started on this X server for the case and ended with
    // it). Last: the window manager reframes the main window.
    void fullScreenUnderAWindowManager()
    {
        const QString twm = QStandardPaths::findExecutable(QStringLiteral("twm"));
        if (twm.isEmpty())
            QSKIP("twm is not installed (scripts/setup.sh installs it): full screen under a window manager not tested");
        WindowManagerRun manager;
        QVERIFY2(manager.start(twm.toStdString(), 10000), manager.error().c_str());
        checkFullScreen(QStringLiteral("pages/full-screen-twm"), true);
    }
};

int main(int argc, char** argv)
{
    const int status = runFromFreshFolder(argc, argv);
    if (status >= 0)
        return status;
    return kessa_test::runOnXvfb<PageGeometryTest>(argc, argv, "1920x1080x24", true, "Norla");
}

#include "test_page_geometry.moc"
