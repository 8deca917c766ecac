// The real Calendo program from an application folder of its own: it
// logs in with the remembered account, 7 ends it (status 0, exit 0); a
// second start with an identity on its standard input ends at once, one
// without shows "Calendo is running"; after SIGKILL the next start runs.
#include "CMainIni.h"
#include "CalendoRunStatus.h"
#include "PasswordHex.h"
#include "GuiTestSupport.h"
#include "XSession.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

// The slots share one application folder and config file, and each ends the program it started
// before the next slot begins. This matters because a start beside a running program does not
// become a second tray.
class TrayProgram : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    // The link between the test and the program: the test writes accounts and the 7 here, and
    // reads back the status and the account the program saved.
    QString config;

    // Starts the copied program in one of three ways: with an identity on its standard input, with
    // an empty input that is closed at once, or, when pipe is false, with the null device. Returns
    // null if it does not start within 10 s. The caller owns the process, and destroying a running
    // QProcess kills it.
    std::unique_ptr<QProcess> start(const QByteArray& identity = QByteArray(), bool pipe = true)
    {
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(folder.path());
        // Both output channels arrive as one stream, so waitOutput() finds a line whichever of
        // them the program prints it to.
        p->setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_LOGGING_RULES", "kessa.core.debug=false");
        // The program has to show its windows on the X server for the test to find and grab them
        // there.
        env.insert("QT_QPA_PLATFORM", "xcb");
        p->setProcessEnvironment(env);
        if (!pipe)
            p->setStandardInputFile(QProcess::nullDevice());
        p->start(folder.path() + "/Calendo", QStringList());
        if (!p->waitForStarted(10000))
            return nullptr;
        if (pipe) {
            if (!identity.isEmpty())
                p->write(identity);
            // Closing the channel gives the program the end of its input, also when no identity
            // was written.
            p->closeWriteChannel();
        }
        return p;
    }

    int status() { return CalendoRunStatus::read(config, -1); }

    // Collects the output in *all until the line appears, the program ends or the time is up. The
    // search covers the whole text so far, so a line split over two reads is still found.
    bool waitOutput(QProcess* p, const QByteArray& line, int ms, QByteArray* all)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            p->waitForReadyRead(50);
            *all += p->readAll();
            if (all->contains(line))
                return true;
            // An ended program prints nothing more, so the remaining time is not waited out.
            if (p->state() == QProcess::NotRunning)
                return all->contains(line);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // A copy and not a link, because Qt resolves a link to its target when it works out the
        // application's folder, which would then not be this one.
        QVERIFY(QFile::copy(KESSA_CALENDO, folder.path() + "/Calendo"));
        QFile(folder.path() + "/Calendo").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::link(QStringLiteral(KESSA_BIN "/skin"), folder.path() + "/skin");
        config = folder.path() + "/config.ini";
        CMainIni::setApplicationFolder(folder.path());
        // The remembered account for the first start, and a 7 as an earlier stop would leave it.
        kessa::CIniStore::write(config, {{"Calendo/UserName", "admin"},
                                         {"Calendo/Password", QString::fromLatin1(encryptToHex("qelto"))},
                                         {"Calendo/RunStatus", 7}});
    }

    void runsUntilSevenThenEndsWithZero()
    {
        QByteArray out;
        auto p = start();
        QVERIFY(p);
        // A stale 7 left by an earlier stop does not end the new start.
        QVERIFY(waitOutput(p.get(), "Calendo status 2", 30000, &out));
        QTRY_VERIFY_WITH_TIMEOUT(status() == 5, 30000);
        QVERIFY(p->state() == QProcess::Running);

        // A second start with an identity: gone at once, status untouched.
        auto second = start(QByteArray("admin\0qelto\0", 12));
        QVERIFY(second);
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(status(), 5);
        // Without one: the box, which stays until closed.
        QByteArray boxOut;
        auto third = start();
        QVERIFY(third);
        QVERIFY(waitOutput(third.get(), "Calendo is running box", 30000, &boxOut));
        // The box as the X server shows it (the program shares this test's
        // Xvfb), once drawn.
        kessa_test::XSession x;
        QVERIFY(x.ok());
        QRect box;
        // Each round builds the rectangle anew from the windows of that process, so an area seen
        // earlier does not linger. The grab is tried only once there is an area, and it must show
        // something drawn.
        QVERIFY2(kessa_test::waitFor([&] {
                     box = QRect();
                     for (const kessa_test::XSession::Window& w : x.windowsOf(third->processId()))
                         box |= w.area;
                     return !box.isEmpty() && kessa_test::painted(QGuiApplication::primaryScreen()
                                                                      ->grabWindow(0, box.x(), box.y(), box.width(), box.height())
                                                                      .toImage());
                 }, 30000),
                 "the second start without an identity shows its box");
        kessa_test::screenshotArea(box, QStringLiteral("calendo_is_running"));
        QVERIFY(third->state() == QProcess::Running);
        // Nobody will press the box's button, so the process is killed; the first program goes on
        // running.
        third->kill();
        third->waitForFinished(10000);

        // No password in its command line or environment.
        const QString proc = QStringLiteral("/proc/%1/").arg(p->processId());
        // Read while the program still runs, as its /proc entry goes with it. Both files are lists
        // separated by zero bytes, so they are searched as raw bytes.
        for (const char* file : {"cmdline", "environ"}) {
            QFile f(proc + file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(!f.readAll().contains("qelto"));
        }

        QElapsedTimer t;
        t.start();
        CalendoRunStatus::write(config, 7);
        QVERIFY(p->waitForFinished(10000));
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        // The program puts the status back to 0 as it ends, whereas the dialog's watcher alone
        // leaves the 7 in place.
        QCOMPARE(status(), 0);
    }

    void handedOverIdentityIsUsed()
    {
        // A remembered account that fails; the handed-over one logs in.
        kessa::CIniStore::write(config, {{"Calendo/UserName", "nobody"}});
        // The length is given because the text holds zero bytes: 5 + 1 + 5 + 1 = 12. Without it
        // the array would end at the first zero and carry only "admin".
        auto p = start(QByteArray("admin\0qelto\0", 12));
        QVERIFY(p);
        QTRY_VERIFY_WITH_TIMEOUT(status() == 5, 30000);
        QTRY_COMPARE(kessa::CIniStore(config).value("Calendo/UserName").toString(), QStringLiteral("admin"));
        // Killed: the next start still runs.
        ::kill(pid_t(p->processId()), SIGKILL);
        QVERIFY(p->waitForFinished(10000));
        auto next = start(QByteArray("admin\0qelto\0", 12));
        QVERIFY(next);
        QByteArray out;
        // The killed program left its 5 in the file, so the status alone would not show that the
        // new one is up; its own output is waited for first.
        QVERIFY(waitOutput(next.get(), "Calendo running", 30000, &out));
        QTRY_VERIFY_WITH_TIMEOUT(status() == 5, 30000);
        CalendoRunStatus::write(config, 7);
        QVERIFY(next->waitForFinished(10000));
        QCOMPARE(next->exitCode(), 0);
        QCOMPARE(status(), 0);
    }

    // A failed login gives status 3 but does not end the program: it stays until the 7.
    void aFailedLoginStaysInTheTray()
    {
        kessa::CIniStore::write(config, {{"Calendo/UserName", "admin"}, {"Calendo/Password", ""}});
        auto p = start(QByteArray(), false);
        QVERIFY(p);
        QTRY_VERIFY_WITH_TIMEOUT(status() == 3, 30000);
        // Leaves the program some time after the failure, so that one about to quit would be gone
        // by the next check.
        QTest::qWait(300);
        QVERIFY(p->state() == QProcess::Running);
        CalendoRunStatus::write(config, 7);
        QVERIFY(p->waitForFinished(10000));
        QCOMPARE(p->exitCode(), 0);
    }
};

int main(int argc, char** argv)
{
    kessa_test::GuiStart start;
    // The test itself needs the X server too, as it grabs the screen, and the programs it starts
    // inherit its display.
    start.xcb = true;
    start.dpi96 = true;
    return kessa_test::runOnXvfb<TrayProgram>(argc, argv, start);
}
#include "test_tray_program.moc"
