// The local operator accounts: one "users.db" in "data/users" below the
// application folder, shared by every local account.
#ifndef KESSA_CUSERINFOMANAGER_H
#define KESSA_CUSERINFOMANAGER_H

#include "KessaUserRecords.h"
#include "store/CLocalDatabase.h"
#include "store/CRecordCache.h"
#include "store/StoreContext.h"

#include <set>

namespace kessa {

class CUserInfoManager : public CLocalDatabase
{
    Q_OBJECT
public:
    static CUserInfoManager* Instance();
    static void UnInstance();

    // Creates Users and, when that creation succeeded, the administrator.
    void CreateTable();
    bool readAllUsers();

    // Exact, case-sensitive byte compare.
    Kessa_UserInfo* getUserByName(const char* name);
    // New ID, or 0 when not stored (name taken, password too long, failure).
    int addUser(const Kessa_UserInfo& record);
    // 1 changed; 0 no such account; -2 the name belongs to another account; -1 other failure.
    int editUser(int id, const Kessa_UserInfo& record);
    bool deleteUser(const char* name);

    Kessa_UserInfo* getFirstUser() { return m_users.first(); }
    Kessa_UserInfo* getNextUser() { return m_users.next(); }
    int userCount() const { return m_users.count(); }

    // Local login check: 1 the password matches; -8 no such account; -7 a
    // wrong password, or a stored password that could not be deciphered.
    int verifyPassword(const char* name, const char* password);
    // Copy of an account under the lock; false when there is none.
    bool copyUser(const char* name, Kessa_UserInfo* out);

private:
    CUserInfoManager();
    ~CUserInfoManager() override;
    friend class CStoreInstance<CUserInfoManager>;

    static bool passwordFits(const Kessa_UserInfo& record);

    CRecordCache<Kessa_UserInfo> m_users;
    std::set<int> m_unreadable;  // accounts whose stored password did not decipher
};

} // namespace kessa

#endif
