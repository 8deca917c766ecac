/*
 * Gives a borderless window its rounded outline, its painted title and mouse dragging. Drag
 * carries state between events: press stores the cursor's offset from the frame corner, and move
 * places the window by it.
 */
#include "FramelessDialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace frameless {

void roundCorners(QWidget* window)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(window->rect()), 15, 15);
    window->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void drawTitle(QPainter& painter, const QWidget* window, const QRect& band)
{
    QFont f = window->font();
    f.setBold(true);
    f.setPointSize(11);
    painter.setFont(f);
    painter.setPen(Qt::black);
    painter.drawText(band, Qt::AlignCenter, window->windowTitle());
}

bool Drag::press(QWidget* window, QMouseEvent* event)
{
    m_dragging = event->button() == Qt::LeftButton && !window->childAt(event->position().toPoint());
    if (m_dragging)
        m_offset = event->globalPosition().toPoint() - window->frameGeometry().topLeft();
    return m_dragging;
}

bool Drag::move(QWidget* window, QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return false;
    // With the frame at (400, 250) and a press at (500, 300), the offset is (100, 50); a cursor at
    // (510, 300) puts the frame at (410, 250).
    window->move(event->globalPosition().toPoint() - m_offset);
    return true;
}

}   // namespace frameless
