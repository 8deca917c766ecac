/*
 * Edits a weekly schedule, seven days of six time sections, and paints it as a chart.
 * setTimePreiod copies the caller's schedule into m_work and m_saved; each edit goes from the
 * widgets into m_work at once, and the chart is painted from there. OK closes the dialog and emits
 * getAlarmPeriod, Cancel puts m_saved back. m_filling is set while code, not the operator, changes
 * the edits and boxes, so that the change slots do not store half-filled values. Index 7 of the
 * week box means all days.
 */
#include "CAlarmPeriod.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <cstring>

#include "CBoxDialogFrame.h"
#include "FancyMessageBox.h"
#include "ui_CAlarmPeriod.h"

namespace {

// Offsets inside a section's four edits. m_edits is one flat list, so EndHour of section 2 is at 2
// * 4 + 2 = 10.
enum Field { BeginHour = 0, BeginMinute = 1, EndHour = 2, EndMinute = 3 };

// Today as the schedule counts days: Sunday 0 ... Saturday 6.
int today()
{
    // Qt counts Monday 1 to Sunday 7, so Sunday becomes 7 % 7 = 0 and Wednesday stays 3.
    return QDate::currentDate().dayOfWeek() % 7;
}

}   // namespace

CAlarmPeriod::CAlarmPeriod(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::CAlarmPeriod)
{
    ui->setupUi(this);
    CBoxDialogFrame::install(this, false);
    setObjectName(QStringLiteral("BoxDialog_PeriodSettingDlg"));
    setFixedSize(785, 615);
    setWindowTitle(tr("CAlarmPeriod"));

    // The position in the box is the day's index in m_work.sections; 7 lies past the last day and
    // must not be used as one.
    const QString days[8] = {tr("Sunday"),   tr("Monday"), tr("Tuesday"),  tr("Wednesday"),
                             tr("Thursday"), tr("Friday"), tr("Saturday"), tr("All days")};
    for (int i = 0; i < 8; ++i)
        ui->comboBoxWeek->addItem(days[i], i);

    // No sign: a negative time cannot be typed.
    auto* hours = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^(24|[0-9]?\\d?)$")), this);
    auto* minutes = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^(60|[0-9]?\\d?)$")), this);
    for (int s = 1; s <= 6; ++s) {
        m_boxes << findChild<QCheckBox*>(QStringLiteral("checkBoxTime%1").arg(s));
        m_edits << findChild<QLineEdit*>(QStringLiteral("lineEditBeginHour%1").arg(s))
                << findChild<QLineEdit*>(QStringLiteral("lineEditBeginMinter%1").arg(s))
                << findChild<QLineEdit*>(QStringLiteral("lineEditEndHour%1").arg(s))
                << findChild<QLineEdit*>(QStringLiteral("lineEditEndMinter%1").arg(s));
    }
    for (int i = 0; i < m_edits.size(); ++i) {
        m_edits[i]->setMaxLength(2);
        // Even places are hours, odd ones minutes, as the loop above appended them. The patterns
        // also admit an empty edit and any two digits, so 37 can be typed as an hour;
        // onTimeChanged brings it into range.
        m_edits[i]->setValidator(i % 2 == 0 ? hours : minutes);
        connect(m_edits[i], &QLineEdit::textChanged, this, &CAlarmPeriod::onTimeChanged);
    }
    for (QCheckBox* box : m_boxes)
        connect(box, &QCheckBox::stateChanged, this, &CAlarmPeriod::onTimeStateChanged);
    // Sections 5 and 6 are hidden but keep their widgets, since showIndex fills all six.
    for (int s = 5; s <= 6; ++s) {
        m_boxes[s - 1]->hide();
        for (int f = 0; f < 4; ++f)
            m_edits[(s - 1) * 4 + f]->hide();
        for (const char* label : {"labelBeginColon%1", "labelDash%1", "labelEndColon%1"})
            if (QLabel* l = findChild<QLabel*>(QString::fromLatin1(label).arg(s)))
                l->hide();
    }
    // Connected only now because the first item added to an empty combo box changes its index, and
    // onWeekChanged needs the edits and boxes in place.
    connect(ui->comboBoxWeek, &QComboBox::currentIndexChanged, this, &CAlarmPeriod::onWeekChanged);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CAlarmPeriod::onbtnOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CAlarmPeriod::onbtnCancel);
    ui->toolButtonOK->setObjectName(QStringLiteral("NormalControlButton"));
    ui->toolButtonCancel->setObjectName(QStringLiteral("NormalControlButton"));

    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    layoutTimeLine();
}

