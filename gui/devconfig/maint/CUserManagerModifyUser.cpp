/*
 * Edits a user of the loaded database and sends the result as one modify request. initDialog fills
 * the user box, showUser copies the chosen user into the fields and picks the group, and
 * showRights rebuilds the rights table for that pair. The rows of the table follow the order of
 * the group's rights, and onbtnOK depends on this to turn checked rows back into rights.
 * Programmatic changes to the boxes are made with signals blocked, so the slots react to the
 * user's choices and not to half-filled lists. A successful answer releases the record, after
 * which initDialog must run again before another send.
 */
#include "CUserManagerModifyUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cstring>

#include "CUserManagerAddUser.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"

using namespace user_account;

CUserManagerModifyUser::CUserManagerModifyUser(QWidget* parent)
    : CUserAccountDialog(QStringLiteral("CUserManagerModifyUser"), parent)
{
    setWindowTitle(QStringLiteral("CUserManagerModifyUser"));
    // The form sits at fixed coordinates, and the buttons are children of the dialog rather than
    // of this widget. The body ends at 70 + 521 = 591, above the buttons at 610, so a taller body
    // would run into them.
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("layoutWidget"));
    body->setGeometry(50, 70, 491, 521);
    auto* outer = new QGridLayout(body);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(6);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* fields = new QGridLayout;
    fields->setObjectName(QStringLiteral("gridLayout"));
    auto label = [&](const QString& text, const char* name) {
        auto* l = new QLabel(text, body);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    comboBoxUserName = new QComboBox(body);
    comboBoxUserName->setObjectName(QStringLiteral("comboBoxUserName"));
    lineEditUser = new QLineEdit(body);
    lineEditUser->setObjectName(QStringLiteral("lineEditUser"));
    lineEditUser->setMaxLength(16);
    checkBoxSharable = new QCheckBox(tr("Sharable"), body);
    checkBoxSharable->setObjectName(QStringLiteral("checkBoxSharable"));
    lineEditDescribe = new QLineEdit(body);
    lineEditDescribe->setObjectName(QStringLiteral("lineEditDescribe"));
    lineEditDescribe->setMaxLength(25);
    comboBoxGroup = new QComboBox(body);
    comboBoxGroup->setObjectName(QStringLiteral("comboBoxGroup"));
    checkBoxSelectAll = new QCheckBox(tr("SelectAll"), body);
    checkBoxSelectAll->setObjectName(QStringLiteral("checkBoxSelectAll"));
    fields->addWidget(label(tr("UserName"), "labelUserName"), 0, 0);
    fields->addWidget(comboBoxUserName, 0, 1, 1, 2);
    fields->addWidget(label(tr("User"), "labelUser"), 1, 0);
    fields->addWidget(lineEditUser, 1, 1, 1, 3);
    fields->addWidget(checkBoxSharable, 1, 4);
    fields->addWidget(label(tr("Memo"), "labelDescribe"), 2, 0);
    fields->addWidget(lineEditDescribe, 2, 1, 1, 4);
    fields->addWidget(label(tr("Group"), "labelGroup"), 3, 0);
    fields->addWidget(comboBoxGroup, 3, 1, 2, 2);
    fields->addWidget(checkBoxSelectAll, 5, 0);
    outer->addLayout(fields, 0, 0);
    outer->setColumnStretch(1, 1);
    tableViewRight = new QTableView(body);
    tableViewRight->setObjectName(QStringLiteral("tableViewRight"));
    outer->addWidget(tableViewRight, 1, 0, 1, 2);
    toolButtonModify = new QToolButton(this);
    toolButtonModify->setText(tr("Modify"));
    toolButtonModify->setGeometry(190, 610, 81, 31);
    toolButtonCancel = new QToolButton(this);
    toolButtonCancel->setText(tr("Cancel"));
    toolButtonCancel->setGeometry(290, 610, 81, 31);
    // Both buttons share one object name, so they can be told apart by their member pointers but
    // not by a name lookup.
    for (QToolButton* b : {toolButtonModify, toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    resize(590, 677);
    setupRightsTable(tableViewRight);
    setSendButton(toolButtonModify);
    connect(toolButtonModify, &QToolButton::clicked, this, &CUserManagerModifyUser::onbtnOK);
    connect(toolButtonCancel, &QToolButton::clicked, this, &CUserManagerModifyUser::onbtnCancel);
    connect(checkBoxSelectAll, &QCheckBox::stateChanged, this, &CUserManagerModifyUser::onIsSelectAll);
    connect(comboBoxUserName, &QComboBox::currentIndexChanged, this, &CUserManagerModifyUser::onUserNameChanged);
    connect(comboBoxGroup, &QComboBox::currentIndexChanged, this, &CUserManagerModifyUser::onGroupNameChanged);
}

CUserManagerModifyUser::~CUserManagerModifyUser() = default;

// Returns 1 when the dialog is filled and 0 when prepare refuses, in which case nothing shown has
// changed.
int CUserManagerModifyUser::initDialog(long deviceId, int channel, int configType, const _USER_MANAGE_INFO* database,
                                       const UserRightNames* rights)
{
    if (!prepare(deviceId, channel, configType, database, rights))
        return 0;
    m_record = secretBuffer(sizeof(_CONF_MODIFYUSER));
    // Without the block, unchecking a box left checked from the last use would run onIsSelectAll.
    checkBoxSelectAll->blockSignals(true);
    checkBoxSelectAll->setChecked(false);
    checkBoxSelectAll->blockSignals(false);
    const _USER_MANAGE_INFO& db = *this->database();
    // Adding the first item to an empty combo box makes it current and emits a change, which would
    // run showUser in the middle of the fill. The explicit showUser(0) below does that work once.
    comboBoxUserName->blockSignals(true);
    comboBoxUserName->clear();
    for (int i = 0; i < userCount(db); ++i) {
        const QString name = fieldText(db.userList[i].name);
        if (m_hideDefault && name == QLatin1String("default"))
            continue;
        // The item data is the index in userList, since skipping "default" shifts the rows. With
        // admin, default and guest and the second hidden, rows 0 and 1 carry 0 and 2.
        comboBoxUserName->addItem(name, i);
    }
    comboBoxUserName->setCurrentIndex(comboBoxUserName->count() > 0 ? 0 : -1);
    comboBoxUserName->blockSignals(false);
    // These resets matter when no user is listed: showUser(0) then returns early and the form
    // stays blank, with Sharable checked and no rights.
    lineEditUser->clear();
    lineEditDescribe->clear();
    comboBoxGroup->blockSignals(true);
    comboBoxGroup->clear();
    comboBoxGroup->blockSignals(false);
    clearRights();
    checkBoxSharable->setChecked(true);
    showUser(0);
    return 1;
}

// Gives the database index of the selected user, or -1 when nothing is selected, no database is
// held or the stored index is past the user count.
int CUserManagerModifyUser::currentUser() const
{
    const QVariant data = comboBoxUserName->currentData();
    const _USER_MANAGE_INFO* db = database();
    if (!data.isValid() || !db)
        return -1;
    const int u = data.toInt();
    return u >= 0 && u < userCount(*db) ? u : -1;
}

// Takes a row of the user box, not a database index; the item data translates it. A row or index
// out of range leaves the form as it is.
void CUserManagerModifyUser::showUser(int item)
{
    const _USER_MANAGE_INFO* db = database();
    if (!db || item < 0 || item >= comboBoxUserName->count())
        return;
    const int u = comboBoxUserName->itemData(item).toInt();
    if (u < 0 || u >= userCount(*db))
        return;
    const _USER_INFO& user = db->userList[u];
    lineEditUser->setText(fieldText(user.name));
    lineEditDescribe->setText(fieldText(user.memo));
    // The user's own flag: keeping the box checked made every edited user sharable.
    checkBoxSharable->setChecked(user.sharable != 0);
    // Filling the box would otherwise trigger onGroupNameChanged and build the rights table before
    // the user's group is selected. The showRights call at the end replaces it.
    comboBoxGroup->blockSignals(true);
    comboBoxGroup->clear();
    int current = -1;   // no group of that name: the first
    for (int k = 0; k < groupCount(*db); ++k) {
        const QString name = fieldText(db->groupList[k].name);
        // Every group gets an item, in order, so a row of this box equals its index in groupList.
        // showRights and onbtnOK use the row directly as that index; skipping a group here would
        // break both.
        comboBoxGroup->addItem(name, name);
        // The comparison is bounded by the field size, so a name that fills its field without a
        // zero byte is not read past. The first of several equal names wins.
        if (current < 0 && std::strncmp(db->groupList[k].name, user.groupName, KESSA_ACCOUNT_TEXT) == 0)
            current = k;
    }
    comboBoxGroup->setCurrentIndex(comboBoxGroup->count() > 0 ? std::max(current, 0) : -1);
    comboBoxGroup->blockSignals(false);
    showRights(comboBoxGroup->currentIndex(), u);
}

// The user index is checked only against negatives; callers must pass one below userCount, as
// showUser and onGroupNameChanged do. An unusable group leaves the table empty.
void CUserManagerModifyUser::showRights(int group, int user)
{
    clearRights();
    const _USER_MANAGE_INFO* db = database();
    if (!db || group < 0 || group >= groupCount(*db) || user < 0)
        return;
    const _USER_GROUP_INFO& g = db->groupList[group];
    const _USER_INFO& u = db->userList[user];
    // The counts come from the record and are clamped to the array size before they steer the
    // loops.
    const int n = clampCount(g.rightCount, KESSA_ACCOUNT_RIGHTS);
    const int held = clampCount(u.rightCount, KESSA_ACCOUNT_RIGHTS);
    // The group decides which rights are listed, the user which are checked. If the group has A,
    // B, C and the user holds C and A, the rows read A checked, B unchecked, C checked. A right
    // the user holds outside the group gets no row, so it is not sent either.
    for (int i = 0; i < n; ++i) {
        bool has = false;
        for (int k = 0; k < held && !has; ++k)
            has = std::strncmp(g.rights[i], u.rights[k], KESSA_ACCOUNT_TEXT) == 0;
        appendRight(g.rights[i], has);
    }
}

void CUserManagerModifyUser::onUserNameChanged(int index)
{
    if (index >= 0)
        showUser(index);
}

// Picking another group rebuilds the table for that group, still checked against the rights the
// database holds for the user. Boxes ticked by hand for the former group are lost.
void CUserManagerModifyUser::onGroupNameChanged(int index)
{
    clearRights();
    if (index < 0 || comboBoxUserName->currentIndex() < 0)
        return;
    // The database user bearing the current item's name.
    const _USER_MANAGE_INFO* db = database();
    const QString name = comboBoxUserName->currentText();
    for (int u = 0; db && u < userCount(*db); ++u)
        if (fieldText(db->userList[u].name) == name) {
            showRights(index, u);
            return;
        }
}

void CUserManagerModifyUser::onIsSelectAll(int state)
{
    setAllRights(state == Qt::Checked);
}

// Checks come before the record is touched, then the fields are filled, and any refusal after that
// wipes the record. The request is sent only with at least one right.
void CUserManagerModifyUser::onbtnOK()
{
    const _USER_MANAGE_INFO* db = database();
    const int u = currentUser();
    if (!db || !m_record || requestPending())
        return;
    if (u < 0) {
        // Nobody listed to name as the user to change.
        FancyMessageBox::showMessage(tr("Please Select One User!"));
        return;
    }
    if (!CUserManagerAddUser::checkUserName(lineEditUser->text()))
        return;
    auto* m = reinterpret_cast<_CONF_MODIFYUSER*>(m_record.get());
    // Fields not set below go out as zero, and nothing from an earlier attempt remains.
    std::memset(m, 0, sizeof *m);
    _USER_INFO& next = m->userInfo;
    if (!putField(next.name, lineEditUser->text(), tr("User")) ||
        !putField(m->userName, comboBoxUserName->currentText(), tr("UserName")) ||
        !putField(next.groupName, comboBoxGroup->currentData().toString(), tr("Group"))) {
        std::memset(m, 0, sizeof *m);
        return;
    }
    putMemo(next.memo, lineEditDescribe->text());
    // The form has no control for this field, so the stored value is passed on; otherwise the
    // wiped record would send zero.
    next.reserved = db->userList[u].reserved;
    next.sharable = checkBoxSharable->isChecked() ? 1 : 0;
    next.rightCount = 0;
    const int group = comboBoxGroup->currentIndex();
    if (group >= 0 && group < groupCount(*db)) {
        const _USER_GROUP_INFO& g = db->groupList[group];
        const int n = clampCount(g.rightCount, KESSA_ACCOUNT_RIGHTS);
        // Checked rows are packed without gaps: rows 0 and 2 become next.rights[0] and
        // next.rights[1], and rightCount ends at 2. The test against n keeps the read inside the
        // group's list.
        for (int row : checkedRows())
            if (row < n)
                std::memcpy(next.rights[next.rightCount++], g.rights[row], KESSA_ACCOUNT_TEXT);
    }
    // This also catches the case of no usable group, where the loop above never ran.
    if (next.rightCount == 0) {
        std::memset(m, 0, sizeof *m);
        FancyMessageBox::showMessage(tr("Empty Authority"));
        return;
    }
    send(KESSA_CONFIG_MODIFY_USER, m_record.get(), int(sizeof(_CONF_MODIFYUSER)));
}

void CUserManagerModifyUser::onbtnCancel()
{
    closeAndRelease();
}

void CUserManagerModifyUser::onUpdateModifyUserResult(int result)
{
    // An answer that is not accepted must not release the record. After a failed change it stays,
    // so Modify can be pressed again without a new initDialog.
    if (!takeAnswer())
        return;
    if (finish(result, tr("Modify User Success!"), tr("Modify User Failed!")))
        m_record.reset();
}
