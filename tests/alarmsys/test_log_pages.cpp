// The log page over the real core and the simulator: the list of logged-in
// devices, the client tab over rows the facade's log writer stored, the
// device tab paging a simulated device's log, and the translator's words.
#include "AlarmsysTestSupport.h"

#include "CGlobalLogic.h"
#include "CLogInfoClient.h"
#include "CLogInfoDevice.h"
#include "CLogInfoWidget.h"
#include "CSqlLogManager.h"

#include <DevSim.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <ctime>

using namespace alarmsys_test;

namespace {

// One simulator serves the whole run, so a test that changes a device's log or online state must
// put it back for the tests after it.
devsim::Simulator& sim() { return devsim::Simulator::instance(); }

// n "LogIn" entries a second apart from an hour ago, or from midnight when
// today is younger than that (the page searches today); entry 2 a reboot,
// entry 3 a logout.
std::vector<devsim::LogEntry> deviceLog(int n)
{
    // The later of the two starts wins. At 00:02, an hour ago is 23:02 yesterday, so the entries
    // start at midnight; 300 of them then run to 00:04:59, partly ahead of the clock but still
    // within today.
    std::vector<devsim::LogEntry> out;
    const int64_t midnight = QDateTime(QDate::currentDate(), QTime(0, 0)).toSecsSinceEpoch();
    const int64_t from = std::max<int64_t>(midnight, int64_t(time(nullptr)) - 3600);
    for (int i = 0; i < n; ++i) {
        devsim::LogEntry e;
        e.type = 5;
        e.typeText = "LogIn";
        // The page splits this text: what stands before the comma lands in the user column, and
        // the rest is the detail the translator gets, so "user0,Login ok" shows as "user0" and
        // "[Login]Login ok".
        e.content = "user" + std::to_string(i) + ",Login ok";
        // These two rows give the first page something other than logins to translate. Entry 3
        // keeps type 5 and differs in its type text and content.
        if (i == 2) {
            e.type = 1;
            e.typeText = "Reboot";
            e.content = "Reboot";
        } else if (i == 3) {
            e.typeText = "LogOut";
            e.content = "user3,gone";
        }
        // Times rise with the index, so the tests can expect entry i at position i of the search
        // result and tell a page by its first user.
        e.time = from + i;
        out.push_back(e);
    }
    return out;
}

// Counts the stored rows over a connection of its own, apart from the log manager's. A negative
// subType counts them all. The result is -1 if the database does not open or the query fails, so a
// polling caller sees a count that does not match yet and tries again.
int operationRows(const QString& file, int subType = -1)
{
    const QString name = QStringLiteral("alarmsys_probe");
    int n = -1;
    {
        // The named connection outlives each call and is picked up again, since adding the same
        // name twice would replace it. The braces end the life of db and the query before the
        // function returns, so no handle is left when cleanupTestCase removes the connection.
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // QSqlDatabase::database() opens a known connection by itself, so from the second call on
        // it may be open here already, with the name and options of the call before. That holds as
        // long as the callers pass the same file.
        if (db.isOpen() || db.open()) {
            QSqlQuery q(db);
            const QString where = subType < 0 ? QString() : QStringLiteral(" WHERE SubLogType = %1").arg(subType);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM operateLogInfo") + where) && q.next())
                n = q.value(0).toInt();
        }
        // Closing after each count keeps the probe from holding the writer's file open between two
        // polls.
        db.close();
    }
    return n;
}

// The text of one column, top to bottom. Each cell of that column must hold an item, because
// item() returns null for a cell that was not set.
QStringList column(QStandardItemModel* m, int c)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->item(r, c)->text();
    return out;
}

} // namespace

// Tests of both tabs on one page that initTestCase builds and cleanupTestCase deletes. QtTest runs
// the slots in the order they are declared, and the order matters: the tests share the page, its
// selected device and the simulated devices, and each leaves them as the next expects. Zeta, for
// instance, is left selected with 300 log entries. The slots ending in _data just supply rows to
// their namesakes.
class LogPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void translator_data();
    void translator();
    void deviceListKeepsSelection();
    void deviceTabPaging();
    void deviceTabFilterAndNewSearch();
    void deviceTabOfflineDevice();
    void clientTab_data();
    void clientTab();
    void clientTabCells();
    void badInput();
    void timeColumnShownWhole_data();
    void timeColumnShownWhole();
    void deviceListDropsLoggedOut();

private:
    // Below "private:" and so not a slot, which keeps QtTest from running it as a test.
    void showPage(int tab);
    // Clicks the button and waits for `rows` rows and the button states.
    bool devicePage(QToolButton* button, int rows, bool previous, bool next);

    // Two kinds of id that must not be mixed: the simulator's, taken by setLogs and setOnline, and
    // below them the client's, taken by waitLoggedIn and stored in the log rows.
    int m_zetaSim = 0;
    int m_alphaSim = 0;
    long m_zeta = 0;
    long m_alpha = 0;
    long m_offline = 0;
    long m_removed = 0;
    // The day that holds most of the stored client rows; the client tab's tests build their time
    // ranges from it.
    QDate m_day;
    // Has no parent widget, so the test owns it.
    CLogInfoWidget* m_page = nullptr;
};