CAlarmPeriod::~CAlarmPeriod()
{
    delete ui;
}

void CAlarmPeriod::setTimePreiod(const SDK_WeekTimeSections* periods)
{
    if (periods)
        std::memcpy(&m_work, periods, sizeof m_work);
    else
        std::memset(&m_work, 0, sizeof m_work);
    m_saved = m_work;
    const int day = today();
    {
        // With the signal live, onWeekChanged could refuse the new day over leftover times and put
        // the old index back.
        QSignalBlocker block(ui->comboBoxWeek);
        ui->comboBoxWeek->setCurrentIndex(day);
    }
    // A new schedule replaces whatever the editors held, checked or not.
    showIndex(day);
}

int CAlarmPeriod::editValue(int section, int field) const
{
    return m_edits[section * 4 + field]->text().toInt();
}

bool CAlarmPeriod::checkSections() const
{
    for (int s = 0; s < kShownSections; ++s) {
        if (!m_boxes[s]->isChecked())
            continue;
        // Compared as minutes since midnight, 24:00 being 1440. An end equal to the begin passes:
        // 08:30 to 08:30 is 510 against 510.
        const int begin = editValue(s, BeginHour) * 60 + editValue(s, BeginMinute);
        const int end = editValue(s, EndHour) * 60 + editValue(s, EndMinute);
        if (end < begin)
            return false;
    }
    return true;
}

void CAlarmPeriod::showIndex(int index)
{
    // Without the flag the first setText would run onTimeChanged, which would store edits not yet
    // filled over the very sections being read here.
    m_filling = true;
    // All days shows Sunday's sections; the other days keep their own in m_work until an edit or
    // OK.
    const int day = index == 7 ? 0 : index;
    for (int s = 0; s < 6; ++s) {
        const SDK_TimeSection& t = m_work.sections[day][s];
        if (index != 7)
            qDebug("Week:%d Time Section:%d Enable:%d StartHour:%d StartMinter:%d EndHour:%d EndMinter %d", day, s,
                   t.enable, t.startHour, t.startMinute, t.endHour, t.endMinute);
        m_edits[s * 4 + BeginHour]->setText(QString::number(t.startHour));
        m_edits[s * 4 + BeginMinute]->setText(QString::number(t.startMinute));
        m_edits[s * 4 + EndHour]->setText(QString::number(t.endHour));
        m_edits[s * 4 + EndMinute]->setText(QString::number(t.endMinute));
        m_boxes[s]->setChecked(t.enable != 0);
    }
    m_shownIndex = index;
    update();
    m_filling = false;
}

void CAlarmPeriod::onWeekChanged(int index)
{
    if (index < 0)
        return;
    if (!checkSections()) {
        // The day shown stays, and so does the operator's editing.
        FancyMessageBox::showMessage(tr("begin time bigger than the end time"));
        // The box has already moved to the new index, so it goes back to m_shownIndex; unblocked,
        // that would call this slot again.
        QSignalBlocker block(ui->comboBoxWeek);
        ui->comboBoxWeek->setCurrentIndex(m_shownIndex);
        return;
    }
    showIndex(index);
}

void CAlarmPeriod::onTimeChanged(QString)
{
    if (m_filling)
        return;
    m_filling = true;   // the corrections below must not come back here
    for (int s = 0; s < kShownSections; ++s) {
        for (int pair = 0; pair < 2; ++pair) {
            QLineEdit* hour = m_edits[s * 4 + pair * 2];
            QLineEdit* minute = m_edits[s * 4 + pair * 2 + 1];
            if (hour->text().isEmpty())
                hour->setText(QStringLiteral("0"));
            // An hour of 24 allows no minutes: 37:15 becomes 24:00.
            if (hour->text().toInt() > 24) {
                hour->setText(QStringLiteral("24"));
                minute->setText(QStringLiteral("0"));
            } else if (hour->text().toInt() == 24) {
                minute->setText(QStringLiteral("0"));
            }
            if (minute->text().isEmpty())
                minute->setText(QStringLiteral("0"));
            else if (minute->text().toInt() > 59)
                minute->setText(QStringLiteral("59"));
        }
    }
    m_filling = false;
    const int index = ui->comboBoxWeek->currentIndex();
    for (int day = 0; day < 7; ++day) {
        // Under All days the seven days are written alike, and with the edited time go the times
        // of all shown sections.
        if (index != 7 && day != index)
            continue;
        for (int s = 0; s < kShownSections; ++s) {
            SDK_TimeSection& t = m_work.sections[day][s];
            t.startHour = editValue(s, BeginHour);
            t.startMinute = editValue(s, BeginMinute);
            t.endHour = editValue(s, EndHour);
            t.endMinute = editValue(s, EndMinute);
        }
    }
    update();
}

