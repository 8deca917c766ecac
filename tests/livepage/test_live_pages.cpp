// The live pages in the main window, driven with mouse and keyboard on a
// 1920x1080 Xvfb of the test's own, over the real core and the simulator.
// Each live picture carries a block code of its device, channel and stream;
// the test reads it back from screenshots of the panes.
#include "LivePageFixture.h"
#include "LivePaneMarks.h"
#include "MainWindowPageTest.h"
#include "MainWindowSupport.h"
#include "XvfbServer.h"

#include "CAddViewProjectDlg.h"
#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"
#include "CDisplayWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CMonitorWidget.h"
#include "CNorlaMainWidget.h"
#include "CRealPlayWidget.h"
#include "CVToolBtnPanel.h"
#include "CVideoWindow.h"
#include "CVideoWnd.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"
#include "KessaClient.h"
#include "LoginedUser.h"
#include "QSubWidget.h"
#include "UserPaths.h"

#include "DevSim.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTest>
#include <QToolButton>

#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace mainwindow_test;

namespace live_marks {
char* toString(const Mark& m)
{
    return qstrdup(QStringLiteral("(device %1, channel %2, stream %3)").arg(m.device).arg(m.channel).arg(m.stream).toUtf8());
}
} // namespace live_marks

namespace {

using live_marks::grabScreen;
using live_marks::Mark;
using live_marks::readMark;
using live_marks::settle;
using live_marks::waitFor;

using live_steps::clearToast;
using live_steps::click;
using live_steps::toast;

void setAutoStream(bool on)
{
    QSettings settings(CMainIni::userConfigPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Monitor/AutoStream"), on);
    settings.sync();
}

// What the next popup menu showed, and whether the entry asked for was
// clicked in it.
struct MenuPick {
    QStringList texts;
    bool chosen = false;
};

// Clicks the entry of that text in the next popup menu through the X
// server once the menu shows (it runs in a loop of its own); the menu is
// closed either way, so a missing entry fails without holding the test.
std::shared_ptr<MenuPick> pickFromNextMenu(const QString& text)
{
    auto pick = std::make_shared<MenuPick>();
    kessa_test::whenPopup([pick, text](QWidget* popup) {
        QPointer<QWidget> menu(popup);
        for (const QAction* a : popup->actions())
            pick->texts << a->text();
        pick->chosen = kessa_test::pointerChoose(popup, text);
        if (menu && menu->isVisible())
            menu->close();
    });
    return pick;
}

} // namespace

class LivePagesTest : public live_steps::LivePageFixture
{
    Q_OBJECT

private:
    int sim16 = 0;       // the simulator's id of the 16-channel recorder
    long device16 = 0;   // the core's id of it
    int sim4 = 0;
    long device4 = 0;

