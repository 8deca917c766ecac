// One run of the real Norla program from a prepared application folder, as
// ./run.sh starts it, with its debug output collected line by line (its
// windows and input: the harness's XSession).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace startup_test {

// A fresh application folder: the program, the build's skins, sounds and
// translations, the seed helper and the stand-in crash reporter.
class AppFolder {
public:
    AppFolder();
    ~AppFolder();
    bool ok() const { return m_ok; }
    QString path() const { return m_path; }
    QString program() const { return m_path + QStringLiteral("/Norla"); }
    // Runs the seed helper there; answers the devices stored, -1 on failure.
    int seed(int devices = 0, int groups = 0, bool autoLogin = false) const;
    void setKeys(const QList<QPair<QString, QVariant>>& keys) const;

private:
    QString m_path;
    bool m_ok = false;
};

class NorlaRun {
public:
    explicit NorlaRun(const AppFolder& folder);
    ~NorlaRun();

    // Before start(): the program loads the test's probe, which answers
    // askProbe() from inside it (see NorlaProbe.cpp for the requests).
    void loadProbe();
    // The probe's answer lines; empty when it does not answer within ms.
    QStringList askProbe(const QString& request, int ms = 10000) const;

    bool start();
    qint64 pid() const { return m_process.processId(); }
    // Waits (bounded) until a line containing needle has been written (by
    // this process or one it started).
    bool waitForLine(const QString& needle, int ms = 60000, int from = 0);
    bool waitForExit(int ms = 60000);
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    QStringList lines() const { return m_lines; }
    int indexOf(const QString& needle, int from = 0) const;
    QString output() const { return m_lines.join(QLatin1Char('\n')); }
    void kill(int sig);
    // Writes the whole output into the file (kept for a failed check).
    bool saveOutput(const QString& path) const;

private:
    void readOutput();

    const AppFolder& m_folder;
    QProcess m_process;
    // The output goes to a file, not a pipe: a process that this one starts
    // (the restart) keeps writing there after this one has ended.
    QString m_logPath;
    QString m_probe;
    qint64 m_read = 0;
    QStringList m_lines;
    QByteArray m_partial;
};

} // namespace startup_test
