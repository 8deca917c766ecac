// From the plan page's run button until the page shows "is running", with
// 36 plan channels on 9 simulated recorders (goal under 1.5 s). The real
// Calendo is started by the page, detached, from an application folder of
// the benchmark's own: the benchmark copies itself there beside a Calendo
// copy and the simulator file both processes read, and runs from that copy.
#include "CCalendoWidget.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CalendoRunStatus.h"
#include "XvfbServer.h"
#include "store/CIniStore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Times a plan run from the button click to the page's running text, with a separate Calendo
// process doing the work. The program runs in two passes: the first prepares a temporary folder
// and starts its own copy there, the second finds KESSA_BENCH_RUN_FOLDER set and runs the
// benchmark. RunFixture then stores the recorders and plans, and each iteration starts Calendo
// through the page, reads the time, and stops it again. The processes under /proc and the status
// in the config file confirm that the next iteration begins with nothing running.
constexpr int kDevices = 9;
constexpr int kChannels = 4;

// Set by main in the second pass, before the fixture or calendoProcesses() reads it. It has to be
// absolute to match the /proc links.
QString g_folder;

// Keeps the Qt event loop turning while it polls, so timers and queued signals in this thread can
// make the condition true. The condition is tested before the deadline, so one that already holds
// returns at once and one met in the last round still counts.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Compares the full path behind each exe link, so a Calendo started from another folder is not
// counted or killed. Entries such as "self" fail the number conversion, and an unreadable link
// gives an empty target that does not match.
QList<qint64> calendoProcesses()
{
    const QString program = g_folder + QStringLiteral("/Calendo");
    QList<qint64> out;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program)
            out << id;
    }
    return out;
}

int status()
{
    return CalendoRunStatus::read(CMainIni::applicationConfigPath(), -1);
}

// The administrator logged in; the 9 recorders added and online; their 36
// channels planned for normal recording all week on a record disk.
struct RunFixture {
    // Removed after the destructor's body, thus after the kill signal has gone to any Calendo
    // still recording there.
    QTemporaryDir disk;
    bool ok = false;
    // Filled before each early return that leaves ok false; the benchmark reports it as the reason
    // for skipping.
    QString error;
    RunFixture()
    {
        CMainIni::setApplicationFolder(g_folder);
        CMainIni::resetCache();
        // Written directly through CIniStore, hence the second resetCache() after it.
        kessa::CIniStore::write(CMainIni::applicationConfigPath(),
                                {{QStringLiteral("Login/username"), QStringLiteral("admin")}});
        CMainIni::resetCache();
        CModelManager::Instance();
        CGlobalLogic* f = CGlobalLogic::Instance();
        if (f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()) != 1) {
            error = "no login";
            return;
        }
        int probe = 0, attempt = 0;
        if (!waitFor([&] { return (probe = f->addGroup(QStringLiteral("Probe %1").arg(++attempt))) > 0; }, 20000)) {
            error = "store not ready";
            return;
        }
        f->removeGroup(probe);
        int slot = 0;
        for (int d = 1; d <= kDevices; ++d) {
            const int id = f->addDevice(0, 0, QStringLiteral("127.0.0.%1").arg(60 + d), 34567, QString(),
                                        QStringLiteral("admin"), QStringLiteral("admin"),
                                        QStringLiteral("Recorder %1").arg(d), 0);
            if (id <= 0) {
                error = "device not added";
                return;
            }
            // Each recorder must be logged in before the next is added, so the timed run does not
            // include their first connection here.
            const bool online = waitFor([&] {
                Kessa_DeviceInfo info;
                Kessa_InitDeviceInfo(&info);
                return f->getDeviceInfo(id, &info) > 0 && info.LoginHandle > 0;
            }, 30000);
            if (!online) {
                error = "device not online";
                return;
            }
            for (int c = 0; c < kChannels; ++c) {
                Kessa_CalendoDeviceInfo p;
                std::memset(&p, 0, sizeof p);
                // Counts on across recorders, so channel 0 of the third gets 2 * 4 + 1 = 9.
                // DeviceID is the id addDevice() returned, not the loop number.
                p.ID = ++slot;
                p.DeviceID = id;
                p.RecordChannel = c;
                std::snprintf(p.Name, sizeof p.Name, "Recorder %d", d);
                std::snprintf(p.ChannelName, sizeof p.ChannelName, "CAM%d", c + 1);
                f->addCalendoDevice(p);
                Kessa_CalendoTimeInfo plan;
                std::memset(&plan, 0, sizeof plan);
                plan.DeviceID = id;
                plan.Channel = c;
                for (auto& day : plan.days)
                    day.periods[0] = {CALENDO_RECORD_NORMAL, 0, 86399};
                f->addCalendoTime(&plan);
            }
        }
        CMainIni::setDiskNo(disk.path());
        CMainIni::setDiskReserveSpace(1);
        ok = true;
    }
    ~RunFixture()
    {
        // A detached Calendo does not end with the page, and a benchmark that returns early may
        // leave one running.
        for (qint64 pid : calendoProcesses())
            ::kill(pid_t(pid), SIGKILL);
        CModelManager::UnInstance();
        CGlobalLogic::UnInstance();
        CGlobalData::UnInstance();
    }
};

