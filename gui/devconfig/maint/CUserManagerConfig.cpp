/*
 * Shows a device's users with their groups and starts the requests that change accounts.
 * onUpdateConfig takes over a device and channel and fills the table from m_database, the block
 * that the change slots also read. Those slots open a modal dialog, or for a user deletion send
 * the record from here. The answer comes back through onUpdateUserManagerResult, which passes it
 * on to the dialog concerned and, on success, asks for the database again through onRefrush.
 * onUpdateUserManagerInfo then replaces m_database and the table. The pending flags tie these
 * steps together: while one is set, the action slots return at once.
 */
#include "CUserManagerConfig.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CUserManagerAddGroup.h"
#include "CUserManagerAddUser.h"
#include "CUserManagerDeleteGroup.h"
#include "CUserManagerModifyPassword.h"
#include "CUserManagerModifyUser.h"
#include "DeviceConfigTarget.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "KessaResult.h"
#include "MaintPageSupport.h"

using namespace user_account;

namespace {

// The right names the GUI knows, in the device's spelling.
QStringList rightKeys()
{
    // The keys double as translation source texts in the constructor, so a changed spelling
    // changes both the key and the text looked up for it.
    QStringList keys = {QStringLiteral("Account"),       QStringLiteral("AlarmConfig"),
                        QStringLiteral("AlarmIO"),       QStringLiteral("AutoMaintain"),
                        QStringLiteral("Backup"),        QStringLiteral("ChannelTitle"),
                        QStringLiteral("CommConfig"),    QStringLiteral("CtrlPanel"),
                        QStringLiteral("DefaultConfig"), QStringLiteral("DelLog"),
                        QStringLiteral("EncodeConfig"),  QStringLiteral("GeneralConfig"),
                        QStringLiteral("ModifyLanguage"), QStringLiteral("ModifyVideoMode")};
    // The field width of 2 with a zero fill gives Monitor_01 for 1 and Monitor_32 for 32. The
    // plain Monitor and Replay keys are separate entries near the end of the list.
    for (int i = 1; i <= 32; ++i)
        keys << QStringLiteral("Monitor_%1").arg(i, 2, 10, QLatin1Char('0'));
    keys << QStringLiteral("NetConfig") << QStringLiteral("OutputConfig") << QStringLiteral("PTZControl")
         << QStringLiteral("PtzConfig") << QStringLiteral("QueryLog") << QStringLiteral("TourConfig")
         << QStringLiteral("Record") << QStringLiteral("RecordConfig");
    // Only these numbers can need the zero fill, as in Replay_01; the two loops below start above
    // 9 and use plain numbers.
    for (int i = 1; i <= 15; ++i)
        keys << QStringLiteral("Replay_%1").arg(i, 2, 10, QLatin1Char('0'));
    // Replay_16 comes after Replay_20 here, so a key's place in the list can't be worked out from
    // its number.
    for (int i : {17, 18, 19, 20, 16})
        keys << QStringLiteral("Replay_%1").arg(i);
    for (int i = 21; i <= 32; ++i)
        keys << QStringLiteral("Replay_%1").arg(i);
    keys << QStringLiteral("ShutDown") << QStringLiteral("StorageManager") << QStringLiteral("SysInfo")
         << QStringLiteral("SysUpgrade") << QStringLiteral("Talk_01") << QStringLiteral("VideoConfig")
         << QStringLiteral("IPCCamera") << QStringLiteral("DigitalManager") << QStringLiteral("ColorConfig")
         << QStringLiteral("TVadjustConfig") << QStringLiteral("AlarmOutConfig") << QStringLiteral("Monitor")
         << QStringLiteral("Replay") << QStringLiteral("ImExport");
    return keys;
}

// Makes a centred, read-only cell. The caller owns it until appendRow hands it to the model, which
// deletes it when its row is removed.
QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

}   // namespace

