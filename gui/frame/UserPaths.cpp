/*
 * Turns account names into paths by joining strings, once the name has passed its check. An empty
 * string is the one failure value, and the builders for files inside a folder pass it on from
 * userFolder.
 */
#include "UserPaths.h"

#include "store/CIniStore.h"
#include "store/NameRule.h"

#include <QDebug>

namespace UserPaths {

// The core's own rule for account names, so a name it takes always has a folder here.
bool isSafeComponent(const QString& name) { return kessa::isSafePathComponent(name); }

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
    // An empty folder must not be joined, since "logs.db" would then become "/logs.db" at the file
    // system root.
    return folder.isEmpty() || !isSafeComponent(fileName) ? QString() : folder + QLatin1Char('/') + fileName;
}

QString accountFolder(const QString& applicationFolder, const QString& user, int accountKind)
{
    // Every kind other than 1, not just 0, takes the local folder. Kind 1 with "anna" under
    // "/opt/app" gives "/opt/app/data/cloudusers/anna".
    if (accountKind != 1)
        return userFolder(applicationFolder, user);
    if (!isSafeComponent(user)) {
        qDebug().noquote() << "UserPaths: the cloud account" << user << "names no folder";
        return QString();
    }
    return applicationFolder + QStringLiteral("/data/cloudusers/") + user;
}

} // namespace UserPaths
