// Draws every picture of the delivered skins and writes the alarm sounds:
//   norla_resgen <output folder> <theme>... 
// Pictures go to <output>/skin/<theme>/{icons,logos,buttons,image}/, the
// sounds to <output>/sound/<language>/ for each language given after
// "--sounds". Everything is drawn here with QPainter; nothing is copied.
#include "Drawing.h"
#include "EmapPictures.h"
#include "GifWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>
#include <cstdio>

namespace {

// One symbol per function, drawn into the unit square scaled to r.
void glyph(QPainter& p, const QString& name, const QRectF& r, const QColor& c)
{
    // Everything below is drawn in a 100 by 100 coordinate space that translate and scale map onto
    // r, so a symbol's numbers hold for any target size. The save here and the restore at the end
    // keep the caller's transform, pen and brush untouched.
    p.save();
    p.translate(r.topLeft());
    p.scale(r.width() / 100.0, r.height() / 100.0);
    p.setPen(pen(c, 7));
    p.setBrush(Qt::NoBrush);
    // Matching ignores case, so "decoder" in kTabIcons and "Decoder" in kHomeButtons reach the
    // same branch.
    const QString n = name.toLower();
    if (n == "home") {
        QPainterPath path;
        path.moveTo(12, 50); path.lineTo(50, 14); path.lineTo(88, 50);
        p.drawPath(path);
        p.drawRect(QRectF(24, 46, 52, 40));
        // The brush starts empty, which makes shapes outlines. Setting it to c makes the shapes
        // after it solid, so outlined parts have to be drawn first in every branch that mixes
        // both.
        p.setBrush(c);
        p.drawRect(QRectF(43, 62, 14, 24));
    } else if (n == "monitor") {
        p.drawRoundedRect(QRectF(10, 16, 80, 54), 6, 6);
        p.drawLine(QPointF(50, 70), QPointF(50, 84));
        p.drawLine(QPointF(30, 86), QPointF(70, 86));
        p.setBrush(c);
        p.drawEllipse(QPointF(50, 43), 10, 10);
    } else if (n == "devicemanager") {
        for (int i = 0; i < 3; ++i) {
            // The brush is cleared on each pass because the dot of the previous row left it solid,
            // which would fill the next box.
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(14, 12 + i * 27, 72, 20), 4, 4);
            p.setBrush(c);
            p.drawEllipse(QPointF(74, 22 + i * 27), 3.5, 3.5);
        }
    } else if (n == "playback") {
        p.drawEllipse(QRectF(10, 10, 80, 80));
        p.setBrush(c);
        QPolygonF tri;
        tri << QPointF(40, 30) << QPointF(70, 50) << QPointF(40, 70);
        p.drawPolygon(tri);
    } else if (n == "recordsettings") {
        p.drawRoundedRect(QRectF(8, 26, 58, 48), 6, 6);
        QPolygonF lens;
        lens << QPointF(66, 42) << QPointF(92, 28) << QPointF(92, 72) << QPointF(66, 58);
        p.drawPolygon(lens);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 40, 40));
        p.drawEllipse(QPointF(26, 42), 8, 8);
    } else if (n == "log") {
        p.drawRoundedRect(QRectF(20, 8, 60, 84), 6, 6);
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(32, 28 + i * 15), QPointF(i == 3 ? 54 : 68, 28 + i * 15));
    } else if (n == "alarminfo" || n == "alarmconfig") {
        QPainterPath bell;
        bell.moveTo(22, 72); bell.cubicTo(30, 62, 26, 22, 50, 20); bell.cubicTo(74, 22, 70, 62, 78, 72);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(QPointF(50, 10), QPointF(50, 20));
        p.setBrush(c);
        p.drawEllipse(QPointF(50, 82), 7, 7);
        // The configuration variant is the same bell plus a small ring. The brush is emptied again
        // because the clapper has just set it to solid.
        if (n == "alarmconfig") {
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(80, 80), 10, 10);
        }
    } else if (n == "deviceconfig" || n == "systemconfig") {
        if (n == "deviceconfig") {
            const int teeth = 8;
            QPainterPath gear;
            // Sixteen points go round the centre in steps of 22.5 degrees, alternating between
            // radius 40 and 30, which gives eight teeth. For example i = 0 lands on (90, 50) and i
            // = 1 on about (77.7, 61.5).
            for (int i = 0; i < teeth * 2; ++i) {
                const qreal a = i * M_PI / teeth;
                const qreal rad = (i % 2) ? 30 : 40;
                const QPointF pt(50 + rad * std::cos(a), 50 + rad * std::sin(a));
                // The first point has to open the path with moveTo; a lineTo there would draw a
                // stray line from the origin.
                i ? gear.lineTo(pt) : gear.moveTo(pt);
            }
            gear.closeSubpath();
            p.drawPath(gear);
            p.drawEllipse(QPointF(50, 50), 12, 12);
        } else {
            for (int i = 0; i < 3; ++i) {
                // The three bars lie at y = 22, 50 and 78, and the middle knob is set to the right
                // so that they read as sliders.
                const qreal y = 22 + i * 28;
                p.drawLine(QPointF(12, y), QPointF(88, y));
                p.setBrush(c);
                p.drawEllipse(QPointF(i == 1 ? 64 : 34, y), 8, 8);
            }
        }
    } else if (n == "tourconfig") {
        // QPainter counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // The arcs cover 30 to 180 and 210 to 360 degrees, and the two 30 degree gaps are where
        // the arrowheads go.
        p.drawArc(QRectF(14, 14, 72, 72), 30 * 16, 150 * 16);
        p.drawArc(QRectF(14, 14, 72, 72), 210 * 16, 150 * 16);
        p.setBrush(c);
        QPolygonF a1, a2;
        // a2 is a1 turned half round about (50, 50): each coordinate is 100 minus its partner, so
        // (80, 22) becomes (20, 78). Change both together to keep the symmetry.
        a1 << QPointF(80, 22) << QPointF(90, 44) << QPointF(68, 40);
        a2 << QPointF(20, 78) << QPointF(10, 56) << QPointF(32, 60);
        p.drawPolygon(a1);
        p.drawPolygon(a2);
    } else if (n == "usermanager") {
        p.drawEllipse(QPointF(50, 32), 18, 18);
        QPainterPath body;
        body.moveTo(16, 90); body.cubicTo(18, 56, 82, 56, 84, 90);
        p.drawPath(body);
    } else if (n == "map") {
        QPainterPath pin;
        // The negative sweep runs clockwise: the arc goes from 200 degrees over the top of the
        // head to -20 degrees. arcTo also joins the current point to the start of the arc with a
        // straight line.
        pin.moveTo(50, 92); pin.cubicTo(20, 56, 18, 40, 22, 32); pin.arcTo(QRectF(22, 8, 56, 56), 200, -220);
        pin.cubicTo(82, 40, 80, 56, 50, 92);
        p.drawPath(pin);
        p.drawEllipse(QPointF(50, 36), 10, 10);
    } else if (n == "decoder") {
        p.drawRoundedRect(QRectF(8, 30, 84, 40), 6, 6);
        p.setBrush(c);
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(18 + i * 14, 44, 8, 12));
        p.drawEllipse(QPointF(80, 50), 4, 4);
    } else if (n == "backup") {
        p.drawEllipse(QRectF(18, 10, 64, 20));
        p.drawLine(QPointF(18, 20), QPointF(18, 74));
        p.drawLine(QPointF(82, 20), QPointF(82, 74));
        // Starting at 180 degrees and sweeping 180 anticlockwise gives the lower half of the
        // ellipse, the visible front edge of the cylinder. The second arc is the same edge higher
        // up.
        p.drawArc(QRectF(18, 64, 64, 20), 180 * 16, 180 * 16);
        p.drawArc(QRectF(18, 38, 64, 20), 180 * 16, 180 * 16);
    } else if (n == "batchupgrade") {
        for (int i = 0; i < 2; ++i) {
            QPainterPath up;
            up.moveTo(20, 50 + i * 30); up.lineTo(50, 22 + i * 30); up.lineTo(80, 50 + i * 30);
            p.drawPath(up);
        }
        p.drawLine(QPointF(20, 16), QPointF(80, 16));
    } else if (n == "calendo") {
        p.drawRoundedRect(QRectF(12, 18, 76, 72), 6, 6);
        p.drawLine(QPointF(12, 38), QPointF(88, 38));
        p.drawLine(QPointF(32, 10), QPointF(32, 24));
        p.drawLine(QPointF(68, 10), QPointF(68, 24));
        p.setBrush(c);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(24 + col * 20, 48 + row * 20, 10, 10));
    } else {
        // A name that matches no branch gets a plain ring and no error, so a misspelt table entry
        // shows only in the finished picture.
        p.drawEllipse(QRectF(20, 20, 60, 60));
    }
    p.restore();
}