// Sets up the buffer and the right names first, then the widgets, the model, the dialogs and last
// the connections, which need both buttons and dialogs to exist.
CUserManagerConfig::CUserManagerConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CUserManagerConfig"));
    setWindowTitle(QStringLiteral("CUserManagerConfig"));
    char* buffer = nullptr;
    initConfigBuffer(KESSA_CONFIG_USER_MANAGE, &buffer, int(sizeof(_USER_MANAGE_INFO)));
    // m_database is a typed view of the block that initConfigBuffer returned, not an allocation of
    // its own, so nothing here may delete it.
    m_database = reinterpret_cast<_USER_MANAGE_INFO*>(buffer);

    m_rights.keys = rightKeys();
    // texts is filled in the order of keys, so the same index in both lists means the same right.
    // A key without a translation comes back unchanged and is shown as it is.
    for (const QString& key : m_rights.keys)
        m_rights.texts << QCoreApplication::translate("CUserManagerConfig", key.toLatin1().constData());

    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(20);
    outer->setContentsMargins(40, 40, 40, 40);
    tableViewUser = new QTableView(this);
    tableViewUser->setObjectName(QStringLiteral("tableViewUser"));
    tableViewUser->setFixedSize(450, 460);
    outer->addWidget(tableViewUser, 0, 0);
    auto* column = new QGridLayout;
    column->setObjectName(QStringLiteral("gridLayout"));
    column->setSpacing(6);
    column->setContentsMargins(0, 20, 0, 0);
    // Puts one button of fixed size into the given row of the right-hand column. It captures the
    // local column pointer by reference, so it may not outlive the constructor.
    auto button = [&](const QString& text, int row) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setFixedSize(120, 30);
        column->addWidget(b, row, 0);
        return b;
    };
    toolButtonModUser = button(tr("Modify User"), 0);
    toolButtonModGroup = button(tr("Modify Group"), 1);
    toolButtonModPassword = button(tr("Modify Password"), 2);
    toolButtonAddUser = button(tr("Add User"), 3);
    toolButtonAddGroup = button(tr("Add Group"), 4);
    toolButtonDeleteUser = button(tr("Delete User"), 5);
    toolButtonDeleteGroup = button(tr("Delete Group"), 6);
    toolButtonRefrush = button(tr("Refresh"), 7);
    toolButtonCancel = button(tr("Cancel"), 8);
    // This stretching spacer sits below the last button and takes up the spare height, which keeps
    // the buttons together at the top.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 9, 0);
    outer->addLayout(column, 0, 1);
    outer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    // The nine buttons share one object name, so a lookup by name can't tell them apart; use the
    // member pointers.
    for (QToolButton* b : {toolButtonModUser, toolButtonModGroup, toolButtonModPassword, toolButtonAddUser,
                           toolButtonAddGroup, toolButtonDeleteUser, toolButtonDeleteGroup, toolButtonRefrush,
                           toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));

    m_userModel = new QStandardItemModel(0, 3, this);
    m_userModel->setHorizontalHeaderLabels({tr("No."), tr("User Name"), tr("Group")});
    // The model has to be set before the column widths, because the header has no sections to size
    // without it. The last section stretches, so its 200 is only a starting width.
    tableViewUser->setModel(m_userModel);
    tableViewUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableViewUser->setColumnWidth(0, 40);
    tableViewUser->setColumnWidth(1, 200);
    tableViewUser->setColumnWidth(2, 200);
    tableViewUser->horizontalHeader()->setStretchLastSection(true);
    tableViewUser->verticalHeader()->hide();
    tableViewUser->setSelectionMode(QAbstractItemView::SingleSelection);
    // With whole-row selection a click yields three indexes, one for each column, and all carry
    // the same row number. onDeleteUser relies on this when it looks at just one of them.
    tableViewUser->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableViewUser->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    tableViewUser->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    // The dialogs are children of the page and are reused for each opening, so initDialog must
    // reset them before they are shown. m_addGroup serves both adding and modifying a group.
    m_addGroup = new CUserManagerAddGroup(this);
    m_deleteGroup = new CUserManagerDeleteGroup(this);
    m_addUser = new CUserManagerAddUser(this);
    m_modifyUser = new CUserManagerModifyUser(this);
    m_modifyPassword = new CUserManagerModifyPassword(this);
    for (QDialog* d : std::initializer_list<QDialog*>{m_addGroup, m_deleteGroup, m_addUser, m_modifyUser,
                                                      m_modifyPassword})
        d->hide();

    connect(toolButtonModUser, &QToolButton::clicked, this, &CUserManagerConfig::onModifyUser);
    connect(toolButtonModGroup, &QToolButton::clicked, this, &CUserManagerConfig::onModifyGroup);
    connect(toolButtonModPassword, &QToolButton::clicked, this, &CUserManagerConfig::onModifyPassword);
    connect(toolButtonAddUser, &QToolButton::clicked, this, &CUserManagerConfig::onAddUser);
    connect(toolButtonAddGroup, &QToolButton::clicked, this, &CUserManagerConfig::onAddGroup);
    connect(toolButtonDeleteUser, &QToolButton::clicked, this, &CUserManagerConfig::onDeleteUser);
    connect(toolButtonDeleteGroup, &QToolButton::clicked, this, &CUserManagerConfig::onDeleteGroup);
    connect(toolButtonRefrush, &QToolButton::clicked, this, &CUserManagerConfig::onRefrush);
    connect(toolButtonCancel, &QToolButton::clicked, this, &CUserManagerConfig::returnToMainPanel);
    // Results reach the dialogs through the page's own signals, after onUpdateUserManagerResult
    // has checked which device and channel they belong to.
    connect(this, &CUserManagerConfig::updateAddUserResult, m_addUser, &CUserManagerAddUser::onUpdateAddUserResult);
    connect(this, &CUserManagerConfig::updateModifyUserResult, m_modifyUser,
            &CUserManagerModifyUser::onUpdateModifyUserResult);
    connect(this, &CUserManagerConfig::updateModifyPasswordResult, m_modifyPassword,
            &CUserManagerModifyPassword::onUpdateModifyPasswordResult);
    connect(this, &CUserManagerConfig::updateAddGroupResult, m_addGroup,
            &CUserManagerAddGroup::onUpdateAddGroupResult);
    // The second connection to m_addGroup: the same dialog has one slot for an add result and
    // another for a modify result.
    connect(this, &CUserManagerConfig::updateModifyGroupResult, m_addGroup,
            &CUserManagerAddGroup::onUpdateModifyGroupResult);
    connect(this, &CUserManagerConfig::updateDeleteGroupResult, m_deleteGroup,
            &CUserManagerDeleteGroup::onUpdateDeleteGroupResult);
}

