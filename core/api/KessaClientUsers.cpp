// Exports of the local operator accounts: thin checks, then the data centre.
#include "KessaClient.h"

#include "api/CDataCenter.h"
#include "api/ExportGate.h"

#include <cstring>

using namespace kessa;

namespace {

// Account management needs bit 10, checked before anything else.
bool noAccountPower() { return !CDataCenter::Instance()->getUserPower(USER_RIGHT_AUTHORITY); }

// True when the first 64 bytes hold no terminator: 63 characters pass, 64 do not. Nothing beyond
// byte 64 is read.
bool tooLong(const char* text) { return strnlen(text, 64) == 64; }

// Passwords are shown only to an account manager.
int listed(Kessa_UserInfo* user, bool copied)
{
    // When nothing was copied, the caller's record is left alone and 0 ends the listing.
    if (!copied)
        return 0;
    // The data centre has already filled in the record, so the password must be wiped before
    // control returns to the caller.
    if (noAccountPower())
        std::memset(user->Password, 0, sizeof user->Password);
    return 1;
}

} // namespace

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetFirstUser(Kessa_UserInfo* user)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // A null record gives 0, the same answer as when there is no user to copy.
    return user ? listed(user, CDataCenter::Instance()->copyFirstUser(user)) : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetNextUser(Kessa_UserInfo* user)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return user ? listed(user, CDataCenter::Instance()->copyNextUser(user)) : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AddUser(const char* name, const char* password, int rights)
{
    // The exports that change accounts enter through afterLoad; the ones that only read use enter.
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    // Tested ahead of the arguments, so a caller without the right gets NO_POWER even for null
    // texts.
    if (noAccountPower())
        return KESSA_CLIENT_ERROR_NO_POWER;
    // The null tests must come first, because tooLong reads through its pointer.
    if (!name || !password || tooLong(name) || tooLong(password))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return CDataCenter::Instance()->addUser(name, password, rights);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveUser(const char* name)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (noAccountPower())
        return KESSA_CLIENT_ERROR_NO_POWER;
    if (!name)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    CDataCenter* dc = CDataCenter::Instance();
    Kessa_UserInfo stored;
    // The stored record is fetched for its Type, which the name alone does not tell; an unknown
    // name ends here with its own error code.
    if (!dc->copyUser(name, &stored))
        return KESSA_CLIENT_ERROR_USER_NOTEXIST;
    // Nothing re-creates the administrator: it stays.
    if (stored.Type == 0)
        return KESSA_CLIENT_ERROR_NO_POWER;
    return dc->removeUser(name) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_EditUser(const char* name, const char* newName,
                                                               const char* newPassword, int rights)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (noAccountPower())
        return KESSA_CLIENT_ERROR_NO_POWER;
    // The old name is only a lookup key and is not length-checked; the new texts are, because they
    // are copied into fixed fields.
    if (!name || !newName || !newPassword || tooLong(newName) || tooLong(newPassword))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    CDataCenter* dc = CDataCenter::Instance();
    Kessa_UserInfo stored;
    // An unknown name does not return here: it goes on with the caller's rights, and editUser's
    // result decides what is reported.
    const bool known = dc->copyUser(name, &stored);
    Kessa_UserInfo record;
    // The zeroed record supplies the terminators, since the copies take only the characters: a
    // 5-character name leaves byte 5 at zero. tooLong has already limited both texts to 63
    // characters.
    std::memset(&record, 0, sizeof record);
    // Texts that do not fit their 64-byte fields stay unterminated, and the
    // data centre refuses them.
    std::memcpy(record.Name, newName, strnlen(newName, sizeof record.Name));
    std::memcpy(record.Password, newPassword, strnlen(newPassword, sizeof record.Password));
    // The administrator keeps its rights, or the right to manage accounts could vanish.
    record.Right = known && stored.Type == 0 ? stored.Right : rights;
    // The data centre's code is handed back as it is, whereas RemoveUser turns a bool into 1 or 0.
    return dc->editUser(name, &record);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_CheckUserExist(const char* name)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // A null name counts as a user that does not exist.
    return name && CDataCenter::Instance()->findUser(name) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetUserPower(int bit)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // Takes a bit number, not a mask; noAccountPower puts the same question for bit 10.
    return CDataCenter::Instance()->getUserPower(bit) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetLoginedUser(Kessa_UserInfo* user)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // A null record is an error here, while the two listing exports answer it with 0.
    if (!user)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    *user = CDataCenter::Instance()->getUserInfo();
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AddDeviceToUser(intptr_t, intptr_t)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // The arguments are ignored; once past the gate, the answer is the same for any user or
    // device.
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveDeviceFromUser(intptr_t, intptr_t)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetCloudDeviceList(intptr_t, intptr_t)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}
