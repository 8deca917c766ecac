// The device list backup file: export, import, and lines that must never
// reach the database as they stand.
#include "../store/StoreTestEnv.h"

#include "store/CDeviceListBackup.h"

#include <QFile>
#include <QTextStream>

using namespace kessa;
using storetest::deviceRecord;
using storetest::scalar;

namespace {

// The helpers read the backup file and the database directly, so the checks do not depend on the
// caches of the code under test.
class DeviceBackup : public storetest::StoreTest
{
protected:
    QString devicesDb(const char* user) const { return userFolder(user) + QStringLiteral("/devices.db"); }
    QStringList backupLines(const char* user) const
    {
        QFile f(userFolder(user) + QStringLiteral("/devices.backup"));
        // The marker line keeps a missing file apart from an empty one, which gives an empty list.
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {QStringLiteral("<missing>")};
        QStringList lines;
        QTextStream in(&f);
        while (!in.atEnd())
            lines << in.readLine();
        return lines;
    }
    void writeBackup(const char* user, const QByteArray& bytes) const
    {
        // Opened without text mode, so the line ends reach the file exactly as the test wrote
        // them.
        QFile f(userFolder(user) + QStringLiteral("/devices.backup"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void add(const char* name, const char* address)
    {
        Kessa_DeviceInfo d = deviceRecord(name, address);
        ASSERT_TRUE(CDeviceInfoManager::Instance()->insertDevice(d));
    }
    // The condition is pasted into the SQL text, so quotes in it must already be doubled; the
    // default "1" counts all rows.
    int devices(const char* user, const char* where = "1") const
    {
        return scalar(devicesDb(user), QStringLiteral("SELECT COUNT(*) FROM Devices WHERE %1").arg(QLatin1String(where))).toInt();
    }
};

} // namespace

// An empty store still gives a file, with no lines in it, and importing that file succeeds. Only a
// folder that does not exist gives -1.
TEST_F(DeviceBackup, EmptyStoreAndMissingFiles)
{
    login("a");
    ASSERT_EQ(dc()->exportDevices(userFolder("a")), 0);
    EXPECT_TRUE(backupLines("a").isEmpty());
    EXPECT_EQ(dc()->importDevices(userFolder("a")), 0);
    EXPECT_EQ(devices("a"), 0);
    EXPECT_EQ(dc()->importDevices(app() + QStringLiteral("/nowhere")), -1);
    EXPECT_EQ(dc()->exportDevices(app() + QStringLiteral("/nowhere")), -1);
}

TEST_F(DeviceBackup, ExportImportRoundTripWithQuotes)
{
    login("a");
    add("O'Brien's gate", "127.0.0.2");
    add("plain", "127.0.0.3");
    // A name of two quotes is the hardest case: each is doubled and the pair enclosed, so it
    // stands in the file as six quotes in a row.
    add("''", "127.0.0.4");
    ASSERT_EQ(dc()->exportDevices(userFolder("a")), 0);
    const QStringList lines = backupLines("a");
    ASSERT_EQ(lines.size(), 3);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith(QLatin1String(
            "insert into Devices(ID,GroupID,Name,Address,Port,CloudID,MAC,UserName,Password,AnalogChan,"
            "DigitalChan,AlarmChan,DeviceType,LoginType,Vendor,AlarmInputChan) values(")))
            << line.toStdString();
        EXPECT_TRUE(line.endsWith(QLatin1String(");")));
    }
    EXPECT_TRUE(lines[0].contains(QLatin1String("'O''Brien''s gate'")));

    // Into the same file: every ID exists, nothing is added.
    ASSERT_EQ(dc()->importDevices(userFolder("a")), 0);
    EXPECT_EQ(devices("a"), 3);

    // Into another operator's empty store: every row under its own ID.
    const QString hex = scalar(devicesDb("a"), QStringLiteral("SELECT Password FROM Devices WHERE Address = '127.0.0.3'")).toString();
    QDir().mkpath(userFolder("b"));  // before the login moves the stores there
    login("b");
    ASSERT_EQ(dc()->importDevices(userFolder("a")), 0);
    EXPECT_EQ(devices("b"), 3);
    EXPECT_EQ(devices("b", "Name = 'O''Brien''s gate' AND Address = '127.0.0.2'"), 1);
    EXPECT_EQ(devices("b", "Name = ''''''"), 1);
    EXPECT_EQ(scalar(devicesDb("b"), QStringLiteral("SELECT Password FROM Devices WHERE Address = '127.0.0.3'")).toString(), hex);
    EXPECT_EQ(scalar(devicesDb("b"), QStringLiteral("SELECT ID FROM Devices WHERE Name = 'plain'")),
              scalar(devicesDb("a"), QStringLiteral("SELECT ID FROM Devices WHERE Name = 'plain'")));
    // After the next load they are listed with their passwords deciphered.
    login("a");
    // Switching away and back makes the loader read b's rows, since the import wrote them to the
    // database file and the device list takes them from a load.
    login("b");
    ASSERT_EQ(dc()->getDeviceCount(), 3);
    EXPECT_STREQ(CDeviceInfoManager::Instance()->getDeviceByName(QStringLiteral("plain"))->Password, "pw");
}

// The backup holds one statement per line, so a name with a line break would be cut into two
// broken lines on import. The export leaves that row out, still writes the others and still
// returns 0.
TEST_F(DeviceBackup, LineBreakInANameIsNotExported)
{
    login("a");
    add("two\nlines", "127.0.0.5");
    add("fine", "127.0.0.6");
    ASSERT_EQ(dc()->exportDevices(userFolder("a")), 0);
    const QStringList lines = backupLines("a");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QLatin1String("'fine'")));
}

