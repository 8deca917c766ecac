// The general system page and its daylight-saving dialog inside the real
// configuration window, over the real core and the simulator: a round trip
// by mouse and keys, the clock that is not set back, the -100 question,
// the zone table and the records the page must carry as received.
#include "MaintTestSupport.h"

#include "CDSTSettingDlg.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CSystemConfig.h"
#include "KessaConfigRecords.h"
#include "ui_CDSTSettingDlg.h"
#include "ui_CSystemConfig.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <cstring>
#include <ctime>
#include <memory>

using namespace maint_test;

namespace {

constexpr int kGeneralCommand = 6;   // the general record's block in the simulator

devsim::Simulator& sim() { return devsim::Simulator::instance(); }

GENERAL_CONFIG_INFO stored(int simId)
{
    return storedRecord<GENERAL_CONFIG_INFO>(simId, kGeneralCommand);
}

int64_t epochOf(const QDateTime& t)
{
    // The simulator's clock is a local epoch (localtime of it gives the fields).
    struct tm v {};
    v.tm_year = t.date().year() - 1900;
    v.tm_mon = t.date().month() - 1;
    v.tm_mday = t.date().day();
    v.tm_hour = t.time().hour();
    v.tm_min = t.time().minute();
    v.tm_sec = t.time().second();
    // A negative value lets mktime work out whether summer time holds on that date. The 0 left by
    // the braces would mean standard time, and a summer date would come out an hour off on a
    // computer whose zone has summer time.
    v.tm_isdst = -1;
    return int64_t(mktime(&v));
}

}   // namespace

// Qt Test runs the private slots in the order they are declared, and they share one window and one
// recorder. Nothing here resets the recorder's record between tests: the round trip leaves French
// and summer time on, and the clock test leaves its offset in place. A new or moved test must
// therefore set the values it depends on or, as languageChangeAsksForRestart() does, look at the
// current state first.
class GeneralPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<CDeviceConfigWidget> m_window;
    // The client's handle for the recorder opens pages and tracks reboots, while the simulator's
    // own id reaches the device's stored records and clock. addDevice() supplies both, and they
    // are not interchangeable.
    long m_recorder = 0;
    int m_recorderSim = 0;

    // Gives null when the page does not open or when page 29 is of another class. Tests keep the
    // form pointer from their first call and read it after later ones, which relies on the window
    // giving out the same page object on each showing.
    CSystemConfig* open()
    {
        if (!openPage(*m_window, m_recorder, 29))
            return nullptr;
        return qobject_cast<CSystemConfig*>(m_window->page(29));
    }
    // Saves a record straight into the simulated device.
    void put(const GENERAL_CONFIG_INFO& g)
    {
        QVERIFY(sim().setConfigRecord(m_recorderSim, kGeneralCommand, -1, bytes(g)));
    }
    // Waits until the journal holds more save calls than the caller counted. The count must be
    // taken before the click: taken after it, the save could already be included and the wait
    // would run to its limit. QTest::qWait keeps the event loop turning, so the window goes on
    // working meanwhile.
    bool waitSaved(int before, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && journalCount("Tessaro_SaveGeneralConfigInfo") <= before)
            QTest::qWait(10);
        // the answer reaches the window after the device stored it
        settle(100);
        return journalCount("Tessaro_SaveGeneralConfigInfo") > before;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startClient());
        m_window = showWindow();
        QVERIFY(m_window);
        m_recorder = addDevice("Recorder G", "127.0.41.1", 4, 0, &m_recorderSim);
        QVERIFY(m_recorder > 0);
    }
    void cleanupTestCase()
    {
        stopAnswering();
        m_window.reset();
        stopClient();
    }
    // Qt Test calls this after each test, one that returned early on a failed check included, so
    // an answerer started by answerBoxes() cannot reply to the next test's questions. The round
    // trip and the edge records test leave the stopping to it.
    void cleanup() { stopAnswering(); }

    void roundTripByMouseAndKeys();
    void clockIsNotSetBack();
    void languageChangeAsksForRestart();
    void zonesBothWays();
    void edgeRecordsGoBackAsReceived();
    void standbyRefusedWhileTyping();
    void dstDialogTable();
};

