/*
 * Edits the two ends of daylight saving in two forms that share the same fields: by week, where
 * day is a weekday, or by date, where day is the day of the month and week is 0. setDstTime copies
 * the points in, picks the mode and fills the form. onSelectWeek swaps the visible editors and
 * refills those whose meaning depends on the mode. onSaveConfig reads the form back into the
 * copies, and getDstTime hands out the copies, not the live form.
 */
#include "CDSTSettingDlg.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>

#include "CBoxDialogFrame.h"
#include "ui_CDSTSettingDlg.h"

namespace {

// Picks a combo by side and kind: 0 is the month, 1 the week, and any other number the weekday.
// This lets both ends share the loops below.
QComboBox* combo(Ui::CDSTSettingDlg* ui, bool begin, int which)
{
    if (begin)
        return which == 0 ? ui->comboBoxBeginMonth : which == 1 ? ui->comboBoxBeginWeek : ui->comboBoxBeginWeekday;
    return which == 0 ? ui->comboBoxEndMonth : which == 1 ? ui->comboBoxEndWeek : ui->comboBoxEndWeekday;
}

// A combo's item for a value, -1 (no selection) for one outside its list.
int indexOf(QComboBox* box, int value)
{
    return box->findData(value);
}

}   // namespace

CDSTSettingDlg::CDSTSettingDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::CDSTSettingDlg)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("BoxDialog_CDSTSettingDlg"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    CBoxDialogFrame::install(this, false);
    // QT_TR_NOOP only marks the texts for the translation tools; the tr calls in the loops below
    // translate them.
    const char* months[12] = {QT_TR_NOOP("January"), QT_TR_NOOP("February"), QT_TR_NOOP("March"),
                              QT_TR_NOOP("April"),   QT_TR_NOOP("May"),      QT_TR_NOOP("June"),
                              QT_TR_NOOP("July"),    QT_TR_NOOP("August"),   QT_TR_NOOP("September"),
                              QT_TR_NOOP("October"), QT_TR_NOOP("November"), QT_TR_NOOP("December")};
    const char* weeks[5] = {QT_TR_NOOP("First"), QT_TR_NOOP("Second"), QT_TR_NOOP("Third"), QT_TR_NOOP("Fourth"),
                            QT_TR_NOOP("Last")};
    const char* days[7] = {QT_TR_NOOP("Sunday"),   QT_TR_NOOP("Monday"), QT_TR_NOOP("Tuesday"),
                           QT_TR_NOOP("Wednesday"), QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"),
                           QT_TR_NOOP("Saturday")};
    for (bool begin : {true, false}) {
        // The item data are the record's values: months 1 to 12, weeks 1 to 5 with 5 as Last,
        // weekdays 0 for Sunday to 6. Month 3, week 5, day 0 thus shows as March, Last, Sunday.
        for (int m = 0; m < 12; ++m)
            combo(ui, begin, 0)->addItem(tr(months[m]), m + 1);
        for (int w = 0; w < 5; ++w)
            combo(ui, begin, 1)->addItem(tr(weeks[w]), w + 1);
        for (int d = 0; d < 7; ++d)
            combo(ui, begin, 2)->addItem(tr(days[d]), d);
    }
    ui->toolButtonOK->setObjectName(QStringLiteral("NormalControlButton"));
    ui->toolButtonCancel->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &QDialog::accept);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(ui->radioButtonWeek, &QRadioButton::toggled, this, &CDSTSettingDlg::onSelectWeek);
    resize(521, 234);
}

CDSTSettingDlg::~CDSTSettingDlg()
{
    delete ui;
}

