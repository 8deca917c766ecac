// The small pictures of the pages: device tree nodes, the live tools, the
// playback tool bar and record list, the account cards, and the live pane
// bar's buttons. Each is drawn into a 100 x 100 unit box scaled to its size.
#include "Drawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace {

using Draw = std::function<void(QPainter&, const QColor&)>;

// Prepares a painter with a round pen of 8 units in colour c and no brush, lets draw work in the
// 100 x 100 box, then saves. The pen scales with the box: 8 units are 1.6 pixels at a size of 20.
// The painter ends with the picture, so a draw function may leave its pen, brush or transform
// changed. draw runs before this returns, which lets callers capture locals by reference.
void picture(const QString& path, int w, int h, const QColor& c, const Draw& draw)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(w / 100.0, h / 100.0);
    p.setPen(pen(c, 8));
    p.setBrush(Qt::NoBrush);
    draw(p, c);
    p.end();
    save(img, path);
}

// Keeps just the alpha of c, so opaque colours all give the same grey.
QColor dimmed(const QColor& c)
{
    return QColor(150, 150, 150, c.alpha());
}

const QColor kGreen(70, 190, 90);
const QColor kRed(220, 60, 50);
const QColor kGrey(140, 140, 140);

// ---- device tree ----

void folder(QPainter& p, const QColor& c)
{
    // The outline comes from the pen that the caller set. The fill is the same colour at alpha 90,
    // so the tile behind shines through.
    QPainterPath path;
    path.moveTo(8, 26); path.lineTo(38, 26); path.lineTo(46, 34); path.lineTo(92, 34);
    path.lineTo(92, 82); path.lineTo(8, 82); path.closeSubpath();
    p.setBrush(QColor(c.red(), c.green(), c.blue(), 90));
    p.drawPath(path);
}

// The body takes the theme or grey colour c, while led carries the state on its own.
void recorder(QPainter& p, const QColor& c, const QColor& led)
{
    p.setBrush(QColor(c.red(), c.green(), c.blue(), 70));
    p.drawRoundedRect(QRectF(6, 30, 88, 42), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(led);
    p.drawEllipse(QPointF(76, 51), 8, 8);
    p.setBrush(c);
    p.drawRect(QRectF(18, 47, 34, 8));
}

void camera(QPainter& p, const QColor& c, qreal scale = 1.0)
{
    p.save();
    // Moving the centre to the origin and back scales about (50, 50), so a smaller camera stays
    // centred. At 0.8 the left edge moves from 8 to 16.4, and the pen thins from 8 to 6.4 units.
    p.translate(50, 50);
    p.scale(scale, scale);
    p.translate(-50, -50);
    p.setBrush(QColor(c.red(), c.green(), c.blue(), 80));
    p.drawRoundedRect(QRectF(8, 30, 58, 40), 6, 6);
    QPolygonF lens;
    lens << QPointF(66, 42) << QPointF(92, 28) << QPointF(92, 72) << QPointF(66, 58);
    p.drawPolygon(lens);
    // Brings back scale, pen and brush, so a badge or strike drawn afterwards has its full size.
    p.restore();
}

// Call it after the camera, as it paints over the lower right corner. The dark translucent rim
// separates the dot from the body beneath.
void badge(QPainter& p, const QColor& c)
{
    p.setPen(pen(QColor(20, 20, 20, 160), 3));
    p.setBrush(c);
    p.drawEllipse(QPointF(78, 78), 16, 16);
}

// Takes the corner that badge uses and is larger, so a picture carries one or the other.
void playMark(QPainter& p)
{
    p.setPen(pen(QColor(20, 20, 20, 160), 3));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(76, 76), 20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF() << QPointF(70, 66) << QPointF(86, 76) << QPointF(70, 86));
}

void viewGrid(QPainter& p, const QColor&)
{
    // Steps of 40 and 38 against panes of 34 x 32 leave gaps of 6 units, which the 8 unit pen
    // closes into shared borders.
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 2; ++col)
            p.drawRect(QRectF(12 + col * 40, 14 + r * 38, 34, 32));
}

void cloud(QPainter& p, const QColor& c)
{
    QPainterPath path;
    path.moveTo(24, 76);
    path.cubicTo(4, 76, 4, 48, 24, 48);
    path.cubicTo(26, 24, 60, 20, 66, 42);
    path.cubicTo(92, 38, 98, 76, 74, 76);
    // Closing the path draws the flat base from (74, 76) back to (24, 76).
    path.closeSubpath();
    p.setBrush(QColor(c.red(), c.green(), c.blue(), 80));
    p.drawPath(path);
}