void GeneralPageTest::roundTripByMouseAndKeys()
{
    CSystemConfig* page = open();
    QVERIFY(page);
    Ui::CSystemConfig* ui = page->form();
    // the simulated device's record as the page shows it
    QCOMPARE(ui->comboBoxTimeZone->currentText(), QStringLiteral("[UTC+08:00]"));
    QVERIFY(ui->comboBoxTimeZone->isVisible());
    QCOMPARE(ui->comboBoxLanguage->count(), 3);   // the name outside the table is left out
    QCOMPARE(ui->comboBoxLanguage->itemData(1).toInt(), 7);
    QCOMPARE(ui->comboBoxVideoStandard->count(), 2);
    QCOMPARE(ui->comboBoxDateSeparator->currentText(), QStringLiteral("-"));
    QVERIFY(!ui->checkBoxDST->isChecked());
    QVERIFY(!ui->toolButtonSetting->isEnabled());
    std::vector<char> received(page->configBuffer(), page->configBuffer() + sizeof(GENERAL_CONFIG_INFO));
    screenshot(page, QStringLiteral("general_page"));

    // zone, date and time, DST by date, formats, language, standard, disk-full, standby
    chooseByKeys(ui->comboBoxTimeZone, 22);
    QCOMPARE(ui->comboBoxTimeZone->currentText(), QStringLiteral("[UTC+05:45]"));
    ui->dateEdit->setFocus();
    QTest::keyClick(ui->dateEdit, Qt::Key_Up);   // the year section
    ui->timeEdit->setFocus();
    QTest::keyClick(ui->timeEdit, Qt::Key_Down);   // the hour section
    const QDateTime shown(ui->dateEdit->date(), ui->timeEdit->time());
    QTest::mouseClick(ui->checkBoxDST, Qt::LeftButton);
    QVERIFY(ui->toolButtonSetting->isEnabled());
    DST_TIME_POINT begin{}, end{};
    bool dialogSeen = false;
    // Registered before the button is clicked, since the modal dialog holds up that click until it
    // is closed: dialogSeen is checked directly after it. If the window is of another class,
    // QVERIFY leaves only the lambda, and dialogSeen staying false then stops the test.
    whenModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<CDSTSettingDlg*>(modal);
        QVERIFY(dlg);
        dialogSeen = true;
        Ui::CDSTSettingDlg* d = dlg->form();
        QVERIFY(d->radioButtonWeek->isChecked());
        screenshot(dlg, QStringLiteral("dst_dialog_week"));
        QTest::mouseClick(d->radioButtonDate, Qt::LeftButton, {}, QPoint(6, d->radioButtonDate->height() / 2));
        QVERIFY(d->dateEditBegin->isVisible());
        QVERIFY(!d->comboBoxBeginWeek->isVisible());
        d->dateEditBegin->setFocus();
        QTest::keyClick(d->dateEditBegin, Qt::Key_End);   // the day section
        QTest::keyClick(d->dateEditBegin, Qt::Key_Up);
        screenshot(dlg, QStringLiteral("dst_dialog_date"));
        const QDate b = d->dateEditBegin->date(), e = d->dateEditEnd->date();
        const QTime bt = d->timeEditBegin->time(), et = d->timeEditEnd->time();
        begin = {b.year(), b.month(), 0, b.day(), bt.hour(), bt.minute()};
        end = {e.year(), e.month(), 0, e.day(), et.hour(), et.minute()};
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
    });
    QTest::mouseClick(ui->toolButtonSetting, Qt::LeftButton);
    QVERIFY(dialogSeen);
    chooseByKeys(ui->comboBoxDateFormat, 2);
    chooseByKeys(ui->comboBoxDateSeparator, 2);
    chooseByKeys(ui->comboBoxTimeFormat, 1);
    chooseByKeys(ui->comboBoxLanguage, 1);
    chooseByKeys(ui->comboBoxVideoStandard, 1);
    chooseByKeys(ui->comboBoxDiskFull, 0);
    ui->lineEditStandby->setFocus();
    ui->lineEditStandby->selectAll();
    QTest::keyClicks(ui->lineEditStandby, QStringLiteral("45"));

    // Another language and standard: the device asks for a restart; No.
    QStringList asked;
    answerBoxes(QStringLiteral("No"), &asked);
    const int saves = journalCount("Tessaro_SaveGeneralConfigInfo");
    QElapsedTimer sinceOk;
    sinceOk.start();
    QTest::mouseClick(ui->toolButtonOK, Qt::LeftButton);
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
    QVERIFY(waitSaved(saves));
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 10000);
    QVERIFY(asked.at(0).endsWith(QStringLiteral("Whether to restart immediately?")));

    const GENERAL_CONFIG_INFO g = stored(m_recorderSim);
    // The record counts minutes from local time to UTC, so the sign is reversed: +05:45 is 5 * 60
    // + 45 = 345 minutes ahead and is stored as -345.
    QCOMPARE(g.timeZoneMinutes, -345);
    QCOMPARE(g.dstEnable, 1);
    QCOMPARE(std::memcmp(&g.dstBegin, &begin, sizeof begin), 0);
    QCOMPARE(std::memcmp(&g.dstEnd, &end, sizeof end), 0);
    QCOMPARE(g.dateFormat, 2);
    QCOMPARE(g.dateSeparator, 2);
    QCOMPARE(g.timeFormat, 1);
    QCOMPARE(g.language, 7);
    QCOMPARE(g.videoStandard, 1);
    QCOMPARE(g.diskFullAction, 0);
    QCOMPARE(g.standbyMinutes, 45);
    QCOMPARE(QDateTime(QDate(g.year, g.month, g.day), QTime(g.hour, g.minute, g.second)), shown);
    // every other byte as received
    GENERAL_CONFIG_INFO expected;
    // Starting from the received bytes and replacing only the edited members makes the comparison
    // cover the members the page does not show as well: one changed byte among them fails it.
    std::memcpy(&expected, received.data(), sizeof expected);
    expected.timeZoneMinutes = g.timeZoneMinutes;
    expected.dstEnable = 1;
    expected.dstBegin = begin;
    expected.dstEnd = end;
    expected.dateFormat = 2;
    expected.dateSeparator = 2;
    expected.timeFormat = 1;
    expected.language = 7;
    expected.videoStandard = 1;
    expected.diskFullAction = 0;
    expected.standbyMinutes = 45;
    expected.year = g.year;
    expected.month = g.month;
    expected.day = g.day;
    expected.hour = g.hour;
    expected.minute = g.minute;
    expected.second = g.second;
    QCOMPARE(std::memcmp(&expected, &g, sizeof g), 0);
    // the device clock follows the edits
    int64_t now = 0;
    QVERIFY(sim().deviceTime(m_recorderSim, &now));
    // The device clock was set to the shown time and has run on since. If 10:00:00 was shown and 7
    // seconds have passed since OK, the clock should read 10:00:07, with 2 seconds either way for
    // delays and whole-second rounding.
    QVERIFY(qAbs(now - epochOf(shown) - sinceOk.elapsed() / 1000) <= 2);

    // read back on a new showing
    page = open();
    QVERIFY(page);
    QCOMPARE(ui->comboBoxTimeZone->currentText(), QStringLiteral("[UTC+05:45]"));
    QCOMPARE(ui->comboBoxLanguage->currentText(), QStringLiteral("French"));
    QCOMPARE(ui->comboBoxVideoStandard->currentText(), QStringLiteral("NTSC"));
    QCOMPARE(ui->lineEditStandby->text(), QStringLiteral("45"));
    QVERIFY(ui->checkBoxDST->isChecked());
    QVERIFY(ui->toolButtonSetting->isEnabled());
}

