// The record and snapshot schedule pages inside the real configuration
// window over the real core and the simulator, reached by a channel of the
// tree and the menu: round trips of mode, lengths and sections of two days
// and of "All days", the bytes the pages do not use, bad input, pre-snap
// clamping and the restart question of -100.
#include "MaintTestSupport.h"

#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CRecordConfig.h"
#include "CSnapConfig.h"
#include "CWeeklyScheduleEditor.h"
#include "KessaConfigRecords.h"
#include "ui_CRecordConfig.h"
#include "ui_CSnapConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <cstring>
#include <memory>

using namespace maint_test;

namespace {

// Command numbers under which the simulator keeps the record and the snapshot block. stored(),
// setConfigRecord() and rebootOnNextSave() take them, so planting a record, saving from a page and
// reading the result all meet at the same block.
constexpr int kRecordCommand = 4, kSnapCommand = 5;

devsim::Simulator& sim() { return devsim::Simulator::instance(); }

// Copies the block the simulator holds for one command and channel into out, byte for byte, so T
// has to be a plain record. It returns false and leaves out untouched while nothing is stored or
// the block is shorter than T, which lets the tests poll it until a save has arrived.
template <class T>
bool stored(int simId, int command, int channel, T* out)
{
    std::vector<uint8_t> block;
    // The size check keeps the memcpy from reading past the end of a short block. A longer block
    // passes and its tail is ignored.
    if (!sim().storedConfig(simId, command, channel, &block) || block.size() < sizeof(T))
        return false;
    std::memcpy(out, block.data(), sizeof(T));
    return true;
}

// Types over the hour, then the minute section.
void typeTime(QTimeEdit* edit, const QString& hhmm)
{
    edit->setFocus();
    // Selecting the section makes the two digits replace its old value. For "12:30", left(2) gives
    // "12" for the hour and mid(3, 2) skips the colon and gives "30" for the minute.
    edit->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(edit, hhmm.left(2));
    edit->setSelectedSection(QDateTimeEdit::MinuteSection);
    QTest::keyClicks(edit, hhmm.mid(3, 2));
    QTest::keyClick(edit, Qt::Key_Tab);
}

// Clicks six pixels from the left edge at half height, where a check box or radio button draws its
// indicator. The centre of a widget stretched wider than its text can lie outside the area that
// reacts to a click.
void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

}   // namespace

// The test functions share one window and one simulated recorder, and Qt Test runs them in the
// order of their declaration. That order matters: recordTwoDaysRoundTrip expects nothing stored on
// channel 2, which recordBadInput later saves to, and recordAllDays starts from the block that
// recordTwoDaysRoundTrip left on channel 1. The usual path is to open a page, edit by mouse and
// keys, wait for the save in the call journal and then compare the block in the simulator.
class SchedulePagesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<CDeviceConfigWidget> m_window;
    // The client's id of the recorder, positive once addDevice has succeeded. It opens pages,
    // while m_recorderSim names the same device in calls to the simulator; the two are not
    // interchangeable.
    long m_recorder = 0;
    int m_recorderSim = 0;

    // Returns null when the page does not open or page 27 is of another class, so callers check
    // the result before using it. The tests go on using an earlier ui pointer after a second
    // opening, which relies on the window handing out the same page object again.
    CRecordConfig* openRecord(int channel)
    {
        if (!openPage(*m_window, m_recorder, 27, 20000, channel))
            return nullptr;
        return qobject_cast<CRecordConfig*>(m_window->page(27));
    }
    CSnapConfig* openSnap(int channel)
    {
        if (!openPage(*m_window, m_recorder, 28, 20000, channel))
            return nullptr;
        return qobject_cast<CSnapConfig*>(m_window->page(28));
    }
    // The journal count keeps growing through the run, so a test takes it before an action and
    // looks for an increase afterwards instead of expecting a fixed number.
    int saves(const char* fn) { return journalCount(fn); }

