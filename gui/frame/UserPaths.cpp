#include "UserPaths.h"

#include "store/CIniStore.h"

#include <QDebug>

namespace UserPaths {

bool isSafeComponent(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F
            || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString userFolder(const QString& applicationFolder, const QString& user)
{
    if (!isSafeComponent(user)) {
        qDebug().noquote() << "UserPaths: the user name" << user << "names no folder; per-user settings take their defaults";
        return QString();
    }
    return applicationFolder + QStringLiteral("/data/users/") + user;
}

QString userConfigPath(const QString& applicationFolder, const QString& user)
{
    const QString folder = userFolder(applicationFolder, user);
    return folder.isEmpty() ? QString() : kessa::CIniStore::filePath(folder);
}

QString userFile(const QString& applicationFolder, const QString& user, const QString& fileName)
{
    const QString folder = userFolder(applicationFolder, user);
    return folder.isEmpty() || !isSafeComponent(fileName) ? QString() : folder + QLatin1Char('/') + fileName;
}

QString accountFolder(const QString& applicationFolder, const QString& user, int accountKind)
{
    if (accountKind != 1)
        return userFolder(applicationFolder, user);
    if (!isSafeComponent(user)) {
        qDebug().noquote() << "UserPaths: the cloud account" << user << "names no folder";
        return QString();
    }
    return applicationFolder + QStringLiteral("/data/cloudusers/") + user;
}

} // namespace UserPaths
