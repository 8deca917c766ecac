// The group dialog: adds a group (56) or changes one (58), its name, memo
// and the rights it grants among all the device offers.
#pragma once

#include "CUserAccountDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

class CUserManagerAddGroup : public CUserAccountDialog
{
    Q_OBJECT

public:
    explicit CUserManagerAddGroup(QWidget* parent = nullptr);
    ~CUserManagerAddGroup() override;

    int initDialog(long deviceId, int channel, int configType, const _USER_MANAGE_INFO* database,
                   const UserRightNames* rights);

    QComboBox* comboBoxGroupName = nullptr;
    QLabel* labelGroupName = nullptr;
    QLineEdit* lineEditGroup = nullptr;
    QLineEdit* lineEditDescribe = nullptr;
    QCheckBox* checkBoxSelectAll = nullptr;
    QTableView* tableViewRight = nullptr;
    QToolButton* toolButtonOK = nullptr;
    QToolButton* toolButtonCancel = nullptr;

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onIsSelectAll(int state);
    void onGroupNameChanged(int index);
    void onUpdateAddGroupResult(int result);
    void onUpdateModifyGroupResult(int result);
};