// ---- arrows and small actions ----

void arrow(QPainter& p, const QColor& c, int degrees)
{
    // The transform is left in place, so nothing can follow in the same picture without being
    // turned as well. The triangle points up at 0 degrees and turns clockwise.
    p.translate(50, 50);
    p.rotate(degrees);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF() << QPointF(-30, 16) << QPointF(30, 16) << QPointF(0, -20));
}

// Uses the pen as picture set it and needs no colour of its own.
void plusMinus(QPainter& p, bool plus)
{
    p.drawLine(QPointF(24, 50), QPointF(76, 50));
    if (plus)
        p.drawLine(QPointF(50, 24), QPointF(50, 76));
}

void magnifier(QPainter& p, bool plus)
{
    p.drawEllipse(QRectF(12, 12, 56, 56));
    p.drawLine(QPointF(62, 62), QPointF(90, 90));
    // The colour is read back from the current pen, because the function gets just the flag. The
    // sign is a little thinner than the glass so that it stays clear inside the ring.
    p.setPen(pen(p.pen().color(), 7));
    p.drawLine(QPointF(28, 40), QPointF(52, 40));
    if (plus)
        p.drawLine(QPointF(40, 28), QPointF(40, 52));
}

void iris(QPainter& p, bool open)
{
    p.drawEllipse(QRectF(10, 10, 80, 80));
    // The pen still strokes the disc and adds 4 units, so the visible radius is 32 when open and
    // 16 when closed.
    const qreal r = open ? 28 : 12;
    p.setBrush(p.pen().color());
    p.drawEllipse(QPointF(50, 50), r, r);
}

void focus(QPainter& p, bool near)
{
    // Corners of a frame with a dot: far focus has a smaller dot.
    for (int i = 0; i < 4; ++i) {
        // One corner is drawn four times in steps of 90 degrees. The restore keeps the turns from
        // adding up and leaves the dot unrotated.
        p.save();
        p.translate(50, 50);
        p.rotate(90 * i);
        p.drawPolyline(QPolygonF() << QPointF(-38, -18) << QPointF(-38, -38) << QPointF(-18, -38));
        p.restore();
    }
    p.setBrush(p.pen().color());
    const qreal r = near ? 16 : 7;
    p.drawEllipse(QPointF(50, 50), r, r);
}

void trash(QPainter& p, const QColor&)
{
    p.drawLine(QPointF(16, 24), QPointF(84, 24));
    p.drawLine(QPointF(40, 14), QPointF(60, 14));
    // The body narrows from 52 units at the top to 40 at the bottom, below the separate lid and
    // handle lines.
    p.drawPolygon(QPolygonF() << QPointF(24, 30) << QPointF(76, 30) << QPointF(70, 90) << QPointF(30, 90));
    p.drawLine(QPointF(43, 42), QPointF(43, 78));
    p.drawLine(QPointF(57, 42), QPointF(57, 78));
}

// The colour parameter is unused because the pen already carries it; it is there so that the
// function fits Draw and can be passed without a lambda. The other functions with an unnamed
// colour work the same way.
void downloadArrow(QPainter& p, const QColor&)
{
    p.drawLine(QPointF(50, 10), QPointF(50, 62));
    // The head ends at 64, just past the shaft, so the round joins merge into one tip above the
    // tray.
    p.drawPolyline(QPolygonF() << QPointF(28, 42) << QPointF(50, 64) << QPointF(72, 42));
    p.drawPolyline(QPolygonF() << QPointF(14, 66) << QPointF(14, 88) << QPointF(86, 88) << QPointF(86, 66));
}

void pencil(QPainter& p, const QColor& c)
{
    QPolygonF body;
    body << QPointF(66, 12) << QPointF(88, 34) << QPointF(36, 86) << QPointF(12, 88) << QPointF(14, 64);
    p.setBrush(QColor(c.red(), c.green(), c.blue(), 70));
    p.drawPolygon(body);
    // Runs parallel to the blunt end, 10 units further down the shaft in x and y, and marks off
    // the end piece.
    p.drawLine(QPointF(56, 22), QPointF(78, 44));
}

void flag(QPainter& p, const QColor& c)
{
    p.drawLine(QPointF(22, 10), QPointF(22, 92));
    QPainterPath cloth;
    cloth.moveTo(22, 14);
    cloth.cubicTo(44, 4, 58, 26, 84, 16);
    cloth.lineTo(84, 52);
    // The lower edge is the upper wave moved down by 36 units and drawn backwards, so the cloth
    // keeps an even height.
    cloth.cubicTo(58, 62, 44, 40, 22, 50);
    cloth.closeSubpath();
    p.setBrush(c);
    p.drawPath(cloth);
}

