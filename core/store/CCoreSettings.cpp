/*
 * Finds the core's settings file and keeps the two cipher keys and the default administrator
 * password read from it in memory. One lock guards the folder setting and these kept values. The
 * getters take it and call secrets(), which reads the file on first use and again after the folder
 * was changed or reloadSecrets() was called. The lock is not recursive, so secrets() relies on its
 * caller to hold it.
 */
#include "store/CCoreSettings.h"
#include "api/KessaLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <mutex>

#include <cctype>

namespace kessa {

namespace {

std::mutex g_lock;
QString g_appFolder;

struct Secrets
{
    bool loaded = false;
    QByteArray deviceKey;
    QByteArray userKey;
    QByteArray adminPassword;
};
Secrets g_secrets;

QString defaultApplicationFolder()
{
    // applicationDirPath() needs the application object; before that exists, the running program
    // is found through the /proc link.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QByteArray keyFrom(const CIniStore& settings, const char* name, const char* fallback)
{
    const QByteArray text = settings.value(QLatin1String(name), QLatin1String(fallback)).toString().toLatin1();
    // 16 digits make the 8 bytes of a key. A text of 15 digits, or one with a letter such as G,
    // gives the fallback and a warning.
    bool hex = text.size() == 16;
    for (char c : text)
        hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    if (hex)
        return QByteArray::fromHex(text);
    KESSA_WARN() << "CCoreSettings: setting" << name << "is not 16 hex digits; the default key is used";
    return QByteArray::fromHex(fallback);
}

Secrets& secrets()
{
    if (!g_secrets.loaded) {
        // The folder is filled in here because settingsPath() takes the lock itself when it gets
        // an empty one, and this thread already holds that lock.
        const QString path = CCoreSettings::settingsPath(g_appFolder.isEmpty() ? defaultApplicationFolder() : g_appFolder);
        const CIniStore settings(path);
        g_secrets.deviceKey = keyFrom(settings, CCoreSettings::kDeviceKeySetting, CCoreSettings::kDefaultDeviceKey);
        g_secrets.userKey = keyFrom(settings, CCoreSettings::kUserKeySetting, CCoreSettings::kDefaultUserKey);
        g_secrets.adminPassword = settings.value(QLatin1String(CCoreSettings::kAdminPasswordSetting),
                                                 QLatin1String(CCoreSettings::kDefaultAdminPassword))
                                      .toString()
                                      .toLocal8Bit();
        g_secrets.loaded = true;
    }
    return g_secrets;
}

} // namespace

QString CCoreSettings::applicationFolder()
{
    QMutexLocker locker(&g_lock);
    return g_appFolder.isEmpty() ? defaultApplicationFolder() : g_appFolder;
}

void CCoreSettings::setApplicationFolder(const QString& folder)
{
    QMutexLocker locker(&g_lock);
    g_appFolder = folder;
    // The secrets belong to the folder's file, so the next getter must read them again.
    g_secrets.loaded = false;
}

QString CCoreSettings::settingsPath(const QString& folder)
{
    QString base = folder;
    if (base.isEmpty()) {
        QMutexLocker locker(&g_lock);
        base = g_appFolder.isEmpty() ? defaultApplicationFolder() : g_appFolder;
    }
    return CIniStore::filePath(base);
}

std::unique_ptr<CIniStore> CCoreSettings::open(const QString& folder)
{
    return std::make_unique<CIniStore>(settingsPath(folder));
}

QByteArray CCoreSettings::devicePasswordKey()
{
    QMutexLocker locker(&g_lock);
    return secrets().deviceKey;
}

QByteArray CCoreSettings::userPasswordKey()
{
    QMutexLocker locker(&g_lock);
    return secrets().userKey;
}

QByteArray CCoreSettings::defaultAdminPassword()
{
    QMutexLocker locker(&g_lock);
    return secrets().adminPassword;
}

void CCoreSettings::reloadSecrets()
{
    QMutexLocker locker(&g_lock);
    g_secrets.loaded = false;
}

QString CCoreSettings::cloudRegisterAddress()
{
    // Read from the file on each call, so a changed setting counts from the next call on.
    return openApplication()
        ->value(QLatin1String(kCloudRegisterAddressSetting), QLatin1String(kDefaultCloudRegisterAddress))
        .toString();
}

} // namespace kessa
