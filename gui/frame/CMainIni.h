// The program's settings: the application-level "config.ini" of the
// application folder and the per-user "data/users/<user>/config.ini".
// The application-level values that this module owns are read once, on
// first use, and kept; setters write their key at once, and saveData writes
// the shut-down keys again when the program ends. Every write changes only
// the keys it names (the tray program and the core write the same file).
// GUI thread, except the four alarm gate flags, which the core's event
// callback reads on core threads.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

struct sLoginInfo
{
    QString userName = QStringLiteral("admin");
    QString password;  // the stored hex form, or empty
    int type = 0;      // 0 local account, 1 cloud account
};

class CMainIni
{
public:
    // Folder of the program (tests point it at a temporary folder; this
    // also forgets the cache).
    static QString applicationFolder();
    static void setApplicationFolder(const QString& folder);
    static QString applicationConfigPath();
    // The per-user file of the current "Login/username", or empty when that
    // name is no safe folder name.
    static QString userConfigPath();

    static void loadData();
    static void saveData();
    // Drops the cache (next getter loads again); for tests and re-starts.
    static void resetCache();

    static bool getShowTheme();
    static QString getTheme();
    static void setTheme(const QString& theme);
    static QString getFont();
    static int getFontSize();
    static int getTabButtonSize();
    static int getTabButtonIconSize();
    static int getMainWidgetArcR();
    static int getBoxDialogTitleArcR();
    static int getBoxDialogTitleHeight();
    static int getBoxDialogTitleTextFontSize();
    static QSize getWindowSize();
    static QSize getMinimumSize();
    static bool getHasFrame();
    static int getWindowStatus();
    static bool getShowWizard();
    static void setShowWizard(bool show);
    static int getWizardWaitTime();
    static QString getMainLicence();
    static QString getLoginLicence();
    static bool getAutoCapture();
    static void setAutoCapture(bool on);
    static int getAutoCaptureTime();
    static void setAutoCaptureTime(int seconds);

    static void getLoginInfo(sLoginInfo& info);
    static void setLoginInfo(const QString& userName, const QString& password, int type);
    static bool getAutoLogin();
    static void setAutoLogin(bool on);
    static bool getSavePassword();
    static void setSavePassword(bool on);

    static QString getLanguage();
    static void setLanguage(const QString& language);

    static int getLogsNumType();
    static void setLogsNumType(int type);
    static bool getMotionDetect();
    static void setMotionDetect(bool on);
    static bool getVideoLoss();
    static void setVideoLoss(bool on);
    static bool getBlindDetect();
    static void setBlindDetect(bool on);
    static bool getIOAlarm();
    static void setIOAlarm(bool on);
    static bool getSoundMD();
    static void setSoundMD(bool on);
    static bool getSoundVL();
    static void setSoundVL(bool on);
    static bool getSoundBD();
    static void setSoundBD(bool on);
    static bool getSoundIOAlarm();
    static void setSoundIOAlarm(bool on);
    static bool getAlarmRecord();
    static void setAlarmRecord(bool on);
    static int getPreRecordTime();
    static void setPreRecordTime(int seconds);

    static QString getCloudRegisterUrl();
    static QString getCloudUrl();
    static QString getDefaultCloudName();
    static QString getDefaultVendor();
    static QString getDefaultPort();
    static QString getDefaultUser();
    static QString getDefaultPassword();
    static int getOneWndTourTime();

    // Read and written on every call.
    static int getFluencyLevel();
    static void setFluencyLevel(int level);
    static bool getAutoSyncSystemTime();
    static void setAutoSyncSystemTime(bool on);

    // Per-user keys (file of the current "Login/username").
    static int getMaxAlarmInfoNum();
    static void setMaxAlarmInfoNum(int count);
    static int getDiskReserveSpace();
    static void setDiskReserveSpace(int space);
    static int getFilePacketTime();
    static void setFilePacketTime(int minutes);
    static bool getOverWrite();
    static void setOverWrite(bool on);
    static int getAlarmRecordDelayTime();
    static void setAlarmRecordDelayTime(int seconds);
    static QString getDiskNo();
    static void setDiskNo(const QString& disks);
    // The alarm-list cap: the application-level "System/MaxAlarmInfoNum"
    // until a per-user read or write replaces it.
    static int alarmInfoCap();

    // Key of the remembered-password cipher, 8 bytes (setting
    // "Security/LoginPasswordKey", 16 hex digits), read on every call so
    // that both programs always agree with the file.
    static QByteArray getLoginPasswordKey();
    static constexpr const char* kLoginPasswordKeySetting = "Security/LoginPasswordKey";
    static constexpr const char* kDefaultLoginPasswordKey = "9D2F60B7E3A14C58";
};