void LogPages::initTestCase()
{
    QVERIFY(startClient());
    sim().setConnectTimeoutMs(100);
    m_zetaSim = simulate("Zeta cam", "127.0.33.21", 1);
    m_alphaSim = simulate("Alpha cam", "127.0.33.22", 1);
    QVERIFY(m_zetaSim > 0 && m_alphaSim > 0);
    // 300 entries make three pages of the device tab: 128, 128 and 44.
    QVERIFY(sim().setLogs(m_zetaSim, deviceLog(300)));
    // Ids in this order: the list shows them so, whatever the names.
    m_zeta = addByAddress(QStringLiteral("Zeta cam"), QStringLiteral("127.0.33.21"));
    m_alpha = addByAddress(QStringLiteral("Alpha cam"), QStringLiteral("127.0.33.22"));
    // No simulated device was created for this address or the next one, so these two do not log in
    // and must be missing from the page's device list.
    m_offline = addByAddress(QStringLiteral("Nobody cam"), QStringLiteral("127.0.33.23"));
    m_removed = addByAddress(QStringLiteral("Gone cam"), QStringLiteral("127.0.33.24"));
    // The device list test expects Zeta before Alpha, which rests on Alpha getting the higher id.
    QVERIFY(m_zeta > 0 && m_alpha > m_zeta && m_offline > 0 && m_removed > 0);
    QVERIFY(waitLoggedIn(m_zeta, true));
    QVERIFY(waitLoggedIn(m_alpha, true));
    // From here on the id belongs to no device. A row stored with it below shows what the client
    // tab prints for a device that is gone.
    CGlobalLogic::Instance()->removeDevice(m_removed);

    // The client log: rows of two days ago and three days ago, through the
    // facade's writer.
    CSqlLogManager* logs = CSqlLogManager::Instance();
    // Waits for the attempt to end, whether it worked or not; the next line then tells which, so a
    // failed open is reported at once and not after a timeout.
    QTRY_VERIFY_WITH_TIMEOUT(logs->openAttemptEnded(), 10000);
    QVERIFY(logs->isOpened());
    // The login's row comes when the stores have loaded, after the probe
    // above: it is counted before the rows below, not among them.
    QTRY_VERIFY_WITH_TIMEOUT(operationRows(logs->file(), 1) >= 1, 20000);
    // Both days used below lie in the past, so a row the client writes with today's date during
    // the run falls outside the ranges the client tests search.
    m_day = QDate::currentDate().addDays(-2);
    const int before = operationRows(logs->file());
    // A -1 from a failed count would otherwise shift the expected total below by one.
    QVERIFY(before >= 0);
    // Builds a record as the facade does, then overwrites its date and time with the wanted ones.
    // A failing QCOMPARE returns from the lambda alone: the test is marked as failed, but the
    // loops below go on.
    auto put = [](int sub, long device, int channel, const QDate& day, const QTime& t, const QString& text) {
        Kessa_LogInfo r = CGlobalLogic::makeOperationLog(sub, device, channel, text);
        r.Year = day.year();
        r.Month = day.month();
        r.Day = day.day();
        r.Hour = t.hour();
        r.Minute = t.minute();
        r.Second = t.second();
        QCOMPARE(CGlobalLogic::appendLocalLog(r), 1);
    };
    // Logins from 10:00:00 to 10:01:39, one a second. The exact seconds matter, as some tests cut
    // a range in the middle of such a run.
    for (int i = 0; i < 100; ++i)
        put(1, m_zeta, 0, m_day, QTime(10, 0, 0).addSecs(i), QStringLiteral("login %1").arg(i));
    // Stored between the two runs of m_day on purpose. A search of m_day alone takes 100 logins
    // and 28 previews for its first page and so has to step over these 50 rows.
    for (int i = 0; i < 50; ++i)  // the ids of the day before lie between
        put(5, m_alpha, 1, m_day.addDays(-1), QTime(12, 0, 0).addSecs(i), QString());
    for (int i = 0; i < 100; ++i)
        put(5, m_alpha, 1, m_day, QTime(11, 0, 0).addSecs(i), QString());
    put(21, 0, -1, m_day, QTime(13, 0, 0), QStringLiteral("tour node"));
    put(26, m_removed, 0, m_day, QTime(13, 0, 1), QStringLiteral("removed"));
    // 100 + 50 + 100 + 1 + 1 = 252, of which 202 fall on m_day. Polled, because a row may reach
    // the file after appendLocalLog has returned.
    QTRY_COMPARE_WITH_TIMEOUT(operationRows(logs->file()), before + 252, 20000);

    m_page = new CLogInfoWidget(nullptr);
    m_page->resize(1200, 700);
}

