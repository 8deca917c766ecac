// The weekly period dialog and the area dialog, driven by mouse and keys on
// an Xvfb of the test's own: what the edits accept and correct, the checks
// that keep the dialog open, "All days", Cancel, the week chart; the area
// grid's clicks and drags, Select All, the region kept and returned.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstring>

#include "CAlarmPeriod.h"
#include "CAreaSelect.h"
#include "CMotionDetectArea.h"
#include "FancyMessageBox.h"
#include "GuiTestSupport.h"

namespace {

// Typed over the selection, as the operator does: an emptied time edit
// refills itself with 0.
using kessa_test::typeOver;
// The dialog as the X server shows it, into test-output/devconfig/.
using kessa_test::screenshot;

// Reads and clears in one step, so an empty result later means that no toast was raised since the
// last call.
QString takeToast()
{
    const QString text = FancyMessageBox::Instance()->text();
    FancyMessageBox::Instance()->setText(QString());
    return text;
}

// Buttons are found by their exact caption. The first match wins, and null comes back if there is
// none.
QToolButton* button(QWidget* w, const char* text)
{
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->text() == QLatin1String(text))
            return b;
    return nullptr;
}

// Widget names count sections from 1, as in lineEditBeginHour1, while the sections array counts
// from 0. Section 2 on the screen is therefore sections[day][1].
QLineEdit* edit(QWidget* w, const char* kind, int section)
{
    return w->findChild<QLineEdit*>(QStringLiteral("lineEdit%1%2").arg(QLatin1String(kind)).arg(section));
}

QCheckBox* box(QWidget* w, int section)
{
    return w->findChild<QCheckBox*>(QStringLiteral("checkBoxTime%1").arg(section));
}

// Each hour is typed before its minute. Hour 24 sets the minute edit that follows it to 0, so a
// minute typed first could be lost.
void setTime(QWidget* w, int section, int bh, int bm, int eh, int em)
{
    typeOver(edit(w, "BeginHour", section), QString::number(bh));
    typeOver(edit(w, "BeginMinter", section), QString::number(bm));
    typeOver(edit(w, "EndHour", section), QString::number(eh));
    typeOver(edit(w, "EndMinter", section), QString::number(em));
}

void clickBox(QCheckBox* b)
{
    // Aimed near the left edge, where the indicator is. The middle of a wide check box may lie
    // beyond its label, where a click does not toggle it.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

// A schedule whose every field is distinct, seconds included.
SDK_WeekTimeSections pattern()
{
    // Day 2, section index 3 becomes 4:03:25 to 5:04:65. End seconds run from 50 to 91, so they
    // come through unchanged only if the dialog carries them without correcting them.
    SDK_WeekTimeSections w{};
    for (int d = 0; d < 7; ++d)
        for (int s = 0; s < 6; ++s) {
            SDK_TimeSection& t = w.sections[d][s];
            // All sections start unticked, so the begin and end check leaves them alone until a
            // test enables one.
            t.enable = 0;
            t.startHour = s + 1;
            t.startMinute = d + 1;
            t.startSecond = 10 + d * 6 + s;
            t.endHour = s + 2;
            t.endMinute = d + 2;
            t.endSecond = 50 + d * 6 + s;
        }
    return w;
}

int today()
{
    // Qt numbers Monday 1 to Sunday 7. The remainder turns Sunday into 0 and keeps the others,
    // which matches the order of the combo box and of the sections array.
    return QDate::currentDate().dayOfWeek() % 7;
}

QPoint cellCentre(CMotionDetectArea* g, int row, int column)
{
    return g->cellRect(row, column).center();
}

}   // namespace

class DialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void weeklyEditsCorrectWhatIsTyped();
    void weeklyChecksKeepTheDialogOpen();
    void weeklyAllDaysAndHiddenSections();
    void weeklyCancelRestores();
    void weeklyChart();
    void areaShowsAndReturnsTheRegion();
    void areaDragsAndClicks();
    void areaSelectAllCancelAndBadInput();
};