// A ring filled clockwise: step 1 to 16 of a download by time.
void progressRing(QPainter& p, const QColor& c, int step)
{
    // The full ring is drawn first in grey; the coloured arc lies over it and is 2 units wider, so
    // no grey edge shows beside the finished part.
    p.setPen(pen(dimmed(c), 10));
    p.drawEllipse(QRectF(14, 14, 72, 72));
    p.setPen(pen(c, 12));
    // Qt counts sixteenths of a degree, with 0 at three o'clock and positive angles anticlockwise.
    // 90 * 16 starts at the top and the minus sign turns clockwise: step 4 gives -1440, a quarter,
    // and step 16 gives -5760, the full ring.
    p.drawArc(QRectF(14, 14, 72, 72), 90 * 16, -int(360.0 * 16 * step / 16));
}

void addressCard(QPainter& p, const QColor&)
{
    p.drawRoundedRect(QRectF(8, 22, 84, 56), 8, 8);
    // Drawing text needs a running QGuiApplication. If this family is not installed, Qt takes a
    // substitute and the letters may look different.
    QFont f(QStringLiteral("DejaVu Sans"));
    // Measured in box units, so on a 20 pixel picture the letters are about 6 pixels high.
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(8, 22, 84, 56), Qt::AlignCenter, QStringLiteral("IP"));
}

void person(QPainter& p, const QColor& c, bool admin)
{
    p.setBrush(QColor(c.red(), c.green(), c.blue(), 90));
    p.drawEllipse(QPointF(50, 32), 18, 18);
    QPainterPath body;
    body.moveTo(16, 92);
    // Both control points lie at y 58, so the curve rises into round shoulders and the closing
    // line forms the base.
    body.cubicTo(16, 58, 84, 58, 84, 92);
    body.closeSubpath();
    p.drawPath(body);
    if (admin) {
        // A star on the shoulder marks the administrator.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 190, 40));
        QPolygonF star;
        // Ten points 36 degrees apart alternate between radius 16 and 7, which gives five tips.
        // Starting at -90 degrees puts the first tip at the top.
        for (int i = 0; i < 10; ++i) {
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            const qreal r = (i % 2) ? 7 : 16;
            star << QPointF(78 + r * std::cos(a), 22 + r * std::sin(a));
        }
        p.drawPolygon(star);
    }
}

void tick(QPainter& p, const QColor&)
{
    // Replaces the caller's pen, so the tick is green in either theme.
    p.setPen(pen(kGreen, 12));
    p.drawPolyline(QPolygonF() << QPointF(16, 52) << QPointF(40, 76) << QPointF(86, 24));
}

void gear(QPainter& p, const QColor&)
{
    const int teeth = 8;
    QPainterPath path;
    // Sixteen points, 22.5 degrees apart, alternate between radius 40 and 30 and form eight
    // pointed teeth.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a = i * M_PI / teeth;
        const qreal rad = (i % 2) ? 30 : 40;
        const QPointF pt(50 + rad * std::cos(a), 50 + rad * std::sin(a));
        // The first point has to open the path; the later ones continue it.
        i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    p.drawPath(path);
    p.drawEllipse(QPointF(50, 50), 12, 12);
}

void jump(QPainter& p, const QColor& c)
{
    p.drawEllipse(QRectF(10, 10, 80, 80));
    p.setBrush(c);
    p.drawEllipse(QPointF(50, 50), 10, 10);
    // The four marks cross the ring, which lies 40 units from the centre, and stop well short of
    // the dot, so the picture reads as a target.
    p.drawLine(QPointF(50, 4), QPointF(50, 22));
    p.drawLine(QPointF(50, 78), QPointF(50, 96));
    p.drawLine(QPointF(4, 50), QPointF(22, 50));
    p.drawLine(QPointF(78, 50), QPointF(96, 50));
}

void playTriangle(QPainter& p, const QColor& c)
{
    // Without a pen the shape keeps its exact edges; with the 8 unit pen it would grow by 4 units
    // on each side.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF() << QPointF(30, 20) << QPointF(80, 50) << QPointF(30, 80));
}

void pauseBars(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(28, 22, 15, 56));
    p.drawRect(QRectF(57, 22, 15, 56));
}

void stopSquare(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(26, 26, 48, 48), 4, 4);
}

