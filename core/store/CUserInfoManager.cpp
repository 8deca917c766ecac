/*
 * Keeps the local accounts in a Users table and in a cache keyed by ID; logins and lookups are
 * answered from the cache alone. Passwords are stored enciphered as hex text and cached
 * deciphered, so reading deciphers while adding and editing encipher. IDs in m_unreadable mark
 * accounts whose stored text could not be used; such an account fails every login until an edit
 * stores a new password or a reload can read it. Adding, editing and deleting change the table
 * first and the cache after.
 */
#include "store/CUserInfoManager.h"
#include "api/KessaLog.h"

#include "store/CCoreSettings.h"
#include "store/CoreHelpers.h"
#include "store/PasswordCipher.h"

#include <QDebug>
#include <QDir>
#include <QMutexLocker>
#include <mutex>
#include <QSqlQuery>
#include <QVariant>

#include <cstring>

namespace kessa {

namespace {
CStoreInstance<CUserInfoManager> g_instance;

const char* const kCreateUsers =
    "CREATE TABLE Users (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(64) NOT NULL UNIQUE, "
    "Password VARCHAR(64), Type INTEGER NOT NULL, Right INTEGER NOT NULL)";

QByteArray nameBytes(const char* name)
{
    return name ? QByteArray(name) : QByteArray();
}
}

CUserInfoManager* CUserInfoManager::Instance() { return g_instance.get(); }
void CUserInfoManager::UnInstance() { g_instance.reset(); }

CUserInfoManager::CUserInfoManager()
    : CLocalDatabase(QStringLiteral("users"))
{
    const QString folder = CCoreSettings::applicationFolder() + QStringLiteral("/data/users");
    // SQLite creates a missing file but not its missing folders.
    QDir().mkpath(folder);
    if (openFile(folder + QStringLiteral("/users.db")))
        CreateTable();
}

CUserInfoManager::~CUserInfoManager()
{
    m_users.clear();
    closeFile();
}

// Both fields need their terminator inside the array; addUser and editUser check this before they
// touch the table.
bool CUserInfoManager::passwordFits(const Kessa_UserInfo& record)
{
    return fieldTerminated(record.Name, sizeof record.Name) && fieldTerminated(record.Password, sizeof record.Password);
}

void CUserInfoManager::CreateTable()
{
    QMutexLocker locker(&m_users.mutex());
    // An existing store keeps its accounts as they are.
    if (connection().tables().contains(QStringLiteral("Users")))
        return;
    QSqlQuery create(connection());
    if (!create.exec(QLatin1String(kCreateUsers))) {
        KESSA_DEBUG() << "CUserInfoManager::CreateTable:" << create.lastError().text();
        return;
    }
    QSqlQuery admins(connection());
    if (!admins.exec(QStringLiteral("SELECT ID FROM Users WHERE Type = 0")) || admins.next())
        return;
    QSqlQuery insert(connection());
    insert.prepare(QStringLiteral("INSERT INTO Users (Name, Password, Type, Right) VALUES (?, ?, ?, ?)"));
    insert.addBindValue(QStringLiteral("admin"));
    insert.addBindValue(encipherToHex(CCoreSettings::defaultAdminPassword(), CCoreSettings::userPasswordKey()));
    insert.addBindValue(0);
    insert.addBindValue(USER_RIGHT_ALL);
    if (!insert.exec())
        KESSA_WARN() << "CUserInfoManager: administrator not created:" << insert.lastError().text();
}

bool CUserInfoManager::readAllUsers()
{
    QMutexLocker locker(&m_users.mutex());
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("SELECT * FROM Users")))
        return false;
    // Both are rebuilt together, and only after the query succeeded; a failed read leaves the old
    // accounts and their locks in place.
    m_users.clear();
    m_unreadable.clear();
    const QByteArray key = CCoreSettings::userPasswordKey();
    while (query.next()) {
        auto* record = new Kessa_UserInfo;
        std::memset(record, 0, sizeof *record);
        record->ID = query.value(0).toInt();
        setField(record->Name, query.value(1).toString());
        QByteArray plain;
        // The whole text is deciphered; one that does not decipher, or does
        // not fit the field, locks the account instead of emptying its password.
        if (decipherFromHex(query.value(2).toString(), key, &plain) && plain.size() <= kMaxPasswordBytes)
            copyToField(record->Password, sizeof record->Password, plain);
        else
            m_unreadable.insert(record->ID);
        record->Type = query.value(3).toInt();
        record->Right = query.value(4).toInt();
        record->AccountKind = 0;
        if (!m_users.insertNew(record->ID, record))
            delete record;
    }
    return true;
}

// Searches the cache and takes no lock here; the methods below call it with the mutex held and use
// the returned pointer only while they hold it.
Kessa_UserInfo* CUserInfoManager::getUserByName(const char* name)
{
    const QByteArray wanted = nameBytes(name);
    if (!name)
        return nullptr;
    return m_users.findIf([&](const Kessa_UserInfo& u) { return fieldBytes(u.Name, sizeof u.Name) == wanted; });
}