// Each entry serves twice: glyph() looks it up without regard to case, while skin() uses it as the
// file name exactly as spelt. Changing the case of an entry therefore renames the picture, as with
// "decoder" here.
const char* const kTabIcons[] = {"Home", "Monitor", "DeviceManager", "PlayBack", "RecordSettings", "Log",
                                 "AlarmInfo", "DeviceConfig", "AlarmConfig", "TourConfig", "UserManager",
                                 "SystemConfig", "Map", "decoder", "Backup", "BatchUpgrade", "Calendo"};
// These are the tab names without Home, and with Decoder capitalised. homeButton() writes three
// files for each, with a state suffix, so they do not clash with the tab pictures in the same
// folder.
const char* const kHomeButtons[] = {"Monitor", "DeviceManager", "PlayBack", "RecordSettings", "Log", "AlarmInfo",
                                    "DeviceConfig", "AlarmConfig", "TourConfig", "UserManager", "SystemConfig",
                                    "Map", "Decoder", "Backup", "BatchUpgrade", "Calendo"};

// Paints a shaded disc, a dark pupil at 45 percent of the radius and a small highlight up and to
// the left, in that order because each covers the one before. All sizes follow from radius. The
// painter's pen and brush are left changed, so callers must set their own afterwards.
void lens(QPainter& p, const QPointF& centre, qreal radius, const Theme& t)
{
    QRadialGradient g(centre, radius);
    g.setColorAt(0, t.accent.lighter(160));
    g.setColorAt(0.5, t.accent);
    g.setColorAt(1, t.accent.darker(200));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
    p.setBrush(QColor(20, 20, 28));
    p.drawEllipse(centre, radius * 0.45, radius * 0.45);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(centre + QPointF(-radius * 0.15, -radius * 0.15), radius * 0.12, radius * 0.12);
}

