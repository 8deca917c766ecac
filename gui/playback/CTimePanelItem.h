// One row of the time panel: the recordings of one channel as coloured
// segments and a cursor at the current playing time, placed by the
// panel's axle.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QList>

class CTimeAxle;

struct TimeSegment {
    QDateTime begin;
    QDateTime end;
    QColor color;
    qint64 beginSeconds = 0;  // as drawn: an end at midnight is its day's 23:59:59
    qint64 endSeconds = 0;
};

class CTimePanelItem : public QFrame
{
    Q_OBJECT

public:
    CTimePanelItem(CTimeAxle* axle, int row, QWidget* parent = nullptr);

    void addTime(const QDateTime& begin, const QDateTime& end, const QColor& color);
    void setCurrentTime(const QDateTime& time);
    void clear();

    int row() const { return m_row; }
    const QList<TimeSegment>& segments() const { return m_segments; }
    QDateTime currentTime() const { return m_current; }
    // Pixel in this row of a time, as the axle places it.
    int xOfTime(const QDateTime& time) const;
    // The horizontal distance from the axle's origin to this row's.
    int axleOffset() const;
    // The cursor's time as painted (a null time shows 00:00:01).
    QDateTime cursorTime() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<TimeSegment> m_segments;
    QDateTime m_current;
    CTimeAxle* m_axle = nullptr;
    int m_row = 0;
    QColor m_cursorColor = Qt::red;
};
