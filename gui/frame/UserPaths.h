// Files of one operator below the application folder:
// "<application folder>/data/users/<user>/<file>". A user name that is not
// one safe path component gives no file at all (an empty path), so nothing
// outside that user's own folder is ever read or written.
#pragma once

#include <QString>

namespace UserPaths {

// Not empty, not "." or "..", no "/" or "\", no control characters.
bool isSafeComponent(const QString& name);

// "<app>/data/users/<user>", or empty (with one debug line) for an unsafe name.
QString userFolder(const QString& applicationFolder, const QString& user);

// The user's "config.ini" (a file of another letter case is adopted), or empty.
QString userConfigPath(const QString& applicationFolder, const QString& user);

// Any other file of the user's folder ("logs.db"), or empty.
QString userFile(const QString& applicationFolder, const QString& user, const QString& fileName);

// The folder of an account by its kind: "<app>/data/users/<user>" (0, local)
// or "<app>/data/cloudusers/<user>" (1, cloud); empty for an unsafe name.
QString accountFolder(const QString& applicationFolder, const QString& user, int accountKind);

} // namespace UserPaths