    // A double click on the channel's tree row.
    void doubleClickChannel(CRealPlayWidget* p, long deviceId, int channel)
    {
        QStandardItem* item = CModelManager::Instance()->findChannelItem(ModelDeviceTree, deviceId, channel, NodeChannel);
        QVERIFY2(item, "channel row");
        CDeviceTreeView* view = p->deviceTree()->tree()->view();
        const QModelIndex index = showRow(p->deviceTree(), item);
        QVERIFY2(view->isVisible() && view->indexAt(view->visualRect(index).center()) == index,
                 "the channel row is on the screen");
        const QPoint at = view->viewport()->mapTo(view->window(), view->visualRect(index).center());
        QWindow* w = view->window()->windowHandle();
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        QTest::mouseDClick(w, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    // Picks an entry of the tree's menu on the channel's row.
    void channelMenu(CRealPlayWidget* p, long deviceId, int channel, const QString& text)
    {
        QStandardItem* item = CModelManager::Instance()->findChannelItem(ModelDeviceTree, deviceId, channel, NodeChannel);
        QVERIFY2(item, "channel row");
        treeMenu(p->deviceTree(), item, text);
    }
    // Waits until every pane 0..n-1 shows the expected marks.
    bool marksShown(CRealPlayWidget* p, const QList<Mark>& expected, QString* why, int firstPane = 0)
    {
        const bool ok = waitFor(
            [&] {
                const QImage screen = grabScreen();
                for (int i = 0; i < expected.size(); ++i)
                    if (!(readMark(screen, panes(p)->paneAt(firstPane + i)) == expected[i]))
                        return false;
                return true;
            },
            30000);
        if (!ok) {
            const QImage screen = grabScreen();
            for (int i = 0; i < expected.size(); ++i) {
                const Mark m = readMark(screen, panes(p)->paneAt(firstPane + i));
                if (!(m == expected[i]))
                    *why += QStringLiteral("pane %1 shows %2/%3/%4; ").arg(i).arg(m.device).arg(m.channel).arg(m.stream);
            }
        }
        return ok;
    }
    // The page with every pane stopped, at that split; null when it is not
    // shown or a step failed.
    CRealPlayWidget* clearedPage(int function, int split)
    {
        CRealPlayWidget* p = page(function);
        if (!p)
            return nullptr;
        closeAll(p);
        if (!QTest::currentTestFailed())
            clickSplit(p, split);
        return QTest::currentTestFailed() ? nullptr : p;
    }
    struct Channel {
        long device;
        int channel;
    };
    // Each channel opened on its sub stream in the page's panes from the
    // first on; true once every one of those panes plays.
    bool play(CRealPlayWidget* p, std::initializer_list<Channel> channels)
    {
        int window = p->windowBase();
        for (const Channel& c : channels)
            f->startPreview(c.device, c.channel, window++, 1);
        return waitFor([&] {
            for (int i = 0; i < int(channels.size()); ++i)
                if (!panes(p)->paneAt(i)->isPlaying())
                    return false;
            return true;
        }, 15000);
    }
    // A right press on a pane's picture and, in the menu it opens, the entry
    // of that text clicked through the X server (`first`: it must be the
    // menu's first entry); the menu closes either way.
    void paneMenu(QWidget* surface, QPoint at, const QString& text, bool first = false)
    {
        const auto pick = pickFromNextMenu(text);
        QTest::mousePress(surface, Qt::RightButton, {}, at);
        QTRY_VERIFY2(pick->chosen, qPrintable(text));
        if (first)
            QCOMPARE(pick->texts.value(0), text);
    }
    // "Save View" with that name typed into its dialog (or the dialog left
    // with Escape); the toast tells what came of it.
    void saveView(CRealPlayWidget* p, const QString& name, bool escape = false)
    {
        whenModal([name, escape](QWidget* w) {
            auto* dlg = qobject_cast<CAddViewProjectDlg*>(w);
            if (!dlg) {
                w->close();
                return;
            }
            // Typed where the keyboard can type it; other text is put in
            // as an input method would.
            bool ascii = true;
            for (QChar c : name)
                ascii = ascii && c.unicode() < 128;
            if (ascii)
                QTest::keyClicks(dlg->nameEdit(), name);
            else
                dlg->nameEdit()->insert(name);
            if (escape) {
                QTest::keyClick(dlg->nameEdit(), Qt::Key_Escape);
                return;
            }
            QTest::keyClick(dlg->nameEdit(), Qt::Key_Return);
            dlg->onSave();
            if (dlg->isVisible())
                dlg->close();
        });
        clearToast();
        click(p->toolPanel()->functionGroup()->button(1));
    }
    // The stored view of that name, read whole from the core; 0 when none.
    static int viewNamed(const QString& name)
    {
        Kessa_ViewProjectInfo view{};
        for (int r = Kessa_Client_GetFirstViewProject(&view); r > 0; r = Kessa_Client_GetNextViewProject(&view))
            if (QString::fromUtf8(view.Name, int(qstrnlen(view.Name, sizeof view.Name))) == name)
                return view.ProjectID;
        return 0;
    }

private slots:
    void initTestCase()
    {
        prepareApplicationFolder();
        FancyMessageBox::Instance();
        CModelManager* models = CModelManager::Instance();
        f = CGlobalLogic::Instance(0);
        QCOMPARE(f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()), 1);
        // The stores load after the login; the adds below wait for the load in the core.
        devsim::DeviceProfile recorder;
        recorder.name = "Recorder16";
        recorder.address = "127.0.0.61";
        recorder.port = 34567;
        recorder.analog = 16;
        sim16 = devsim::Simulator::instance().addDevice(recorder);
        devsim::DeviceProfile camera;
        camera.name = "Camera4";
        camera.address = "127.0.0.62";
        camera.port = 34567;
        camera.analog = 4;
        sim4 = devsim::Simulator::instance().addDevice(camera);
        QVERIFY(sim16 > 0 && sim4 > 0);
        device16 = f->addDevice(0, 0, QStringLiteral("127.0.0.61"), 34567, QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QStringLiteral("Recorder16"), 0);
        device4 = f->addDevice(0, 0, QStringLiteral("127.0.0.62"), 34567, QString(), QStringLiteral("admin"),
                               QStringLiteral("admin"), QStringLiteral("Camera4"), 0);
        QVERIFY(device16 > 0 && device4 > 0);
        f->loadDevices();
        models->startRefresh();
        window = window_pages::showMainWindow();
        QVERIFY(window);
        QVERIFY(waitFor([&] {
            QStandardItem* a = models->findChannelItem(ModelDeviceTree, device16, 15, NodeChannel);
            QStandardItem* b = models->findChannelItem(ModelDeviceTree, device4, 3, NodeChannel);
            QStandardItem* da = models->findDeviceItem(ModelDeviceTree, device16);
            QStandardItem* db = models->findDeviceItem(ModelDeviceTree, device4);
            if (!(a && b && da && db && da->data(RoleConnected).toInt() > 0 && db->data(RoleConnected).toInt() > 0))
                return false;
            for (int ch = 0; ch < 16; ++ch) {
                QStandardItem* c = models->findChannelItem(ModelDeviceTree, device16, ch, NodeChannel);
                if (!c || c->data(RoleOnline).toInt() == 0)
                    return false;
            }
            return true;
        }, 30000));
        setAutoStream(false);
    }

    void cleanupTestCase()
    {
        window.reset();
        window_pages::closeClient();
    }

    // Double clicks fill successive panes and wrap; every pane's code names
    // its own device, channel and stream at 1, 4, 16 and 64 panes.
    void doubleClicksFillPanesAndCodesNameTheirChannel()
    {
        CRealPlayWidget* p = clearedPage(2, 16);
        QVERIFY(p);
        QSignalSpy opens(p->deviceTree(), &CDeviceTreeWidget::realPlay);
        for (int ch = 0; ch < 16; ++ch) {
            doubleClickChannel(p, device16, ch);
            QCOMPARE(opens.count(), ch + 1);
            QTRY_VERIFY2_WITH_TIMEOUT(panes(p)->paneAt(ch)->isPlaying(), qPrintable(QString::number(ch)), 15000);
            QCOMPARE(panes(p)->paneAt(ch)->m_channelKey, int(ch << 24 | device16));
        }
        // Sixteen opens wrapped the active pane back to the first.
        QCOMPARE(p->activeWindow(), p->windowBase());
        QList<Mark> marks;
        for (int ch = 0; ch < 16; ++ch)
            marks << Mark{sim16 & 0x3F, ch, 0};
        QString why;
        QVERIFY2(marksShown(p, marks, &why), qPrintable(why));
        screenshot(p, QStringLiteral("split16"));
        clickSplit(p, 4);
        QVERIFY2(marksShown(p, marks.mid(0, 4), &why), qPrintable(why));
        screenshot(p, QStringLiteral("split4"));
        clickSplit(p, 1);
        QVERIFY2(marksShown(p, marks.mid(0, 1), &why), qPrintable(why));
        screenshot(p, QStringLiteral("split1"));
        clickSplit(p, 64);
        // Pane 16 on: the camera's channels on sub streams by the tree's menu
        // path (source 1) keep the active pane.
        panes(p)->SetActiveWnd(16);
        p->onActiveWnd(16);
        p->onRealPlay(device4, 2, 1, 1);
        QTRY_VERIFY_WITH_TIMEOUT(panes(p)->paneAt(16)->isPlaying(), 15000);
        QCOMPARE(p->activeWindow(), p->windowBase() + 16);
        QList<Mark> big = marks;
        big << Mark{sim4 & 0x3F, 2, 1};
        QVERIFY2(marksShown(p, big, &why), qPrintable(why));
        screenshot(p, QStringLiteral("split64"));
        // Panes beyond the split do not draw; the split is kept current.
        QCOMPARE(CGlobalData::Instance()->getLivePageWindowMode(0), 64);
        clickSplit(p, 16);
        QCOMPARE(CGlobalData::Instance()->getLivePageWindowMode(0), 16);
        QVERIFY(!panes(p)->paneAt(16)->isVisible());
    }

    // The stream rule, with the stream read from the picture's code.
    void streamRuleTable_data()
    {
        QTest::addColumn<bool>("autoStream");
        QTest::addColumn<int>("split");
        QTest::addColumn<bool>("first");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("stream");
        for (bool on : {false, true})
            for (int split : {1, 4, 6, 8, 9, 16})
                for (bool first : {true, false})
                    for (int source : {0, 1}) {
                        if (split == 1 && !first)
                            continue;
                        int expected = 0;  // the tree asks for the main stream
                        if (on && source != 1)
                            expected = split <= 4 ? 0 : (split < 9 && first ? 0 : 1);
                        QTest::addRow("auto %d split %d %s source %d", on, split, first ? "first" : "later", source)
                            << on << split << first << source << expected;
                    }
    }
    void streamRuleTable()
    {
        QFETCH(bool, autoStream);
        QFETCH(int, split);
        QFETCH(bool, first);
        QFETCH(int, source);
        QFETCH(int, stream);
        CRealPlayWidget* p = page(3);
        QVERIFY(p);
        setAutoStream(autoStream);
        if (p->getWindowMode() != split)
            clickSplit(p, split);
        const int pane = first ? 0 : 1;
        panes(p)->SetActiveWnd(pane);
        p->onActiveWnd(pane);
        QCOMPARE(p->chooseStream(0, source), stream);
        // Opened on page 3, channel 5 closes wherever else it plays.
        p->onRealPlay(device16, 5, 0, source);
        QTRY_VERIFY_WITH_TIMEOUT(panes(p)->paneAt(pane)->isPlaying(), 15000);
        QCOMPARE(p->activeWindow() - p->windowBase(), source == 1 ? pane : (pane + 1) % split);
        QString why;
        QVERIFY2(marksShown(p, {Mark{sim16 & 0x3F, 5, stream}}, &why, pane), qPrintable(why));
        setAutoStream(false);
        closeAll(p);
    }

    // Split buttons, a pane's Close and "Close All Video", which closes
    // panes hidden by the split as well.
    void closeButtonsAndCloseAll()
    {
        CRealPlayWidget* p = clearedPage(2, 16);
        QVERIFY(p);
        p->onPlayDevice(device16, 1);
        QTRY_VERIFY_WITH_TIMEOUT(panes(p)->paneAt(15)->isPlaying(), 20000);
        auto* pane3 = qobject_cast<CMonitorWidget*>(panes(p)->paneAt(3));
        QTRY_VERIFY(pane3->closeButton()->isVisible());
        click(pane3->closeButton());
        QTRY_VERIFY_WITH_TIMEOUT(!pane3->isPlaying(), 10000);
        QVERIFY(panes(p)->paneAt(2)->isPlaying());
        QCOMPARE(p->activeWindow(), p->windowBase() + 3);
        screenshot(p, QStringLiteral("pane3-closed"));
        clickSplit(p, 4);
        QVERIFY(panes(p)->paneAt(10)->isPlaying());
        // The menu's first entry.
        paneMenu(panes(p)->paneAt(0)->subWidget(), QPoint(30, 40), QStringLiteral("Close All Video"), true);
        QTRY_VERIFY_WITH_TIMEOUT(!panes(p)->paneAt(10)->isPlaying(), 10000);
        for (int i = 0; i < 16; ++i)
            QTRY_VERIFY2_WITH_TIMEOUT(!panes(p)->paneAt(i)->isPlaying(), qPrintable(QString::number(i)), 10000);
    }

    // Maximize shows the grid full screen with its toast and drawing video;
    // Escape comes back, emits setWndModeNum() and keeps every handle.
    void fullScreenRoundTripKeepsHandles()
    {
        CRealPlayWidget* p = clearedPage(2, 4);
        QVERIFY(p);
        p->onPlayDevice(device4, 1);
        QTRY_VERIFY_WITH_TIMEOUT(panes(p)->paneAt(3)->isPlaying(), 20000);
        QList<void*> handles;
        for (int i = 0; i < panes(p)->createdCount(); ++i)
            handles << panes(p)->paneAt(i)->subWidget()->frameHandle();
        clearToast();
        click(p->toolPanel()->functionGroup()->button(0));
        QTRY_VERIFY(panes(p)->isFullScreen());
        QCOMPARE(toast(), QStringLiteral("Press the key 'ESC' to exit the full screen"));
        QList<Mark> marks;
        for (int ch = 0; ch < 4; ++ch)
            marks << Mark{sim4 & 0x3F, ch, 1};
        QString why;
        QVERIFY2(marksShown(p, marks, &why), qPrintable(why));
        screenshot(panes(p), QStringLiteral("fullscreen"));
        QSignalSpy back(p->display(), &CDisplayWidget::setWndModeNum);
        QTest::keyClick(panes(p), Qt::Key_Escape);
        QCOMPARE(back.count(), 1);
        QTRY_VERIFY(!panes(p)->isWindow());
        for (int i = 0; i < handles.size(); ++i) {
            QCOMPARE(panes(p)->paneAt(i)->subWidget()->frameHandle(), handles[i]);
            QCOMPARE(panes(p)->paneAt(i)->wndHandle(), handles[i]);
        }
        QVERIFY2(marksShown(p, marks, &why), qPrintable(why));
    }

    // Save View: the dialog's refusals, a saved view and its recall on a
    // page of another split.
    void saveViewAndRecall()
    {
        CRealPlayWidget* p = clearedPage(2, 9);
        QVERIFY(p);
        saveView(p, QString());
        QCOMPARE(toast(), QStringLiteral("Input view name!"));
        saveView(p, QString(65, QLatin1Char('a')));
        QCOMPARE(toast(), QStringLiteral("View name Maximum character limit is 64"));
        saveView(p, QString(22, QChar(0x4E2D)));
        QCOMPARE(toast(), QStringLiteral("View name Maximum character limit is 64"));
        saveView(p, QStringLiteral("it's"));
        QCOMPARE(toast(), QStringLiteral("Group name can't contains American single quotes!"));
        saveView(p, QStringLiteral("Nothing plays"));
        QCOMPARE(toast(), QStringLiteral("Edd view error,no video"));
        saveView(p, QStringLiteral("Cancelled"), true);
        QCOMPARE(toast(), QString());
        for (int i = 0; i < 9; ++i)
            f->startPreview(device16, i, p->windowBase() + i, 1);
        QTRY_VERIFY_WITH_TIMEOUT(panes(p)->paneAt(8)->isPlaying(), 20000);
        const QString longName = QString(64, QLatin1Char('v'));
        saveView(p, longName);
        QCOMPARE(toast(), QStringLiteral("View is added success"));
        saveView(p, longName);
        QCOMPARE(toast(), QStringLiteral("Edd view error,name is exist"));
        const int viewId = viewNamed(longName);
        QVERIFY2(viewId > 0, "the 64-byte name comes back whole");
        closeAll(p);
        clickSplit(p, 4);
        p->onPlayView(viewId);
        QCOMPARE(p->getWindowMode(), 9);
        QList<Mark> marks;
        for (int i = 0; i < 9; ++i)
            marks << Mark{sim16 & 0x3F, i, 1};
        QString why;
        QVERIFY2(marksShown(p, marks, &why), qPrintable(why));
        screenshot(p, QStringLiteral("view-recalled"));
        closeAll(p);
    }

    // Registration: each page's block once; growing the split again adds
    // nothing; a page made while its windows play adopts them.
    void registrationAndAdoption()
    {
        CRealPlayWidget* p = page(4);
        QVERIFY(p);
        QCOMPARE(p->windowBase(), 128);
        clickSplit(p, 16);
        QCOMPARE(p->display()->registeredCount(), 16);
        clickSplit(p, 4);
        clickSplit(p, 16);
        QCOMPARE(p->display()->registeredCount(), 16);
        f->startPreview(device4, 1, 192 + 2, 1);
        QTRY_VERIFY_WITH_TIMEOUT(f->isWindowPlaying(194) > 0, 15000);
        CRealPlayWidget* last = page(5);
        QVERIFY(last);
        QTRY_VERIFY(panes(last)->paneAt(2)->isPlaying());
        QCOMPARE(panes(last)->paneAt(2)->m_channelKey, int(1 << 24 | device4));
        // The window opened before its pane existed: its picture moves to
        // the pane once the pane registers.
        QString why;
        QVERIFY2(marksShown(last, {Mark{sim4 & 0x3F, 1, 1}}, &why, 2), qPrintable(why));
        f->stopPreviewByWnd(194);
    }

    // A playback-type host (base 256) registers its panes with mode 1: the
    // core knows them as playback windows from then on (a playback there is
    // tried, not refused as a window that does not exist) and not as live
    // windows.
    void playbackHostRegistersPlaybackWindows()
    {
        Kessa_RecordInfo record{};
        record.DeviceID = int(device4);
        record.Source = 0;
        qstrncpy(record.FilePath, "/nonexistent/kessa-live-test.h264", sizeof record.FilePath);
        record.BeginTime = 1000;
        record.EndTime = 2000;
        auto known = [&](int window) {
            return Kessa_Client_PlaybackByFile(window, &record, 1, 0, 0, nullptr, nullptr)
                   != KESSA_CLIENT_ERROR_WINDOW_NOTEXIST;
        };
        QVERIFY(!known(256));
        CDisplayWidget host(nullptr, 2, 256, 4);
        for (int window : {256, 259})
            QVERIFY2(known(window), qPrintable(QString::number(window)));
        QVERIFY(!known(260));
        host.setWindowMode(9);
        QVERIFY(known(264));
        QVERIFY(!known(265));
        // Not live windows: the live road does not know them.
        int deviceId = 0, channel = 0;
        QCOMPARE(Kessa_Client_GetWndChannelInfo(256, &deviceId, &channel), int(KESSA_CLIENT_ERROR_WINDOW_NOTEXIST));
    }

    // A double click shows a pane alone and back; with AutoStream on it
    // also switches the stream: main alone, sub in the grid.
    void doubleClickAloneSwitchesStream()
    {
        CRealPlayWidget* p = clearedPage(2, 4);
        QVERIFY(p);
        setAutoStream(true);
        QVERIFY(play(p, {{device16, 6}, {device16, 7}}));
        QSubWidget* surface = panes(p)->paneAt(0)->subWidget();
        QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(40, 60));
        QCOMPARE(panes(p)->page()->showMode(), 2);
        QTRY_VERIFY(!panes(p)->paneAt(1)->isVisible());
        QString why;
        QVERIFY2(marksShown(p, {Mark{sim16 & 0x3F, 6, 0}}, &why), qPrintable(why));
        screenshot(p, QStringLiteral("pane-alone-main"));
        QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(40, 60));
        QCOMPARE(panes(p)->page()->showMode(), 0);
        QTRY_VERIFY(panes(p)->paneAt(1)->isVisible());
        QVERIFY2(marksShown(p, {Mark{sim16 & 0x3F, 6, 1}, Mark{sim16 & 0x3F, 7, 1}}, &why), qPrintable(why));
        // From an idle pane nothing is switched.
        setAutoStream(false);
        closeAll(p);
        QSignalSpy switches(p->display(), &CDisplayWidget::changeStream);
        setAutoStream(true);
        QTest::mouseDClick(panes(p)->paneAt(2)->subWidget(), Qt::LeftButton, {}, QPoint(40, 60));
        QTest::mouseDClick(panes(p)->paneAt(2)->subWidget(), Qt::LeftButton, {}, QPoint(40, 60));
        QCOMPARE(switches.count(), 0);
        setAutoStream(false);
    }