private slots:
    void initTestCase()
    {
        QVERIFY(startClient());
        // Pinning the day makes the page's opening day independent of the date of the run. Day 3
        // is also index 3 in the week box and in the record's sections array.
        CWeeklyScheduleEditor::setToday(3);   // a Wednesday
        m_window = std::make_unique<CDeviceConfigWidget>();
        m_window->resize(1200, 800);
        m_window->move(0, 0);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_recorder = addDevice("Recorder S", "127.0.47.1", 4, 0, &m_recorderSim);
        QVERIFY(m_recorder > 0);
    }
    void cleanupTestCase()
    {
        stopAnswering();
        CWeeklyScheduleEditor::setToday(-1);
        // The window goes before the client is stopped, so no page is left working on a client
        // that has ended.
        m_window.reset();
        stopClient();
    }
    // Qt Test calls this after each test function, also when a failed check has returned early, so
    // box answers armed by one test cannot reach the next.
    void cleanup() { stopAnswering(); }

    void recordTwoDaysRoundTrip();
    void recordAllDays();
    void recordBadInput();
    void recordRebootQuestion();
    void snapRoundTripAndClamping();
};

// Takes the record as the page received it, edits two days through the widgets, and builds the
// expected record by patching just the edited fields into the received copy. Comparing the two as
// raw bytes also covers the fields that have no control on the page.
void SchedulePagesTest::recordTwoDaysRoundTrip()
{
    CRecordConfig* page = openRecord(1);
    QVERIFY(page);
    Ui::CRecordConfig* ui = page->form();
    QCOMPARE(ui->comboBoxWeek->currentText(), QStringLiteral("Wednesday"));
    QCOMPARE(ui->timeEditEndTime1->time(), QTime(23, 59));   // 24:00 shows 23:59
    QVERIFY(ui->checkBoxGeneral1->isChecked());
    QVERIFY(ui->checkBoxAlarm1->isVisible() && ui->checkBoxEnableSD->isVisible() && ui->checkBoxEnableUSB->isVisible());
    QVERIFY(ui->radioButtonAuto->isChecked());
    QCOMPARE(ui->lineEditRecordLen->text(), QStringLiteral("60"));
    QCOMPARE(ui->lineEditPreRecord->text(), QStringLiteral("5"));
    QVERIFY(!ui->timeEditBeginTime5->isVisible());
    RECORDSETTING_CONFIG received;
    // The copy is taken before any edit because the page writes the shown rows back into this same
    // buffer when the day changes.
    std::memcpy(&received, page->configBuffer(), sizeof received);
    screenshot(page, QStringLiteral("record_page"));

    // record length, pre-record, redundancy; Wednesday and Thursday sections by keys
    ui->lineEditRecordLen->setFocus();
    // With the whole text selected, the typed 45 replaces the 60; without it the digits would be
    // added to the old text.
    ui->lineEditRecordLen->selectAll();
    QTest::keyClicks(ui->lineEditRecordLen, QStringLiteral("45"));
    ui->lineEditPreRecord->setFocus();
    ui->lineEditPreRecord->selectAll();
    QTest::keyClicks(ui->lineEditPreRecord, QStringLiteral("10"));
    click(ui->checkBoxEnableReduce);
    typeTime(ui->timeEditBeginTime2, QStringLiteral("08:00"));
    typeTime(ui->timeEditEndTime2, QStringLiteral("12:30"));
    QCOMPARE(ui->timeEditBeginTime2->time(), QTime(8, 0));
    QCOMPARE(ui->timeEditEndTime2->time(), QTime(12, 30));
    click(ui->checkBoxDetect2);
    chooseByKeys(ui->comboBoxWeek, 4);   // Thursday: Wednesday's rows go into Wednesday
    QCOMPARE(ui->comboBoxWeek->currentText(), QStringLiteral("Thursday"));
    // Wednesday's box was just checked, so an unchecked one here shows that the rows were reloaded
    // for Thursday and not carried over.
    QVERIFY(!ui->checkBoxDetect2->isChecked());
    typeTime(ui->timeEditBeginTime2, QStringLiteral("13:00"));
    typeTime(ui->timeEditEndTime2, QStringLiteral("14:00"));
    click(ui->checkBoxAlarm2);
    chooseByKeys(ui->comboBoxWeek, 5);   // Friday, then back to Wednesday: its edit kept
    chooseByKeys(ui->comboBoxWeek, 3);
    QCOMPARE(ui->timeEditBeginTime2->time(), QTime(8, 0));
    QVERIFY(ui->checkBoxDetect2->isChecked());
    const int before = saves("Tessaro_SaveRecordConfigInfo");
    QTest::mouseClick(ui->toolButtonApply, Qt::LeftButton);
    // There are two waits because the save runs apart from the click: this one sees the client
    // library being called, the next one sees the block in the simulator.
    QTRY_VERIFY_WITH_TIMEOUT(saves("Tessaro_SaveRecordConfigInfo") > before, 10000);
    RECORDSETTING_CONFIG r;
    QTRY_VERIFY_WITH_TIMEOUT(stored(m_recorderSim, kRecordCommand, 1, &r), 10000);

    RECORDSETTING_CONFIG expected = received;
    expected.packetMinutes = 45;
    expected.preRecordSeconds = 10;
    expected.redundancy = 1;
    expected.sections[3][1].startHour = 8;
    expected.sections[3][1].endHour = 12;
    expected.sections[3][1].endMinute = 30;
    expected.typeMask[3][1] = KESSA_SCHEDULE_DETECT;
    expected.sections[4][1].startHour = 13;
    expected.sections[4][1].endHour = 14;
    expected.typeMask[4][1] = KESSA_SCHEDULE_ALARM;
    // Days shown on the way (the keys pass Sunday to Friday) went back as
    // shown: 23:59; only an "All days" save writes 24:00. Saturday keeps it.
    for (int d : {1, 2, 3, 4, 5}) {
        expected.sections[d][0].endHour = 23;
        expected.sections[d][0].endMinute = 59;
    }
    // One memcmp over the whole record makes any byte the page altered without an edit fail the
    // test, reserved fields included.
    QCOMPARE(std::memcmp(&r, &expected, sizeof r), 0);
    // another channel's record is untouched
    RECORDSETTING_CONFIG other;
    QVERIFY(!stored(m_recorderSim, kRecordCommand, 2, &other));

    // A new showing reads it back.
    page = openRecord(1);
    QVERIFY(page);
    QCOMPARE(ui->lineEditRecordLen->text(), QStringLiteral("45"));
    QCOMPARE(ui->timeEditEndTime2->time(), QTime(12, 30));
    QVERIFY(ui->checkBoxEnableReduce->isChecked());
}

