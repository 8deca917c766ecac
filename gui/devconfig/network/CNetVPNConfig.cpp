/*
 * Edits the login and server of a VPN client, in one of two layouts picked by nameMode in the
 * record. onUpdateConfig shows either a host address or a server name with its port, and
 * onSaveConfig reads nameMode again to decide which of these to check and write. Both work on
 * m_record, and a save runs its checks before the first write.
 */
#include "CNetVPNConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetVPNConfig.h"

CNetVPNConfig::CNetVPNConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetVPNConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetVPNConfig"));
    netfields::setupAddressEdit(ui->lineEditHostIP);
    netfields::setupNumberEdit(ui->lineEditPort, 65535);
    initConfigBuffer(KESSA_CONFIG_NET_VPN, &m_record, int(sizeof(KESSA_NET_VPN_CONFIG)));
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetVPNConfig::onStateChanged);
}

CNetVPNConfig::~CNetVPNConfig()
{
    delete ui;
}

// Follows the check box for the login and host edits. The server name is not covered, so it stays
// as setControlsEnabled left it.
void CNetVPNConfig::onStateChanged(int state)
{
    const bool on = state == Qt::Checked;
    ui->lineEditUserName->setEnabled(on);
    ui->lineEditPassword->setEnabled(on);
    ui->lineEditHostIP->setEnabled(on);
}

void CNetVPNConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_VPN, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_VPN_CONFIG*>(m_record);
    qDebug("update NetVPNConfig");
    netfields::setControlsEnabled(this, valid != 0);
    const bool named = r->nameMode != 0;
    ui->labelHostIP->setVisible(!named);
    ui->lineEditHostIP->setVisible(!named);
    ui->labelServerName->setVisible(named);
    ui->lineEditServerName->setVisible(named);
    ui->labelPort->setVisible(named);
    ui->lineEditPort->setVisible(named);
    if (named) {
        ui->lineEditServerName->setText(netfields::text(r->serverName, int(sizeof r->serverName)));
        ui->lineEditPort->setText(QString::number(r->port));
        // The port is for display: a save parses the shown text back into the record.
        ui->lineEditPort->setEnabled(false);
    } else {
        ui->lineEditServerName->clear();
        ui->lineEditPort->clear();
    }
    ui->checkBoxEnable->setChecked(r->enabled != 0);
    ui->lineEditPassword->setText(netfields::text(r->password, int(sizeof r->password)));
    ui->lineEditUserName->setText(netfields::text(r->user, int(sizeof r->user)));
    ui->lineEditIPAddress->setText(netfields::dotted(reinterpret_cast<const char*>(r->address)));
    ui->lineEditHostIP->setText(netfields::dotted(reinterpret_cast<const char*>(r->hostAddress)));
    // Called directly because setChecked emits stateChanged just on a change, and the slot knows
    // nothing of valid. After a failed read with enabled set, this call locks the edits that the
    // signal may have opened.
    onStateChanged(r->enabled != 0 && valid ? Qt::Checked : Qt::Unchecked);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetVPNConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_VPN_CONFIG*>(m_record);
    const bool named = r->nameMode != 0;
    // Starts at 0 so that it holds a value in the named layout, where no address is read.
    std::optional<quint32> host = 0;
    if (!named) {
        host = netfields::readAddress(ui->lineEditHostIP);
        if (!host)
            return;
    }
    const QString user = ui->lineEditUserName->text();
    const QString password = ui->lineEditPassword->text();
    const QString server = ui->lineEditServerName->text();
    // The first text that is too long ends the save; the server name counts in the named layout
    // alone.
    if (netfields::tooLong(user, 64, true, ui->labelUserName->text()) ||
        netfields::tooLong(password, 64, true, ui->labelPassword->text()) ||
        (named && netfields::tooLong(server, 64, true, ui->labelServerName->text())))
        return;
    netfields::putText(r->password, 64, password);
    netfields::putText(r->user, 64, user);
    r->enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    if (named) {
        netfields::putText(r->serverName, 64, server);
        r->port = int(netfields::number(ui->lineEditPort->text()));
    } else {
        // Back where it was read; "Address" only shows.
        netfields::putAddress(reinterpret_cast<char*>(r->hostAddress), *host);
    }
    CConfigPageBase::onSaveConfig();
}
