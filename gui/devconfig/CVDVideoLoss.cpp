#include "CVDVideoLoss.h"

#include <QCheckBox>

#include <algorithm>
#include <QComboBox>
#include <QToolButton>

#include "CAlarmLinkageEditor.h"
#include "CAlarmPeriod.h"
#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "ui_CVDVideoLoss.h"

CVDVideoLoss::CVDVideoLoss(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CVDVideoLoss)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CVDVideoLoss"));
    ui->setupUi(this);
    _alarmPeriod = new CAlarmPeriod(this);
    char* buffer = nullptr;
    initConfigBuffer(KESSA_CONFIG_VIDEO_LOSS_ALARM, &buffer, int(sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO)));
    m_record = reinterpret_cast<VIDEO_LOSS_ALARM_CONFIG_INFO*>(buffer);
    m_linkage = new CAlarmLinkageEditor(this, _alarmPeriod);
    m_linkage->setRecord(&m_record->linkage);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CVDVideoLoss::onEnableCheckStatusChanged);
    connect(ui->toolButtoPeriodSetting, &QToolButton::clicked, this, &CVDVideoLoss::onBtnPeriodSetting);
    ui->toolButtoPeriodSetting->setObjectName(QStringLiteral("NormalControlButton"));
}

CVDVideoLoss::~CVDVideoLoss()
{
    delete ui;
}

void CVDVideoLoss::setChildWidgetsEnabled(bool enabled)
{
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w != overlay())
            w->setEnabled(enabled);
    }
}

void CVDVideoLoss::onEnableCheckStatusChanged(int state)
{
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w != overlay() && w != ui->checkBoxEnable)
            w->setEnabled(state == Qt::Checked);
    }
}

void CVDVideoLoss::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_VIDEO_LOSS_ALARM || deviceId != DeviceConfigTarget::deviceId || channel != DeviceConfigTarget::channel)
        return;
    qDebug("update VDVideoLoss");
    setChildWidgetsEnabled(valid != 0);
    onEnableCheckStatusChanged(m_record->enable ? Qt::Checked : Qt::Unchecked);
    {
        QSignalBlocker block(ui->checkBoxEnable);
        ui->checkBoxEnable->setChecked(m_record->enable != 0);
    }
    const DETECT_ALARM_HEADER& head = m_record->header;
    // A negative count counts none.
    const int channels = std::max(0, head.channelCount1) + std::max(0, head.channelCount2);
    using E = CAlarmLinkageEditor;
    m_linkage->setRowShown(E::AlarmOutRow, head.alarmOutCount > 0);
    m_linkage->setRowShown(E::RecordRow, head.hasRecord != 0);
    m_linkage->setRowShown(E::SnapshotRow, head.hasSnapshot != 0);
    m_linkage->setRowShown(E::TourRow, channels > 1);
    m_linkage->setRowShown(E::PtzRow, head.hasPtzLink != 0);
    m_linkage->setRowShown(E::WriteLogRow, head.hasWriteLog != 0);
    m_linkage->setRowShown(E::PhoneReportRow, head.hasPhoneReport != 0);
    m_linkage->setRowShown(E::FtpRow, head.hasFtp != 0);
    m_linkage->setRowShown(E::ShowMessageRow, DeviceConfigTarget::deviceType != 2);
    m_linkage->load(channels, head.alarmOutCount);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CVDVideoLoss::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();   // refuses with its toast
        return;
    }
    m_record->enable = ui->checkBoxEnable->isChecked() ? 1 : 0;
    if (!m_linkage->save())
        return;
    CConfigPageBase::onSaveConfig();
}

void CVDVideoLoss::onRecordChannelSelected(int index) { m_linkage->onRecordChannelSelected(index); }
void CVDVideoLoss::onAlarmOutChannelSelected(int index) { m_linkage->onAlarmOutChannelSelected(index); }
void CVDVideoLoss::onSnapshotChannelSelected(int index) { m_linkage->onSnapshotChannelSelected(index); }
void CVDVideoLoss::onTourChannelSelected(int index) { m_linkage->onTourChannelSelected(index); }
void CVDVideoLoss::onPTZActivitionChannelSelected(int index) { m_linkage->onPTZActivitionChannelSelected(index); }
void CVDVideoLoss::onPTZActiveOprSelected(int index) { m_linkage->onPTZActiveOprSelected(index); }
void CVDVideoLoss::onRecordEnableStatusChanged(int state) { m_linkage->onRecordEnableStatusChanged(state); }
void CVDVideoLoss::onAlarmOutEnableStatusChanged(int state) { m_linkage->onAlarmOutEnableStatusChanged(state); }
void CVDVideoLoss::onSnapshotEnableStatusChanged(int state) { m_linkage->onSnapshotEnableStatusChanged(state); }
void CVDVideoLoss::onTourEnableStatusChanged(int state) { m_linkage->onTourEnableStatusChanged(state); }
void CVDVideoLoss::onPTZActivitionParamEdit(QString text) { m_linkage->onPTZActivitionParamEdit(text); }
void CVDVideoLoss::onBtnPeriodSetting() { m_linkage->onBtnPeriodSetting(); }
void CVDVideoLoss::onGetAlarmPeriod() { m_linkage->onGetAlarmPeriod(); }
