// The modify-user dialog (57): a listed user's name, memo, group, sharable
// flag and rights; the password stays (the password dialog changes it).
#pragma once

#include "CUserAccountDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;
class QToolButton;

class CUserManagerModifyUser : public CUserAccountDialog
{
    Q_OBJECT

public:
    explicit CUserManagerModifyUser(QWidget* parent = nullptr);
    ~CUserManagerModifyUser() override;

    int initDialog(long deviceId, int channel, int configType, const _USER_MANAGE_INFO* database,
                   const UserRightNames* rights);
    void showUser(int item);

    QComboBox* comboBoxUserName = nullptr;
    QLineEdit* lineEditUser = nullptr;
    QCheckBox* checkBoxSharable = nullptr;
    QLineEdit* lineEditDescribe = nullptr;
    QComboBox* comboBoxGroup = nullptr;
    QCheckBox* checkBoxSelectAll = nullptr;
    QTableView* tableViewRight = nullptr;
    QToolButton* toolButtonModify = nullptr;
    QToolButton* toolButtonCancel = nullptr;

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onIsSelectAll(int state);
    void onUserNameChanged(int index);
    void onGroupNameChanged(int index);
    void onUpdateModifyUserResult(int result);

private:
    // The rights of group g, checked where user u holds them.
    void showRights(int group, int user);
    int currentUser() const;
};
