/*
 * Edits a week of time sections and type masks directly in the caller's record, showing one day at
 * a time in a single set of rows. fill picks the day to show, onWeekChanged stores the rows under
 * the old day before loading the new one, and save stores whatever is still on screen. m_shownDay
 * ties the rows to their day, so it must change only after the old rows are written. The value 7
 * stands for all days and is never an index into the blocks.
 */
#include "CWeeklyScheduleEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QRadioButton>
#include <QTime>
#include <QTimeEdit>
#include <QWidget>

#include <cstring>

#include "FancyMessageBox.h"

namespace {

// Shared by every editor in the process. A value outside 0 to 6 makes today() use the local date.
int g_today = -1;

constexpr int kAllDays = 7;

}   // namespace

// The blocks are kept as pointers and changed in place, so they must stay valid as long as the
// editor is used. The page must contain the week box and the controls of rows 5 and 6, which are
// used here without a test.
CWeeklyScheduleEditor::CWeeklyScheduleEditor(QWidget* page, DeviceTimeSection (*sections)[KESSA_SCHEDULE_SECTIONS],
                                             int32_t (*masks)[KESSA_SCHEDULE_SECTIONS])
    : QObject(page)
    , m_sections(sections)
    , m_masks(masks)
{
    m_week = page->findChild<QComboBox*>(QStringLiteral("comboBoxWeek"));
    m_week->clear();
    // The texts are only marked for translation here and translated by tr when added. The order
    // matters: rows 0 to 6 index the record's days.
    const char* days[8] = {QT_TR_NOOP("Sunday"),   QT_TR_NOOP("Monday"), QT_TR_NOOP("Tuesday"),
                           QT_TR_NOOP("Wednesday"), QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"),
                           QT_TR_NOOP("Saturday"), QT_TR_NOOP("All days")};
    for (int i = 0; i < 8; ++i)
        m_week->addItem(tr(days[i]), i);
    // The order is fixed, since setAlarmShown reaches the Alarm header as entry 3.
    for (const char* name : {"labelWeek", "labelGeneral", "labelDetect", "labelAlarm"})
        m_headers << page->findChild<QWidget*>(QLatin1String(name));
    for (int j = 1; j <= KESSA_SCHEDULE_SECTIONS; ++j) {
        m_labels << page->findChild<QLabel*>(QStringLiteral("labelTimeSection%1").arg(j));
        m_begins << page->findChild<QTimeEdit*>(QStringLiteral("timeEditBeginTime%1").arg(j));
        m_ends << page->findChild<QTimeEdit*>(QStringLiteral("timeEditEndTime%1").arg(j));
        // Three boxes are appended per section, so box k of section j is m_types[3 * j + k].
        // Detect in the second row, for example, is 3 * 1 + 1 = 4.
        m_types << page->findChild<QCheckBox*>(QStringLiteral("checkBoxGeneral%1").arg(j))
                << page->findChild<QCheckBox*>(QStringLiteral("checkBoxDetect%1").arg(j))
                << page->findChild<QCheckBox*>(QStringLiteral("checkBoxAlarm%1").arg(j));
    }
    // Sections 5 and 6 are kept in the record and checked, never shown.
    for (int j = 4; j < KESSA_SCHEDULE_SECTIONS; ++j) {
        m_labels[j]->hide();
        m_begins[j]->hide();
        m_ends[j]->hide();
        for (int k = 0; k < 3; ++k)
            m_types[3 * j + k]->hide();
    }
}

void CWeeklyScheduleEditor::setToday(int weekday)
{
    g_today = weekday;
}

int CWeeklyScheduleEditor::today()
{
    if (g_today >= 0 && g_today <= 6)
        return g_today;
    return QDate::currentDate().dayOfWeek() % 7;   // Qt: Monday 1 .. Sunday 7
}

void CWeeklyScheduleEditor::setAlarmShown(bool shown)
{
    m_alarmShown = shown;
    m_headers[3]->setVisible(shown);
    // Stops at four because the last two rows stay hidden whatever the alarm setting.
    for (int j = 0; j < 4; ++j)
        m_types[3 * j + 2]->setVisible(shown);
}

