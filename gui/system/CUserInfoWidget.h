// One account card of the user manager page: name and password with an
// edit mode, the rights dialog behind the user button, and removal.
#pragma once

#include "CGlobalLogic.h"  // the record types of its signals

#include <QWidget>

class CUserAuthorityWidget;
class QLabel;
class QLineEdit;
class QToolButton;

class CUserInfoWidget : public QWidget
{
    Q_OBJECT

public:
    // The bytes a name or password may take in its 64-byte field.
    static constexpr int kTextLimit = 63;

    explicit CUserInfoWidget(QWidget* parent = nullptr);

    void loadUserInfo(const Kessa_UserInfo& user);
    void setEditMode(bool edit);
    // The name rules; false (with the toast) when the name may not stand.
    bool checkUserName(const QString& name);

    const Kessa_UserInfo& userInfo() const { return m_user; }
    QString userName() const;
    bool isEditMode() const { return m_edit; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLineEdit* confirmEdit() const { return m_confirm; }
    QToolButton* userButton() const { return m_userButton; }
    QToolButton* editButton() const { return m_editButton; }
    QToolButton* okButton() const { return m_ok; }
    QToolButton* cancelButton() const { return m_cancel; }
    QToolButton* removeButton() const { return m_remove; }
    QToolButton* loggedInMark() const { return m_mark; }
    QLabel* agreementMark() const { return m_agree; }
    CUserAuthorityWidget* authorityDialog() const { return m_dialog; }

signals:
    void showUserAuthority(Kessa_UserInfo user);
    void removeUser(long userId);

public slots:
    void onEditPassword();
    void onOK();
    void onCancel();
    void onEditUserAuthority();
    void onConfirmPasswordChanged(const QString& text);
    void onPasswordChanged(const QString& text);
    void onRemove();
    void onSetUserInfo(Kessa_UserInfo user);
    void onEditUserName(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restoreTexts();
    void setAgreement(bool agree);
    void placeMarks();

    Kessa_UserInfo m_user;
    bool m_edit = false;
    QString m_lastName;
    QToolButton* m_userButton = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QLabel* m_confirmLabel = nullptr;
    QLabel* m_agree = nullptr;
    QToolButton* m_editButton = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
    QToolButton* m_remove = nullptr;
    QToolButton* m_mark = nullptr;
    CUserAuthorityWidget* m_dialog = nullptr;
};
