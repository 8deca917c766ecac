// Where the function pages sit in the real main window: sized and shown as
// start-up does, on an Xvfb of 1920x1080 of the test's own, maximised and at
// the default size, over the real core and the simulator. Every page must
// take all the height between the fixed tab bar and the licence line, and
// showing a page must move neither the bar nor the window. Screenshots of
// the maximised window on every page go to test-output/pages/.
#include "MainWindowSupport.h"

#include "CDeviceConfigWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMainTabBar.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CNorlaMainWidget.h"
#include "ClientSession.h"
#include "DeviceTreeDefs.h"
#include "XvfbServer.h"

#include <DevSim.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QStackedLayout>
#include <QTest>
#include <QTimer>

#include <cstdio>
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
        const QRect barRect(bar->mapTo(m_window.get(), QPoint(0, 0)), bar->size());
        QVERIFY2(barRect == QRect(0, 0, window.width(), 70),
                 qPrintable(where + QStringLiteral(": tab bar at %1,%2 %3x%4")
                                        .arg(barRect.x()).arg(barRect.y()).arg(barRect.width()).arg(barRect.height())));
        QWidget* page = currentPage();
        QVERIFY(page);
        const QRect pageRect(page->mapTo(m_window.get(), QPoint(0, 0)), page->size());
        const int bottom = licence()->isVisible() ? licence()->mapTo(m_window.get(), QPoint(0, 0)).y() : window.height();
        const QRect expected(0, 70, window.width(), bottom - 70);
        QVERIFY2(pageRect == expected,
                 qPrintable(where + QStringLiteral(": page at %1,%2 %3x%4, the space below the bar is %5,%6 %7x%8")
                                        .arg(pageRect.x()).arg(pageRect.y()).arg(pageRect.width()).arg(pageRect.height())
                                        .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height())));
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
                if (QTest::currentTestFailed())
                    return;
                if (screenshots && pass == 0)
                    screenshot(m_window.get(), QStringLiteral("pages/%1").arg(QLatin1String(p.name)));
            }
        }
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

private slots:
    void initTestCase()
    {
        prepareApplicationFolder();
        CMessageBox::setOpenHook(closeEveryBox);
        CModelManager::Instance();
        CGlobalLogic* f = CGlobalLogic::Instance(0);
        QVERIFY(kessa_test::loginAdmin());   // and the stores loaded
        // A recorder of 4 channels, for the configuration page's views.
        devsim::DeviceSpec spec;
        spec.name = "Geometry recorder";
        spec.address = "127.0.9.1";
        spec.analog = 4;
        spec.deviceType = 1;
        spec.password = "admin";
        QVERIFY(devsim::Simulator::instance().addDevice(spec) > 0);
        m_device = f->addDevice(0, 0, QStringLiteral("127.0.9.1"), 34567, QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QStringLiteral("Geometry recorder"), 0);
        QVERIFY2(m_device > 0, qPrintable(QString::number(m_device)));
        CFuncWidgetManager::Instance();
        // As start-up makes and sizes it.
        m_window = std::make_unique<CNorlaMainWidget>(nullptr, CNorlaMainWidget::windowFlagsFromSettings(), 0);
        f->loadDevices();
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
};

int main(int argc, char** argv)
{
    const int status = runFromFreshFolder(argc, argv);
    if (status >= 0)
        return status;
    kessa_test::XvfbServer xvfb("1920x1080x24");
    if (!xvfb.running()) {
        std::fprintf(stderr, "the page geometry tests need /usr/bin/Xvfb\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Norla"));
    PageGeometryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_page_geometry.moc"