// Plants a record whose seven days are alike, so the page opens on "All days" and not on the
// pinned Wednesday, then checks that one edit reaches all seven days. The second half looks at the
// page's own buffer for the step from "All days" to a single day.
void SchedulePagesTest::recordAllDays()
{
    RECORDSETTING_CONFIG r;
    // The starting point is the block saved by recordTwoDaysRoundTrip on this channel, so this
    // test fails here when run without it.
    QVERIFY(stored(m_recorderSim, kRecordCommand, 1, &r));
    for (int d = 0; d < 7; ++d) {
        for (int j = 0; j < 6; ++j) {
            r.sections[d][j] = {1, 0, 0, 0, 0, 0, 0};
            r.typeMask[d][j] = 0;
        }
        r.sections[d][0] = {1, 6, 0, 7, 24, 0, 9};   // seconds carried
        r.typeMask[d][0] = KESSA_SCHEDULE_GENERAL | 0x40;   // a bit the page does not know
    }
    r.alarmSupported = 0;
    r.sdSupported = 0;
    // A marker in a field the page does not show; it has to come back unchanged after the save.
    r.reserved4 = 0x12345678;
    QVERIFY(sim().setConfigRecord(m_recorderSim, kRecordCommand, 1, bytes(r)));
    CRecordConfig* page = openRecord(1);
    QVERIFY(page);
    Ui::CRecordConfig* ui = page->form();
    QCOMPARE(ui->comboBoxWeek->currentText(), QStringLiteral("All days"));
    QVERIFY(!ui->checkBoxAlarm1->isVisible() && !ui->labelAlarm->isVisible());
    QVERIFY(!ui->checkBoxEnableSD->isVisible());
    QCOMPARE(ui->timeEditEndTime1->time(), QTime(23, 59));
    typeTime(ui->timeEditBeginTime1, QStringLiteral("05:00"));
    const int before = saves("Tessaro_SaveRecordConfigInfo");
    QTest::mouseClick(ui->toolButtonOK, Qt::LeftButton);
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
    QTRY_VERIFY_WITH_TIMEOUT(saves("Tessaro_SaveRecordConfigInfo") > before, 10000);
    RECORDSETTING_CONFIG back;
    // A block is already stored on this channel, so waiting for stored() alone would succeed at
    // once with the old data. The new start hour of 5 on the last day marks the arrival of the
    // saved one.
    QTRY_VERIFY_WITH_TIMEOUT(stored(m_recorderSim, kRecordCommand, 1, &back) && back.sections[6][0].startHour == 5,
                             10000);
    for (int d = 0; d < 7; ++d) {
        // Compared with the planted section only the start hour differs, 6 having become 5. The
        // seconds 7 and 9 survive, and the end is written as 24:00 although the edit shows 23:59.
        const DeviceTimeSection want{1, 5, 0, 7, 24, 0, 9};
        QVERIFY(std::memcmp(&back.sections[d][0], &want, sizeof want) == 0);
        QCOMPARE(back.typeMask[d][0], KESSA_SCHEDULE_GENERAL);   // unknown bits dropped
    }
    QCOMPARE(back.reserved4, 0x12345678);
    // The next record with the columns offered shows them again.
    r.alarmSupported = 1;
    r.sdSupported = 1;
    QVERIFY(sim().setConfigRecord(m_recorderSim, kRecordCommand, 1, bytes(r)));
    page = openRecord(1);
    QVERIFY(ui->checkBoxAlarm1->isVisible() && ui->checkBoxEnableSD->isVisible());
    // Switching from "All days" to one day first copies the rows into every day.
    typeTime(ui->timeEditBeginTime1, QStringLiteral("04:00"));
    // Choosing one day makes the page leave "All days". Nothing is saved here, so the copied hour
    // 4 is looked up in the page's buffer and not in the simulator.
    chooseByKeys(ui->comboBoxWeek, 1);
    for (int d = 0; d < 7; ++d)
        QCOMPARE(reinterpret_cast<RECORDSETTING_CONFIG*>(page->configBuffer())->sections[d][0].startHour, 4);
}

