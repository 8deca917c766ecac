// Exports of the local operator accounts: thin checks, then the data centre.
#include "KessaClient.h"

#include "api/CDataCenter.h"

#include <cstring>

using namespace kessa;

namespace {

int copyUser(const Kessa_UserInfo* found, Kessa_UserInfo* out)
{
    if (!found)
        return 0;
    *out = *found;
    return 1;
}

} // namespace

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetFirstUser(Kessa_UserInfo* user)
{
    return user ? copyUser(CDataCenter::Instance()->getFirstUser(), user) : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetNextUser(Kessa_UserInfo* user)
{
    return user ? copyUser(CDataCenter::Instance()->getNextUser(), user) : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AddUser(const char* name, const char* password, int rights)
{
    if (!name || !password)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return CDataCenter::Instance()->addUser(name, password, rights);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveUser(const char* name)
{
    if (!name)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    CDataCenter* dc = CDataCenter::Instance();
    if (!dc->findUser(name))
        return KESSA_CLIENT_ERROR_USER_NOTEXIST;
    return dc->removeUser(name) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_EditUser(const char* name, const char* newName,
                                                               const char* newPassword, int rights)
{
    if (!name || !newName || !newPassword)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    Kessa_UserInfo record;
    std::memset(&record, 0, sizeof record);
    // Texts that do not fit their 64-byte fields stay unterminated, and the
    // data centre refuses them.
    std::memcpy(record.Name, newName, strnlen(newName, sizeof record.Name));
    std::memcpy(record.Password, newPassword, strnlen(newPassword, sizeof record.Password));
    record.Right = rights;
    return CDataCenter::Instance()->editUser(name, &record);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_CheckUserExist(const char* name)
{
    return name && CDataCenter::Instance()->findUser(name) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetUserPower(int bit)
{
    return CDataCenter::Instance()->getUserPower(bit) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetLoginedUser(Kessa_UserInfo* user)
{
    if (!user)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    *user = CDataCenter::Instance()->getUserInfo();
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AddDeviceToUser(intptr_t, intptr_t)
{
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveDeviceFromUser(intptr_t, intptr_t)
{
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetCloudDeviceList(intptr_t, intptr_t)
{
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}
