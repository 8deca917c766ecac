// The restore program on its own, from an application folder of the test's:
// a backup put in place of an account's data folder (databases, settings,
// pictures; what the backup set does not name kept), refusals and failures
// that leave the data folder as it was, the wait for the main and tray
// programs to end, and the main program started again afterwards.
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Missing parent folders are made first, so callers can name a path several levels deep. An
// existing file is cut to nothing, and a short write counts as failure just like a failed open.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty. The checks below compare against non-empty bytes,
// so a missing file still fails them.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A database in WAL mode whose table t holds the values; the connection is
// left open by the caller's choice so that its log stays beside it.
bool makeDatabase(const QString& file, const QList<int>& values, bool keepLog = false)
{
    // The path is part of the connection name, so each database made gets a connection of its own.
    const QString name = QStringLiteral("quillon_make_") + file;
    bool ok = QDir().mkpath(QFileInfo(file).absolutePath());
    {
        // The inner block ends the lives of db and q before removeDatabase() below; Qt warns about
        // a connection still in use when handles to it remain.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (ok && db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
            for (int v : values)
                ok = ok && q.exec(QStringLiteral("INSERT INTO t VALUES (%1)").arg(v));
            q.finish();
            // The copy has to be taken before close(): SQLite folds the log into the database and
            // deletes it when the last connection closes. The connection is closed either way;
            // keepLog only leaves the extra file ending in .kept-wal.
            if (keepLog) {
                // A copy of the log as a crashed writer leaves it.
                ok = ok && QFile::copy(file + QStringLiteral("-wal"), file + QStringLiteral(".kept-wal"));
            }
            db.close();
        } else {
            ok = false;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Returns the rows in the order they were inserted. A database that cannot be opened gives the
// single value -1, a failed query an empty list, so neither passes for the expected rows.
QList<int> values(const QString& file)
{
    const QString name = QStringLiteral("quillon_read");
    QList<int> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // The options count only when set before open(). Read-only also keeps SQLite from creating
        // an empty database where the file is missing.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT v FROM t ORDER BY rowid")))
                while (q.next())
                    out << q.value(0).toInt();
            q.finish();
            db.close();
        } else {
            out << -1;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Every file under the folder with its bytes.
QMap<QString, QByteArray> tree(const QString& folder)
{
    // The map is keyed by relative path, so comparing two snapshots with one == finds added,
    // removed and changed files alike.
    QMap<QString, QByteArray> out;
    // Hidden files are included so that leftovers with a dot name show up. Folders are not listed:
    // an empty one leaves no trace in the result.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        out.insert(QDir(folder).relativeFilePath(f), readFile(f));
    }
    return out;
}

// QFile::copy() refuses to overwrite, hence the removal first; its result is ignored because the
// target usually does not exist yet.
bool copyExecutable(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// Each test works on a fresh application folder and backup built by init(), which Qt Test calls
// before every test function and every data row. The tests start the real program as a separate
// process and judge it by exit code, output and the files it leaves.
class QuillonProgram : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void restores();
    void refusalsAndFailuresLoseNothing_data();
    void refusalsAndFailuresLoseNothing();
    void waitsForTheTrayProgramToEnd();

private:
    // Runs the program with the arguments; its exit code, -1 when it did not end.
    int runQuillon(const QStringList& args, QString* err = nullptr);
    // The mark that the shell script in place of the main program leaves beside itself. Its
    // presence is the only sign of a restart the tests have.
    QString started() const { return m_app + QStringLiteral("/norla-started"); }

    // Owns the folder that the three paths below lie in; they are valid only while it lives.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_app;
    QString m_data;
    QString m_backup;
};

void QuillonProgram::init()
{
    // Assigning a new folder destroys the previous one, which deletes its whole tree, so nothing
    // carries over from the test before.
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_app = m_tmp->path() + QStringLiteral("/app");
    m_data = m_app + QStringLiteral("/data/users/admin");
    m_backup = m_tmp->path() + QStringLiteral("/backup");
    QVERIFY(QDir().mkpath(m_app));
    // The program is copied into the test's folder so that it runs beside its own Norla and data
    // folders, not those of the build.
    QVERIFY(copyExecutable(QStringLiteral(KESSA_QUILLON), m_app + QStringLiteral("/Quillon")));
    // The main program's stand-in notes its start.
    QVERIFY(writeFile(m_app + QStringLiteral("/Norla"), "#!/bin/sh\ntouch \"$(dirname \"$0\")/norla-started\"\n"));
    QVERIFY(QFile::setPermissions(m_app + QStringLiteral("/Norla"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // The account's data as it is now.
    QVERIFY(makeDatabase(m_data + QStringLiteral("/devices.db"), {7, 8, 9, 10}, true));
    // This database and maps/new.jpg have no counterpart in the backup, and restores() expects
    // both to be gone. By contrast notes.txt, readme.txt and the capture have none either but must
    // survive.
    QVERIFY(makeDatabase(m_data + QStringLiteral("/added-later.db"), {1}));
    QVERIFY(writeFile(m_data + QStringLiteral("/config.ini"), "[Test]\nMarker=99\n"));
    QVERIFY(writeFile(m_data + QStringLiteral("/map.xml"), "<maps changed=\"1\"/>"));
    QVERIFY(writeFile(m_data + QStringLiteral("/maps/floor.png"), "changed floor"));
    QVERIFY(writeFile(m_data + QStringLiteral("/maps/new.jpg"), "added after the backup"));
    QVERIFY(writeFile(m_data + QStringLiteral("/maps/notes.txt"), "not a picture"));
    QVERIFY(writeFile(m_data + QStringLiteral("/readme.txt"), "not of the set"));
    QVERIFY(writeFile(m_data + QStringLiteral("/captures/one.bmp"), "a capture"));
    // A stale log of the current devices.db beside it.
    QVERIFY(QFile::rename(m_data + QStringLiteral("/devices.db.kept-wal"), m_data + QStringLiteral("/devices.db-wal")));
    // A second account, there to show that a restore of admin leaves its neighbours alone.
    QVERIFY(writeFile(m_app + QStringLiteral("/data/users/other/config.ini"), "[Test]\nMarker=5\n"));

    // The backup.
    QVERIFY(makeDatabase(m_backup + QStringLiteral("/devices.db"), {1, 2, 3}));
    // The marker differs in each place: 99 in the current data, 42 in the backup, 5 in the other
    // account. The value read afterwards therefore tells which file it came from.
    QVERIFY(writeFile(m_backup + QStringLiteral("/config.ini"), "[Test]\nMarker=42\n"));
    QVERIFY(writeFile(m_backup + QStringLiteral("/map.xml"), "<maps/>"));
    QVERIFY(writeFile(m_backup + QStringLiteral("/maps/floor.png"), "backed-up floor"));
    QVERIFY(writeFile(m_backup + QStringLiteral("/maps/yard.bmp"), "backed-up yard"));
    QVERIFY(writeFile(m_backup + QStringLiteral("/extra.txt"), "the backup folder's own"));
}

// Also gives -1 when the program could not be started or crashed, and then leaves err untouched. A
// program still running after 90 seconds is killed when p goes out of scope.
int QuillonProgram::runQuillon(const QStringList& args, QString* err)
{
    QProcess p;
    p.start(m_app + QStringLiteral("/Quillon"), args);
    if (!p.waitForFinished(90000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitCode();
}

void QuillonProgram::restores()
{
    QString err;
    QCOMPARE(runQuillon({m_backup, m_data, QStringLiteral("Norla")}, &err), 0);
    QVERIFY2(err.contains(QStringLiteral("Quillon: restored")), qPrintable(err));
    // Set files the backup lacks did not exist then; an old log never meets
    // the restored database (looked at before any read opens one).
    for (const char* gone : {"added-later.db", "maps/new.jpg", "devices.db-wal", "devices.db-shm", "extra.txt"})
        QVERIFY2(!QFileInfo::exists(m_data + QLatin1Char('/') + QLatin1String(gone)), gone);
    QCOMPARE(values(m_data + QStringLiteral("/devices.db")), QList<int>({1, 2, 3}));
    QCOMPARE(readFile(m_data + QStringLiteral("/config.ini")), QByteArray("[Test]\nMarker=42\n"));
    QCOMPARE(readFile(m_data + QStringLiteral("/map.xml")), QByteArray("<maps/>"));
    QCOMPARE(readFile(m_data + QStringLiteral("/maps/floor.png")), QByteArray("backed-up floor"));
    QCOMPARE(readFile(m_data + QStringLiteral("/maps/yard.bmp")), QByteArray("backed-up yard"));
    // What the set does not name stays.
    QCOMPARE(readFile(m_data + QStringLiteral("/readme.txt")), QByteArray("not of the set"));
    QCOMPARE(readFile(m_data + QStringLiteral("/maps/notes.txt")), QByteArray("not a picture"));
    QCOMPARE(readFile(m_data + QStringLiteral("/captures/one.bmp")), QByteArray("a capture"));
    // No folder left beside the accounts', the other account untouched.
    QCOMPARE(QDir(m_app + QStringLiteral("/data/users")).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("admin"), QStringLiteral("other")}));
    QCOMPARE(readFile(m_app + QStringLiteral("/data/users/other/config.ini")), QByteArray("[Test]\nMarker=5\n"));
    // The script may leave its mark after Quillon itself has ended, so the check polls for up to
    // 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started()), 10000);
    // Again from the same backup: the same result.
    QFile::remove(started());
    // The mark was removed just before, so the one awaited below can only come from this run. The
    // third argument is empty here, and the main program is still expected to start.
    QCOMPARE(runQuillon({m_backup, m_data, QString()}), 0);
    QCOMPARE(values(m_data + QStringLiteral("/devices.db")), QList<int>({1, 2, 3}));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started()), 10000);
}

void QuillonProgram::refusalsAndFailuresLoseNothing_data()
{
    // The first two columns hold keys, not paths: Qt Test fills the table before init() runs, when
    // the folder for the row does not exist yet. The test body turns them into paths.
    QTest::addColumn<QString>("backup");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("broken database") << "backup" << "data" << "broken" << 1 << true;
    QTest::newRow("copy fails half way") << "backup" << "data" << "blocked" << 1 << true;
    QTest::newRow("empty backup folder") << "empty" << "data" << "" << 1 << true;
    QTest::newRow("missing backup folder") << "missing" << "data" << "" << 1 << true;
    QTest::newRow("backup inside the data folder") << "inside" << "data" << "" << 1 << true;
    QTest::newRow("all accounts' folder") << "backup" << "users" << "" << 1 << true;
    QTest::newRow("a folder elsewhere") << "backup" << "elsewhere" << "" << 1 << true;
    // An empty data key makes the test pass the backup folder alone. This is the one row that
    // expects code 2 and no restart.
    QTest::newRow("too few arguments") << "backup" << "" << "" << 2 << false;
}

void QuillonProgram::refusalsAndFailuresLoseNothing()
{
    QFETCH(QString, backup);
    QFETCH(QString, data);
    QFETCH(QString, prepare);
    QFETCH(int, code);
    QFETCH(bool, restarts);
    const QString elsewhere = m_tmp->path() + QStringLiteral("/elsewhere");
    QVERIFY(writeFile(elsewhere + QStringLiteral("/config.ini"), "[Test]\nMarker=1\n"));
    // 8192 bytes of the letter z have a database's file name but not the header SQLite looks for.
    if (prepare == QLatin1String("broken"))
        QVERIFY(writeFile(m_backup + QStringLiteral("/logs.db"), QByteArray(8192, 'z')));
    if (prepare == QLatin1String("blocked")) {
        // The data folder holds a folder where the backup's database must go.
        QVERIFY(makeDatabase(m_backup + QStringLiteral("/zz.db"), {5}));
        // The folder holds another one, so a plain removal cannot clear the way for the file.
        QVERIFY(QDir().mkpath(m_data + QStringLiteral("/zz.db/inside")));
    }
    QVERIFY(QDir().mkpath(m_tmp->path() + QStringLiteral("/empty")));
    // Made for every row and a sound database in itself, so the "inside" row turns on where the
    // backup lies, not on what it holds.
    QVERIFY(makeDatabase(m_data + QStringLiteral("/inside/devices.db"), {4}));
    const QMap<QString, QString> folders = {
        {QStringLiteral("backup"), m_backup},
        {QStringLiteral("empty"), m_tmp->path() + QStringLiteral("/empty")},
        {QStringLiteral("missing"), m_tmp->path() + QStringLiteral("/missing")},
        {QStringLiteral("inside"), m_data + QStringLiteral("/inside")},
        {QStringLiteral("data"), m_data},
        {QStringLiteral("users"), m_app + QStringLiteral("/data/users")},
        {QStringLiteral("elsewhere"), elsewhere},
    };
    // Taken after all preparation above, so that only what the program does can make a difference.
    // It covers both accounts.
    const auto before = tree(m_app + QStringLiteral("/data"));
    const auto beforeElsewhere = tree(elsewhere);
    QStringList args = {folders.value(backup)};
    if (!data.isEmpty())
        args << folders.value(data) << QStringLiteral("Norla");
    QString err;
    QCOMPARE(runQuillon(args, &err), code);
    QVERIFY2(!err.contains(QStringLiteral("restored ")), qPrintable(err));
    QCOMPARE(tree(m_app + QStringLiteral("/data")), before);
    QCOMPARE(tree(elsewhere), beforeElsewhere);
    // The snapshots list files only; an empty working folder left beside the accounts would show
    // up just here.
    QCOMPARE(QDir(m_app + QStringLiteral("/data/users")).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("admin"), QStringLiteral("other")}));
    if (restarts)
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started()), 10000);
    else
        QVERIFY(!QFile::exists(started()));
}