CUserManagerConfig::~CUserManagerConfig()
{
    // The database's password fields are the device's.
    volatile char* v = reinterpret_cast<char*>(m_database);
    // Writing through a volatile pointer keeps the compiler from dropping the clearing as useless
    // just before the object ends. The test of v in the loop condition covers a null buffer.
    for (size_t i = 0; v && i < sizeof(_USER_MANAGE_INFO); ++i)
        v[i] = 0;
}

// Joins the page's two flags with the state of the five dialogs. A dialog can still be waiting for
// its answer after exec has returned, so asking the page's flags alone would not be enough.
bool CUserManagerConfig::requestPending() const
{
    return m_refreshPending || m_deletePending || m_addGroup->requestPending() || m_deleteGroup->requestPending() ||
           m_addUser->requestPending() || m_modifyUser->requestPending() || m_modifyPassword->requestPending();
}

// Must be called after any change to m_valid or to a pending state, as nothing else brings the
// buttons up to date. Cancel is left out so that the user can leave the page while a request is
// open.
void CUserManagerConfig::updateActions()
{
    const bool on = m_valid && !requestPending();
    for (QToolButton* b : {toolButtonModUser, toolButtonModGroup, toolButtonModPassword, toolButtonAddUser,
                           toolButtonAddGroup, toolButtonDeleteUser, toolButtonDeleteGroup, toolButtonRefrush})
        b->setEnabled(on);
}

// Compares with the target of the last accepted fill, not with the current DeviceConfigTarget, so
// an answer for an earlier device or channel is dropped.
bool CUserManagerConfig::ownAnswer(long deviceId, int channel) const
{
    return deviceId == m_deviceId && channel == m_channel;
}

void CUserManagerConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_USER_MANAGE || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    qDebug("updateSystemConfig");
    m_valid = valid != 0;
    // This switches the page's widgets by validity alone. updateActions further down has to follow
    // it, since a valid page may still have a request open in a dialog.
    maint::setChildWidgetsEnabled(this, toolButtonCancel, overlay(), m_valid);
    m_deviceId = deviceId;
    m_channel = channel;
    // Set before rebuildTable, which reads it: on channel -1 the user "default" is listed, on
    // another channel it is left out.
    m_hideDefault = channel != -1;
    // A new fill ends what the last target had pending.
    m_refreshPending = false;
    m_deletePending = false;
    rebuildTable();
    updateActions();
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CUserManagerConfig::onSaveConfig()
{
    // Nothing to save: every change is a request of its own.
}

// Fills the table from m_database alone. Skipped users make table rows and userList indexes
// differ: with admin, default and guest, and default hidden, guest is row 1 but index 2.
void CUserManagerConfig::rebuildTable()
{
    m_userModel->removeRows(0, m_userModel->rowCount());
    const int n = userCount(*m_database);
    for (int i = 0; i < n; ++i) {
        const _USER_INFO& u = m_database->userList[i];
        const QString name = fieldText(u.name);
        if (m_hideDefault && name == QLatin1String("default"))
            continue;
        const QString group = fieldText(u.groupName);
        // The number comes from the rows already added, not from i, so the numbering has no gap
        // where a user was skipped.
        QStandardItem* number = cell(QString::number(m_userModel->rowCount() + 1));
        // onDeleteUser reads the name back from this role of the first column to find the user, so
        // it is more than a tooltip.
        number->setData(name, Qt::ToolTipRole);
        number->setData(group, Qt::StatusTipRole);
        m_userModel->appendRow({number, cell(name), cell(group)});
    }
}

