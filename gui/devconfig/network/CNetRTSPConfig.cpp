/*
 * Edits the RTSP switch and port inside a network record that also holds the TCP, HTTP and ONVIF
 * ports. A fill reads only the two RTSP fields. A save first compares the new port with the others
 * in the record, and on a clash shows the message and stops.
 */
#include "CNetRTSPConfig.h"

#include "CNetTCPIPConfig.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetRTSPConfig.h"

CNetRTSPConfig::CNetRTSPConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetRTSPConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetRTSPConfig"));
    netfields::setupNumberEdit(ui->lineEditPort, 65535);
    initConfigBuffer(KESSA_CONFIG_NET_RTSP, &m_record, int(sizeof(NET_CONFIG_INFO)));
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetRTSPConfig::onCheckEnabledChanged);
    connect(ui->lineEditPort, &QLineEdit::cursorPositionChanged, this, &CNetRTSPConfig::onPortChanged);
}

CNetRTSPConfig::~CNetRTSPConfig()
{
    delete ui;
}

void CNetRTSPConfig::onCheckEnabledChanged(int state)
{
    ui->lineEditPort->setEnabled(state != 0);
}

// Keeps the port between 1 and 65535: 70000 becomes 65535, while empty text reads as 0 and becomes
// 1. Setting the text can move the cursor and call this slot again, but the new value is in range,
// so it ends there.
void CNetRTSPConfig::onPortChanged(int, int)
{
    const quint64 v = ui->lineEditPort->text().toULongLong();
    if (v == 0)
        ui->lineEditPort->setText(QStringLiteral("1"));
    else if (v > 65535)
        ui->lineEditPort->setText(QStringLiteral("65535"));
}

void CNetRTSPConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_RTSP, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const NET_CONFIG_INFO*>(m_record);
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnable->setChecked(r->rtspEnabled != 0);
    ui->lineEditPort->setEnabled(r->rtspEnabled != 0);
    ui->lineEditPort->setText(QString::number(r->rtspPort));
    ui->lineEditPort->setEnabled(r->rtspEnabled != 0);
    // The port field follows the stored switch above, so invalid data must close it again.
    if (!valid)
        netfields::setControlsEnabled(this, false);
    qDebug("update RTSPConfig");
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetRTSPConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<NET_CONFIG_INFO*>(m_record);
    const quint32 port = netfields::number(ui->lineEditPort->text());
    // The other ports come from the loaded record, not from what another page may be showing
    // unsaved. The check runs even when RTSP is switched off, and an empty answer means no clash.
    const QString clash =
        CNetTCPIPConfig::portConflict(r->tcpPort, r->httpPort, int(port), r->onvifPort, r->onvifOffered != 0);
    if (!clash.isEmpty()) {
        FancyMessageBox::showMessage(clash);
        return;
    }
    // Written only after the check, so a refused port leaves the shared record as it was.
    r->rtspEnabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    r->rtspPort = port;
    CConfigPageBase::onSaveConfig();
}