void QuillonProgram::waitsForTheTrayProgramToEnd()
{
    // A process running the tray program's file.
    QVERIFY(copyExecutable(QStringLiteral("/bin/sleep"), m_app + QStringLiteral("/Calendo")));
    QProcess tray;
    tray.start(m_app + QStringLiteral("/Calendo"), {QStringLiteral("600")});
    QVERIFY(tray.waitForStarted());
    QProcess quillon;
    // Output and error text arrive in one stream, so the search below works whichever of the two
    // carries the message.
    quillon.setProcessChannelMode(QProcess::MergedChannels);
    quillon.start(m_app + QStringLiteral("/Quillon"), {m_backup, m_data, QStringLiteral("Norla")});
    QVERIFY(quillon.waitForStarted());
    QByteArray out;
    // The loop ends when the message is seen, when 20 seconds are over, or when a second passes
    // without output. Pieces are gathered in out because the text may arrive split over several
    // reads.
    QDeadlineTimer deadline(20000);
    while (!out.contains("waiting for 1 process") && !deadline.hasExpired() && quillon.waitForReadyRead(1000))
        out += quillon.readAll();
    QVERIFY2(out.contains("waiting for 1 process"), out.constData());
    // Still waiting: nothing touched.
    QCOMPARE(quillon.state(), QProcess::Running);
    // Still the values from init(); after the tray process ends the same call must give 1, 2, 3.
    QCOMPARE(values(m_data + QStringLiteral("/devices.db")), QList<int>({7, 8, 9, 10}));
    QVERIFY(!QFile::exists(started()));
    tray.kill();
    // Waiting also collects the ended child; until then it would stay in the process table as a
    // zombie.
    QVERIFY(tray.waitForFinished());
    QVERIFY(quillon.waitForFinished(30000));
    out += quillon.readAll();
    QVERIFY2(quillon.exitCode() == 0, out.constData());
    QCOMPARE(values(m_data + QStringLiteral("/devices.db")), QList<int>({1, 2, 3}));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started()), 10000);
}

// Runs without a display, as only a core application is created. The moc include after it is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(QuillonProgram)
#include "test_quillon.moc"
