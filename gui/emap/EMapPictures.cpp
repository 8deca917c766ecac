/*
 * Makes the picture resource file beside the program available to Qt.
 */
#include "EMapPictures.h"

#include <QCoreApplication>
#include <QDebug>
#include <QResource>

namespace EMapPictures {

bool registerPictures()
{
    // Success is remembered, failure is not: a later call tries the file again and logs again if
    // it fails.
    static bool registered = false;
    if (registered)
        return true;
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/images.rcc");
    registered = QResource::registerResource(file);
    if (!registered)
        qDebug() << "E-map: no pictures in" << file;
    return registered;
}

} // namespace EMapPictures
