// The scale of the time panel: maps times to pixels and back and draws the
// date and the tick labels. Dragging moves the scale (to the right brings
// earlier times into view); zooming halves or doubles the span between
// 24 hours and 1.5 hours across the axis. Between two labels time runs
// linearly, so every label's tick shows exactly the time it names even
// when the pixel spacing of the labels is rounded.
#pragma once

#include <QDateTime>
#include <QFrame>

class CTimeAxle : public QFrame
{
    Q_OBJECT

public:
    explicit CTimeAxle(QWidget* parent = nullptr);

    // Pixel (in this axle's coordinates) of a time; an invalid time gets
    // the centre time's date.
    int xOfTime(const QDateTime& time) const;
    // Time under a pixel of this axle.
    QDateTime timeAt(int x) const;
    // The same for seconds since 1970 (no calendar work: rows paint many).
    int xOfSeconds(qint64 seconds) const;
    void drag(double dx);
    void zoomIn();
    void zoomOut();
    // Seconds to add to a linear pixel-to-time step of v pixels so that
    // whole label distances map to whole tick steps.
    double snapCorrection(double v) const;

    // The date shown; the times of day of the anchor and centre stay.
    void setDate(const QDate& date);

    double span() const { return m_span; }
    double tickStep() const { return m_tickStep; }
    int tickSpacing() const { return m_tickSpacing; }
    double axisWidth() const { return m_axisWidth; }
    double centre() const { return m_centre; }
    int labelHalfWidth() const { return m_labelHalf; }
    int dragOffset() const { return m_dragOffset; }
    double secondsPerPixel() const { return m_secondsPerPixel; }
    QDateTime anchorTime() const { return m_anchor; }
    QDateTime centreTime() const { return m_centreTime; }
    // Pixel of the tick of the k-th label from the anchor (k may be negative).
    int tickX(int k) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void recompute();

    int m_labelHalf = 0;
    double m_axisWidth = 1;
    double m_centre = 0;
    int m_tickSpacing = 0;
    double m_span = 86400;
    double m_tickStep = 7200;
    double m_secondsPerPixel = 86400;
    int m_dragOffset = 0;
    double m_snapOffset = 0;
    QDateTime m_anchor;
    qint64 m_anchorSeconds = 0;
    QDateTime m_centreTime;
};