void doubleTriangle(QPainter& p, const QColor& c, bool forward)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Mirrors the picture by turning x into 100 - x: the base at 14 moves to 86 and the tips point
    // left. The same two triangles thus serve both directions.
    if (!forward) {
        p.translate(100, 0);
        p.scale(-1, 1);
    }
    p.drawPolygon(QPolygonF() << QPointF(14, 24) << QPointF(50, 50) << QPointF(14, 76));
    p.drawPolygon(QPolygonF() << QPointF(50, 24) << QPointF(86, 50) << QPointF(50, 76));
}

void openFolder(QPainter& p, const QColor& c)
{
    // folder leaves a translucent brush set, which does not matter here because lines and
    // polylines are not filled.
    folder(p, c);
    p.drawLine(QPointF(50, 46), QPointF(50, 72));
    p.drawPolyline(QPolygonF() << QPointF(38, 58) << QPointF(50, 46) << QPointF(62, 58));
}

// A grid of n panes as the split buttons show it.
void splitGrid(QPainter& p, const QColor& c, int n)
{
    p.setPen(pen(c, 5));
    p.drawRect(QRectF(8, 8, 84, 84));
    // These counts are not square numbers. For 6 the side is 3 and a cell 28 units: the large pane
    // takes 2 x 2 cells, three small ones stand on the right and two more lie below it. For 8 the
    // side is 4, with four on the right and three below.
    if (n == 6 || n == 8) {
        // One large pane in the corner, the rest along two sides.
        const int side = n == 6 ? 3 : 4;
        const qreal cell = 84.0 / side;
        p.drawLine(QPointF(8 + cell * (side - 1), 8), QPointF(8 + cell * (side - 1), 92));
        p.drawLine(QPointF(8, 8 + cell * (side - 1)), QPointF(92, 8 + cell * (side - 1)));
        // The short lines divide just the right column and the bottom row, so the large pane stays
        // free of lines.
        for (int i = 1; i < side - 1; ++i) {
            p.drawLine(QPointF(8 + cell * (side - 1), 8 + cell * i), QPointF(92, 8 + cell * i));
            p.drawLine(QPointF(8 + cell * i, 8 + cell * (side - 1)), QPointF(8 + cell * i, 92));
        }
        return;
    }
    // Expects a square number. Rounding keeps a slightly inexact root from losing a row; 1 gives
    // side 1, so the loop does not run and just the frame remains.
    const int side = int(std::lround(std::sqrt(double(n))));
    for (int i = 1; i < side; ++i) {
        // Spreads the 84 units of the frame evenly: with 16 panes the lines lie at 29, 50 and 71.
        const qreal at = 8 + 84.0 * i / side;
        p.drawLine(QPointF(at, 8), QPointF(at, 92));
        p.drawLine(QPointF(8, at), QPointF(92, at));
    }
}

void maximise(QPainter& p, const QColor&)
{
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(50, 50);
        p.rotate(90 * i);
        // Shaft and head of the arrow towards the upper left corner; the rotation brings it to the
        // other three.
        p.drawLine(QPointF(-14, -14), QPointF(-38, -38));
        p.drawPolyline(QPolygonF() << QPointF(-38, -18) << QPointF(-38, -38) << QPointF(-18, -38));
        p.restore();
    }
}

void floppy(QPainter& p, const QColor& c)
{
    p.drawPolygon(QPolygonF() << QPointF(12, 12) << QPointF(76, 12) << QPointF(88, 24) << QPointF(88, 88)
                              << QPointF(12, 88));
    p.drawRect(QRectF(28, 12, 40, 24));
    // Set after the case and the shutter, so those stay hollow and just the label is tinted.
    p.setBrush(QColor(c.red(), c.green(), c.blue(), 90));
    p.drawRect(QRectF(26, 54, 48, 34));
}

void tour(QPainter& p, const QColor& c, bool running)
{
    // Starts at 30 degrees and runs 300 degrees anticlockwise, which leaves a gap of 60 degrees at
    // the right. The arrowhead sits at the starting end of the arc.
    p.drawArc(QRectF(12, 12, 76, 76), 30 * 16, 300 * 16);
    p.setBrush(c);
    p.drawPolygon(QPolygonF() << QPointF(78, 12) << QPointF(90, 38) << QPointF(64, 34));
    // The symbol in the middle is filled without an outline: a square while the tour runs, a play
    // triangle while it does not.
    p.setPen(Qt::NoPen);
    if (running) {
        p.drawRect(QRectF(36, 36, 28, 28));
    } else {
        p.drawPolygon(QPolygonF() << QPointF(40, 34) << QPointF(66, 50) << QPointF(40, 66));
    }
}