void GeneralPageTest::clockIsNotSetBack()
{
    // The device runs three hours behind the computer; a save ten seconds
    // after the load, the clock untouched, keeps the device's own time.
    QVERIFY(sim().setClockOffset(m_recorderSim, -3 * 3600));
    CSystemConfig* page = open();
    QVERIFY(page);
    const int saves = journalCount("Tessaro_SaveGeneralConfigInfo");
    QTest::qWait(10000);   // the time between load and save is what is tested
    QTest::mouseClick(page->form()->toolButtonApply, Qt::LeftButton);
    QVERIFY(waitSaved(saves));
    int64_t deviceNow = 0;
    QVERIFY(sim().deviceTime(m_recorderSim, &deviceNow));
    // Worked out from the present moment rather than from the time of loading. Had the page sent
    // the time it loaded, the device would be about 10 seconds slow and the difference near -10,
    // well outside the 1 second allowed.
    const int64_t expected = int64_t(time(nullptr)) - 3 * 3600;
    QVERIFY2(qAbs(deviceNow - expected) <= 1, qPrintable(QString::number(deviceNow - expected)));
}

void GeneralPageTest::languageChangeAsksForRestart()
{
    CSystemConfig* page = open();
    QVERIFY(page);
    Ui::CSystemConfig* ui = page->form();
    // Picks a row other than the current one, whatever the earlier tests left: row 0 goes to 2,
    // any other row to 0. The save then carries a changed language.
    chooseByKeys(ui->comboBoxLanguage, ui->comboBoxLanguage->currentIndex() == 0 ? 2 : 0);
    QStringList asked;
    answerBoxes(QStringLiteral("Yes"), &asked);
    QTest::mouseClick(ui->toolButtonApply, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 10000);
    QVERIFY(waitRebooted(m_recorder));
    stopAnswering();
}

