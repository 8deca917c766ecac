/*
 * Paints one day of a weekly plan as three coloured bands, and the hour ruler that stands above
 * such rows. A row holds its own copy of the whole plan: setCalendoTime replaces it and asks for a
 * repaint, and paintEvent draws just the day chosen at construction. Row and ruler leave the same
 * 6 pixels free at both sides, so at equal width their hours line up.
 */
#include "CCalendoTimWeekDayWidget.h"

#include "Skin.h"

#include <QPainter>

#include <cstring>

CCalendoTimWeekDayWidget::CCalendoTimWeekDayWidget(int dayIndex, QWidget* parent)
    : QWidget(parent)
    , m_day(dayIndex)
{
    std::memset(&m_plan, 0, sizeof m_plan);
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("CCalendoTimWeekDayWidget"));
        setWindowTitle(QStringLiteral("CCalendoTimWeekDayWidget"));
    }
}

int CCalendoTimWeekDayWidget::setCalendoTime(const Kessa_CalendoTimeInfo& plan)
{
    std::memcpy(&m_plan, &plan, sizeof m_plan);
    update();
    return 1;
}

void CCalendoTimWeekDayWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int W = width();
    const int m = kMargin;
    const int S = W - 2 * m;
    const int h = kBand;
    const int top = (height() - 3 * h) / 2;
    const QColor back = skinColor(RecordPanWeekDaytTimeBack);
    for (int b = 0; b < 3; ++b)
        for (int c = 0; c < 24; ++c) {
            // Multiplying before dividing spreads the rounding over the cells, and one pixel stays
            // free for the grid lines. At W = 492, S is 480 and cell 0 fills x 7 to 25, between
            // the lines at 6 and 26.
            const int x0 = m + 1 + c * S / 24;
            const int x1 = m + (c + 1) * S / 24 - 1;
            p.fillRect(QRect(QPoint(x0, top + b * h + 1), QPoint(x1, top + (b + 1) * h - 1)), back);
        }
    if (m_day >= 0 && m_day < KESSA_CALENDO_DAYS) {
        const Kessa_CalendoDay& day = m_plan.days[m_day];
        const int bits[3] = {CALENDO_RECORD_NORMAL, CALENDO_RECORD_MOTION, CALENDO_RECORD_ALARM};
        const QColor colours[3] = {skinColor(RecordRegular), skinColor(RecordMotion), skinColor(RecordIOAlarm)};
        for (int i = 0; i < KESSA_CALENDO_PERIODS; ++i) {
            const Kessa_CalendoPeriod& period = day.periods[i];
            for (int b = 0; b < 3; ++b) {
                if (!(period.RecordType & bits[b]))
                    continue;
                // Seconds of the day become pixels, in 64 bits because seconds times width can
                // pass 32. With S = 480, 06:00 to 12:00 (21600 to 43200) fills x 126 to 245.
                const int x0 = m + int(qint64(period.StartTime) * S / 86400);
                const int x1 = m + int(qint64(period.EndTime) * S / 86400) - 1;
                // A period too short for one pixel, or ending before it starts, draws nothing.
                if (x1 < x0)
                    continue;
                p.fillRect(QRect(QPoint(x0, top + b * h + 1), QPoint(x1, top + b * h + 13)), colours[b]);
            }
        }
    }
    // The grid comes last because a period's first column can fall on an hour line.
    p.setPen(QColor(240, 240, 240));
    for (int y = 0; y <= 3; ++y)
        p.drawLine(m, top + y * h, W - m, top + y * h);
    for (int i = 0; i <= 24; ++i) {
        const int x = m + i * S / 24;
        p.drawLine(x, top, x, top + 3 * h);
    }
}

CCalendoPeriodTextWidget::CCalendoPeriodTextWidget(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("CCalendoPeriodTextWidget"));
        setWindowTitle(QStringLiteral("CCalendoPeriodTextWidget"));
    }
}

void CCalendoPeriodTextWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::black);
    QFont f = font();
    f.setPointSize(9);
    f.setWeight(QFont::Light);
    p.setFont(f);
    const int W = width();
    for (int i = 0; i <= 48; ++i) {
        const int x = 6 + i * (W - 12) / 48;
        if (i % 2) {
            p.drawLine(x, 16, x, 20);
        } else {
            // The box reaches 6 pixels to either side of its tick, so 0 and 24 fit inside the
            // margins.
            p.drawText(QRect(i * (W - 12) / 48, 0, 12, 12), Qt::AlignCenter, QString::number(i / 2));
            p.drawLine(x, 12, x, 20);
        }
    }
}
