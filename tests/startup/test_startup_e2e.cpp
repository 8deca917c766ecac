// The real Norla program end to end, under an Xvfb of the test's own, from a
// fresh application folder whose devices were stored first through the
// public exports: login by keystrokes, the main window, the start-up and
// shutdown steps in the debug output, the single-instance guard, the
// restart, and the crash handler with its reporter.
#include "NorlaRun.h"
#include "XvfbServer.h"
#include "store/CIniStore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <csignal>
#include <cstdio>

using namespace startup_test;

namespace {

const char* kAdminPassword = "qelto";

bool screenshot(const QString& name)
{
    QDir().mkpath(QStringLiteral(KESSA_TEST_OUTPUT));
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    return !shot.isNull() && shot.save(QStringLiteral(KESSA_TEST_OUTPUT "/%1.png").arg(name));
}

// Types the default administrator's login into the shown dialog.
bool loginByKeys(NorlaRun& run)
{
    const QString dialog = run.waitForWindow();
    return !dialog.isEmpty() && run.focus(dialog) && run.keys({QStringLiteral("ctrl+a")}) &&
           run.type(QStringLiteral("admin")) && run.keys({QStringLiteral("Tab")}) &&
           run.type(QLatin1String(kAdminPassword)) && run.keys({QStringLiteral("Return")});
}

QStringList filesNamed(const QString& folder, const QString& name)
{
    QStringList found;
    QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (info.isSymLink())
            continue;
        if (info.fileName() == name)
            found << info.filePath();
        if (info.isDir())
            found << filesNamed(info.filePath(), name);
    }
    return found;
}

} // namespace

class StartupEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitAtTheLogin();
    void secondStartSaysRunningAndAKilledFirstNeverBlocks();
    void loginShowsTheMainWindowAndCloseShutsDown();
    void crashLeavesTheDumpAndStartsTheReporter();

private:
    std::unique_ptr<AppFolder> m_folder;
    int m_devices = 0;
};

void StartupEndToEnd::initTestCase()
{
    m_folder = std::make_unique<AppFolder>();
    QVERIFY(m_folder->ok());
    // Every device of the simulator's default set.
    m_devices = m_folder->seed();
    QVERIFY2(m_devices >= 7, qPrintable(QString::number(m_devices)));
    // The first-run wizard would cover the window in the screenshot; it
    // has tests of its own.
    m_folder->setKeys({{QStringLiteral("GUI/showwizard"), false}});
}

void StartupEndToEnd::exitAtTheLogin()
{
    NorlaRun run(*m_folder);
    QVERIFY(run.start());
    QVERIFY2(run.waitForLine(QStringLiteral("Norla start-up 11: login dialog")), qPrintable(run.output()));
    const QString dialog = run.waitForWindow();
    QVERIFY(!dialog.isEmpty());
    QVERIFY(run.focus(dialog));
    QVERIFY(run.keys({QStringLiteral("Escape")}));
    QVERIFY(run.waitForExit());
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(run.indexOf(QStringLiteral("Norla start-up 12")) < 0);
    QVERIFY(run.indexOf(QStringLiteral("CMainIni::saveData before")) >= 0);
    QVERIFY(filesNamed(m_folder->path(), QStringLiteral("preview.xml")).isEmpty());
}

void StartupEndToEnd::secondStartSaysRunningAndAKilledFirstNeverBlocks()
{
    NorlaRun first(*m_folder);
    QVERIFY(first.start());
    QVERIFY(first.waitForLine(QStringLiteral("Norla start-up 11: login dialog")));

    NorlaRun second(*m_folder);
    QVERIFY(second.start());
    QVERIFY2(second.waitForLine(QStringLiteral("Norla start-up 9: Norla is running")), qPrintable(second.output()));
    QVERIFY(second.indexOf(QStringLiteral("Norla start-up 10")) < 0);
    const QString box = second.waitForWindow();
    QVERIFY(!box.isEmpty());
    QVERIFY(screenshot(QStringLiteral("startup_is_running")));
    QVERIFY(second.focus(box));
    QVERIFY(second.keys({QStringLiteral("Return")}));
    QVERIFY(second.waitForExit());
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(first.running());

    // A killed first instance leaves its segment; the next start removes it.
    first.kill(SIGKILL);
    QVERIFY(first.waitForExit());
    NorlaRun third(*m_folder);
    QVERIFY(third.start());
    QVERIFY2(third.waitForLine(QStringLiteral("Norla start-up 11: login dialog")), qPrintable(third.output()));
    QVERIFY(third.indexOf(QStringLiteral("is running")) < 0);
    third.kill(SIGTERM);
    QVERIFY(third.waitForExit());
}

