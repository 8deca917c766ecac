// The real Norla program end to end, under an Xvfb of the test's own, from a
// fresh application folder whose devices were stored first through the
// public exports: login by keystrokes, the main window, the start-up and
// shutdown steps in the debug output, the single-instance guard, the
// restart, and the crash handler with its reporter.
#include "GuiTestSupport.h"
#include "NorlaRun.h"
#include "ProgramProcesses.h"
#include "XSession.h"
#include "store/CIniStore.h"

#include <DevSim.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <signal.h>

using namespace startup_test;
using kessa_test::processesOf;
using kessa_test::XSession;

namespace {

const char* kAdminPassword = "qelto";

// A run that ended otherwise than expected leaves its output beside the
// screenshots.
bool endedWith(NorlaRun& run, int code, const QString& name)
{
    if (run.exitStatus() == QProcess::NormalExit && run.exitCode() == code)
        return true;
    QDir().mkpath(QStringLiteral(KESSA_TEST_OUTPUT));
    run.saveOutput(QStringLiteral(KESSA_TEST_OUTPUT "/%1.log").arg(name));
    return false;
}

// The whole screen as the X server shows it (the harness's screenshot, which
// fails the test when nothing was drawn).
bool screenshot(const QString& name)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen && !kessa_test::screenshotArea(screen->geometry(), name).isEmpty();
}

// The test's connection to the X server: the program's windows, and the
// keyboard and the pointer as an operator's arrive. Kept to the end (closed
// after the X server had gone, it would end the program).
XSession& x()
{
    static XSession* session = new XSession;
    return *session;
}

// The program's viewable top-level windows (of that exact title, when one is
// given), in stacking order.
QList<XSession::Window> windowsOf(qint64 pid, const QString& title = QString())
{
    QList<XSession::Window> found;
    for (const XSession::Window& w : x().windowsOf(pid))
        if (title.isEmpty() || w.title == title)
            found << w;
    return found;
}

QList<unsigned long> idsOf(const QList<XSession::Window>& windows)
{
    QList<unsigned long> ids;
    for (const XSession::Window& w : windows)
        ids << w.id;
    return ids;
}

// Waits (bounded) for a window of the program (of that title): the topmost;
// an id of 0 when none came.
XSession::Window waitForWindow(const NorlaRun& run, const QString& title = QString(), int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    do {
        const QList<XSession::Window> found = windowsOf(run.pid(), title);
        if (!found.isEmpty())
            return found.last();
        QTest::qWait(50);  // the other process maps its window
    } while (!deadline.hasExpired());
    return XSession::Window();
}

// The largest of the windows with that title (the main window beside the
// alarm tip), waited for.
XSession::Window waitForLargestWindow(const NorlaRun& run, const QString& title, int ms = 30000)
{
    XSession::Window best;
    if (!waitForWindow(run, title, ms).id)
        return best;
    for (const XSession::Window& w : windowsOf(run.pid(), title))
        if (!best.id || w.area.width() * w.area.height() > best.area.width() * best.area.height())
            best = w;
    return best;
}

// Waits (bounded) for a window of the program that is not among those
// before nor titled notTitled: the topmost; an id of 0 when none came. A
// question's backdrop comes first and carries its title; the box in front
// of it, which takes the keys, follows.
XSession::Window waitForNewWindow(const NorlaRun& run, const QList<unsigned long>& before, int ms,
                                  const QString& notTitled = QString())
{
    QDeadlineTimer deadline(ms);
    do {
        XSession::Window found;
        for (const XSession::Window& w : windowsOf(run.pid()))
            if (!before.contains(w.id) && (notTitled.isEmpty() || w.title != notTitled))
                found = w;
        if (found.id)
            return found;
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return XSession::Window();
}

// Types the default administrator's login into the shown dialog.
bool loginByKeys(NorlaRun& run)
{
    const XSession::Window dialog = waitForWindow(run);
    if (!dialog.id || !x().focus(dialog.id))
        return false;
    x().keys({QStringLiteral("ctrl+a")});
    x().type(QStringLiteral("admin"));
    x().keys({QStringLiteral("Tab")});
    x().type(QLatin1String(kAdminPassword));
    x().keys({QStringLiteral("Return")});
    return true;
}

// The close button of the main window's tab bar: its red cross, looked up in
// the top-right corner of what the X server shows of the window.
QPoint closeButton(const QRect& window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect corner(window.right() - 80, window.top(), 80, 160);
    const QImage shot = screen->grabWindow(0, corner.x(), corner.y(), corner.width(), corner.height()).toImage();
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 170 && c.green() < 120 && c.blue() < 120) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    return n ? corner.topLeft() + QPoint(int(sx / n), int(sy / n)) : QPoint();
}

