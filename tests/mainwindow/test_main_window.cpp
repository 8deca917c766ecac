// The main window, its tab bar, home page, page manager, alarm tip, wizard
// and small boxes, driven with mouse and keyboard on an Xvfb of the test's
// own over the real core (accounts with chosen rights made through it) and
// the device simulator.
#include "MainWindowSupport.h"
#include "WindowManagerClose.h"

#include "CAboutDialog.h"
#include "CAppVersionInfo.h"
#include "CButtonPanel.h"
#include "CCaptureDialog.h"
#include "CDesktopInfoTipWidget.h"
#include "CDeviceConfigWidget.h"
#include "CFunToolButton.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CHomeWidget.h"
#include "CMainIni.h"
#include "CMainTabBar.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CNorlaMainWidget.h"
#include "CRealPlayWidget.h"
#include "CSqlLogManager.h"
#include "CWaitingWidget.h"
#include "CWizardDlg.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"
#include "LoginedUser.h"
#include "GuiTestSupport.h"
#include "store/CIniStore.h"
#include "KessaCppRecords.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "Nimbrel.h"

#include <functional>
#include <memory>

using namespace mainwindow_test;

namespace {

// loginAdmin() passes it, so the core in the fresh folder must accept it for the admin account;
// otherwise initTestCase() and every cleanup() fail.
const char* kAdminPassword = "qelto";

// What the running test does with the next question box. While it is empty, answerHook() ends an
// open box without pressing anything.
std::function<void(CMessageBox*)> g_answer;

// Answers an open box; a box still open afterwards is ended, so that a
// failure never hangs the test.
void answerHook(CMessageBox* box)
{
    // Runs for each box that opens, so one g_answer serves several questions in a row until a test
    // replaces it.
    if (g_answer)
        g_answer(box);
    // The zero timer ends the box from the event loop, after this hook has returned. The box is
    // the timer's context object, so nothing fires if the box is destroyed first.
    if (box->isVisible())
        QTimer::singleShot(0, box, [box] { box->done(-99); });
}

// Presses the box's button of that text with the mouse.
std::function<void(CMessageBox*)> pressButton(const QString& text, QStringList* seen = nullptr)
{
    // The button text is copied, but seen is kept as a pointer, so that list must live as long as
    // the returned function may still be called.
    return [text, seen](CMessageBox* box) {
        // A failed check leaves this lambda and not the test. The box is then still visible, and
        // answerHook() ends it.
        QVERIFY(QTest::qWaitForWindowExposed(box->innerBox()));
        // Recorded before the buttons are searched, so the question is in the list even when the
        // wanted button is missing.
        if (seen)
            *seen << box->textLabel()->text();
        for (QPushButton* b : box->customButtons()) {
            if (b->text() == text) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no button ") + text));
    };
}

// Reads the one shared toast, whose text outlasts a test. A check that some action gave no toast,
// or a new one, needs clearToast() before the action.
QString toast()
{
    return FancyMessageBox::Instance()->text();
}

void clearToast()
{
    FancyMessageBox::Instance()->setText(QString());
}

// Mouse input through the widget's window, the way the window system
// delivers it.
void clickInWindow(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(-1, -1))
{
    // Pending layout requests first: the widget must be where it is drawn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    // The default point (-1, -1) stands for the centre. A home button of 140 by 100 is clicked at
    // (69, 49), as QRect::center() rounds down.
    if (at == QPoint(-1, -1))
        at = w->rect().center();
    // The events go to the QWindow, so Qt itself looks up the widget under the point, and a
    // covered widget does not get the click. The window handle exists only once the window has
    // been created, so callers show the window first.
    QWindow* window = w->window()->windowHandle();
    const QPoint p = w->mapTo(w->window(), at);
    QTest::mousePress(window, button, {}, p);
    QTest::mouseRelease(window, button, {}, p);
}

// Searches the three button groups of the home page. Null means that the page does not offer the
// function to this user at all, which the tests tell apart from a button that is there but answers
// with a toast.
CFunToolButton* homeButton(CNorlaMainWidget* w, int id)
{
    for (int g = 0; g < 3; ++g) {
        if (CFunToolButton* b = w->homeWidget()->panel(g)->button(id))
            return b;
    }
    return nullptr;
}

} // namespace

// The tests share one process, one core and its stores, and one page manager at a time. Each runs
// with the administrator logged in unless it logs in someone else, and cleanup() brings that state
// back. Tests with a main window call freshManager() first and hold the window in a local, so it
// goes before cleanup() drops the manager. State kept in files, the log or CGlobalData carries
// over, so tests compare with a count taken before or put values back.
class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    // The one instance of the core's logic, borrowed here: initTestCase() fetches it, and
    // cleanupTestCase() ends it through UnInstance().
    CGlobalLogic* f = nullptr;

