// The local accounts store in users.db and its facade.
#include "StoreTestEnv.h"

#include "store/PasswordCipher.h"

#include <QSettings>

using namespace kessa;
using namespace storetest;

namespace {

// Adds the users.db path and a restart to the store fixture. Each test gets a new application
// folder from the fixture, so it begins with no accounts file and the first dc() call creates one.
class Accounts : public StoreTest
{
protected:
    QString usersDb() const { return app() + "/data/users/users.db"; }
    void restart()
    {
        // The folder stays in place, so the new data centre opens the same users.db, and what is
        // checked afterwards has come through the file. dc() also hands it the fixture's engine
        // again.
        CDataCenter::UnInstance();
        dc();
    }
};

} // namespace

TEST_F(Accounts, FreshFileHoldsTheAdministrator)
{
    // Called for its effect alone: the file has to exist before scalar() reads it through a
    // connection of its own.
    dc();
    EXPECT_EQ(scalar(usersDb(), "SELECT COUNT(*) FROM Users").toInt(), 1);
    // The WHERE clause does part of the checking: with another type or other rights no row
    // matches, and the value compares as an empty string.
    EXPECT_EQ(scalar(usersDb(), "SELECT Name FROM Users WHERE Type = 0 AND Right = 65535").toString(), "admin");
    const QString stored = scalar(usersDb(), "SELECT Password FROM Users").toString();
    QByteArray plain;
    ASSERT_TRUE(decipherFromHex(stored, CCoreSettings::userPasswordKey(), &plain));
    EXPECT_EQ(plain, QByteArray("qelto"));
    EXPECT_NE(stored, QStringLiteral("qelto"));

    // name, password -> login check
    struct { const char* name; const char* password; int result; } cases[] = {
        {"admin", "qelto", 1}, {"admin", "Qelto", -7}, {"admin", "", -7},
        {"Admin", "qelto", -8}, {"nobody", "qelto", -8}, {"admin", nullptr, -7},
    };
    // An unknown name gives -8 and a known name with a wrong, empty or null password -7. Both
    // compare by case, so "Admin" ends in -8 but "Qelto" in -7.
    for (const auto& c : cases)
        EXPECT_EQ(dc()->verifyUserPassword(c.name, c.password), c.result) << c.name;
    ASSERT_NE(dc()->findUser("admin"), nullptr);
    EXPECT_EQ(dc()->findUser("admin")->Type, 0);
}

TEST_F(Accounts, DefaultAdministratorPasswordIsASetting)
{
    {
        // The inner block destroys the QSettings object, which writes config.ini out before the
        // secrets are read again. Both steps precede the first dc(), since that creates the
        // administrator.
        QSettings s(app() + "/config.ini", QSettings::IniFormat);
        s.setValue(CCoreSettings::kAdminPasswordSetting, "first-run");
    }
    CCoreSettings::reloadSecrets();
    EXPECT_EQ(dc()->verifyUserPassword("admin", "first-run"), 1);
    EXPECT_EQ(dc()->verifyUserPassword("admin", "qelto"), -7);
}

TEST_F(Accounts, DeletedAdministratorIsNotRecreated)
{
    EXPECT_TRUE(dc()->removeUser("admin"));
    restart();
    // An existing file with an empty table must not be taken for a fresh one.
    EXPECT_EQ(scalar(usersDb(), "SELECT COUNT(*) FROM Users").toInt(), 0);
    EXPECT_EQ(dc()->findUser("admin"), nullptr);
}