// Draws the lens with the name to its right, in two layouts. With back set, the picture gets a
// gradient background and a smaller lens placed by the width; without it, the lens fills most of
// the height and sits at the left edge.
void logo(const QString& path, int w, int h, const Theme& t, bool back, int fontPx)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (back) {
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, t.back.lighter(130));
        g.setColorAt(1, t.back.darker(130));
        p.fillRect(img.rect(), g);
    }
    // For the 480 by 280 logo the radius is 61.6 and the centre (105.6, 140). For the 400 by 60
    // one the radius is 22.8 and the centre (30, 30).
    const qreal radius = h * (back ? 0.22 : 0.38);
    const QPointF centre(back ? w * 0.22 : h * 0.5, h * 0.5);
    lens(p, centre, radius, t);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(fontPx);
    f.setBold(true);
    p.setFont(f);
    p.setPen(t.text);
    // The text starts 1.4 radii from the lens centre, at x = 61.92 in the 400 by 60 logo. The
    // rectangle is a full picture width from there, so what limits the text is the edge of the
    // image; a larger fontPx must be checked against it.
    p.drawText(QRectF(centre.x() + radius * 1.4, 0, w, h), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Norla"));
    save(img, path);
}

// Draws one window button directly in the pixels of a 20 by 20 canvas. kind is compared exactly,
// including case, and an unknown kind saves the canvas with nothing drawn on it.
void systemButton(const QString& path, const QString& kind, const Theme& t)
{
    QImage img = canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = t.text;
    p.setPen(pen(c, 1.8));
    if (kind == "min") {
        p.drawLine(QPointF(5, 14), QPointF(15, 14));
    } else if (kind == "max") {
        p.drawRect(QRectF(5, 5, 10, 10));
    } else if (kind == "normal") {
        p.drawRect(QRectF(4, 7, 9, 9));
        // The rear window is an open line that starts on the top edge of the front one at (7, 7)
        // and ends on its right edge at (13, 13), so the hidden part is never drawn.
        p.drawPolyline(QPolygonF() << QPointF(7, 7) << QPointF(7, 4) << QPointF(16, 4) << QPointF(16, 13) << QPointF(13, 13));
    } else if (kind == "cls") {
        // The close and update symbols use fixed colours, so they look the same in each theme; the
        // others follow the theme's text or accent colour.
        p.setPen(pen(QColor(230, 80, 70), 2.2));
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(15, 5), QPointF(5, 15));
    } else if (kind == "update") {
        p.setPen(pen(QColor(90, 200, 90), 2));
        p.drawLine(QPointF(10, 3), QPointF(10, 13));
        p.drawPolyline(QPolygonF() << QPointF(6, 9) << QPointF(10, 13) << QPointF(14, 9));
        p.drawPolyline(QPolygonF() << QPointF(4, 13) << QPointF(4, 17) << QPointF(16, 17) << QPointF(16, 13));
    } else if (kind == "skin") {
        QPainterPath shirt;
        shirt.moveTo(6, 3); shirt.lineTo(2, 7); shirt.lineTo(5, 10); shirt.lineTo(6, 9); shirt.lineTo(6, 17);
        shirt.lineTo(14, 17); shirt.lineTo(14, 9); shirt.lineTo(15, 10); shirt.lineTo(18, 7); shirt.lineTo(14, 3);
        shirt.cubicTo(12, 6, 8, 6, 6, 3);
        p.setBrush(t.accent);
        p.drawPath(shirt);
    } else if (kind == "arrowdown") {
        p.setBrush(c);
        p.drawPolygon(QPolygonF() << QPointF(5, 8) << QPointF(15, 8) << QPointF(10, 14));
    }
    save(img, path);
}

