// The settings form of the local settings page: log keeping days, alarm
// list size, language, fluency, automatic snapshots, login conveniences,
// start with the desktop session, live-view conveniences, device time
// synchronisation, the start-up wizard and the snapshot and download
// folders. Every show reloads from the stores; Apply writes back.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CSysBaseConfig : public QWidget
{
    Q_OBJECT

public:
    // The core's limit of a download folder, in bytes of UTF-8.
    static constexpr int kDownloadPathLimit = 170;

    explicit CSysBaseConfig(QWidget* parent = nullptr);

    // The program whose start with the session the page sets (tests point
    // it elsewhere); the application folder's program by default.
    static void setProgramFile(const QString& programFile);
    static QString programFile();
    static QString applicationName();
    // Answers the folder chooser in tests (null: the real chooser).
    static void setFolderChooser(QString (*chooser)(QWidget* parent, const QString& start));

    QComboBox* logDaysBox() const { return m_logDays; }
    QComboBox* alarmNumBox() const { return m_alarmNum; }
    QComboBox* languageBox() const { return m_language; }
    QComboBox* fluencyBox() const { return m_fluency; }
    QCheckBox* autoCaptureBox() const { return m_autoCapture; }
    QLineEdit* captureIntervalEdit() const { return m_interval; }
    QCheckBox* autoLoginBox() const { return m_autoLogin; }
    QCheckBox* rememberPasswordBox() const { return m_remember; }
    QCheckBox* autoStartBox() const { return m_autoStart; }
    QCheckBox* autoStreamBox() const { return m_autoStream; }
    QCheckBox* resumePreviewBox() const { return m_resume; }
    QCheckBox* syncTimeBox() const { return m_syncTime; }
    QCheckBox* showWizardBox() const { return m_wizard; }
    QLineEdit* picturePathEdit() const { return m_picturePath; }
    QLineEdit* downloadPathEdit() const { return m_downloadPath; }
    QToolButton* pictureBrowseButton() const { return m_pictureBrowse; }
    QToolButton* downloadBrowseButton() const { return m_downloadBrowse; }
    QToolButton* applyButton() const { return m_apply; }
    QToolButton* defaultButton() const { return m_default; }

signals:
    void sig_autoCapture(bool enabled, int seconds);

public slots:
    void onApply();
    void onOpenFilePath();
    void onSettingDefault();
    void onOpenDownloadFilePath();
    void onCheckRememberPswStateChanged(int state);
    void onCheckAutoLoginStateChanged(int state);
    void onCheckAutoStartAppStateChanged(int state);
    void onAutoCaptureStateChanged(int state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void fillLanguages();
    void restart();
    QString chooseFolder(const QString& start);
    static bool downloadPathTooLong(const QString& folder);

    QComboBox* m_logDays = nullptr;
    QComboBox* m_alarmNum = nullptr;
    QComboBox* m_language = nullptr;
    // The language the page showed when it was loaded.
    QString m_shownLanguage;
    QComboBox* m_fluency = nullptr;
    QCheckBox* m_autoCapture = nullptr;
    QLineEdit* m_interval = nullptr;
    QCheckBox* m_autoLogin = nullptr;
    QCheckBox* m_remember = nullptr;
    QCheckBox* m_autoStart = nullptr;
    QCheckBox* m_autoStream = nullptr;
    QCheckBox* m_resume = nullptr;
    QCheckBox* m_syncTime = nullptr;
    QCheckBox* m_wizard = nullptr;
    QLineEdit* m_picturePath = nullptr;
    QLineEdit* m_downloadPath = nullptr;
    QToolButton* m_pictureBrowse = nullptr;
    QToolButton* m_downloadBrowse = nullptr;
    QToolButton* m_apply = nullptr;
    QToolButton* m_default = nullptr;
};