void DialogsTest::weeklyEditsCorrectWhatIsTyped()
{
    CAlarmPeriod dialog;
    // With a null schedule the dialog starts from an empty week, so the edits show 0.
    dialog.setTimePreiod(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.objectName(), QStringLiteral("BoxDialog_PeriodSettingDlg"));
    auto* week = dialog.findChild<QComboBox*>(QStringLiteral("comboBoxWeek"));
    QCOMPARE(week->count(), 8);
    QCOMPARE(week->itemText(7), QStringLiteral("All days"));
    QCOMPARE(week->currentIndex(), today());
    // Sections 5 and 6 exist as widgets but are hidden. This can only be checked once the dialog
    // is shown, since before that no child is visible.
    QVERIFY(!box(&dialog, 5)->isVisible() && !edit(&dialog, "EndMinter", 6)->isVisible());
    QCOMPARE(edit(&dialog, "BeginHour", 1)->text(), QStringLiteral("0"));

    struct Case {
        int section;
        const char* kind;
        const char* typed;
        const char* shown;
        const char* minuteAfter;   // the minute edit that follows an hour, or null
    } cases[] = {
        {2, "BeginHour", "99", "24", "0"}, {2, "EndHour", "24", "24", "0"}, {3, "BeginMinter", "75", "59", nullptr},
        {3, "EndMinter", "-5", "5", nullptr}, {3, "BeginHour", "-", "0", nullptr}, {3, "EndHour", "7", "7", nullptr},
    };
    for (const Case& c : cases) {
        const char* minuteKind = std::strcmp(c.kind, "BeginHour") == 0 ? "BeginMinter" : "EndMinter";
        // The minute is set to 30 first, so a 0 afterwards can only come from the hour reaching
        // 24. A typed 99 is corrected to 24 and has the same effect.
        if (c.minuteAfter)
            typeOver(edit(&dialog, minuteKind, c.section), QStringLiteral("30"));
        // A refused key does not spoil the rest of the input: "-5" leaves 5. The section 3 cases
        // add up to 0:59 to 7:05, which is read back after OK.
        typeOver(edit(&dialog, c.kind, c.section), QLatin1String(c.typed));
        QCOMPARE(edit(&dialog, c.kind, c.section)->text(), QLatin1String(c.shown));
        if (c.minuteAfter)
            QCOMPARE(edit(&dialog, minuteKind, c.section)->text(), QLatin1String(c.minuteAfter));
    }
    // Cleared: 0.
    QLineEdit* e = edit(&dialog, "BeginMinter", 4);
    typeOver(e, QStringLiteral("12"));
    // Deleting the text is the case typeOver cannot show, since it replaces the selection. The
    // edit fills itself with 0 at once instead of staying empty.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(e->text(), QStringLiteral("0"));
    // The digits go behind that 0, and the edit holds two characters: the 1 makes "01", and the 2
    // and 3 are refused.
    QTest::keyClicks(e, QStringLiteral("123"));
    QCOMPARE(e->text().size(), 2);

    QSignalSpy got(&dialog, &CAlarmPeriod::getAlarmPeriod);
    // OK goes through although section 4 now begins at 0:01 and ends at 0:00, because no section
    // is ticked and the order of times is checked for ticked ones only.
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    QCOMPARE(got.count(), 1);
    const SDK_TimeSection& s2 = dialog.alarmPeriod()->sections[today()][1];
    QCOMPARE(s2.startHour, 24);
    QCOMPARE(s2.startMinute, 0);
    QCOMPARE(s2.endHour, 24);
    QCOMPARE(s2.endMinute, 0);
    const SDK_TimeSection& s3 = dialog.alarmPeriod()->sections[today()][2];
    QCOMPARE(s3.startHour, 0);   // the lone "-" could not be typed
    QCOMPARE(s3.startMinute, 59);
    QCOMPARE(s3.endHour, 7);
    QCOMPARE(s3.endMinute, 5);
    QCOMPARE(dialog.alarmPeriod()->sections[today()][3].startMinute, 1);   // "0" then "1"
}

