// Calendo's own pictures, drawn here: the program icon (a record mark on a
// calendar page) and the two menu icons.
#pragma once

#include <QIcon>

namespace TrayIcons {

QIcon program();
QIcon home();
QIcon close();

} // namespace TrayIcons
