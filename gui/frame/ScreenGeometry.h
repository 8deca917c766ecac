// The desktop area a window may fill: the available geometry of the screen
// the widget is on (the primary screen when it has none yet).
#pragma once

#include <QRect>

class QWidget;

QRect availableGeometryOf(const QWidget* widget);

// Whether a compositing manager draws half-transparent windows over what
// lies below them on the widget's screen (without one, a window's opacity
// is ignored and the window hides what it covers).
bool compositingActive(const QWidget* widget);