// Where the X server shows the icon: the best match of the picture (its
// opaque pixels, at the size drawn) within the area.
QPoint findIcon(const QString& file, const QSize& size, const QRect& area)
{
    const QImage icon = QImage(file).convertToFormat(QImage::Format_ARGB32).scaled(size, Qt::IgnoreAspectRatio,
                                                                                  Qt::SmoothTransformation);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (icon.isNull() || shot.isNull())
        return QPoint();
    long best = -1;
    QPoint at;
    for (int y = 0; y + icon.height() <= shot.height(); ++y)
        for (int x = 0; x + icon.width() <= shot.width(); ++x) {
            long sad = 0;
            for (int iy = 0; iy < icon.height() && (best < 0 || sad < best); ++iy)
                for (int ix = 0; ix < icon.width(); ++ix) {
                    const QColor t = icon.pixelColor(ix, iy);
                    if (t.alpha() < 200)
                        continue;
                    const QColor c = shot.pixelColor(x + ix, y + iy);
                    sad += qAbs(c.red() - t.red()) + qAbs(c.green() - t.green()) + qAbs(c.blue() - t.blue());
                }
            if (best < 0 || sad < best) {
                best = sad;
                at = QPoint(x + icon.width() / 2, y + icon.height() / 2);
            }
        }
    return area.topLeft() + at;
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
    void skinChangeRestartsOneNewProcess();
    void firstRunWizardAddsTheLanDevicesOnline();

private:
    std::unique_ptr<AppFolder> m_folder;
    int m_devices = 0;
};

void StartupEndToEnd::initTestCase()
{
    QVERIFY2(x().ok(), "no X connection with test input");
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
    const XSession::Window dialog = waitForWindow(run);
    QVERIFY(dialog.id);
    QVERIFY(x().focus(dialog.id));
    x().keys({QStringLiteral("Escape")});
    QVERIFY(run.waitForExit());
    QVERIFY2(endedWith(run, 0, QStringLiteral("startup_exit_at_login")), "see test-output/startup_exit_at_login.log");
    QVERIFY(run.indexOf(QStringLiteral("Norla start-up 12")) < 0);
    QVERIFY(run.indexOf(QStringLiteral("CMainIni::saveData before")) >= 0);
    QVERIFY(filesNamed(m_folder->path(), QStringLiteral("preview.xml")).isEmpty());
}

