/*
 * Times and pixels are converted through one shared state: the anchor, the span across the axis,
 * the tick spacing and the drag offset. recompute derives the pixel figures from the width and the
 * span, so it has to run after a change of either. timeAt and xOfSeconds apply the same
 * label-by-label mapping in opposite directions. drag shifts the offset and the centre time while
 * the anchor stays, and painting starts at the anchor and steps outwards to both edges.
 */
#include "CTimeAxle.h"

#include "Skin.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

CTimeAxle::CTimeAxle(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("TimeAxle"));
    setMouseTracking(true);
    m_labelHalf = QFontMetrics(font()).horizontalAdvance(QStringLiteral("00:00")) / 2;
    m_anchor = QDateTime(QDate::currentDate(), QTime(12, 0, 0));
    m_centreTime = m_anchor;
    m_anchorSeconds = m_anchor.toSecsSinceEpoch();
    recompute();
}

void CTimeAxle::recompute()
{
    // At least one pixel: a hidden or narrow axle never divides by zero.
    m_axisWidth = qMax(1.0, double(width() - 2 * m_labelHalf));
    m_centre = std::floor(m_axisWidth * 0.5 + 0.5);
    // Rounded to whole pixels, which snapCorrection makes up for: an axis of 605 pixels gives
    // 50.4, so 50. An axis under 6 pixels gives 0, which snapCorrection, xOfSeconds and paintEvent
    // test for.
    m_tickSpacing = int(m_axisWidth / 12 + 0.5);
    m_secondsPerPixel = m_span / m_axisWidth;
}

void CTimeAxle::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    recompute();
}

double CTimeAxle::snapCorrection(double v) const
{
    if (v == 0 || m_tickSpacing == 0)
        return 0;
    // floor, not truncation, so a distance left of the anchor also counts from the label on its
    // left. With 605 pixels for 86400 seconds and labels 50 pixels apart, v = 100 gives n = 2 and
    // 14400 - 14281 = 119 seconds.
    const double n = std::floor(v / m_tickSpacing);
    return n * m_tickStep - n * m_secondsPerPixel * m_tickSpacing;
}

int CTimeAxle::tickX(int k) const
{
    const int x = int(m_dragOffset + m_centre) + k * m_tickSpacing;
    return int(m_labelHalf + x - 1);
}

namespace {
// Truncates towards zero; a value a rounding error away from a whole
// second is that second (label ticks land on whole tick steps).
qint64 wholeSeconds(double v)
{
    // 7199.9999999 becomes 7200 here, where plain truncation would show a label's tick one second
    // early.
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-6 ? qint64(r) : qint64(v);
}
} // namespace

QDateTime CTimeAxle::timeAt(int x) const
{
    const double p = x - m_centre - m_dragOffset - m_labelHalf + 1;
    return m_anchor.addSecs(wholeSeconds(m_secondsPerPixel * p + snapCorrection(p)));
}

int CTimeAxle::xOfTime(const QDateTime& time) const
{
    QDateTime t = time;
    if (!t.isValid())
        t = QDateTime(m_centreTime.date(), time.time().isValid() ? time.time() : QTime(0, 0));
    return xOfSeconds(t.toSecsSinceEpoch());
}

int CTimeAxle::xOfSeconds(qint64 seconds) const
{
    // The inverse of timeAt: whole tick steps from the anchor sit on their
    // label's tick, the rest of the way runs linearly to the next label.
    const double s = double(seconds - m_anchorSeconds);
    double p;
    if (m_tickSpacing > 0) {
        const double n = std::floor(s / m_tickStep);
        p = n * m_tickSpacing + (s - n * m_tickStep) / m_secondsPerPixel;
    } else {
        p = s / m_secondsPerPixel;
    }
    return int(std::floor(p + m_centre + m_dragOffset + m_labelHalf - 1 + 0.5));
}

void CTimeAxle::drag(double dx)
{
    m_dragOffset = int(m_dragOffset + dx);
    m_snapOffset = snapCorrection(m_dragOffset);
    // A drag to the right makes the offset positive and the centre earlier: at 144 seconds per
    // pixel and 50 pixels per label, an offset of 50 turns 12:00 into 10:00.
    m_centreTime = m_anchor.addSecs(wholeSeconds(-m_dragOffset * m_secondsPerPixel - m_snapOffset));
    update();
}

void CTimeAxle::zoomOut()
{
    if (m_span >= 86400)
        return;
    m_span *= 2;
    m_tickStep *= 2;
    recompute();
    update();
    // Halving the offset along with the scale keeps about the same time at the centre. update()
    // above only queues the paint, which therefore sees the halved offset.
    m_dragOffset /= 2;
}

void CTimeAxle::zoomIn()
{
    if (m_span <= 5400)
        return;
    m_span /= 2;
    m_tickStep /= 2;
    recompute();
    m_dragOffset *= 2;
    update();
}

void CTimeAxle::setDate(const QDate& date)
{
    m_anchor.setDate(date);
    // xOfSeconds works from this copy, so it must follow each change of the anchor.
    m_anchorSeconds = m_anchor.toSecsSinceEpoch();
    m_centreTime.setDate(date);
    update();
}

void CTimeAxle::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(skinColor(TitleTextColor));
    painter.translate(0, 15);
    painter.drawText(int(m_centre - 40), 0, m_anchor.date().toString(QStringLiteral("yyyy-MM-dd")));
    painter.translate(0, 15);
    if (width() <= 0 || m_tickSpacing <= 0)
        return;
    const int step = int(m_tickStep);
    for (int direction : {1, -1}) {
        QTime time = m_anchor.time();
        int x = int(m_dragOffset + m_centre);
        for (;;) {
            painter.drawText(x, 0, time.toString(QStringLiteral("hh:mm")));
            const int tx = int(m_labelHalf + x - 1);
            painter.drawLine(tx, 6, tx, 10);
            // Tested after drawing, so a label whose tick is just past the edge still shows its
            // visible part. QTime wraps at midnight, so the labels simply run on into the next or
            // previous day.
            if (direction > 0 ? tx >= width() : tx < 0)
                break;
            time = time.addSecs(direction * step);
            x += direction * m_tickSpacing;
        }
    }
}