// The idle pane's background: a dim camera in the middle.
void paneBackground(const QString& path, const Theme& t)
{
    QImage img = canvas(200, 150);
    // Replaces the transparent fill of canvas, so this picture is opaque.
    img.fill(QColor(24, 26, 30));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // At 0.8 the 100 unit box covers 80 pixels, so offsets of 60 and 35 centre it in 200 x 150.
    p.translate(60, 35);
    p.scale(0.8, 0.8);
    // The low alpha dims the outline; camera takes just the red, green and blue of c for its fill
    // and sets its own alpha.
    const QColor c(t.accent.red(), t.accent.green(), t.accent.blue(), 70);
    p.setPen(pen(c, 6));
    camera(p, c);
    p.end();
    save(img, path);
}

// ---- the fisheye panel's shapes: each its own outline ----
void fisheyeShape(QPainter& p, const QColor& c, const QString& shape)
{
    // Slightly thinner than the pen of picture, since some shapes put several lines close
    // together. The tests below compare whole names, so a name that matches none of them is drawn
    // as a grid.
    p.setPen(pen(c, 7));
    if (shape == "Ceiling") {
        p.drawLine(QPointF(10, 20), QPointF(90, 20));
        // From nine o'clock anticlockwise through six: the lower half, a dome hanging below the
        // ceiling line.
        p.drawArc(QRectF(20, 0, 60, 70), 180 * 16, 180 * 16);
    } else if (shape == "Wall") {
        p.drawLine(QPointF(20, 10), QPointF(20, 90));
        // From six o'clock anticlockwise through three: the right half, bulging away from the wall
        // line at the left.
        p.drawArc(QRectF(-10, 20, 70, 60), 270 * 16, 180 * 16);
    } else if (shape == "Ball" || shape == "Ball_Hat" || shape == "Ball_Bowl") {
        p.drawEllipse(QRectF(16, 16, 68, 68));
        // The line crosses the upper part of the ball for the hat and the lower part for the bowl;
        // the plain ball gets neither.
        if (shape == "Ball_Hat")
            p.drawLine(QPointF(10, 34), QPointF(90, 34));
        if (shape == "Ball_Bowl")
            p.drawLine(QPointF(10, 66), QPointF(90, 66));
    } else if (shape == "Cylinder" || shape == "Cylinders") {
        p.drawEllipse(QRectF(20, 12, 60, 18));
        p.drawLine(QPointF(20, 21), QPointF(20, 80));
        p.drawLine(QPointF(80, 21), QPointF(80, 80));
        // Just the front half of the bottom edge is drawn, as the rear would be hidden behind the
        // body.
        p.drawArc(QRectF(20, 71, 60, 18), 180 * 16, 180 * 16);
        if (shape == "Cylinders")
            p.drawLine(QPointF(50, 30), QPointF(50, 88));
    } else if (shape.startsWith(QLatin1String("Rectangle"))) {
        p.drawRect(QRectF(10, 24, 80, 52));
        if (shape == "Rectangle_2R")
            p.drawLine(QPointF(10, 50), QPointF(90, 50));
    } else if (shape == "Tool") {
        p.drawEllipse(QRectF(14, 14, 72, 72));
        p.drawEllipse(QRectF(36, 36, 28, 28));
    } else {
        // The grids: a large pane and n small ones.
        p.drawRect(QRectF(10, 10, 80, 80));
        // The digit before the last letter counts the small panes: "Grid_4R" gives 4, "Grid_1O_5R"
        // gives 5. The name needs at least two characters; a non-digit yields -1 and leaves the
        // frame undivided.
        const int small = shape.at(shape.size() - 2).digitValue();
        const bool large = shape.contains(QLatin1String("1O")) || shape.contains(QLatin1String("1L"));
        // With a large pane the small ones share the strip from 60 to 90; without one the columns
        // use the full height.
        const qreal top = large ? 60 : 10;
        if (large)
            p.drawLine(QPointF(10, 60), QPointF(90, 60));
        // Draws the borders between panes, one fewer than there are panes: 4 panes give lines at x
        // 30, 50 and 70. With a count below 2 the loop does not run, so the division by small
        // cannot meet zero.
        for (int i = 1; i < std::max(1, small); ++i) {
            const qreal x = 10 + 80.0 * i / small;
            p.drawLine(QPointF(x, top), QPointF(x, 90));
        }
    }
}

} // namespace

