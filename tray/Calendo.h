// Calendo's only window: the frameless login dialog, hidden except when the
// tray menu's "Set" (or a click on the icon) opens it. It owns the tray
// icon and its menu, logs in through the facade and writes the login's run
// status, remembers the account, sets the start with the session, switches
// account by a restart (exit code 799) and runs the watcher that turns the
// record plan page's stop request (7) into an orderly exit.
#pragma once

#include "FramelessDialog.h"

#include <QDialog>
#include <QString>

#include <atomic>

class CMyThread;
class CTrayMenu;
class QCheckBox;
class QLineEdit;
class QSystemTrayIcon;
class QToolButton;

class Calendo : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kRestartCode = 799;
    static constexpr int kPlayWindows = 36;

    explicit Calendo(QWidget* parent = nullptr);
    ~Calendo() override;

    void setupTray();
    void setAccount(const QString& userName, const QString& password);
    int login();
    void reloadSettings();

    int loginState() const { return m_loginState; }
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }
    CTrayMenu* trayMenu() const { return m_trayMenu; }
    QLineEdit* userNameEdit() const { return m_userName; }
    QLineEdit* passwordEdit() const { return m_password; }
    QCheckBox* autoRunBox() const { return m_autoRun; }
    QToolButton* okButton() const { return m_ok; }
    QToolButton* cancelButton() const { return m_cancel; }

    // The start-with-session entry's name and the program it runs.
    static QString autoStartName();
    static QString programPath();

signals:
    void closeAllWindows();

public slots:
    void onBtnOk();
    void onBtnCancel();
    void onShowSetWidget();
    void onExitCalendo();
    void onCloseAllWindows();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    static void watchRunStatus(void* object);
    void stopWatcher();
    void saveAccount();
    void quit(int code);
    // The tip: the login's words, and what keeps the disks from recording.
    void updateToolTip();
    void onRecordDiskState(int state, int marginMb);

    CMyThread* m_watcher = nullptr;
    std::atomic<bool> m_stop{false};
    QString m_settingsPath;
    int m_loginState = -1;
    QString m_loginText;
    int m_diskState = -1;
    QSystemTrayIcon* m_trayIcon = nullptr;
    CTrayMenu* m_trayMenu = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_autoRun = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
    frameless::Drag m_drag;
};
