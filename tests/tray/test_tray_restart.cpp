// The real Calendo program with a tray on its X server (the test's own
// host): the operator clicks its icon, the login dialog opens, another
// user is typed in and OK asks for a restart. "No" saves nothing and keeps
// the login; "Yes" ends the program with 799, after which exactly one new
// copy starts (the old one's guard released first) and logs in as the new
// user.
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CalendoRunStatus.h"
#include "KessaUserRecords.h"
#include "PasswordHex.h"
#include "ProgramProcesses.h"
#include "TrayHost.h"
#include "XSession.h"
#include "GuiTestSupport.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <csignal>
#include <memory>

using tray_test::TrayHost;
using kessa_test::XSession;

namespace {

QImage grab(const QRect& area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

int differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The icon as the X server shows it carries the program icon's red record mark.
bool iconDrawn(const QRect& area)
{
    const QImage image = grab(area);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                return true;
        }
    return false;
}

} // namespace

class TrayRestart : public QObject
{
    Q_OBJECT

    QString folder;
    QString config;
    QString program;
    QString log;
    std::unique_ptr<TrayHost> host;
    std::unique_ptr<XSession> x;

    std::unique_ptr<QProcess> start(const QString& logName)
    {
        log = folder + "/" + logName;
        CalendoRunStatus::write(config, 0);
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_LOGGING_RULES", "kessa.core.debug=false");
        env.insert("QT_QPA_PLATFORM", "xcb");
        // No session bus, so no status-notifier watcher: the X11 tray it is.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder + "/no-session-bus");
        p->setProcessEnvironment(env);
        p->setStandardInputFile(QProcess::nullDevice());
        // A file, not a pipe: the copy a restart starts writes there too.
        p->setStandardOutputFile(log, QIODevice::Append);
        p->setStandardErrorFile(log, QIODevice::Append);
        p->start(program, QStringList());
        if (!p->waitForStarted(10000))
            return nullptr;
        return p;
    }

    QByteArray output() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int lines(const char* text) const { return int(output().count(text)); }
    int status() const { return CalendoRunStatus::read(config, -1); }
    QString rememberedUser() const { return kessa::CIniStore(config).value("Calendo/UserName").toString(); }
    QString rememberedPassword() const
    {
        QByteArray plain;
        if (!decryptFromHex(kessa::CIniStore(config).value("Calendo/Password").toString().toLatin1(), &plain))
            return QStringLiteral("<bad>");
        return QString::fromLocal8Bit(plain);
    }

    // The processes running the program file (ended ones not yet reaped aside).
    QList<qint64> processes() const { return kessa_test::processesOf(program); }

    // Waits for the running program's icon in the tray, drawn; clicks it
    // and waits for the dialog; types the account in and presses OK;
    // waits for the question. Fills the question box's window.
    void switchAccount(qint64 pid, int docksBefore, const QString& user, const QString& password,
                       XSession::Window* box, const QString& shotPrefix)
    {
        QVERIFY(host->waitFor([&](const TrayHost::State& s) {
            return s.docks > docksBefore && s.icons.size() == 1 && s.icons.first().mapped;
        }, 30000));
        const QRect icon = host->state().icons.first().area;
        QCOMPARE(icon.size(), QSize(TrayHost::kIconSize, TrayHost::kIconSize));
        QTRY_VERIFY_WITH_TIMEOUT(iconDrawn(icon), 10000);
        kessa_test::screenshotArea(icon.adjusted(-4, -4, 4, 4), shotPrefix + "_icon");

        x->click(icon.center());
        const XSession::Window dialog = x->waitForWindow(pid, QStringLiteral("Calendo"), 10000);
        QVERIFY2(dialog.id, "the tray icon's click opens the login dialog");
        QVERIFY(x->focus(dialog.id));
        // The remembered account is shown; the first field after the
        // start-with-session box is the user name.
        x->keys({"Tab", "ctrl+a"});
        x->type(user);
        x->keys({"Tab", "ctrl+a"});
        x->type(password);
        kessa_test::screenshotArea(dialog.area, shotPrefix + "_dialog");
        x->keys({"Tab"});
        const QImage before = grab(QGuiApplication::primaryScreen()->geometry());
        x->keys({"space"});

        const XSession::Window backdrop = x->waitForWindow(pid, QStringLiteral("Prompt"), 10000);
        QVERIFY2(backdrop.id, "OK with another user asks for a restart");
        // The box itself: the program's other window, centred on the backdrop.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const XSession::Window& w : x->windowsOf(pid))
                    if (w.id != backdrop.id && w.id != dialog.id &&
                        (w.area.center() - backdrop.area.center()).manhattanLength() <= 2)
                        *box = w;
                return box->id != 0;
            }(),
            10000);
        // Shown once drawn: where the box reaches past the dialog (nothing
        // else of the program's there), or else over the dialog, the screen
        // has changed.
        QRect part = box->area.adjusted(0, 8, 0, -8);
        const bool past = part.left() < dialog.area.left();
        if (past)
            part.setRight(dialog.area.left() - 1);
        else
            part = box->area.intersected(dialog.area);
        const int enough = part.width() * part.height() / (past ? 2 : 100);
        QTRY_VERIFY_WITH_TIMEOUT(differing(grab(part), before.copy(part)) > enough, 10000);
        kessa_test::screenshotArea(box->area.united(backdrop.area), shotPrefix + "_question");
        QVERIFY(x->focus(box->id));
    }

