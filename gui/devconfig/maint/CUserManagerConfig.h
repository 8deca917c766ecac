// The "User Manager" page (type 54): the device's users with their groups,
// and the start of every account change. Each change is one request of a
// dialog (or, for deleting a user, of the page); after a success the page
// reads the account database again (62) into a block of the window's own,
// adopted only when the read succeeds. One request at a time: from a send
// or a refresh until its answer the actions are disabled.
#pragma once

#include "CConfigPageBase.h"
#include "CUserAccountDialog.h"

class QStandardItemModel;
class QTableView;
class QToolButton;
class CUserManagerAddGroup;
class CUserManagerDeleteGroup;
class CUserManagerAddUser;
class CUserManagerModifyUser;
class CUserManagerModifyPassword;

class CUserManagerConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CUserManagerConfig(QWidget* parent = nullptr);
    ~CUserManagerConfig() override;

    QStandardItemModel* model() const { return m_userModel; }
    QTableView* tableViewUser = nullptr;
    QToolButton* toolButtonModUser = nullptr;
    QToolButton* toolButtonModGroup = nullptr;
    QToolButton* toolButtonModPassword = nullptr;
    QToolButton* toolButtonAddUser = nullptr;
    QToolButton* toolButtonAddGroup = nullptr;
    QToolButton* toolButtonDeleteUser = nullptr;
    QToolButton* toolButtonDeleteGroup = nullptr;
    QToolButton* toolButtonRefrush = nullptr;
    QToolButton* toolButtonCancel = nullptr;

    CUserManagerAddGroup* addGroupDialog() const { return m_addGroup; }
    CUserManagerDeleteGroup* deleteGroupDialog() const { return m_deleteGroup; }
    CUserManagerAddUser* addUserDialog() const { return m_addUser; }
    CUserManagerModifyUser* modifyUserDialog() const { return m_modifyUser; }
    CUserManagerModifyPassword* modifyPasswordDialog() const { return m_modifyPassword; }
    const UserRightNames& rightNames() const { return m_rights; }
    const _USER_MANAGE_INFO* userDatabase() const { return m_database; }
    // A send or a refresh not answered yet.
    bool requestPending() const;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onUpdateUserManagerResult(long deviceId, int channel, int type, int result);
    void onAddUser();
    void onAddGroup();
    void onModifyUser();
    void onModifyGroup();
    void onModifyPassword();
    void onDeleteUser();
    void onDeleteGroup();
    void onRefrush();
    void onUpdateUserManagerInfo(long deviceId, int channel, int type, char* data, int result);
    void onNotifyUpdateResult(int type, int result) override;

signals:
    void returnToMainPanel();
    void updateDeleteGroupResult(int result);
    void updateAddUserResult(int result);
    void updateAddGroupResult(int result);
    void updateModifyGroupResult(int result);
    void updateModifyUserResult(int result);
    void updateModifyPasswordResult(int result);

private:
    void rebuildTable();
    void updateActions();
    bool ownAnswer(long deviceId, int channel) const;

    _USER_MANAGE_INFO* m_database = nullptr;
    long m_deviceId = -1;
    int m_channel = -1;
    bool m_hideDefault = false;
    bool m_valid = false;
    bool m_refreshPending = false;
    bool m_deletePending = false;
    user_account::SecretBuffer m_deleteRecord;
    UserRightNames m_rights;
    QStandardItemModel* m_userModel = nullptr;
    CUserManagerAddGroup* m_addGroup = nullptr;
    CUserManagerDeleteGroup* m_deleteGroup = nullptr;
    CUserManagerAddUser* m_addUser = nullptr;
    CUserManagerModifyUser* m_modifyUser = nullptr;
    CUserManagerModifyPassword* m_modifyPassword = nullptr;
};