void CUserManagerConfig::onAddUser()
{
    if (requestPending())
        return;
    // The count is taken from the database, so a "default" user hidden from the table counts too.
    // With 58 users the dialog opens, with 59 it is refused.
    if (userCount(*m_database) >= 59) {
        FancyMessageBox::showMessage(tr("The number of users isn't more than 60 !"));
        return;
    }
    m_addUser->setWindowTitle(tr("Add User Dlg"));
    m_addUser->initDialog(m_deviceId, m_channel, KESSA_CONFIG_ADD_USER, m_database, &m_rights);
    m_addUser->exec();
    // exec runs an event loop of its own, so an answer may arrive while the dialog is open or only
    // after it has closed. The buttons are therefore set from the state found now.
    updateActions();
}

void CUserManagerConfig::onAddGroup()
{
    if (requestPending())
        return;
    // Works like the user limit: 48 groups let the dialog open, 49 do not.
    if (groupCount(*m_database) >= 49) {
        FancyMessageBox::showMessage(tr("The number of groups isn't more than 50 !"));
        return;
    }
    // The dialog is shown only when initDialog returns more than 0; otherwise exec is skipped and
    // just the buttons are updated.
    if (m_addGroup->initDialog(m_deviceId, m_channel, KESSA_CONFIG_ADD_GROUP, m_database, &m_rights) > 0) {
        m_addGroup->setWindowTitle(tr("Add Group Dlg"));
        m_addGroup->exec();
    }
    updateActions();
}

void CUserManagerConfig::onModifyUser()
{
    if (requestPending())
        return;
    m_modifyUser->setWindowTitle(tr("Modify User Dlg"));
    if (m_modifyUser->initDialog(m_deviceId, m_channel, KESSA_CONFIG_MODIFY_USER, m_database, &m_rights) > 0)
        m_modifyUser->exec();
    updateActions();
}

void CUserManagerConfig::onModifyGroup()
{
    if (requestPending())
        return;
    // The config type is what turns the shared group dialog into the modify form; the title is set
    // to match.
    if (m_addGroup->initDialog(m_deviceId, m_channel, KESSA_CONFIG_MODIFY_GROUP, m_database, &m_rights) > 0) {
        m_addGroup->setWindowTitle(tr("Modify Group Dlg"));
        m_addGroup->exec();
    }
    updateActions();
}

void CUserManagerConfig::onModifyPassword()
{
    if (requestPending())
        return;
    if (m_modifyPassword->initDialog(m_deviceId, m_channel, KESSA_CONFIG_MODIFY_PASSWORD, m_database) > 0) {
        m_modifyPassword->setWindowTitle(tr("Modify Password Dlg"));
        m_modifyPassword->exec();
    }
    updateActions();
}

void CUserManagerConfig::onDeleteGroup()
{
    if (requestPending())
        return;
    if (m_deleteGroup->initDialog(m_deviceId, m_channel, KESSA_CONFIG_DELETE_GROUP, m_database) > 0) {
        m_deleteGroup->setWindowTitle(tr("Delete Group Dlg"));
        m_deleteGroup->exec();
    }
    updateActions();
}