void GeneralPageTest::zonesBothWays()
{
    // Every zone's code to its minutes and back; the stored forms of a few.
    CSystemConfig* page = open();
    QVERIFY(page);
    QComboBox* zones = page->form()->comboBoxTimeZone;
    QCOMPARE(zones->count(), 33);
    for (int i = 0; i < zones->count(); ++i) {
        const int code = zones->itemData(i).toInt();
        // Coming back to the same code also shows that no two of the 33 zones share a minute
        // value; of such a pair one would return as the other.
        QCOMPARE(CSystemConfig::zoneCodeOfMinutes(CSystemConfig::minutesOfZoneCode(code)), code);
    }
    // The minutes are the zone's offset with the sign turned: [UTC-12:00] gives 12 * 60 = 720, and
    // [UTC+13:00] gives -780. Half-hour zones stand in both directions because the minutes must
    // follow the sign of the hours: -03:30 is 210, not 150.
    const struct {
        const char* text;
        int minutes;
    } rows[] = {{"[UTC+05:45]", -345}, {"[UTC-12:00]", 720}, {"[UTC+00:00]", 0}, {"[UTC+05:30]", -330},
                {"[UTC-09:00]", 540},  {"[UTC-03:30]", 210}, {"[UTC+13:00]", -780}};
    for (const auto& r : rows) {
        const int at = zones->findText(QLatin1String(r.text));
        QVERIFY(at >= 0);
        QCOMPARE(CSystemConfig::minutesOfZoneCode(zones->itemData(at).toInt()), r.minutes);
    }
    // Through the device: a stored -330 selects its zone; 440 (no zone)
    // keeps the selection and goes back as 440.
    GENERAL_CONFIG_INFO g = stored(m_recorderSim);
    g.timeZoneMinutes = -330;
    put(g);
    page = open();
    QCOMPARE(zones->currentText(), QStringLiteral("[UTC+05:30]"));
    g.timeZoneMinutes = 440;
    put(g);
    page = open();
    // No row stands for 440, so the row chosen for -330 is still showing. That makes the save
    // below telling: -330 would come back if the page took the zone from the list without regard
    // to the record.
    QCOMPARE(zones->currentText(), QStringLiteral("[UTC+05:30]"));
    const int saves = journalCount("Tessaro_SaveGeneralConfigInfo");
    QTest::mouseClick(page->form()->toolButtonApply, Qt::LeftButton);
    QVERIFY(waitSaved(saves));
    QCOMPARE(stored(m_recorderSim).timeZoneMinutes, 440);
}