void StartupEndToEnd::loginShowsTheMainWindowAndCloseShutsDown()
{
    NorlaRun run(*m_folder);
    QVERIFY(run.start());
    QVERIFY(run.waitForLine(QStringLiteral("Norla start-up 11: login dialog")));
    QVERIFY(loginByKeys(run));
    QVERIFY2(run.waitForLine(QStringLiteral("Norla start-up 25: event loop")), qPrintable(run.output()));
    const QString window = run.waitForWindow(QStringLiteral("Norla"));
    QVERIFY(!window.isEmpty());

    // Every start-up step once, in order.
    int at = -1;
    for (int step = 1; step <= 25; ++step) {
        const int next = run.indexOf(QStringLiteral("Norla start-up %1:").arg(step), at + 1);
        QVERIFY2(next > at, qPrintable(QStringLiteral("step %1\n%2").arg(step).arg(run.output())));
        at = next;
    }
    // One deviceAdded per stored device, and each of them online.
    QSet<QString> added;
    for (const QString& line : run.lines())
        if (line.startsWith(QStringLiteral("deviceAdded ")))
            added << line.mid(12).trimmed();
    QCOMPARE(added.size(), m_devices);
    int count = 0;
    for (const QString& line : run.lines())
        count += line.startsWith(QStringLiteral("deviceAdded ")) ? 1 : 0;
    QCOMPARE(count, m_devices);
    for (const QString& id : added)
        QVERIFY2(run.waitForLine(QStringLiteral("updateDeviceStatus %1 1").arg(id), 90000),
                 qPrintable(QStringLiteral("device %1 not online").arg(id)));
    QVERIFY(screenshot(QStringLiteral("startup_main_window")));

    // The close button asks; Yes ends the program.
    QVERIFY(run.closeWindow(window));
    QVERIFY(run.waitForLine(QStringLiteral("Norla start-up"), 100));
    QString box;
    QDeadlineTimer deadline(30000);
    while (box.isEmpty() && !deadline.hasExpired()) {
        for (const QString& w : run.windows())
            if (w != window)
                box = w;
        if (box.isEmpty())
            QTest::qWait(50);
    }
    QVERIFY(!box.isEmpty());
    QVERIFY(screenshot(QStringLiteral("startup_close_question")));
    QVERIFY(run.focus(box));
    QVERIFY(run.keys({QStringLiteral("Return")}));
    QVERIFY(run.waitForExit());
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);

    at = run.indexOf(QStringLiteral("Norla event loop ended with 0"));
    QVERIFY2(at >= 0, qPrintable(run.output()));
    for (const char* line : {"CMainIni::saveData before", "CFuncWidgetManager::UnInstance before",
                             "CModelManager::UnInstance before", "CModelManager::UnInstance after"}) {
        const int next = run.indexOf(QLatin1String(line), at + 1);
        QVERIFY2(next > at, line);
        at = next;
    }
    QVERIFY(run.indexOf(QStringLiteral("Norla restart")) < 0);

    // The shut-down keys of the application settings.
    const kessa::CIniStore settings(m_folder->path() + QStringLiteral("/config.ini"));
    const QStringList keys = {
        "Gui/showtheme", "GUI/theme", "GUI/width", "GUI/height", "GUI/minimizeheight", "GUI/minimizewidth",
        "GUI/hasframe", "GUI/windowstatus", "Local/language", "GUI/showwizard", "GUI/wizardwaittime",
        "GUI/AutoCapture", "GUI/AutoCaptureTime", "AlarmGlobal/MotionDetect", "AlarmGlobal/SoundMD",
        "AlarmGlobal/VideoLoss", "AlarmGlobal/SoundVL", "AlarmGlobal/BlindDetect", "AlarmGlobal/SoundBD",
        "AlarmGlobal/IOAlarm", "AlarmGlobal/SoundIOAlarm", "AlarmGlobal/AlarmRecord", "AlarmGlobal/PreRecordTime"};
    QCOMPARE(keys.size(), 23);
    for (const QString& key : keys)
        QVERIFY2(settings.contains(key), qPrintable(key));
}

void StartupEndToEnd::crashLeavesTheDumpAndStartsTheReporter()
{
    const QString dump = m_folder->path() + QStringLiteral("/CrashDumpFile.dmp");
    const QString report = m_folder->path() + QStringLiteral("/reporter-args.txt");
    QFile::remove(dump);
    QFile::remove(report);
    NorlaRun run(*m_folder);
    QVERIFY(run.start());
    QVERIFY(run.waitForLine(QStringLiteral("Norla start-up 11: login dialog")));
    run.kill(SIGSEGV);
    QVERIFY(run.waitForExit());
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 255);
    QVERIFY(run.indexOf(QStringLiteral("App Norla Crashed, Report Error Exception Code:0xb")) >= 0);

    QFile dumpFile(dump);
    QVERIFY(dumpFile.open(QIODevice::ReadOnly));
    const QByteArray text = dumpFile.readAll();
    QVERIFY2(text.contains("signal 11 (SIGSEGV)"), text.constData());
    QVERIFY(text.contains("backtrace:"));

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), 20000);
    QFile reportFile(report);
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromLocal8Bit(reportFile.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(args.value(0), QStringLiteral("7"));
    QCOMPARE(args.value(1), m_folder->program());
    QCOMPARE(args.value(2), QStringLiteral("Norla"));
    QCOMPARE(args.value(3), QStringLiteral("20"));
    QVERIFY(args.value(7).startsWith(QStringLiteral("Exception Code:0xb")));
}

int main(int argc, char** argv)
{
    if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("command -v xdotool >/dev/null")}) != 0) {
        std::puts("xdotool is not installed: skipped");
        return 77;
    }
    kessa_test::XvfbServer xvfb;
    if (!xvfb.running()) {
        std::puts("Xvfb is not installed: skipped");
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    StartupEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup_e2e.moc"
