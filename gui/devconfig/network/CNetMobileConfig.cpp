/*
 * Shows and edits the switch and the port of one device record. The constructor gives the base
 * class the address of m_record; onUpdateConfig copies the record into the controls when an update
 * for the current target arrives, and onSaveConfig copies the controls back before the base class
 * takes over.
 */
#include "CNetMobileConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetMobileConfig.h"

CNetMobileConfig::CNetMobileConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetMobileConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetMobileConfig"));
    ui->lineEditHostPort->setContextMenuPolicy(Qt::NoContextMenu);
    netfields::setupNumberEdit(ui->lineEditHostPort, 65535);
    initConfigBuffer(KESSA_CONFIG_NET_MOBILE, &m_record, int(sizeof(KESSA_NET_MOBILE_CONFIG)));
    connect(ui->checkBoxEnableMobile, &QCheckBox::stateChanged, this, &CNetMobileConfig::onstateChanged);
}

CNetMobileConfig::~CNetMobileConfig()
{
    delete ui;
}

void CNetMobileConfig::onstateChanged(int)
{
    ui->lineEditHostPort->setEnabled(ui->checkBoxEnableMobile->isChecked());
}

void CNetMobileConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_MOBILE, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_MOBILE_CONFIG*>(m_record);
    qDebug("updateMobileConfig");
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnableMobile->setChecked(r->enabled != 0);
    // Set directly, because setChecked signals only on a change: with the box already off and a
    // disabled record, the slot would not run and the field would stay as setControlsEnabled left
    // it.
    ui->lineEditHostPort->setEnabled(r->enabled != 0 && valid);
    ui->lineEditHostPort->setText(QString::number(r->port));
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetMobileConfig::onSaveConfig()
{
    // Before a load the controls hold no device values, so they must not be copied over the
    // record.
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_MOBILE_CONFIG*>(m_record);
    r->enabled = ui->checkBoxEnableMobile->isChecked() ? 1 : 0;
    r->port = int(netfields::number(ui->lineEditHostPort->text()));
    CConfigPageBase::onSaveConfig();
}