void LogPages::cleanupTestCase()
{
    // Still null if initTestCase stopped before building the page; deleting null does nothing.
    delete m_page;
    // Must come after the last use of the probe; operationRows keeps no handle on the connection,
    // so it can go.
    QSqlDatabase::removeDatabase(QStringLiteral("alarmsys_probe"));
    stopClient();
}

// Hiding first makes show() a real show each time, and that is what rebuilds the device list; on a
// visible page show() would do nothing. A failed wait returns from this helper, not from the test
// that called it.
void LogPages::showPage(int tab)
{
    m_page->hide();
    m_page->tabs()->setCurrentIndex(tab);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
}

// ---------------------------------------------------------------- translator

void LogPages::translator_data()
{
    QTest::addColumn<int>("mainType");
    QTest::addColumn<int>("subType");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("remark");
    // Columns in order: main type, sub-type and detail go in, the type word and the remark are
    // expected back.
    auto row = [](const char* name, int m, int s, const char* d, const char* t, const char* r) {
        QTest::newRow(name) << m << s << QString::fromUtf8(d) << QString::fromUtf8(t) << QString::fromUtf8(r);
    };
    row("shut down", 1, 0, "x", "SystemManager", "[Shut Down]x");
    // The detail is replaced by words when it matches as a whole. The next row, with one letter
    // more, must come through unchanged.
    row("time changed", 1, 1, "TimeChanged", "SystemManager", "[Time Changed]Check Time");
    row("time changed prefix", 1, 1, "TimeChangedX", "SystemManager", "[Time Changed]TimeChangedX");
    row("recover time", 1, 3, "x", "SystemManager", "Recover Time");
    row("ntp error", 1, 4, "ServerError", "SystemManager", "[NTP]Server Error");
    row("ntp other", 1, 4, "ok", "SystemManager", "[NTP]ok");
    // Some sub-types have a fixed remark and drop the detail, as here and for "Recover Time",
    // "Disk Over" and "Logout".
    row("reboot", 1, 6, "whatever", "SystemManager", "Reboot");
    row("save state", 1, 11, "s", "SystemManager", "[Save System State]s");
    // A known main type with a sub-type outside its range keeps its type word and gets an empty
    // remark. The other "outside" rows test the same for their types.
    row("system outside", 1, 12, "s", "SystemManager", "");
    // For sub-type 0 the detail is a configuration key. A key with words of its own is replaced by
    // them, another is shown as it is; the rows below have both sorts.
    row("config blind", 2, 0, "BlindDetect", "ConfigOperation", "[Save Config]Camera Masking");
    row("config v2", 2, 0, "EncodeStaticParamV2", "ConfigOperation", "[Save Config]EncodeStaticParamV2");
    row("config gui", 2, 0, "GUISet", "ConfigOperation", "[Save Config]GUI");
    row("config play", 2, 0, "Play", "ConfigOperation", "[Save Config]Play Back");
    row("config plain key", 2, 0, "NetNTP", "ConfigOperation", "[Save Config]NetNTP");
    row("config no key", 2, 0, "Something", "ConfigOperation", "[Save Config]Something");
    row("config other sub", 2, 1, "GUISet", "ConfigOperation", "");
    row("storage set", 3, 0, "d", "StorageManager", "[Set Driver]d");
    row("storage over", 3, 2, "d", "StorageManager", "Disk Over");
    row("storage error", 3, 4, "e", "StorageManager", "[Disk Error]e");
    row("storage outside", 3, 5, "e", "StorageManager", "");
    // The sub-type yields both the bracketed state and the alarm's name. Motion, local and masking
    // alarms append the detail and " Channel", so detail "2" gives "Motion Detect2 Channel"; the
    // split alarm appends the detail alone, and the storage one drops it.
    row("alarm motion stop", 4, 15, "2", "AlarmEvent", "[Event Stop]Motion Detect2 Channel");
    row("alarm local start", 4, 0, "1", "AlarmEvent", "[Event Start]Local Alarm1 Channel");
    row("alarm latch masking", 4, 29, "3", "AlarmEvent", "[Event Latch]Camera Masking3 Channel");
    row("alarm other storage", 4, 43, "d", "AlarmEvent", "[]Storage Failured");
    row("alarm split", 4, 6, "x", "AlarmEvent", "[Event Start]Video Splitx");
    row("alarm ip conflict", 4, 23, "", "AlarmEvent", "[Event Stop]IP Conflict");
    row("alarm negative", 4, -1, "x", "AlarmEvent", "");
    row("record manual", 5, 0, "x", "RecordOperation", "[Record]Manual Record");
    row("record unknow", 5, 3, "anything", "RecordOperation", "[Record]Unknow");
    row("record outside", 5, 4, "x", "RecordOperation", "");
    row("user login", 6, 0, "ok", "UserManager", "[Login]ok");
    row("user logout", 6, 1, "gone", "UserManager", "Logout");
    row("user modify group", 6, 9, "g", "UserManager", "[Modify Group]g");
    row("user outside", 6, 10, "g", "UserManager", "");
    row("file error", 7, 0, "f", "FileAccess", "[File Access Error]f");
    row("file access", 7, 2, "f", "FileAccess", "[File Access]f");
    row("file outside", 7, 3, "f", "FileAccess", "");
    // An unknown main type leaves both texts empty, above the known range as well as at 0.
    row("unknown main", 8, 0, "x", "", "");
    row("zero main", 0, 1, "x", "", "");
}