// Finds the selected user by name, asks for confirmation and sends a copy of the whole user
// record. The result is reported later, in onUpdateUserManagerResult.
void CUserManagerConfig::onDeleteUser()
{
    if (requestPending())
        return;
    const QModelIndexList selected = tableViewUser->selectionModel()
                                         ? tableViewUser->selectionModel()->selectedIndexes()
                                         : QModelIndexList();
    const int row = selected.isEmpty() ? -1 : selected.last().row();
    int user = -1;
    if (row >= 0 && row < m_userModel->rowCount()) {
        const QString name = m_userModel->item(row, 0)->data(Qt::ToolTipRole).toString();
        // Stops at the first user with this name, because the loop runs only while user is still
        // -1.
        for (int i = 0; i < userCount(*m_database) && user < 0; ++i)
            if (fieldText(m_database->userList[i].name) == name)
                user = i;
    }
    // No row, or a name no user bears: never the row number in its place.
    if (user < 0) {
        FancyMessageBox::showMessage(tr("Please Select One User!"));
        return;
    }
    // Any answer other than 0 ends the deletion before a record is copied.
    if (CMessageBox::question(this, tr("Prompt"), tr("Are you sure to delete this User?"), tr("Yes"), tr("No")) != 0)
        return;
    // Allocated at the first deletion and kept for later ones; between sends it holds only zeros.
    if (!m_deleteRecord)
        m_deleteRecord = secretBuffer(sizeof(_USER_INFO));
    std::memcpy(m_deleteRecord.get(), &m_database->userList[user], sizeof(_USER_INFO));
    CGlobalLogic* logic = CGlobalLogic::existing();
    // Without a CGlobalLogic instance nothing is sent and sent stays false, so no pending flag is
    // left waiting for an answer that can't come.
    const bool sent = logic && logic->setDeviceConfig(m_deviceId, m_channel, KESSA_CONFIG_DELETE_USER,
                                                      m_deleteRecord.get(), int(sizeof(_USER_INFO))) > 0;
    // The core copied it at the call.
    std::memset(m_deleteRecord.get(), 0, sizeof(_USER_INFO));
    m_deletePending = sent;
    updateActions();
}

void CUserManagerConfig::onRefrush()
{
    // m_deviceId is -1 until the first accepted fill, so there is no device to read from before
    // that.
    if (m_refreshPending || m_deviceId <= 0)
        return;
    // Set before the signal goes out: a directly connected receiver may answer within the emit,
    // and setting the flag afterwards would leave it on for good.
    m_refreshPending = true;
    updateActions();
    // The window reads into a block of its own and hands it to
    // onUpdateUserManagerInfo; our database changes only on a success.
    emit getConfig(KESSA_CONFIG_USER_MANAGE_INFO, configBuffer(), configSize());
}

void CUserManagerConfig::onUpdateUserManagerResult(long deviceId, int channel, int type, int result)
{
    if (!ownAnswer(deviceId, channel))
        return;
    // -100: done, after the restart the window asks for.
    const bool done = result > 0 || result == KESSA_CLIENT_ERROR_NEED_REBOOT;
    // The dialogs get the raw result, not done, because they choose their messages by the error
    // code. They are told before the refresh starts, so their own pending state is settled by the
    // time updateActions asks for it.
    switch (type) {
    case KESSA_CONFIG_ADD_USER: emit updateAddUserResult(result); break;
    case KESSA_CONFIG_ADD_GROUP: emit updateAddGroupResult(result); break;
    case KESSA_CONFIG_MODIFY_USER: emit updateModifyUserResult(result); break;
    case KESSA_CONFIG_MODIFY_GROUP: emit updateModifyGroupResult(result); break;
    case KESSA_CONFIG_MODIFY_PASSWORD: emit updateModifyPasswordResult(result); break;
    case KESSA_CONFIG_DELETE_GROUP: emit updateDeleteGroupResult(result); break;
    case KESSA_CONFIG_DELETE_USER:
        // A deletion answer that this page isn't waiting for causes neither a message nor a
        // refresh.
        if (!m_deletePending)
            return;
        m_deletePending = false;
        FancyMessageBox::showMessage(done ? tr("Delete User Success!") : tr("Delete User Failed!"));
        break;
    default: return;
    }
    // The refresh brings the table in line with the device. After a failure there is nothing new
    // to read, and updateActions alone enables the buttons again.
    if (done)
        onRefrush();
    updateActions();
}

void CUserManagerConfig::onUpdateUserManagerInfo(long deviceId, int channel, int type, char* data, int result)
{
    if (type != KESSA_CONFIG_USER_MANAGE_INFO || !ownAnswer(deviceId, channel))
        return;
    // Cleared for success and failure alike, otherwise a failed read would leave the buttons
    // disabled.
    m_refreshPending = false;
    if (result > 0 && data) {
        // When data is already the page's own buffer the copy is skipped, since memcpy must not be
        // used on overlapping memory. Otherwise data must hold a complete _USER_MANAGE_INFO.
        if (data != configBuffer())
            std::memcpy(m_database, data, sizeof(_USER_MANAGE_INFO));
        rebuildTable();
    }
    updateActions();
}

// Ends a refresh that is reported by type alone, without device or channel; other types go on to
// the base class.
void CUserManagerConfig::onNotifyUpdateResult(int type, int result)
{
    if (type == KESSA_CONFIG_USER_MANAGE_INFO) {
        // A failed refresh leaves the database and the table as they were.
        m_refreshPending = false;
        updateActions();
        return;
    }
    CConfigPageBase::onNotifyUpdateResult(type, result);
}