// Writes one picture per button state, named base + name + suffix. base must already end in a
// slash, because nothing is put between it and the name.
void homeButton(const QString& base, const QString& name, const Theme& t)
{
    struct State {
        const char* suffix;
        QColor back;
        QColor glyph;
    };
    // The disabled state uses fixed greys with a translucent back instead of theme colours, so it
    // looks alike in each skin.
    const State states[] = {{"_normal", t.back, t.accent},
                            {"_press", t.backPress, t.accent.lighter(125)},
                            {"_dis", QColor(128, 128, 128, 90), QColor(150, 150, 150)}};
    for (const State& s : states) {
        QImage img = canvas(140, 100);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(pen(s.glyph.darker(140), 1.5));
        p.setBrush(s.back);
        // The frame is set in by one pixel so that the 1.5 wide stroke, half of which falls
        // outside the rectangle, is not cut off at the edge of the image.
        p.drawRoundedRect(QRectF(1, 1, 138, 98), 10, 10);
        // The symbol box is centred across the 140 pixels (45 + 50 + 45) and ends at y = 62, which
        // leaves the lower part of the button empty.
        glyph(p, name, QRectF(45, 12, 50, 50), s.glyph);
        p.end();
        save(img, base + name + QLatin1String(s.suffix) + QStringLiteral(".png"));
    }
}

// Draws one frame of a turning ring of dots. Dot i sits at a fixed angle, and step says which dot
// leads; the others are styled by how many places they trail behind it. steps must be above zero
// and step must not be negative.
QImage spinnerFrame(int size, int step, int steps, const QColor& c)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size / 2.0, size / 2.0);
    for (int i = 0; i < steps; ++i) {
        // Adding steps keeps the remainder from going negative, as C++ would give -11 for -11 %
        // 12. With 12 steps at step 0, dot 0 has age 0, dot 11 has age 1 and dot 6 has age 6.
        const int age = (step - i + steps) % steps;
        QColor dot = c;
        // The younger half of the dots is fully opaque and the rest fully transparent, because a
        // GIF pixel has no partial transparency. The tail fades through lighter colours and
        // smaller dots instead.
        dot.setAlpha(age < steps / 2 ? 255 : 0);
        dot = dot.lighter(100 + age * 12);
        p.save();
        p.rotate(i * 360.0 / steps);
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        // At size 124 the leading dot has a radius of 11.16 pixels and the last visible one, age
        // 5, has 6.2. The centres lie 44.64 from the middle, so the largest dot still fits inside
        // the frame.
        p.drawEllipse(QPointF(0, -size * 0.36), size * (0.09 - age * 0.008), size * (0.09 - age * 0.008));
        p.restore();
    }
    return img;
}

