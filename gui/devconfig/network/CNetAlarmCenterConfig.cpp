/*
 * Edits alarm reporting for five protocol entries of one record, with the form showing one entry
 * at a time. EntryKindList links the combo box to the record through two callbacks, showEntry for
 * filling the form and storeForm for writing it back. Updates from the device refill that list,
 * and a save stores the current entry before handing over to CConfigPageBase.
 */
#include "CNetAlarmCenterConfig.h"

#include "EntryKindList.h"
#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetAlarmCenterConfig.h"

CNetAlarmCenterConfig::CNetAlarmCenterConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetAlarmCenterConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetAlarmCenterConfig"));
    initConfigBuffer(KESSA_CONFIG_NET_ALARM_CENTER, &m_record, int(sizeof(KESSA_NET_ALARM_CENTER_CONFIG)));
    netfields::setupAddressEdit(ui->lineEditServerName);
    netfields::setupNumberEdit(ui->lineEditFtpHostPort, 65535);
    connect(ui->checkBoxEnableAlarmCenter, &QCheckBox::stateChanged, this, &CNetAlarmCenterConfig::onstateChanged);
    // Created before the combo box is connected, since updateChangedType dereferences m_kinds
    // unconditionally.
    m_kinds = std::make_unique<EntryKindList>(
        ui->comboBoxProtoType, [this](int entry) { return storeForm(entry); }, [this](int entry) { showEntry(entry); });
    connect(ui->comboBoxProtoType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CNetAlarmCenterConfig::updateChangedType);
}

CNetAlarmCenterConfig::~CNetAlarmCenterConfig()
{
    delete ui;
}

void CNetAlarmCenterConfig::onstateChanged(int state)
{
    // Unlike a comparison with Qt::Checked, this also counts a partially checked box as on.
    const bool on = state != 0;
    ui->lineEditServerName->setEnabled(on);
    ui->lineEditFtpHostPort->setEnabled(on);
    ui->checkBoxEnableAlarmReport->setEnabled(on);
    ui->checkBoxEnableLogReport->setEnabled(on);
}

void CNetAlarmCenterConfig::showEntry(int entry)
{
    const KESSA_NET_ALARM_CENTER_ENTRY& e =
        reinterpret_cast<const KESSA_NET_ALARM_CENTER_CONFIG*>(m_record)->entries[entry];
    ui->checkBoxEnableAlarmCenter->setChecked(e.enabled != 0);
    // Called directly because setChecked is silent when two entries shown in turn have the same
    // enabled state, and the inputs must match the entry either way.
    onstateChanged(e.enabled != 0 ? Qt::Checked : Qt::Unchecked);
    ui->lineEditServerName->setText(netfields::text(e.server, int(sizeof e.server)));
    ui->lineEditFtpHostPort->setText(QString::number(e.port));
    ui->checkBoxEnableAlarmReport->setChecked(e.alarmReport != 0);
    ui->checkBoxEnableLogReport->setChecked(e.logReport != 0);
}

bool CNetAlarmCenterConfig::storeForm(int entry)
{
    KESSA_NET_ALARM_CENTER_ENTRY& e = reinterpret_cast<KESSA_NET_ALARM_CENTER_CONFIG*>(m_record)->entries[entry];
    const std::optional<QString> server = netfields::readServer(ui->lineEditServerName);
    // The server is the only input that can refuse the form, so it is read before the first write
    // and a refusal leaves the entry unchanged.
    if (!server)
        return false;
    e.enabled = ui->checkBoxEnableAlarmCenter->isChecked() ? 1 : 0;
    netfields::putText(e.server, 16, *server);
    e.port = int(netfields::number(ui->lineEditFtpHostPort->text()));
    // Both report flags are taken from their boxes even while these are disabled, so switching the
    // alarm centre off does not lose them.
    e.alarmReport = ui->checkBoxEnableAlarmReport->isChecked() ? 1 : 0;
    e.logReport = ui->checkBoxEnableLogReport->isChecked() ? 1 : 0;
    return true;
}

void CNetAlarmCenterConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_ALARM_CENTER, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_ALARM_CENTER_CONFIG*>(m_record);
    qDebug("updateAlarmCenterConfig");
    const auto protocol = [r](int i) {
        // Copies at most the size of the protocol array, so a name without a terminating zero
        // stays within its field.
        return QByteArray(r->entries[i].protocol, int(qstrnlen(r->entries[i].protocol, sizeof r->entries[i].protocol)));
    };
    m_kinds->refill(this, valid != 0, 5, protocol, "NONE");
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetAlarmCenterConfig::updateChangedType(int index)
{
    m_kinds->select(index);
}

void CNetAlarmCenterConfig::onSaveConfig()
{
    // Before a record has been loaded the form is not stored, and the call goes straight to the
    // base class. Once loaded, a refused form stops the save here.
    if (isConfigLoaded() && !m_kinds->storeCurrent())
        return;
    CConfigPageBase::onSaveConfig();
}
