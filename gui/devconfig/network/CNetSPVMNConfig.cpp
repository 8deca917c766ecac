/*
 * Registers a record buffer for its settings page and makes the page's line edits and check box
 * unresponsive to the user. Updates that pass the target check switch the controls by the valid
 * flag, then both update and save go on to CConfigPageBase.
 */
#include "CNetSPVMNConfig.h"

#include <QComboBox>
#include <QLineEdit>

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetSPVMNConfig.h"

CNetSPVMNConfig::CNetSPVMNConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetSPVMNConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetSPVMNConfig"));
    initConfigBuffer(KESSA_CONFIG_NET_SPVMN, &m_record, int(sizeof(KESSA_NET_SPVMN_CONFIG)));
    // Nothing typed here would reach the device: the controls only show.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setReadOnly(true);
    // A check box has no read-only mode, so clicks pass through it and, without focus, the space
    // key cannot toggle it.
    ui->checkBoxEnable->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->checkBoxEnable->setFocusPolicy(Qt::NoFocus);
}

CNetSPVMNConfig::~CNetSPVMNConfig()
{
    delete ui;
}

void CNetSPVMNConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_SPVMN, type, deviceId, channel))
        return;
    netfields::setControlsEnabled(this, valid != 0);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetSPVMNConfig::onSaveConfig()
{
    CConfigPageBase::onSaveConfig();
}