void DialogsTest::weeklyChecksKeepTheDialogOpen()
{
    CAlarmPeriod dialog;
    dialog.setTimePreiod(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    takeToast();
    QSignalSpy got(&dialog, &CAlarmPeriod::getAlarmPeriod);
    auto* week = dialog.findChild<QComboBox*>(QStringLiteral("comboBoxWeek"));
    const int day = today();

    // The same times in an unticked section pass.
    setTime(&dialog, 1, 10, 0, 9, 59);
    // Ticking comes after typing, and the tick itself raises no objection. The check waits for OK
    // or a change of day.
    clickBox(box(&dialog, 1));
    QVERIFY(box(&dialog, 1)->isChecked());
    // 10:00 is minute 600 and 9:59 is minute 599, so the end is one minute too early. No signal
    // may go out while the dialog stays open.
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    QCOMPARE(takeToast(), QStringLiteral("begin time bigger than the end time"));
    QCOMPARE(got.count(), 0);
    QVERIFY(dialog.isVisible());

    // A day change is refused the same way; the day shown stays, and the
    // editing that follows still lands in it.
    const int other = (day + 1) % 7;
    week->setFocus();
    week->setCurrentIndex(other);
    QCOMPARE(takeToast(), QStringLiteral("begin time bigger than the end time"));
    // The refused change has already been undone in the combo box when setCurrentIndex returns.
    QCOMPARE(week->currentIndex(), day);
    typeOver(edit(&dialog, "EndHour", 1), QStringLiteral("10"));
    // The dialog's record follows each edit at once, without waiting for OK. At this moment it
    // holds 10:59, the new hour with the old minute.
    QCOMPARE(dialog.alarmPeriod()->sections[day][0].endHour, 10);
    QCOMPARE(dialog.alarmPeriod()->sections[day][0].endMinute, 59);
    typeOver(edit(&dialog, "EndMinter", 1), QStringLiteral("0"));   // 10:00 - 10:00 passes
    week->setCurrentIndex(other);
    QCOMPARE(takeToast(), QString());
    QCOMPARE(week->currentIndex(), other);
    // The new day shows its own state, which is still empty; the tick belongs to the day that was
    // left.
    QVERIFY(!box(&dialog, 1)->isChecked());
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    QCOMPARE(got.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // OK was pressed with another day on show, so the first day's times must have been kept when
    // the day changed.
    const SDK_TimeSection& t = dialog.alarmPeriod()->sections[day][0];
    QCOMPARE(t.enable, 1);
    QCOMPARE(t.startHour * 60 + t.startMinute, 600);
    QCOMPARE(t.endHour * 60 + t.endMinute, 600);
}

void DialogsTest::weeklyAllDaysAndHiddenSections()
{
    SDK_WeekTimeSections loaded = pattern();
    // Hidden sections that would fail the check go back as they came.
    loaded.sections[3][4].enable = 1;
    loaded.sections[3][4].startHour = 20;
    loaded.sections[3][4].endHour = 5;
    // The only visible tick in the loaded week. It is on Sunday, so finding it on all seven days
    // later proves that it was copied.
    loaded.sections[0][0].enable = 1;
    CAlarmPeriod dialog;
    dialog.setTimePreiod(&loaded);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* week = dialog.findChild<QComboBox*>(QStringLiteral("comboBoxWeek"));
    week->setCurrentIndex(7);
    // Sunday shows.
    QCOMPARE(edit(&dialog, "BeginMinter", 1)->text(), QStringLiteral("1"));
    QVERIFY(box(&dialog, 1)->isChecked());
    typeOver(edit(&dialog, "EndHour", 2), QStringLiteral("9"));
    clickBox(box(&dialog, 3));
    screenshot(&dialog, QStringLiteral("weekly_all_days"));
    QSignalSpy got(&dialog, &CAlarmPeriod::getAlarmPeriod);
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    QCOMPARE(got.count(), 1);
    const SDK_WeekTimeSections& out = *dialog.alarmPeriod();
    // Hours, minutes and ticks of the visible sections come from Sunday with the edits applied;
    // seconds stay with their own day. Day 3, section index 1 ends up as 2:01:29 to 9:02:69.
    for (int d = 0; d < 7; ++d)
        for (int s = 0; s < 6; ++s) {
            const SDK_TimeSection& a = out.sections[d][s];
            const SDK_TimeSection& in = loaded.sections[d][s];
            QCOMPARE(a.startSecond, in.startSecond);
            QCOMPARE(a.endSecond, in.endSecond);
            // Index 4 and up are the hidden sections. "All days" must not spread Sunday's values
            // over them, so each day keeps its own bytes.
            if (s >= 4) {
                QVERIFY(std::memcmp(&a, &in, sizeof a) == 0);
                continue;
            }
            const SDK_TimeSection& sun = loaded.sections[0][s];
            QCOMPARE(a.startHour, sun.startHour);
            QCOMPARE(a.startMinute, sun.startMinute);
            QCOMPARE(a.endHour, s == 1 ? 9 : sun.endHour);
            QCOMPARE(a.endMinute, sun.endMinute);
            // Index 0 was ticked on Sunday when loaded, index 2 was ticked by the click above.
            QCOMPARE(a.enable, (s == 0 || s == 2) ? 1 : 0);
        }
}

void DialogsTest::weeklyCancelRestores()
{
    const SDK_WeekTimeSections loaded = pattern();
    CAlarmPeriod dialog;
    dialog.setTimePreiod(&loaded);
    // exec() blocks until the dialog closes, so the edits are queued beforehand and run once its
    // event loop starts. Without the click on Cancel the test would hang there.
    QTimer::singleShot(0, &dialog, [&] {
        setTime(&dialog, 1, 3, 4, 5, 6);
        clickBox(box(&dialog, 2));
        QTest::mouseClick(button(&dialog, "Cancel"), Qt::LeftButton);
    });
    QSignalSpy got(&dialog, &CAlarmPeriod::getAlarmPeriod);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(got.count(), 0);
    // Edits reach the record while they are typed, so Cancel has to put the loaded schedule back.
    // Comparing all bytes covers the seconds and the hidden sections as well.
    QVERIFY(std::memcmp(dialog.alarmPeriod(), &loaded, sizeof loaded) == 0);
}

void DialogsTest::weeklyChart()
{
    SDK_WeekTimeSections w{};
    // Hour 24 is the end of the day, so this bar has to reach the right edge of the chart.
    w.sections[0][0] = {1, 0, 0, 0, 24, 0, 0};    // Sunday all day
    w.sections[1][0] = {1, 12, 0, 0, 18, 0, 0};   // Monday 12:00-18:00
    w.sections[2][0] = {1, 18, 0, 0, 12, 0, 0};   // Tuesday: ends before it begins
    CAlarmPeriod dialog;
    dialog.setTimePreiod(&w);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The picture is of the dialog alone, so the coordinates of timeLineRect apply to it directly.
    const QImage image = dialog.grab().toImage();
    screenshot(&dialog, QStringLiteral("weekly_chart"));
    const QRect r = dialog.timeLineRect();
    // The sample points below are worked out from this size, so a changed layout fails here first.
    QCOMPARE(r, QRect(120, 250, 541, 201));
    const QColor green(0, 128, 0);
    // Seven rows of 28 pixels. Samples are taken half a row down: y is 264 for Sunday, 292 for
    // Monday, 320 for Tuesday.
    const int rh = 201 / 7;
    auto at = [&](int x, int row) { return image.pixelColor(x, r.top() + row * rh + rh / 2); };
    QCOMPARE(at(r.left() + 1, 0), green);
    QCOMPARE(at(r.right() - 1, 0), green);
    // Noon is 270 pixels into the chart and 18:00 is 405. The samples sit two pixels inside each
    // end, at x 392 and 523, to allow for rounding.
    QCOMPARE(at(r.left() + 541 / 2 + 2, 1), green);
    QCOMPARE(at(r.left() + 541 * 3 / 4 - 2, 1), green);
    // 6:00 and 21:00 lie outside Monday's bar, so the row must be blank there.
    QCOMPARE(at(r.left() + 541 / 4, 1), QColor(Qt::white));
    QCOMPARE(at(r.left() + 541 * 7 / 8, 1), QColor(Qt::white));
    // A section that ends before it begins draws nothing, and the row below, Wednesday, has no
    // section at all.
    QCOMPARE(at(r.left() + 541 / 2 + 2, 2), QColor(Qt::white));
    QCOMPARE(at(r.left() + 541 / 2 + 2, 3), QColor(Qt::white));
}

void DialogsTest::areaShowsAndReturnsTheRegion()
{
    CAreaSelect dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("BoxDialog_CAreaSelect"));
    uint32_t mask[32];
    // Each word is a row and each bit a column. The low bits hold the row number, so row 5 selects
    // columns 0 and 2, and the bits set from 24 upwards lie beyond the 22 columns.
    for (int i = 0; i < 32; ++i)
        mask[i] = 0xA5000000u | uint32_t(i);
    mask[0] = 3;
    // Rows come before columns in the call.
    dialog.setArea(18, 22, mask);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CMotionDetectArea* grid = dialog.grid();
    QCOMPARE(grid->rows(), 18);
    QCOMPARE(grid->columns(), 22);
    int selected = 0;
    for (int r = 0; r < 18; ++r)
        for (int c = 0; c < 22; ++c)
            selected += grid->cell(r, c) ? 1 : 0;
    // Word 1 = 1 selects one more cell (row 1, column 0); the rest beyond 22 columns.
    QCOMPARE(grid->cell(0, 0) && grid->cell(0, 1), true);
    QCOMPARE(grid->cell(0, 2), false);
    screenshot(&dialog, QStringLiteral("area_22x18"));
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    uint32_t back[32];
    dialog.area(back);
    for (int i = 0; i < 18; ++i) {
        // Only bits 0 to 21 may come back. Row 17 goes in as 0xA5000011 and returns as 0x11.
        uint32_t expected = 0;
        for (int c = 0; c < 22; ++c)
            if (mask[i] & (1u << c))
                expected |= 1u << c;
        QCOMPARE(back[i], expected);
        QCOMPARE(selected >= 2, true);
    }
    for (int i = 18; i < 32; ++i)
        QCOMPARE(back[i], 0u);   // the region's own words past its rows were cleared at setArea

    // Thirty-two columns: bit 31 is the last column and comes back.
    uint32_t wide[32] = {};
    wide[0] = 0x80000001u;
    wide[31] = 0xFFFFFFFFu;
    // The same dialog takes a larger region, and the grid pointer fetched earlier is still used
    // below, so setArea must keep the grid object.
    dialog.setArea(32, 32, wide);
    dialog.show();
    QVERIFY(grid->cell(0, 31) && grid->cell(0, 0) && !grid->cell(0, 30));
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    dialog.area(back);
    QCOMPARE(back[0], 0x80000001u);
    QCOMPARE(back[31], 0xFFFFFFFFu);
}

void DialogsTest::areaDragsAndClicks()
{
    CAreaSelect dialog;
    // A null mask gives a region with nothing selected.
    dialog.setArea(12, 16, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CMotionDetectArea* g = dialog.grid();
    QCOMPARE(g->cellWidth(), 44);
    // The last column takes what the division leaves over: 15 columns of 44 and one of 51 fill 711
    // pixels.
    QCOMPARE(g->cellRect(0, 15).width(), 51);
    // Rows 2 to 5 and columns 2 to 6 are 4 by 5 cells, 20 in all.
    auto block = [&](bool on) {
        for (int r = 2; r <= 5; ++r)
            for (int c = 2; c <= 6; ++c)
                if (g->cell(r, c) != on)
                    return false;
        return true;
    };
    // Counts the whole grid, so a drag that touches a cell outside the block is noticed too.
    auto count = [&] {
        int n = 0;
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 16; ++c)
                n += g->cell(r, c) ? 1 : 0;
        return n;
    };
    // Down and right selects the block.
    QTest::mousePress(g, Qt::LeftButton, {}, cellCentre(g, 2, 2));
    QTest::mouseMove(g, cellCentre(g, 5, 6));
    QTest::mouseRelease(g, Qt::LeftButton, {}, cellCentre(g, 5, 6));
    QVERIFY(block(true));
    QCOMPARE(count(), 20);
    screenshot(&dialog, QStringLiteral("area_drag"));
    // Up and left unselects it, the pressed cell included.
    QTest::mousePress(g, Qt::LeftButton, {}, cellCentre(g, 5, 6));
    QTest::mouseMove(g, cellCentre(g, 2, 2));
    QTest::mouseRelease(g, Qt::LeftButton, {}, cellCentre(g, 2, 2));
    QCOMPARE(count(), 0);
    // Along one row: unselects.
    QTest::mousePress(g, Qt::LeftButton, {}, cellCentre(g, 2, 2));
    QTest::mouseMove(g, cellCentre(g, 5, 6));
    QTest::mouseRelease(g, Qt::LeftButton, {}, cellCentre(g, 5, 6));
    // The block has just been selected again. This drag stays in row 3 and takes its five cells
    // away, leaving 15 of 20.
    QTest::mousePress(g, Qt::LeftButton, {}, cellCentre(g, 3, 2));
    QTest::mouseMove(g, cellCentre(g, 3, 6));
    QTest::mouseRelease(g, Qt::LeftButton, {}, cellCentre(g, 3, 6));
    QCOMPARE(count(), 15);
    QVERIFY(!g->cell(3, 4));
    // A move of less than a cell changes nothing beyond the press's toggle.
    QTest::mousePress(g, Qt::LeftButton, {}, cellCentre(g, 8, 8));
    // From the centre of a 44 pixel wide cell the edge is 22 pixels away, so 20 to the right is
    // still the same cell.
    QTest::mouseMove(g, cellCentre(g, 8, 8) + QPoint(20, 10));
    QTest::mouseRelease(g, Qt::LeftButton, {}, cellCentre(g, 8, 8) + QPoint(20, 10));
    QCOMPARE(count(), 16);
    QVERIFY(g->cell(8, 8));
    // A click toggles.
    QTest::mouseClick(g, Qt::LeftButton, {}, cellCentre(g, 8, 8));
    QCOMPARE(count(), 15);
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    uint32_t back[32];
    dialog.area(back);
    // Columns 2 to 6 are bits 2 to 6, which is 0x7C. Row 3 was cleared by the drag, and row 8 was
    // toggled on and off again.
    QCOMPARE(back[2], 0x7Cu);
    QCOMPARE(back[3], 0x00u);
    QCOMPARE(back[8], 0u);
}

void DialogsTest::areaSelectAllCancelAndBadInput()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("snap.jpg"));
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    QVERIFY(image.save(picture, "JPG"));
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    {
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }

    CAreaSelect dialog;
    uint32_t mask[32] = {};
    // Bits 0 and 2 select columns 0 and 2 of row 1, a pattern that Select All changes and Cancel
    // must bring back.
    mask[1] = 0x5;
    dialog.setArea(12, 16, mask);
    dialog.setPicture(picture);
    QVERIFY(dialog.grid()->hasPicture());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(button(&dialog, "Select All"), Qt::LeftButton);
    // The last row and column are the farthest from the two cells that were already selected.
    QVERIFY(dialog.grid()->cell(11, 15));
    screenshot(&dialog, QStringLiteral("area_select_all"));
    QTest::mouseClick(button(&dialog, "Cancel"), Qt::LeftButton);
    uint32_t back[32];
    dialog.area(back);
    QVERIFY(std::memcmp(back, mask, sizeof mask) == 0);
    // The dialog is shown a second time to prove that the grid, and not only the returned mask, is
    // back to the state before Select All.
    dialog.show();
    QVERIFY(!dialog.grid()->cell(11, 15) && dialog.grid()->cell(1, 0) && dialog.grid()->cell(1, 2));
    dialog.hide();

    // Rows 0 or 40 leave grid and mask; an unreadable picture leaves none,
    // and editing still works.
    uint32_t other[32];
    // All bits set, so a refused call that still copied its mask would show in the comparison.
    std::memset(other, 0xFF, sizeof other);
    dialog.setArea(0, 16, other);
    dialog.setArea(40, 16, other);
    // The mask has 32 words of 32 bits, so 40 columns are too many. Had this call been accepted,
    // its null mask would have emptied the region.
    dialog.setArea(12, 40, nullptr);
    dialog.area(back);
    QVERIFY(std::memcmp(back, mask, sizeof mask) == 0);
    dialog.setPicture(broken);
    // The earlier picture had loaded, so the failed load must also drop it.
    QVERIFY(!dialog.grid()->hasPicture());
    dialog.show();
    QCOMPARE(dialog.grid()->rows(), 12);
    QTest::mouseClick(dialog.grid(), Qt::LeftButton, {}, cellCentre(dialog.grid(), 0, 0));
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    dialog.area(back);
    // The click added cell 0,0, and row 1 still has the 5 from the first setArea, so the refused
    // calls changed nothing in between.
    QCOMPARE(back[0], 1u);
    QCOMPARE(back[1], 5u);

    // A region of no rows and columns keeps the grid, and OK changes no word.
    dialog.setArea(0, 0, nullptr);
    dialog.show();
    QCOMPARE(dialog.grid()->rows(), 12);
    QCOMPARE(dialog.grid()->columns(), 16);
    // The grid still on show does not belong to the empty region, so OK must not write its cells
    // into the mask.
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    dialog.area(back);
    for (uint32_t word : back)
        QCOMPARE(word, 0u);
}

int main(int argc, char** argv)
{
    // The tests need real windows to send mouse and key events to and to take pictures of, so they
    // run on a virtual screen of fixed size and depth.
    return kessa_test::runOnXvfb<DialogsTest>(argc, argv, "1280x1024x24", true);
}

#include "test_dialogs.moc"
