// The e-map's pictures: the program's own (":/images/...", written with a
// resource list for rcc) and the skin icons of the map page.
#pragma once

#include <QColor>
#include <QString>

// <out>/images/*.png and <out>/images/images.qrc; false when one failed.
bool emapPictures(const QString& out);
// <out>/<base>icons/map.png and <out>/<base>buttons/tab_close.png in the
// theme's colours (the device tree's icons are the widget pictures').
bool emapSkinPictures(const QString& out, const QString& base, const QColor& accent, const QColor& back);