void LogPages::translator()
{
    QFETCH(int, mainType);
    QFETCH(int, subType);
    QFETCH(QString, detail);
    QFETCH(QString, type);
    QFETCH(QString, remark);
    CLogInfoDevice* d = m_page->deviceTab();
    // An earlier entry's words never stay.
    d->translateLogEntry(1, 0, QStringLiteral("earlier"));
    d->translateLogEntry(mainType, subType, detail);
    // translateLogEntry leaves its result in the tab, where these two calls read it; the next
    // translation overwrites it.
    QCOMPARE(d->typeText(), type);
    QCOMPARE(d->remark(), remark);
}

// ---------------------------------------------------------------- device list

void LogPages::deviceListKeepsSelection()
{
    showPage(1);
    CLogInfoDevice* d = m_page->deviceTab();
    QComboBox* list = d->deviceBox();
    // Zeta and Alpha are the devices logged in; the unreachable and the removed one are not
    // offered.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(0), QStringLiteral("Zeta cam"));
    QCOMPARE(list->itemText(1), QStringLiteral("Alpha cam"));
    // Each entry carries the client's device id as its data, which is how a selection leads back
    // to a device.
    QCOMPARE(list->itemData(0).toInt(), int(m_zeta));
    QCOMPARE(list->itemData(1).toInt(), int(m_alpha));
    list->setCurrentIndex(1);
    QCOMPARE(d->currentDeviceId(), m_alpha);
    // Switching tabs refreshes too and keeps the device.
    m_page->tabs()->setCurrentIndex(0);
    m_page->tabs()->setCurrentIndex(1);
    QCOMPARE(list->currentIndex(), 1);
    QCOMPARE(d->currentDeviceId(), m_alpha);
    // Zeta is selected again because the paging test starts from it.
    list->setCurrentIndex(0);
    screenshot(m_page, QStringLiteral("log_device_list"));
}

// Runs one search or page step on the device tab, where the answer comes later. It returns true
// once the rows and both button states match, and false if the click did not clear the page at
// once or 15 seconds pass.
bool LogPages::devicePage(QToolButton* button, int rows, bool previous, bool next)
{
    CLogInfoDevice* d = m_page->deviceTab();
    click(button);
    // The waiting below depends on this clearing. Pages one and two both have 128 rows, so without
    // it the old rows could pass for the new page.
    if (d->previousButton()->isEnabled() || d->nextButton()->isEnabled() || d->model()->rowCount() != 0)
        return false;  // emptied and both off at once
    QDeadlineTimer deadline(15000);
    // Rows and button states need not change in the same moment, so all three must match together.
    // qWait runs the event loop, without which no answer would be handled.
    while (!deadline.hasExpired() &&
           !(d->model()->rowCount() == rows && d->previousButton()->isEnabled() == previous &&
             d->nextButton()->isEnabled() == next))
        QTest::qWait(10);
    // The loop ends on a match or on the deadline; checking again tells the two apart.
    return d->model()->rowCount() == rows && d->previousButton()->isEnabled() == previous &&
           d->nextButton()->isEnabled() == next;
}

