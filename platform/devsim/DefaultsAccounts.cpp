// A simulated device's own accounts: the rights it offers, its groups and
// users as one account database, and the changes the user manager sends.
// The logins the device accepts follow every change; passwords live only
// with the logins, never in the database the device hands out.
#include "ConfigStore.h"

#include "KessaConfigRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace devsim {

namespace {

// Carries out account requests on two stores that must agree: a fixed-layout database block in the
// device's config map, and the login map keyed by user name. accountSave picks the handler, which
// copies the raw request into a zero-filled record, gets the database through database() and
// checks everything before changing anything. Users are changed in both stores, and a renamed
// group is carried into both. The database is created from the profile on first use, and
// accountReset drops it and leaves just the profile's login.
enum : int {
    kAddUser = 40, kDeleteUser = 41, kAddGroup = 42, kDeleteGroup = 43, kModifyUser = 44, kModifyGroup = 45,
    kPassword = 46, kUserManager = 47
};

// The maker's refusals of account changes; the core tells each apart.
constexpr int kUserExists = -11501, kGroupExists = -11502, kUnknownUser = -11302, kUnknownGroup = -11503,
              kReservedUser = -11504, kGroupInUse = -11505, kWrongPassword = -11301;

// defaultDatabase copies this list in order into the device's rights and into each group and user
// that may have them. It does not check for room, so the list must not outgrow
// KESSA_ACCOUNT_RIGHTS. userRight picks by the prefixes "Monitor_" and "Replay_", so a new right
// with such a name also goes to the "user" group.
const char* const kRights[] = {
    "Account", "AlarmConfig", "AlarmIO", "AutoMaintain", "Backup", "ChannelTitle", "CommConfig", "CtrlPanel",
    "DefaultConfig", "DelLog", "EncodeConfig", "GeneralConfig", "ModifyLanguage", "ModifyVideoMode",
    "Monitor_01", "Monitor_02", "Monitor_03", "Monitor_04", "Monitor_05", "Monitor_06", "Monitor_07", "Monitor_08",
    "NetConfig", "OutputConfig", "PTZControl", "PtzConfig", "QueryLog", "TourConfig", "Record", "RecordConfig",
    "Replay_01", "Replay_02", "Replay_03", "Replay_04", "Replay_05", "Replay_06", "Replay_07", "Replay_08",
    "ShutDown", "StorageManager", "SysInfo", "SysUpgrade", "Talk_01", "VideoConfig",
    "SmartAnalysis",   // a right the GUI's table does not know
};
// The "user" group: watching and playing back.
bool userRight(const std::string& r)
{
    return r.rfind("Monitor_", 0) == 0 || r.rfind("Replay_", 0) == 0 || r == "QueryLog" || r == "SysInfo" ||
           r == "PTZControl";
}

// Cuts the text to one byte less than the field, leaving room for an end mark. Reading goes
// through text(), which takes the length from the library, so both directions should stay with
// these helpers.
void put(char* field, const std::string& text)
{
    Kessa_PutAccountText(field, text.data(), std::min<size_t>(text.size(), KESSA_ACCOUNT_TEXT - 1));
}

std::string text(const char* field) { return std::string(field, Kessa_AccountTextLength(field)); }

// Brings a count from a request or a stored block into 0 to top before it is used as a loop bound
// or copy size: -3 becomes 0, and anything above top becomes top.
int32_t clamp(int32_t n, int32_t top) { return std::max<int32_t>(0, std::min(n, top)); }

// Builds the database in a zeroed buffer. The counts start at 0 and serve as the next free index
// while the lists fill, which is why each entry is written at count++.
std::vector<uint8_t> defaultDatabase(const Device& d)
{
    std::vector<uint8_t> out(sizeof(_USER_MANAGE_INFO), 0);
    auto* db = reinterpret_cast<_USER_MANAGE_INFO*>(out.data());
    for (const char* r : kRights)
        put(db->rightList[db->rightCount++], r);
    auto group = [&](const char* name, const char* memo, bool all) {
        _USER_GROUP_INFO& g = db->groupList[db->groupCount++];
        put(g.name, name);
        put(g.memo, memo);
        for (const char* r : kRights)
            if (all || userRight(r))
                put(g.rights[g.rightCount++], r);
    };
    group("admin", "administrator group", true);
    group("user", "user group", false);
    auto user = [&](const std::string& name, const char* groupName, bool all, bool reserved) {
        _USER_INFO& u = db->userList[db->userCount++];
        put(u.name, name);
        put(u.groupName, groupName);
        put(u.memo, reserved ? "reserved account" : "");
        // An ordinary user gets less than the "user" group: the Replay_ rights are left out. Of
        // the group's 19 rights, "guest" and "default" hold 11, the eight Monitor_ ones plus
        // PTZControl, QueryLog and SysInfo.
        for (const char* r : kRights)
            if (all || (userRight(r) && std::strncmp(r, "Replay_", 7) != 0))
                put(u.rights[u.rightCount++], r);
        // The flag makes deleteUser refuse the account; of the three defaults only "default"
        // carries it.
        u.reserved = reserved ? 1 : 0;
        u.sharable = 1;
    };
    // The first user takes the profile's login name, so the database and the login set by
    // accountReset name the same account. An empty name becomes "admin" here.
    user(d.profile.user.empty() ? "admin" : d.profile.user, "admin", true, false);
    user("guest", "user", false, false);
    user("default", "user", false, true);
    return out;
}

// The database as the device holds it now: stored (by a change or a test) or
// the default; counts brought within the arrays.
_USER_MANAGE_INFO& database(Device& d)
{
    auto& block = d.config[{kUserManager, -1}];
    if (block.empty())
        block = defaultDatabase(d);
    // A stored block may have any length, so it is brought to the structure's size before the
    // cast. The pointer is taken after the resize, which can move the bytes; for the same reason
    // the returned reference holds only until the block is resized or erased.
    block.resize(sizeof(_USER_MANAGE_INFO), 0);
    auto* db = reinterpret_cast<_USER_MANAGE_INFO*>(block.data());
    // The limited counts are written back into the block, so the handlers can loop and index by
    // them without checking again.
    db->rightCount = clamp(db->rightCount, KESSA_ACCOUNT_RIGHTS);
    db->groupCount = clamp(db->groupCount, KESSA_ACCOUNT_GROUPS);
    db->userCount = clamp(db->userCount, KESSA_ACCOUNT_USERS);
    return *db;
}

// Returns the index of the user with exactly this name, or -1. It trusts userCount, so the
// database should come from database(), which limits it.
int findUser(const _USER_MANAGE_INFO& db, const std::string& name)
{
    for (int i = 0; i < db.userCount; ++i)
        if (text(db.userList[i].name) == name)
            return i;
    return -1;
}

int findGroup(const _USER_MANAGE_INFO& db, const std::string& name)
{
    for (int i = 0; i < db.groupCount; ++i)
        if (text(db.groupList[i].name) == name)
            return i;
    return -1;
}

// Turns a request of any length into a full record: missing bytes are zero and surplus bytes are
// dropped. A short request therefore shows up as empty names and zero counts, which the handlers
// then refuse or treat as not given.
template <class T>
T recordOf(const uint8_t* buf, size_t len)
{
    T r;
    std::memset(&r, 0, sizeof r);
    std::memcpy(&r, buf, std::min(len, sizeof r));
    return r;
}

// Copies a request's user into the database entry: the rights, group,
// memo and flag; the name when one is given. The device's own reserved flag
// and no password are kept.
void takeUser(_USER_INFO& to, const _USER_INFO& from, bool rename)
{
    to.rightCount = clamp(from.rightCount, KESSA_ACCOUNT_RIGHTS);
    // The table is cleared before the copy, so cutting a user from ten rights to three leaves no
    // old names in the other seven slots.
    std::memset(to.rights, 0, sizeof to.rights);
    std::memcpy(to.rights, from.rights, size_t(to.rightCount) * KESSA_ACCOUNT_TEXT);
    // An empty group name means "keep the present group", whereas the memo below is copied even
    // when empty.
    if (from.groupName[0])
        std::memcpy(to.groupName, from.groupName, KESSA_ACCOUNT_TEXT);
    std::memcpy(to.memo, from.memo, KESSA_ACCOUNT_TEXT);
    if (rename && from.name[0])
        std::memcpy(to.name, from.name, KESSA_ACCOUNT_TEXT);
    to.sharable = from.sharable;
    // The password field is blanked because this record is part of the database that is handed
    // out; the password itself goes to the login map.
    std::memset(to.password, 0, KESSA_ACCOUNT_TEXT);
}

int addUser(Device& d, const uint8_t* buf, size_t len)
{
    _USER_INFO u = recordOf<_USER_INFO>(buf, len);
    _USER_MANAGE_INFO& db = database(d);
    const std::string name = text(u.name);
    if (name.empty())
        return -1;
    // Both stores are checked, since a login can exist without a database entry. Adding over it
    // would replace that login's password.
    if (findUser(db, name) >= 0 || d.users.count(name))
        return kUserExists;
    if (db.userCount >= KESSA_ACCOUNT_USERS)
        return -1;
    _USER_INFO& to = db.userList[db.userCount++];
    std::memset(&to, 0, sizeof to);
    takeUser(to, u, true);
    // The login is created only after all refusals are past, so a refused request leaves neither a
    // login nor a list entry.
    d.users[name].password = text(u.password);
    d.users[name].group = text(u.groupName);
    // The local copy still holds the password, so it is cleared once the login has taken it.
    std::memset(&u, 0, sizeof u);
    return 1;
}

int deleteUser(Device& d, const uint8_t* buf, size_t len)
{
    const _USER_INFO u = recordOf<_USER_INFO>(buf, len);
    _USER_MANAGE_INFO& db = database(d);
    const std::string name = text(u.name);
    const int at = findUser(db, name);
    if (at < 0)
        return kUnknownUser;
    // The reserved flag is read from the device's own entry and not from the request, so a request
    // cannot unset it.
    if (db.userList[at].reserved)
        return kReservedUser;
    // Closes the gap so that the list stays without holes: with 5 users and index 1, the 5 - 1 - 1
    // = 3 later records move down, then the count drops to 4 and the old last slot is zeroed.
    // Removing the last user moves nothing. memmove is needed because the ranges overlap.
    std::memmove(&db.userList[at], &db.userList[at + 1], size_t(db.userCount - at - 1) * sizeof(_USER_INFO));
    std::memset(&db.userList[--db.userCount], 0, sizeof(_USER_INFO));
    d.users.erase(name);
    return 1;
}

int modifyUser(Device& d, const uint8_t* buf, size_t len)
{
    const _CONF_MODIFYUSER m = recordOf<_CONF_MODIFYUSER>(buf, len);
    _USER_MANAGE_INFO& db = database(d);
    const std::string now = text(m.userName), next = text(m.userInfo.name);
    const int at = findUser(db, now);
    if (at < 0)
        return kUnknownUser;
    // A name that is empty or unchanged is no conflict; without that exception, changing only a
    // user's rights would be refused because the user's own name is found.
    if (!next.empty() && next != now && (findUser(db, next) >= 0 || d.users.count(next)))
        return kUserExists;
    takeUser(db.userList[at], m.userInfo, true);
    auto login = d.users.find(now);
    if (login != d.users.end()) {
        // The login is copied before the erase, which destroys the entry, and then stored under
        // the name now in the database. The password stays as it was; a password in the request is
        // not used.
        Device::User kept = login->second;
        // The group is read back from the database, because an empty group in the request leaves
        // the old one standing.
        kept.group = text(db.userList[at].groupName);
        d.users.erase(login);
        d.users[text(db.userList[at].name)] = kept;
    }
    return 1;
}

// Checks the old password against the login map and writes the new one there; the database is only
// consulted for the user's existence and group. The answer is collected in a variable so that
// every path reaches the line that clears the passwords in the request copy.
int changePassword(Device& d, const uint8_t* buf, size_t len)
{
    _CONF_MODIFY_PSW p = recordOf<_CONF_MODIFY_PSW>(buf, len);
    _USER_MANAGE_INFO& db = database(d);
    const std::string name = text(p.userName);
    int answer = 1;
    if (findUser(db, name) < 0) {
        answer = kUnknownUser;
    } else {
        // A listed user without a login yet has no password.
        auto login = d.users.find(name);
        const std::string present = login != d.users.end() ? login->second.password : std::string();
        if (present != text(p.oldPassword)) {
            answer = kWrongPassword;
        } else {
            // This creates the login when there was none. After a reset "guest" is listed but has
            // no login, so a change with an empty old password succeeds and gives it one.
            Device::User& u = d.users[name];
            u.password = text(p.newPassword);
            u.group = text(db.userList[findUser(db, name)].groupName);
        }
    }
    std::memset(&p, 0, sizeof p);
    return answer;
}

int addGroup(Device& d, const uint8_t* buf, size_t len)
{
    const _USER_GROUP_INFO g = recordOf<_USER_GROUP_INFO>(buf, len);
    _USER_MANAGE_INFO& db = database(d);
    if (!g.name[0])
        return -1;
    if (findGroup(db, text(g.name)) >= 0)
        return kGroupExists;
    if (db.groupCount >= KESSA_ACCOUNT_GROUPS)
        return -1;
    _USER_GROUP_INFO& to = db.groupList[db.groupCount++];
    // The record is taken over whole, so its count must be limited afterwards; otherwise a loop
    // over the group's rights could run past the array.
    to = g;
    to.rightCount = clamp(g.rightCount, KESSA_ACCOUNT_RIGHTS);
    return 1;
}

int modifyGroup(Device& d, const uint8_t* buf, size_t len)
{
    const _CONF_MODIFYGROUP m = recordOf<_CONF_MODIFYGROUP>(buf, len);
    _USER_MANAGE_INFO& db = database(d);
    const std::string now = text(m.groupName), next = text(m.groupInfo.name);
    const int at = findGroup(db, now);
    if (at < 0)
        return kUnknownGroup;
    // Unlike modifyUser, an empty new name is refused here, because the whole record is replaced
    // below and the group would lose its name.
    if (next.empty())
        return -1;
    if (next != now && findGroup(db, next) >= 0)
        return kGroupExists;
    db.groupList[at] = m.groupInfo;
    db.groupList[at].rightCount = clamp(m.groupInfo.rightCount, KESSA_ACCOUNT_RIGHTS);
    // Its users follow it to the new name.
    for (int i = 0; i < db.userCount; ++i)
        if (text(db.userList[i].groupName) == now)
            put(db.userList[i].groupName, next);
    // The logins hold the group name as well, so they are renamed along with the database users;
    // otherwise they would point to a group that no longer exists.
    for (auto& u : d.users)
        if (u.second.group == now)
            u.second.group = next;
    return 1;
}

int deleteGroup(Device& d, const uint8_t* buf, size_t len)
{
    const _USER_GROUP_INFO g = recordOf<_USER_GROUP_INFO>(buf, len);
    _USER_MANAGE_INFO& db = database(d);
    const std::string name = text(g.name);
    const int at = findGroup(db, name);
    if (at < 0)
        return kUnknownGroup;
    // A group that still has users in the database is kept, so no user is left naming a missing
    // group. They must be moved or deleted first.
    for (int i = 0; i < db.userCount; ++i)
        if (text(db.userList[i].groupName) == name)
            return kGroupInUse;
    // Closes the gap in the same way as deleteUser, so that the used entries stay at 0 to
    // groupCount - 1.
    std::memmove(&db.groupList[at], &db.groupList[at + 1], size_t(db.groupCount - at - 1) * sizeof(_USER_GROUP_INFO));
    std::memset(&db.groupList[--db.groupCount], 0, sizeof(_USER_GROUP_INFO));
    return 1;
}

}   // namespace

