// The add-user dialog (55): name, password twice, memo, group, sharable and
// the user's rights among those of the chosen group.
#pragma once

#include "CUserAccountDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;
class QToolButton;

class CUserManagerAddUser : public CUserAccountDialog
{
    Q_OBJECT

public:
    explicit CUserManagerAddUser(QWidget* parent = nullptr);
    ~CUserManagerAddUser() override;

    int initDialog(long deviceId, int channel, int configType, const _USER_MANAGE_INFO* database,
                   const UserRightNames* rights);
    // The user-name rule, with its toast on a refusal.
    static bool checkUserName(const QString& name);

    QLineEdit* lineEditUserName = nullptr;
    QCheckBox* checkBoxSharable = nullptr;
    QLineEdit* lineEditUserPassword = nullptr;
    QLineEdit* lineEditConfirmPassword = nullptr;
    QLineEdit* lineEditDescribe = nullptr;
    QComboBox* comboBoxGroup = nullptr;
    QCheckBox* checkBoxSelectAll = nullptr;
    QTableView* tableViewRight = nullptr;
    QToolButton* toolButtonOK = nullptr;
    QToolButton* toolButtonCancel = nullptr;

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onIsSelectAll(int state);
    void onUpdateAddUserResult(int result);
    void onGroupNameChanged(int index);
};