void StartupEndToEnd::secondStartSaysRunningAndAKilledFirstNeverBlocks()
{
    NorlaRun first(*m_folder);
    QVERIFY(first.start());
    QVERIFY2(first.waitForLine(QStringLiteral("Norla start-up 11: login dialog")), qPrintable(first.output().right(3000)));

    NorlaRun second(*m_folder);
    QVERIFY(second.start());
    QVERIFY2(second.waitForLine(QStringLiteral("Norla start-up 9: Norla is running")), qPrintable(second.output()));
    QVERIFY(second.indexOf(QStringLiteral("Norla start-up 10")) < 0);
    const XSession::Window box = waitForWindow(second);
    QVERIFY(box.id);
    QVERIFY(screenshot(QStringLiteral("startup_is_running")));
    {
        // While that box is open a further start is told at once, too.
        NorlaRun more(*m_folder);
        QVERIFY(more.start());
        QVERIFY2(more.waitForLine(QStringLiteral("Norla start-up 9: Norla is running"), 30000), qPrintable(more.output()));
        more.kill(SIGTERM);
        QVERIFY(more.waitForExit());
        // Another installation runs a copy of its own.
        AppFolder otherFolder;
        QVERIFY(otherFolder.ok());
        NorlaRun other(otherFolder);
        QVERIFY(other.start());
        QVERIFY2(other.waitForLine(QStringLiteral("Norla start-up 11: login dialog")), qPrintable(other.output()));
        QVERIFY(other.indexOf(QStringLiteral("is running")) < 0);
        other.kill(SIGTERM);
        QVERIFY(other.waitForExit());
    }
    QVERIFY(x().focus(box.id));
    x().keys({QStringLiteral("Return")});
    QVERIFY(second.waitForExit());
    QVERIFY2(endedWith(second, 0, QStringLiteral("startup_second")), "see test-output/startup_second.log");
    QVERIFY(first.running());

    // A killed first instance leaves its segment, which never blocks the next start.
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
    run.loadProbe();
    QVERIFY(run.start());
    QVERIFY2(run.waitForLine(QStringLiteral("Norla start-up 11: login dialog")), qPrintable(run.output().right(3000)));
    QVERIFY(loginByKeys(run));
    QVERIFY2(run.waitForLine(QStringLiteral("Norla start-up 25: event loop")), qPrintable(run.output()));
    const XSession::Window window = waitForLargestWindow(run, QStringLiteral("Norla"));
    QVERIFY(window.id);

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
    // Each of them online where the operator looks: every tree of the live
    // page and of the device manager, and the device manager's table, read
    // from the program's own views.
    const QStringList ids(added.cbegin(), added.cend());
    QStringList shown;
    auto allOnline = [&] {
        shown = run.askProbe(QStringLiteral("trees ") + ids.join(QLatin1Char(' ')));
        for (const QString& id : ids) {
            int liveTrees = 0, tables = 0;
            for (const QString& line : shown) {
                const QStringList w = line.split(QLatin1Char(' '));
                if (w.value(2) != id)
                    continue;
                if (w.value(0) == QStringLiteral("tree") && w.value(3).toInt() <= 0)
                    return false;
                if (w.value(0) == QStringLiteral("table") && w.mid(3).join(QLatin1Char(' ')) != QStringLiteral("Connected"))
                    return false;
                liveTrees += w.value(0) == QStringLiteral("tree") && w.value(1) == QStringLiteral("2") ? 1 : 0;
                tables += w.value(0) == QStringLiteral("table") && w.value(1) == QStringLiteral("6") ? 1 : 0;
            }
            if (liveTrees == 0 || tables == 0)
                return false;
        }
        return true;
    };
    QDeadlineTimer online(90000);
    while (!allOnline() && !online.hasExpired())
        QTest::qWait(200);
    QVERIFY2(allOnline(), qPrintable(shown.join(QLatin1Char('\n'))));
    QVERIFY(screenshot(QStringLiteral("startup_main_window")));

    // The close button asks; Yes ends the program.
    // The question: a window that was not there before the close.
    const QList<unsigned long> before = idsOf(windowsOf(run.pid()));
    const QPoint close = closeButton(window.area);
    QVERIFY(!close.isNull());
    x().click(close);
    const XSession::Window box = waitForNewWindow(run, before, 30000, QStringLiteral("Prompt"));
    QVERIFY(box.id);
    QVERIFY(screenshot(QStringLiteral("startup_close_question")));
    QString names;
    for (const XSession::Window& w : windowsOf(run.pid()))
        names += QStringLiteral("%1 %2 %3,%4 %5x%6\n")
                     .arg(w.id)
                     .arg(w.title)
                     .arg(w.area.x())
                     .arg(w.area.y())
                     .arg(w.area.width())
                     .arg(w.area.height());
    QVERIFY(x().focus(box.id));
    x().keys({QStringLiteral("Return")});
    QVERIFY2(run.waitForExit(), qPrintable(names + run.output().right(4000)));
    QVERIFY2(endedWith(run, 0, QStringLiteral("startup_close")), "see test-output/startup_close.log");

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
    QVERIFY2(run.waitForLine(QStringLiteral("Norla start-up 11: login dialog")), qPrintable(run.output().right(3000)));
    run.kill(SIGSEGV);
    QVERIFY(run.waitForExit());
    QVERIFY2(endedWith(run, 255, QStringLiteral("startup_crash")), "see test-output/startup_crash.log");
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

void StartupEndToEnd::skinChangeRestartsOneNewProcess()
{
    m_folder->setKeys({{QStringLiteral("GUI/theme"), QStringLiteral("default")}});
    NorlaRun run(*m_folder);
    QVERIFY(run.start());
    QVERIFY2(run.waitForLine(QStringLiteral("Norla start-up 11: login dialog")), qPrintable(run.output().right(3000)));
    QVERIFY(loginByKeys(run));
    QVERIFY2(run.waitForLine(QStringLiteral("Norla start-up 25: event loop")), qPrintable(run.output().right(3000)));
    const XSession::Window window = waitForLargestWindow(run, QStringLiteral("Norla"));
    QVERIFY(window.id);
    QTest::qWait(300);  // the first painting reaches the server

    // The skin button of the tab bar, then the other skin of its menu.
    const QRect geometry = window.area;
    const QPoint skin = findIcon(m_folder->path() + QStringLiteral("/skin/default/buttons/skin.png"), QSize(18, 18),
                                 QRect(geometry.right() - 300, geometry.top(), 300, 160));
    QVERIFY(!skin.isNull());
    const QList<unsigned long> before = idsOf(windowsOf(run.pid()));
    x().click(skin);
    const XSession::Window menu = waitForNewWindow(run, before, 20000);
    QVERIFY2(menu.id, "the skin menu did not open");
    QVERIFY(screenshot(QStringLiteral("startup_skin_menu")));
    // "bright" comes first; the question's first button is Yes.
    const QList<unsigned long> withMenu = idsOf(windowsOf(run.pid()));
    x().keys({QStringLiteral("Down"), QStringLiteral("Return")});
    const XSession::Window question = waitForNewWindow(run, withMenu, 20000, QStringLiteral("Prompt"));
    QVERIFY2(question.id, "the skin change asks for no restart");
    QVERIFY(screenshot(QStringLiteral("startup_restart_question")));
    // The box takes the keyboard itself.
    QVERIFY2(kessa_test::waitFor([&] { return x().focused() == question.id; }, 10000),
             "the restart question does not take the keyboard");
    x().keys({QStringLiteral("Return")});
    QVERIFY(run.waitForExit());
    QVERIFY2(endedWith(run, 0, QStringLiteral("startup_restart")), "see test-output/startup_restart.log");
    QVERIFY2(run.indexOf(QStringLiteral("Norla event loop ended with 799")) >= 0, qPrintable(run.output().right(3000)));
    QVERIFY(run.indexOf(QStringLiteral("Norla restart started")) >= 0);

    // Exactly one new process, which shows its login dialog.
    QList<qint64> others;
    QDeadlineTimer deadline(30000);
    unsigned long dialog = 0;
    while (!dialog && !deadline.hasExpired()) {
        others = processesOf(m_folder->program());
        if (others.size() == 1)
            for (const XSession::Window& w : windowsOf(others.first()))
                if (w.area.size() == QSize(500, 300))
                    dialog = w.id;
        if (!dialog)
            QTest::qWait(100);
    }
    QCOMPARE(others.size(), 1);
    QVERIFY(others.first() != run.pid());
    QVERIFY2(dialog, "the new process shows no login dialog");
    // Its output joins this run's: it reached its login, not "is running".
    const int restart = run.indexOf(QStringLiteral("Norla restart started"));
    QVERIFY2(run.waitForLine(QStringLiteral("Norla start-up 11: login dialog"), 30000, restart), qPrintable(run.output().right(3000)));
    QVERIFY(run.indexOf(QStringLiteral("is running"), restart) < 0);
    QVERIFY(screenshot(QStringLiteral("startup_restarted_login")));
    QTest::qWait(500);
    QCOMPARE(processesOf(m_folder->program()).size(), 1);
    ::kill(pid_t(others.first()), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(processesOf(m_folder->program()).isEmpty(), 20000);
    m_folder->setKeys({{QStringLiteral("GUI/theme"), QStringLiteral("default")}});
}

int main(int argc, char** argv)
{
    return kessa_test::runOnXvfb<StartupEndToEnd>(argc, argv, "1280x1024x24", true);
}

#include "test_startup_e2e.moc"

// A new site: no device stored. The wizard's automatic adding stores the
// devices the main window's LAN search found, with the account a LAN row
// carries, and they log in; the one whose password was changed is refused.
// The wizard comes again at the next start, devices stored or not, until
// its box is ticked.
void StartupEndToEnd::firstRunWizardAddsTheLanDevicesOnline()
{
    AppFolder folder;
    QVERIFY(folder.ok());
    {
        NorlaRun run(folder);
        QVERIFY(run.start());
        QVERIFY2(run.waitForLine(QStringLiteral("Norla start-up 11: login dialog")), qPrintable(run.output().right(3000)));
        QVERIFY(loginByKeys(run));
        QVERIFY2(run.waitForLine(QStringLiteral("Norla start-up 23: wizard")), qPrintable(run.output().right(3000)));
        const XSession::Window wizard = waitForWindow(run, QStringLiteral("Wizard"));
        QVERIFY(wizard.id);
        QVERIFY(screenshot(QStringLiteral("startup_wizard")));
        // "Add devices automatically" is chosen; Tab leads past the box and
        // "Cancel" to "Ok".
        const QList<unsigned long> before = idsOf(windowsOf(run.pid()));
        QVERIFY(x().focus(wizard.id));
        x().keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
        // The address question: "Yes".
        const XSession::Window question = waitForNewWindow(run, before, 30000, QStringLiteral("Prompt"));
        QVERIFY2(question.id, qPrintable(run.output().right(3000)));
        QVERIFY(screenshot(QStringLiteral("startup_wizard_question")));
        QVERIFY(x().focus(question.id));
        x().keys({QStringLiteral("Return")});
        // After the count-down every LAN row is stored and logs in.
        QVERIFY2(run.waitForLine(QStringLiteral("deviceAdded "), 60000), qPrintable(run.output().right(3000)));
        QVERIFY(screenshot(QStringLiteral("startup_wizard_countdown")));
        // One row per device the search reaches: the families the LAN search asks.
        int rows = 0;
        for (const devsim::DeviceProfile& d : devsim::Simulator::builtInSet())
            rows += d.family != devsim::Family::HcNet ? 1 : 0;
        QSet<QString> added;
        QDeadlineTimer deadlineAdds(60000);
        while (added.size() < rows && !deadlineAdds.hasExpired()) {
            for (const QString& line : run.lines())
                if (line.startsWith(QStringLiteral("deviceAdded ")))
                    added << line.mid(12).trimmed();
            if (added.size() < rows)
                run.waitForLine(QStringLiteral("deviceAdded "), 1000, run.lines().size());
        }
        QVERIFY2(added.size() == rows, qPrintable(QStringLiteral("%1 of %2 rows added\n").arg(added.size()).arg(rows) +
                                                  run.output().right(4000)));
        // Each row's login ends online (1) or refused with "Invalid Password" (-7); a row that
        // came online stays counted as online.
        QMap<QString, QString> status;
        const auto settled = [&] {
            return status.size() == added.size() &&
                   std::all_of(status.cbegin(), status.cend(), [](const QString& v) { return v == "1" || v == "-7"; });
        };
        QDeadlineTimer deadlineLogins(90000);
        while (!settled() && !deadlineLogins.hasExpired()) {
            for (const QString& line : run.lines()) {
                const QStringList w = line.trimmed().split(QLatin1Char(' '));
                if (w.size() == 3 && w[0] == QLatin1String("updateDeviceStatus") && added.contains(w[1]) &&
                    status.value(w[1]) != QLatin1String("1"))
                    status.insert(w[1], w[2]);
            }
            if (!settled())
                run.waitForLine(QStringLiteral("updateDeviceStatus "), 1000, run.lines().size());
        }
        QVERIFY(screenshot(QStringLiteral("startup_wizard_devices")));
        QStringList statuses;
        for (auto it = status.cbegin(); it != status.cend(); ++it)
            statuses << it.key() + QLatin1Char(':') + it.value();
        // Camera A alone has a changed password.
        QVERIFY2(status.values().count(QStringLiteral("1")) == added.size() - 1 &&
                     status.values().count(QStringLiteral("-7")) == 1,
                 qPrintable(QStringLiteral("%1 rows: %2").arg(added.size()).arg(statuses.join(QLatin1Char(' ')))));
        run.kill(SIGTERM);
        QVERIFY(run.waitForExit());
    }
    // The next start, with the devices stored: the wizard again; its box
    // ticked and "Cancel" keep it away from the start after that.
    for (const bool tick : {true, false}) {
        NorlaRun run(folder);
        QVERIFY(run.start());
        QVERIFY2(run.waitForLine(QStringLiteral("Norla start-up 11: login dialog")), qPrintable(run.output().right(3000)));
        QVERIFY(loginByKeys(run));
        QVERIFY2(run.waitForLine(QStringLiteral("Norla start-up 25: event loop")), qPrintable(run.output().right(3000)));
        if (tick) {
            const XSession::Window wizard = waitForWindow(run, QStringLiteral("Wizard"));
            QVERIFY(wizard.id);
            QVERIFY(x().focus(wizard.id));
            x().keys({QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("Tab"), QStringLiteral("space")});
            QDeadlineTimer gone(30000);
            while (!windowsOf(run.pid(), QStringLiteral("Wizard")).isEmpty() && !gone.hasExpired())
                QTest::qWait(50);
            QVERIFY(screenshot(QStringLiteral("startup_wizard_ticked")));
            QVERIFY(windowsOf(run.pid(), QStringLiteral("Wizard")).isEmpty());
            QCOMPARE(kessa::CIniStore(folder.path() + QStringLiteral("/config.ini")).value("GUI/showwizard").toBool(),
                     false);
        } else {
            QVERIFY(waitForLargestWindow(run, QStringLiteral("Norla")).id);
            QVERIFY(!waitForWindow(run, QStringLiteral("Wizard"), 3000).id);
        }
        run.kill(SIGTERM);
        QVERIFY(run.waitForExit());
    }
}
