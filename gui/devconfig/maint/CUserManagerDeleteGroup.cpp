/*
 * Lets the user pick a group and sends its record to be deleted, staying open for the next one.
 * initDialog must succeed first, as it prepares the database, the record buffer and the group
 * list. onbtnOK sends the chosen group and remembers its index, and onUpdateDeleteGroupResult uses
 * that index to take the group out of both the database and the combo box. The two must keep the
 * same order, because a combo box index is used directly as an index into groupList.
 */
#include "CUserManagerDeleteGroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cstring>

#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "KessaResult.h"

using namespace user_account;

CUserManagerDeleteGroup::CUserManagerDeleteGroup(QWidget* parent)
    : CUserAccountDialog(QStringLiteral("CUserManagerDeleteGroup"), parent)
{
    setWindowTitle(QStringLiteral("CUserManagerDeleteGroup"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setContentsMargins(40, 60, 40, 40);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(20);
    auto* labelGroup = new QLabel(tr("Group"), this);
    labelGroup->setObjectName(QStringLiteral("labelGroup"));
    comboBoxGroup = new QComboBox(this);
    comboBoxGroup->setObjectName(QStringLiteral("comboBoxGroup"));
    auto* labelGroupName = new QLabel(tr("GroupName"), this);
    labelGroupName->setObjectName(QStringLiteral("labelGroupName"));
    lineEditGroupName = new QLineEdit(this);
    lineEditGroupName->setObjectName(QStringLiteral("lineEditGroupName"));
    // The field only displays the chosen group. onbtnOK sends the database entry, so text typed
    // here has no effect on what is deleted.
    lineEditGroupName->setMaxLength(16);
    labelDescribe = new QLabel(tr("Memo"), this);
    labelDescribe->setObjectName(QStringLiteral("labelDescribe"));
    lineEditDescribe = new QLineEdit(this);
    lineEditDescribe->setObjectName(QStringLiteral("lineEditDescribe"));
    lineEditDescribe->setMaxLength(25);
    grid->addWidget(labelGroup, 0, 0);
    grid->addWidget(comboBoxGroup, 0, 1);
    grid->addWidget(labelGroupName, 1, 0);
    grid->addWidget(lineEditGroupName, 1, 1);
    grid->addWidget(labelDescribe, 2, 0);
    grid->addWidget(lineEditDescribe, 2, 1);
    // The memo row stays hidden, though onGroupNameChanged still fills it.
    labelDescribe->hide();
    lineEditDescribe->hide();
    QGridLayout* buttons = buttonRow(QStringLiteral("gridLayout"), 6, &toolButtonOK, &toolButtonCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    resize(484, 267);
    connect(toolButtonOK, &QToolButton::clicked, this, &CUserManagerDeleteGroup::onbtnOK);
    connect(toolButtonCancel, &QToolButton::clicked, this, &CUserManagerDeleteGroup::onbtnCancel);
    connect(comboBoxGroup, &QComboBox::currentIndexChanged, this, &CUserManagerDeleteGroup::onGroupNameChanged);
}

CUserManagerDeleteGroup::~CUserManagerDeleteGroup() = default;

int CUserManagerDeleteGroup::initDialog(long deviceId, int channel, int configType, const _USER_MANAGE_INFO* database)
{
    // A return of 0 tells the page not to show the dialog.
    if (!prepare(deviceId, channel, configType, database, nullptr))
        return 0;
    m_record = secretBuffer(sizeof(_USER_GROUP_INFO));
    m_sentIndex = -1;
    const _USER_MANAGE_INFO& db = *this->database();
    // Clearing and refilling would fire currentIndexChanged while the list is incomplete, so the
    // signals are held back until it is done.
    comboBoxGroup->blockSignals(true);
    comboBoxGroup->clear();
    for (int k = 0; k < groupCount(db); ++k) {
        const QString name = fieldText(db.groupList[k].name);
        comboBoxGroup->addItem(name, name);
    }
    comboBoxGroup->blockSignals(false);
    lineEditGroupName->clear();
    lineEditDescribe->clear();
    comboBoxGroup->setCurrentIndex(comboBoxGroup->count() > 0 ? 0 : -1);
    // Called by hand because adding the first item had already made it current while signals were
    // blocked, so setCurrentIndex(0) reports no change. Without groups the index is -1 and the
    // fields stay empty.
    onGroupNameChanged(comboBoxGroup->currentIndex());
    return 1;
}

void CUserManagerDeleteGroup::onGroupNameChanged(int index)
{
    const _USER_MANAGE_INFO* db = database();
    // Index -1 stands for an empty combo box; the upper bound keeps the read within the groups in
    // use.
    if (index < 0 || !db || index >= groupCount(*db))
        return;
    lineEditGroupName->setText(fieldText(db->groupList[index].name));
    lineEditDescribe->setText(fieldText(db->groupList[index].memo));
}

void CUserManagerDeleteGroup::onbtnOK()
{
    const _USER_MANAGE_INFO* db = database();
    const int index = comboBoxGroup->currentIndex();
    // A second click while a request is open does nothing, so m_sentIndex always belongs to the
    // one pending request.
    if (!db || !m_record || requestPending() || index < 0 || index >= groupCount(*db))
        return;
    std::memcpy(m_record.get(), &db->groupList[index], sizeof(_USER_GROUP_INFO));
    // The index is kept only if the send succeeded. The user may choose another group before the
    // answer comes, so the current index couldn't be used then.
    if (send(KESSA_CONFIG_DELETE_GROUP, m_record.get(), int(sizeof(_USER_GROUP_INFO))))
        m_sentIndex = index;
}

void CUserManagerDeleteGroup::onbtnCancel()
{
    closeAndRelease();
}

void CUserManagerDeleteGroup::onUpdateDeleteGroupResult(int result)
{
    // Ignores a result when no request of this dialog is waiting for one.
    if (!takeAnswer())
        return;
    const int gone = m_sentIndex;
    m_sentIndex = -1;
    if (result > 0 || result == KESSA_CLIENT_ERROR_NEED_REBOOT) {
        FancyMessageBox::showMessage(tr("Delete Group Success!"));
        auto* db = const_cast<_USER_MANAGE_INFO*>(database());
        if (!db || gone < 0 || gone >= groupCount(*db))
            return;
        const int n = groupCount(*db);
        // Closes the gap; the ranges overlap, hence memmove. With 4 groups and gone = 1, two
        // entries move from 2 and 3 to 1 and 2, entry 3 is zeroed and the count becomes 3. For the
        // last group the size is 0 and nothing moves.
        std::memmove(&db->groupList[gone], &db->groupList[gone + 1], size_t(n - gone - 1) * sizeof(_USER_GROUP_INFO));
        std::memset(&db->groupList[n - 1], 0, sizeof(_USER_GROUP_INFO));
        db->groupCount = n - 1;
        // Blocked so that the removal doesn't trigger onGroupNameChanged on its own; the fields
        // are refreshed once below, when list and database agree again.
        comboBoxGroup->blockSignals(true);
        comboBoxGroup->removeItem(gone);
        comboBoxGroup->setCurrentIndex(comboBoxGroup->count() > 0 ? 0 : -1);
        comboBoxGroup->blockSignals(false);
        if (comboBoxGroup->count() > 0)
            onGroupNameChanged(0);
        else
            lineEditGroupName->clear();
        return;
    }
    // After a refusal the list and the database stay untouched, and the user can pick another
    // group.
    if (result == -1013)
        FancyMessageBox::showMessage(tr("It exists Users in this Group!"));
    else if (result == -1010)
        FancyMessageBox::showMessage(tr("This Group is not existing!"));
    else
        FancyMessageBox::showMessage(tr("Delete Group Failed!"));
}