void CWeeklyScheduleEditor::display(int day)
{
    // Day 0 stands in for all days, as 7 would read past the blocks.
    const int d = day == kAllDays ? 0 : day;
    for (int j = 0; j < KESSA_SCHEDULE_SECTIONS; ++j) {
        DeviceTimeSection& s = m_sections[d][j];
        // QTime has no hour 24, so 24:00 becomes 23:59. As s is a reference, this changes the
        // record itself and not just the display.
        if (s.endHour == 24) {
            s.endHour = 23;
            s.endMinute = 59;
        }
        m_begins[j]->setTime(QTime(s.startHour, s.startMinute));
        m_ends[j]->setTime(QTime(s.endHour, s.endMinute));
        const int32_t mask = m_masks[d][j];
        m_types[3 * j]->setChecked((mask & KESSA_SCHEDULE_GENERAL) != 0);
        m_types[3 * j + 1]->setChecked((mask & KESSA_SCHEDULE_DETECT) != 0);
        m_types[3 * j + 2]->setChecked((mask & KESSA_SCHEDULE_ALARM) != 0);
    }
}

// Copies the rows, hidden ones included, into one real day, 0 to 6. With endOfDay set, 23:59 is
// stored as 24:00, reversing what display did; without it, 23:59 stays.
void CWeeklyScheduleEditor::writeBack(int day, bool endOfDay)
{
    for (int j = 0; j < KESSA_SCHEDULE_SECTIONS; ++j) {
        DeviceTimeSection& s = m_sections[day][j];
        const QTime begin = m_begins[j]->time(), end = m_ends[j]->time();
        s.startHour = begin.hour();
        s.startMinute = begin.minute();
        s.endHour = end.hour();
        s.endMinute = end.minute();
        if (endOfDay && s.endHour == 23 && s.endMinute == 59) {
            s.endHour = 24;
            s.endMinute = 0;
        }
        // only the three type bits the page knows
        m_masks[day][j] = (m_types[3 * j]->isChecked() ? KESSA_SCHEDULE_GENERAL : 0) |
                          (m_types[3 * j + 1]->isChecked() ? KESSA_SCHEDULE_DETECT : 0) |
                          (m_types[3 * j + 2]->isChecked() ? KESSA_SCHEDULE_ALARM : 0);
    }
}

void CWeeklyScheduleEditor::fill()
{
    {
        // The fill's own choices run no day switch.
        QSignalBlocker block(m_week);
        m_shownDay = today();
        bool same = true;
        // The comparison must precede display, which may rewrite 24:00 in one day and make equal
        // days differ. It is bytewise and stops at the first day unlike Sunday.
        for (int d = 1; d < KESSA_SCHEDULE_DAYS && same; ++d)
            same = std::memcmp(m_sections[d], m_sections[0], sizeof m_sections[0]) == 0 &&
                   std::memcmp(m_masks[d], m_masks[0], sizeof m_masks[0]) == 0;
        // Keeps the real day for display when the selector goes to all days. If today is 3 and all
        // days match, the box shows 7 and the rows show day 3.
        const int todayIndex = m_shownDay;
        if (same)
            m_shownDay = kAllDays;
        m_week->setCurrentIndex(m_shownDay);
        display(todayIndex);
    }
    // fill may run again for a new load; a second connection would run the slot twice per change.
    if (!m_connected) {
        connect(m_week, qOverload<int>(&QComboBox::currentIndexChanged), this, &CWeeklyScheduleEditor::onWeekChanged);
        m_connected = true;
    }
}

void CWeeklyScheduleEditor::onWeekChanged(int index)
{
    if (index < 0 || index > kAllDays)
        return;
    // The rows are stored before display overwrites them. Going from all days to Tuesday writes
    // them to all seven days and then loads day 2; going from Tuesday to all days writes day 2 and
    // loads day 0.
    if (index != m_shownDay) {
        if (m_shownDay == kAllDays)
            for (int d = 0; d < KESSA_SCHEDULE_DAYS; ++d)
                writeBack(d, false);
        else
            writeBack(m_shownDay, false);
    }
    display(index);
    m_shownDay = index;
}

