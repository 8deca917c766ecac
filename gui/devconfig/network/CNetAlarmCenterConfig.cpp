#include "CNetAlarmCenterConfig.h"

#include <QSignalBlocker>

#include "FancyMessageBox.h"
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
}

CNetAlarmCenterConfig::~CNetAlarmCenterConfig()
{
    delete ui;
}

int CNetAlarmCenterConfig::entryOf(int item) const
{
    if (item < 0 || item >= ui->comboBoxProtoType->count())
        return 0;
    return ui->comboBoxProtoType->itemData(item).toInt();
}

void CNetAlarmCenterConfig::onstateChanged(int state)
{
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
    onstateChanged(e.enabled != 0 ? Qt::Checked : Qt::Unchecked);
    ui->lineEditServerName->setText(netfields::text(e.server, int(sizeof e.server)));
    ui->lineEditFtpHostPort->setText(QString::number(e.port));
    ui->checkBoxEnableAlarmReport->setChecked(e.alarmReport != 0);
    ui->checkBoxEnableLogReport->setChecked(e.logReport != 0);
}

bool CNetAlarmCenterConfig::storeForm(int entry)
{
    KESSA_NET_ALARM_CENTER_ENTRY& e = reinterpret_cast<KESSA_NET_ALARM_CENTER_CONFIG*>(m_record)->entries[entry];
    quint32 address = 0;
    const netfields::Dotted parsed = netfields::parseDotted(ui->lineEditServerName->text(), &address);
    if (parsed == netfields::Dotted::Partial) {
        FancyMessageBox::showMessage(tr("IP address error"));
        return false;
    }
    QString server;
    if (parsed == netfields::Dotted::Full)
        server = QStringLiteral("%1.%2.%3.%4")
                     .arg(address >> 24)
                     .arg((address >> 16) & 0xff)
                     .arg((address >> 8) & 0xff)
                     .arg(address & 0xff);
    e.enabled = ui->checkBoxEnableAlarmCenter->isChecked() ? 1 : 0;
    netfields::putText(e.server, 16, server);
    e.port = int(netfields::number(ui->lineEditFtpHostPort->text()));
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
    netfields::setControlsEnabled(this, valid != 0);
    m_filling = true;
    ui->comboBoxProtoType->clear();
    for (int i = 0; i < 5; ++i) {
        const char* name = r->entries[i].protocol;
        const QByteArray raw(name, int(qstrnlen(name, sizeof r->entries[i].protocol)));
        if (raw != "NONE")
            ui->comboBoxProtoType->addItem(QString::fromLocal8Bit(raw), i);
    }
    ui->comboBoxProtoType->setCurrentIndex(ui->comboBoxProtoType->count() > 0 ? 0 : -1);
    m_filling = false;
    showEntry(entryOf(0));
    m_shown = 0;
    if (!m_connected) {
        connect(ui->comboBoxProtoType, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &CNetAlarmCenterConfig::updateChangedType);
        m_connected = true;
    }
    if (!valid)
        netfields::setControlsEnabled(this, false);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetAlarmCenterConfig::updateChangedType(int index)
{
    if (m_filling || index < 0)
        return;
    if (index != m_shown && !storeForm(entryOf(m_shown))) {
        // The form cannot be kept: stay on its protocol so nothing is lost.
        QSignalBlocker block(ui->comboBoxProtoType);
        ui->comboBoxProtoType->setCurrentIndex(m_shown);
        return;
    }
    showEntry(entryOf(index));
    m_shown = index;
}

void CNetAlarmCenterConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    if (!storeForm(entryOf(ui->comboBoxProtoType->currentIndex())))
        return;
    CConfigPageBase::onSaveConfig();
}
