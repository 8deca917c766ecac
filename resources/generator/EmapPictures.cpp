/*
 * Paints the map's fixed pictures and two themed icons with QPainter and writes them as PNG files.
 * emapPictures collects the name of each picture it writes and turns that list into a resource
 * file at the end, so a new picture has to go through its keep helper to be listed. Both entry
 * points carry on after a failed write and report it in their result; the failure counter behind
 * save is not touched here.
 */
#include "EmapPictures.h"

#include "Drawing.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

bool write(const QImage& img, const QString& path)
{
    // The result is not checked here, since a missing folder makes the save below fail.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return img.save(path, "PNG");
}

// A camera body with its lens, looking right.
void camera(QPainter& p, const QRectF& r, const QColor& body, const QColor& lens)
{
    // The shape is designed in a 16 x 16 box and stretched onto r. The pen scales along with it,
    // so in a 32 x 32 target the 0.8 outline becomes 1.6 wide.
    p.save();
    p.translate(r.topLeft());
    p.scale(r.width() / 16.0, r.height() / 16.0);
    p.setPen(QPen(QColor(20, 20, 20), 0.8));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1, 4, 10, 7), 1.5, 1.5);
    p.drawPolygon(QPolygonF({QPointF(11, 6), QPointF(15, 4), QPointF(15, 11), QPointF(11, 9)}));
    // The lens colour stays set for the foot drawn after it.
    p.setBrush(lens);
    p.drawEllipse(QPointF(6, 7.5), 2.2, 2.2);
    p.drawRect(QRectF(5, 11, 2, 4));
    p.restore();
}

// A folded map sheet.
void sheet(QPainter& p, const QRectF& r, const QColor& paper, const QColor& ink)
{
    p.save();
    p.translate(r.topLeft());
    p.scale(r.width() / 16.0, r.height() / 16.0);
    p.setPen(QPen(ink, 0.8));
    p.setBrush(paper);
    // The upper and lower edges zigzag with the same x steps, so the two fold lines at 5.5 and
    // 10.5 run from corner to corner.
    p.drawPolygon(QPolygonF({QPointF(1, 3), QPointF(5.5, 1.5), QPointF(10.5, 3), QPointF(15, 1.5), QPointF(15, 13),
                             QPointF(10.5, 14.5), QPointF(5.5, 13), QPointF(1, 14.5)}));
    p.drawLine(QPointF(5.5, 1.5), QPointF(5.5, 13));
    p.drawLine(QPointF(10.5, 3), QPointF(10.5, 14.5));
    p.setBrush(QColor(220, 50, 50));
    p.drawEllipse(QPointF(8, 7), 1.6, 1.6);
    p.restore();
}

// Draws a triangle around the middle of a square canvas. It points up at angle 0, and since y
// grows downwards a positive angle turns it clockwise: 90 points right.
void arrow(QPainter& p, int size, int angle, const QColor& c)
{
    p.save();
    p.translate(size / 2.0, size / 2.0);
    p.rotate(angle);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const double s = size / 16.0;
    p.drawPolygon(QPolygonF({QPointF(0, -5 * s), QPointF(5 * s, 3 * s), QPointF(-5 * s, 3 * s)}));
    p.restore();
}

} // namespace

