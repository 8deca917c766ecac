/*
 * Paints the tray program's icons in code, so no image files are needed. Each call draws on a
 * fresh transparent 32 by 32 pixmap and returns a new icon. A pixmap needs the application object,
 * so call these only once it exists.
 */
#include "TrayIcons.h"

#include <QPainter>
#include <QPixmap>

namespace TrayIcons {

namespace {

QPixmap canvas()
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    return p;
}

} // namespace

QIcon program()
{
    QPixmap pix = canvas();
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(240, 240, 240));
    p.drawRoundedRect(QRectF(3, 5, 26, 24), 3, 3);
    // Drawn after the page, or the page's fill would hide it.
    p.fillRect(QRectF(4, 6, 24, 6), QColor(70, 110, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 30, 30));
    p.drawEllipse(QPointF(16, 20), 6, 6);
    return QIcon(pix);
}

QIcon home()
{
    QPixmap pix = canvas();
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(50, 50, 50), 2));
    p.setBrush(QColor(200, 200, 200));
    const QPointF roof[3] = {QPointF(4, 16), QPointF(16, 5), QPointF(28, 16)};
    p.drawPolygon(roof, 3);
    p.drawRect(QRectF(8, 16, 16, 12));
    return QIcon(pix);
}

QIcon close()
{
    QPixmap pix = canvas();
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // The round caps add 2 pixels at each end, still well inside the canvas.
    p.setPen(QPen(QColor(180, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(24, 24));
    p.drawLine(QPointF(24, 8), QPointF(8, 24));
    return QIcon(pix);
}

} // namespace TrayIcons