// Draws one phase of the blinking alarm picture. The lit phase puts a red glow, fading to nothing
// at the rim, behind a yellow bell; the unlit phase is the bare bell in colour c.
QImage alarmFrame(int size, bool lit, const QColor& c)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (lit) {
        QRadialGradient g(QPointF(size / 2.0, size / 2.0), size / 2.0);
        g.setColorAt(0, QColor(255, 70, 50, 255));
        g.setColorAt(1, QColor(255, 70, 50, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(img.rect());
    }
    // The bell is drawn after the glow so that it stays on top. The margin is 12 percent on each
    // side: at size 45 the box starts at 5.4 and is 34.2 wide.
    glyph(p, QStringLiteral("AlarmInfo"), QRectF(size * 0.12, size * 0.12, size * 0.76, size * 0.76),
          lit ? QColor(255, 230, 80) : c);
    return img;
}


// ---- record plan pages: run button, channel card, check marks, period
// button and the legend of the three record kinds.
void recordPlanIcons(const QString& base, const Theme& t)
{
    for (bool on : {true, false}) {
        QImage img = canvas(40, 40);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = on ? QColor(60, 190, 90) : QColor(150, 150, 150);
        p.setPen(pen(c, 5));
        // The arc starts at 120 degrees and sweeps 300, ending at 60, so a 60 degree gap stays
        // open at the top for the vertical stroke of the power symbol.
        p.drawArc(QRectF(6, 8, 28, 28), 120 * 16, 300 * 16);
        p.drawLine(QPointF(20, 4), QPointF(20, 20));
        p.end();
        save(img, base + (on ? "icons/Status_On.png" : "icons/Status_Off.png"));
    }
    {
        QImage img = canvas(170, 120);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(pen(t.accent, 3));
        p.setBrush(t.back);
        p.drawRoundedRect(QRectF(4, 4, 162, 112), 10, 10);
        p.setBrush(t.accent);
        p.drawRoundedRect(QRectF(45, 40, 60, 40), 6, 6);
        // The triangle's tip touches the camera body's right edge, at x = 45 + 60 = 105, and opens
        // to the body's full height, 40 to 80. Moving the body means moving these points too.
        const QPointF lensSide[3] = {QPointF(105, 52), QPointF(128, 40), QPointF(128, 80)};
        p.drawPolygon(lensSide, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 40, 40));
        p.drawEllipse(QPointF(140, 22), 8, 8);
        p.end();
        save(img, base + "icons/recordchannel.png");
    }
    // Both pictures share the same box and differ only in the tick, so nothing shifts when one
    // replaces the other.
    for (bool ticked : {true, false}) {
        QImage img = canvas(16, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(pen(t.text, 1.5));
        p.setBrush(t.back);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        if (ticked) {
            p.setPen(pen(t.accent, 2.5));
            QPainterPath mark;
            mark.moveTo(4, 8);
            mark.lineTo(7, 11);
            mark.lineTo(12, 4);
            p.drawPath(mark);
        }
        p.end();
        save(img, base + (ticked ? "icons/check.png" : "icons/uncheck.png"));
    }
    for (bool over : {false, true}) {
        QImage img = canvas(20, 20);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(pen(over ? t.accent : t.text, 2));
        p.drawEllipse(QRectF(2, 2, 16, 16));
        p.drawLine(QPointF(10, 10), QPointF(10, 5));
        p.drawLine(QPointF(10, 10), QPointF(14, 12));
        p.end();
        save(img, base + (over ? "icons/periodset_over.png" : "icons/periodset_normal.png"));
    }
    // The legend colours are fixed and do not depend on the theme, so a record kind keeps its
    // colour in each skin.
    const struct {
        const char* file;
        QColor colour;
    } legend[3] = {{"icons/normal.png", QColor(0x3C, 0xB3, 0x71)},
                   {"icons/motion.png", QColor(0xE0, 0x70, 0x30)},
                   {"icons/alarm.png", QColor(0xD0, 0x30, 0x30)}};
    for (const auto& l : legend) {
        QImage img = canvas(15, 15);
        QPainter p(&img);
        // Filling 13 of 15 pixels leaves a one pixel margin all round, and whole pixel coordinates
        // keep the edges sharp without antialiasing.
        p.fillRect(QRect(1, 1, 13, 13), l.colour);
        p.end();
        save(img, base + l.file);
    }
}

// ---- the configuration menu's function buttons ----
// One symbol per function of the configuration menu, into the unit square scaled to r.
void configGlyph(QPainter& p, const QString& name, const QRectF& r, const QColor& c)
{
    // Works like glyph(): a 100 by 100 space mapped onto r, lower-case matching, an empty brush to
    // begin with, and the painter's state restored at the end.
    p.save();
    p.translate(r.topLeft());
    p.scale(r.width() / 100.0, r.height() / 100.0);
    p.setPen(pen(c, 7));
    p.setBrush(Qt::NoBrush);
    const QString n = name.toLower();
    // This bell spans x = 16 to 72, further left than the one in glyph(), to leave room for the
    // arrow of the alarm input and output symbols. It uses the brush in force at the call, so it
    // must run before any branch sets a solid one.
    auto bell = [&] {
        QPainterPath b;
        b.moveTo(16, 70); b.cubicTo(24, 60, 20, 24, 44, 22); b.cubicTo(68, 24, 64, 60, 72, 70);
        b.closeSubpath();
        p.drawPath(b);
        p.drawEllipse(QPointF(44, 80), 5, 5);
    };
    if (n == "network") {
        const QPointF a(50, 20), b(20, 78), d(80, 78);
        p.drawLine(a, b); p.drawLine(a, d); p.drawLine(b, d);
        p.setBrush(c);
        for (const QPointF& pt : {a, b, d})
            p.drawEllipse(pt, 9, 9);
    } else if (n == "encodeconfig") {
        p.drawRect(QRectF(14, 20, 72, 60));
        p.setBrush(c);
        for (int i = 0; i < 4; ++i) {
            p.drawRect(QRectF(20 + i * 17, 24, 8, 8));
            p.drawRect(QRectF(20 + i * 17, 68, 8, 8));
        }
    } else if (n == "cameraparam") {
        p.drawRoundedRect(QRectF(10, 28, 80, 52), 8, 8);
        p.drawEllipse(QPointF(50, 54), 16, 16);
        p.drawLine(QPointF(30, 28), QPointF(38, 18)); p.drawLine(QPointF(38, 18), QPointF(62, 18));
        p.drawLine(QPointF(62, 18), QPointF(70, 28));
    } else if (n == "outputmode") {
        p.drawRoundedRect(QRectF(10, 14, 80, 56), 6, 6);
        p.drawLine(QPointF(50, 70), QPointF(50, 86));
        p.drawLine(QPointF(30, 88), QPointF(70, 88));
        p.drawLine(QPointF(30, 42), QPointF(66, 42));
        p.drawLine(QPointF(56, 32), QPointF(66, 42)); p.drawLine(QPointF(56, 52), QPointF(66, 42));
    } else if (n == "ptzconfig") {
        p.setBrush(c);
        const QPolygonF up(QVector<QPointF>{{50, 8}, {62, 26}, {38, 26}});
        for (int i = 0; i < 4; ++i) {
            p.save();
            // Turns the one arrow about (50, 50) instead of about the origin. The save and restore
            // around it stop the turns from adding up, so the four arrows point at 0, 90, 180 and
            // 270 degrees.
            p.translate(50, 50); p.rotate(90 * i); p.translate(-50, -50);
            p.drawPolygon(up);
            p.restore();
        }
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(50, 50), 12, 12);
    } else if (n == "versioninfo") {
        p.drawEllipse(QRectF(12, 12, 76, 76));
        p.drawLine(QPointF(50, 44), QPointF(50, 72));
        p.setBrush(c);
        p.drawEllipse(QPointF(50, 30), 4, 4);
    } else if (n == "videodetect") {
        QPainterPath eye;
        // Two quadratic curves share the corners (8, 50) and (92, 50), one bending up and one
        // down, and so close the eye outline.
        eye.moveTo(8, 50); eye.quadTo(50, 8, 92, 50); eye.quadTo(50, 92, 8, 50);
        p.drawPath(eye);
        p.setBrush(c);
        p.drawEllipse(QPointF(50, 50), 12, 12);
    } else if (n == "exceptionhandling") {
        p.drawPolygon(QPolygonF(QVector<QPointF>{{50, 10}, {90, 84}, {10, 84}}));
        p.drawLine(QPointF(50, 36), QPointF(50, 60));
        p.setBrush(c);
        p.drawEllipse(QPointF(50, 72), 4, 4);
    } else if (n == "alarmin" || n == "alarmout") {
        bell();
        const bool in = n == "alarmin";
        p.drawLine(QPointF(74, 40), QPointF(96, 40));
        // tip is the arrow's point and back is where its barbs end. For an input the tip is at 74,
        // next to the bell, with barbs at 84; for an output the tip is at 96 with barbs at 86, so
        // it points away.
        const qreal tip = in ? 74 : 96, back = in ? 84 : 86;
        p.drawLine(QPointF(tip, 40), QPointF(back, 32)); p.drawLine(QPointF(tip, 40), QPointF(back, 48));
    } else if (n == "diskmanager") {
        p.drawEllipse(QRectF(18, 10, 64, 20));
        p.drawLine(QPointF(18, 20), QPointF(18, 78)); p.drawLine(QPointF(82, 20), QPointF(82, 78));
        p.drawArc(QRectF(18, 68, 64, 20), 180 * 16, 180 * 16);
        p.setBrush(c);
        p.drawEllipse(QPointF(68, 62), 4, 4);
    } else if (n == "pictures") {
        p.drawRect(QRectF(10, 18, 80, 64));
        p.drawPolyline(QPolygonF(QVector<QPointF>{{14, 76}, {38, 48}, {56, 66}, {68, 54}, {86, 76}}));
        p.setBrush(c);
        p.drawEllipse(QPointF(70, 34), 6, 6);
    } else if (n == "digitalchannel" || n == "channelstatus") {
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(12 + (i % 2) * 40, 12 + (i / 2) * 40, 32, 32));
        // The dot lies in the middle of the last of the four cells: that cell starts at 52 and is
        // 32 wide, so its centre is 52 + 16 = 68.
        if (n == "channelstatus") {
            p.setBrush(c);
            p.drawEllipse(QPointF(68, 68), 9, 9);
        }
    } else if (n == "channelmode") {
        for (int i = 0; i < 3; ++i) {
            const qreal x = 24 + i * 26;
            p.drawLine(QPointF(x, 12), QPointF(x, 88));
            p.setBrush(c);
            p.drawRect(QRectF(x - 8, i == 1 ? 56 : 26, 16, 12));
        }
    } else if (n == "deviceusermanager") {
        p.drawEllipse(QPointF(42, 32), 16, 16);
        QPainterPath body;
        body.moveTo(12, 88); body.cubicTo(14, 58, 70, 58, 72, 88);
        p.drawPath(body);
        p.drawEllipse(QPointF(78, 34), 10, 10);
    } else if (n == "default") {
        // The arc leaves 0 to 60 degrees open, and the arrowhead sits on its 60 degree end, near
        // (67, 21).
        p.drawArc(QRectF(16, 16, 68, 68), 60 * 16, 300 * 16);
        p.setBrush(c);
        p.drawPolygon(QPolygonF(QVector<QPointF>{{58, 6}, {76, 18}, {56, 30}}));
    } else {   // "morefunction"
        // Besides "morefunction", any name without a branch of its own ends here and gets three
        // dots without an error.
        p.setBrush(c);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(22 + i * 28, 50), 9, 9);
    }
    p.restore();
}

