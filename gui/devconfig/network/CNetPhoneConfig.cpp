/*
 * Edits three phone numbers, a send count and the switch over them. The record behind m_record is
 * the common store: onUpdateConfig reads it into the fields and onSaveConfig writes the fields
 * back once the numbers have passed the length check. Both end in the base class, which carries on
 * with the load or the save.
 */
#include "CNetPhoneConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetPhoneConfig.h"

CNetPhoneConfig::CNetPhoneConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetPhoneConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetPhoneConfig"));
    // The limit is the largest int, because onSaveConfig casts the count to int; one more would no
    // longer fit.
    netfields::setupNumberEdit(ui->lineEditSendTimes, 2147483647u);
    initConfigBuffer(KESSA_CONFIG_NET_PHONE, &m_record, int(sizeof(KESSA_NET_PHONE_CONFIG)));
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetPhoneConfig::onStateChanged);
}

CNetPhoneConfig::~CNetPhoneConfig()
{
    delete ui;
}

void CNetPhoneConfig::onStateChanged(int state)
{
    for (QLineEdit* e : {ui->lineEditPhoneNum1, ui->lineEditPhoneNum2, ui->lineEditPhoneNum3, ui->lineEditSendTimes})
        e->setEnabled(state == Qt::Checked);
}

void CNetPhoneConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_PHONE, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_PHONE_CONFIG*>(m_record);
    qDebug("update NetPhoneConfig");
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnable->setChecked(r->enabled != 0);
    // A number may fill its 16 bytes with no closing zero, so the field size goes along as the
    // reading limit.
    ui->lineEditPhoneNum1->setText(netfields::text(r->numbers[0], 16));
    ui->lineEditPhoneNum2->setText(netfields::text(r->numbers[1], 16));
    ui->lineEditPhoneNum3->setText(netfields::text(r->numbers[2], 16));
    ui->lineEditSendTimes->setText(QString::number(r->sendTimes));
    // Repeats the rule after setControlsEnabled has switched the whole page. Invalid data is
    // passed as Unchecked, which keeps the fields closed even when the record is enabled.
    onStateChanged(r->enabled != 0 && valid ? Qt::Checked : Qt::Unchecked);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetPhoneConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_PHONE_CONFIG*>(m_record);
    // The array positions must match numbers[] in the record and the labels, since one index is
    // used for all three.
    QLineEdit* numbers[3] = {ui->lineEditPhoneNum1, ui->lineEditPhoneNum2, ui->lineEditPhoneNum3};
    QLabel* labels[3] = {ui->labelPhoneNum1, ui->labelPhoneNum2, ui->labelPhoneNum3};
    // A loop of its own ahead of the writes: if the third number is too long, the first two are
    // not stored either.
    for (int i = 0; i < 3; ++i)
        if (netfields::tooLong(numbers[i]->text(), 16, false, labels[i]->text()))
            return;
    r->enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        netfields::putText(r->numbers[i], 16, numbers[i]->text());
    r->sendTimes = int(netfields::number(ui->lineEditSendTimes->text()));
    CConfigPageBase::onSaveConfig();
}