    // The local log's rows of a preview's start and stop name the device.
    void previewRowsNameTheirDevice()
    {
        CRealPlayWidget* p = clearedPage(2, 4);
        QVERIFY(p);
        const QString logs = UserPaths::userFolder(CMainIni::applicationFolder(), LoginedUser::name()) +
                             QStringLiteral("/logs.db");
        auto names = [&] {
            QStringList out;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("live_log_probe"));
                db.setDatabaseName(logs);
                db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
                if (db.open()) {
                    QSqlQuery q(db);
                    q.prepare(QStringLiteral("SELECT SubLogType, DeviceName FROM operateLogInfo WHERE DeviceID = ? "
                                             "AND ChannelID = 1 AND SubLogType IN (5, 6) ORDER BY rowid"));
                    q.addBindValue(int(device4));
                    if (q.exec())
                        while (q.next())
                            out << QStringLiteral("%1 %2").arg(q.value(0).toInt()).arg(q.value(1).toString());
                    q.finish();
                    db.close();
                }
            }
            QSqlDatabase::removeDatabase(QStringLiteral("live_log_probe"));
            return out;
        };
        const int before = names().size();
        doubleClickChannel(p, device4, 1);
        QTRY_VERIFY_WITH_TIMEOUT(panes(p)->paneAt(0)->isPlaying(), 15000);
        closeAll(p);
        QTRY_VERIFY_WITH_TIMEOUT(names().size() >= before + 2, 15000);
        const QStringList rows = names().mid(before);
        QCOMPARE(rows.first(), QStringLiteral("5 Camera4"));
        QCOMPARE(rows.last(), QStringLiteral("6 Camera4"));
    }

    // "Digital Zoom": a drag enlarges the area, a second drag narrows it,
    // unchecking restores the whole frame; a click or a 4x4 drag does nothing.
    void digitalZoomDrags()
    {
        CRealPlayWidget* p = clearedPage(2, 1);
        QVERIFY(p);
        QVERIFY(play(p, {{device16, 3}}));
        CVideoWidget* pane = panes(p)->paneAt(0);
        QSubWidget* surface = pane->subWidget();
        paneMenu(surface, QPoint(50, 50), QStringLiteral("Digital Zoom"));
        QTRY_VERIFY(pane->isRegionMode());
        auto drag = [&](QPoint a, QPoint b, bool shoot) {
            QTest::mousePress(surface, Qt::LeftButton, {}, a);
            QMouseEvent move(QEvent::MouseMove, b, surface->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(surface, &move);
            settle(100);
            if (shoot)
                screenshot(p, QStringLiteral("zoom-drag"));
            QTest::mouseRelease(surface, Qt::LeftButton, {}, b);
        };
        const QRect whole(QPoint(0, 0), QPoint(-1, -1));
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(surface->region(), whole);
        drag(QPoint(100, 100), QPoint(104, 104), false);
        QCOMPARE(surface->region(), whole);
        const int w = surface->width(), h = surface->height();
        drag(QPoint(w / 4, h / 4), QPoint(w * 3 / 4, h * 3 / 4), true);
        const QRect first = surface->region();
        QVERIFY2(first.width() > 3000 && first.width() < 5000, qPrintable(QString::number(first.width())));
        settle(300);
        screenshot(p, QStringLiteral("zoomed"));
        drag(QPoint(w / 4, h / 4), QPoint(w * 3 / 4, h * 3 / 4), false);
        const QRect second = surface->region();
        QVERIFY(second.width() < first.width());
        QVERIFY(second.left() > first.left());
        paneMenu(surface, QPoint(50, 50), QStringLiteral("Digital Zoom"));
        QTRY_VERIFY(!pane->isRegionMode());
        QCOMPARE(surface->region(), whole);
        closeAll(p);
    }

    // Aspect choices fit the frame; sound follows the active pane.
    void aspectAndSound()
    {
        CRealPlayWidget* p = clearedPage(2, 4);
        QVERIFY(p);
        QVERIFY(play(p, {{device4, 0}, {device4, 1}}));
        auto* pane = qobject_cast<CMonitorWidget*>(panes(p)->paneAt(0));
        QSubWidget* surface = pane->subWidget();
        pane->proportionBox()->setCurrentIndex(3);
        QCOMPARE(surface->videoFrame()->geometry(),
                 QSubWidget::fitRect(surface->width(), surface->height(), 20, true, 16.0 / 9.0));
        pane->proportionBox()->setCurrentIndex(2);
        QCOMPARE(surface->videoFrame()->geometry(),
                 QSubWidget::fitRect(surface->width(), surface->height(), 20, true, 4.0 / 3.0));
        pane->proportionBox()->setCurrentIndex(1);
        // The picture-size event gave the real ratio of the sub stream.
        QTRY_COMPARE(surface->videoFrame()->geometry(),
                     QSubWidget::fitRect(surface->width(), surface->height(), 20, true, 352.0 / 288.0));
        screenshot(p, QStringLiteral("aspect-original"));
        pane->proportionBox()->setCurrentIndex(0);
        QCOMPARE(surface->videoFrame()->geometry(), QRect(0, 20, surface->width(), surface->height() - 20));
        // The box's list opens 80 pixels wide, whatever the box's own width.
        QComboBox* box = pane->proportionBox();
        click(box);
        QTRY_VERIFY(box->view()->isVisible());
        QCOMPARE(box->view()->width(), 80);
        screenshot(p, QStringLiteral("aspect-list"));
        QTest::keyClick(box->view(), Qt::Key_Escape);
        QTRY_VERIFY(!box->view()->isVisible());
        auto* other = qobject_cast<CMonitorWidget*>(panes(p)->paneAt(1));
        click(pane->audioButton());
        QTRY_VERIFY(Kessa_Client_isSounding(p->windowBase()) > 0);
        click(other->audioButton());
        QTRY_VERIFY(Kessa_Client_isSounding(p->windowBase() + 1) > 0);
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(40, 60));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(40, 60));
        QTRY_VERIFY(Kessa_Client_isSounding(p->windowBase()) > 0);
        QTRY_VERIFY(Kessa_Client_isSounding(p->windowBase() + 1) <= 0);
        closeAll(p);
    }

    // A device that goes offline while shown: its panes go idle, the others
    // keep drawing; when it returns its channels come back where they were.
    void offlineDeviceGoesIdle()
    {
        CRealPlayWidget* p = clearedPage(2, 4);
        QVERIFY(p);
        QVERIFY(play(p, {{device16, 0}, {device4, 0}}));
        QVERIFY(devsim::Simulator::instance().setOnline(sim4, false));
        QTRY_VERIFY_WITH_TIMEOUT(!panes(p)->paneAt(1)->isPlaying(), 30000);
        QVERIFY(panes(p)->paneAt(0)->isPlaying());
        QString why;
        QVERIFY2(marksShown(p, {Mark{sim16 & 0x3F, 0, 1}}, &why), qPrintable(why));
        screenshot(p, QStringLiteral("offline"));
        // On its return the same channel comes back in the same pane and stream.
        QVERIFY(devsim::Simulator::instance().setOnline(sim4, true));
        QTRY_VERIFY_WITH_TIMEOUT(panes(p)->paneAt(1)->isPlaying(), 60000);
        QVERIFY2(marksShown(p, {Mark{sim16 & 0x3F, 0, 1}, Mark{sim4 & 0x3F, 0, 1}}, &why), qPrintable(why));
        screenshot(p, QStringLiteral("offline-back"));
        closeAll(p);
    }

    // A channel opened on one page (by the tree's menu: a double click on a
    // playing channel closes it) leaves the page where it played: moved
    // between pages 2 and 3 and back, only its newest pane plays.
    void channelOpenedOnAnotherPageClosesHere()
    {
        CRealPlayWidget* p2 = clearedPage(2, 4);
        QVERIFY(p2);
        CRealPlayWidget* p3 = clearedPage(3, 4);
        QVERIFY(p3);
        QCOMPARE(p3->windowBase(), 64);
        struct Step {
            CRealPlayWidget* to;
            CRealPlayWidget* from;
        };
        const Step steps[] = {{p2, nullptr}, {p3, p2}, {p2, p3}, {p3, p2}};
        QString why;
        QSignalSpy opens(CGlobalLogic::Instance(), &CGlobalLogic::showVideoRsp);
        for (const Step& step : steps) {
            page(step.to == p2 ? 2 : 3);
            panes(step.to)->SetActiveWnd(1);
            step.to->onActiveWnd(1);
            channelMenu(step.to, device16, 5, QStringLiteral("Main Stream"));
            const int here = step.to->windowBase() + 1;
            QTRY_VERIFY2_WITH_TIMEOUT(panes(step.to)->paneAt(1)->isPlaying() && f->isWindowPlaying(here) > 0,
                                      qPrintable(QStringLiteral("active %1, pane %2, core %3, opens %4")
                                                     .arg(step.to->activeWindow())
                                                     .arg(panes(step.to)->paneAt(1)->isPlaying())
                                                     .arg(f->isWindowPlaying(here))
                                                     .arg(opens.count())),
                                      15000);
            QVERIFY2(marksShown(step.to, {Mark{sim16 & 0x3F, 5, 0}}, &why, 1), qPrintable(why));
            if (!step.from)
                continue;
            const int there = step.from->windowBase() + 1;
            QTRY_VERIFY2_WITH_TIMEOUT(!panes(step.from)->paneAt(1)->isPlaying() && f->isWindowPlaying(there) <= 0,
                                      qPrintable(QString::number(there)), 10000);
            QVERIFY(panes(step.to)->paneAt(1)->isPlaying());
        }
        screenshot(p3, QStringLiteral("moved-to-page3"));
        page(2);
        screenshot(p2, QStringLiteral("left-page2"));
        closeAll(p3);
    }

    // The toggle button beside the tree hides the tree and shows it again.
    void toggleButtonHidesTheTree()
    {
        CRealPlayWidget* p = page(2);
        auto* toggle = p->findChild<QToolButton*>(QStringLiteral("ToggleButton"));
        QVERIFY(toggle);
        QCOMPARE(toggle->toolTip(), QStringLiteral("Toggle"));
        QVERIFY(p->deviceTree()->isVisible());
        const int gridWidth = p->display()->width();
        click(toggle);
        QTRY_VERIFY(!p->deviceTree()->isVisible());
        QTRY_VERIFY(p->display()->width() > gridWidth);
        screenshot(p, QStringLiteral("tree-hidden"));
        click(toggle);
        QTRY_VERIFY(p->deviceTree()->isVisible());
        QTRY_COMPARE(p->display()->width(), gridWidth);
    }

    // A tree row dropped on a pane is refused, by the pane and by the page,
    // and opens nothing.
    void droppedTreeItemOpensNothing()
    {
        CRealPlayWidget* p = clearedPage(2, 4);
        QVERIFY(p);
        QStandardItem* item = CModelManager::Instance()->findChannelItem(ModelDeviceTree, device16, 2, NodeChannel);
        QVERIFY(item);
        std::unique_ptr<QMimeData> mime(item->model()->mimeData({item->index()}));
        QVERIFY(mime && mime->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")));
        QSignalSpy opens(p->deviceTree(), &CDeviceTreeWidget::realPlay);
        // The core's windows as they are (the added devices keep a window
        // each for their first open): the drop changes none of them.
        auto windows = [&] {
            QString list;
            for (int i = 0; i < 4; ++i) {
                int device = 0, channel = 0;
                const int r = Kessa_Client_GetWndChannelInfo(p->windowBase() + i, &device, &channel);
                list += QStringLiteral("%1:%2/%3/%4 ").arg(f->isWindowPlaying(p->windowBase() + i)).arg(r).arg(device).arg(channel);
            }
            return list;
        };
        const QString before = windows();
        QWidget* frame = panes(p)->paneAt(2)->subWidget()->videoFrame();
        QVERIFY(!frame->acceptDrops());
        for (QWidget* target : {frame, static_cast<QWidget*>(p)}) {
            const QPoint at = target == frame ? frame->rect().center() : p->mapFromGlobal(frame->mapToGlobal(frame->rect().center()));
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QVERIFY(!enter.isAccepted());
            QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            QVERIFY(!drop.isAccepted());
        }
        // Anything the drop had started would have reached the core by now.
        settle(500);
        QCOMPARE(opens.count(), 0);
        for (int i = 0; i < 4; ++i)
            QVERIFY(!panes(p)->paneAt(i)->isPlaying());
        QCOMPARE(windows(), before);
    }

    // A view whose device was removed since: only that device's pane stays
    // idle, the others show their channels. (Last: the camera is gone.)
    void removedDeviceLeavesOnlyItsPaneIdle()
    {
        CRealPlayWidget* p = clearedPage(2, 4);
        QVERIFY(p);
        QVERIFY(play(p, {{device16, 8}, {device4, 3}, {device16, 9}}));
        const QString name = QStringLiteral("Removed camera");
        saveView(p, name);
        QCOMPARE(toast(), QStringLiteral("View is added success"));
        const int viewId = viewNamed(name);
        QVERIFY(viewId > 0);
        closeAll(p);
        QVERIFY(f->removeDevice(device4) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!CModelManager::Instance()->findDeviceItem(ModelDeviceTree, device4), 10000);
        clickSplit(p, 1);
        p->onPlayView(viewId);
        QCOMPARE(p->getWindowMode(), 4);
        QString why;
        QVERIFY2(marksShown(p, {Mark{sim16 & 0x3F, 8, 1}}, &why), qPrintable(why));
        QVERIFY2(marksShown(p, {Mark{sim16 & 0x3F, 9, 1}}, &why, 2), qPrintable(why));
        // The removed camera's pane: idle in the page and in the core.
        QTRY_VERIFY_WITH_TIMEOUT(f->isWindowPlaying(p->windowBase() + 1) <= 0, 10000);
        QVERIFY(!panes(p)->paneAt(1)->isPlaying());
        QVERIFY(!panes(p)->paneAt(3)->isPlaying());
        screenshot(p, QStringLiteral("view-removed-device"));
        closeAll(p);
    }
};

int main(int argc, char** argv)
{
    return window_pages::run<LivePagesTest>(argc, argv);
}

#include "test_live_pages.moc"
