// The backup page (function 41) of a local account: copies the account's
// data folder (databases, settings, XML files, e-map pictures) into a
// chosen folder, hands a checked backup to the restore program "Quillon"
// and ends the program, and converts a recorded H.264 file to AVI.
#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QToolButton;

class CBackupWidget : public QWidget
{
    Q_OBJECT

public:
    enum ChooserKind { ChooseFolder, ChooseFile };
    // How long the tray program may take to stop before a recovery.
    static constexpr int kTrayStopMs = 10000;

    explicit CBackupWidget(QWidget* parent = nullptr);

    // Answers the folder and file choosers in tests (null: the real ones).
    static void setChooser(QString (*chooser)(QWidget* parent, int kind, const QString& title,
                                              const QString& filter));

    // The restore program a confirmed recovery left to start; started once
    // the core is shut down (no store open any more). False when none is
    // pending, the facade still exists, or the start failed.
    static bool startPendingRestore();
    static bool hasPendingRestore();
    static QStringList pendingRestoreArguments();

    // The account's data folder, "<application folder>/data/users/<name>".
    static QString dataFolder();
    // True when the folder holds a usable backup: at least one file of the
    // set, every database passing SQLite's quick check, every XML parsing.
    static bool holdsBackup(const QString& folder);

    QLineEdit* backupPathEdit() const { return m_backupPath; }
    QLineEdit* recoveryPathEdit() const { return m_recoveryPath; }
    QLineEdit* h264PathEdit() const { return m_h264Path; }
    QLineEdit* aviPathEdit() const { return m_aviPath; }
    QToolButton* backupBrowseButton() const { return m_backupBrowse; }
    QToolButton* backupButton() const { return m_backup; }
    QToolButton* recoveryBrowseButton() const { return m_recoveryBrowse; }
    QToolButton* recoveryButton() const { return m_recovery; }
    QToolButton* h264BrowseButton() const { return m_h264Browse; }
    QToolButton* aviBrowseButton() const { return m_aviBrowse; }
    QToolButton* convertButton() const { return m_convert; }

public slots:
    void onDevicesExportPathBtnClicked();
    void onDevicesExportClicked();
    void onDevicesImportPathBtnClicked();
    void onDevicesImportClicked();
    void onbtnH264BackClicked();
    void onbtnAviBrowseClicked();
    void onbtnConvertClicked();

private:
    void choose(QLineEdit* edit, int kind, const QString& title, const QString& filter);
    // False (and the toast) when the text holds a single quote.
    static bool quoteFree(const QString& path);
    // Stops the tray program through its run status; false when it did not stop in time.
    static bool stopTrayProgram();

    QLineEdit* m_backupPath = nullptr;
    QLineEdit* m_recoveryPath = nullptr;
    QLineEdit* m_h264Path = nullptr;
    QLineEdit* m_aviPath = nullptr;
    QToolButton* m_backupBrowse = nullptr;
    QToolButton* m_backup = nullptr;
    QToolButton* m_recoveryBrowse = nullptr;
    QToolButton* m_recovery = nullptr;
    QToolButton* m_h264Browse = nullptr;
    QToolButton* m_aviBrowse = nullptr;
    QToolButton* m_convert = nullptr;
};