void LogPages::deviceTabPaging()
{
    showPage(1);
    CLogInfoDevice* d = m_page->deviceTab();
    QCOMPARE(d->deviceBox()->currentText(), QStringLiteral("Zeta cam"));
    // A full page with more behind it: "next" is on, and "previous" is off on the first page.
    QVERIFY(devicePage(d->searchButton(), 128, false, true));
    QStandardItemModel* m = d->model();
    QCOMPARE(m->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(m->item(0, 2)->text(), QStringLiteral("user0"));
    QCOMPARE(m->item(0, 3)->text(), QStringLiteral("UserManager"));
    QCOMPARE(m->item(0, 4)->text(), QStringLiteral("[Login]Login ok"));
    QCOMPARE(m->item(2, 3)->text(), QStringLiteral("SystemManager"));
    QCOMPARE(m->item(2, 4)->text(), QStringLiteral("Reboot"));
    QCOMPARE(m->item(3, 4)->text(), QStringLiteral("Logout"));
    // The first column counts the rows of the page, from 1 to 128.
    QCOMPARE(m->item(127, 0)->text(), QStringLiteral("128"));
    screenshot(m_page, QStringLiteral("log_device_page1"));

    QVERIFY(devicePage(d->nextButton(), 128, true, true));
    QCOMPARE(m->item(0, 2)->text(), QStringLiteral("user128"));
    // The rest after two full pages: 300 - 256 = 44 rows, user256 to user299.
    QVERIFY(devicePage(d->nextButton(), 44, true, false));
    QCOMPARE(m->item(0, 2)->text(), QStringLiteral("user256"));
    QCOMPARE(m->item(43, 2)->text(), QStringLiteral("user299"));
    screenshot(m_page, QStringLiteral("log_device_page3"));
    QVERIFY(devicePage(d->previousButton(), 128, true, true));
    QCOMPARE(m->item(0, 2)->text(), QStringLiteral("user128"));
    QVERIFY(devicePage(d->previousButton(), 128, false, true));
    QCOMPARE(m->item(0, 2)->text(), QStringLiteral("user0"));
}

void LogPages::deviceTabFilterAndNewSearch()
{
    showPage(1);
    CLogInfoDevice* d = m_page->deviceTab();
    QVERIFY(devicePage(d->searchButton(), 128, false, true));
    // The middle page has both buttons on, so the checks below can see each of them go off and
    // come back.
    QVERIFY(devicePage(d->nextButton(), 128, true, true));
    // A change disables; returning to the searched values restores.
    d->typeBox()->setCurrentIndex(2);
    QVERIFY(!d->previousButton()->isEnabled() && !d->nextButton()->isEnabled());
    d->typeBox()->setCurrentIndex(0);
    QVERIFY(d->previousButton()->isEnabled() && d->nextButton()->isEnabled());
    const QDateTime end = d->endEdit()->dateTime();
    // With the focus on the edit, the Down key lowers one section of the time as a user would, so
    // the change comes through the widget's own handling.
    d->endEdit()->setFocus();
    QTest::keyClick(d->endEdit(), Qt::Key_Down);
    QVERIFY(d->endEdit()->dateTime() != end);
    QVERIFY(!d->previousButton()->isEnabled() && !d->nextButton()->isEnabled());
    d->endEdit()->setDateTime(end);
    QVERIFY(d->previousButton()->isEnabled() && d->nextButton()->isEnabled());

    // A new search of a short log: no state comes, and nothing of the
    // earlier result stays enabled.
    QVERIFY(sim().setLogs(m_zetaSim, deviceLog(44)));
    clearToast();
    // Clicked directly and not through devicePage, to look at the buttons right after the click
    // and again once the rows are there.
    click(d->searchButton());
    QVERIFY(!d->previousButton()->isEnabled() && !d->nextButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(d->model()->rowCount(), 44, 15000);
    QVERIFY(!d->previousButton()->isEnabled() && !d->nextButton()->isEnabled());
    // Filter changes back and forth restore the cleared states: still off.
    d->typeBox()->setCurrentIndex(1);
    d->typeBox()->setCurrentIndex(0);
    QVERIFY(!d->previousButton()->isEnabled() && !d->nextButton()->isEnabled());
    QVERIFY(sim().setLogs(m_zetaSim, deviceLog(300)));

    // An empty first page: "No logs".
    QVERIFY(sim().setLogs(m_zetaSim, {}));
    clearToast();
    click(d->searchButton());
    QTRY_COMPARE_WITH_TIMEOUT(toast(), QStringLiteral("No logs"), 15000);
    QCOMPARE(d->model()->rowCount(), 0);
    // The long log goes back, since the next tests expect a first page of 128 rows.
    QVERIFY(sim().setLogs(m_zetaSim, deviceLog(300)));
}

void LogPages::deviceTabOfflineDevice()
{
    showPage(1);
    CLogInfoDevice* d = m_page->deviceTab();
    d->deviceBox()->setCurrentIndex(1);
    QCOMPARE(d->deviceBox()->currentText(), QStringLiteral("Alpha cam"));
    QVERIFY(sim().setOnline(m_alphaSim, false));
    QVERIFY(waitLoggedIn(m_alpha, false));
    clearToast();
    // The list is rebuilt only at the next show: the device is still offered.
    QElapsedTimer took;
    // Times the click alone: searching a device that is offline must not block the page while it
    // waits for an answer.
    took.start();
    click(d->searchButton());
    QVERIFY(took.elapsed() < 2000);
    // A probe behind the request: a search of the online device answers,
    // and nothing of the offline one came before it.
    d->deviceBox()->setCurrentIndex(0);
    QVERIFY(devicePage(d->searchButton(), 128, false, true));
    QCOMPARE(d->model()->item(0, 2)->text(), QStringLiteral("user0"));
    // Neither search may have shown a message, not even the one sent to the offline device.
    QVERIFY(toast().isEmpty());
    QVERIFY(sim().setOnline(m_alphaSim, true));
    QVERIFY(waitLoggedIn(m_alpha, true));
}

// ---------------------------------------------------------------- client tab

void LogPages::clientTab_data()
{
    QTest::addColumn<int>("kind");         // sub-type, 0 "All"
    QTest::addColumn<int>("fromDay");      // days before the rows' day
    QTest::addColumn<QTime>("endTime");    // on the rows' day
    QTest::addColumn<QString>("steps");    // S search, N next, P previous
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("noLogs");
    const QTime late(23, 59, 59);
    // m_day has 202 rows, so "All" shows 128 and then 74. With the day before there are 252, which
    // leaves 124 for the second page.
    QTest::newRow("all, full page across an id gap") << 0 << 0 << late << "S" << 128 << false << true << false;
    QTest::newRow("all, last page") << 0 << 0 << late << "SN" << 74 << true << false << false;
    QTest::newRow("all, back to the first") << 0 << 0 << late << "SNP" << 128 << false << true << false;
    QTest::newRow("all, two days") << 0 << 1 << late << "SN" << 124 << true << false << false;
    // 100 logins and 28 previews: the last page is full, the next one empty.
    QTest::newRow("all, exactly one page") << 0 << 0 << QTime(11, 0, 27) << "S" << 128 << false << true << false;
    // A full page turns "next" on without knowing whether more rows follow. With exactly 128
    // matches the step leads to an empty page: "No logs", "next" off, and "previous" on to get
    // back.
    QTest::newRow("all, past the end") << 0 << 0 << QTime(11, 0, 27) << "SN" << 0 << true << false << true;
    QTest::newRow("all, back from past the end") << 0 << 0 << QTime(11, 0, 27) << "SNP" << 128 << false << true
                                                 << false;
    QTest::newRow("login, one short page") << 1 << 0 << late << "S" << 100 << false << false << false;
    QTest::newRow("preview, day only") << 5 << 0 << late << "S" << 100 << false << false << false;
    // 100 previews of m_day and 50 of the day before make 150: one page of 128, then 22.
    QTest::newRow("preview, two days") << 5 << 1 << late << "S" << 128 << false << true << false;
    QTest::newRow("preview, two days, last") << 5 << 1 << late << "SN" << 22 << true << false << false;
    // The end cuts the run at 11:01:17, so 50 + 78 = 128 previews match and the second page is
    // empty.
    QTest::newRow("preview, exactly one page") << 5 << 1 << QTime(11, 1, 17) << "SN" << 0 << true << false << true;
    // No row of this sub-type was stored. An empty first page leaves "previous" off too.
    QTest::newRow("stop record, none") << 8 << 1 << late << "S" << 0 << false << false << true;
}

void LogPages::clientTab()
{
    QFETCH(int, kind);
    QFETCH(int, fromDay);
    QFETCH(QTime, endTime);
    QFETCH(QString, steps);
    QFETCH(int, rows);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    QFETCH(bool, noLogs);
    showPage(0);
    CLogInfoClient* c = m_page->clientTab();
    // Looked up by the sub-type kept as the entry's data, because the position in the box is a
    // different number.
    c->kindBox()->setCurrentIndex(c->kindBox()->findData(kind));
    QCOMPARE(c->kindBox()->currentData().toInt(), kind);
    c->beginEdit()->setDateTime(QDateTime(m_day.addDays(-fromDay), QTime(0, 0, 0)));
    c->endEdit()->setDateTime(QDateTime(m_day, endTime));
    for (QChar step : steps) {
        // Cleared before each step, so the check at the end sees just the last step's message.
        clearToast();
        QToolButton* b = step == QLatin1Char('S') ? c->searchButton()
                         : step == QLatin1Char('N') ? c->nextButton() : c->previousButton();
        // A click on a disabled button does nothing, and the rows of the step before would then be
        // compared.
        QVERIFY2(b->isEnabled(), qPrintable(QStringLiteral("step ") + step));
        click(step == QLatin1Char('S') ? c->searchButton()
              : step == QLatin1Char('N') ? c->nextButton() : c->previousButton());
    }
    // Compared with no waiting: unlike the device tab, the client tab must be done when the click
    // returns.
    QCOMPARE(c->model()->rowCount(), rows);
    QCOMPARE(c->previousButton()->isEnabled(), previous);
    QCOMPARE(c->nextButton()->isEnabled(), next);
    QCOMPARE(toast() == QStringLiteral("No logs"), noLogs);
    if (kind == 5) {
        for (const QString& t : column(c->model(), 3))
            QCOMPARE(t, QStringLiteral("Start Preview"));
    }
    // The numbering starts at 1 again on each page.
    for (int r = 0; r < c->model()->rowCount(); ++r)
        QCOMPARE(c->model()->item(r, 0)->text(), QString::number(r + 1));
    // The row's name becomes part of a file name: "all, last page" turns into "all_last_page".
    screenshot(m_page, QStringLiteral("log_client_") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(',')));
}

void LogPages::clientTabCells()
{
    showPage(0);
    CLogInfoClient* c = m_page->clientTab();
    c->kindBox()->setCurrentIndex(0);
    // From 12:59 on, m_day has just the two single rows of 13:00:00 and 13:00:01.
    c->beginEdit()->setDateTime(QDateTime(m_day, QTime(12, 59, 0)));
    c->endEdit()->setDateTime(QDateTime(m_day, QTime(23, 59, 59)));
    click(c->searchButton());
    QStandardItemModel* m = c->model();
    QCOMPARE(m->rowCount(), 2);
    // Sub-type 21, no device, channel -1.
    QCOMPARE(m->item(0, 1)->text(), QDateTime(m_day, QTime(13, 0, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    QCOMPARE(m->item(0, 2)->text(), QStringLiteral("admin"));
    QCOMPARE(m->item(0, 3)->text(), QStringLiteral("Save Tour Node"));
    QCOMPARE(m->item(0, 4)->text(), QString());
    QCOMPARE(m->item(0, 5)->text(), QString());
    QCOMPARE(m->item(0, 6)->text(), QStringLiteral("tour node"));
    // Sub-type 26 of a removed device, channel 0.
    QCOMPARE(m->item(1, 3)->text(), QString());
    QCOMPARE(m->item(1, 4)->text(), CGlobalLogic::errorString(-2));
    // Without this, an empty error text would let the comparison above pass on an empty cell.
    QVERIFY(!m->item(1, 4)->text().isEmpty());
    // Channels are stored from 0 and shown from 1.
    QCOMPARE(m->item(1, 5)->text(), QStringLiteral("1"));
    screenshot(m_page, QStringLiteral("log_client_cells"));

    c->kindBox()->setCurrentIndex(c->kindBox()->findData(1));
    c->beginEdit()->setDateTime(QDateTime(m_day, QTime(10, 0, 0)));
    // Both ends of the range count: 10:00:00 to 10:00:01 finds "login 0" and "login 1".
    c->endEdit()->setDateTime(QDateTime(m_day, QTime(10, 0, 1)));
    click(c->searchButton());
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->item(0, 3)->text(), QStringLiteral("Login"));
    QCOMPARE(m->item(0, 4)->text(), QStringLiteral("Zeta cam"));
    QCOMPARE(m->item(0, 5)->text(), QStringLiteral("1"));
    QCOMPARE(m->item(1, 6)->text(), QStringLiteral("login 1"));
    // The kinds offered: "All" and the eighteen listed ones.
    QCOMPARE(c->kindBox()->count(), 19);
    // Sub-type 21 has a text in the table, as seen above, but cannot be picked as a filter.
    QCOMPARE(c->kindBox()->findData(21), -1);
}

// ---------------------------------------------------------------- bad input

void LogPages::badInput()
{
    showPage(0);
    CLogInfoClient* c = m_page->clientTab();
    c->kindBox()->setCurrentIndex(0);
    c->beginEdit()->setDateTime(QDateTime(m_day, QTime(0, 0, 0)));
    c->endEdit()->setDateTime(QDateTime(m_day, QTime(23, 59, 59)));
    // Fills the table first, so that the refused searches below have rows to leave alone.
    click(c->searchButton());
    QCOMPARE(c->model()->rowCount(), 128);
    for (const QTime& endTime : {QTime(0, 0, 0), QTime(0, 0, 0)}) {
        c->endEdit()->setDateTime(QDateTime(m_day.addDays(endTime == QTime(0, 0, 0) ? 0 : -1), endTime));
        clearToast();
        click(c->searchButton());
        QCOMPARE(toast(), QStringLiteral("Begin time more than end time"));
        QCOMPARE(c->model()->rowCount(), 128);  // kept
    }
    c->endEdit()->setDateTime(QDateTime(m_day.addDays(-1), QTime(0, 0, 0)));
    clearToast();
    click(c->searchButton());
    QCOMPARE(toast(), QStringLiteral("Begin time more than end time"));

    showPage(1);
    CLogInfoDevice* d = m_page->deviceTab();
    // An end equal to the begin is refused as well; the range needs an end later than its begin.
    d->endEdit()->setDateTime(d->beginEdit()->dateTime());
    clearToast();
    click(d->searchButton());
    QCOMPARE(toast(), QStringLiteral("Begin time more than end time"));
    // The full day is set again, as the later tests search the device's log of today.
    d->endEdit()->setDateTime(QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
}

// Last: takes the devices away.
void LogPages::deviceListDropsLoggedOut()
{
    showPage(1);
    CLogInfoDevice* d = m_page->deviceTab();
    // The selected device stays while it is logged in, rows and all.
    d->deviceBox()->setCurrentIndex(0);
    QVERIFY(devicePage(d->searchButton(), 128, false, true));
    QVERIFY(sim().setOnline(m_alphaSim, false));
    QVERIFY(waitLoggedIn(m_alpha, false));
    // The list is rebuilt on showing, so the logout becomes visible here.
    showPage(1);
    QCOMPARE(d->deviceBox()->count(), 1);
    QCOMPARE(d->deviceBox()->currentText(), QStringLiteral("Zeta cam"));
    // Zeta stayed selected, so its rows survive the rebuild of the list.
    QCOMPARE(d->model()->rowCount(), 128);
    QVERIFY(sim().setOnline(m_alphaSim, true));
    QVERIFY(waitLoggedIn(m_alpha, true));

    // The selected device logs out: the first is selected, the table emptied.
    showPage(1);
    QCOMPARE(d->deviceBox()->count(), 2);
    d->deviceBox()->setCurrentIndex(0);
    QVERIFY(devicePage(d->searchButton(), 128, false, true));
    QVERIFY(sim().setOnline(m_zetaSim, false));
    QVERIFY(waitLoggedIn(m_zeta, false));
    showPage(1);
    QCOMPARE(d->deviceBox()->count(), 1);
    QCOMPARE(d->deviceBox()->currentText(), QStringLiteral("Alpha cam"));
    QCOMPARE(d->currentDeviceId(), m_alpha);
    // The rows belonged to Zeta and must not stand under Alpha's name.
    QCOMPARE(d->model()->rowCount(), 0);
    screenshot(m_page, QStringLiteral("log_device_logged_out"));

    // No device at all: "There is no device!", nothing sent.
    QVERIFY(sim().setOnline(m_alphaSim, false));
    QVERIFY(waitLoggedIn(m_alpha, false));
    showPage(1);
    QCOMPARE(d->deviceBox()->count(), 0);
    clearToast();
    click(d->searchButton());
    QCOMPARE(toast(), QStringLiteral("There is no device!"));
    QCOMPARE(d->model()->rowCount(), 0);
}

ALARMSYS_TEST_MAIN(LogPages)
// ---------------------------------------------------------------- texts

void LogPages::timeColumnShownWhole_data()
{
    QTest::addColumn<int>("tab");
    // The value is the tab index that showPage takes.
    QTest::newRow("client") << 0;
    QTest::newRow("device") << 1;
}

// Each row's date and time, and the column's header, fit the Time column
// with the style's margins.
void LogPages::timeColumnShownWhole()
{
    QFETCH(int, tab);
    showPage(tab);
    QTableView* table = nullptr;
    QStandardItemModel* m = nullptr;
    if (tab == 0) {
        CLogInfoClient* c = m_page->clientTab();
        c->kindBox()->setCurrentIndex(0);
        c->beginEdit()->setDateTime(QDateTime(m_day, QTime(12, 59, 0)));
        c->endEdit()->setDateTime(QDateTime(m_day, QTime(23, 59, 59)));
        click(c->searchButton());
        table = c->table();
        m = c->model();
    } else {
        CLogInfoDevice* d = m_page->deviceTab();
        // Chosen by name, so the test does not depend on what was selected before.
        d->deviceBox()->setCurrentIndex(d->deviceBox()->findText(QStringLiteral("Zeta cam")));
        QVERIFY(devicePage(d->searchButton(), 128, false, true));
        table = d->table();
        m = d->model();
    }
    QVERIFY(m->rowCount() > 0);
    // Handles the layout requests still in the queue, so the widths are measured after the layout
    // has settled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    screenshot(m_page, QStringLiteral("log_time_%1").arg(QLatin1String(QTest::currentDataTag())));
    QHeaderView* header = table->horizontalHeader();
    const int width = header->sectionSize(1);
    // Qt's styles leave the focus frame margin plus one pixel on each side of an item's text. A
    // margin of 2 gives 2 * (2 + 1) = 6 pixels.
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    QVERIFY2(header->sectionSizeHint(1) <= width, qPrintable(QString::number(width)));
    // Each row is measured, since digits may differ in width with the font and one time can need
    // more room than another.
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString text = m->item(r, 1)->text();
        const int needed = table->fontMetrics().horizontalAdvance(text) + margins;
        QVERIFY2(needed <= width, qPrintable(QStringLiteral("\"%1\" needs %2 px, the Time column is %3")
                                                 .arg(text).arg(needed).arg(width)));
    }
}

#include "test_log_pages.moc"