TEST_F(Accounts, AddChecksAndCaseRules)
{
    // name, password -> result (an id is positive)
    struct { const char* name; const char* password; int result; } cases[] = {
        {"bob", "pw", 1}, {"bob", "other", -38}, {"Bob", "pw", 1}, {"BOB", "pw", 1},
        {nullptr, "pw", -1}, {"carol", nullptr, -1}, {"", "pw", -1}, {"../x", "pw", -1},
    };
    // The order of the cases matters: the second "bob" is a duplicate only because the first was
    // stored.
    for (const auto& c : cases) {
        const int id = dc()->addUser(c.name, c.password, 0x7);
        // Folds any positive id to 1, since ids are not fixed by the table, and leaves codes as
        // they are: an id of 7 compares as 1, -38 stays -38.
        EXPECT_EQ(id > 0 ? 1 : id, c.result) << (c.name ? c.name : "(null)");
    }
    ASSERT_NE(dc()->findUser("bob"), nullptr);
    EXPECT_NE(dc()->findUser("bob"), dc()->findUser("Bob"));
    EXPECT_EQ(dc()->findUser("bob")->Type, 1);
    EXPECT_EQ(dc()->findUser("bob")->Right, 0x7);

    // The store itself refuses a name the table holds and keeps its cache.
    Kessa_UserInfo dup = userRecord("bob");
    const int before = CUserInfoManager::Instance()->userCount();
    // Goes past the facade, which answers a duplicate with -38; the store's own answer is 0 in
    // place of an id.
    EXPECT_EQ(CUserInfoManager::Instance()->addUser(dup), 0);
    EXPECT_EQ(CUserInfoManager::Instance()->userCount(), before);
}

TEST_F(Accounts, EditRules)
{
    const int bob = dc()->addUser("bob", "pw", 1);
    ASSERT_GT(dc()->addUser("carol", "pw", 1), 0);

    // Works on a copy, so the record findUser() points to stays unchanged until editUser()
    // decides.
    Kessa_UserInfo rename = *dc()->findUser("bob");
    std::strcpy(rename.Name, "carol");
    EXPECT_EQ(dc()->editUser("bob", &rename), -2) << "the name belongs to another account";
    EXPECT_NE(dc()->findUser("bob"), nullptr);
    EXPECT_EQ(scalar(usersDb(), "SELECT COUNT(*) FROM Users WHERE Name = 'carol'").toInt(), 1);

    // The name is looked up before the record is checked: a null record gives -8 for an unknown
    // name and -1 for a known one.
    EXPECT_EQ(dc()->editUser("nobody", nullptr), -8);
    EXPECT_EQ(dc()->editUser("bob", nullptr), -1);

    Kessa_UserInfo admin = *dc()->findUser("admin");
    admin.Type = 1;
    admin.Right = 3;
    std::strcpy(admin.Password, "new");
    EXPECT_EQ(dc()->editUser("admin", &admin), 1);
    EXPECT_EQ(dc()->findUser("admin")->Type, 0) << "the type never changes";
    EXPECT_EQ(dc()->findUser("admin")->Right, 3);

    Kessa_UserInfo renamed = *dc()->findUser("bob");
    std::strcpy(renamed.Name, "robert");
    EXPECT_EQ(dc()->editUser("bob", &renamed), 1);
    ASSERT_NE(dc()->findUser("robert"), nullptr);
    // A rename keeps the id, so the account stays the same row under a new name.
    EXPECT_EQ(dc()->findUser("robert")->ID, bob);

    restart();
    EXPECT_EQ(dc()->verifyUserPassword("admin", "new"), 1);
    EXPECT_EQ(dc()->findUser("admin")->Type, 0);
    EXPECT_EQ(dc()->findUser("robert")->ID, bob);
}

TEST_F(Accounts, PasswordLengths)
{
    const QByteArray longest(63, 'p');
    ASSERT_GT(dc()->addUser("long", longest.constData(), 1), 0);
    // 63 bytes is the longest password accepted; one more is refused rather than cut.
    EXPECT_EQ(dc()->addUser("toolong", QByteArray(64, 'p').constData(), 1), -1);
    Kessa_UserInfo full = *dc()->findUser("long");
    std::memset(full.Password, 'q', sizeof full.Password);  // no terminator
    EXPECT_EQ(dc()->editUser("long", &full), -1);
    restart();
    EXPECT_EQ(dc()->verifyUserPassword("long", longest.constData()), 1) << "deciphered whole, not cut at 32 bytes";
}