// The menu's own buttons; SystemConfig and RecordSettings share the home page's pictures.
const char* const kConfigButtons[] = {"Network",      "EncodeConfig",      "CameraParam",    "OutputMode",
                                      "PTZConfig",    "VersionInfo",       "VideoDetect",    "ExceptionHandling",
                                      "AlarmIn",      "AlarmOut",          "DiskManager",    "Pictures",
                                      "DigitalChannel", "ChannelMode",     "ChannelStatus",  "DeviceUserManager",
                                      "Default",      "MoreFunction"};

// Writes four pictures for each of the 18 names, 72 files per theme. The spelling in
// kConfigButtons becomes the file name, while configGlyph() ignores its case.
void configButtons(const QString& base, const Theme& t)
{
    struct State {
        const char* suffix;
        QColor back;
        QColor glyph;
    };
    const State states[] = {{"", QColor(0, 0, 0, 0), t.accent},
                            {"_normal", t.back, t.accent},
                            {"_press", t.backPress, t.accent.lighter(125)},
                            {"_dis", QColor(128, 128, 128, 90), QColor(150, 150, 150)}};
    for (const char* name : kConfigButtons)
        for (const State& s : states) {
            QImage img = canvas(100, 100);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            // Tests the first character of the suffix: a state with an empty suffix gets the
            // symbol alone, without fill or frame.
            if (*s.suffix) {
                p.setPen(pen(s.glyph.darker(140), 1.5));
                p.setBrush(s.back);
                p.drawRoundedRect(QRectF(1, 1, 98, 98), 10, 10);
            }
            configGlyph(p, QLatin1String(name), QRectF(22, 14, 56, 56), s.glyph);
            p.end();
            save(img, base + name + QLatin1String(s.suffix) + QStringLiteral(".png"));
        }
}

