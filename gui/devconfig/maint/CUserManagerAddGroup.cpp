/*
 * Builds the request that adds a group or changes an existing one. initDialog fixes the mode
 * through the config type, sizes the record for it, and fills the group list and one row per right
 * the device offers. Picking a group loads its name, memo and ticks; onbtnOK checks the input,
 * writes the record and sends it. The matching result slot then closes the dialog or leaves it
 * open. Row i of the table stands for rightList[i] throughout, so both must keep the same order.
 */
#include "CUserManagerAddGroup.h"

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

CUserManagerAddGroup::CUserManagerAddGroup(QWidget* parent)
    : CUserAccountDialog(QStringLiteral("CUserManagerAddGroup"), parent)
{
    setWindowTitle(QStringLiteral("CUserManagerAddGroup"));
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_3"));
    outer->setSpacing(10);
    outer->setContentsMargins(40, 60, 40, 40);
    auto* fields = new QGridLayout;
    fields->setObjectName(QStringLiteral("gridLayout"));
    fields->setSpacing(6);
    labelGroupName = new QLabel(tr("GroupName"), this);
    labelGroupName->setObjectName(QStringLiteral("labelGroupName"));
    comboBoxGroupName = new QComboBox(this);
    comboBoxGroupName->setObjectName(QStringLiteral("comboBoxGroupName"));
    auto* labelGroup = new QLabel(tr("Group"), this);
    labelGroup->setObjectName(QStringLiteral("labelGroup"));
    lineEditGroup = new QLineEdit(this);
    lineEditGroup->setObjectName(QStringLiteral("lineEditGroup"));
    // Counts characters, while the record field counts bytes: 15 characters of two bytes take 30
    // and fit, 15 of three bytes take 45 and are turned down later by putField.
    lineEditGroup->setMaxLength(15);
    auto* labelDescribe = new QLabel(tr("Memo"), this);
    labelDescribe->setObjectName(QStringLiteral("labelDescribe"));
    lineEditDescribe = new QLineEdit(this);
    lineEditDescribe->setObjectName(QStringLiteral("lineEditDescribe"));
    lineEditDescribe->setMaxLength(25);
    checkBoxSelectAll = new QCheckBox(tr("SelectAll"), this);
    checkBoxSelectAll->setObjectName(QStringLiteral("checkBoxSelectAll"));
    fields->addWidget(labelGroupName, 0, 0);
    fields->addWidget(comboBoxGroupName, 0, 1);
    fields->addWidget(labelGroup, 1, 0);
    fields->addWidget(lineEditGroup, 1, 1);
    fields->addWidget(labelDescribe, 2, 0);
    fields->addWidget(lineEditDescribe, 2, 1);
    fields->setColumnStretch(2, 1);
    fields->addWidget(checkBoxSelectAll, 3, 0);
    outer->addLayout(fields, 0, 0);
    tableViewRight = new QTableView(this);
    tableViewRight->setObjectName(QStringLiteral("tableViewRight"));
    outer->addWidget(tableViewRight, 1, 0);
    QGridLayout* buttons = buttonRow(QStringLiteral("gridLayout_2"), 6, &toolButtonOK, &toolButtonCancel);
    outer->addLayout(buttons, 2, 0);
    resize(522, 647);
    // The model has to exist before the connects below, since the slots for the check box and the
    // group list both reach into it.
    setupRightsTable(tableViewRight);
    checkBoxSelectAll->setChecked(false);
    connect(toolButtonOK, &QToolButton::clicked, this, &CUserManagerAddGroup::onbtnOK);
    connect(toolButtonCancel, &QToolButton::clicked, this, &CUserManagerAddGroup::onbtnCancel);
    connect(checkBoxSelectAll, &QCheckBox::stateChanged, this, &CUserManagerAddGroup::onIsSelectAll);
    connect(comboBoxGroupName, &QComboBox::currentIndexChanged, this, &CUserManagerAddGroup::onGroupNameChanged);
}

CUserManagerAddGroup::~CUserManagerAddGroup() = default;

// Returns 0 and leaves the dialog as it was when there is no database, 1 once it is ready to show.
// It can be called again for another device or mode, as every widget is reset here.
int CUserManagerAddGroup::initDialog(long deviceId, int channel, int configType, const _USER_MANAGE_INFO* database,
                                     const UserRightNames* rights)
{
    if (!prepare(deviceId, channel, configType, database, rights))
        return 0;
    // The two requests use different structures; the same type test picks the layout and the size
    // again in onbtnOK, and the three must agree.
    m_record = secretBuffer(configType == KESSA_CONFIG_MODIFY_GROUP ? sizeof(_CONF_MODIFYGROUP)
                                                                     : sizeof(_USER_GROUP_INFO));
    // Blocked so that resetting the box does not run onIsSelectAll on rows left from the last use.
    checkBoxSelectAll->blockSignals(true);
    checkBoxSelectAll->setChecked(false);
    checkBoxSelectAll->blockSignals(false);
    const _USER_MANAGE_INFO& db = *this->database();
    // Filling the list would otherwise emit currentIndexChanged at the first item, before the
    // rights rows have been rebuilt.
    comboBoxGroupName->blockSignals(true);
    comboBoxGroupName->clear();
    const bool modify = configType == KESSA_CONFIG_MODIFY_GROUP;
    labelGroupName->setVisible(modify);
    comboBoxGroupName->setVisible(modify);
    if (modify)
        for (int k = 0; k < groupCount(db); ++k) {
            const QString name = fieldText(db.groupList[k].name);
            comboBoxGroupName->addItem(name, name);
        }
    comboBoxGroupName->setCurrentIndex(comboBoxGroupName->count() > 0 ? 0 : -1);
    comboBoxGroupName->blockSignals(false);
    clearRights();
    for (int i = 0; i < rightCount(db); ++i)
        appendRight(db.rightList[i], false);
    lineEditGroup->clear();
    lineEditDescribe->clear();
    // Called by hand because the signals were blocked. The fixed 0 matters when adding: the list
    // is then empty with index -1, which the slot would ignore, leaving the rights unticked. When
    // modifying with no groups, the slot's range test returns and the fields stay empty.
    onGroupNameChanged(0);
    return 1;
}

