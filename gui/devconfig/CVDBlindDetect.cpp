/*
 * Edits the alarm record for a covered camera, leaving the linkage to a CAlarmLinkageEditor that
 * is given the linkage part of the same buffer. An answer for the bound device and channel loads
 * the widgets from the record. A save writes them back and ends in the base class, unless the
 * linkage editor stops it.
 */
#include "CVDBlindDetect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

#include "CAlarmLinkageEditor.h"
#include "CAlarmPeriod.h"
#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "ui_CVDBlindDetect.h"

CVDBlindDetect::CVDBlindDetect(QWidget* parent)
    : CAlarmLinkagePage(parent)
    , ui(new Ui::CVDBlindDetect)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CVDBlindDetect"));
    ui->setupUi(this);
    _alarmPeriod = new CAlarmPeriod(this);
    char* buffer = nullptr;
    // The buffer comes first because the linkage editor below is given an address inside it;
    // _alarmPeriod must exist by then too, as the editor's constructor takes it.
    initConfigBuffer(KESSA_CONFIG_SHELTER_ALARM, &buffer, int(sizeof(SHELTER_ALARM_CONFIG_INFO)));
    m_record = reinterpret_cast<SHELTER_ALARM_CONFIG_INFO*>(buffer);
    ui->comboBoxSensitivity->addItems(QStringList{tr("Lowest"), tr("Lower"), tr("Middle"), tr("Higher"),
                                                  tr("Very High"), tr("Highest")});
    m_linkage = new CAlarmLinkageEditor(this, _alarmPeriod);
    m_linkage->setRecord(&m_record->linkage);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CVDBlindDetect::onEnableCheckStatusChanged);
    connect(ui->toolButtonPeriodSetting, &QToolButton::clicked, this, &CVDBlindDetect::onBtnPeriodSetting);
    ui->toolButtonPeriodSetting->setObjectName(QStringLiteral("NormalControlButton"));
}

CVDBlindDetect::~CVDBlindDetect()
{
    delete ui;
}

void CVDBlindDetect::setChildWidgetsEnabled(bool enabled)
{
    m_linkage->setPageEnabled(enabled);
}

void CVDBlindDetect::onEnableCheckStatusChanged(int state)
{
    m_linkage->setPageEnabled(state == Qt::Checked, ui->checkBoxEnable);
}

void CVDBlindDetect::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_SHELTER_ALARM || deviceId != DeviceConfigTarget::deviceId || channel != DeviceConfigTarget::channel)
        return;
    qDebug("update CVDBlindDetect");
    setChildWidgetsEnabled(valid != 0);
    // Called directly, because the box's signal is blocked below and setChecked would send none
    // anyway if the state did not change.
    onEnableCheckStatusChanged(m_record->enable ? Qt::Checked : Qt::Unchecked);
    {
        QSignalBlocker block(ui->checkBoxEnable);
        ui->checkBoxEnable->setChecked(m_record->enable != 0);
    }
    // A level the selector cannot show leaves it empty; the save keeps the level.
    ui->comboBoxSensitivity->setCurrentIndex(m_record->level >= 1 && m_record->level <= 6 ? m_record->level - 1 : -1);
    m_linkage->loadDetection(m_record->header);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CVDBlindDetect::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();   // refuses with its toast
        return;
    }
    m_record->enable = ui->checkBoxEnable->isChecked() ? 1 : 0;
    // Positions 0 to 5 stand for levels 1 to 6: level 3 is shown at index 2 and saved as 2 + 1.
    if (ui->comboBoxSensitivity->currentIndex() >= 0)
        m_record->level = ui->comboBoxSensitivity->currentIndex() + 1;
    // A false from the editor ends the save before the base class is called.
    if (!m_linkage->save())
        return;
    CConfigPageBase::onSaveConfig();
}
