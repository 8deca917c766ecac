/*
 * Asks the core who is logged in and derives that operator's paths from the name. The paths rest
 * on name() and name() on info(), so with nobody logged in they all come out empty.
 */
#include "LoginedUser.h"

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "UserPaths.h"

#include <cstring>

namespace LoginedUser {

bool info(Kessa_UserInfo* user)
{
    std::memset(user, 0, sizeof *user);
    CGlobalLogic* logic = CGlobalLogic::existing();
    if (!logic || logic->getLoginedUser(user) <= 0) {
        // Clears whatever the refused call may have written.
        std::memset(user, 0, sizeof *user);
        return false;
    }
    return true;
}

QString name()
{
    Kessa_UserInfo user;
    if (!info(&user))
        return QString();
    // The length is bounded by the field, so a name filling it without a zero byte is still read
    // correctly.
    return QString::fromLocal8Bit(user.Name, int(strnlen(user.Name, sizeof user.Name)));
}

QString folder()
{
    const QString user = name();
    return user.isEmpty() ? QString() : UserPaths::userFolder(CMainIni::applicationFolder(), user);
}

QString configPath()
{
    const QString user = name();
    return user.isEmpty() ? QString() : UserPaths::userConfigPath(CMainIni::applicationFolder(), user);
}

} // namespace LoginedUser
