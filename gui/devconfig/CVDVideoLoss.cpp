/*
 * Shows the video loss record of the current device and channel and writes the form back into it
 * for saving. Checkbox and linkage editor work on one record buffer: onUpdateConfig fills the form
 * from it, and onSaveConfig stores the form in it before the base class takes over.
 */
#include "CVDVideoLoss.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

#include "CAlarmLinkageEditor.h"
#include "CAlarmPeriod.h"
#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "ui_CVDVideoLoss.h"

CVDVideoLoss::CVDVideoLoss(QWidget* parent)
    : CAlarmLinkagePage(parent)
    , ui(new Ui::CVDVideoLoss)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CVDVideoLoss"));
    ui->setupUi(this);
    _alarmPeriod = new CAlarmPeriod(this);
    char* buffer = nullptr;
    // The base call hands out the buffer that holds the record. The linkage editor gets a pointer
    // into it, so the buffer must stay in place as long as the editor is used.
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
    m_linkage->setPageEnabled(enabled);
}

void CVDVideoLoss::onEnableCheckStatusChanged(int state)
{
    m_linkage->setPageEnabled(state == Qt::Checked, ui->checkBoxEnable);
}

void CVDVideoLoss::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_VIDEO_LOSS_ALARM || deviceId != DeviceConfigTarget::deviceId || channel != DeviceConfigTarget::channel)
        return;
    qDebug("update VDVideoLoss");
    setChildWidgetsEnabled(valid != 0);
    onEnableCheckStatusChanged(m_record->enable ? Qt::Checked : Qt::Unchecked);
    {
        // The slot was called directly just above, so the signal is held back. The direct call
        // also covers a box already in the right state, which would emit nothing.
        QSignalBlocker block(ui->checkBoxEnable);
        ui->checkBoxEnable->setChecked(m_record->enable != 0);
    }
    m_linkage->loadDetection(m_record->header);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CVDVideoLoss::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();   // refuses with its toast
        return;
    }
    m_record->enable = ui->checkBoxEnable->isChecked() ? 1 : 0;
    // When the linkage editor returns false, the save ends before the base class is called.
    if (!m_linkage->save())
        return;
    CConfigPageBase::onSaveConfig();
}
