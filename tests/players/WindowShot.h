// A picture of a widget's whole window as the X server shows it, saved as
// "<folder>/<name>.png" (the folder is made); returns the file's path.
#pragma once

#include <QString>

class QWidget;

namespace kessa_test {

QString windowShot(QWidget* widget, const QString& folder, const QString& name);

} // namespace kessa_test