// Produces the complete picture set of one theme. The theme name selects the colours and also
// names the folder. save() is handed paths that start at "skin/", while the GIF writer gets the
// output folder in front, so setOutputFolder() must have been called before.
void skin(const QString& theme)
{
    const Theme t = themeOf(theme);
    const QString base = QStringLiteral("skin/") + theme + QLatin1Char('/');

    QImage icon = canvas(64, 64);
    {
        // The inner block ends the painter before the icon is saved.
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(t.back);
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
        lens(p, QPointF(32, 32), 20, t);
    }
    save(icon, base + "icons/norla.png");
    // A failure is only counted and the work goes on, so one bad file does not stop the rest;
    // main() turns the count into the exit status.
    if (!emapSkinPictures(outputFolder(), base, t.accent, t.back))
        countFailure();
    recordPlanIcons(base, t);
    logo(base + "logos/logo.png", 480, 280, t, true, 64);
    logo(base + "logos/logo_top_login.png", 400, 60, t, false, 30);
    logo(base + "logos/logo_top_main.png", 200, 50, t, false, 26);

    // Each kind is both the branch chosen in systemButton() and part of the file name. Only these
    // four window buttons carry the "sys_" prefix.
    for (const char* kind : {"min", "max", "normal", "cls"})
        systemButton(base + "buttons/sys_" + kind + ".png", QLatin1String(kind), t);
    for (const char* kind : {"update", "skin", "arrowdown"})
        systemButton(base + "buttons/" + kind + ".png", QLatin1String(kind), t);
    for (const char* name : kTabIcons) {
        QImage img = canvas(64, 64);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        glyph(p, QLatin1String(name), QRectF(4, 4, 56, 56), t.accent);
        p.end();
        save(img, base + "buttons/" + name + ".png");
    }
    for (const char* name : kHomeButtons)
        homeButton(base + "buttons/", QLatin1String(name), t);
    configButtons(base + "buttons/", t);
    widgetPictures(base, t);
    kitPictures(base, t);

    QList<GifFrame> loading;
    // The frame count and the steps argument are both 12, so the lead dot goes round exactly once
    // and the last frame leads back into the first. Change the two together.
    for (int i = 0; i < 12; ++i)
        loading.append({spinnerFrame(124, i, 12, t.accent), 80});
    // The image folder is created here once for both animations, since writeGif() is given a full
    // path into it; keep this ahead of the two calls.
    QDir().mkpath(outputFolder() + "/" + base + "image");
    if (!writeGif(outputFolder() + "/" + base + "image/loading_124_124.gif", loading))
        countFailure();
    QList<GifFrame> alarm;
    // Even frames are lit and odd ones are not, so the four frames make two blinks.
    for (int i = 0; i < 4; ++i)
        alarm.append({alarmFrame(45, i % 2 == 0, t.accent), 250});
    if (!writeGif(outputFolder() + "/" + base + "image/alarmtip.gif", alarm))
        countFailure();
}

