/*
 * onNext() is the centre of the dialog: it either starts the waiting box or just hides the wizard,
 * and then emits sig_action(6). The waiting box's sig_timeout() leads to onAddAllNearbyDevice(),
 * which hands the rows of the LAN search model to CGlobalLogic and removes those that were added.
 * Because the waiting box runs modally inside onNext(), the devices are added before sig_action is
 * emitted. Cancel in the wizard closes it without that signal.
 */
#include "CWizardDlg.h"

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "DeviceTreeDefs.h"
#include "CMessageBox.h"
#include "CWaitingWidget.h"
#include "LoginedUser.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QSpacerItem>
#include <QToolButton>

CWizardDlg::CWizardDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(400, 179);
    setWindowTitle(tr("Wizard"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    m_tip = new QLabel(tr("Select a way to add some devices."), this);
    m_tip->setObjectName(QStringLiteral("labelTip"));
    m_tip->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_tip, 0, 0, 1, 3);
    // Radio buttons with the same parent exclude each other, so one of the two stays checked and
    // onNext() needs to test only this one.
    m_auto = new QRadioButton(tr("Add devices automatically"), this);
    m_auto->setObjectName(QStringLiteral("radioButtonAutoAdd"));
    m_auto->setChecked(true);
    grid->addWidget(m_auto, 1, 0);
    m_manual = new QRadioButton(tr("Add devices manually"), this);
    m_manual->setObjectName(QStringLiteral("radioButtonManualAdd"));
    grid->addWidget(m_manual, 2, 0);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    m_dontShow = new QCheckBox(tr("Do not show next time"), this);
    m_dontShow->setObjectName(QStringLiteral("checkBoxDontShow"));
    grid->addWidget(m_dontShow, 4, 0);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(6);
    buttons->addStretch();
    m_cancel = new QToolButton(this);
    m_cancel->setText(tr("Cancel"));
    m_cancel->setMinimumSize(80, 35);
    buttons->addWidget(m_cancel);
    m_next = new QToolButton(this);
    m_next->setText(tr("Ok"));
    m_next->setMinimumSize(80, 35);
    buttons->addWidget(m_next);
    buttons->addStretch();
    grid->addLayout(buttons, 6, 0, 1, 3);
    setObjectName(QStringLiteral("WizardDlg"));
    // Both buttons share one object name, so findChild() by name cannot tell them apart; the
    // accessors in the class can.
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));
    m_next->setObjectName(QStringLiteral("CommonToolButton"));

    // The count-down's length is read once, here; a setting changed later does not reach this
    // dialog.
    m_waiting = new CWaitingWidget(CMainIni::getWizardWaitTime(),
                                   tr("Please wait for the program to automatically add nearby devices"), this);
    connect(m_waiting, &CWaitingWidget::sig_timeout, this, &CWizardDlg::onAddAllNearbyDevice);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_next, &QToolButton::clicked, this, &CWizardDlg::onNext);
    connect(m_dontShow, &QCheckBox::stateChanged, this, &CWizardDlg::onNextDontShowStateChanged);
    const QRect desk = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    move((desk.width() - width()) / 2, (desk.height() - height()) / 2);
}

void CWizardDlg::onNextDontShowStateChanged(int state)
{
    // Passed on as soon as the box changes, not on Ok, so leaving through Cancel does not take it
    // back. A checked box gives false.
    CMainIni::setShowWizard(state != Qt::Checked);
}

void CWizardDlg::onNext()
{
    if (m_auto->isChecked()) {
        const int answer = CMessageBox::warning(
            QApplication::activeWindow(), tr("Prompt"),
            tr("This operation may modify the device's IP address,whether to continue?"), tr("Yes"), tr("No"));
        // Answer 0 is the one that goes on; any other closes the wizard without a count-down. Both
        // still reach the emit at the end.
        if (answer != 0) {
            accept();
        } else {
            // The setting is written before the count-down starts, so it is in place when devices
            // are added. An empty path means there is no file to write to, and the count-down runs
            // all the same.
            const QString config = LoginedUser::configPath();
            if (!config.isEmpty())
                kessa::CIniStore::write(config, {{QStringLiteral("System/automodifyip"), true}});
            hide();
            // start() has to come first, since exec() returns only once the box is hidden.
            // Cancelling the count-down also returns here, with no device added, and sig_action
            // still follows.
            m_waiting->start();
            m_waiting->exec();
        }
    } else {
        hide();
    }
    emit sig_action(6);
}

// Walks the search model once and tries to add each row as a device. Without the model or the
// logic object it does nothing.
void CWizardDlg::onAddAllNearbyDevice()
{
    CModelManager* models = CModelManager::existing();
    QStandardItemModel* lan = models ? models->getModel(ModelLanSearch) : nullptr;
    CGlobalLogic* logic = CGlobalLogic::existing();
    if (!lan || !logic)
        return;
    // The group is the last column: 5 when the table shows the vendor, else 4.
    const int groupColumn = lan->columnCount() > 5 ? 5 : 4;
    // The index moves on only when a row stays. With three rows of which the second fails, row 0
    // is added and removed, the failed row is now row 0 and is stepped over, and the last is
    // handled as row 1. The row count is read again on each pass because it shrinks.
    int row = 0;
    while (row < lan->rowCount()) {
        QStandardItem* zero = lan->item(row, 0);
        if (!zero) {
            ++row;
            continue;
        }
        // The values are copied out of the item before the row is removed, because removeRow()
        // deletes the items.
        const QString address = zero->data(RoleAddress).toString();
        const int port = zero->data(RolePort).toInt();
        const QString serial = zero->data(RoleSerial).toString();
        const QString mac = zero->data(RoleMac).toString();
        const int vendor = zero->data(RoleVendor).toInt();
        const QString user = zero->data(RoleUser).toString();
        const QString password = zero->data(RolePassword).toString();
        QStandardItem* group = lan->item(row, groupColumn);
        // A row without a group item goes to group 0.
        const int groupId = group ? group->data(RoleGroupId).toInt() : 0;
        // A device that reports no serial is named by its address.
        const QString name = serial.isEmpty() ? address : serial;
        // The fifth argument joins serial and MAC, so serial "A1" with MAC "M" gives "A1_M"; an
        // empty serial leaves "_M".
        const int result = logic->addDevice(groupId, -1, address, port, serial + QLatin1Char('_') + mac, user,
                                            password, name, vendor);
        if (result > 0 && result != -100)
            lan->removeRow(row);  // the next row moved into its place
        else
            ++row;
    }
}
