/*
 * Collects a new user's name, password, memo, group and rights and sends them as one add request.
 * The group chosen decides the table: onGroupNameChanged lists that group's rights, and onbtnOK
 * turns ticked rows back into names through the same group's list. Each press of OK rebuilds the
 * record from the widgets, because it is wiped after a send and on the failures that follow the
 * first write to it. The password therefore lives on in the two edits until a success, a cancel or
 * the next initDialog clears them.
 */
#include "CUserManagerAddUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"

using namespace user_account;

namespace {

QLabel* label(const QString& text, const char* name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFixedSize(140, 25);
    return l;
}

// maxLength is in characters, so a text that fits the edit can still be too long in bytes for its
// record field; putField has the last word on that.
QLineEdit* edit(const char* name, int maxLength, bool password, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setFixedSize(120, 25);
    e->setMaxLength(maxLength);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

}   // namespace

CUserManagerAddUser::CUserManagerAddUser(QWidget* parent)
    : CUserAccountDialog(QStringLiteral("CUserManagerAddUser"), parent)
{
    setWindowTitle(QStringLiteral("CUserManagerAddUser"));
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_3"));
    outer->setSpacing(10);
    outer->setContentsMargins(40, 60, 40, 40);
    auto* fields = new QGridLayout;
    fields->setObjectName(QStringLiteral("gridLayout_2"));
    fields->setSpacing(6);
    lineEditUserName = edit("lineEditUserName", 15, false, this);
    checkBoxSharable = new QCheckBox(tr("Sharable"), this);
    checkBoxSharable->setObjectName(QStringLiteral("checkBoxSharable"));
    checkBoxSharable->setFixedSize(140, 25);
    lineEditUserPassword = edit("lineEditUserPassword", 16, true, this);
    lineEditConfirmPassword = edit("lineEditConfirmPassword", 16, true, this);
    lineEditDescribe = edit("lineEditDescribe", 25, false, this);
    comboBoxGroup = new QComboBox(this);
    comboBoxGroup->setObjectName(QStringLiteral("comboBoxGroup"));
    comboBoxGroup->setFixedSize(120, 25);
    checkBoxSelectAll = new QCheckBox(tr("SelectAll"), this);
    checkBoxSelectAll->setObjectName(QStringLiteral("checkBoxSelectAll"));
    checkBoxSelectAll->setFixedSize(140, 25);
    fields->addWidget(label(tr("UserName"), "labelUserName", this), 0, 0);
    fields->addWidget(lineEditUserName, 0, 1);
    fields->addWidget(checkBoxSharable, 0, 2);
    fields->addWidget(label(tr("User Password"), "labelUserPassword", this), 1, 0);
    fields->addWidget(lineEditUserPassword, 1, 1);
    fields->addWidget(label(tr("Confirm Password"), "labelConfirmPassword", this), 1, 2);
    fields->addWidget(lineEditConfirmPassword, 1, 3);
    fields->addWidget(label(tr("Memo"), "labelDescribe", this), 2, 0);
    fields->addWidget(lineEditDescribe, 2, 1);
    fields->addWidget(label(tr("Group"), "labelGroup", this), 3, 0);
    fields->addWidget(comboBoxGroup, 3, 1);
    fields->addWidget(checkBoxSelectAll, 4, 0);
    outer->addLayout(fields, 0, 0);
    outer->setColumnStretch(1, 1);
    tableViewRight = new QTableView(this);
    tableViewRight->setObjectName(QStringLiteral("tableViewRight"));
    outer->addWidget(tableViewRight, 1, 0, 1, 2);
    QGridLayout* buttons = buttonRow(QStringLiteral("gridLayout"), 6, &toolButtonOK, &toolButtonCancel);
    outer->addLayout(buttons, 2, 0, 1, 2);
    resize(630, 679);
    // The table's model and the starting states of the boxes are set before the connects, so no
    // slot runs while the dialog is being built.
    setupRightsTable(tableViewRight);
    checkBoxSelectAll->setChecked(false);
    checkBoxSharable->setChecked(true);
    connect(toolButtonOK, &QToolButton::clicked, this, &CUserManagerAddUser::onbtnOK);
    connect(toolButtonCancel, &QToolButton::clicked, this, &CUserManagerAddUser::onbtnCancel);
    connect(checkBoxSelectAll, &QCheckBox::stateChanged, this, &CUserManagerAddUser::onIsSelectAll);
    connect(comboBoxGroup, &QComboBox::currentIndexChanged, this, &CUserManagerAddUser::onGroupNameChanged);
}

CUserManagerAddUser::~CUserManagerAddUser() = default;

bool CUserManagerAddUser::checkUserName(const QString& name)
{
    if (nameAllowed(name))
        return true;
    FancyMessageBox::showMessage(
        tr("User name can not contain .[ ] %\\ can not begin with &, also can not be empty"));
    return false;
}

// Returns 0 without touching the widgets when there is no database, otherwise 1. The dialog can be
// used again, so the edits, passwords included, are emptied of the last user's data.
int CUserManagerAddUser::initDialog(long deviceId, int channel, int configType, const _USER_MANAGE_INFO* database,
                                    const UserRightNames* rights)
{
    if (!prepare(deviceId, channel, configType, database, rights))
        return 0;
    m_record = secretBuffer(sizeof(_USER_INFO));
    checkBoxSelectAll->blockSignals(true);
    checkBoxSelectAll->setChecked(false);
    checkBoxSelectAll->blockSignals(false);
    checkBoxSharable->setChecked(true);
    for (QLineEdit* e : {lineEditUserName, lineEditUserPassword, lineEditConfirmPassword, lineEditDescribe})
        e->clear();
    const _USER_MANAGE_INFO& db = *this->database();
    // Blocked while the list is rebuilt, so onGroupNameChanged runs just once, by the call at the
    // end, when the table has been emptied.
    comboBoxGroup->blockSignals(true);
    comboBoxGroup->clear();
    for (int k = 0; k < groupCount(db); ++k) {
        const QString name = fieldText(db.groupList[k].name);
        comboBoxGroup->addItem(name, name);
    }
    comboBoxGroup->setCurrentIndex(comboBoxGroup->count() > 0 ? 0 : -1);
    comboBoxGroup->blockSignals(false);
    clearRights();
    // With no groups the index is -1 and the slot returns at once. The table then stays empty, and
    // OK ends at the "Empty Authority" message.
    onGroupNameChanged(comboBoxGroup->currentIndex());
    return 1;
}

void CUserManagerAddUser::onGroupNameChanged(int index)
{
    const _USER_MANAGE_INFO* db = database();
    // Tested before the table is cleared, so an index that cannot be used leaves the present rows
    // alone.
    if (index < 0 || !db || index >= groupCount(*db))
        return;
    clearRights();
    const _USER_GROUP_INFO& g = db->groupList[index];
    const int n = clampCount(g.rightCount, KESSA_ACCOUNT_RIGHTS);
    // Rows follow the group's own list, not the device's, and a right is ticked only if the device
    // offers it too. A group holding R1 and R7 on a device offering R1 to R5 gets two rows, with
    // only R1 ticked. onbtnOK relies on this order.
    for (int i = 0; i < n; ++i) {
        bool offered = false;
        for (int k = 0; k < rightCount(*db) && !offered; ++k)
            offered = std::strncmp(g.rights[i], db->rightList[k], KESSA_ACCOUNT_TEXT) == 0;
        appendRight(g.rights[i], offered);
    }
}

void CUserManagerAddUser::onIsSelectAll(int state)
{
    setAllRights(state == Qt::Checked);
}

void CUserManagerAddUser::onbtnOK()
{
    const _USER_MANAGE_INFO* db = database();
    if (!db || !m_record || requestPending())
        return;
    if (!checkUserName(lineEditUserName->text()))
        return;
    // Compared before anything is written, so a mistyped password never reaches the record.
    if (lineEditUserPassword->text() != lineEditConfirmPassword->text()) {
        FancyMessageBox::showMessage(tr("The Password is not the same with the Confirm Password !"));
        return;
    }
    auto* u = reinterpret_cast<_USER_INFO*>(m_record.get());
    std::memset(u, 0, sizeof *u);
    const int group = comboBoxGroup->currentIndex();
    // The chain stops at the first text that does not fit, so the user sees one message. The
    // password may already be in the record by then, hence the wipe before returning.
    if (!putField(u->name, lineEditUserName->text(), tr("UserName")) ||
        !putField(u->password, lineEditUserPassword->text(), tr("User Password")) ||
        !putField(u->groupName, comboBoxGroup->currentData().toString(), tr("Group"))) {
        std::memset(u, 0, sizeof *u);
        return;
    }
    putMemo(u->memo, lineEditDescribe->text());
    u->sharable = checkBoxSharable->isChecked() ? 1 : 0;
    u->rightCount = 0;
    if (group >= 0 && group < groupCount(*db)) {
        // Row numbers are positions in this group's list, so the names must come from g.rights and
        // not from the device's rightList. With rows 1 and 3 of five ticked, rights[0] and
        // rights[1] get g.rights[1] and g.rights[3]. The test against n keeps the reads within the
        // group's valid entries.
        const _USER_GROUP_INFO& g = db->groupList[group];
        const int n = clampCount(g.rightCount, KESSA_ACCOUNT_RIGHTS);
        for (int row : checkedRows())
            if (row < n)
                std::memcpy(u->rights[u->rightCount++], g.rights[row], KESSA_ACCOUNT_TEXT);
    }
    // A user without any right is not sent; the record already holds the password, so it is wiped
    // first.
    if (u->rightCount == 0) {
        std::memset(u, 0, sizeof *u);
        FancyMessageBox::showMessage(tr("Empty Authority"));
        return;
    }
    // Always the add request, whatever type initDialog was given. send wipes the record, password
    // included, before it returns.
    send(KESSA_CONFIG_ADD_USER, m_record.get(), int(sizeof(_USER_INFO)));
}

void CUserManagerAddUser::onbtnCancel()
{
    // Closing only hides the dialog, so the typed passwords are cleared here even when an answer
    // is still due and the buffers have to stay.
    lineEditUserPassword->clear();
    lineEditConfirmPassword->clear();
    closeAndRelease();
}

void CUserManagerAddUser::onUpdateAddUserResult(int result)
{
    if (!takeAnswer())
        return;
    // On a refusal, such as a name already in use (-1006), the edits keep their text, so the user
    // can change the name without typing the password again.
    if (finish(result, tr("Add User Success!"), tr("Add User Failed!"))) {
        m_record.reset();
        lineEditUserPassword->clear();
        lineEditConfirmPassword->clear();
    }
}