// Builds the database afresh from the profile without storing it, which the const device does not
// allow. Other commands give false and leave out unchanged.
bool accountDefault(const Device& d, int command, std::vector<uint8_t>* out)
{
    if (command != kUserManager)
        return false;
    *out = defaultDatabase(d);
    return true;
}

// Returns whether the command was an account command, not whether it succeeded; the outcome is in
// answer, where 1 means done and negative values are refusals. For other commands answer is not
// written.
bool accountSave(Device& d, int command, const uint8_t* buf, size_t len, int* answer)
{
    // Tests read the last request of each change as the device received it;
    // a new user's password is not kept there, a password change not at all.
    if (command >= kAddUser && command <= kModifyGroup) {
        std::vector<uint8_t>& last = d.config[{command, -1}];
        last.assign(buf, buf + len);
        if (command == kAddUser && last.size() >= offsetof(_USER_INFO, password) + KESSA_ACCOUNT_TEXT)
            std::memset(last.data() + offsetof(_USER_INFO, password), 0, KESSA_ACCOUNT_TEXT);
    }
    // The handlers read the request buffer and not the copy kept above, so blanking the password
    // in that copy does not affect the new login.
    switch (command) {
    case kAddUser: *answer = addUser(d, buf, len); return true;
    case kDeleteUser: *answer = deleteUser(d, buf, len); return true;
    case kModifyUser: *answer = modifyUser(d, buf, len); return true;
    case kPassword: *answer = changePassword(d, buf, len); return true;
    case kAddGroup: *answer = addGroup(d, buf, len); return true;
    case kModifyGroup: *answer = modifyGroup(d, buf, len); return true;
    case kDeleteGroup: *answer = deleteGroup(d, buf, len); return true;
    case kUserManager: *answer = 1; return true;   // read-only
    default: return false;
    }
}

// Puts the accounts back to the profile's state. Erasing the block is enough for the database, as
// database() builds a new one on the next use, while the login map must be refilled here with the
// profile's user.
void accountReset(Device& d)
{
    d.config.erase({kUserManager, -1});
    d.users.clear();
    d.users[d.profile.user].password = d.profile.password;
}

}   // namespace devsim