void BM_RunButtonToIsRunning(benchmark::State& state)
{
    RunFixture fx;
    if (!fx.ok) {
        state.SkipWithError(fx.error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        CCalendoWidget page;
        page.resize(1400, 860);
        page.show();
        QCoreApplication::processEvents();
        // A Calendo left from before could satisfy the wait below at once and give a false time.
        if (page.running() || !calendoProcesses().isEmpty()) {
            state.SkipWithError("Calendo already running");
            return;
        }
        QElapsedTimer t;
        t.start();
        page.runButton()->click();
        // The page's own words, from its poller's read of the status.
        const QString running = CalendoRunStatus::text(CalendoRunStatus::Running);
        // The measured time therefore includes the delay of the page's poller and of waitFor()'s
        // own polling step.
        if (!waitFor([&] { return page.runLabel()->text() == running; }, 30000)) {
            state.SkipWithError("Calendo never reported running");
            return;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        // Stopped again, untimed: 7, then 0 and the process gone.
        waitFor([&] { return page.running(); }, 5000);
        // The same button now has to act as a stop, which is why the page's running() is awaited
        // first.
        page.runButton()->click();
        // Both are needed: the status can change while the process still exists, and the next
        // iteration refuses to start beside it.
        if (!waitFor([] { return status() == CalendoRunStatus::NotStarted && calendoProcesses().isEmpty(); }, 30000)) {
            const QByteArray why = QStringLiteral("Calendo did not stop: status %1, %2 processes")
                                       .arg(status())
                                       .arg(calendoProcesses().size())
                                       .toUtf8();
            state.SkipWithError(why.constData());
            return;
        }
    }
    state.counters["channels"] = kDevices * kChannels;
}
// With a fixed count the library need not call the function repeatedly to find one, which would
// bring all recorders online again each time.
BENCHMARK(BM_RunButtonToIsRunning)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The folder: this program, Calendo, the skins and the simulator's 9 recorders.
bool prepareFolder(const QString& folder, const QString& self)
{
    const QString program = folder + QStringLiteral("/") + QFileInfo(self).fileName();
    if (!QFile::copy(self, program) || !QFile::copy(QStringLiteral(KESSA_CALENDO), folder + QStringLiteral("/Calendo")))
        return false;
    // Both copies must be executable: execv starts one and the page starts the other.
    for (const QString& p : {program, folder + QStringLiteral("/Calendo")})
        QFile(p).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A link, so removing the temporary folder deletes the link and leaves the skins in place.
    QFile::link(QStringLiteral(KESSA_BIN "/skin"), folder + QStringLiteral("/skin"));
    QString devices;
    for (int d = 1; d <= kDevices; ++d)
        devices += QStringLiteral(R"(%1{"family": "maker", "name": "Recorder %2", "address": "127.0.0.%3", "port": 34567,
            "analog": %4, "deviceType": 1, "serial": "SIMRUN0000000%2",
            "main": {"width": 352, "height": 288, "fps": 25}, "sub": {"width": 352, "height": 288, "fps": 25}})")
                       .arg(d == 1 ? "" : ",")
                       .arg(d)
                       .arg(60 + d)
                       .arg(kChannels);
    QFile set(folder + QStringLiteral("/devsim.json"));
    return set.open(QIODevice::WriteOnly) &&
           set.write(QStringLiteral("{\"devices\": [%1]}").arg(devices).toUtf8()) > 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Gives the real path whatever argv[0] or the current directory is; in the second pass it
    // leads to the prepared folder.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!qEnvironmentVariableIsSet("KESSA_BENCH_RUN_FOLDER")) {
        // Owned by the first pass, which waits for the child before returning, so the folder
        // exists as long as the benchmark runs.
        QTemporaryDir folder;
        if (!folder.isValid() || !prepareFolder(folder.path(), self)) {
            std::fprintf(stderr, "cannot prepare the application folder\n");
            return 1;
        }
        // Set before execv because the dynamic loader reads it when the copy starts; an existing
        // path is kept behind it.
        const QString lib = QStringLiteral(KESSA_BIN) + QLatin1Char(':') + qEnvironmentVariable("LD_LIBRARY_PATH");
        qputenv("LD_LIBRARY_PATH", lib.toLocal8Bit());
        qputenv("KESSA_BENCH_RUN_FOLDER", folder.path().toLocal8Bit());
        const QByteArray program = (folder.path() + QStringLiteral("/") + QFileInfo(self).fileName()).toLocal8Bit();
        const pid_t child = fork();
        if (child == 0) {
            argv[0] = const_cast<char*>(program.constData());
            execv(program.constData(), argv);
            // Reached only if execv fails. _exit skips destructors and exit handlers inherited
            // from the parent.
            _exit(127);
        }
        // Stays 1 if the fork or the wait fails; a child ended by a signal also gives 1, otherwise
        // its own exit code is passed on.
        int rc = 1;
        if (child > 0 && waitpid(child, &rc, 0) == child)
            rc = WIFEXITED(rc) ? WEXITSTATUS(rc) : 1;
        return rc;
    }
    g_folder = QFileInfo(self).absolutePath();
    // Started before QApplication, which needs a display when constructed, and declared first so
    // that it is destroyed last.
    kessa_test::XvfbServer xvfb;
    if (!xvfb.running()) {
        std::fprintf(stderr, "no Xvfb\n");
        return 77;
    }
    qputenv("QT_LOGGING_RULES", "kessa.core.debug=false");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