// Three rounds on one page: a record with several values outside what the page offers, one with no
// languages at all, and a read that fails. What the page cannot show must come back from the save
// unchanged, except the language in the first round, which follows the first offered row.
void GeneralPageTest::edgeRecordsGoBackAsReceived()
{
    GENERAL_CONFIG_INFO g = stored(m_recorderSim);
    g.zoneShowFlag = 0;
    g.timeZoneMinutes = -345;
    g.languageCount = 500;   // capped at 128
    // Clearing the whole table leaves the unused names empty and also ends "French", whose six
    // letters are copied without their zero.
    std::memset(g.languageNames, 0, sizeof g.languageNames);
    std::memcpy(g.languageNames[0], "english", 7);                  // case differs: left out
    std::memcpy(g.languageNames[1], "French", 6);
    std::memset(g.languageNames[2], 'E', KESSA_GENERAL_NAME_SIZE);   // no zero in its field
    g.language = 5;          // not offered: the first offered stays selected
    g.videoStandardCount = 0;
    g.videoStandard = 2;
    g.dateFormat = 7;
    g.standbyMinutes = 90;
    put(g);
    CSystemConfig* page = open();
    QVERIFY(page);
    Ui::CSystemConfig* ui = page->form();
    QVERIFY(!ui->comboBoxTimeZone->isVisible());
    QVERIFY(!ui->labelTimeZone->isVisible());
    QCOMPARE(ui->comboBoxLanguage->count(), 1);
    QCOMPARE(ui->comboBoxLanguage->currentText(), QStringLiteral("French"));
    QCOMPARE(ui->comboBoxVideoStandard->count(), 0);
    QCOMPARE(ui->comboBoxDateFormat->currentIndex(), -1);
    QCOMPARE(ui->lineEditStandby->text(), QStringLiteral("90"));
    answerBoxes(QStringLiteral("No"));   // the language changes to French's code
    int saves = journalCount("Tessaro_SaveGeneralConfigInfo");
    QTest::mouseClick(ui->toolButtonApply, Qt::LeftButton);
    QVERIFY(waitSaved(saves));
    GENERAL_CONFIG_INFO back = stored(m_recorderSim);
    QCOMPARE(back.timeZoneMinutes, -345);
    QCOMPARE(back.language, 7);
    QCOMPARE(back.videoStandard, 2);
    QCOMPARE(back.dateFormat, 7);
    QCOMPARE(back.standbyMinutes, 90);

    // No language known: the device's language goes back, not English.
    g = back;
    g.languageCount = 0;
    g.language = 9;
    put(g);
    page = open();
    QCOMPARE(ui->comboBoxLanguage->count(), 0);
    saves = journalCount("Tessaro_SaveGeneralConfigInfo");
    QTest::mouseClick(ui->toolButtonApply, Qt::LeftButton);
    QVERIFY(waitSaved(saves));
    QCOMPARE(stored(m_recorderSim).language, 9);

    // A failed read leaves only Cancel usable, and nothing can be saved.
    sim().failNext("Tessaro_GetGeneralConfigInfo", -10002);
    QVERIFY(openPage(*m_window, m_recorder, 29) || m_window->currentPage() == m_window->page(29));
    QTRY_VERIFY_WITH_TIMEOUT(page->isEnabled(), 10000);
    QVERIFY(!ui->toolButtonApply->isEnabled());
    QVERIFY(!ui->comboBoxLanguage->isEnabled());
    QVERIFY(ui->toolButtonCancel->isEnabled());
    QTest::mouseClick(ui->toolButtonCancel, Qt::LeftButton);
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
}