// Sends a chain of refused inputs on channel 2, each building on the fields left by the one
// before, and checks that none of them reached the client library. The same rows then go through
// in manual mode, where the page does not check the sections.
void SchedulePagesTest::recordBadInput()
{
    CRecordConfig* page = openRecord(2);
    QVERIFY(page);
    Ui::CRecordConfig* ui = page->form();
    const int before = saves("Tessaro_SaveRecordConfigInfo");
    // The toast is cleared first so that an earlier, identical message cannot satisfy the check. A
    // failed QCOMPARE returns from this lambda alone; the test function runs on but is still
    // reported as failed.
    auto apply = [&](const QString& want) {
        clearToast();
        QTest::mouseClick(ui->toolButtonApply, Qt::LeftButton);
        QCOMPARE(toast(), want);
    };
    ui->lineEditRecordLen->setFocus();
    ui->lineEditRecordLen->selectAll();
    QTest::keyClick(ui->lineEditRecordLen, Qt::Key_Delete);
    apply(QStringLiteral("record length can't empty"));
    QTest::keyClicks(ui->lineEditRecordLen, QStringLiteral("0"));
    apply(QStringLiteral("record length can't equal zero"));
    ui->lineEditRecordLen->selectAll();
    QTest::keyClicks(ui->lineEditRecordLen, QStringLiteral("130"));   // the validator stops at 120
    // The digits arrive one by one: 1 and 13 are accepted, 130 would exceed 120, so the final 0 is
    // refused and 13 stays. This 13 is the length found in the saved record further down.
    QCOMPARE(ui->lineEditRecordLen->text(), QStringLiteral("13"));
    // a typed section whose begin is not before its end
    typeTime(ui->timeEditBeginTime3, QStringLiteral("10:00"));
    typeTime(ui->timeEditEndTime3, QStringLiteral("10:00"));
    click(ui->checkBoxGeneral3);
    apply(QStringLiteral("begin time bigger than or equal to the end time"));
    // without a type it passes; the hidden section 5 takes part
    click(ui->checkBoxGeneral3);
    // The fifth row is hidden and cannot be clicked, so its widgets are set directly. Its 09:00 to
    // 08:00 must be refused like a visible row.
    ui->checkBoxGeneral5->setChecked(true);
    ui->timeEditBeginTime5->setTime(QTime(9, 0));
    ui->timeEditEndTime5->setTime(QTime(8, 0));
    apply(QStringLiteral("begin time bigger than or equal to the end time"));
    // Some time passes before the count is compared, so that a save sent late would still be
    // noticed.
    settle(200);
    QCOMPARE(saves("Tessaro_SaveRecordConfigInfo"), before);
    // Manual: the same section saves without a message, the rows disabled
    click(ui->radioButtonManual);
    QVERIFY(!ui->timeEditBeginTime1->isEnabled() && !ui->comboBoxWeek->isEnabled());
    clearToast();
    QTest::mouseClick(ui->toolButtonApply, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(saves("Tessaro_SaveRecordConfigInfo") > before, 10000);
    RECORDSETTING_CONFIG r;
    QTRY_VERIFY_WITH_TIMEOUT(stored(m_recorderSim, kRecordCommand, 2, &r), 10000);
    QCOMPARE(r.recordMode, KESSA_SCHEDULE_MANUAL);
    QCOMPARE(r.packetMinutes, 13);
    // Cancel after a mode click sends nothing
    click(ui->radioButtonClosed);
    const int now = saves("Tessaro_SaveRecordConfigInfo");
    QTest::mouseClick(ui->toolButtonCancel, Qt::LeftButton);
    settle(200);
    QCOMPARE(saves("Tessaro_SaveRecordConfigInfo"), now);
}

// Runs "No" before "Yes" because "Yes" really restarts the recorder; waitRebooted then ends the
// last pass. Applying without an edit is enough to cause a save.
void SchedulePagesTest::recordRebootQuestion()
{
    for (const QString& answer : {QStringLiteral("No"), QStringLiteral("Yes")}) {
        CRecordConfig* page = openRecord(3);
        QVERIFY(page);
        sim().rebootOnNextSave(kRecordCommand);
        QStringList asked;
        // The answer is armed before the click, so it is in place whenever the question box
        // appears.
        answerBoxes(answer, &asked);
        QTest::mouseClick(page->form()->toolButtonApply, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 10000);
        QVERIFY(asked.at(0).endsWith(QStringLiteral("Whether to restart immediately?")));
        if (answer == QStringLiteral("Yes"))
            QVERIFY(waitRebooted(m_recorder));
        stopAnswering();
    }
}

void SchedulePagesTest::snapRoundTripAndClamping()
{
    CSnapConfig* page = openSnap(1);
    QVERIFY(page);
    Ui::CSnapConfig* ui = page->form();
    QCOMPARE(ui->lineEditPreRecord->text(), QStringLiteral("1"));
    QVERIFY(ui->checkBoxAlarm1->isVisible());
    screenshot(page, QStringLiteral("snap_page"));
    // typing: clearing gives 1, a 2 typed next reads 12 and becomes 3; 4 gives 3
    QLineEdit* pre = ui->lineEditPreRecord;
    pre->setFocus();
    pre->selectAll();
    QTest::keyClick(pre, Qt::Key_Delete);
    QCOMPARE(pre->text(), QStringLiteral("1"));
    // The cursor goes behind the 1, so the typed 2 makes 12, which is above the limit and turns
    // into 3. Typed over a full selection, as below, the same 2 stays 2.
    QTest::keyClick(pre, Qt::Key_End);
    QTest::keyClicks(pre, QStringLiteral("2"));
    QCOMPARE(pre->text(), QStringLiteral("3"));
    pre->selectAll();
    QTest::keyClicks(pre, QStringLiteral("2"));
    QCOMPARE(pre->text(), QStringLiteral("2"));
    click(ui->radioButtonManual);
    const int before = saves("Tessaro_SaveSnapshotConfigInfo");
    QTest::mouseClick(ui->toolButtonOK, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(saves("Tessaro_SaveSnapshotConfigInfo") > before, 10000);
    SDK_SnapshotConfig s;
    QTRY_VERIFY_WITH_TIMEOUT(stored(m_recorderSim, kSnapCommand, 1, &s), 10000);
    QCOMPARE(s.preSnapCount, 2);
    QCOMPARE(s.snapMode, KESSA_SCHEDULE_MANUAL);
    // device values outside 1..3 are shown held: 0 as 1, 5 as 3
    for (const auto& row : {std::pair<int, const char*>{0, "1"}, {5, "3"}}) {
        s.preSnapCount = row.first;
        // The record is planted in the simulator directly because the field on the page would not
        // let a 0 or a 5 through.
        QVERIFY(sim().setConfigRecord(m_recorderSim, kSnapCommand, 1, bytes(s)));
        page = openSnap(1);
        QVERIFY(page);
        QCOMPARE(ui->lineEditPreRecord->text(), QLatin1String(row.second));
    }
}

// A class with Q_OBJECT that is defined in a .cpp file needs its moc output included below the
// class, or the link fails.
MAINT_TEST_MAIN(SchedulePagesTest)
#include "test_schedule_pages.moc"
