// The core's INI settings files. Every settings path the core uses goes
// through settingsPath(), which spells the file "config.ini" and adopts a
// file of another letter case (a "Config.ini" written elsewhere) on first use.
// Files are opened through the shared store (CIniStore), so the core's writes
// change only its own keys of files the programs write too.
#ifndef KESSA_CCORESETTINGS_H
#define KESSA_CCORESETTINGS_H

#include <QByteArray>
#include "store/CIniStore.h"
#include <QString>

#include <memory>

namespace kessa {

class CCoreSettings
{
public:
    static constexpr const char* kFileName = "config.ini";

    // Folder of the running program; programs and tests may point it elsewhere.
    static QString applicationFolder();
    static void setApplicationFolder(const QString& folder);

    // folder + "/config.ini" (adopting another case). An empty folder means
    // the application folder: nothing is ever written at the file-system root.
    static QString settingsPath(const QString& folder);
    static std::unique_ptr<CIniStore> open(const QString& folder);

    // Settings of the application folder.
    static std::unique_ptr<CIniStore> openApplication() { return open(applicationFolder()); }

    // Cipher keys (8 bytes, stored as 16 hex digits) and the default
    // administrator password, from the application settings; read once and
    // kept until reloadSecrets().
    static QByteArray devicePasswordKey();
    static QByteArray userPasswordKey();
    static QByteArray defaultAdminPassword();
    static void reloadSecrets();

    static constexpr const char* kDeviceKeySetting = "Security/DevicePasswordKey";
    static constexpr const char* kUserKeySetting = "Security/UserPasswordKey";
    static constexpr const char* kAdminPasswordSetting = "Security/DefaultAdminPassword";
    static constexpr const char* kDefaultDeviceKey = "5C3AE84FB61D27C0";
    static constexpr const char* kDefaultUserKey = "9D2F60B7E3A14C58";
    static constexpr const char* kDefaultAdminPassword = "qelto";

    // Address text put into every cloud registration in place of the
    // device's own address, which is never sent (application settings).
    static QString cloudRegisterAddress();
    static constexpr const char* kCloudRegisterAddressSetting = "Cloud/RegisterAddress";
    static constexpr const char* kDefaultCloudRegisterAddress = "192.168.1.10";
};

} // namespace kessa

#endif
