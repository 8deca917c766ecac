/*
 * Edits the PPPoE switch, account and address of a device. Updates for the current target travel
 * from the record behind m_record into the controls, and a save takes the way back. The text
 * lengths are checked first, so a refused save leaves the record as it was.
 */
#include "CNetPPOEConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetPPOEConfig.h"

CNetPPOEConfig::CNetPPOEConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetPPOEConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetPPOEConfig"));
    // The mask accepts up to three digits in each of the four groups. Under it an empty field
    // returns the dots alone as its text, not an empty string.
    ui->lineEditIP->setInputMask(QStringLiteral("000.000.000.000"));
    initConfigBuffer(KESSA_CONFIG_NET_PPPOE, &m_record, int(sizeof(KESSA_NET_PPPOE_CONFIG)));
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetPPOEConfig::onCheckEnabledChanged);
}

CNetPPOEConfig::~CNetPPOEConfig()
{
    delete ui;
}

void CNetPPOEConfig::onCheckEnabledChanged(int state)
{
    // Any state other than Qt::Unchecked, which is 0, opens the account fields, so a partly
    // checked box counts as on.
    ui->lineEditUserName->setEnabled(state != 0);
    ui->lineEditPassword->setEnabled(state != 0);
    ui->lineEditIP->setEnabled(false);
}

void CNetPPOEConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_PPPOE, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_PPPOE_CONFIG*>(m_record);
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnable->setChecked(r->enabled != 0);
    ui->lineEditUserName->setText(netfields::text(r->user, int(sizeof r->user)));
    ui->lineEditPassword->setText(netfields::asciiText(r->password, int(sizeof r->password)));
    ui->lineEditIP->setText(netfields::dotted(reinterpret_cast<const char*>(r->address)));
    // Both conditions are needed: an enabled record with invalid data must not open the account
    // fields, nor must a valid record that is switched off.
    const bool on = r->enabled != 0 && valid;
    ui->lineEditUserName->setEnabled(on);
    ui->lineEditPassword->setEnabled(on);
    ui->lineEditIP->setEnabled(on);
    qDebug("update PPPoEConfig");
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetPPOEConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_PPPOE_CONFIG*>(m_record);
    const QString user = ui->lineEditUserName->text();
    const QString password = ui->lineEditPassword->text();
    // Stops before the first write, so a user name that fits is not stored alongside a password
    // that does not.
    if (netfields::tooLong(user, int(sizeof r->user), true, ui->labelUserName->text()) ||
        netfields::tooLong(password, int(sizeof r->password), true, ui->labelPassword->text()))
        return;
    quint32 address = 0;
    // An incomplete address does not block the save; it is stored as 0.
    if (netfields::parseDotted(ui->lineEditIP->text(), &address) != netfields::Dotted::Full)
        address = 0;
    r->enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    netfields::putText(r->user, int(sizeof r->user), user);
    netfields::putText(r->password, int(sizeof r->password), password);
    netfields::putAddress(reinterpret_cast<char*>(r->address), address);
    CConfigPageBase::onSaveConfig();
}