// Each key is judged against the text it would make, with 60 as the highest value. In "61" the 6
// is taken and the 1 refused; in "100" the text gets as far as 10; letters are dropped.
void GeneralPageTest::standbyRefusedWhileTyping()
{
    CSystemConfig* page = open();
    QVERIFY(page);
    QLineEdit* standby = page->form()->lineEditStandby;
    const struct {
        const char* typed;
        const char* shown;
    } rows[] = {{"61", "6"}, {"60", "60"}, {"ab", ""}, {"7x", "7"}, {"100", "10"}, {"0", "0"}};
    for (const auto& r : rows) {
        standby->setFocus();
        standby->selectAll();
        // Emptied first, since a row whose keys are all refused, such as "ab", must end with an
        // empty field and not the text of the row before.
        QTest::keyClick(standby, Qt::Key_Delete);
        QTest::keyClicks(standby, QLatin1String(r.typed));
        QCOMPARE(standby->text(), QLatin1String(r.shown));
    }
    // empty saves 0
    standby->selectAll();
    QTest::keyClick(standby, Qt::Key_Delete);
    const int saves = journalCount("Tessaro_SaveGeneralConfigInfo");
    QTest::mouseClick(page->form()->toolButtonApply, Qt::LeftButton);
    QVERIFY(waitSaved(saves));
    QCOMPARE(stored(m_recorderSim).standbyMinutes, 0);
}

