// The PTZ panel's eight-way direction pad: eight ring sectors and a
// disabled centre disc, each a press-and-release button as large as the
// pad and shaped by a mask.
#pragma once

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QPolygon>

class CCommandButton;

class CPTZButtons : public QFrame
{
    Q_OBJECT

public:
    explicit CPTZButtons(QWidget* parent);

    // The 16 points at k * 22.5 degrees clockwise from straight up around
    // (46, 46) for radius 46 or 20.
    static QList<QPoint> ringPoints(int radius);
    // The sector of the direction code (0..7) as a polygon in pad
    // coordinates, and the centre disc.
    static QPolygon sectorPolygon(int code);
    static QPolygon centrePolygon();
    QList<CCommandButton*> buttons() const { return m_buttons; }
    CCommandButton* centre() const { return m_centre; }
    // The button that a click at the point hits, or null.
    CCommandButton* buttonAt(const QPoint& p) const;

signals:
    void clicked(int code, int state);

private:
    QList<CCommandButton*> m_buttons;  // by direction code 0..7
    CCommandButton* m_centre = nullptr;
};
