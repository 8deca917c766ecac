// The delete-group dialog (61): deletes one group after another, without a
// question, and stays open.
#pragma once

#include "CUserAccountDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CUserManagerDeleteGroup : public CUserAccountDialog
{
    Q_OBJECT

public:
    explicit CUserManagerDeleteGroup(QWidget* parent = nullptr);
    ~CUserManagerDeleteGroup() override;

    int initDialog(long deviceId, int channel, int configType, const _USER_MANAGE_INFO* database);

    QComboBox* comboBoxGroup = nullptr;
    QLineEdit* lineEditGroupName = nullptr;
    QLabel* labelDescribe = nullptr;
    QLineEdit* lineEditDescribe = nullptr;
    QToolButton* toolButtonOK = nullptr;
    QToolButton* toolButtonCancel = nullptr;

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onGroupNameChanged(int index);
    void onUpdateDeleteGroupResult(int result);

private:
    int m_sentIndex = -1;   // the copy's group the pending request deletes
};
