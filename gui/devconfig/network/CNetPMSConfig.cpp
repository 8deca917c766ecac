/*
 * Edits a single switch in a device record: onUpdateConfig shows it for the current target,
 * onSaveConfig stores it, and both then call the base class.
 */
#include "CNetPMSConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetPMSConfig.h"

CNetPMSConfig::CNetPMSConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetPMSConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetPMSConfig"));
    initConfigBuffer(KESSA_CONFIG_NET_PMS, &m_record, int(sizeof(KESSA_NET_PMS_CONFIG)));
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetPMSConfig::onstateChanged);
}

CNetPMSConfig::~CNetPMSConfig()
{
    delete ui;
}

void CNetPMSConfig::onstateChanged(int)
{
}

void CNetPMSConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_PMS, type, deviceId, channel))
        return;
    qDebug("update NetPMSConfig");
    // The checkbox is the setting itself, so it follows only the validity of the data, not the
    // stored value.
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnable->setChecked(reinterpret_cast<const KESSA_NET_PMS_CONFIG*>(m_record)->enabled != 0);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetPMSConfig::onSaveConfig()
{
    // Without a loaded record the checkbox state means nothing yet, so it is not written.
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    // Changes one field in place; the rest of the record keeps the content it was loaded with.
    reinterpret_cast<KESSA_NET_PMS_CONFIG*>(m_record)->enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    CConfigPageBase::onSaveConfig();
}
