// The versions of the main program and of the tray program, read from
// "version.txt" of the application folder, and the periodic update check:
// about a second after start and then every ten minutes the core is asked
// for a newer client; a trusted answer is announced with updateFound(true)
// and startUpdater() hands it to the updater program "Ferrow" beside the
// main program. Nothing is downloaded or run here but that updater.
#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>

struct sAppVersion {
    QString appName;
    QString version;
    unsigned int numbers[5] = {0, 0, 0, 0, 0};
    QDateTime releaseDate;
    QString email;
    QString homepage;
    QString downloadUrl;
    QString whatsNew;
    bool updatable = false;
};

class CAppVersionInfo : public QThread
{
    Q_OBJECT

public:
    static constexpr int kFirstCheckMs = 1000;
    static constexpr int kCheckIntervalMs = 600 * 1000;
    static constexpr int kRecordSize = 1184;
    static constexpr int kUrlOffset = 32;
    static constexpr int kUrlSize = 128;
    static constexpr int kNotesOffset = 160;

    static CAppVersionInfo* Instance();
    static void UnInstance();

    // Five numbers of a version text ("V3.1.2.7.9"); all 0 with fewer than
    // five parts.
    static void parseVersion(const QString& text, unsigned int numbers[5]);
    // The request text of a check: "<first - 1>.20.<third>.<fourth>".
    static QString requestText(const sAppVersion& main);

    bool hasVersionFile() const { return m_hasFile; }
    const sAppVersion& mainVersion() const { return m_main; }
    const sAppVersion& calendoVersion() const { return m_calendo; }
    // Written by the check; read it after updateFound.
    sAppVersion updateVersion() const;
    bool isUpdateAvailable() const;

    // One check on the calling thread; whether an update was found.
    bool checkUpdate();
    // Starts "<application folder>/Ferrow" detached with the download
    // address, the updates folder, the application name and the
    // application folder; false when no update was found or it did not start.
    bool startUpdater();

signals:
    void updateFound(bool found);

protected:
    void run() override;

private:
    CAppVersionInfo();
    ~CAppVersionInfo() override;

    void readVersionFile();
    // An address the updater may be given: https on the update host.
    static bool trustedAddress(const QString& address);

    sAppVersion m_main;
    sAppVersion m_calendo;
    bool m_hasFile = false;

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    sAppVersion m_update;
    bool m_updateAvailable = false;
    bool m_running = true;

    static CAppVersionInfo* s_instance;
};