TEST_F(Accounts, UnreadableStoredPasswordLocksTheAccount)
{
    ASSERT_GT(dc()->addUser("eve", "pw", 1), 0);
    // Dropped before the rows are edited, so that the next dc() loads the altered table.
    CDataCenter::UnInstance();
    // Rows that no longer decipher: a lower-case text, an odd text, an empty
    // column and a missing one.
    ASSERT_TRUE(execute(usersDb(),
                        {"UPDATE Users SET Password = lower(Password) WHERE Name = 'eve'",
                         "INSERT INTO Users (Name, Password, Type, Right) VALUES ('mallory', 'XYZ', 1, 1)",
                         "INSERT INTO Users (Name, Password, Type, Right) VALUES ('trent', '', 1, 1)",
                         "INSERT INTO Users (Name, Password, Type, Right) VALUES ('peggy', NULL, 1, 1)"}));
    dc();
    for (const char* name : {"eve", "mallory", "trent", "peggy"}) {
        // The empty password is tried as well, because an empty or missing column must not count
        // as a match for it.
        EXPECT_EQ(dc()->verifyUserPassword(name, ""), -7) << name;
        EXPECT_EQ(dc()->verifyUserPassword(name, "pw"), -7) << name;
    }
    // Setting a new password makes the account usable again.
    Kessa_UserInfo eve = *dc()->findUser("eve");
    std::strcpy(eve.Password, "fresh");
    EXPECT_EQ(dc()->editUser("eve", &eve), 1);
    EXPECT_EQ(dc()->verifyUserPassword("eve", "fresh"), 1);
}

TEST_F(Accounts, RemoveByNameNotCached)
{
    dc();
    // Inserted behind the running data centre, so findUser() misses the row while removal by name
    // still reaches the table.
    ASSERT_TRUE(execute(usersDb(), {"INSERT INTO Users (Name, Password, Type, Right) VALUES ('ghost', '', 1, 1)"}));
    EXPECT_EQ(dc()->findUser("ghost"), nullptr);
    EXPECT_TRUE(dc()->removeUser("ghost"));
    EXPECT_EQ(scalar(usersDb(), "SELECT COUNT(*) FROM Users WHERE Name = 'ghost'").toInt(), 0);
}

TEST_F(Accounts, WalkVisitsEveryAccountWhileRemoving)
{
    for (const char* name : {"a1", "a2", "a3"})
        ASSERT_GT(dc()->addUser(name, "pw", 1), 0);
    int visited = 0;
    for (Kessa_UserInfo* u = dc()->getFirstUser(); u; u = dc()->getNextUser()) {
        ++visited;
        // The name is copied first, as the removal takes away the record u points into.
        const QByteArray name(u->Name);
        EXPECT_TRUE(dc()->removeUser(name.constData()));
    }
    // Three added accounts and the administrator.
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(dc()->getFirstUser(), nullptr);
}

namespace {
// A Qt message handler is a plain function without a user argument, so the lines are collected in
// a global.
QStringList g_storeLines;
void keepStoreLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_storeLines << text;
}
}

// A start over an existing users.db keeps its accounts and says nothing
// about the table being there.
TEST_F(Accounts, AStartOverAnExistingFileIsQuiet)
{
    ASSERT_GT(dc()->addUser("carol", "pw", 1), 0);
    g_storeLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&keepStoreLine);
    restart();
    EXPECT_EQ(dc()->verifyUserPassword("carol", "pw"), 1);
    // The handler is process-wide, so it is put back before the final check; no ASSERT stands
    // between the two installs that could leave early and skip this.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_storeLines.filter(QStringLiteral("already exists")).isEmpty()) << g_storeLines.join('\n').toStdString();
}
