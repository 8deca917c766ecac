// The operator logged in to the core, as the frame needs it: name, type,
// account kind and the files of that operator's own folder.
#pragma once

#include "KessaClient.h"

#include <QString>

namespace LoginedUser {

// The core's record of the logged-in operator; false (record zeroed) when
// there is none or the core is not up.
bool info(Kessa_UserInfo* user);
QString name();
// "<application folder>/data/users/<name>", or empty for a name that is no
// safe folder name.
QString folder();
// That folder's "config.ini", or empty.
QString configPath();

} // namespace LoginedUser
