/*
 * Lets the user pick groups of settings to restore to default and sends the choice as one flag per
 * group. The table m_groups ties each check box to its index in the record's flags, and the save,
 * the check before it and the "all" box walk that table. An update hides the groups the device
 * does not report and clears the ticks. Apply and OK then ask for confirmation, and only after a
 * yes are the ticks written to the flags and passed to the base class. The "all" box and the group
 * boxes keep each other in step through two different signals.
 */
#include "CResumeDefaultConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QToolButton>

#include "CMessageBox.h"
#include "DeviceConfigTarget.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "MaintPageSupport.h"
#include "ui_CResumeDefaultConfig.h"

CResumeDefaultConfig::CResumeDefaultConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CResumeDefaultConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CResumeDefaultConfig"));
    char* buffer = nullptr;
    initConfigBuffer(KESSA_CONFIG_RESUME_DEFAULT, &buffer, int(sizeof(RESUME_DEFAULT_INFO)));
    m_resumeInfo = reinterpret_cast<RESUME_DEFAULT_INFO*>(buffer);
    // Filled after setupUi, which creates the boxes, and before the connections, whose slots walk
    // this table. A new group needs an entry here as well as its own slot; without the entry its
    // tick is neither saved nor counted by the "all" box.
    m_groups = {{ui->checkBoxGeneralConfig, KESSA_RESUME_GENERAL},  {ui->checkBoxEncodeConfig, KESSA_RESUME_ENCODE},
                {ui->checkBoxRecordConfig, KESSA_RESUME_RECORD},    {ui->checkBoxNetService, KESSA_RESUME_NET_SERVICE},
                {ui->checkBoxNetCommonConfig, KESSA_RESUME_NET_COMMON}, {ui->checkBoxAlarmConfig, KESSA_RESUME_ALARM},
                {ui->checkBoxCommConfig, KESSA_RESUME_COMM},        {ui->checkBoxUserManager, KESSA_RESUME_USER_MANAGER},
                {ui->checkBoxDisplayConfig, KESSA_RESUME_DISPLAY},  {ui->checkBoxCameraPara, KESSA_RESUME_CAMERA}};
    for (QToolButton* b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    // The "all" box uses clicked, the group boxes stateChanged. groupChanged sets the "all" box
    // with setChecked, which does not emit clicked, so unticking one group clears "all" without
    // clearing the other groups.
    connect(ui->checkBoxAllDefault, &QCheckBox::clicked, this, &CResumeDefaultConfig::onStateChangedAllDefault);
    connect(ui->checkBoxGeneralConfig, &QCheckBox::stateChanged, this, &CResumeDefaultConfig::onStateChangedGeneralConfig);
    connect(ui->checkBoxEncodeConfig, &QCheckBox::stateChanged, this, &CResumeDefaultConfig::onStateChangedEncodeConfig);
    connect(ui->checkBoxRecordConfig, &QCheckBox::stateChanged, this, &CResumeDefaultConfig::onStateChangedRecordConfig);
    connect(ui->checkBoxNetService, &QCheckBox::stateChanged, this, &CResumeDefaultConfig::onStateChangedNetService);
    connect(ui->checkBoxNetCommonConfig, &QCheckBox::stateChanged, this,
            &CResumeDefaultConfig::onStateChangedNetCommonConfig);
    connect(ui->checkBoxAlarmConfig, &QCheckBox::stateChanged, this, &CResumeDefaultConfig::onStateChangedAlarmConfig);
    connect(ui->checkBoxCommConfig, &QCheckBox::stateChanged, this, &CResumeDefaultConfig::onStateChangedCommConfig);
    connect(ui->checkBoxUserManager, &QCheckBox::stateChanged, this, &CResumeDefaultConfig::onStateChangedUserManager);
    connect(ui->checkBoxDisplayConfig, &QCheckBox::stateChanged, this,
            &CResumeDefaultConfig::onStateChangedDisplayConfig);
    connect(ui->checkBoxCameraPara, &QCheckBox::stateChanged, this, &CResumeDefaultConfig::onStateChangedCameraPara);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CResumeDefaultConfig::onOK);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CResumeDefaultConfig::onApply);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CResumeDefaultConfig::returnToMainPanel);
}

CResumeDefaultConfig::~CResumeDefaultConfig()
{
    delete ui;
}

void CResumeDefaultConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_RESUME_DEFAULT || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    maint::setChildWidgetsEnabled(this, ui->toolButtonCancel, overlay(), valid != 0);
    // On arrival the flags are read for what the device supports, at the HAS indexes; the save
    // writes the user's choice into the same array at the group indexes.
    const uint8_t* flags = m_resumeInfo->flags;
    ui->checkBoxEncodeConfig->setVisible(flags[KESSA_RESUME_HAS_ENCODE] != 0);
    ui->checkBoxCameraPara->setVisible(flags[KESSA_RESUME_HAS_CAMERA] != 0);
    ui->checkBoxCommConfig->setVisible(flags[KESSA_RESUME_HAS_COMM] != 0);
    // Each update starts with nothing selected, so ticks left from an earlier visit or another
    // device cannot carry over into a restore.
    onStateChangedAllDefault(false);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

// True when at least one group is ticked and the user agrees. onSaveConfig does not ask by itself,
// so the button slots must call this first.
bool CResumeDefaultConfig::confirmed()
{
    bool any = false;
    for (const auto& g : m_groups)
        any = any || g.first->isChecked();
    // A record that resets nothing would be answered as a success.
    if (!any) {
        FancyMessageBox::showMessage(tr("Please select the items you want to restore default!"));
        return false;
    }
    // Only a result of 0 counts as a yes; another result leaves the record and the ticks as they
    // are.
    return CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                 tr("Restore the selected items to default?"), tr("Yes"), tr("No")) == 0;
}

void CResumeDefaultConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();   // refuses with its toast
        return;
    }
    // Writes 0 as well as 1, so a group chosen in an earlier save is not sent again after its box
    // was cleared.
    for (const auto& g : m_groups)
        m_resumeInfo->flags[g.second] = g.first->isChecked() ? 1 : 0;
    CConfigPageBase::onSaveConfig();
}

void CResumeDefaultConfig::onApply()
{
    if (confirmed())
        onSaveConfig();
}

// A refused confirmation keeps the page open with its ticks, so the user can change the selection
// and try again.
void CResumeDefaultConfig::onOK()
{
    if (!confirmed())
        return;
    onSaveConfig();
    emit returnToMainPanel();
}

// Each setChecked that changes a box runs groupChanged before the loop goes on. When ticking from
// an empty page, the first nine calls find a later box still clear and return; the tenth finds the
// set complete and sets the "all" box, which is already ticked.
void CResumeDefaultConfig::onStateChangedAllDefault(bool checked)
{
    for (const auto& g : m_groups)
        g.first->setChecked(checked);
}

// Makes the "all" box follow the groups: one cleared group clears it, and it is ticked once the
// last missing group is. With nine boxes ticked, ticking the tenth passes the loop and sets it.
// The changed box is left out of the loop because its state came as the argument.
void CResumeDefaultConfig::groupChanged(QCheckBox* box, int state)
{
    if (state != Qt::Checked) {
        ui->checkBoxAllDefault->setChecked(false);
        return;
    }
    for (const auto& g : m_groups)
        if (g.first != box && !g.first->isChecked())
            return;
    ui->checkBoxAllDefault->setChecked(true);
}

// stateChanged carries only the new state, so each box has a slot of its own that adds which box
// it was.
void CResumeDefaultConfig::onStateChangedGeneralConfig(int s) { groupChanged(ui->checkBoxGeneralConfig, s); }
void CResumeDefaultConfig::onStateChangedEncodeConfig(int s) { groupChanged(ui->checkBoxEncodeConfig, s); }
void CResumeDefaultConfig::onStateChangedRecordConfig(int s) { groupChanged(ui->checkBoxRecordConfig, s); }
void CResumeDefaultConfig::onStateChangedNetService(int s) { groupChanged(ui->checkBoxNetService, s); }
void CResumeDefaultConfig::onStateChangedNetCommonConfig(int s) { groupChanged(ui->checkBoxNetCommonConfig, s); }
void CResumeDefaultConfig::onStateChangedAlarmConfig(int s) { groupChanged(ui->checkBoxAlarmConfig, s); }
void CResumeDefaultConfig::onStateChangedCommConfig(int s) { groupChanged(ui->checkBoxCommConfig, s); }
void CResumeDefaultConfig::onStateChangedUserManager(int s) { groupChanged(ui->checkBoxUserManager, s); }
void CResumeDefaultConfig::onStateChangedDisplayConfig(int s) { groupChanged(ui->checkBoxDisplayConfig, s); }
void CResumeDefaultConfig::onStateChangedCameraPara(int s) { groupChanged(ui->checkBoxCameraPara, s); }
