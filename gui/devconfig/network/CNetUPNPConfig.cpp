/*
 * Shows whether port mapping is on and which ports are mapped, and lets the user change the switch
 * alone. onUpdateConfig fills the widgets from m_record, and onSaveConfig puts the check box back
 * into that same record before handing over to CConfigPageBase, so the other fields stay as they
 * were read.
 */
#include "CNetUPNPConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetUPNPConfig.h"

CNetUPNPConfig::CNetUPNPConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetUPNPConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetUPNPConfig"));
    ui->textBrowserTip->setText(tr("Make sure UPNP is running on rounter,before using this."));
    for (QLineEdit* e : {ui->lineEditHttpPort, ui->lineEditTcpPort, ui->lineEditMobilePort}) {
        netfields::setupNumberEdit(e, 65535);
        e->setEnabled(false);
    }
    initConfigBuffer(KESSA_CONFIG_NET_UPNP, &m_record, int(sizeof(KESSA_NET_UPNP_CONFIG)));
}

CNetUPNPConfig::~CNetUPNPConfig()
{
    delete ui;
}

void CNetUPNPConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_UPNP, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_UPNP_CONFIG*>(m_record);
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnable->setChecked(r->enabled != 0);
    // Ports count only with the switch on and a non-zero status; enabled with status 0 shows "0"
    // in all three fields, whatever the record holds.
    const bool mapped = r->enabled != 0 && r->status != 0;
    ui->lineEditHttpPort->setText(mapped ? QString::number(r->httpPort) : QStringLiteral("0"));
    ui->lineEditTcpPort->setText(mapped ? QString::number(r->tcpPort) : QStringLiteral("0"));
    ui->lineEditMobilePort->setText(mapped ? QString::number(r->mobilePort) : QStringLiteral("0"));
    // The ports are shown only, in every case.
    for (QLineEdit* e : {ui->lineEditHttpPort, ui->lineEditTcpPort, ui->lineEditMobilePort})
        e->setEnabled(false);
    qDebug("update UPNPConfig");
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetUPNPConfig::onSaveConfig()
{
    // Without a loaded record the base is left to handle the save, and m_record is not touched
    // here.
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    reinterpret_cast<KESSA_NET_UPNP_CONFIG*>(m_record)->enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    CConfigPageBase::onSaveConfig();
}