// The table runs dialogs that are not shown, using the calls in their required order: setDstTime()
// fills the form, onSaveConfig() takes the form's values, getDstTime() hands them out. After it a
// shown dialog is switched between its forms, and last the page's own dialog is cancelled.
void GeneralPageTest::dstDialogTable()
{
    // A date that does not exist falls back to the first of May or October of the current year, so
    // those expectations cannot be constants.
    const int year = QDate::currentDate().year();
    struct Case {
        const char* name;
        DST_TIME_POINT begin, end;
        bool byWeek;
        const char* beginShown;   // month/week/weekday texts, or the date
        DST_TIME_POINT savedBegin, savedEnd;
    };
    // The week of the begin point picks the form: "by date" has begin week 0 and end week 2, is
    // shown by date, and saves both weeks as 0. In the week form day is a weekday from 0 for
    // Sunday, so 2 reads Tuesday, and the 9 is brought down to 6, Saturday.
    const Case cases[] = {
        {"by week", {2024, 3, 5, 0, 2, 0}, {2024, 10, 5, 0, 3, 0}, true, "March/Last/Sunday",
         {2024, 3, 5, 0, 2, 0}, {2024, 10, 5, 0, 3, 0}},
        {"by date", {2024, 4, 0, 15, 1, 30}, {2024, 10, 2, 20, 3, 0}, false, "2024-04-15",
         {2024, 4, 0, 15, 1, 30}, {2024, 10, 0, 20, 3, 0}},
        {"30 February", {2024, 2, 0, 30, 1, 0}, {2024, 2, 0, 30, 2, 0}, false, nullptr,
         {year, 5, 0, 1, 1, 0}, {year, 10, 0, 1, 2, 0}},
        {"weekday 9", {2024, 3, 1, 9, 2, 0}, {2024, 10, 1, 9, 3, 0}, true, "March/First/Saturday",
         {2024, 3, 1, 6, 2, 0}, {2024, 10, 1, 6, 3, 0}},
        // a month or week outside its list keeps the device's value
        // (its date is no date: the hidden date edit holds 1 May of this year)
        {"month 13, week 7", {2024, 13, 7, 2, 2, 0}, {2024, 10, 2, 3, 3, 0}, true, "//Tuesday",
         {year, 13, 7, 2, 2, 0}, {2024, 10, 2, 3, 3, 0}},
    };
    for (const Case& c : cases) {
        CDSTSettingDlg dlg;
        dlg.setDstTime(&c.begin, &c.end);
        Ui::CDSTSettingDlg* d = dlg.form();
        QVERIFY2(d->radioButtonWeek->isChecked() == c.byWeek, c.name);
        if (c.beginShown && c.byWeek)
            QCOMPARE(d->comboBoxBeginMonth->currentText() + QLatin1Char('/') + d->comboBoxBeginWeek->currentText() +
                         QLatin1Char('/') + d->comboBoxBeginWeekday->currentText(),
                     QLatin1String(c.beginShown));
        else if (c.beginShown)
            QCOMPARE(d->dateEditBegin->date().toString(QStringLiteral("yyyy-MM-dd")), QLatin1String(c.beginShown));
        dlg.onSaveConfig();
        DST_TIME_POINT b{}, e{};
        dlg.getDstTime(&b, &e);
        QVERIFY2(std::memcmp(&b, &c.savedBegin, sizeof b) == 0, c.name);
        QVERIFY2(std::memcmp(&e, &c.savedEnd, sizeof e) == 0, c.name);
    }
    // Week -> Date -> Week changes nothing stored; OK writes what the week form shows.
    CDSTSettingDlg dlg;
    const DST_TIME_POINT begin{2024, 3, 5, 0, 2, 0}, end{2024, 10, 5, 0, 3, 0};
    dlg.setDstTime(&begin, &end);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    Ui::CDSTSettingDlg* d = dlg.form();
    QTest::mouseClick(d->radioButtonDate, Qt::LeftButton, {}, QPoint(6, d->radioButtonDate->height() / 2));
    QVERIFY(d->dateEditBegin->isVisible());
    QTest::mouseClick(d->radioButtonWeek, Qt::LeftButton, {}, QPoint(6, d->radioButtonWeek->height() / 2));
    QVERIFY(d->comboBoxBeginMonth->isVisible());
    chooseByKeys(d->comboBoxBeginMonth, 3);
    dlg.onSaveConfig();
    DST_TIME_POINT b{}, e{};
    dlg.getDstTime(&b, &e);
    const DST_TIME_POINT wantBegin{2024, 4, 5, 0, 2, 0};
    QVERIFY(std::memcmp(&b, &wantBegin, sizeof b) == 0);
    QVERIFY(std::memcmp(&e, &end, sizeof e) == 0);
    // Cancel gives nothing back: the page keeps its points.
    CSystemConfig* page = open();
    QVERIFY(page);
    // A copy, not a pointer: the buffer belongs to the page, and comparing it with itself after
    // the dialog would show nothing.
    const GENERAL_CONFIG_INFO before = *reinterpret_cast<const GENERAL_CONFIG_INFO*>(page->configBuffer());
    // The box may be on or off, depending on what earlier tests stored. One click turns it over,
    // and the second follows only if that turned it off, so it ends checked and the settings
    // button is enabled.
    QTest::mouseClick(page->form()->checkBoxDST, Qt::LeftButton);
    if (!page->form()->checkBoxDST->isChecked())
        QTest::mouseClick(page->form()->checkBoxDST, Qt::LeftButton);
    bool cancelled = false;
    whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<CDSTSettingDlg*>(modal);
        QVERIFY(box);
        QTest::mouseClick(box->form()->toolButtonCancel, Qt::LeftButton);
        cancelled = true;
    });
    QTest::mouseClick(page->form()->toolButtonSetting, Qt::LeftButton);
    QVERIFY(cancelled);
    const GENERAL_CONFIG_INFO* after = reinterpret_cast<const GENERAL_CONFIG_INFO*>(page->configBuffer());
    QCOMPARE(after->dstBegin.month, before.dstBegin.month);
    QCOMPARE(after->dstBegin.week, before.dstBegin.week);
    QCOMPARE(after->dstEnd.day, before.dstEnd.day);
}

// The class stands in a .cpp file, so its moc output has to be included after the definition;
// without it the meta-object that lists the test slots would be undefined.
MAINT_TEST_MAIN(GeneralPageTest)
#include "test_general_page.moc"
