// What the record plan's frameless dialogs (Calendo's login, the period
// editor) share: the rounded mask, the bold title over their painted band
// and the drag by any spot no child covers.
#pragma once

#include <QPoint>

class QMouseEvent;
class QPainter;
class QRect;
class QWidget;

namespace frameless {

// Masks the window to a rectangle with corners of radius 15.
void roundCorners(QWidget* window);
// The window title, bold 11 point black, centred in the band.
void drawTitle(QPainter& painter, const QWidget* window, const QRect& band);

class Drag
{
public:
    // True when the press starts a drag (the caller then takes the event).
    bool press(QWidget* window, QMouseEvent* event);
    // True when the move went to the drag.
    bool move(QWidget* window, QMouseEvent* event);

private:
    QPoint m_offset;
    bool m_dragging = false;
};

}   // namespace frameless
