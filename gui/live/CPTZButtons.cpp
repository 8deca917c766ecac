/*
 * Builds a round direction pad from overlapping buttons that share one rectangle and are told
 * apart only by their masks. The masks come from sixteen points on an outer and an inner circle,
 * and a direction code picks the point its sector is centred on. Presses and releases of the
 * buttons leave through one signal, and hit testing reads the same masks.
 */
#include "CPTZButtons.h"

#include "CCommandButton.h"

#include <QRegion>
#include <cmath>

namespace {

// Sector start index (the point at the direction's angle) by code.
int directionIndex(int code)
{
    // Up 0 deg, down 180, left 270, right 90, up-left 315, down-left 225,
    // up-right 45, down-right 135; one index is 22.5 degrees.
    static const int byCode[8] = {0, 8, 12, 4, 14, 10, 2, 6};
    // The code must be 0 to 7, as it indexes the table directly.
    return byCode[code];
}

} // namespace

// Only three offsets are computed and then mirrored into the four quarters, which keeps the ring
// symmetrical after rounding. For radius 46 the first offset is 18 across and 42 up, so point 1 is
// (64, 4) and point 7 is (64, 88).
QList<QPoint> CPTZButtons::ringPoints(int r)
{
    const double step = 3.1415927 / 8;
    const int c = 46;
    int dx[3], dy[3];
    for (int i = 0; i < 3; ++i) {
        dx[i] = qRound(r * std::sin(step * (i + 1)));
        dy[i] = qRound(r * std::cos(step * (i + 1)));
    }
    QList<QPoint> p(16);
    p[0] = QPoint(c, c - r);
    p[4] = QPoint(c + r, c);
    p[8] = QPoint(c, c + r);
    p[12] = QPoint(c - r, c);
    for (int i = 0; i < 3; ++i) {
        p[1 + i] = QPoint(c + dx[i], c - dy[i]);   // upper right
        p[7 - i] = QPoint(c + dx[i], c + dy[i]);   // lower right
        p[9 + i] = QPoint(c - dx[i], c + dy[i]);   // lower left
        p[15 - i] = QPoint(c - dx[i], c - dy[i]);  // upper left
    }
    return p;
}

QPolygon CPTZButtons::sectorPolygon(int code)
{
    const QList<QPoint> outer = ringPoints(46);
    const QList<QPoint> inner = ringPoints(20);
    const int k = directionIndex(code);
    // Adding 15 steps back by one without going negative: code 0 has k 0, so its neighbours are 15
    // and 1.
    const int before = (k + 15) % 16, after = (k + 1) % 16;
    QPolygon poly;
    // The inner points run backwards so that the outline does not cross itself.
    poly << outer[before] << outer[k] << outer[after] << inner[after] << inner[k] << inner[before];
    return poly;
}

QPolygon CPTZButtons::centrePolygon()
{
    QPolygon poly;
    for (const QPoint& p : ringPoints(20))
        poly << p;
    return poly;
}

CPTZButtons::CPTZButtons(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PtzButtons"));
    setFixedSize(94, 91);
    for (int code = 0; code < 8; ++code) {
        auto* button = new CCommandButton(this);
        button->setObjectName(QStringLiteral("PtzButtons"));
        button->setCommand(code);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(0, 0, 94, 91);
        // Without the mask the button created last would cover all the others.
        button->setMask(QRegion(sectorPolygon(code), Qt::OddEvenFill));
        connect(button, &CCommandButton::clicked, this, &CPTZButtons::clicked);
        m_buttons.append(button);
    }
    m_centre = new CCommandButton(this);
    m_centre->setObjectName(QStringLiteral("PtzButtons"));
    m_centre->setCommand(0);
    m_centre->setFocusPolicy(Qt::NoFocus);
    m_centre->setGeometry(0, 0, 94, 91);
    m_centre->setMask(QRegion(centrePolygon(), Qt::OddEvenFill));
    m_centre->setEnabled(false);
    connect(m_centre, &CCommandButton::clicked, this, &CPTZButtons::clicked);
}

CCommandButton* CPTZButtons::buttonAt(const QPoint& p) const
{
    if (!rect().contains(p))
        return nullptr;
    // The centre lies above the sectors, as it was created last.
    if (m_centre->mask().contains(p))
        return m_centre;
    for (CCommandButton* button : m_buttons)
        if (button->mask().contains(p))
            return button;
    return nullptr;
}