void CAlarmPeriod::onTimeStateChanged(int)
{
    if (m_filling)
        return;
    const int index = ui->comboBoxWeek->currentIndex();
    for (int day = 0; day < 7; ++day) {
        if (index != 7 && day != index)
            continue;
        for (int s = 0; s < kShownSections; ++s)
            m_work.sections[day][s].enable = m_boxes[s]->isChecked() ? 1 : 0;
    }
    update();
}

void CAlarmPeriod::onbtnOK()
{
    if (!checkSections()) {
        FancyMessageBox::showMessage(tr("begin time bigger than the end time"));
        return;
    }
    // All days may be chosen without an edit, and a tick alone spreads only the enable flags, so
    // the days can still differ in m_work. Sunday, the day on show, is copied over the rest.
    if (ui->comboBoxWeek->currentIndex() == 7) {
        for (int day = 1; day < 7; ++day)
            for (int s = 0; s < kShownSections; ++s) {
                const SDK_TimeSection& from = m_work.sections[0][s];
                SDK_TimeSection& to = m_work.sections[day][s];
                to.enable = from.enable;
                to.startHour = from.startHour;
                to.startMinute = from.startMinute;
                to.endHour = from.endHour;
                to.endMinute = from.endMinute;
            }
    }
    accept();
    emit getAlarmPeriod();
}

void CAlarmPeriod::onbtnCancel()
{
    m_work = m_saved;
    reject();
}

void CAlarmPeriod::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Measured again on show, as the form's layout may have moved the widget since the constructor
    // measured it.
    layoutTimeLine();
}

void CAlarmPeriod::layoutTimeLine()
{
    const QRect r = ui->widgetTimeLine->geometry();
    m_left = r.left();
    m_top = r.top();
    // QRect::right() and bottom() lie one pixel inside the edge; adding 1 makes m_width the full
    // width.
    m_right = r.right() + 1;
    m_bottom = r.bottom() + 1;
    m_width = m_right - m_left;
    // Rounded down: a height of 145 gives rows of 20, and rowY ends the last row at m_bottom so
    // that it takes the 5 pixels left over.
    m_rowHeight = (m_bottom - m_top) / 7;
    m_tickStep = m_width / 12;
}

void CAlarmPeriod::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawTimeLine(painter);
}

void CAlarmPeriod::drawTimeLine(QPainter& p)
{
    auto rowY = [this](int k) { return k >= 7 ? m_bottom : m_top + k * m_rowHeight; };
    p.setPen(Qt::white);
    for (int y = m_top; y <= m_bottom; ++y)
        p.drawLine(m_left, y, m_right, y);
    p.setPen(QColor(0, 128, 0));
    for (int d = 0; d < 7; ++d) {
        for (int s = 0; s < 6; ++s) {
            const SDK_TimeSection& t = m_work.sections[d][s];
            if (!t.enable)
                continue;
            // The width stands for 1440 minutes: at 720 pixels, 08:30 is 510 minutes and falls 255
            // pixels from the left. Multiplying before dividing keeps the integer result from
            // dropping to 0.
            const int x0 = m_left + m_width * (t.startHour * 60 + t.startMinute) / 1440;
            const int x1 = m_left + m_width * (t.endHour * 60 + t.endMinute) / 1440;
            if (x1 < x0)
                continue;
            for (int y = rowY(d) + 1; y < rowY(d + 1); ++y)
                p.drawLine(x0, y, std::min(m_right, x1), y);
        }
    }
    p.setPen(Qt::black);
    // The grid is drawn last so that the green bars do not cover it.
    for (int k = 0; k <= 7; ++k)
        p.drawLine(m_left, rowY(k), m_right, rowY(k));
    p.drawLine(m_left, m_top, m_left, m_bottom);
    for (int d = 0; d < 7; ++d)
        for (int k = 1; k <= 11; ++k) {
            const int x = m_left + k * m_tickStep;
            p.drawLine(x, rowY(d), x, rowY(d) + 7);
        }
    p.drawLine(m_right, m_top, m_right, m_bottom);
}