// Paints one skin's set of pictures. base goes directly in front of the subfolder names, so it
// needs its trailing slash, and save resolves the result against the output folder. In general the
// accent marks connected or active things and the text colour plain tools, while grey stands for
// disconnected ones.
void widgetPictures(const QString& base, const Theme& t)
{
    const QColor c = t.accent;
    const QColor on = kGreen;
    const QColor off = kGrey;
    const QString icons = base + QStringLiteral("icons/");
    const QString buttons = base + QStringLiteral("buttons/");

    // Device tree nodes.
    picture(icons + "Group.png", 32, 32, c, [](QPainter& p, const QColor& k) { folder(p, k); });
    // Connected and disconnected recorders differ twice, in the body colour and in the lamp, so
    // the state does not rest on red and green alone.
    picture(icons + "DVR_Connected.png", 32, 32, c, [&](QPainter& p, const QColor& k) { recorder(p, k, on); });
    picture(icons + "DVR_Disconnected.png", 32, 32, off, [&](QPainter& p, const QColor& k) { recorder(p, k, kRed); });
    picture(icons + "IPC_Connected.png", 32, 32, c, [&](QPainter& p, const QColor& k) { camera(p, k); badge(p, on); });
    picture(icons + "IPC_Disconnected.png", 32, 32, off,
            [&](QPainter& p, const QColor& k) { camera(p, k); badge(p, kRed); });
    // The play mark takes the place of the green badge, as both use the same corner.
    picture(icons + "IPC_RealPlayed.png", 32, 32, c, [](QPainter& p, const QColor& k) { camera(p, k); playMark(p); });
    // Channels are drawn as the same camera at 80 percent, which sets them apart from whole
    // devices in the tree.
    picture(icons + "Channel_Connected.png", 32, 32, c, [](QPainter& p, const QColor& k) { camera(p, k, 0.8); });
    picture(icons + "Channel_Disconnected.png", 32, 32, off, [](QPainter& p, const QColor& k) { camera(p, k, 0.8); });
    picture(icons + "Channel_NoSource.png", 32, 32, off, [](QPainter& p, const QColor& k) {
        // camera restores the painter, so the red strike crosses the picture from corner to corner
        // at full scale.
        camera(p, k, 0.8);
        p.setPen(pen(kRed, 8));
        p.drawLine(QPointF(14, 86), QPointF(86, 14));
    });
    // A function whose parameters match Draw is passed directly; those with extra arguments need a
    // lambda.
    picture(icons + "View.png", 32, 32, c, viewGrid);
    picture(icons + "cloud.png", 32, 32, c, cloud);

    // Panel arrows (tool boxes that fold).
    const struct { const char* name; int degrees; } arrows[] = {
        {"PanelUpArrow.png", 0}, {"PanelRightArrow.png", 90}, {"PanelDownArrow.png", 180}, {"PanelLeftArrow.png", 270}};
    for (const auto& a : arrows)
        picture(icons + a.name, 16, 16, t.text, [&](QPainter& p, const QColor& k) { arrow(p, k, a.degrees); });

    // Lens buttons of the PTZ panel.
    picture(icons + "image_narrow.png", 16, 16, t.text, [](QPainter& p, const QColor&) { magnifier(p, false); });
    picture(icons + "image_enlarg.png", 16, 16, t.text, [](QPainter& p, const QColor&) { magnifier(p, true); });
    picture(icons + "iris_narrow.png", 16, 16, t.text, [](QPainter& p, const QColor&) { iris(p, false); });
    picture(icons + "iris_enlarg.png", 16, 16, t.text, [](QPainter& p, const QColor&) { iris(p, true); });
    // The narrow face gets the small dot and the enlarging face the large one, in line with the
    // iris buttons above.
    picture(icons + "focus_narrow.png", 16, 16, t.text, [](QPainter& p, const QColor&) { focus(p, false); });
    picture(icons + "focus_enlarg.png", 16, 16, t.text, [](QPainter& p, const QColor&) { focus(p, true); });

    // Row buttons of the lists.
    picture(icons + "delete.png", 20, 20, t.text, trash);
    picture(icons + "download.png", 20, 20, c, downloadArrow);
    // The plain name shows the arrow; the numbered names below show the ring.
    picture(icons + "TimeDownload.png", 20, 20, c, downloadArrow);
    picture(icons + "edit.png", 20, 20, t.text, pencil);
    picture(icons + "flag.png", 20, 20, on, flag);
    picture(icons + "modifyip.png", 20, 20, t.text, addressCard);
    // Counts from 1, so there is no picture numbered 0. The number goes into the file name and
    // into the ring: 8 gives a half-filled TimeDownload8.png.
    for (int step = 1; step <= 16; ++step)
        picture(icons + QStringLiteral("TimeDownload%1.png").arg(step), 20, 20, c,
                [step](QPainter& p, const QColor& k) { progressRing(p, k, step); });
    paneBackground(icons + "wnd_backgroud.png", t);

    // Account cards.
    picture(buttons + "user_admin.png", 48, 48, c, [](QPainter& p, const QColor& k) { person(p, k, true); });
    picture(buttons + "user_operator.png", 48, 48, c, [](QPainter& p, const QColor& k) { person(p, k, false); });
    // The colour passed here has no effect, because tick sets its own green pen.
    picture(buttons + "checked.png", 20, 20, c, tick);

    // Live tools.
    picture(buttons + "ptz_start.png", 20, 20, t.text, playTriangle);
    picture(buttons + "ptz_stop.png", 20, 20, t.text, stopSquare);
    picture(buttons + "preset_jump.png", 20, 20, t.text, jump);
    picture(buttons + "plus.png", 20, 20, t.text, [](QPainter& p, const QColor&) { plusMinus(p, true); });
    picture(buttons + "reduce.png", 20, 20, t.text, [](QPainter& p, const QColor&) { plusMinus(p, false); });
    picture(buttons + "config.png", 20, 20, t.text, gear);
    // The counts must be ones that splitGrid can draw: 6, 8 or a square number. On 30 x 26 pixels
    // the box is stretched, so the panes come out wider than high.
    for (int n : {1, 4, 6, 8, 9, 16, 25, 36, 64})
        picture(buttons + QStringLiteral("split%1.png").arg(n), 30, 26, t.text,
                [n](QPainter& p, const QColor& k) { splitGrid(p, k, n); });
    picture(buttons + "MaximazeWindow.png", 30, 30, t.text, maximise);
    picture(buttons + "SaveView.png", 30, 30, t.text, floppy);
    picture(buttons + "StartTour.png", 30, 30, t.text, [](QPainter& p, const QColor& k) { tour(p, k, false); });
    // Red in both themes, and with the square in the middle, so a running tour stands out from the
    // start button.
    picture(buttons + "StopTour.png", 30, 30, kRed, [](QPainter& p, const QColor& k) { tour(p, k, true); });

    // Playback tool bar: normal and disabled faces.
    picture(buttons + "OpenFile.png", 48, 48, c, openFolder);
    picture(buttons + "PlayNormal.png", 48, 48, c, playTriangle);
    picture(buttons + "PauseNormal.png", 48, 48, c, pauseBars);
    picture(buttons + "StopNormal.png", 48, 48, c, stopSquare);
    // The disabled face reuses the same drawing in grey, so both faces line up exactly when they
    // are swapped.
    picture(buttons + "StopDisabled.png", 48, 48, dimmed(c), stopSquare);
    picture(buttons + "FastNormal.png", 48, 48, c, [](QPainter& p, const QColor& k) { doubleTriangle(p, k, true); });
    picture(buttons + "FastDisabled.png", 48, 48, dimmed(c),
            [](QPainter& p, const QColor& k) { doubleTriangle(p, k, true); });
    picture(buttons + "SlowNormal.png", 48, 48, c, [](QPainter& p, const QColor& k) { doubleTriangle(p, k, false); });
    picture(buttons + "SlowDisabled.png", 48, 48, dimmed(c),
            [](QPainter& p, const QColor& k) { doubleTriangle(p, k, false); });

    // Fisheye panel: every shape in a normal and a selected face.
    for (const char* shape : {"Ceiling", "Wall", "Ball", "Ball_Hat", "Ball_Bowl", "Cylinder", "Cylinders", "Rectangle",
                              "Rectangle_2R", "Grid_4R", "Grid_1O_5R", "Grid_1L_2R", "Grid_3R"}) {
        // fisheyeShape reads the shape from this same name, so renaming an entry changes the
        // drawing as well as the file. A new grid has to end in a digit and a letter.
        const QString name = QString::fromLatin1(shape);
        picture(icons + "Orbisk/VR_" + name + "_Normal.png", 20, 20, t.text,
                [name](QPainter& p, const QColor& k) { fisheyeShape(p, k, name); });
        picture(icons + "Orbisk/VR_" + name + "_Select.png", 20, 20, c,
                [name](QPainter& p, const QColor& k) { fisheyeShape(p, k, name); });
    }
    // A fixed light grey instead of the text colour, so the normal face does not follow the theme.
    picture(icons + "Orbisk/VR_Tool_Normal.png", 20, 20, QColor(230, 230, 230),
            [](QPainter& p, const QColor& k) { fisheyeShape(p, k, QStringLiteral("Tool")); });
    picture(icons + "Orbisk/VR_Tool_Select.png", 20, 20, c,
            [](QPainter& p, const QColor& k) { fisheyeShape(p, k, QStringLiteral("Tool")); });
}

