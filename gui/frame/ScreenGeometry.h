// The desktop area a window may fill: the available geometry of the screen
// the widget is on (the primary screen when it has none yet).
#pragma once

#include <QRect>

class QWidget;

QRect availableGeometryOf(const QWidget* widget);
