/*
 * Asks for a group name, checks it and adds the group through CGlobalLogic. Both save buttons end
 * in onSaveAndContinue, which compares the name with the existing groups before it calls addGroup;
 * onSave closes the dialog afterwards. Each outcome is told in a FancyMessageBox.
 */
#include "CAddGroupDlg.h"

#include "CBoxDialogFrame.h"
#include "CGlobalLogic.h"
#include "DeviceTextChecks.h"
#include "FancyMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <vector>

using namespace DeviceTextChecks;

CAddGroupDlg::CAddGroupDlg(QWidget* parent)
    : QDialog(parent)
{
    CBoxDialogFrame::install(this, false);
    setObjectName(QStringLiteral("BoxDialog_CAddGroupDlg"));
    setFixedSize(400, 200);
    setWindowTitle(tr("Add Group"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 30, 20, 10);
    layout->setSpacing(10);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Name:"), this);
    label->setFixedHeight(30);
    m_name = new QLineEdit(this);
    m_name->setFixedHeight(30);
    m_name->setPlaceholderText(tr("Input group name please"));
    row->addWidget(label);
    row->addWidget(m_name);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    m_save = new QPushButton(tr("Save"), this);
    m_save->setFixedSize(80, 35);
    m_saveContinue = new QPushButton(tr("Save and Continue"), this);
    m_saveContinue->setFixedHeight(35);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setFixedSize(80, 35);
    for (QPushButton* b : {m_save, m_saveContinue, m_cancel}) {
        b->setObjectName(QStringLiteral("CommonToolButton"));
        // Push buttons in a QDialog are auto-default otherwise, and Return would then press
        // whichever of them has the focus instead of Save.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // Return in the name field saves, as the first button does.
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &CAddGroupDlg::onSave);
    connect(m_saveContinue, &QPushButton::clicked, this, &CAddGroupDlg::onSaveAndContinue);
    connect(m_cancel, &QPushButton::clicked, this, &CAddGroupDlg::onCancel);
}

CAddGroupDlg::~CAddGroupDlg() = default;

void CAddGroupDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
}

// Tells the user the first rule broken and returns false. The length is counted in bytes by
// localBytes, not in characters: 63 passes, 64 does not.
bool CAddGroupDlg::checkName(const QString& text) const
{
    if (text.isEmpty()) {
        FancyMessageBox::showMessage(tr("Input group name!"));
        return false;
    }
    if (localBytes(text) >= 64) {
        FancyMessageBox::showMessage(lengthToast(tr("Group name"), 64));
        return false;
    }
    if (text.contains(QLatin1Char('\''))) {
        FancyMessageBox::showMessage(tr("Group name can't contains American single quotes!"));
        return false;
    }
    return true;
}

void CAddGroupDlg::onSaveAndContinue()
{
    const QString text = m_name->text();
    if (!checkName(text))
        return;
    CGlobalLogic* logic = CGlobalLogic::Instance();
    std::vector<Kessa_DeviceGroupInfo> groups(128);
    std::memset(groups.data(), 0, groups.size() * sizeof(Kessa_DeviceGroupInfo));
    // Goes in as the room in the array and comes back as the number of groups. A failed call
    // counts as an empty list, and qBound keeps the loop within the 128 entries whatever comes
    // back.
    int count = 128;
    if (logic->getGroupList(groups.data(), &count) < 0)
        count = 0;
    for (int i = 0; i < qBound(0, count, 128); ++i) {
        const Kessa_DeviceGroupInfo& g = groups[size_t(i)];
        // strnlen stops at the field's end, so a name that fills it without a terminating zero is
        // still read correctly. The comparison is case-sensitive.
        if (QString::fromLocal8Bit(g.Name, qsizetype(strnlen(g.Name, sizeof g.Name))) == text) {
            FancyMessageBox::showMessage(tr("Group name exist!"));
            return;
        }
    }
    // Only a result above 0 is a success; 0 and negative values go to errorString. Clearing the
    // field after a success makes room for the next name.
    const int result = logic->addGroup(text);
    if (result > 0) {
        FancyMessageBox::showMessage(tr("Added Success!"));
        m_name->clear();
    } else {
        // A refusal of the store is told, and the text stays for another try.
        FancyMessageBox::showMessage(CGlobalLogic::errorString(result));
    }
}

// The check is made here as well so that a rejected name leaves the dialog open for correction.
// onSaveAndContinue repeats it on the same text, which passes without a second message.
void CAddGroupDlg::onSave()
{
    if (!checkName(m_name->text()))
        return;
    onSaveAndContinue();
    close();
}

void CAddGroupDlg::onCancel()
{
    close();
}