void CWeeklyScheduleEditor::setAutoMode(bool autoMode)
{
    for (int j = 0; j < KESSA_SCHEDULE_SECTIONS; ++j) {
        m_labels[j]->setEnabled(autoMode);
        m_begins[j]->setEnabled(autoMode);
        m_ends[j]->setEnabled(autoMode);
        for (int k = 0; k < 3; ++k)
            m_types[3 * j + k]->setEnabled(autoMode);
    }
    for (QWidget* h : m_headers)
        h->setEnabled(autoMode);
    m_week->setEnabled(autoMode);
}

void CWeeklyScheduleEditor::showMode(int mode, QRadioButton* autoButton, QRadioButton* manualButton,
                                     QRadioButton* closedButton)
{
    QRadioButton* button = mode == KESSA_SCHEDULE_AUTO     ? autoButton
                           : mode == KESSA_SCHEDULE_MANUAL ? manualButton
                           : mode == KESSA_SCHEDULE_CLOSE  ? closedButton
                                                           : nullptr;
    if (!button) {
        // A mode the page does not know: no button, the rows as they are.
        for (QRadioButton* r : {autoButton, manualButton, closedButton}) {
            // An auto-exclusive radio button cannot be unchecked while it is the checked one of
            // its group, so exclusivity is lifted for the moment.
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
        return;
    }
    button->setChecked(true);
    const bool autoMode = mode == KESSA_SCHEDULE_AUTO;
    for (int j = 0; j < KESSA_SCHEDULE_SECTIONS; ++j) {
        for (QWidget* w : {static_cast<QWidget*>(m_labels[j]), static_cast<QWidget*>(m_begins[j]),
                           static_cast<QWidget*>(m_ends[j])})
            if (w)
                w->setEnabled(autoMode);
        for (int k = 0; k < 3; ++k)
            if (m_types[3 * j + k])
                m_types[3 * j + k]->setEnabled(autoMode);
    }
}

// Senders are matched by pointer. For an unknown one *mode and the enabling stay as they were.
bool CWeeklyScheduleEditor::chooseMode(const QObject* from, const QRadioButton* autoButton,
                                       const QRadioButton* manualButton, const QRadioButton* closedButton, int* mode)
{
    if (from == autoButton)
        *mode = KESSA_SCHEDULE_AUTO;
    else if (from == manualButton)
        *mode = KESSA_SCHEDULE_MANUAL;
    else if (from == closedButton)
        *mode = KESSA_SCHEDULE_CLOSE;
    else
        return false;
    setAutoMode(*mode == KESSA_SCHEDULE_AUTO);
    return true;
}

// Sections are checked in Auto only; in the other modes any times pass.
bool CWeeklyScheduleEditor::checkSections(const QRadioButton* autoButton) const
{
    if (autoButton->isChecked() && !sectionsValid()) {
        FancyMessageBox::showMessage(tr("begin time bigger than or equal to the end time"));
        return false;
    }
    return true;
}

// Looks at the rows on screen, not at the other days in the record. A row with no type checked is
// skipped. Times compare as minutes, so 08:00 to 08:00 (480 and 480) fails, and so does a span
// over midnight such as 22:00 to 06:00 (1320 and 360).
bool CWeeklyScheduleEditor::sectionsValid() const
{
    for (int j = 0; j < KESSA_SCHEDULE_SECTIONS; ++j) {
        const bool typed = m_types[3 * j]->isChecked() || m_types[3 * j + 1]->isChecked() ||
                           m_types[3 * j + 2]->isChecked();
        if (!typed)
            continue;
        const QTime b = m_begins[j]->time(), e = m_ends[j]->time();
        if (b.hour() * 60 + b.minute() >= e.hour() * 60 + e.minute())
            return false;
    }
    return true;
}

void CWeeklyScheduleEditor::save()
{
    // The selector decides where the rows go. With nothing selected the index is -1 and nothing is
    // written.
    m_shownDay = m_week->currentIndex();
    if (m_shownDay == kAllDays) {
        for (int d = 0; d < KESSA_SCHEDULE_DAYS; ++d)
            writeBack(d, true);
    } else if (m_shownDay >= 0) {
        writeBack(m_shownDay, false);
    }
}
