/*
 * A dialog that edits the recording periods of one weekday inside a private copy of a channel's
 * plan. Showing it fills the widgets from m_plan; OK writes them back, copies the finished day to
 * the other ticked days and accepts. Cancel leaves m_plan as it was. The caller fetches the result
 * with getCalendoTime after the dialog has been accepted. The window has no system frame, so the
 * title band, the corners and dragging are handled here.
 */
#include "CCalendoPeriodWidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>

#include <cstring>

namespace {

// Turns seconds since midnight into a time: 45296 gives 12:34:56. The value is limited to 86399
// because QTime has no 24:00:00, so a stored 86400 shows as 23:59:59.
QTime timeOf(int s)
{
    s = qBound(0, s, 86399);
    return QTime(s / 3600, (s / 60) % 60, s % 60);
}

// The reverse of timeOf. The result is at most 86399, so a stored end of 86400 becomes 86399 once
// the day is saved.
int secondsOf(const QTime& t)
{
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

} // namespace

// weekDay runs from 0 for Sunday to 6 for Saturday. With any other value the dialog still opens,
// but loadPeriods and savePeriods do nothing. The periods are not filled in here but when the
// dialog is shown.
CCalendoPeriodWidget::CCalendoPeriodWidget(const Kessa_CalendoTimeInfo& plan, int weekDay, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_weekDay(weekDay)
{
    std::memcpy(&m_plan, &plan, sizeof m_plan);
    setObjectName(QStringLiteral("BoxDialog_CCalendoPeriodWidget"));
    setWindowTitle(tr("Record Plan Time"));
    resize(552, 497);
    auto* outer = new QGridLayout(this);
    outer->setSpacing(10);
    outer->setContentsMargins(55, 40, 40, 20);

    auto* periods = new QGridLayout;
    periods->setObjectName(QStringLiteral("gridLayout"));
    periods->setSpacing(20);
    periods->addWidget(new QLabel(tr("Normal"), this), 0, 4);
    periods->addWidget(new QLabel(tr("Motion"), this), 0, 5);
    periods->addWidget(new QLabel(tr("Alarm"), this), 0, 6);
    // Object names and labels count from 1, the widget lists from 0: period n sits at index n - 1
    // in each list. All five lists grow together, so one index addresses a whole row.
    for (int n = 1; n <= KESSA_CALENDO_PERIODS; ++n) {
        auto* label = new QLabel(tr("Period%1").arg(n), this);
        label->setObjectName(QStringLiteral("labelPeriod_%1").arg(n));
        auto* start = new QTimeEdit(this);
        start->setObjectName(QStringLiteral("timeEditStartTime_%1").arg(n));
        start->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        auto* end = new QTimeEdit(this);
        end->setObjectName(QStringLiteral("timeEditEndTime_%1").arg(n));
        end->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        auto* normal = new QCheckBox(this);
        normal->setObjectName(QStringLiteral("checkBoxNormal_%1").arg(n));
        auto* motion = new QCheckBox(this);
        motion->setObjectName(QStringLiteral("checkBoxMontion_%1").arg(n));
        auto* alarm = new QCheckBox(this);
        alarm->setObjectName(QStringLiteral("checkBoxAlarm_%1").arg(n));
        periods->addWidget(label, n, 0);
        periods->addWidget(start, n, 1);
        periods->addWidget(new QLabel(QStringLiteral("--"), this), n, 2);
        periods->addWidget(end, n, 3);
        periods->addWidget(normal, n, 4);
        periods->addWidget(motion, n, 5);
        periods->addWidget(alarm, n, 6);
        startEdits.append(start);
        endEdits.append(end);
        normalBoxes.append(normal);
        motionBoxes.append(motion);
        alarmBoxes.append(alarm);
    }
    outer->addLayout(periods, 0, 0);

    auto* group = new QGroupBox(tr("Week Day"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setMinimumSize(450, 100);
    auto* days = new QGridLayout(group);
    days->setObjectName(QStringLiteral("gridLayout_2"));
    days->setSpacing(10);
    days->setContentsMargins(0, 0, 0, 0);
    const char* names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int d = 0; d < 7; ++d) {
        auto* box = new QCheckBox(tr(names[d]), group);
        box->setObjectName(QStringLiteral("checkBox") + QLatin1String(names[d]));
        // Four boxes to a row. Saturday, d = 6, lands in row 1, column 2, which leaves column 3 of
        // that row for the All Week box.
        days->addWidget(box, d / 4, d % 4);
        dayBoxes.append(box);
    }
    allWeekBox = new QCheckBox(tr("All Week"), group);
    allWeekBox->setObjectName(QStringLiteral("checkBoxAllWeek"));
    days->addWidget(allWeekBox, 1, 3);
    outer->addWidget(group, 1, 0);

    auto* buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout_3"));
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    okButton = new QToolButton(this);
    okButton->setObjectName(QStringLiteral("toolButtonOK"));
    okButton->setText(tr("OK"));
    okButton->setFixedSize(75, 25);
    cancelButton = new QToolButton(this);
    cancelButton->setObjectName(QStringLiteral("toolButtonCancel"));
    cancelButton->setText(tr("Cancel"));
    cancelButton->setFixedSize(75, 25);
    buttons->addWidget(okButton, 0, 1);
    buttons->addWidget(cancelButton, 0, 2);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    outer->addLayout(buttons, 2, 0);

    // The edited day is ticked and locked, since its periods are saved in any case; the other
    // boxes only choose where to copy them.
    if (m_weekDay >= 0 && m_weekDay < 7) {
        dayBoxes[m_weekDay]->setChecked(true);
        dayBoxes[m_weekDay]->setEnabled(false);
    }
    connect(okButton, &QToolButton::clicked, this, &CCalendoPeriodWidget::onBtnOK);
    connect(cancelButton, &QToolButton::clicked, this, &CCalendoPeriodWidget::onBtnCancel);
    connect(allWeekBox, &QCheckBox::stateChanged, this, &CCalendoPeriodWidget::onSelectAllWeek);
}

// Runs on every show and replaces what the widgets held with the state of m_plan.
void CCalendoPeriodWidget::loadPeriods()
{
    if (m_weekDay < 0 || m_weekDay >= 7)
        return;
    const Kessa_CalendoDay& day = m_plan.days[m_weekDay];
    for (int i = 0; i < KESSA_CALENDO_PERIODS; ++i) {
        startEdits[i]->setTime(timeOf(day.periods[i].StartTime));
        endEdits[i]->setTime(timeOf(day.periods[i].EndTime));
        // RecordType is a bit mask, so one period can carry several record kinds at once, and each
        // box tests its own bit.
        normalBoxes[i]->setChecked(day.periods[i].RecordType & CALENDO_RECORD_NORMAL);
        motionBoxes[i]->setChecked(day.periods[i].RecordType & CALENDO_RECORD_MOTION);
        alarmBoxes[i]->setChecked(day.periods[i].RecordType & CALENDO_RECORD_ALARM);
    }
}

// Moves the widget values into m_plan. The edited day has to be complete before the copy loop at
// the end, which takes it as the source.
void CCalendoPeriodWidget::savePeriods()
{
    if (m_weekDay < 0 || m_weekDay >= 7)
        return;
    Kessa_CalendoDay& day = m_plan.days[m_weekDay];
    for (int i = 0; i < KESSA_CALENDO_PERIODS; ++i) {
        day.periods[i].StartTime = secondsOf(startEdits[i]->time());
        day.periods[i].EndTime = secondsOf(endEdits[i]->time());
        // Adding works as joining bits as long as the three constants are separate bits, which
        // loadPeriods also relies on. A period with no box ticked is stored as 0.
        day.periods[i].RecordType = (alarmBoxes[i]->checkState() != Qt::Unchecked ? CALENDO_RECORD_ALARM : 0) +
                                    (motionBoxes[i]->checkState() != Qt::Unchecked ? CALENDO_RECORD_MOTION : 0) +
                                    (normalBoxes[i]->checkState() != Qt::Unchecked ? CALENDO_RECORD_NORMAL : 0);
    }
    // Each ticked day is replaced as a whole, all its periods included; unticked days keep theirs.
    // When Monday is edited with Wednesday ticked, days[3] becomes a copy of days[1].
    for (int d = 0; d < 7; ++d)
        if (d != m_weekDay && dayBoxes[d]->checkState() != Qt::Unchecked)
            m_plan.days[d] = m_plan.days[m_weekDay];
}

// Hands out the whole week, not just the edited day. Until OK has been pressed this is still the
// plan given to the constructor. The result is always 1.
int CCalendoPeriodWidget::getCalendoTime(Kessa_CalendoTimeInfo* out) const
{
    std::memcpy(out, &m_plan, sizeof m_plan);
    return 1;
}

void CCalendoPeriodWidget::onBtnOK()
{
    // Must come before accept, so that the caller finds the new plan as soon as the dialog closes.
    savePeriods();
    accept();
}

void CCalendoPeriodWidget::onBtnCancel()
{
    reject();
}

// Sets or clears the other six days together and skips the edited one, which must stay ticked. It
// works one way only: changing a single day does not alter the All Week box.
void CCalendoPeriodWidget::onSelectAllWeek(int state)
{
    for (int d = 0; d < 7; ++d)
        if (d != m_weekDay)
            dayBoxes[d]->setChecked(state > 0);
}

void CCalendoPeriodWidget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // The gradient runs over 65 pixels but the band ends at 35, so only a little more than the
    // lighter half of it is seen.
    QLinearGradient g(0, 0, 0, 65);
    g.setColorAt(0, QColor(0xe9, 0xe9, 0xe9));
    g.setColorAt(1, QColor(0x9e, 0x9e, 0x9e));
    const QRect band(QPoint(1, 1), QPoint(width() - 2, 35));
    p.fillRect(band, g);
    p.setOpacity(0.6);
    p.fillRect(QRect(QPoint(1, 35), QPoint(width() - 2, 37)), Qt::gray);
    // Opacity is put back to full before the title is drawn; otherwise the text would come out as
    // faint as the grey strip.
    p.setOpacity(1.0);
    frameless::drawTitle(p, this, band);
    QDialog::paintEvent(event);
}

void CCalendoPeriodWidget::resizeEvent(QResizeEvent* event)
{
    // Repeated at each size change, so the corners are set again for the new size.
    frameless::roundCorners(this);
    QDialog::resizeEvent(event);
}

void CCalendoPeriodWidget::showEvent(QShowEvent* event)
{
    // Filled before the base class handles the event, so the widgets already hold the plan's
    // values.
    loadPeriods();
    QDialog::showEvent(event);
}

// The frameless dialog is dragged by any spot no child covers.
void CCalendoPeriodWidget::mousePressEvent(QMouseEvent* event)
{
    // m_drag gets the event first; QDialog sees it only when the drag does not take it.
    if (!m_drag.press(this, event))
        QDialog::mousePressEvent(event);
}

// Follows the same rule as the press, with m_drag carrying the state from one event to the next.
void CCalendoPeriodWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag.move(this, event))
        QDialog::mouseMoveEvent(event);
}