// Takes no theme, so one set serves both skins. Unlike base in widgetPictures, folder comes
// without a trailing slash; an absolute folder is used as it is, since save adds the output folder
// just to relative paths.
void paneBarPictures(const QString& folder)
{
    // The bar lies over video: light glyphs, the "on" face in the accent.
    const QColor light(235, 235, 235);
    // The lit face keeps the shape of the plain one and changes just the colour, or for the
    // speaker also the sound waves.
    const QColor lit(90, 200, 255);
    const QString f = folder + QLatin1Char('/');
    // Builds a draw function around a colour, held by value so that it outlives this call. The
    // ring takes the pen of picture and the dot takes k, so both callers pass the same colour
    // twice.
    auto recordDot = [](const QColor& k) {
        return [k](QPainter& p, const QColor&) {
            p.drawEllipse(QRectF(14, 14, 72, 72));
            p.setPen(Qt::NoPen);
            p.setBrush(k);
            p.drawEllipse(QPointF(50, 50), 22, 22);
        };
    };
    picture(f + "unrecord.png", 20, 20, light, recordDot(light));
    picture(f + "record.png", 20, 20, kRed, recordDot(kRed));
    auto snapshot = [](QPainter& p, const QColor& k) {
        p.drawRoundedRect(QRectF(8, 26, 84, 60), 8, 8);
        p.drawRect(QRectF(34, 14, 32, 12));
        // Set after the case and the viewfinder, so just the lens is filled.
        p.setBrush(k);
        p.drawEllipse(QPointF(50, 56), 14, 14);
    };
    picture(f + "snapshot.png", 20, 20, light, snapshot);
    picture(f + "snapshot2.png", 20, 20, lit, snapshot);
    // Returns the draw function for one of two faces: the same loudspeaker with sound waves or
    // with a cross.
    auto speaker = [](bool sound) {
        return [sound](QPainter& p, const QColor& k) {
            p.setBrush(k);
            p.drawPolygon(QPolygonF() << QPointF(10, 38) << QPointF(30, 38) << QPointF(54, 16) << QPointF(54, 84)
                                      << QPointF(30, 62) << QPointF(10, 62));
            p.setBrush(Qt::NoBrush);
            if (sound) {
                // From -60 over 120 degrees the arcs open evenly about three o'clock. Both ovals
                // are centred on y 50, the height of the loudspeaker's middle, so the waves stay
                // level with it.
                p.drawArc(QRectF(50, 30, 24, 40), -60 * 16, 120 * 16);
                p.drawArc(QRectF(50, 16, 40, 68), -60 * 16, 120 * 16);
            } else {
                p.drawLine(QPointF(66, 36), QPointF(90, 64));
                p.drawLine(QPointF(90, 36), QPointF(66, 64));
            }
        };
    };
    picture(f + "unaudio.png", 20, 20, light, speaker(false));
    picture(f + "audio.png", 20, 20, lit, speaker(true));
    auto ptz = [](QPainter& p, const QColor& k) {
        for (int i = 0; i < 4; ++i) {
            // Save and restore keep pen and brush changes inside the loop, so the circle after it
            // is again an outline without a fill.
            p.save();
            p.translate(50, 50);
            p.rotate(90 * i);
            p.setPen(Qt::NoPen);
            p.setBrush(k);
            p.drawPolygon(QPolygonF() << QPointF(-14, -26) << QPointF(14, -26) << QPointF(0, -44));
            p.restore();
        }
        p.drawEllipse(QPointF(50, 50), 12, 12);
    };
    picture(f + "ptz.png", 20, 20, light, ptz);
    picture(f + "ptz2.png", 20, 20, lit, ptz);
    auto colour = [](QPainter& p, const QColor& k) {
        p.drawEllipse(QRectF(10, 10, 80, 80));
        QPainterPath half;
        // Begins where the arc begins, at the top of the circle, so no extra line joins them. The
        // arc runs anticlockwise over 180 degrees and the closing line is the diameter: the left
        // half is filled.
        half.moveTo(50, 10);
        half.arcTo(QRectF(10, 10, 80, 80), 90, 180);
        half.closeSubpath();
        p.setBrush(k);
        p.drawPath(half);
    };
    picture(f + "color.png", 20, 20, light, colour);
    picture(f + "color2.png", 20, 20, lit, colour);
    picture(f + "close.png", 20, 20, light, [](QPainter& p, const QColor&) {
        p.drawLine(QPointF(22, 22), QPointF(78, 78));
        p.drawLine(QPointF(78, 22), QPointF(22, 78));
    });
}