    // Kind 0 with no server address is a local account; the cloud test passes 1 and an address. A
    // failed check returns from this helper only, so the calling test is marked failed but runs
    // on.
    void login(const QString& user, const QString& password)
    {
        QCOMPARE(f->userLogin(user, password, 0, QString()), 1);
        QCOMPARE(LoginedUser::name(), user);
    }
    void loginAdmin() { login(QStringLiteral("admin"), QLatin1String(kAdminPassword)); }
    // A local operator with exactly these rights, made through the core.
    void loginOperator(const QString& name, int rights)
    {
        // An account left by an earlier data row is edited instead of added, so all rows of a test
        // can use one name with different rights. cleanup() runs between rows, so the change is
        // made from the administrator's login.
        if (f->checkUserExist(name) == 1)
            QVERIFY(f->editUser(name, name, QStringLiteral("pw"), rights) >= 0);
        else
            QVERIFY(f->addUser(name, QStringLiteral("pw"), rights) >= 0);
        login(name, QStringLiteral("pw"));
    }
    // A fresh page manager: no pages, no marks.
    void freshManager()
    {
        // Without this the marks of an earlier test would shift the results: with live page 0
        // still marked, the first "Monitor" would open page 1.
        CFuncWidgetManager::UnInstance();
        CFuncWidgetManager::Instance();
    }
    // The last argument 0 makes a main window; torn-off ones are made with 1. The size fits the
    // 1280 by 1024 screen of the test server at position (0, 0). Answers null when the window is
    // not exposed in time, so callers check the result before they use it.
    std::unique_ptr<CNorlaMainWidget> mainWindow()
    {
        auto w = std::make_unique<CNorlaMainWidget>(nullptr, CNorlaMainWidget::windowFlagsFromSettings(), 0);
        w->resize(1000, 650);
        w->move(0, 0);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }
    void writeVersionFile(const QString& text)
    {
        QFile file(CMainIni::applicationFolder() + QStringLiteral("/version.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        // Closed before the reader is dropped, so that the next reader finds the whole text on the
        // disk and not a part still in the buffer.
        file.close();
        // The version file is read once, when its reader is made.
        CAppVersionInfo::UnInstance();
    }
    // Rows of the logged-in user's client log of the last day.
    static QList<Kessa_LogInfo> logRows(int table, int subType)
    {
        // Rows come one by one through a signal while backupLogInfo() runs, and the lambda gathers
        // them here. Table 0 holds the operations, where sub-type 1 is a login and 2 a logout.
        QList<Kessa_LogInfo> out;
        CSqlLogManager* m = CSqlLogManager::existing();
        // No log manager gives an empty list, which looks the same as a log without rows. Tests
        // that count rows therefore wait until the log exists and is opened.
        if (!m)
            return out;
        auto c = connect(m, &CSqlLogManager::emitGetBackupLogInfo, [&out](Kessa_LogInfo r, int) { out << r; });
        const QDateTime now = QDateTime::currentDateTime();
        m->backupLogInfo(now.addDays(-1), now.addDays(1), table, subType, -1);
        // The lambda refers to the local list, so the connection must not outlive this call.
        disconnect(c);
        return out;
    }

private slots:
    void initTestCase()
    {
        // The folder comes before the core, which keeps its stores beside the program, and the
        // hook comes before any code that could ask a question and block.
        prepareApplicationFolder();
        CMessageBox::setOpenHook(answerHook);
        f = CGlobalLogic::Instance(0);
        loginAdmin();
        writeVersionFile(QStringLiteral("[info]\nappname=Norla\nversion=V1.2.3.4.5\nreleasedate=20261201\n"
                                        "email=help@example.invalid\nhomepage=https://example.invalid/\n"));
    }

    // Runs after each test and each data row, also after a failed one. The answer goes first,
    // since it may refer to locals of the test that has just ended; the pages go before the login
    // changes the user under them.
    void cleanup()
    {
        g_answer = nullptr;
        CFuncWidgetManager::UnInstance();
        loginAdmin();
    }

    // Pages go first, while the log and the core they work with still exist, then the log manager,
    // the core and the global state.
    void cleanupTestCase()
    {
        CFuncWidgetManager::UnInstance();
        CAppVersionInfo::UnInstance();
        CSqlLogManager::UnInstance();
        CGlobalLogic::UnInstance();
        CGlobalData::UnInstance();
        delete FancyMessageBox::Instance();
    }

    // ---- page manager ----

    // Yes on a window where a torn-off live page and the main window's own
    // live page record a simulated camera on an all-day window schedule: the
    // recordings stop before the torn-off window goes, its pane's preview
    // closes in the core, and no schedule pass starts a recording again.
    // First of the tests, while no earlier close has stopped recordings.
    void yesStopsRecordingBeforeTornOffWindowsGo()
    {
        // The login's store load has ended (its login row is written then):
        // the settings below are not raced by the load.
        QTRY_VERIFY_WITH_TIMEOUT(CSqlLogManager::existing() && CSqlLogManager::existing()->isOpened() &&
                                     !logRows(0, 1).isEmpty(), 60000);
        // The manager is renewed only after the wait, when the user's stores are loaded.
        freshManager();
        const QString disk = CMainIni::applicationFolder() + QStringLiteral("/record-disk");
        QVERIFY(QDir().mkpath(disk));
        // The recordings go into a folder below the test's own application folder, so the disk of
        // the machine's real settings is not used.
        Kessa_RecordSettings values;
        values.packageTime = 30;
        values.disks = {disk.toStdString()};
        QCOMPARE(Kessa_Client_SetRecordSettings(&values), 1);
        // Schedules belong to windows, not to cameras. A live page has 64 windows, so 0 is the
        // first pane of page 0 and 64 the first pane of page 1.
        for (const int window : {0, 64}) {
            Kessa_WindowRecordSchedule allDay{};
            allDay.Wnd = window;
            allDay.Enable = 1;
            allDay.DaysOfWeek = 1;
            allDay.bDaysWeek = 1;
            QCOMPARE(Kessa_Client_SetCalendo(&allDay), 1);
        }
        const int group = Kessa_Client_AddGroup("Recorded");
        QVERIFY(group > 0);
        const int camera = Kessa_Client_AddDeviceByIP("127.0.0.13", 34567, "admin", "admin", KESSA_VENDOR_ZEPH,
                                                      "Camera A", group);
        QVERIFY(camera > 0);
        Kessa_DeviceInfo d;
        // The device is added at once but logs in on its own time. The previews below need that
        // login, so a handle above zero is awaited.
        QTRY_VERIFY_WITH_TIMEOUT(Kessa_Client_GetDeviceInfo(camera, &d) > 0 && d.LoginHandle > 0, 30000);

        auto w = mainWindow();
        QVERIFY(w);
        w->onSelectedFuction(2);   // live page 0: windows 0-63
        w->onSelectedFuction(3);   // live page 1: windows 64-127, stays in the main window
        // Page 0 is shown again before its tab is torn off, which leaves page 1 as the live page
        // of the main window.
        w->onSelectedFuction(2);
        // Stands for a drag that ended outside any tab bar, without moving the mouse: IgnoreAction
        // makes the bar give the tab up, and the main window puts the page into a window of its
        // own.
        w->tabBar()->tab(2)->finishDrag(Qt::IgnoreAction);
        CFuncWidgetManager* m = CFuncWidgetManager::Instance();
        // A QPointer turns null when the window is deleted, so the test can look at it after the
        // close without touching freed memory.
        QPointer<QWidget> torn = m->existingWidget(2)->window();
        QVERIFY(torn && torn != w.get());

        // The kinds of report in the order they may arrive. The numbers matter for reading a
        // failure: the trail "0:1 64:1 0:2" says recording off on windows 0 and 64, then window 0
        // closed.
        enum Kind { RecordOn, RecordOff, Closed };
        struct Report {
            int window;
            Kind kind;
        };
        QList<Report> reports;
        // Both lambdas write into the local list, so they are disconnected once the last reports
        // are in.
        auto c1 = connect(f, &CGlobalLogic::updateRecordStatus, [&](long, int, int window, bool on) {
            reports << Report{window, on ? RecordOn : RecordOff};
        });
        auto c2 = connect(f, &CGlobalLogic::closeVideoRsp, [&](int window) { reports << Report{window, Closed}; });
        // Index of the first report of that kind for the window, or -1 for none. With 0 off, 64
        // off, 0 closed in the list, first(0, Closed) is 2 and first(64, Closed) is -1.
        auto first = [&](int window, Kind kind) {
            for (int i = 0; i < reports.size(); ++i)
                if (reports[i].window == window && reports[i].kind == kind)
                    return i;
            return -1;
        };
        for (const int window : {0, 64}) {
            QCOMPARE(f->startPreview(camera, 0, window, 1), 1);
            QTRY_COMPARE_WITH_TIMEOUT(Kessa_Client_IsWindowPlaying(window), 1, 30000);
            // The schedule passes every five seconds.
            QTRY_COMPARE_WITH_TIMEOUT(Kessa_Client_isRecording(window), 1, 20000);
        }
        // The start reports come through the event queue after the core
        // records: both are in before the close, so that a late one is not
        // taken for a start after it.
        QTRY_VERIFY_WITH_TIMEOUT(first(0, RecordOn) >= 0 && first(64, RecordOn) >= 0, 20000);
        screenshot(torn, QStringLiteral("torn_off_live_page_recording"));

        // Only what the close itself causes may count from here; the starts awaited above would
        // otherwise fail the checks for a new recording.
        reports.clear();
        g_answer = pressButton(QStringLiteral("Yes"));
        QVERIFY(w->close());
        // Checked without a wait: the torn-off window must be gone by the time close() returns.
        QVERIFY(!torn);
        QTRY_COMPARE_WITH_TIMEOUT(Kessa_Client_IsWindowPlaying(0), 0, 10000);
        // Window 64 is in the main window, so its recording must end although its pane goes on
        // playing. Window 0 loses both the recording and the preview.
        QTRY_COMPARE_WITH_TIMEOUT(Kessa_Client_isRecording(64), 0, 10000);
        QCOMPARE(Kessa_Client_isRecording(0), 0);
        // The main window's pane plays on until the shutdown; over a whole
        // schedule period (an observation, not a wait for an event) nothing
        // records it again.
        QTest::qWait(6000);
        QCOMPARE(Kessa_Client_IsWindowPlaying(64), 1);
        QCOMPARE(Kessa_Client_isRecording(64), 0);
        disconnect(c1);
        disconnect(c2);
        QString trail;
        for (const Report& r : reports)
            trail += QStringLiteral("%1:%2 ").arg(r.window).arg(int(r.kind));
        // The stop of every recording is queued before the panes' closes.
        QVERIFY2(first(0, RecordOn) < 0 && first(64, RecordOn) < 0, qPrintable(trail));
        // Just the torn-off pane may report a close. One for window 64 would mean that the main
        // window's pane was ended before the shutdown.
        QVERIFY2(first(0, Closed) >= 0 && first(64, Closed) < 0, qPrintable(trail));
        // Ends the preview the close left running before the camera is removed, so that the later
        // tests begin without a stream or an extra device.
        f->stopPreviewByWnd(64);
        QTRY_COMPARE_WITH_TIMEOUT(Kessa_Client_IsWindowPlaying(64), 0, 10000);
        QVERIFY(f->removeDevice(camera) >= 0);
    }

    // Asks for ids with and without a page. An unknown id must give null and not a blank page, and
    // a known one the same object each time, since windows hand pages to each other by pointer.
    void pageManagerCachesAndMakesOnlyKnownPages()
    {
        freshManager();
        CFuncWidgetManager* m = CFuncWidgetManager::Instance();
        // Home (0) belongs to the main window and "Monitor" (1) leads to one of the live pages, so
        // neither has a page here. The loop adds the gap from 17 to 39.
        QList<int> none{0, 1, 46, 99, -1};
        for (int id = 17; id <= 39; ++id)
            none << id;
        for (int id : none)
            QVERIFY2(!m->getWidget(id), qPrintable(QString::number(id)));
        const struct {
            int id;
            const char* className;
        } pages[] = {{2, "CRealPlayWidget"},   {5, "CRealPlayWidget"},     {7, "CPlaybackWidget"},
                     {8, "CRecordSettings"},   {9, "CLogInfoWidget"},      {10, "CTourConfigWidget"},
                     {11, "CSystemConfigWidget"}, {13, "CDeviceConfigWidget"}, {14, "CAlarmConfigWidget"},
                     {15, "CUserManageWidget"}, {16, "CMyCloudWidget"},    {41, "CBackupWidget"},
                     {42, "CDecCofingPanel"},  {44, "CCalendoWidget"},     {45, "CEMapWidget"}};
        for (const auto& p : pages) {
            QWidget* page = m->getWidget(p.id);
            QVERIFY2(page, p.className);
            // Compares the exact class; a cast would also let a derived class pass.
            QCOMPARE(page->metaObject()->className(), p.className);
            // Expanding in both directions lets the page fill the window it is put into, whatever
            // its size hint is.
            QCOMPARE(page->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
            QCOMPARE(page->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
            QCOMPARE(m->getWidget(p.id), page);  // cached: the same object
        }
        // Ids 2 to 5 are live pages 0 to 3, so a page starts at window (id - 2) * 64. Id 4 gives 2
        // * 64 = 128.
        QCOMPARE(qobject_cast<CRealPlayWidget*>(m->getWidget(4))->windowBase(), 128);
    }

    // Asking for the alarm tip (40) also makes the alarm list (12), which the tip opens on a
    // double click. The list must stay hidden until somebody asks for it.
    void tipMakesTheHiddenAlarmList()
    {
        freshManager();
        CFuncWidgetManager* m = CFuncWidgetManager::Instance();
        // Guards the test itself: with a list already there, the check after the tip is made would
        // prove nothing.
        QVERIFY(!m->existingWidget(12));
        auto* tip = qobject_cast<CDesktopInfoTipWidget*>(m->getWidget(40));
        QVERIFY(tip);
        QWidget* list = m->existingWidget(12);
        QVERIFY(list);
        QCOMPARE(list->metaObject()->className(), "CAlarmInfoWidget");
        QVERIFY(list->isHidden());
        QCOMPARE(m->getWidget(12), list);
        QCOMPARE(m->getWidget(40), static_cast<QWidget*>(tip));
        // A second request for the tip must not replace the list, or pointers taken earlier would
        // dangle.
        QCOMPARE(m->existingWidget(12), list);  // untouched when it exists
    }

    void rightsFollowTheAccountsRights_data()
    {
        // Each row but the first and the last sets one bit, so a function tied to the wrong bit
        // fails in the row that should grant it and in the one that should not.
        QTest::addColumn<int>("rights");
        QTest::newRow("none") << 0;
        QTest::newRow("live view") << (1 << 0);
        QTest::newRow("playback") << (1 << 1);
        QTest::newRow("device config") << (1 << 3);
        QTest::newRow("device manager") << (1 << 4);
        QTest::newRow("log and system") << (1 << 5);
        QTest::newRow("alarm config") << (1 << 6);
        QTest::newRow("e-map") << (1 << 7);
        QTest::newRow("record") << (1 << 9);
        QTest::newRow("all") << 0xFFFF;
    }
    void rightsFollowTheAccountsRights()
    {
        QFETCH(int, rights);
        loginOperator(QStringLiteral("rights"), rights);
        CFuncWidgetManager* m = CFuncWidgetManager::Instance();
        // Function id to the number of the right's bit. Several functions share a bit: live pages
        // and "Monitor" use bit 0, the log (9) and the system page (11) use bit 5.
        const QMap<int, int> bits{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 4},  {7, 1},
                                  {8, 9}, {9, 5}, {11, 5}, {13, 3}, {14, 6}, {45, 7}};
        // Ids without a bit, even the unknown 99, count as allowed. That the operator still does
        // not get the user manager (15) is decided by the main window's own table, as
        // dispatchTable() shows.
        QList<int> ids = bits.keys();
        ids << 0 << 10 << 12 << 15 << 16 << 40 << 41 << 42 << 43 << 44 << 99;
        for (int id : ids) {
            // With rights 1 << 5, ids 9 and 11 are allowed, 7 is not because it needs bit 1, and
            // 10 is allowed because it is not in the map.
            const bool expected = !bits.contains(id) || (rights & (1 << bits.value(id)));
            QVERIFY2(m->hasRight(id) == expected, qPrintable(QStringLiteral("id %1").arg(id)));
        }
    }

    // Each live page has a mark that says it is in use. "Monitor" takes the lowest unmarked page,
    // and closing a tab clears the mark.
    void livePageMarks()
    {
        freshManager();
        CFuncWidgetManager* m = CFuncWidgetManager::Instance();
        // A free page is handed out for "Monitor" (1) only; id 2 already names a page, so there is
        // nothing to choose.
        QCOMPARE(m->takeFreeLivePage(2), -1);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(m->takeFreeLivePage(1), i);
        // All four are marked now, so the fifth request finds none.
        QCOMPARE(m->takeFreeLivePage(1), -1);
        // releaseLivePage() takes function ids. 1 and 6 are no live pages, so the marks must not
        // change; a bare subtraction of 2 would give -1 and 4, both outside the four pages.
        m->releaseLivePage(1);
        m->releaseLivePage(6);
        for (int i = 0; i < 4; ++i)
            QVERIFY(m->isLivePageCreated(i));
        // Id 4 is page 2. It is now the one free page, so the next request answers 2 and not 0.
        m->releaseLivePage(4);
        QVERIFY(!m->isLivePageCreated(2));
        QCOMPARE(m->takeFreeLivePage(1), 2);
        m->releaseLivePage(3);
        QVERIFY(!m->isLivePageCreated(1));
        m->getWidget(3);  // asking for the page marks it
        QVERIFY(m->isLivePageCreated(1));
        // Takes the page number and not the function id, unlike releaseLivePage(): 1 here is the
        // page of id 3.
        m->setLivePageInUse(1, false);
        QVERIFY(!m->isLivePageCreated(1));
    }

    void capturedPictureFileRules()
    {
        freshManager();
        CFuncWidgetManager* m = CFuncWidgetManager::Instance();
        // The user's folders exist once the stores have loaded after the login.
        QTRY_VERIFY_WITH_TIMEOUT(!m->captureFolder().isEmpty(), 20000);
        const QString folder = m->captureFolder();
        QVERIFY2(!folder.isEmpty() && QFileInfo(folder).isDir(), qPrintable(folder));
        QTemporaryDir outside;
        // Writes either a real bitmap or plain text under a .bmp name. The second kind exists but
        // cannot be loaded, which is the failure the cases need.
        auto write = [](const QString& path, bool picture) {
            if (picture) {
                QImage image(64, 36, QImage::Format_RGB32);
                image.fill(Qt::darkGreen);
                return image.save(path, "BMP");
            }
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("not a picture") > 0;
        };
        // None means that no dialog may be expected: a file that does not load gives the toast and
        // no preview.
        enum Answer { None, Save, Cancel };
        const struct {
            const char* name;
            QString path;
            bool picture;
            Answer answer;
            bool toast;
            bool kept;
        } cases[] = {
            {"broken picture in the folder", folder + "/broken.bmp", false, None, true, false},
            {"picture cancelled", folder + "/cancel.bmp", true, Cancel, false, false},
            {"picture saved", folder + "/saved.bmp", true, Save, false, true},
            {"broken picture outside", outside.path() + "/outside.bmp", false, None, true, true},
            {"picture outside cancelled", outside.path() + "/outside2.bmp", true, Cancel, false, true},
            {"climbing out of the folder", folder + "/../climb.bmp", false, None, true, true},
        };
        // A capture is dropped when it cannot be loaded or is cancelled, but only when it lies in
        // the capture folder. The last case begins with the folder's path yet resolves to its
        // parent through "..", so comparing the text of the paths would delete a foreign file.
        for (const auto& c : cases) {
            QVERIFY2(write(c.path, c.picture), c.name);
            clearToast();
            if (c.answer != None) {
                // Set up before the call, because onPictureCaptured() returns only after the
                // dialog has been answered. The captured references stay valid for the same
                // reason.
                whenModal([&](QWidget* modal) {
                    auto* dialog = qobject_cast<CCaptureDialog*>(modal);
                    QVERIFY(dialog);
                    QVERIFY(QTest::qWaitForWindowExposed(dialog));
                    QTest::mouseClick(c.answer == Save ? dialog->saveButton() : dialog->cancelButton(),
                                      Qt::LeftButton);
                });
            }
            m->onPictureCaptured(1, 0, 0, c.path);
            QVERIFY2(QFile::exists(c.path) == c.kept, c.name);
            QVERIFY2((toast() == QStringLiteral("load picture failed")) == c.toast, c.name);
            // Removes what a case was meant to keep. For files already deleted this does nothing.
            QFile::remove(c.path);
        }
        // A link in the folder to a file elsewhere: neither is deleted.
        QVERIFY(write(outside.path() + "/target.bmp", false));
        // The name lies in the folder but the content does not. Following the link would delete a
        // file elsewhere, so the broken picture behind it must leave both in place.
        QVERIFY(QFile::link(outside.path() + "/target.bmp", folder + "/link.bmp"));
        m->onPictureCaptured(1, 0, 0, folder + "/link.bmp");
        // QFile::exists() follows links, so the link itself is checked with isSymLink().
        QVERIFY(QFileInfo(folder + "/link.bmp").isSymLink());
        QVERIFY(QFile::exists(outside.path() + "/target.bmp"));
        QFile::remove(folder + "/link.bmp");
        // An empty path: the toast, nothing deleted.
        clearToast();
        m->onPictureCaptured(1, 0, 0, QString());
        QCOMPARE(toast(), QStringLiteral("load picture failed"));
    }

    void trayMenuAndDetachedWindows()
    {
        freshManager();
        CFuncWidgetManager* m = CFuncWidgetManager::Instance();
        QVERIFY(m->trayIcon()->isVisible());
        QCOMPARE(m->trayMenu()->actions().size(), 2);
        QCOMPARE(m->alarmTipAction()->text(), QStringLiteral("Hide alarm tip"));
        QSignalSpy quit(m, &CFuncWidgetManager::closeAllWidget);
        // The second entry asks to quit. The manager only reports the wish through closeAllWidget
        // and leaves the closing to the main window, so nothing else happens here.
        m->trayMenu()->actions().at(1)->trigger();
        QCOMPARE(quit.count(), 1);
        QSignalSpy activated(m, &CFuncWidgetManager::activated);
        // Emitted by hand, which needs no system tray on the test's X server.
        emit m->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(activated.count(), 1);

        // A listed window that is no torn-off one stays alive.
        auto main = mainWindow();
        QVERIFY(main);
        // A bare pointer, because closeDetachedWindows() deletes this window. The last argument 1
        // marks it as torn off, and the manager goes by that mark and not by the list alone.
        QPointer<CNorlaMainWidget> torn = new CNorlaMainWidget(nullptr, Qt::WindowFlags(), 1);
        QVERIFY(m->addDetachedWindow(main.get()));
        QVERIFY(m->addDetachedWindow(torn));
        QVERIFY(m->closeDetachedWindows());
        QVERIFY(!torn);
        // The list is emptied of both windows, also of the main window that was left alive. Its
        // owner is still the local above.
        QCOMPARE(m->detachedWindowCount(), 0);
        QVERIFY(main->isVisible());
    }

    // ---- main window ----

    void dispatchTable_data()
    {
        QTest::addColumn<int>("user");  // 0 administrator, 1 operator with the rights
        QTest::addColumn<int>("rights");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("outcome");  // "page", "No Power!", "ignored"
        const struct {
            const char* name;
            int user, rights, id;
            const char* outcome;
        } rows[] = {
            {"admin home", 0, 0, 0, "page"},
            {"admin monitor id", 0, 0, 1, "ignored"},
            {"admin live 2", 0, 0, 2, "page"},
            {"admin playback", 0, 0, 7, "page"},
            {"admin user manager", 0, 0, 15, "page"},
            {"admin backup", 0, 0, 41, "page"},
            {"admin cloud page", 0, 0, 16, "ignored"},
            {"admin alarm tip", 0, 0, 40, "ignored"},
            {"admin unknown", 0, 0, 99, "ignored"},
            {"operator no live right", 1, 0, 2, "No Power!"},
            {"operator live right", 1, 1, 3, "page"},
            {"operator no playback right", 1, 1, 7, "No Power!"},
            {"operator playback right", 1, 2, 7, "page"},
            {"operator no device manager right", 1, 0, 13, "No Power!"},
            {"operator map right", 1, 1 << 7, 45, "page"},
            {"operator no map right", 1, 0, 45, "No Power!"},
            {"operator alarm info", 1, 0, 12, "page"},
            {"operator tour config", 1, 0, 10, "page"},
            {"operator no user manager row", 1, 0xFFFF, 15, "ignored"},
            {"operator backup", 1, 0, 41, "page"},
            {"operator cloud page", 1, 0xFFFF, 16, "ignored"},
            {"operator alarm tip", 1, 0xFFFF, 40, "ignored"},
        };
        for (const auto& r : rows)
            QTest::newRow(r.name) << r.user << r.rights << r.id << QString::fromLatin1(r.outcome);
    }
    void dispatchTable()
    {
        QFETCH(int, user);
        QFETCH(int, rights);
        QFETCH(int, id);
        QFETCH(QString, outcome);
        // For user 0 nothing is to be done: the administrator is already logged in.
        if (user == 1)
            loginOperator(QStringLiteral("restricted"), rights);
        freshManager();
        auto w = mainWindow();
        QVERIFY(w);
        // The user manager is a row for the administrator alone. Without the row the function is
        // neither on the home page nor open to a request.
        QCOMPARE(w->hasFunction(15), user == 0);
        QCOMPARE(homeButton(w.get(), 15) != nullptr, user == 0);
        QVERIFY(w->hasFunction(41));  // local accounts only; both are local
        // Start from another page than home, so that "ignored" is visible.
        w->onSelectedFuction(12);
        QCOMPARE(w->currentFunction(), 12);
        // Taken before the request, so that a refused function that still adds a tab is noticed.
        const int tabs = w->tabBar()->visibleTabs().size();
        clearToast();
        w->onSelectedFuction(id);
        // A request is first looked up among the window's rows and then checked for the right. An
        // operator with all rights who asks for 15 has no row and gets silence; one with no rights
        // who asks for 13 has the row and gets "No Power!".
        if (outcome == QLatin1String("page")) {
            QCOMPARE(w->currentFunction(), id);
            QCOMPARE(w->tabBar()->checkedId(), id);
            // Home has no page in the manager, so existingWidget(0) is null and the home widget
            // itself is expected on top.
            QCOMPARE(w->pageStack()->currentWidget(), CFuncWidgetManager::Instance()->existingWidget(id) ? CFuncWidgetManager::Instance()->existingWidget(id) : w->homeWidget());
            QVERIFY(toast().isEmpty());
        } else {
            QCOMPARE(w->currentFunction(), 12);
            QCOMPARE(w->tabBar()->checkedId(), 12);
            QCOMPARE(w->tabBar()->visibleTabs().size(), tabs);
            QCOMPARE(toast(), outcome == QLatin1String("ignored") ? QString() : tr("No Power!"));
        }
    }

    // Backup is for local accounts. A cloud login must lose the row, the button and the answer to
    // a request, not just one of them.
    void cloudAccountHasNoBackup()
    {
        QTemporaryDir dir;
        const QString accounts = dir.path() + QStringLiteral("/cloud.json");
        {
            // The inner block closes the file, so that its text is on the disk before the
            // simulator loads it.
            QFile file(accounts);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"({"accounts":[{"name":"ann","password":"pw1","devices":[]}]})");
        }
        QCOMPARE(ZephCloudSim_Load(accounts.toLocal8Bit().constData()), 1);
        const int result = f->userLogin(QStringLiteral("ann"), QStringLiteral("pw1"), 1, QStringLiteral("127.0.0.1"));
        // Without a cloud login there is nothing to check, so the test is skipped with the result
        // code and not failed.
        if (result != 1)
            QSKIP(qPrintable(QStringLiteral("the cloud stand-in refused the login: %1").arg(result)));
        Kessa_UserInfo user;
        QVERIFY(LoginedUser::info(&user));
        QCOMPARE(user.AccountKind, 1);
        freshManager();
        auto w = mainWindow();
        QVERIFY(w);
        QVERIFY(!w->hasFunction(41));
        QVERIFY(!homeButton(w.get(), 41));
        w->onSelectedFuction(41);
        // The window began on Home and must still be there: the request for the missing row is
        // ignored.
        QCOMPARE(w->currentFunction(), 0);
    }

    void homePagesScreenshots()
    {
        freshManager();
        {
            // The block ends the administrator's window before the login changes and the page
            // manager is replaced under it.
            auto w = mainWindow();
            QVERIFY(w);
            QCOMPARE(w->currentFunction(), 0);
            QCOMPARE(w->tabBar()->checkedId(), 0);
            // Buttons in the order of the table, in their groups.
            QList<int> ids;
            // Reads the groups from left to right into one list, so the comparison covers both the
            // order and the grouping. The live pages 2 to 5 have no buttons; "Monitor" (1) stands
            // for them.
            for (int g = 0; g < 3; ++g)
                for (CFunToolButton* b : w->homeWidget()->panel(g)->buttons())
                    ids << b->function();
            QCOMPARE(ids, (QList<int>{1, 6, 7, 8, 9, 12, 13, 14, 10, 15, 11, 45, 42, 41, 43, 44}));
            screenshot(w.get(), QStringLiteral("main_window_administrator"));
        }
        loginOperator(QStringLiteral("viewer"), 1);
        freshManager();
        auto w = mainWindow();
        QVERIFY(w);
        // The operator lacks the user manager's button, while the playback button below is shown
        // and refuses. The rights do not hide buttons; the rows do.
        QVERIFY(!homeButton(w.get(), 15));
        screenshot(w.get(), QStringLiteral("main_window_restricted_user"));
        // A home button the user has no right for answers with the toast.
        clearToast();
        clickInWindow(homeButton(w.get(), 7));
        QCOMPARE(toast(), tr("No Power!"));
        QCOMPARE(w->currentFunction(), 0);
    }

    void homeButtonsMouseAndTip()
    {
        freshManager();
        auto w = mainWindow();
        QVERIFY(w);
        CFunToolButton* playback = homeButton(w.get(), 7);
        QVERIFY(playback);
        // Right button and a release outside the button: nothing.
        clickInWindow(playback, Qt::RightButton);
        QCOMPARE(w->currentFunction(), 0);
        QWindow* window = w->windowHandle();
        // Pressed inside and released 3 pixels beyond the right edge, which must cancel the click
        // as with any push button.
        QTest::mousePress(window, Qt::LeftButton, {}, playback->mapTo(w.get(), QPoint(5, 5)));
        QTest::mouseRelease(window, Qt::LeftButton, {}, playback->mapTo(w.get(), QPoint(playback->width() + 3, 5)));
        QCOMPARE(w->currentFunction(), 0);
        // The tip line follows the mouse.
        CButtonPanel* panel = w->homeWidget()->panel(0);
        QTest::mouseMove(window, playback->mapTo(w.get(), QPoint(10, 10)));
        QTRY_COMPARE(panel->tipLabel()->text(), QStringLiteral("Playback"));
        // The point (2, 2) of the panel lies beside the buttons, so leaving the button must clear
        // the line. Mouse moves arrive through the event loop, hence the waiting compare.
        QTest::mouseMove(window, panel->mapTo(w.get(), QPoint(2, 2)));
        QTRY_COMPARE(panel->tipLabel()->text(), QString());
        clickInWindow(playback);
        QCOMPARE(w->currentFunction(), 7);
        // Keyboard: space on a focused button goes through the button group.
        w->tabBar()->selectTab(0);
        CFunToolButton* log = homeButton(w.get(), 9);
        log->setFocus();
        // The key goes to the button without a mouse event, so this fails if the opening hangs on
        // the mouse handlers alone.
        QTest::keyClick(log, Qt::Key_Space);
        QCOMPARE(w->currentFunction(), 9);
        // The automatic ids and the group bounds.
        CHomeWidget home;
        // Groups run from 0 to 2. Group 3 must be refused with -1 and not reach past the panels.
        QCOMPARE(home.addFunction(3, "x", "x", QString(), 50, "Map"), -1);
        // An id of -1 asks for an automatic one. The numbering runs on across groups, so the
        // button in group 1 gets the next number after the one in group 0.
        const int first = home.addFunction(0, "a", "a", QString(), -1, "NoSuchIcon");
        QCOMPARE(home.addFunction(1, "b", "b", QString(), -1, "Map"), first + 1);
        CFunToolButton* missing = home.panel(0)->button(first);
        // A button whose picture does not exist keeps its full size, so the layout does not
        // collapse; the style sheet still names the missing file.
        QCOMPARE(missing->size(), QSize(140, 100));
        QVERIFY(missing->styleSheet().contains(QStringLiteral("NoSuchIcon_normal.png")));
    }

    void monitorFiveTimes()
    {
        freshManager();
        auto w = mainWindow();
        QVERIFY(w);
        QList<int> opened;
        for (int i = 0; i < 5; ++i) {
            // Each opening leaves Home, so the way back is needed before the button can be clicked
            // again.
            w->tabBar()->selectTab(0);
            clickInWindow(homeButton(w.get(), 1));
            opened << w->currentFunction();
        }
        // The free pages 0 to 3 give the functions 2 to 5. The fifth click finds no free page and
        // shows the last one again, without a new tab.
        QCOMPARE(opened, (QList<int>{2, 3, 4, 5, 5}));
        for (int id = 2; id <= 5; ++id)
            QVERIFY(w->tabBar()->hasTab(id));
        // Closing a live tab frees its page for the next "Monitor".
        CMainTab* tab3 = w->tabBar()->tab(3);
        // Closed as its close button does it. That frees page 1, and as the lowest free page it is
        // the one the next "Monitor" opens, as function 3.
        w->tabBar()->onClosed(tab3->button());
        QVERIFY(!w->tabBar()->hasTab(3));
        w->tabBar()->selectTab(0);
        clickInWindow(homeButton(w.get(), 1));
        QCOMPARE(w->currentFunction(), 3);
    }

    void sameFunctionTwiceOneTabOnePage()
    {
        freshManager();
        auto w = mainWindow();
        QVERIFY(w);
        w->onSelectedFuction(7);
        const int pages = w->pageStack()->count();
        // Hidden tabs count too: a second tab could push another out of view, and the number of
        // visible ones would stay the same.
        const int tabs = w->tabBar()->visibleTabs().size() + w->tabBar()->hiddenTabs().size();
        QWidget* page = w->pageStack()->currentWidget();
        w->onSelectedFuction(0);
        w->onSelectedFuction(7);
        QCOMPARE(w->pageStack()->count(), pages);
        QCOMPARE(w->tabBar()->visibleTabs().size() + w->tabBar()->hiddenTabs().size(), tabs);
        QCOMPARE(w->pageStack()->currentWidget(), page);
        // A tab click shows it too.
        w->onSelectedFuction(0);
        clickInWindow(w->tabBar()->tab(7)->button());
        QCOMPARE(w->currentFunction(), 7);
    }

    void tearOffAndDockBack()
    {
        freshManager();
        // Written before the windows are made. The main window sets its own size in the helper; it
        // is the torn-off window that must take these values.
        kessa::CIniStore::write(CMainIni::applicationConfigPath(),
                                {{QStringLiteral("GUI/width"), 700}, {QStringLiteral("GUI/height"), 420},
                                 {QStringLiteral("GUI/minimizewidth"), 500}, {QStringLiteral("GUI/minimizeheight"), 300}});
        // The settings are cached, so without this an earlier read would hide the values just
        // written.
        CMainIni::resetCache();
        auto w = mainWindow();
        QVERIFY(w);
        w->onSelectedFuction(7);
        QWidget* page = w->pageStack()->currentWidget();
        // The torn-off window opens at the mouse position. The pointer is moved by the X server,
        // so the test waits until the new position is reported before it lets the drag end.
        QCursor::setPos(120, 90);
        QTRY_COMPARE(QCursor::pos(), QPoint(120, 90));
        // The drag ended outside any bar.
        w->tabBar()->tab(7)->finishDrag(Qt::IgnoreAction);
        CFuncWidgetManager* m = CFuncWidgetManager::Instance();
        QCOMPARE(m->detachedWindowCount(), 1);
        // The page itself moves to the new window. Finding the window through the old page pointer
        // proves that the page was not made a second time.
        auto* torn = qobject_cast<CNorlaMainWidget*>(page->window());
        QVERIFY(torn && torn != w.get());
        QCOMPARE(torn->tornOff(), 1);
        QVERIFY(QTest::qWaitForWindowExposed(torn));
        QVERIFY(!w->tabBar()->hasTab(7));
        // A torn-off window has a Home tab of its own beside the tab it was made for.
        QVERIFY(torn->tabBar()->hasTab(0));
        QVERIFY(torn->tabBar()->hasTab(7));
        QCOMPARE(torn->currentFunction(), 7);
        QCOMPARE(torn->geometry().topLeft(), QPoint(120, 90));
        QCOMPARE(torn->size(), QSize(700, 420));
        QCOMPARE(torn->minimumSize(), QSize(500, 300));
        // The main window lost its current page and must fall back to Home instead of showing an
        // empty stack.
        QCOMPARE(w->currentFunction(), 0);

        // Only the active window takes a device configuration request.
        torn->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(torn));
        emit f->config(42);
        QCOMPARE(torn->currentFunction(), 13);
        QVERIFY(!w->tabBar()->hasTab(13));
        QCOMPARE(qobject_cast<CDeviceConfigWidget*>(m->existingWidget(13))->selectedDevice(), 42L);

        // Docked back: the page moves, the torn-off window keeps Home.
        CMainTab* dragged = torn->tabBar()->tab(7);
        // What the target window does on a drop: it takes the tab's data and fetches the page from
        // the window that holds it. The 1 goes with docking; a tear-off reports 0.
        w->onDropWidget(dragged->info(), 1);
        // The drag then ends in the source as a move: nothing more.
        dragged->finishDrag(Qt::MoveAction);
        // The torn-off window is not closed by losing the tab; it still shows Home and the device
        // page.
        QCOMPARE(m->detachedWindowCount(), 1);
        QCOMPARE(page->window(), static_cast<QWidget*>(w.get()));
        QCOMPARE(w->currentFunction(), 7);
        QVERIFY(!torn->tabBar()->hasTab(7));
        QVERIFY(torn->tabBar()->hasTab(0));
        // Asking for a page a torn-off window holds moves it here.
        w->onSelectedFuction(13);
        QCOMPARE(w->currentFunction(), 13);
        QVERIFY(!torn->tabBar()->hasTab(13));
        QVERIFY(torn->tabBar()->hasTab(0));
        // Home must not be dragged out, otherwise a window could be left without a tab.
        QVERIFY(!torn->functionRow(0).detachable);
        // Ends the torn-off window while the main window still exists.
        m->closeDetachedWindows();
        CMainIni::resetCache();
    }

    void closeNoKeepsYesEnds()
    {
        freshManager();
        auto w = mainWindow();
        QVERIFY(w);
        w->onSelectedFuction(2);
        w->onSelectedFuction(7);
        w->tabBar()->tab(7)->finishDrag(Qt::IgnoreAction);
        CFuncWidgetManager* m = CFuncWidgetManager::Instance();
        // Page and window are both watched, since the window must not go and leave its page behind
        // or the other way round.
        QPointer<QWidget> tornPage = m->existingWidget(7);
        QPointer<QWidget> torn = tornPage->window();
        QTRY_VERIFY_WITH_TIMEOUT(CSqlLogManager::existing() && CSqlLogManager::existing()->isOpened(), 30000);
        // The log is shared by all tests, and earlier closes may have written logouts, so only the
        // difference counts.
        const int logouts = logRows(0, 2).size();

        QStringList asked;
        g_answer = pressButton(QStringLiteral("No"), &asked);
        // QWidget::close() answers false when the close event was ignored, which is how "No" keeps
        // the window.
        QVERIFY(!w->close());
        QCOMPARE(asked, QStringList{QStringLiteral("Do you want to close Norla?")});
        QVERIFY(w->isVisible());
        QVERIFY(torn && torn->isVisible());
        QVERIFY(w->tabBar()->hasTab(2));
        // "No" must change nothing, so the pages' marks and the log are checked as well as the
        // windows.
        QVERIFY(m->isLivePageCreated(0));
        QCOMPARE(logRows(0, 2).size(), logouts);

        g_answer = pressButton(QStringLiteral("Yes"));
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
        QVERIFY(!torn);        // the torn-off window went
        QVERIFY(!tornPage);    // and its page with it
        // The global state remembers page 0 as open, for bringing the layout back, while the
        // manager has already freed its mark. The remembering must come before the freeing, or the
        // layout would be lost.
        QVERIFY(CGlobalData::Instance()->isLivePageOpen(0));
        QVERIFY(!m->isLivePageCreated(0));
        // One logout row: operation, sub-type 2, no device.
        QTRY_COMPARE_WITH_TIMEOUT(logRows(0, 2).size(), logouts + 1, 10000);
        // The query answers the rows in order, so the new one is taken from the end. The -1 below
        // stand for no device and no channel.
        const Kessa_LogInfo logout = logRows(0, 2).last();
        QCOMPARE(logout.LogType, 0);
        QCOMPARE(logout.DeviceID, -1);
        QCOMPARE(logout.Channel, -1);
        // No page dangles: the page is made anew on request.
        QWidget* again = m->getWidget(7);
        QVERIFY(again);
        QCOMPARE(again->metaObject()->className(), "CPlaybackWidget");
        // This page was put into no window that would take it along, so the test deletes it.
        delete again;
    }

    // The window manager's close (WM_DELETE_WINDOW through the X server, as
    // a title bar's close button or Alt+F4 sends it) asks as the window's own
    // close button does: No keeps the window, Yes closes it.
    void windowManagerCloseAsks()
    {
        freshManager();
        auto w = mainWindow();
        QVERIFY(w);
        // Sending returns at once and the window answers later from its event loop. That is why
        // the checks below wait, unlike those after w->close().
        auto askToClose = [&] { QVERIFY(sendWindowManagerClose(w->winId())); };
        QStringList asked;
        g_answer = pressButton(QStringLiteral("No"), &asked);
        askToClose();
        QTRY_COMPARE_WITH_TIMEOUT(asked, QStringList{QStringLiteral("Do you want to close Norla?")}, 10000);
        QVERIFY(w->isVisible());
        g_answer = pressButton(QStringLiteral("Yes"), &asked);
        askToClose();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        // The same list gathers both questions, so 2 shows that the second request asked again
        // instead of closing on the earlier answer.
        QCOMPARE(asked.size(), 2);
    }

    // ---- tab bar ----

    void tabBarOverflowAndHiddenMenu()
    {
        freshManager();
        QWidget owner;
        owner.move(0, 0);
        auto* bar = new CMainTabBar(&owner);
        QSignalSpy selected(bar, &CMainTabBar::selectedFunction);
        // reservedWidth() is what the bar needs for everything but tabs, so this leaves 350 pixels
        // for tabs whatever the skin's buttons measure.
        owner.resize(bar->reservedWidth() + 350, 70);
        bar->setGeometry(0, 0, bar->reservedWidth() + 350, 70);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QCOMPARE(bar->width() - bar->reservedWidth(), 350);
        bar->addTab(QStringLiteral("Home"), QIcon(), false, nullptr, 0);
        // Home and three more fit; the fifth pushes the last visible one out.
        for (int id : {6, 7, 8})
            bar->addTab(QStringLiteral("Tab %1").arg(id), QIcon(), true, nullptr, id);
        QCOMPARE(bar->visibleTabs().size(), 4);
        QVERIFY(bar->hiddenTabs().isEmpty());
        QVERIFY(bar->hiddenTabsButton()->isHidden());
        bar->addTab(QStringLiteral("Tab 9"), QIcon(), true, nullptr, 9);
        QCOMPARE(bar->visibleTabs().size(), 4);
        QCOMPARE(bar->hiddenTabs().size(), 1);
        QVERIFY(bar->hiddenTabsButton()->isVisible());
        CMainTab* hidden = bar->hiddenTabs().first();
        // Read now, because hiddenTabs() changes as soon as the menu brings this tab back.
        const int hiddenId = hidden->info().id;
        // The new tab is selected when it is added, so it must not be the one that is pushed out.
        QVERIFY(hiddenId != 9);
        QVERIFY(hidden->isHidden());

        // The menu lists the hidden tab; choosing it brings it back.
        whenShown([&]() -> QWidget* { return bar->runningMenu(); }, [&](QWidget*) {
            QMenu* menu = bar->runningMenu();
            QCOMPARE(menu->actions().size(), 1);
            QCOMPARE(menu->actions().first()->text(), hidden->info().name);
            screenshotArea(owner.frameGeometry().united(menu->geometry()), QStringLiteral("hidden_tab_menu"));
            // No entry is active when the menu opens: the first key moves to the only entry, the
            // second chooses it.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        clickInWindow(bar->hiddenTabsButton());
        QTRY_VERIFY(!bar->runningMenu());
        QVERIFY(selected.contains(QVariantList{hiddenId}));
        QCOMPARE(bar->checkedId(), hiddenId);
        QVERIFY(bar->visibleTabs().contains(hidden));
        QVERIFY(hidden->isVisible());
        // The tab that came back needed room, so another had to go. The number hidden stays 1, but
        // it is a different tab.
        QCOMPARE(bar->hiddenTabs().size(), 1);

        // Removing a visible tab brings the last hidden one back; the used
        // width stays.
        const int used = bar->usedWidth();
        CMainTab* back = bar->hiddenTabs().last();
        bar->removeTab(hiddenId, true);
        QVERIFY(bar->hiddenTabs().isEmpty());
        QVERIFY(bar->visibleTabs().contains(back));
        QVERIFY(back->isVisible());
        QCOMPARE(bar->usedWidth(), used);
        QVERIFY(bar->hiddenTabsButton()->isHidden());
        // A wider bar shows everything again; a narrower one hides.
        bar->addTab(QStringLiteral("Tab 10"), QIcon(), true, nullptr, 10);
        // Four tabs are left after the removal, so the fifth overflows as before.
        QCOMPARE(bar->hiddenTabs().size(), 1);
        bar->resize(bar->reservedWidth() + 600, 70);
        QVERIFY(bar->hiddenTabs().isEmpty());
        QCOMPARE(bar->visibleTabs().size(), 5);
        // Resizing alone must sort the tabs anew. Five fit into 600, four into 350 and two into
        // 150; if the tabs were equally wide, that would put one above 70 and at most at 75
        // pixels.
        bar->resize(bar->reservedWidth() + 150, 70);
        QCOMPARE(bar->visibleTabs().size(), 2);
        QCOMPARE(bar->hiddenTabs().size(), 3);
        QVERIFY(bar->hiddenTabsButton()->isVisible());
    }

    void tabNamesWrapOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // Fifteen characters with the space: the longest name here that stays on one line although
        // it has a place to break.
        QTest::newRow("fifteen") << "Record Settings" << "Record Settings";
        QTest::newRow("short") << "Log" << "Log";
        QTest::newRow("long") << "Device Configuration" << "Device\n Configuration";
        // The spaces are at positions 2 and 8. The first comes too early for a break, so the line
        // ends at the second. The space itself stays and begins the new line, as in the row above.
        QTest::newRow("space before five") << "Aa Bbbbb Cccccccc" << "Aa Bbbbb\n Cccccccc";
        // Seventeen characters without a space cannot be broken and stay whole.
        QTest::newRow("no space") << "Abcdefghijklmnopq" << "Abcdefghijklmnopq";
    }
    void tabNamesWrapOnce()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QWidget owner;
        CMainTabBar bar(&owner);
        const int id = bar.addTab(name, QIcon(), true, nullptr, 30);
        QCOMPARE(bar.tab(id)->button()->text(), shown);
        // Adding the same id again only selects it.
        bar.addTab(QStringLiteral("other"), QIcon(), true, nullptr, 30);
        QCOMPARE(bar.tab(id)->button()->text(), shown);
        QCOMPARE(bar.visibleTabs().size(), 1);
        // A name wrapped by another bar (a docked tab) is not wrapped again.
        bar.addTab(bar.tab(id)->info().name, QIcon(), true, nullptr, 31);
        QCOMPARE(bar.tab(31)->button()->text(), shown);
    }

    void dropDecisions()
    {
        QWidget ownerA, ownerB;
        CMainTabBar barA(&ownerA), barB(&ownerB);
        barA.addTab(QStringLiteral("Playback"), QIcon(), true, nullptr, 7);
        barB.addTab(QStringLiteral("Log"), QIcon(), true, nullptr, 9);
        // Builds the data of a drag with a single format, so each case shows what that format
        // alone decides.
        auto mime = [](const char* format, const QByteArray& data) {
            auto* m = new QMimeData;
            if (format)
                m->setData(QLatin1String(format), data);
            return std::unique_ptr<QMimeData>(m);
        };
        QLabel stranger;
        // The source and the format decide together. The other bar's tab docks with the tab
        // format, but the same source is ignored when the data is a device tree item, a record
        // channel or an id, since those drags are meant for other widgets.
        const struct {
            const char* name;
            QObject* source;
            const char* format;
            QByteArray data;
            CMainTabBar::DropDecision expected;
        } cases[] = {
            {"own tab", barA.tab(7), "Type", "123456", CMainTabBar::DropLinked},
            {"other bar's tab", barB.tab(9), "Type", "123456", CMainTabBar::DropDocked},
            {"the bar itself", &barA, "Type", "123456", CMainTabBar::DropIgnored},
            {"no source", nullptr, "Type", "123456", CMainTabBar::DropAccepted},
            {"device tree items", barB.tab(9), "application/x-qabstractitemmodeldatalist", "x",
             CMainTabBar::DropIgnored},
            {"record plan channel", barB.tab(9), "recordChannel_id", "3", CMainTabBar::DropIgnored},
            {"data with an id", barB.tab(9), "id", "12", CMainTabBar::DropIgnored},
            {"another widget", &stranger, "Type", "123456", CMainTabBar::DropIgnored},
        };
        for (const auto& c : cases) {
            // decideDrop() answers without changing the bar, so all cases can run on the same two
            // bars.
            auto data = mime(c.format, c.data);
            QVERIFY2(barA.decideDrop(c.source, data.get()) == c.expected, c.name);
        }
        // A drag that ends on another bar (target move) or its own (link)
        // leaves the tab where it is; a move or none tears it off.
        QSignalSpy drops(&barA, &CMainTabBar::dropWidget);
        // Another bar has taken the tab, or it was dropped on its own bar. In both cases the
        // source must not tear it off as well.
        barA.tab(7)->finishDrag(Qt::TargetMoveAction);
        barA.tab(7)->finishDrag(Qt::LinkAction);
        QVERIFY(drops.isEmpty());
        QVERIFY(barA.hasTab(7));
        // The signal carries the tab's data first and then the kind, 0 for a tear-off. The tab
        // must leave the bar here; the receiver builds the new window from the data alone.
        barA.tab(7)->finishDrag(Qt::MoveAction);
        QCOMPARE(drops.count(), 1);
        QCOMPARE(drops.at(0).at(1).toInt(), 0);
        QVERIFY(!barA.hasTab(7));
    }

    void skinChangeAnsweredYesRestarts()
    {
        freshManager();
        auto w = mainWindow();
        QVERIFY(w);
        w->onSelectedFuction(3);
        // A mode set by hand, so that finding 9 again after the restart request proves that the
        // real layout was kept and not a default one.
        qobject_cast<CRealPlayWidget*>(CFuncWidgetManager::Instance()->existingWidget(3))->setWindowMode(9);
        kessa::CIniStore::write(LoginedUser::configPath(), {{QStringLiteral("Monitor/ResumePreview"), true}});
        // A file from earlier would make the later check for its existence worthless.
        QFile::remove(LoginedUser::folder() + QStringLiteral("/preview.xml"));
        const QString before = CMainIni::getTheme();
        // The current skin: nothing at all.
        w->tabBar()->onSelectSkin(before);
        QCOMPARE(CMainIni::getTheme(), before);
        // No: stored for the next start, the program goes on.
        g_answer = pressButton(QStringLiteral("No"));
        w->tabBar()->onSelectSkin(QStringLiteral("bright"));
        QCOMPARE(CMainIni::getTheme(), QStringLiteral("bright"));
        QVERIFY(!QFile::exists(LoginedUser::folder() + QStringLiteral("/preview.xml")));
        // Yes: the layout is kept and the loop ends with 799.
        CMainIni::setTheme(before);
        g_answer = pressButton(QStringLiteral("Yes"));
        // Must run inside exec() below: an exit code set while no event loop runs is lost, and the
        // loop would then go on.
        QTimer::singleShot(0, w.get(), [&] { w->tabBar()->onSelectSkin(QStringLiteral("bright")); });
        QTimer guard;
        guard.setSingleShot(true);
        // Ends the loop with -1 after 20 seconds, so that a missing restart fails the comparison
        // with 799 instead of hanging the test.
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
        guard.start(20000);
        QCOMPARE(QApplication::exec(), 799);
        // Function 3 is live page 1, with the mode set above.
        QVERIFY(CGlobalData::Instance()->isLivePageOpen(1));
        QCOMPARE(CGlobalData::Instance()->getLivePageWindowMode(1), 9);
        QVERIFY(QFile::exists(LoginedUser::folder() + QStringLiteral("/preview.xml")));
        // Skin and resume setting are stored in files, so they are put back by hand for the tests
        // that follow.
        CMainIni::setTheme(before);
        kessa::CIniStore::write(LoginedUser::configPath(), {{QStringLiteral("Monitor/ResumePreview"), false}});
    }

    void skinMenuListsTheSkins()
    {
        freshManager();
        auto w = mainWindow();
        QVERIFY(w);
        QStringList names;
        // Stays false when the current skin is not in the menu at all, so the final check covers
        // that case too.
        bool currentChecked = false;
        whenShown([&]() -> QWidget* { return w->tabBar()->runningMenu(); }, [&](QWidget*) {
            for (QAction* a : w->tabBar()->runningMenu()->actions()) {
                names << a->text();
                if (a->text() == CMainIni::getTheme())
                    currentChecked = a->isChecked();
            }
            // Closed without a choice, since picking a skin would ask for a restart.
            w->tabBar()->runningMenu()->close();
        });
        clickInWindow(w->tabBar()->skinButton());
        QTRY_VERIFY(!w->tabBar()->runningMenu());
        QVERIFY(names.contains(QStringLiteral("default")));
        QVERIFY(names.contains(QStringLiteral("bright")));
        QVERIFY(currentChecked);
    }

    // ---- application state ----

    void previewFileReopensLivePages()
    {
        freshManager();
        const QString folder = LoginedUser::folder();
        QVERIFY(QDir().mkpath(folder));
        {
            QFile file(folder + QStringLiteral("/preview.xml"));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Two pages: number 0 with nine panes and one camera in pane 3, and number 2 with
            // sixteen empty panes. Page 1 is left out on purpose of the check for tab 3 below.
            file.write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"\"?>\n<preview>\n"
                       "<page PageNo=\"0\" WndCount=\"9\" Detach=\"0\" Actived=\"0\">"
                       "<Monitor WndNo=\"3\" DeviceID=\"5\" Channel=\"1\" Stream=\"0\" Record=\"0\" Audio=\"0\"/></page>\n"
                       "<page PageNo=\"2\" WndCount=\"16\" Detach=\"0\" Actived=\"0\"/>\n</preview>\n");
        }
        auto w = mainWindow();
        QVERIFY(w);
        // The global state lives across tests, so the count is compared with its value before the
        // load.
        const int resumed = CGlobalData::Instance()->resumeCount();
        CGlobalData::Instance()->loadPreviewXml(folder, w.get());
        // PageNo 0 and 2 are the functions 2 and 4. Nothing may be opened for the number that is
        // not in the file.
        QVERIFY(w->tabBar()->hasTab(2));
        QVERIFY(w->tabBar()->hasTab(4));
        QVERIFY(!w->tabBar()->hasTab(3));
        CFuncWidgetManager* m = CFuncWidgetManager::Instance();
        QCOMPARE(qobject_cast<CRealPlayWidget*>(m->existingWidget(2))->getWindowMode(), 9);
        QCOMPARE(qobject_cast<CRealPlayWidget*>(m->existingWidget(4))->getWindowMode(), 16);
        // One camera is waiting to be resumed; the page without cameras adds nothing.
        QCOMPARE(CGlobalData::Instance()->resumeCount(), resumed + 1);
        int window = -1, stream = -1;
        // The preview is kept by device 5 and channel 1 until it is asked for. The window is the
        // page's base plus the pane: 0 * 64 + 3 = 3.
        QVERIFY(CGlobalData::Instance()->takeResumeWindow(5, 1, &window, &stream));
        QCOMPARE(window, 3);
        // Removed so that a later load does not reopen these pages.
        QFile::remove(folder + QStringLiteral("/preview.xml"));
    }

