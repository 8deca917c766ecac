/*
 * Edits the settings for multimedia messages: three phone numbers, plus domain and port of the
 * gateway and of the MMS centre, all under one switch. The constructor ties m_record to the
 * record's buffer. An update for the current target fills the page from it; a save checks every
 * text length, then writes the whole page back and leaves the rest to the base class.
 */
#include "CNetPhoneMultiMediaMsgConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetPhoneMultiMediaMsgConfig.h"

CNetPhoneMultiMediaMsgConfig::CNetPhoneMultiMediaMsgConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetPhoneMultiMediaMsgConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetPhoneMultiMediaMsgConfig"));
    netfields::setupNumberEdit(ui->lineEditGateWayPort, 65535);
    netfields::setupNumberEdit(ui->lineEditMmscPort, 65535);
    initConfigBuffer(KESSA_CONFIG_NET_MMS, &m_record, int(sizeof(KESSA_NET_MMS_CONFIG)));
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetPhoneMultiMediaMsgConfig::onStateChanged);
}

CNetPhoneMultiMediaMsgConfig::~CNetPhoneMultiMediaMsgConfig()
{
    delete ui;
}

void CNetPhoneMultiMediaMsgConfig::onStateChanged(int state)
{
    // A field added to the form belongs in this list too, or it will not follow the switch.
    for (QLineEdit* e : {ui->lineEditPhoneNum1, ui->lineEditPhoneNum2, ui->lineEditPhoneNum3, ui->lineEditGateWayDomain,
                         ui->lineEditGateWayPort, ui->lineEditMmscDomain, ui->lineEditMmscPort})
        e->setEnabled(state == Qt::Checked);
}

void CNetPhoneMultiMediaMsgConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    // The base class is called only for a matching update, so one for another device or channel
    // leaves both the page and the base class as they were.
    if (!netfields::forTarget(KESSA_CONFIG_NET_MMS, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_MMS_CONFIG*>(m_record);
    qDebug("update NetPhoneMultiMediaMsgConfig");
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnable->setChecked(r->enabled != 0);
    // The 16 is the size of one number in the record, and the same figure limits the check and the
    // write in onSaveConfig. All three must change together with the record.
    ui->lineEditPhoneNum1->setText(netfields::text(r->numbers[0], 16));
    ui->lineEditPhoneNum2->setText(netfields::text(r->numbers[1], 16));
    ui->lineEditPhoneNum3->setText(netfields::text(r->numbers[2], 16));
    ui->lineEditGateWayDomain->setText(netfields::text(r->gatewayDomain, int(sizeof r->gatewayDomain)));
    ui->lineEditGateWayPort->setText(QString::number(r->gatewayPort));
    ui->lineEditMmscDomain->setText(netfields::text(r->mmscDomain, int(sizeof r->mmscDomain)));
    ui->lineEditMmscPort->setText(QString::number(r->mmscPort));
    // Comes after setControlsEnabled, which opens the whole page for valid data; without this call
    // the fields of a switched-off record would stay open whenever the box did not change.
    onStateChanged(r->enabled != 0 && valid ? Qt::Checked : Qt::Unchecked);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetPhoneMultiMediaMsgConfig::onSaveConfig()
{
    // Nothing has been read into the page yet, so writing the fields would replace the record with
    // empty texts and zeros.
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_MMS_CONFIG*>(m_record);
    QLineEdit* numbers[3] = {ui->lineEditPhoneNum1, ui->lineEditPhoneNum2, ui->lineEditPhoneNum3};
    QLabel* labels[3] = {ui->labelPhoneNum1, ui->labelPhoneNum2, ui->labelPhoneNum3};
    // Numbers are checked with false, as they need no closing zero: one of exactly 16 bytes still
    // fits, while a domain must stay at least one byte shorter than its field.
    for (int i = 0; i < 3; ++i)
        if (netfields::tooLong(numbers[i]->text(), 16, false, labels[i]->text()))
            return;
    // The domains keep their terminating zero inside the field.
    if (netfields::tooLong(ui->lineEditGateWayDomain->text(), int(sizeof r->gatewayDomain), true,
                           ui->labelGateWayDomain->text()) ||
        netfields::tooLong(ui->lineEditMmscDomain->text(), int(sizeof r->mmscDomain), true,
                           ui->labelMmscDomain->text()))
        return;
    // From here on nothing can refuse the save, so the record is changed either completely or not
    // at all.
    r->enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        netfields::putText(r->numbers[i], 16, numbers[i]->text());
    netfields::putText(r->gatewayDomain, int(sizeof r->gatewayDomain), ui->lineEditGateWayDomain->text());
    netfields::putText(r->mmscDomain, int(sizeof r->mmscDomain), ui->lineEditMmscDomain->text());
    // The ports are limited to 65535 by the number fields set up in the constructor, so the cast
    // to int keeps their value.
    r->gatewayPort = int(netfields::number(ui->lineEditGateWayPort->text()));
    r->mmscPort = int(netfields::number(ui->lineEditMmscPort->text()));
    CConfigPageBase::onSaveConfig();
}