// 16-bit mono PCM at 16 kHz.
void wav(const QString& path, const std::vector<int16_t>& samples)
{
    // The rate is written to the header only; the samples are not converted. tones() has the same
    // 16000 built into its sums, so both must change together or pitch and length will be wrong.
    const int rate = 16000;
    QByteArray b("RIFF");
    // Both helpers append the lowest byte first, as RIFF requires, whatever the byte order of the
    // machine: 16000, or 0x3E80, becomes 80 3E 00 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xFF)); };
    auto u16 = [&](uint16_t v) { b.push_back(char(v & 0xFF)); b.push_back(char(v >> 8)); };
    const uint32_t data = uint32_t(samples.size() * 2);
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36, plus the samples.
    u32(36 + data);
    b.append("WAVEfmt ");
    // In order: format chunk length, PCM, one channel, sample rate, bytes per second (32000),
    // bytes per sample frame and bits per sample. Going to stereo or another depth changes several
    // of these at once, and the data size too.
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    b.append("data");
    u32(data);
    for (int16_t s : samples)
        u16(uint16_t(s));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // If opening fails, the write is not tried; a write that stores fewer bytes than asked counts
    // as a failure as well.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(b) != b.size())
        countFailure();
}

// Tones: (frequency at start, frequency at end, milliseconds), gaps are 0 Hz.
std::vector<int16_t> tones(std::initializer_list<std::array<int, 3>> parts)
{
    std::vector<int16_t> out;
    // The phase runs on across the parts and is never reset, so the wave does not jump where one
    // tone follows another.
    double phase = 0;
    for (const auto& part : parts) {
        // 16 samples make one millisecond at 16 kHz, so 500 ms gives 8000 samples. A part of zero
        // length skips the loop, and the divisions by n are never reached.
        const int n = part[2] * 16;
        for (int i = 0; i < n; ++i) {
            // The frequency moves in a straight line from start to end: for 880 to 440 over 8000
            // samples it is 660 at sample 4000.
            const double f = part[0] + (part[1] - part[0]) * double(i) / n;
            // Adding up small phase steps keeps the wave smooth while f changes; computing the
            // sine from f times the elapsed time would bend the pitch of a sweep.
            phase += 2 * M_PI * f / 16000.0;
            // Each part fades in and out over 160 samples, or 10 ms, to avoid clicks at its edges.
            // A part shorter than 20 ms never reaches full volume.
            const double fade = std::min({1.0, i / 160.0, (n - i) / 160.0});
            // The peak of 12000 stays well inside the 16-bit range. A gap yields plain zeros,
            // which keeps its length without sound.
            out.push_back(f > 0 ? int16_t(12000 * fade * std::sin(phase)) : 0);
        }
    }
    return out;
}

// Writes the same four sounds for each language; the language only names the folder. The sounds
// differ in pattern as well as pitch: falling, wailing, short beeps and rising steps.
void sounds(const QString& language)
{
    const QString base = outputFolder() + "/sound/" + language + "/";
    // 500 + 150 + 500 ms is 18400 samples, or 36800 bytes of data after the 44 byte header.
    wav(base + "lost.wav", tones({{880, 440, 500}, {0, 0, 150}, {880, 440, 500}}));
    wav(base + "outAlarm.wav", tones({{700, 1200, 400}, {1200, 700, 400}, {700, 1200, 400}, {1200, 700, 400}}));
    wav(base + "motion.wav", tones({{1000, 1000, 150}, {0, 0, 100}, {1000, 1000, 150}, {0, 0, 100}, {1000, 1000, 150}}));
    wav(base + "cover.wav", tones({{500, 500, 300}, {0, 0, 100}, {650, 650, 300}, {0, 0, 100}, {800, 800, 300}}));
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QGuiApplication is constructed, because that is when Qt chooses its
    // platform plugin. The offscreen plugin lets the tool run on a build machine without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // At least the output folder and one more argument are needed. Exit status 2 marks wrong
    // usage, apart from the 1 returned when pictures or sounds failed.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: norla_resgen <output> <theme>... [--pane-images <folder>] [--sounds <language>...]\n");
        return 2;
    }
    // Must come before any drawing, since the calls below build their paths from outputFolder().
    setOutputFolder(args.first());
    // These pictures are made once per run and do not depend on a theme; the themed ones come from
    // emapSkinPictures() in skin().
    if (!emapPictures(outputFolder()))
        countFailure();
    bool soundMode = false;
    const QStringList rest = args.mid(1);
    for (int i = 0; i < rest.size(); ++i) {
        const QString& a = rest.at(i);
        if (a == QLatin1String("--sounds")) {
            // The switch is never turned back, so themes must stand before "--sounds". With "out
            // dark --sounds en de", dark is drawn as a skin while en and de become sound folders.
            soundMode = true;
            continue;
        }
        if (a == QLatin1String("--pane-images") && i + 1 < rest.size()) {
            // Advancing i here consumes the folder, so the loop does not take it for a theme or
            // language. The option leaves soundMode as it was and may stand among either.
            paneBarPictures(rest.at(++i));
            continue;
        }
        soundMode ? sounds(a) : skin(a);
    }
    // All arguments are worked through before this point, so a status of 1 means at least one
    // counted failure, not that the run stopped early.
    return failures() == 0 ? 0 : 1;
}