    void autoStartTourStartsPageTwosTour()
    {
        freshManager();
        auto w = mainWindow();
        QVERIFY(w);
        clearToast();
        // With no tour stored, the start ends at the toast. The toast therefore shows that
        // function 2 was opened and its tour was really asked to start.
        CGlobalData::Instance()->autoStartTour(w.get());
        QCOMPARE(w->currentFunction(), 2);
        QCOMPARE(toast(), QStringLiteral("No tour projects"));
    }

    // ---- tip, wizard, boxes ----

    void alarmTipCountsAndToggle()
    {
        freshManager();
        CFuncWidgetManager* m = CFuncWidgetManager::Instance();
        auto* tip = qobject_cast<CDesktopInfoTipWidget*>(m->getWidget(40));
        QVERIFY(tip);
        tip->move(700, 600);
        tip->show();
        QVERIFY(QTest::qWaitForWindowExposed(tip));
        // A negative count is shown as 0 and stays quiet. The last row goes back to 0 after a
        // positive count, so the colour and the animation must also be taken back.
        const struct {
            int unprocessed;
            const char* text;
            QColor colour;
            bool running;
        } counts[] = {{0, "0", Qt::black, false}, {-3, "0", Qt::black, false}, {5, "5", Qt::red, true},
                      {12, "12", Qt::red, true}, {0, "0", Qt::black, false}};
        for (const auto& c : counts) {
            tip->onUpdateUnprocessedInfoNum(20, c.unprocessed);
            QCOMPARE(tip->countLabel()->text(), QLatin1String(c.text));
            // Reads the active group explicitly, so the result does not depend on whether the tip
            // has the focus.
            QCOMPARE(tip->countLabel()->palette().color(QPalette::Active, QPalette::WindowText), c.colour);
            QCOMPARE(tip->movie()->state() == QMovie::Running, c.running);
        }
        tip->onUpdateUnprocessedInfoNum(20, 3);
        screenshot(tip, QStringLiteral("alarm_tip"));

        // A left double click asks for the alarm list; a right one does not.
        QSignalSpy asked(tip, &CDesktopInfoTipWidget::showFunction);
        {
            // (A right press opens the menu: the double click alone.)
            QMouseEvent right(QEvent::MouseButtonDblClick, QPointF(20, 20), tip->mapToGlobal(QPointF(20, 20)),
                              Qt::RightButton, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(tip, &right);
            QVERIFY(asked.isEmpty());
        }
        QTest::mouseDClick(tip->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_COMPARE(asked.count(), 1);
        // The tip opens nothing itself; it sends the id of the alarm list (12) to whoever shows
        // pages.
        QCOMPARE(asked.at(0).at(0).toInt(), 12);

        // Hidden from its own menu, shown again from the tray menu.
        whenShown([&]() -> QWidget* { return tip->contextMenu(); }, [&](QWidget*) {
            QTest::keyClick(tip->contextMenu(), Qt::Key_Down);
            QTest::keyClick(tip->contextMenu(), Qt::Key_Return);
        });
        QTest::mousePress(tip->windowHandle(), Qt::RightButton, {}, QPoint(20, 20));
        QTRY_VERIFY(tip->isHidden());
        // The entry in the tray menu names what it will do next, so it has to follow a change made
        // from the tip's own menu as well.
        QCOMPARE(m->alarmTipAction()->text(), QStringLiteral("Show alarm tip"));
        m->alarmTipAction()->trigger();
        QVERIFY(tip->isVisible());
        QCOMPARE(m->alarmTipAction()->text(), QStringLiteral("Hide alarm tip"));
        tip->hide();
    }

    void wizardWays()
    {
        freshManager();
        auto w = mainWindow();
        QVERIFY(w);
        // A known start value: the tick below must really change the setting.
        CMainIni::setShowWizard(true);
        {
            auto* wizard = new CWizardDlg(w.get());
            wizard->show();
            QVERIFY(QTest::qWaitForWindowExposed(wizard));
            screenshot(wizard, QStringLiteral("wizard"));
            // The count-down box exists from the start with its ten seconds, but it is not running
            // yet.
            QCOMPARE(wizard->waitingWidget()->timerLabel()->text(), QStringLiteral("10(Seconds)"));
            // Ticked: written at once; unticked again: back.
            clickInWindow(wizard->dontShowBox());
            QVERIFY(wizard->dontShowBox()->isChecked());
            // Empties the cache, so the next read comes from the file and shows that the tick was
            // written at once and not only on closing.
            CMainIni::resetCache();
            QCOMPARE(CMainIni::getShowWizard(), false);
            QCOMPARE(kessa::CIniStore(CMainIni::applicationConfigPath()).value("GUI/showwizard").toBool(), false);
            QTest::keyClick(wizard->dontShowBox(), Qt::Key_Space);
            CMainIni::resetCache();
            QCOMPARE(CMainIni::getShowWizard(), true);
            // Cancel closes without asking for a page.
            QSignalSpy action(wizard, &CWizardDlg::sig_action);
            clickInWindow(wizard->cancelButton());
            QVERIFY(wizard->isHidden());
            // Cancel ends the dialog with Accepted too, so a caller cannot tell the ways apart by
            // the result; sig_action is what counts.
            QCOMPARE(wizard->result(), int(QDialog::Accepted));
            QVERIFY(action.isEmpty());
            delete wizard;
        }
        {
            // By hand: hidden, then the device manager.
            CWizardDlg wizard(w.get());
            // Connected as in the program, so the device manager page is opened for real while the
            // spy counts the request.
            connect(&wizard, &CWizardDlg::sig_action, w.get(), &CNorlaMainWidget::onSelectedFuction);
            QSignalSpy action(&wizard, &CWizardDlg::sig_action);
            wizard.show();
            QVERIFY(QTest::qWaitForWindowExposed(&wizard));
            clickInWindow(wizard.manualAddButton());
            QVERIFY(wizard.manualAddButton()->isChecked());
            clickInWindow(wizard.nextButton());
            QVERIFY(wizard.isHidden());
            QCOMPARE(action.count(), 1);
            // Id 6 is the device manager. All ways but Cancel end with this one request.
            QCOMPARE(action.at(0).at(0).toInt(), 6);
        }
        {
            // Automatically, answered No: closed, then the device manager.
            CWizardDlg wizard(w.get());
            QSignalSpy action(&wizard, &CWizardDlg::sig_action);
            wizard.show();
            QVERIFY(QTest::qWaitForWindowExposed(&wizard));
            QStringList asked;
            g_answer = pressButton(QStringLiteral("No"), &asked);
            clickInWindow(wizard.nextButton());
            QCOMPARE(asked, QStringList{QStringLiteral("This operation may modify the device's IP address,whether to continue?")});
            QVERIFY(wizard.isHidden());
            QCOMPARE(action.count(), 1);
            // A refusal must not store the consent, otherwise the next search could change
            // addresses without asking.
            QVERIFY(!kessa::CIniStore(LoginedUser::configPath()).value("System/automodifyip", false).toBool());
        }
        {
            // Yes: the per-user flag, the count-down; its Cancel adds
            // nothing and the device manager still opens.
            CWizardDlg wizard(w.get());
            QSignalSpy action(&wizard, &CWizardDlg::sig_action);
            QSignalSpy timeout(wizard.waitingWidget(), &CWaitingWidget::sig_timeout);
            wizard.show();
            QVERIFY(QTest::qWaitForWindowExposed(&wizard));
            // Runs while the question is open. The button is pressed first and the wait for a
            // modal window is armed after it, so that the wait meets the count-down and not the
            // question box.
            g_answer = [&](CMessageBox* box) {
                pressButton(QStringLiteral("Yes"))(box);
                whenModal([&](QWidget* modal) {
                    QCOMPARE(modal, static_cast<QWidget*>(wizard.waitingWidget()));
                    QVERIFY(wizard.waitingWidget()->isCounting());
                    QTest::mouseClick(wizard.waitingWidget()->cancelButton(), Qt::LeftButton);
                });
            };
            // Returns only after the question and the count-down are over, so the checks below
            // need no wait.
            clickInWindow(wizard.nextButton());
            QVERIFY(wizard.isHidden());
            QVERIFY(wizard.waitingWidget()->isHidden());
            // Cancelling is not running out: no time-out signal may come, as that is what would
            // add the found devices.
            QVERIFY(timeout.isEmpty());
            QCOMPARE(action.count(), 1);
            QVERIFY(kessa::CIniStore(LoginedUser::configPath()).value("System/automodifyip", false).toBool());
        }
    }

    void wizardAddsTheLanDevices()
    {
        // The device models' LAN table, filled as the facade announces
        // search results.
        CModelManager::Instance();
        QStandardItemModel* lan = CModelManager::existing()->getModel(ModelLanSearch);
        QVERIFY(lan);
        // Begins a new search in the model, so that the four rows counted below are the ones
        // announced here.
        CModelManager::existing()->onStartSearchDevice();
        auto result = [](const char* address, const char* serial) {
            Kessa_LanDeviceInfo r;
            // strncpy() is given one byte less than each field and leaves the last as it was, so
            // the text's end relies on this call having cleared the record.
            Kessa_InitLanDeviceInfo(&r);
            std::strncpy(r.IPAddress, address, sizeof r.IPAddress - 1);
            std::strncpy(r.CloudID, serial, sizeof r.CloudID - 1);
            // All four results carry the same MAC and still get a row each.
            std::strncpy(r.MAC, "00:11:22:33:44:55", sizeof r.MAC - 1);
            r.TCPPort = 34567;
            r.Family = 0;
            r.OnvifValue = 2;
            return r;
        };
        // Two that the core takes one after the other, one whose name (the
        // serial) is taken by then, one without a serial.
        emit f->searchedOneDevice(result("127.0.0.13", "WIZARD1"), 0);
        emit f->searchedOneDevice(result("127.0.0.14", "WIZARD2"), 0);
        emit f->searchedOneDevice(result("127.0.0.16", "WIZARD1"), 0);
        emit f->searchedOneDevice(result("127.0.0.17", ""), 0);
        // The table takes the double serial too; the clash shows only when the devices are added.
        QCOMPARE(lan->rowCount(), 4);
        QSignalSpy added(f, &CGlobalLogic::deviceAdded);
        CWizardDlg wizard;
        wizard.onAddAllNearbyDevice();
        QStringList names;
        for (const QVariantList& a : added)
            names << QString::fromLocal8Bit(a.at(0).value<Kessa_DeviceInfo>().Name);
        // The serial becomes the name, and the address is used where there is none. The third
        // result asks for WIZARD1 again and is refused, but the fourth must still be added after
        // that failure.
        QCOMPARE(names, (QStringList{"WIZARD1", "WIZARD2", "127.0.0.17"}));
        // Added devices leave the table and the refused one stays, so rows are removed while the
        // list is walked. Skipping a row after a removal would leave more than one here.
        QCOMPARE(lan->rowCount(), 1);
        QCOMPARE(lan->item(0, 0)->data(RoleAddress).toString(), QStringLiteral("127.0.0.16"));
        // Takes the devices out of the core again, using the ids it reported with the signal.
        for (const QVariantList& a : added)
            f->removeDevice(a.at(0).value<Kessa_DeviceInfo>().ID);
        CModelManager::UnInstance();
    }

    void countDownTicks()
    {
        // Stands beside the running box to show that a count-down does not begin by being made,
        // and that the two share no timer.
        CWaitingWidget idle(3, QStringLiteral("never started"));
        CWaitingWidget box(3, QStringLiteral("Please wait"));
        QCOMPARE(box.timerLabel()->text(), QStringLiteral("3(Seconds)"));
        QCOMPARE(box.contentLabel()->text(), QStringLiteral("Please wait"));
        QSignalSpy ticks(&box, &CWaitingWidget::ticked);
        QSignalSpy timeout(&box, &CWaitingWidget::sig_timeout);
        QSignalSpy idleTicks(&idle, &CWaitingWidget::ticked);
        box.show();
        box.start();
        QTRY_COMPARE_WITH_TIMEOUT(timeout.count(), 1, 6000);
        // Counting from 3 gives the ticks 2, 1 and 0. The time-out belongs to the last of them, so
        // there is no fourth.
        QCOMPARE(ticks.count(), 3);
        QCOMPARE(ticks.at(0).at(0).toInt(), 2);
        QCOMPARE(ticks.at(2).at(0).toInt(), 0);
        QCOMPARE(box.timerLabel()->text(), QStringLiteral("0(Seconds)"));
        QVERIFY(box.isHidden());
        QVERIFY(!box.isCounting());
        QVERIFY(idleTicks.isEmpty());
        QCOMPARE(idle.remaining(), 3);
        // Cancelled before the end: no signal.
        box.show();
        // A box that has run out can be started again from the full time.
        box.start();
        // The spy keeps the three ticks of the first run, so the fourth is the first of the second
        // run, with 2 seconds left.
        QTRY_COMPARE_WITH_TIMEOUT(ticks.count(), 4, 3000);
        QTest::mouseClick(box.cancelButton(), Qt::LeftButton);
        QVERIFY(box.isHidden());
        QCOMPARE(box.remaining(), 0);
        QVERIFY(!box.isCounting());
        // Still the one from the first run: Cancel stops the timer and does not report a time-out.
        QCOMPARE(timeout.count(), 1);
    }

    void aboutBoxPairs_data()
    {
        QTest::addColumn<QString>("file");  // "" for no file
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << "[info]\nappname=Norla\nversion=V1.2.3.4.5\nreleasedate=20261201\nemail=help@example.invalid\nhomepage=https://example.invalid/\n"
                             << QStringList{"labelVersion", "labelReleaseDate", "labelEmail", "labelHomePage"};
        QTest::newRow("no mail, no home page") << "[info]\nappname=Norla\nversion=V1.2.3.4.5\nreleasedate=20261201\n"
                                               << QStringList{"labelVersion", "labelReleaseDate"};
        QTest::newRow("no file") << "" << QStringList{};
    }
    void aboutBoxPairs()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, shown);
        const QString path = CMainIni::applicationFolder() + QStringLiteral("/version.txt");
        // The file goes before the reader is dropped; in the other order a reader made in between
        // would keep the old values.
        QFile::remove(path);
        CAppVersionInfo::UnInstance();
        if (!file.isEmpty())
            writeVersionFile(file);
        CAboutDialog box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Each value has a caption whose name ends in "Tag". Both must show or hide together,
        // otherwise a caption would stand alone beside an empty place.
        for (const char* value : {"labelVersion", "labelReleaseDate", "labelEmail", "labelHomePage"}) {
            QVERIFY2(box.label(value)->isVisible() == shown.contains(QLatin1String(value)), value);
            const QString tag = QLatin1String(value) + QStringLiteral("Tag");
            QVERIFY2(box.label(tag.toLatin1().constData())->isVisible() == shown.contains(QLatin1String(value)), value);
        }
        QCOMPARE(box.label("labelName")->text(), file.isEmpty() ? QString() : QStringLiteral("Norla"));
        // The texts are compared in the row with all four values only, since the others have no
        // mail or home page to compare.
        if (shown.size() == 4) {
            QCOMPARE(box.label("labelVersion")->text(), QStringLiteral("V1.2.3.4.5"));
            QCOMPARE(box.label("labelReleaseDate")->text(), QStringLiteral("20261201"));
            QCOMPARE(box.label("labelEmail")->text(), QStringLiteral("help@example.invalid"));
            QCOMPARE(box.label("labelHomePage")->text(),
                     QStringLiteral("<a href=\"https://example.invalid/\">https://example.invalid/"));
            screenshot(&box, QStringLiteral("about_box"));
        }
        box.close();
        // The "no file" row leaves no version file behind, so one is written for the tests that
        // follow.
        writeVersionFile(QStringLiteral("[info]\nappname=Norla\nversion=V1.2.3.4.5\nreleasedate=20261201\n"));
    }

