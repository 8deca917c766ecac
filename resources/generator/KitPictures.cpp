// The kit's state pictures that the style sheet names: check box and radio
// indicators (off, on, part, each also hovered and disabled) and the PTZ
// direction pad in its four faces. The fusion style draws these from the
// palette, which the sheet's dark backgrounds leave without contrast.
#include "Drawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>
#include <functional>

namespace {

// Frame and fill of an indicator: light on the dark skin, dark on the bright one.
struct IndicatorColours
{
    QColor frame;
    QColor fill;
    QColor mark;
};

IndicatorColours indicatorColours(const Theme& t, bool hover, bool disabled)
{
    const bool darkSkin = t.text.lightness() > 128;
    IndicatorColours c;
    c.frame = darkSkin ? QColor(150, 168, 192) : QColor(110, 110, 116);
    c.fill = darkSkin ? QColor(20, 28, 38) : QColor(255, 255, 255);
    c.mark = t.accent;
    if (hover)
        c.frame = t.accent;
    if (disabled) {
        c.frame = darkSkin ? QColor(92, 104, 120) : QColor(178, 178, 182);
        c.fill = darkSkin ? QColor(38, 46, 58) : QColor(232, 232, 234);
        c.mark = darkSkin ? QColor(110, 122, 138) : QColor(160, 160, 164);
    }
    return c;
}

enum class Mark { Off, On, Part };

// A 16 x 16 indicator: the painter starts with the frame's pen.
void indicator(const QString& path, const IndicatorColours& c, const std::function<void(QPainter&)>& draw)
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen(c.frame, 1.4));
    draw(p);
    p.end();
    save(img, path);
}

void checkBox(const QString& path, const Theme& t, Mark mark, bool hover, bool disabled)
{
    const IndicatorColours c = indicatorColours(t, hover, disabled);
    indicator(path, c, [&](QPainter& p) {
        p.setBrush(mark == Mark::Off ? c.fill : c.mark);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
        p.setPen(pen(disabled ? c.fill : QColor(255, 255, 255), 2.0));
        p.setBrush(Qt::NoBrush);
        if (mark == Mark::On)
            p.drawPolyline(QPolygonF() << QPointF(4.2, 8.2) << QPointF(7, 11) << QPointF(12, 5));
        else if (mark == Mark::Part)
            p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
    });
}

void radio(const QString& path, const Theme& t, bool on, bool hover, bool disabled)
{
    const IndicatorColours c = indicatorColours(t, hover, disabled);
    indicator(path, c, [&](QPainter& p) {
        p.setBrush(c.fill);
        p.drawEllipse(QPointF(8, 8), 6.3, 6.3);
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.mark);
            p.drawEllipse(QPointF(8, 8), 3.4, 3.4);
        }
    });
}

// The pad: a ring of eight sectors around a centre disc, centre (46, 46),
// radii 46 and 20, cut at the bottom like the pad widget (94 x 91). Each of
// the pad's buttons shows the part of the picture its mask leaves.
enum class Face { Normal, Hover, Pressed, Disabled };

void ptzPad(const QString& path, const Theme& t, Face face)
{
    const bool darkSkin = t.text.lightness() > 128;
    QColor ring = darkSkin ? QColor(52, 70, 94) : QColor(226, 226, 230);
    QColor edge = darkSkin ? QColor(120, 140, 166) : QColor(110, 110, 116);
    // The bright skin's orange is too light on its pale ring.
    QColor arrow = darkSkin ? t.accent : t.accent.darker(140);
    QColor disc = darkSkin ? QColor(34, 46, 62) : QColor(246, 246, 248);
    if (face == Face::Hover)
        ring = darkSkin ? ring.lighter(135) : t.backPress;
    if (face == Face::Pressed) {
        ring = t.accent;
        arrow = QColor(255, 255, 255);
    }
    if (face == Face::Disabled) {
        ring = darkSkin ? QColor(44, 52, 64) : QColor(236, 236, 238);
        edge = darkSkin ? QColor(80, 90, 104) : QColor(190, 190, 194);
        arrow = darkSkin ? QColor(96, 108, 124) : QColor(176, 176, 180);
        disc = ring;
    }
    QImage img = canvas(94, 91);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(46, 46);
    QPainterPath band;
    band.addEllipse(c, 45.5, 45.5);
    band.addEllipse(c, 20, 20);
    band.setFillRule(Qt::OddEvenFill);
    p.setPen(pen(edge, 1.2));
    p.setBrush(ring);
    p.drawPath(band);
    // Sector borders halfway between the directions.
    for (int i = 0; i < 8; ++i) {
        const qreal a = qDegreesToRadians(22.5 + 45.0 * i);
        p.drawLine(c + QPointF(20 * std::sin(a), -20 * std::cos(a)), c + QPointF(45 * std::sin(a), -45 * std::cos(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(45.0 * i);
        const qreal s = i % 2 == 0 ? 1.0 : 0.8;
        p.drawPolygon(QPolygonF() << QPointF(-7 * s, -28) << QPointF(7 * s, -28) << QPointF(0, -28 - 10 * s));
        p.restore();
    }
    p.setPen(pen(edge, 1.2));
    p.setBrush(disc);
    p.drawEllipse(c, 18.5, 18.5);
    p.setPen(Qt::NoPen);
    p.setBrush(edge);
    p.drawEllipse(c, 4, 4);
    p.end();
    save(img, path);
}

} // namespace

void kitPictures(const QString& base, const Theme& t)
{
    const QString b = base + QStringLiteral("buttons/");
    const struct { const char* name; Mark mark; } marks[] = {
        {"checkbox_off", Mark::Off}, {"checkbox_on", Mark::On}, {"checkbox_part", Mark::Part}};
    for (const auto& m : marks) {
        checkBox(b + m.name + ".png", t, m.mark, false, false);
        checkBox(b + m.name + "_hover.png", t, m.mark, true, false);
        checkBox(b + m.name + "_dis.png", t, m.mark, false, true);
    }
    for (const bool on : {false, true}) {
        const QString name = on ? QStringLiteral("radio_on") : QStringLiteral("radio_off");
        radio(b + name + ".png", t, on, false, false);
        radio(b + name + "_hover.png", t, on, true, false);
        radio(b + name + "_dis.png", t, on, false, true);
    }
    ptzPad(b + "ptz_pad.png", t, Face::Normal);
    ptzPad(b + "ptz_pad_hover.png", t, Face::Hover);
    ptzPad(b + "ptz_pad_press.png", t, Face::Pressed);
    ptzPad(b + "ptz_pad_dis.png", t, Face::Disabled);
}
