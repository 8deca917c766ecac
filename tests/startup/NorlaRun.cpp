/*
 * Builds a throwaway application folder and runs the real program in it, so that a test can read
 * its log, question it through a probe and end it. AppFolder copies the executables and links the
 * shared data, and seed() and setKeys() change the stored state before a run. NorlaRun keeps only
 * a reference to that folder, so the folder must outlive it. The constructor and loadProbe() set
 * the environment, which is why both come before start(). The child then writes to a log file that
 * readOutput() turns into m_lines, the list behind the searching, waiting and saving methods.
 */
#include "NorlaRun.h"

#include "store/CIniStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSharedMemory>
#include <QThread>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <signal.h>

namespace startup_test {

namespace {

QString binFolder() { return QStringLiteral(KESSA_BUILD_BIN); }

bool copyExecutable(const QString& from, const QString& to)
{
    // QFile::copy() refuses to overwrite, so a target left from before has to go first.
    QFile::remove(to);
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// ---------------------------------------------------------------- folder

AppFolder::AppFolder()
{
    const QString base = qEnvironmentVariable("KESSA_TEST_TMP", QDir::tempPath());
    // The process id and this object's address in hex keep folders apart, both between parallel
    // test processes and within one.
    m_path = base + QStringLiteral("/norla-%1-%2").arg(QCoreApplication::applicationPid()).arg(qintptr(this), 0, 16);
    QDir(m_path).removeRecursively();
    m_ok = QDir().mkpath(m_path + QStringLiteral("/tmp"));
    m_ok = m_ok && copyExecutable(QStringLiteral(KESSA_NORLA), program());
    m_ok = m_ok && copyExecutable(QStringLiteral(KESSA_SEED), m_path + QStringLiteral("/startup_seed"));
    m_ok = m_ok && copyExecutable(QStringLiteral(KESSA_REPORTER), m_path + QStringLiteral("/Cindral"));
    // These are links, not copies. A missing one is skipped and a failed link leaves m_ok alone,
    // so ok() vouches only for the tmp folder and the three executables.
    for (const char* shared : {"skin", "sound", "translations", "devsim-loops"})
        if (QFileInfo::exists(binFolder() + QLatin1Char('/') + QLatin1String(shared)))
            QFile::link(binFolder() + QLatin1Char('/') + QLatin1String(shared),
                        m_path + QLatin1Char('/') + QLatin1String(shared));
}

AppFolder::~AppFolder()
{
    if (!qEnvironmentVariableIsEmpty("KESSA_KEEP_FOLDER"))
        return;
    // A killed run leaves its guard segment; nobody would find it again once
    // its key file is gone, so it is removed with the folder.
    const QDir tmp(m_path + QStringLiteral("/tmp"));
    for (const QString& name : tmp.entryList({QStringLiteral("qipc_sharedmemory_*")}, QDir::Files)) {
        QSharedMemory left;
        // The key file's own path is the native key; setKey() would derive another name from it
        // and miss the segment.
        left.setNativeKey(tmp.filePath(name));
        if (left.attach())
            left.detach();
    }
    // Removes the links to the shared data but not what they point to.
    QDir(m_path).removeRecursively();
}

int AppFolder::seed(int devices, int groups, bool autoLogin) const
{
    QProcess p;
    p.setWorkingDirectory(m_path);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kessa.core.debug=false"));
    p.setProcessEnvironment(env);
    QStringList args;
    // The helper reads the two numbers only as a pair and spreads devices by remainder, so groups
    // must be at least 1 here: 5 devices over 2 groups become 3 and 2.
    if (devices > 0)
        args << QString::number(devices) << QString::number(groups);
    if (autoLogin)
        args << QStringLiteral("--autologin");
    p.start(m_path + QStringLiteral("/startup_seed"), args);
    // The helper also exits with 1 when it stored nothing, so that case answers -1 and not 0.
    if (!p.waitForFinished(240000) || p.exitCode() != 0)
        return -1;
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toInt();
}

void AppFolder::setKeys(const QList<QPair<QString, QVariant>>& keys) const
{
    kessa::CIniStore::write(m_path + QStringLiteral("/config.ini"), keys);
}

// ---------------------------------------------------------------- run

NorlaRun::NorlaRun(const AppFolder& folder) : m_folder(folder)
{
    m_process.setWorkingDirectory(folder.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // One segment and semaphore namespace per folder: runs of other tests
    // never meet this one's guard.
    env.insert(QStringLiteral("TMPDIR"), folder.path() + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kessa.core.debug=false"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    m_process.setProcessEnvironment(env);
    // Qt's debug output goes to standard error; merged, it lands in the same log as standard
    // output.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    static int runs = 0;
    m_logPath = folder.path() + QStringLiteral("/run-%1.log").arg(++runs);
    QFile::remove(m_logPath);
    m_process.setStandardOutputFile(m_logPath);
}

NorlaRun::~NorlaRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

void NorlaRun::loadProbe()
{
    // A full path: the program's temporary folder is not the test's.
    static int probes = 0;
    m_probe = m_folder.path() + QStringLiteral("/probe-%1").arg(++probes);
    QProcessEnvironment env = m_process.processEnvironment();
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(KESSA_PROBE_PLUGINS));
    // Qt takes the text before the colon as the plugin's name and hands it the rest, here the
    // socket path that askProbe() connects to.
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("norlaprobe:") + m_probe);
    m_process.setProcessEnvironment(env);
}

QStringList NorlaRun::askProbe(const QString& request, int ms) const
{
    QLocalSocket socket;
    socket.connectToServer(m_probe);
    if (m_probe.isEmpty() || !socket.waitForConnected(ms))
        return {};
    socket.write(request.toUtf8() + '\n');
    QStringList answer;
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        while (socket.canReadLine()) {
            const QString line = QString::fromUtf8(socket.readLine()).trimmed();
            if (line == QStringLiteral("end"))
                return answer;
            answer << line;
        }
        // Waits only once the complete lines are used up, since it reports new data and not what
        // is already buffered. An answer without its "end" line is dropped whole.
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    return {};
}

bool NorlaRun::start()
{
    m_process.start(m_folder.program(), QStringList());
    return m_process.waitForStarted(10000);
}

void NorlaRun::readOutput()
{
    QFile log(m_logPath);
    if (!log.open(QIODevice::ReadOnly) || !log.seek(m_read))
        return;
    const QByteArray more = log.readAll();
    m_read += more.size();
    // Bytes after the last newline wait here: "ab\ncd" gives the line "ab" and keeps "cd", and a
    // later "e\n" completes "cde". Splitting before decoding keeps multibyte characters whole.
    m_partial += more;
    int end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        m_lines << QString::fromLocal8Bit(m_partial.left(end));
        m_partial.remove(0, end + 1);
    }
}

int NorlaRun::indexOf(const QString& needle, int from) const
{
    for (int i = qMax(0, from); i < m_lines.size(); ++i)
        if (m_lines.at(i).contains(needle))
            return i;
    return -1;
}

bool NorlaRun::waitForLine(const QString& needle, int ms, int from)
{
    QDeadlineTimer deadline(ms);
    readOutput();
    while (indexOf(needle, from) < 0) {
        if (deadline.hasExpired()) {
            readOutput();
            return indexOf(needle, from) >= 0;
        }
        // The file gives no signal of its own: look again shortly.
        const int pause = int(qMin<qint64>(20, qMax<qint64>(1, deadline.remainingTime())));
        // The wait goes on after the process has ended, because a process it started may still
        // write to the log. waitForFinished() would then return at once and the loop would spin,
        // hence the sleep.
        if (m_process.state() == QProcess::NotRunning)
            QThread::msleep(ulong(pause));
        else
            m_process.waitForFinished(pause);
        readOutput();
    }
    return true;
}

bool NorlaRun::waitForExit(int ms)
{
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
    readOutput();
    // A last line without a newline would otherwise never reach m_lines.
    if (!m_partial.isEmpty()) {
        m_lines << QString::fromLocal8Bit(m_partial);
        m_partial.clear();
    }
    return ended;
}

bool NorlaRun::saveOutput(const QString& path) const
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(output().toLocal8Bit()) >= 0;
}

// Call it only while the process runs: processId() is 0 otherwise, and ::kill() with 0 signals the
// caller's whole process group, the test included.
void NorlaRun::kill(int sig)
{
    ::kill(pid_t(m_process.processId()), sig);
}

} // namespace startup_test
