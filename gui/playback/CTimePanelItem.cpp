/*
 * Paints one row by asking the shared axle for pixels and shifting the answers into the row's own
 * coordinates. addTime converts a recording to seconds once, and paintEvent places those seconds
 * at whatever scale the axle has at that moment. The row is not told when the scale moves, so the
 * code that moves it must also update the row. Without an axle neither segments nor cursor are
 * painted.
 */
#include "CTimePanelItem.h"

#include "CTimeAxle.h"

#include <QPainter>

CTimePanelItem::CTimePanelItem(CTimeAxle* axle, int row, QWidget* parent)
    : QFrame(parent)
    , m_axle(axle)
    , m_row(row)
{
    setFixedHeight(24);
    // Moves without a pressed button have to reach the panel's event filter for the hover time.
    setMouseTracking(true);
}

void CTimePanelItem::addTime(const QDateTime& begin, const QDateTime& end, const QColor& color)
{
    QDateTime drawnEnd = end;
    // A recording that ends at midnight is drawn to the end of its day.
    if (end.time() == QTime(0, 0, 0))
        drawnEnd = QDateTime(end.date(), QTime(23, 59, 59));
    m_segments.append(TimeSegment{begin, end, color, begin.toSecsSinceEpoch(), drawnEnd.toSecsSinceEpoch()});
    update();
}

void CTimePanelItem::setCurrentTime(const QDateTime& time)
{
    m_current = time;
    update();
}

void CTimePanelItem::clear()
{
    m_segments.clear();
    m_current = QDateTime();
    update();
}

int CTimePanelItem::axleOffset() const
{
    if (!m_axle || !window())
        return 0;
    // Negative when the row starts further right: the axle at 190 and the row at 192 give -2, so
    // axle pixel 12 is row pixel 10.
    return m_axle->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
}

int CTimePanelItem::xOfTime(const QDateTime& time) const
{
    return m_axle ? m_axle->xOfTime(time) + axleOffset() : 0;
}

QDateTime CTimePanelItem::cursorTime() const
{
    // The substitute has no valid date; CTimeAxle::xOfTime takes the date from the centre time.
    if (m_current.isNull() || !m_current.isValid())
        return QDateTime(QDate(), QTime(0, 0, 1));
    return m_current;
}

void CTimePanelItem::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!m_axle)
        return;
    QPainter painter(this);
    // Overlapping recordings are not merged; at half opacity an earlier one shows through a later
    // one.
    painter.setOpacity(0.5);
    painter.setPen(Qt::NoPen);
    const int offset = axleOffset();
    const QRect visible = rect();
    for (const TimeSegment& s : m_segments) {
        const int x1 = m_axle->xOfSeconds(s.beginSeconds) + offset;
        const int x2 = m_axle->xOfSeconds(s.endSeconds) + offset;
        if (x2 < 0 || x1 > visible.right())
            continue;
        // Clipped to one pixel beyond the row, so -5000 to 40 fills -1 to 40. Both corners are
        // inclusive, so a recording shorter than a pixel still gets one column.
        painter.fillRect(QRect(QPoint(qMax(x1, -1), 0), QPoint(qMin(x2, visible.right() + 1), height() - 4)), s.color);
    }
    painter.setOpacity(1);
    painter.setPen(m_cursorColor);
    const QDateTime current = cursorTime();
    const int x = xOfTime(current);
    painter.drawText(x, height() / 2, current.time().toString(QStringLiteral("hh:mm:ss")));
    painter.drawLine(x, 0, x, height());
}
