/*
 * Edits the addresses and ports of a main and an extra platform that share one switch. The
 * constructor ties m_record to the record's buffer; onUpdateConfig fills the page from it and
 * onSaveConfig writes it back, each ending in the base class. Saving checks both addresses before
 * it changes the record.
 */
#include "CNetOmniraConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetOmniraConfig.h"

CNetOmniraConfig::CNetOmniraConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetOmniraConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetOmniraConfig"));
    netfields::setupNumberEdit(ui->lineEditMainPort, 65535);
    netfields::setupNumberEdit(ui->lineEditExtraPort, 65535);
    initConfigBuffer(KESSA_CONFIG_NET_OMNIRA, &m_record, int(sizeof(KESSA_NET_OMNIRA_CONFIG)));
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetOmniraConfig::onStateChanged);
}

CNetOmniraConfig::~CNetOmniraConfig()
{
    delete ui;
}

// Runs on the checkbox's signal and is also called by onUpdateConfig. Only Qt::Checked opens the
// four fields, so a partly checked box counts as off.
void CNetOmniraConfig::onStateChanged(int state)
{
    for (QLineEdit* e : {ui->lineEditMainAddress, ui->lineEditMainPort, ui->lineEditExtraAddress, ui->lineEditExtraPort})
        e->setEnabled(state == Qt::Checked);
}

void CNetOmniraConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    // Updates for another record type, device or channel are dropped here, before the page or the
    // base class sees them.
    if (!netfields::forTarget(KESSA_CONFIG_NET_OMNIRA, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_OMNIRA_CONFIG*>(m_record);
    qDebug("update NetOmniraConfig");
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnable->setChecked(r->enabled != 0);
    ui->lineEditMainAddress->setText(netfields::text(r->mainAddress, int(sizeof r->mainAddress)));
    ui->lineEditMainPort->setText(QString::number(r->mainPort));
    ui->lineEditExtraAddress->setText(netfields::text(r->extraAddress, int(sizeof r->extraAddress)));
    ui->lineEditExtraPort->setText(QString::number(r->extraPort));
    // The rule after every fill, also when the box kept its state.
    onStateChanged(r->enabled != 0 && valid ? Qt::Checked : Qt::Unchecked);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetOmniraConfig::onSaveConfig()
{
    // The fields are still without device values, so the base class handles the save and the
    // record is not touched.
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_OMNIRA_CONFIG*>(m_record);
    const QString main = ui->lineEditMainAddress->text();
    const QString extra = ui->lineEditExtraAddress->text();
    // Both lengths are tested before the first write. If only the extra address is too long, the
    // main one is not stored either, and the record never ends up half changed.
    if (netfields::tooLong(main, int(sizeof r->mainAddress), true, ui->labelMainAddress->text()) ||
        netfields::tooLong(extra, int(sizeof r->extraAddress), true, ui->labelExtraAddress->text()))
        return;
    r->enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    netfields::putText(r->mainAddress, int(sizeof r->mainAddress), main);
    r->mainPort = int(netfields::number(ui->lineEditMainPort->text()));
    netfields::putText(r->extraAddress, int(sizeof r->extraAddress), extra);
    r->extraPort = int(netfields::number(ui->lineEditExtraPort->text()));
    CConfigPageBase::onSaveConfig();
}