// Only well-formed lines for real Devices tables and columns add rows; each
// value is bound, so nothing in a line can change the statement.
TEST_F(DeviceBackup, ImportChecksEveryLine)
{
    login("a");
    {
        // A named connection leaves the default one alone. The block destroys db and q before
        // removeDatabase, which Qt requires because a connection must not be removed while still
        // in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("extra"));
        db.setDatabaseName(devicesDb("a"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE DevicesExtra (ID INTEGER PRIMARY KEY, Data BLOB)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("extra"));
    const QByteArray cols = "ID,GroupID,Name,Address,Port,UserName,LoginType";
    writeBackup("a",
        "insert into Devices(" + cols + ") values(10,0,'ok crlf','127.0.0.10',1,'u',0);\r\n"
        "INSERT INTO Devices (" + cols + ")   VALUES ( 11 , 0 , 'spaced' , '127.0.0.11' , 1 , 'u' , 0 )  \n"
        "insert into Groups(ID,Name) values(5,'g');\n"
        "insert into Devices(ID,Nope) values(12,'x');\n"
        "insert into Devices(ID,Name) values(13);\n"
        "insert into Devices(" + cols + ") values(14,0,'x','a',1,'u',0); DROP TABLE Groups;\n"
        "insert into Devices(" + cols + ") values(15,0,'x'); DROP TABLE Groups; --','a',1,'u',0);\n"
        "insert into Devices;DROP TABLE Groups(ID) values(16);\n"
        "insert into Devices(" + cols + ") values(17,0,'it''s; DROP TABLE Groups','127.0.0.17',1,'u',0);\n"
        "insert into DevicesExtra(ID,Data) values(1,E'00ff');\n"
        "insert into DevicesExtra(ID,Data) values(2,E'abc');\n"
        "insert into DevicesExtra(ID,Data) values(3,null);\n"
        "insert into DevicesExtra(ID,Data) values(4,E'');\n"
        "garbage\n"
        "\n");
    ASSERT_EQ(dc()->importDevices(userFolder("a")), 0);
    // Just 10, 11 and 17 are stored. A refused line does not stop the import, since 17 comes after
    // all the bad Devices lines, and the result is still 0.
    EXPECT_EQ(devices("a"), 3);
    EXPECT_EQ(devices("a", "ID = 10 AND Name = 'ok crlf'"), 1);
    EXPECT_EQ(devices("a", "ID = 11 AND Name = 'spaced' AND Port = 1"), 1);
    EXPECT_EQ(devices("a", "ID = 17 AND Name = 'it''s; DROP TABLE Groups'"), 1);
    EXPECT_EQ(scalar(devicesDb("a"), QStringLiteral("SELECT typeof(ID) FROM Devices WHERE ID = 11")).toString(),
              QStringLiteral("integer"));
    // The table still exists, so no DROP was run, and it is empty, so the line for Groups was
    // refused.
    EXPECT_EQ(scalar(devicesDb("a"), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Groups'")).toInt(), 1);
    EXPECT_EQ(scalar(devicesDb("a"), QStringLiteral("SELECT COUNT(*) FROM Groups")).toInt(), 0);
    // The length is given because the first byte is zero and would end a plain C string.
    EXPECT_EQ(scalar(devicesDb("a"), QStringLiteral("SELECT Data FROM DevicesExtra WHERE ID = 1")).toByteArray(),
              QByteArray("\x00\xff", 2));
    // An odd number of digits is read as if a zero stood in front: abc becomes 0a bc.
    EXPECT_EQ(scalar(devicesDb("a"), QStringLiteral("SELECT Data FROM DevicesExtra WHERE ID = 2")).toByteArray(),
              QByteArray("\x0a\xbc", 2));
    EXPECT_TRUE(scalar(devicesDb("a"), QStringLiteral("SELECT Data FROM DevicesExtra WHERE ID = 3")).isNull());
    // Four lines name this table and three rows arrive: the one with E'' is refused, while null is
    // stored as a null value.
    EXPECT_EQ(scalar(devicesDb("a"), QStringLiteral("SELECT COUNT(*) FROM DevicesExtra")).toInt(), 3);

    // The blob table goes out with the export too.
    ASSERT_EQ(dc()->exportDevices(userFolder("a")), 0);
    // Blobs go out in the same E'..' form with lower-case digits that the import reads, so an
    // exported line can be imported again unchanged.
    EXPECT_TRUE(backupLines("a").contains(QStringLiteral("insert into DevicesExtra(ID,Data) values(1,E'00ff');")));
    EXPECT_TRUE(backupLines("a").contains(QStringLiteral("insert into DevicesExtra(ID,Data) values(3,null);")));
}
