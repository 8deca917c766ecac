/*
 * Loads the version records once and then asks the core for updates on its own thread. Instance()
 * constructs the object, which reads the file, before it starts run(), so the records are complete
 * when the thread begins. run() sleeps until a check is due, checkUpdate() stores the result, and
 * startUpdater() passes the stored address on and ends the loop. m_mutex guards m_update,
 * m_updateAvailable and m_running; the version records are not changed after construction and are
 * read without it.
 */
#include "CAppVersionInfo.h"

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "store/CIniStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>
#include <QUrl>

#include <cstdio>
#include <cstring>

CAppVersionInfo* CAppVersionInfo::s_instance = nullptr;

namespace {

const char kDefaultUpdateServer[] = "update.kessa.local";  // the core's default of "Cloud/UpdateServer"

QString fieldText(const char* field, int size)
{
    // strnlen() bounds the read, so a field filled to its last byte needs no closing zero.
    return QString::fromLocal8Bit(field, int(strnlen(field, size_t(size))));
}

sAppVersion readGroup(const kessa::CIniStore& ini, const QString& group)
{
    sAppVersion v;
    auto text = [&](const char* key) { return ini.value(group + QLatin1Char('/') + QLatin1String(key)).toString(); };
    v.version = text("version");
    CAppVersionInfo::parseVersion(v.version, v.numbers);
    v.releaseDate = QDateTime::fromString(text("releasedate"), QStringLiteral("yyyyMMdd"));
    v.email = text("email");
    v.homepage = text("homepage");
    v.whatsNew = text("whatsnew");
    v.updatable = ini.value(group + QStringLiteral("/updatable"), false).toBool();
    v.appName = text("appname");
    return v;
}

} // namespace

// Creation is not locked, so the first call must have returned before another thread calls.
CAppVersionInfo* CAppVersionInfo::Instance()
{
    if (!s_instance) {
        s_instance = new CAppVersionInfo;
        s_instance->start(QThread::InheritPriority);
    }
    return s_instance;
}

void CAppVersionInfo::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CAppVersionInfo::CAppVersionInfo()
{
    readVersionFile();
}

CAppVersionInfo::~CAppVersionInfo()
{
    {
        // The flag changes under the mutex, so the thread cannot miss the wake between testing
        // m_running and starting to wait.
        QMutexLocker lock(&m_mutex);
        m_running = false;
        m_wake.wakeAll();
    }
    // The lock must be released by now, because run() needs it to leave its loop. A check in
    // progress is finished first; only then may the members be destroyed.
    wait();
}

// "V3.1.2.7.9" gives 3, 1, 2, 7, 9. A part that is not a number becomes 0 by itself, and parts
// after the fifth are ignored.
void CAppVersionInfo::parseVersion(const QString& text, unsigned int numbers[5])
{
    for (int i = 0; i < 5; ++i)
        numbers[i] = 0;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 5)
        return;
    for (int i = 0; i < 5; ++i) {
        QString part = parts.at(i);
        if (i == 0 && part.startsWith(QLatin1Char('V')))
            part.remove(0, 1);
        bool ok = false;
        const unsigned int n = part.toUInt(&ok, 10);
        numbers[i] = ok ? n : 0;
    }
}

QString CAppVersionInfo::requestText(const sAppVersion& main)
{
    return QStringLiteral("%1.20.%2.%3")
        .arg(int(main.numbers[0]) - 1)
        .arg(int(main.numbers[2]))
        .arg(int(main.numbers[3]));
}

void CAppVersionInfo::readVersionFile()
{
    const QString path = CMainIni::applicationFolder() + QStringLiteral("/version.txt");
    m_hasFile = QFile::exists(path);
    const kessa::CIniStore ini(path);
    m_main = readGroup(ini, QStringLiteral("info"));
    m_calendo = readGroup(ini, QStringLiteral("CalendoInfo"));
    m_updateAvailable = false;
    m_running = true;
}

sAppVersion CAppVersionInfo::updateVersion() const
{
    QMutexLocker lock(&m_mutex);
    return m_update;
}

bool CAppVersionInfo::isUpdateAvailable() const
{
    QMutexLocker lock(&m_mutex);
    return m_updateAvailable;
}

