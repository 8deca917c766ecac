// The login dialog: frameless and modal, filled from the remembered login of
// the application settings; logs in through the facade and, after a login
// through the shown dialog, remembers the login again (the password
// enciphered). Start-up also calls onAccept without showing it (automatic
// login), which stores nothing.
#pragma once

#include <QDialog>
#include <QPoint>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

class CLoginDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CLoginDlg(QWidget* parent = nullptr);
    ~CLoginDlg() override;

    QLineEdit* userNameEdit() const { return m_user; }
    QLineEdit* passwordEdit() const { return m_password; }
    QCheckBox* rememberBox() const { return m_remember; }
    QComboBox* accountTypeBox() const { return m_accountType; }
    QToolButton* loginButton() const { return m_accept; }
    QToolButton* exitButton() const { return m_cancel; }
    QLabel* registerLabel() const { return m_register; }
    QLabel* noAccountLabel() const { return m_noAccount; }

public slots:
    bool onAccept();
    void onCancel();
    void onAccountTypeChanged(int index);
    void onClickedShowPassword(bool show);
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildForm();
    void readRememberedLogin();
    void fillAccountTypes();

    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_remember = nullptr;
    QComboBox* m_accountType = nullptr;
    QLabel* m_accountTypeLabel = nullptr;
    QLabel* m_noAccount = nullptr;
    QLabel* m_register = nullptr;
    QToolButton* m_accept = nullptr;
    QToolButton* m_cancel = nullptr;
    QLabel* m_licence = nullptr;
    QFrame* m_logo = nullptr;
    // Moving by hand where the window system offers no move of its own.
    bool m_dragging = false;
    QPoint m_dragOffset;
};