void CUserManagerAddGroup::onGroupNameChanged(int index)
{
    const _USER_MANAGE_INFO* db = database();
    if (index < 0 || !db)
        return;
    if (m_type == KESSA_CONFIG_MODIFY_GROUP) {
        if (index >= groupCount(*db))
            return;
        const _USER_GROUP_INFO& g = db->groupList[index];
        lineEditGroup->setText(fieldText(g.name));
        lineEditDescribe->setText(fieldText(g.memo));
        const int held = clampCount(g.rightCount, KESSA_ACCOUNT_RIGHTS);
        // Ticks each offered right the group holds, whatever order the group lists them in. If the
        // device offers A, B, C and the group holds C, A, rows 0 and 2 are ticked and row 1 is
        // cleared. The comparison stops at the field's width, so a name without a terminator is
        // not read past its end.
        for (int i = 0; i < rightsModel()->rowCount(); ++i) {
            bool has = false;
            for (int k = 0; k < held && !has; ++k)
                has = std::strncmp(db->rightList[i], g.rights[k], KESSA_ACCOUNT_TEXT) == 0;
            rightsModel()->item(i, 0)->setCheckState(has ? Qt::Checked : Qt::Unchecked);
        }
    } else {
        lineEditGroup->clear();
        lineEditDescribe->clear();
        // A new group starts with every right ticked, and the user takes away what it should not
        // have.
        setAllRights(true);
    }
}

void CUserManagerAddGroup::onIsSelectAll(int state)
{
    setAllRights(state == Qt::Checked);
}

void CUserManagerAddGroup::onbtnOK()
{
    const _USER_MANAGE_INFO* db = database();
    // The database is gone after a success or a cancel, and a second request must not go out while
    // one is unanswered.
    if (!db || !m_record || requestPending())
        return;
    if (!nameAllowed(lineEditGroup->text())) {
        FancyMessageBox::showMessage(
            tr("Group name can not contain .[ ] %\\ can not begin with &, also can not be empty"));
        return;
    }
    const bool modify = m_type == KESSA_CONFIG_MODIFY_GROUP;
    if (!modify && m_type != KESSA_CONFIG_ADD_GROUP)
        return;
    // An earlier try may have stopped halfway and left texts or rights behind, so each one starts
    // from zeros.
    std::memset(m_record.get(), 0, modify ? sizeof(_CONF_MODIFYGROUP) : sizeof(_USER_GROUP_INFO));
    // Both modes fill the same group structure; in a change request it sits inside the larger
    // record, next to the group's current name.
    _USER_GROUP_INFO* g = modify ? &reinterpret_cast<_CONF_MODIFYGROUP*>(m_record.get())->groupInfo
                                 : reinterpret_cast<_USER_GROUP_INFO*>(m_record.get());
    if (modify) {
        auto* m = reinterpret_cast<_CONF_MODIFYGROUP*>(m_record.get());
        // The name picked in the list goes into groupName and the edited one into groupInfo.name,
        // so a rename carries both.
        if (!putField(m->groupName, comboBoxGroupName->currentData().toString(), tr("GroupName")))
            return;
    }
    if (!putField(g->name, lineEditGroup->text(), tr("Group")))
        return;
    putMemo(g->memo, lineEditDescribe->text());
    g->rightCount = 0;
    // Ticked rows are packed without gaps: with rows 0 and 2 ticked, rights[0] and rights[1]
    // receive rightList[0] and rightList[2], and rightCount ends at 2. The raw field is copied
    // because the table shows only the translated name.
    for (int row : checkedRows())
        if (row < rightCount(*db) && g->rightCount < KESSA_ACCOUNT_RIGHTS)
            std::memcpy(g->rights[g->rightCount++], db->rightList[row], KESSA_ACCOUNT_TEXT);
    if (g->rightCount == 0) {
        FancyMessageBox::showMessage(tr("Empty Authority"));
        return;
    }
    send(m_type, m_record.get(), modify ? int(sizeof(_CONF_MODIFYGROUP)) : int(sizeof(_USER_GROUP_INFO)));
}

void CUserManagerAddGroup::onbtnCancel()
{
    closeAndRelease();
}

void CUserManagerAddGroup::onUpdateAddGroupResult(int result)
{
    // The type is tested first, so an answer meant for the other mode does not use up the pending
    // mark.
    if (m_type != KESSA_CONFIG_ADD_GROUP || !takeAnswer())
        return;
    // finish frees only the database copy, so the record is dropped here. After a refusal it stays
    // allocated, ready for the next press of OK.
    if (finish(result, tr("Add Group Success!"), tr("Add Group Failed!")))
        m_record.reset();
}

void CUserManagerAddGroup::onUpdateModifyGroupResult(int result)
{
    if (m_type != KESSA_CONFIG_MODIFY_GROUP || !takeAnswer())
        return;
    if (finish(result, tr("Modify Group Success!"), tr("Modify Group Failed!")))
        m_record.reset();
}