bool CAppVersionInfo::trustedAddress(const QString& address)
{
    // The same host the core accepts: "Cloud/UpdateHost", else the host of
    // the update server it asks.
    const kessa::CIniStore settings(CMainIni::applicationConfigPath());
    QString host = settings.value(QStringLiteral("Cloud/UpdateHost")).toString();
    if (host.isEmpty())
        host = QUrl::fromUserInput(
                   settings.value(QStringLiteral("Cloud/UpdateServer"), QLatin1String(kDefaultUpdateServer)).toString())
                   .host();
    const QUrl url(address, QUrl::StrictMode);
    // The whole host must match, so a subdomain is refused; with no host configured at all, every
    // address is refused.
    return !host.isEmpty() && url.isValid() && url.scheme() == QLatin1String("https") &&
           url.host().compare(host, Qt::CaseInsensitive) == 0;
}

bool CAppVersionInfo::checkUpdate()
{
    // One buffer carries the request in and the answer out: text in bytes 0 to 31, the address in
    // 32 to 159 and the notes in 160 to 1183. At most 31 request bytes are copied, which leaves a
    // closing zero.
    char record[kRecordSize];
    std::memset(record, 0, sizeof record);
    const QByteArray request = requestText(m_main).toLocal8Bit();
    std::memcpy(record, request.constData(), size_t(qMin(request.size(), kUrlOffset - 1)));
    const bool positive = CGlobalLogic::checkNewVersion(record);

    sAppVersion update;
    update.appName = m_main.appName;
    update.downloadUrl = fieldText(record + kUrlOffset, kUrlSize);
    update.whatsNew = fieldText(record + kNotesOffset, kRecordSize - kNotesOffset);
    const QStringList parts = fieldText(record, kUrlOffset).split(QLatin1Char('.'));
    // fourParts is both the loop condition and the result of each conversion, so the first part
    // that is not a number ends the loop and rejects the answer.
    bool fourParts = parts.size() == 4;
    unsigned int answer[4] = {0, 0, 0, 0};
    for (int i = 0; fourParts && i < 4; ++i)
        answer[i] = parts.at(i).toUInt(&fourParts, 10);
    if (fourParts) {
        update.numbers[0] = m_main.numbers[0];
        update.numbers[1] = 20;
        update.numbers[2] = answer[2];
        update.numbers[3] = answer[3];
        update.version = QStringLiteral("V%1.%2.%3.%4")
                             .arg(update.numbers[0])
                             .arg(update.numbers[1])
                             .arg(update.numbers[2])
                             .arg(update.numbers[3]);
    }
    // Only a positive answer that names a version and an https address on
    // the update host, for a program that may be updated, counts.
    bool found = positive && m_main.updatable && fourParts && trustedAddress(update.downloadUrl);
    update.updatable = found;
    // The lock is taken only now, so readers are not blocked while the core is asked.
    QMutexLocker lock(&m_mutex);
    if (!m_running)
        return false;  // the updater was started: no check counts any more
    m_update = update;
    m_updateAvailable = found;
    return found;
}

bool CAppVersionInfo::startUpdater()
{
    QString address;
    {
        // The address is copied so that the lock is not held while the updater starts.
        QMutexLocker lock(&m_mutex);
        if (!m_updateAvailable)
            return false;
        address = m_update.downloadUrl;
    }
    qDebug() << "start run update";
    const QString app = CMainIni::applicationFolder();
    const QString updates = app + QStringLiteral("/updates/");
    QDir().mkpath(updates);
    const QString program = app + QStringLiteral("/Ferrow");
    const bool started = QFileInfo(program).isExecutable() &&
                         QProcess::startDetached(program, {address, updates, QCoreApplication::applicationName(), app});
    {
        QMutexLocker lock(&m_mutex);
        // This happens even when the start failed: the check loop ends, and a second call returns
        // false.
        m_updateAvailable = false;
        m_running = false;
        m_wake.wakeAll();
    }
    // Emitted after the lock is released, because a directly connected slot may call
    // isUpdateAvailable(), which takes the same non-recursive mutex.
    emit updateFound(false);
    return started;
}

void CAppVersionInfo::run()
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer due(kFirstCheckMs);
    while (m_running) {
        if (!due.hasExpired()) {
            // The wait releases the mutex. An early wake only goes round the loop, which tests
            // m_running and the deadline again.
            m_wake.wait(&m_mutex, due);
            continue;
        }
        // checkUpdate() locks the mutex itself and would deadlock if it were still held here.
        lock.unlock();
        if (checkUpdate())
            emit updateFound(true);
        lock.relock();
        // The interval counts from the end of a check, so a slow one delays the next instead of
        // overlapping it.
        due = QDeadlineTimer(kCheckIntervalMs);
    }
}
