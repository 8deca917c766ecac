// The files a start leaves behind: every store the core opens for an operator
// is in WAL mode (a reader never waits for a writer), read back through a
// fresh connection of each file.
#include "RoadTestSupport.h"
#include "SimClientSupport.h"

#include "DevSim.h"
#include "store/CCoreSettings.h"

#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace kessa;

namespace {

// Gives the journal mode as SQLite names it, or an empty string when the file cannot be opened or
// the query fails, which then fails the comparison with "wal".
QString journalMode(const QString& path)
{
    QString mode;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("journal-probe"));
        db.setDatabaseName(path);
        // Read-only, so the probe can neither create a file nor change the mode it is asking for.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next())
                mode = q.value(0).toString();
        }
    }
    // Must come after the inner block, because Qt wants no database or query object left on a
    // connection that is being removed.
    QSqlDatabase::removeDatabase(QStringLiteral("journal-probe"));
    return mode;
}

} // namespace

TEST(StoreFiles, EveryStoreOfAStartIsInWalMode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CCoreSettings::setApplicationFolder(dir.path());
    devsim::Simulator::instance().reset(true);
    roadtest::EventSink sink;
    // A fatal failure inside a helper only leaves the helper; this macro ends the test as well.
    ASSERT_NO_FATAL_FAILURE(roadtest::startClient(sink));
    // WAL mode is stored in the database file, so it can still be read after the client has
    // stopped.
    roadtest::stopClient();

    std::map<QString, QString> modes;
    QDirIterator it(dir.path(), {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        modes[QFileInfo(path).fileName()] = journalMode(path);
    }
    // Without this loop a scan that found no files would pass, since the next loop would have
    // nothing to check.
    for (const char* store : {"users.db", "devices.db", "tour.db", "view.db", "calendo.db", "alarmSetting.db",
                              "storage.db"})
        EXPECT_EQ(modes.count(QLatin1String(store)), 1u) << store << " was not opened by the start";
    for (const auto& [name, mode] : modes)
        EXPECT_EQ(mode.toStdString(), "wal") << name.toStdString();
}