private slots:
    void initTestCase()
    {
        x = std::make_unique<XSession>();
        QVERIFY2(x->ok(), "an X connection with XTest");
        folder = QCoreApplication::applicationDirPath();
        program = folder + "/Calendo";
        QVERIFY(QFile::copy(KESSA_CALENDO, program));
        QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        CMainIni::setApplicationFolder(folder);
        CMainIni::resetCache();
        config = CMainIni::applicationConfigPath();

        // A second operator with the record right, made by the administrator.
        CGlobalLogic* facade = CGlobalLogic::Instance(0);
        QCOMPARE(facade->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()), 1);
        QVERIFY(facade->addUser(QStringLiteral("recorder"), QStringLiteral("pw2"),
                                (1 << USER_RIGHT_LIVE_VIEW) | (1 << USER_RIGHT_RECORD)) > 0);
        CGlobalLogic::UnInstance();
        kessa::CIniStore::write(config, {{"Calendo/UserName", "admin"},
                                         {"Calendo/Password", QString::fromLatin1(encryptToHex("qelto"))}});

        host = std::make_unique<TrayHost>();
        QVERIFY2(host->ok(), "the tray selection is this host's");
    }

    // A failed case leaves no copy running, and its output to read.
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            const TrayHost::State s = host->state();
            qWarning().noquote() << "tray: docks" << s.docks << "gone" << s.gone << "icons" << s.icons.size()
                                 << "\n" << output();
        }
        for (qint64 pid : processes())
            ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(processes().isEmpty(), 10000);
    }

    void cleanupTestCase()
    {
        for (qint64 pid : processes())
            ::kill(pid_t(pid), SIGKILL);
        host.reset();
    }

    void noKeepsTheLogin()
    {
        const int docks = host->state().docks;
        auto p = start("no.log");
        QVERIFY(p);
        QTRY_VERIFY_WITH_TIMEOUT(status() == 5, 30000);
        XSession::Window box;
        switchAccount(p->processId(), docks, "recorder", "pw2", &box, "restart_no");
        if (QTest::currentTestFailed())
            return;
        // The question's second button.
        x->keys({"Tab", "Return"});
        QVERIFY(x->waitForNoWindow(p->processId(), QStringLiteral("Prompt"), 10000));
        QVERIFY(x->waitForNoWindow(p->processId(), QStringLiteral("Calendo"), 10000));
        QVERIFY(p->state() == QProcess::Running);
        QCOMPARE(status(), 5);
        QCOMPARE(rememberedUser(), QStringLiteral("admin"));
        QCOMPARE(rememberedPassword(), QStringLiteral("qelto"));
        QCOMPARE(lines("Calendo login "), 1);
        QCOMPARE(lines("Calendo restart"), 0);

        CalendoRunStatus::write(config, 7);
        QVERIFY(p->waitForFinished(15000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(processes().size(), 0);
    }

    void yesRestartsOnceWithTheNewLogin()
    {
        const int docks = host->state().docks;
        auto p = start("yes.log");
        QVERIFY(p);
        // Status 5 is written before the login's line.
        QTRY_VERIFY_WITH_TIMEOUT(output().contains("Calendo login admin 1 state 1") && status() == 5, 30000);
        const qint64 first = p->processId();
        XSession::Window box;
        switchAccount(first, docks, "recorder", "pw2", &box, "restart_yes");
        if (QTest::currentTestFailed())
            return;
        // The question's first button is focused.
        x->keys({"Return"});
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        // The loop's 799 is no exit status: this copy ends with 0.
        QCOMPARE(p->exitCode(), 0);
        QVERIFY(output().contains("Calendo event loop ended with 799"));
        QVERIFY(output().contains("Calendo restart started"));

        // The new copy: started once, not refused by the old one's guard,
        // logged in with the account the dialog saved.
        QTRY_VERIFY_WITH_TIMEOUT(output().contains("Calendo login recorder 1 state 1") && status() == 5, 30000);
        QCOMPARE(lines("Calendo restart"), 1);
        QCOMPARE(lines("Calendo status 2"), 2);
        QCOMPARE(lines("Calendo second instance"), 0);
        const QByteArray all = output();
        // The old copy's guard went before the new copy was started.
        QVERIFY(all.indexOf("Calendo guard released") >= 0);
        QVERIFY(all.indexOf("Calendo guard released") < all.indexOf("Calendo restart started"));
        QVERIFY(all.indexOf("Calendo restart started") < all.lastIndexOf("Calendo status 2"));
        QCOMPARE(rememberedUser(), QStringLiteral("recorder"));
        QCOMPARE(rememberedPassword(), QStringLiteral("pw2"));
        const QList<qint64> running = processes();
        QCOMPARE(running.size(), 1);
        QVERIFY(running.first() != first);
        // Its icon takes the old one's place in the tray.
        QVERIFY(host->waitFor([&](const TrayHost::State& s) {
            return s.docks == docks + 2 && s.icons.size() == 1 && s.icons.first().mapped;
        }, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(iconDrawn(host->state().icons.first().area), 10000);
        kessa_test::screenshotArea(host->state().icons.first().area.adjusted(-4, -4, 4, 4), "restart_yes_new_icon");

        // Stopped as the record plan page stops it: 0, and no copy left.
        CalendoRunStatus::write(config, 7);
        QTRY_VERIFY_WITH_TIMEOUT(processes().isEmpty() && status() == 0, 15000);
        QCOMPARE(lines("Calendo restart"), 1);
        QCOMPARE(lines("Calendo status 0"), 2);
        QVERIFY2(!output().contains("Sanitizer"), output().constData());
    }
};

int main(int argc, char** argv)
{
    kessa_test::GuiStart start;
    start.xcb = true;
    start.dpi96 = true;
    return kessa_test::runOnXvfb<TrayRestart>(argc, argv, start);
}
#include "test_tray_restart.moc"