bool emapPictures(const QString& out)
{
    const QString folder = out + QStringLiteral("/images/");
    bool ok = true;
    QStringList files;
    auto keep = [&](const QImage& img, const QString& name) {
        // The write stands before the && so that it still runs after an earlier failure; swapped
        // round, one failure would skip the remaining pictures.
        ok = write(img, folder + name) && ok;
        files.append(name);
    };
    const QColor blue(102, 136, 204);
    {
        QImage img = canvas(16, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        camera(p, QRectF(0, 0, 16, 16), QColor(235, 235, 235), QColor(40, 90, 170));
        // The painter is ended before the image is read for saving.
        p.end();
        keep(img, QStringLiteral("map_camera.png"));
    }
    {
        QImage img = canvas(16, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(60, 20, 20), 0.8));
        p.setBrush(QColor(230, 60, 40));
        p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 14), QPointF(1, 14)}));
        // The default square cap adds one unit at both ends, so the stroke covers y 4 to 11. The
        // same cap turns the point into a 2 x 2 dot from 11.5 to 13.5, which leaves a gap of half
        // a unit.
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(8, 5), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.5));
        p.end();
        keep(img, QStringLiteral("map_Alarm.png"));
    }
    {
        QImage img = canvas(16, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        sheet(p, QRectF(0, 0, 16, 16), QColor(250, 236, 180), QColor(90, 70, 30));
        p.end();
        keep(img, QStringLiteral("map.png"));
    }
    const struct {
        const char* name;
        int angle;
    } arrows[] = {{"up.png", 0}, {"right.png", 90}, {"down.png", 180}, {"left.png", 270}};
    for (const auto& a : arrows) {
        QImage img = canvas(16, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        arrow(p, 16, a.angle, blue);
        p.end();
        keep(img, QLatin1String(a.name));
    }
    for (const bool plus : {true, false}) {
        QImage img = canvas(16, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(blue, 2));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        if (plus)
            p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.end();
        keep(img, QLatin1String(plus ? "larger.png" : "smaller.png"));
    }
    {
        QImage img = canvas(8, 131);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(blue.darker(130), 1));
        p.setBrush(QColor(200, 210, 230));
        // Half-unit coordinates put the edges of a 1 wide pen on whole pixels: the bar covers x 2
        // to 6 and the full height 0 to 131.
        p.drawRoundedRect(QRectF(2.5, 0.5, 3, 130), 1.5, 1.5);
        p.end();
        keep(img, QStringLiteral("groove.png"));
    }
    {
        QImage img = canvas(19, 13);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(blue.darker(150), 1));
        p.setBrush(blue);
        // Inset by half the pen width, so the outline fills the 19 x 13 canvas without being cut.
        p.drawRoundedRect(QRectF(0.5, 0.5, 18, 12), 3, 3);
        p.end();
        keep(img, QStringLiteral("block.png"));
    }
    for (const bool open : {true, false}) {
        // The thumbnail's fold button: a corner arrow pointing out or in.
        QImage img = canvas(15, 15);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(QRect(0, 0, 15, 15), QColor(40, 48, 60, 200));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 236, 244));
        // The right angle of the triangle sits in the corner that the file name gives; the second
        // shape is the first turned by 180 degrees about the centre (7.5, 7.5).
        if (open)
            p.drawPolygon(QPolygonF({QPointF(2, 2), QPointF(11, 2), QPointF(2, 11)}));
        else
            p.drawPolygon(QPolygonF({QPointF(13, 13), QPointF(4, 13), QPointF(13, 4)}));
        p.end();
        keep(img, QLatin1String(open ? "topleft.png" : "bottomright.png"));
    }
    // The names are relative to the list, which lies in the same folder as the pictures. With the
    // prefix, map.png becomes ":/images/map.png".
    QByteArray qrc("<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/images\">\n");
    for (const QString& f : files)
        qrc += "<file>" + f.toLatin1() + "</file>\n";
    qrc += "</qresource>\n</RCC>\n";
    QFile list(folder + QStringLiteral("images.qrc"));
    // ok comes last, so the list is written even when a picture failed, and that earlier failure
    // still reaches the caller.
    ok = list.open(QIODevice::WriteOnly | QIODevice::Truncate) && list.write(qrc) == qrc.size() && ok;
    return ok;
}

// base is put directly in front of "icons/" and "buttons/", so it has to end with its own slash
// unless it is empty.
bool emapSkinPictures(const QString& out, const QString& base, const QColor& accent, const QColor& back)
{
    bool ok = true;
    const QString root = out + QLatin1Char('/') + base;
    {
        QImage img = canvas(16, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // lighter(180) multiplies the brightness by 1.8: a background whose strongest channel is
        // 64 gives paper at about 115, which stands out from it.
        sheet(p, QRectF(0, 0, 16, 16), back.lighter(180), accent);
        p.end();
        ok = write(img, root + QStringLiteral("icons/map.png")) && ok;
    }
    {
        QImage img = canvas(16, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Fixed red and white, so this button looks the same whatever accent and background are
        // passed.
        p.setBrush(QColor(200, 60, 50));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
        p.end();
        ok = write(img, root + QStringLiteral("buttons/tab_close.png")) && ok;
    }
    return ok;
}
