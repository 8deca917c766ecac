/*
 * Edits a cloud switch and an MTU value held in m_record. onUpdateConfig moves the record into the
 * widgets, the check box then opens or locks the MTU edit, and onSaveConfig writes both values
 * back before CConfigPageBase takes over.
 */
#include "CNetZephCloudConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetZephCloudConfig.h"

CNetZephCloudConfig::CNetZephCloudConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetZephCloudConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetZephCloudConfig"));
    netfields::setupNumberEdit(ui->lineEditMTU, 65535);
    initConfigBuffer(KESSA_CONFIG_NET_CLOUD, &m_record, int(sizeof(KESSA_NET_CLOUD_CONFIG)));
    connect(ui->checkBoxEnabe, &QCheckBox::stateChanged, this, &CNetZephCloudConfig::onCheckEnabledChanged);
}

CNetZephCloudConfig::~CNetZephCloudConfig()
{
    delete ui;
}

void CNetZephCloudConfig::onCheckEnabledChanged(int state)
{
    ui->lineEditMTU->setEnabled(state != 0);
}

void CNetZephCloudConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_CLOUD, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_CLOUD_CONFIG*>(m_record);
    qDebug("Update Zeph Cloud Config");
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnabe->setChecked(r->enabled != 0);
    // Set directly because setChecked signals just a change and onCheckEnabledChanged ignores
    // valid: after a failed read with enabled set, the edit must stay locked.
    ui->lineEditMTU->setEnabled(r->enabled != 0 && valid);
    ui->lineEditMTU->setText(QString::number(int(r->mtu)));
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetZephCloudConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_CLOUD_CONFIG*>(m_record);
    r->enabled = ui->checkBoxEnabe->isChecked() ? 1 : 0;
    // The MTU is taken from the edit even when the cloud switch is off.
    r->mtu = netfields::number(ui->lineEditMTU->text());
    CConfigPageBase::onSaveConfig();
}
