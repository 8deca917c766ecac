// The password dialog (59): the present password once and the new one twice;
// the device judges the present one.
#pragma once

#include "CUserAccountDialog.h"

class QComboBox;
class QLineEdit;
class QToolButton;

class CUserManagerModifyPassword : public CUserAccountDialog
{
    Q_OBJECT

public:
    explicit CUserManagerModifyPassword(QWidget* parent = nullptr);
    ~CUserManagerModifyPassword() override;

    int initDialog(long deviceId, int channel, int configType, const _USER_MANAGE_INFO* database);

    QComboBox* comboBoxUserName = nullptr;
    QLineEdit* lineEditOldPassword = nullptr;
    QLineEdit* lineEditNewPassword = nullptr;
    QLineEdit* lineEditConfirmPassword = nullptr;
    QToolButton* toolButtonOK = nullptr;
    QToolButton* toolButtonCancel = nullptr;

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onUpdateModifyPasswordResult(int result);

private:
    void clearPasswords();
};
