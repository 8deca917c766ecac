/*
 * Edits the domain server settings of a device, with one record in m_record behind one form.
 * onUpdateConfig copies the record into the widgets, and onSaveConfig checks the text lengths,
 * writes the form back and continues in CConfigPageBase. onStateChanged ties the four edits to the
 * enable box, both when the user clicks it and at the end of an update.
 */
#include "CNetDomainServerSetConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetDomainServerSetConfig.h"

CNetDomainServerSetConfig::CNetDomainServerSetConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetDomainServerSetConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetDomainServerSetConfig"));
    netfields::setupNumberEdit(ui->lineEditHostPort, 65535);
    initConfigBuffer(KESSA_CONFIG_NET_DOMAIN_SERVER, &m_record, int(sizeof(KESSA_NET_DOMAIN_SERVER_CONFIG)));
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetDomainServerSetConfig::onStateChanged);
}

CNetDomainServerSetConfig::~CNetDomainServerSetConfig()
{
    delete ui;
}

void CNetDomainServerSetConfig::onStateChanged(int state)
{
    // The box itself stays usable, so it can be checked again at once.
    for (QLineEdit* e : {ui->lineEditServerName, ui->lineEditHostPort, ui->lineEditUserName, ui->lineEditPassword})
        e->setEnabled(state == Qt::Checked);
}

void CNetDomainServerSetConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_DOMAIN_SERVER, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_DOMAIN_SERVER_CONFIG*>(m_record);
    qDebug("Update NetDomainServerSetConfig");
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnable->setChecked(r->enabled != 0);
    ui->lineEditServerName->setText(netfields::text(r->server, int(sizeof r->server)));
    ui->lineEditHostPort->setText(QString::number(r->port));
    ui->lineEditUserName->setText(netfields::text(r->user, int(sizeof r->user)));
    ui->lineEditPassword->setText(netfields::text(r->password, int(sizeof r->password)));
    // Repeats the enabling with valid taken into account. For an enabled record and valid 0,
    // setChecked can switch the edits on through its signal, and this call then switches them off
    // again.
    onStateChanged(r->enabled != 0 && valid ? Qt::Checked : Qt::Unchecked);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetDomainServerSetConfig::onSaveConfig()
{
    // Without a loaded record the form is not copied; the base class alone handles the request.
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_DOMAIN_SERVER_CONFIG*>(m_record);
    const QString server = ui->lineEditServerName->text();
    const QString user = ui->lineEditUserName->text();
    const QString password = ui->lineEditPassword->text();
    // The server is checked for length only, so a host name is accepted as well as an address. The
    // first text that is too long ends the save before anything is written to r.
    if (netfields::tooLong(server, 64, true, ui->labelServerName->text()) ||
        netfields::tooLong(user, 64, true, ui->labelUserName->text()) ||
        netfields::tooLong(password, 64, true, ui->labelPassword->text()))
        return;
    r->enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    netfields::putText(r->server, 64, server);
    // setupNumberEdit was given 65535 as the limit for this edit, which fits an int. The value is
    // stored even while the edit is disabled, as are the texts, so unchecking the box does not
    // clear the settings.
    r->port = int(netfields::number(ui->lineEditHostPort->text()));
    netfields::putText(r->user, 64, user);
    netfields::putText(r->password, 64, password);
    CConfigPageBase::onSaveConfig();
}