    void aboutButtonOnlyWithTheVersionFile()
    {
        const QString path = CMainIni::applicationFolder() + QStringLiteral("/version.txt");
        QWidget owner;
        {
            CMainTabBar bar(&owner);
            // The bar decides about the button while it is built, so the case with the file needs
            // a bar of its own, which ends with this block.
            QVERIFY(bar.layout()->indexOf(bar.aboutButton()) >= 0);
        }
        QFile::remove(path);
        CAppVersionInfo::UnInstance();
        CMainTabBar bar(&owner);
        // The button is not merely hidden but left out of the layout, so it takes no spacing in
        // the bar.
        QCOMPARE(bar.layout()->indexOf(bar.aboutButton()), -1);
        QVERIFY(bar.aboutButton()->isHidden());
        writeVersionFile(QStringLiteral("[info]\nappname=Norla\n"));
    }
};

int main(int argc, char** argv)
{
    // Comes before any application object. In the first process it runs the copy and answers that
    // copy's exit status, 0 on success; in the copy it answers -1 and the tests start.
    const int status = runFromFreshFolder(argc, argv);
    if (status >= 0)
        return status;
    return kessa_test::runOnXvfb<MainWindowTest>(argc, argv, "1280x1024x24", true, "Norla");
}

#include "test_main_window.moc"
