// The core inside a host process (tests/host/host_child.cpp): the host's
// standard output stays the host's, the core's lines go to the debug output
// and can be silenced, and a host that forgets Kessa_Client_UnInit still
// exits normally with what it stored kept, also while its video is open or
// its load still runs.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct ChildRun {
    int exitCode = -1;
    bool crashed = true;
    QByteArray out, err;
};

ChildRun runChild(const QString& folder, const char* mode, const QString& loggingRules,
                  const QStringList& more = {})
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!loggingRules.isEmpty())
        env.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
    child.setProcessEnvironment(env);
    // A copy of the program in the folder: its application folder.
    const QString program = folder + QStringLiteral("/host_child");
    if (!QFile::exists(program) && !QFile::copy(QStringLiteral(KESSA_HOST_CHILD), program))
        return {};
    child.start(program, QStringList{QString::fromLatin1(mode)} + more);
    ChildRun run;
    if (!child.waitForStarted(10000) || !child.waitForFinished(150000)) {
        child.kill();
        child.waitForFinished(5000);
        return run;
    }
    run.crashed = child.exitStatus() != QProcess::NormalExit;
    run.exitCode = child.exitCode();
    run.out = child.readAllStandardOutput();
    run.err = child.readAllStandardError();
    return run;
}

QStringList storedDeviceNames(const QString& file)
{
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("host-check"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT Name FROM Devices"));
            while (q.next())
                names << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("host-check"));
    return names;
}

} // namespace

TEST(HostProcess, ExitsNormallyAndWritesNothingToItsStandardOutput)
{
    struct Case {
        const char* mode;
        const char* rules;
        bool debugLines;   // the core's own lines reach the debug output
        bool stored;       // the added camera was committed
    } const cases[] = {
        {"uninit", "", true, true},
        {"uninit", "kessa.core.debug=false", false, true},
        {"forget", "", true, true},
        {"forget", "kessa.core.debug=false", false, true},
        {"forget-live", "", true, true},      // the video still open
        {"forget-early", "", false, false},   // the load after the login still running
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " rules '" + c.rules + "'");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const ChildRun run = runChild(dir.path(), c.mode, QString::fromLatin1(c.rules));
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, QByteArray()) << "the host's standard output";
        EXPECT_FALSE(run.err.contains("invalid pointer")) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("ERROR: ")) << run.err.toStdString();  // sanitizer reports
        EXPECT_FALSE(run.err.contains("runtime error")) << run.err.toStdString();
        if (std::strcmp(c.mode, "forget-early") != 0) {
            EXPECT_EQ(run.err.contains("CMonitorMdl::HandleOpenVideo() before"), c.debugLines) << run.err.toStdString();
        }
        EXPECT_FALSE(run.err.contains("already exists")) << "no table-exists line on a normal start";
        // What was committed before the exit is in the file.
        if (c.stored) {
            EXPECT_EQ(storedDeviceNames(dir.path() + "/data/users/admin/devices.db"), QStringList{"Camera A"});
        }
    }
}

// A host that returns from main without UnInit, with and without an
// application object of its own, 0 to 1,000 ms after its login while its
// stored camera logs in: none of fifty exits fails.
TEST(HostProcess, ReturningFromMainWithoutUnInitNeverFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ChildRun first = runChild(dir.path(), "uninit", QStringLiteral("kessa.core.debug=false"));
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const int delaysMs[] = {0, 10, 40, 150, 1000};
    int failed = 0;
    for (int i = 0; i < 50; ++i) {
        const QString delay = QString::number(delaysMs[i % 5]);
        const QString app = (i / 5) % 2 ? QStringLiteral("bare") : QStringLiteral("app");
        const ChildRun run = runChild(dir.path(), "exit", QStringLiteral("kessa.core.debug=false"), {delay, app});
        const bool bad = run.crashed || run.exitCode != 0 || run.err.contains("ERROR: ") ||
                         run.err.contains("runtime error") || run.err.contains("WARNING: ThreadSanitizer");
        if (bad) {
            ++failed;
            ADD_FAILURE() << "exit " << i << " after " << delay.toStdString() << " ms, " << app.toStdString()
                          << ": crashed " << run.crashed << " code " << run.exitCode << "\n"
                          << run.err.right(4000).toStdString();
        }
    }
    EXPECT_EQ(failed, 0);
    // What the first run committed is still there.
    EXPECT_EQ(storedDeviceNames(dir.path() + "/data/users/admin/devices.db"), QStringList{"Camera A"});
}