void CDSTSettingDlg::setDstTime(const DST_TIME_POINT* begin, const DST_TIME_POINT* end)
{
    if (!begin || !end)
        return;
    m_dstBegin = *begin;
    m_dstEnd = *end;
    // The begin point alone decides the mode for both ends.
    const bool byWeek = m_dstBegin.week != 0;
    {
        // The form is shown below in one step.
        QSignalBlocker block(ui->radioButtonWeek);
        (byWeek ? ui->radioButtonWeek : ui->radioButtonDate)->setChecked(true);
    }
    showPoint(m_dstBegin, true);
    showPoint(m_dstEnd, false);
    // Called directly because the toggled signal was blocked, and would not fire anyway if the
    // mode had not changed.
    onSelectWeek(byWeek);
}

// Sets only the fields that read the same in both modes, plus the week. Day and year are left to
// onSelectWeek.
void CDSTSettingDlg::showPoint(const DST_TIME_POINT& p, bool begin)
{
    combo(ui, begin, 0)->setCurrentIndex(indexOf(combo(ui, begin, 0), p.month));
    combo(ui, begin, 1)->setCurrentIndex(indexOf(combo(ui, begin, 1), p.week));
    (begin ? ui->timeEditBegin : ui->timeEditEnd)->setTime(QTime(p.hour, p.minute));
}

void CDSTSettingDlg::onSelectWeek(bool byWeek)
{
    for (bool begin : {true, false}) {
        for (int which = 0; which < 3; ++which)
            combo(ui, begin, which)->setVisible(byWeek);
        (begin ? ui->dateEditBegin : ui->dateEditEnd)->setVisible(!byWeek);
        // Taken from the held points, so switching the mode refills weekday and date from there
        // and not from what was just typed.
        const DST_TIME_POINT& p = begin ? m_dstBegin : m_dstEnd;
        if (byWeek) {
            // A day of the month can exceed the weekday range: 15 becomes 6, Saturday.
            const int day = p.day > 6 ? 6 : p.day;
            combo(ui, begin, 2)->setCurrentIndex(indexOf(combo(ui, begin, 2), day));
        }
        // Weekday 0 is no day of the month, so it becomes 1. If the result is still no valid date,
        // as with year 0, the editor falls back to 1 May for the begin or 1 October for the end of
        // the current year.
        QDate date(p.year, p.month, p.day == 0 ? 1 : p.day);
        if (!date.isValid())
            date = QDate(QDate::currentDate().year(), begin ? 5 : 10, 1);
        (begin ? ui->dateEditBegin : ui->dateEditEnd)->setDate(date);
    }
}

void CDSTSettingDlg::readPoint(DST_TIME_POINT& p, bool begin) const
{
    const QDate date = (begin ? ui->dateEditBegin : ui->dateEditEnd)->date();
    if (ui->radioButtonWeek->isChecked()) {
        // A combo without a selection keeps what the device sent.
        const int month = combo(ui, begin, 0)->currentData().isValid() ? combo(ui, begin, 0)->currentData().toInt() : p.month;
        const int week = combo(ui, begin, 1)->currentData().isValid() ? combo(ui, begin, 1)->currentData().toInt() : p.week;
        const int day = combo(ui, begin, 2)->currentData().isValid() ? combo(ui, begin, 2)->currentData().toInt() : p.day;
        p.month = month;
        p.week = week;
        p.day = day;
    } else {
        p.month = date.month();
        // Week 0 marks the point as a date when setDstTime next receives it.
        p.week = 0;
        p.day = date.day();
    }
    // In week mode too the year comes from the date editor, which is hidden but was filled by
    // onSelectWeek.
    p.year = date.year();
    const QTime t = (begin ? ui->timeEditBegin : ui->timeEditEnd)->time();
    p.hour = t.hour();
    p.minute = t.minute();
}

void CDSTSettingDlg::onSaveConfig()
{
    readPoint(m_dstBegin, true);
    readPoint(m_dstEnd, false);
    accept();
}

void CDSTSettingDlg::getDstTime(DST_TIME_POINT* begin, DST_TIME_POINT* end) const
{
    if (!begin || !end)
        return;
    *begin = m_dstBegin;
    *end = m_dstEnd;
}