int CUserInfoManager::addUser(const Kessa_UserInfo& record)
{
    if (!passwordFits(record))
        return 0;
    QMutexLocker locker(&m_users.mutex());
    const QString name = fieldText(record.Name, sizeof record.Name);
    QSqlQuery insert(connection());
    insert.prepare(QStringLiteral("INSERT INTO Users (Name, Password, Type, Right) VALUES (?, ?, ?, ?)"));
    insert.addBindValue(name);
    insert.addBindValue(encipherToHex(fieldBytes(record.Password, sizeof record.Password), CCoreSettings::userPasswordKey()));
    insert.addBindValue(record.Type);
    insert.addBindValue(record.Right);
    if (!insert.exec())
        return 0;
    const int id = insert.lastInsertId().toInt();
    if (id <= 0)
        return 0;
    auto* cached = new Kessa_UserInfo(record);
    // The caller's ID is replaced by the one the database assigned; AccountKind has no column and
    // is set to 0, as reading does.
    cached->ID = id;
    cached->AccountKind = 0;
    m_users.put(id, cached);
    m_unreadable.erase(id);
    return id;
}

// Type is not written, so an edit cannot turn an operator into an administrator or back; for a
// cached account the record's Type is ignored.
int CUserInfoManager::editUser(int id, const Kessa_UserInfo& record)
{
    if (!passwordFits(record))
        return -1;
    QMutexLocker locker(&m_users.mutex());
    QSqlQuery update(connection());
    update.prepare(QStringLiteral("UPDATE Users SET Name = ?, Password = ?, Right = ? WHERE ID = ?"));
    update.addBindValue(fieldText(record.Name, sizeof record.Name));
    update.addBindValue(encipherToHex(fieldBytes(record.Password, sizeof record.Password), CCoreSettings::userPasswordKey()));
    update.addBindValue(record.Right);
    update.addBindValue(id);
    // Name is UNIQUE: renaming account 3 to the name of account 2 gives -2, while saving account 3
    // under its own name violates nothing.
    if (!update.exec())
        return isUniqueViolation(update.lastError()) ? -2 : -1;
    // SQLite counts matched rows, so saving unchanged values still counts 1; 0 means that no row
    // has the ID.
    if (update.numRowsAffected() < 1)
        return 0;  // no such row: nothing to mirror in the cache
    // The password stored just now is known, so an account locked by an unreadable one can log in
    // again.
    m_unreadable.erase(id);
    Kessa_UserInfo* cached = m_users.find(id);
    if (cached) {
        std::memcpy(cached->Name, record.Name, sizeof cached->Name);
        std::memcpy(cached->Password, record.Password, sizeof cached->Password);
        cached->Right = record.Right;
        return 1;
    }
    auto* fresh = new Kessa_UserInfo(record);
    fresh->ID = id;
    fresh->AccountKind = 0;
    fresh->Type = 1;
    m_users.put(id, fresh);
    return 0;
}

// Deleting a name that no row has is no error and also returns true; false means a null name or a
// failed statement.
bool CUserInfoManager::deleteUser(const char* name)
{
    if (!name)
        return false;
    QMutexLocker locker(&m_users.mutex());
    QSqlQuery remove(connection());
    remove.prepare(QStringLiteral("DELETE FROM Users WHERE Name = ?"));
    remove.addBindValue(QString::fromLocal8Bit(name));
    if (!remove.exec())
        return false;
    if (Kessa_UserInfo* cached = getUserByName(name)) {
        m_unreadable.erase(cached->ID);
        m_users.remove(cached->ID);
    }
    return true;
}

int CUserInfoManager::verifyPassword(const char* name, const char* password)
{
    QMutexLocker locker(&m_users.mutex());
    const Kessa_UserInfo* user = getUserByName(name);
    if (!user)
        return -8;
    // Tested before the compare: a locked account has an empty cached password, which an empty
    // entry would otherwise match.
    if (!password || m_unreadable.count(user->ID))
        return -7;
    return fieldBytes(user->Password, sizeof user->Password) == QByteArray(password) ? 1 : -7;
}

bool CUserInfoManager::copyUser(const char* name, Kessa_UserInfo* out)
{
    QMutexLocker locker(&m_users.mutex());
    const Kessa_UserInfo* user = getUserByName(name);
    if (!user || !out)
        return false;
    *out = *user;
    return true;
}

namespace {
bool copyOut(const Kessa_UserInfo* user, Kessa_UserInfo* out)
{
    if (!user || !out)
        return false;
    *out = *user;
    return true;
}
}

// Starts a walk that copyNextUser continues from the cache's own position; the lock covers a
// single step, so two walks at the same time would move each other along.
bool CUserInfoManager::copyFirstUser(Kessa_UserInfo* out)
{
    QMutexLocker locker(&m_users.mutex());
    return copyOut(m_users.first(), out);
}

bool CUserInfoManager::copyNextUser(Kessa_UserInfo* out)
{
    QMutexLocker locker(&m_users.mutex());
    return copyOut(m_users.next(), out);
}

} // namespace kessa
