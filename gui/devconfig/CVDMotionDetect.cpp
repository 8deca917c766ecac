/*
 * Edits the motion alarm record, with the linkage and the grid of watched cells held by helper
 * objects that a load fills and a save reads back. The region is edited on a separate path: the
 * button asks for a picture, and the dialog opens when the picture arrives. m_regionLoaded ties
 * the two together, since it decides both whether the region can be opened and whether it is
 * written back.
 */
#include "CVDMotionDetect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

#include "CAlarmLinkageEditor.h"
#include "CAlarmPeriod.h"
#include "CAreaSelect.h"
#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "ui_CVDMotionDetect.h"

CVDMotionDetect::CVDMotionDetect(QWidget* parent)
    : CAlarmLinkagePage(parent)
    , ui(new Ui::CVDMotionDetect)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CVDMotionDetect"));
    ui->setupUi(this);
    _alarmPeriod = new CAlarmPeriod(this);
    char* buffer = nullptr;
    initConfigBuffer(KESSA_CONFIG_MOTION_ALARM, &buffer, int(sizeof(MOTION_ALARM_CONFIG_INFO)));
    m_record = reinterpret_cast<MOTION_ALARM_CONFIG_INFO*>(buffer);
    ui->comboBoxSensitivity->addItems(QStringList{tr("Lowest"), tr("Lower"), tr("Middle"), tr("Higher"),
                                                  tr("Very High"), tr("Highest")});
    _areaSelect = new CAreaSelect(this);
    _areaSelect->hide();
    ui->lineEditInterval->setValidator(new CStrictIntValidator(600, this));
    // The button stays off until a record with a usable region arrives and its alarm is enabled;
    // updateRegionButton decides that.
    ui->toolButtonRegionSetting->setEnabled(false);
    m_linkage = new CAlarmLinkageEditor(this, _alarmPeriod);
    m_linkage->setRecord(&m_record->linkage);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CVDMotionDetect::onEnableCheckStatusChanged);
    connect(ui->toolButtonPeriodSetting, &QToolButton::clicked, this, &CVDMotionDetect::onBtnPeriodSetting);
    connect(ui->toolButtonRegionSetting, &QToolButton::clicked, this, &CVDMotionDetect::onBtnRegionSetting);
    ui->toolButtonPeriodSetting->setObjectName(QStringLiteral("NormalControlButton"));
    ui->toolButtonRegionSetting->setObjectName(QStringLiteral("NormalControlButton"));
}

CVDMotionDetect::~CVDMotionDetect()
{
    delete ui;
}

void CVDMotionDetect::setChildWidgetsEnabled(bool enabled)
{
    m_linkage->setPageEnabled(enabled);
}

void CVDMotionDetect::updateRegionButton(int state)
{
    // Only a region the editor holds for this record can be edited.
    ui->toolButtonRegionSetting->setEnabled(state == Qt::Checked && m_regionLoaded);
}

void CVDMotionDetect::onEnableCheckStatusChanged(int state)
{
    // The region button is set after the page as a whole, so that its extra condition has the last
    // word.
    m_linkage->setPageEnabled(state == Qt::Checked, ui->checkBoxEnable);
    updateRegionButton(state);
}

void CVDMotionDetect::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_MOTION_ALARM || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    qDebug("update VDMotionDetect");
    setChildWidgetsEnabled(valid != 0);
    // Rows and columns are checked before they are narrowed to int16_t and handed to setArea. A
    // region that fails is not passed on, so the dialog may still hold an earlier one;
    // m_regionLoaded keeps that out of the save.
    const bool inRange = m_record->regionRows >= 1 && m_record->regionRows <= CAreaSelect::kMaskWords &&
                         m_record->regionColumns >= 1 && m_record->regionColumns <= CAreaSelect::kMaskWords;
    m_regionLoaded = m_record->regionValid != 0 && inRange;
    if (m_regionLoaded)
        _areaSelect->setArea(int16_t(m_record->regionRows), int16_t(m_record->regionColumns), m_record->regionBits);
    // This has to follow the assignment of m_regionLoaded, on which the region button depends.
    onEnableCheckStatusChanged(m_record->enable ? Qt::Checked : Qt::Unchecked);
    {
        QSignalBlocker block(ui->checkBoxEnable);
        ui->checkBoxEnable->setChecked(m_record->enable != 0);
    }
    const int s = m_record->sensitivity;
    ui->comboBoxSensitivity->setCurrentIndex(s >= 1 && s <= 6 ? s - 1 : -1);
    ui->lineEditInterval->setText(QString::number(m_record->linkage.interval));
    m_linkage->loadDetection(m_record->header);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CVDMotionDetect::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();   // refuses with its toast
        return;
    }
    m_record->enable = ui->checkBoxEnable->isChecked() ? 1 : 0;
    // A received sensitivity outside 1 to 6 leaves the selector empty, and then the record's value
    // is kept; index 4 is saved as 5.
    if (ui->comboBoxSensitivity->currentIndex() >= 0)
        m_record->sensitivity = ui->comboBoxSensitivity->currentIndex() + 1;
    m_record->linkage.interval = ui->lineEditInterval->text().toInt();
    if (!m_linkage->save())
        return;
    // A region the editor never received for this record goes back as it came.
    // Words past the region's rows go back as received too.
    if (m_regionLoaded) {
        uint32_t words[CAreaSelect::kMaskWords];
        _areaSelect->area(words);
        // The mask has one word per row, so 12 rows replace words 0 to 11. The minimum keeps the
        // copy inside the local array.
        std::copy(words, words + std::min(_areaSelect->rows(), int(CAreaSelect::kMaskWords)), m_record->regionBits);
    }
    CConfigPageBase::onSaveConfig();
}

void CVDMotionDetect::onBtnRegionSetting()
{
    m_pictureAsked = true;
    // The picture comes back through onUpdateCapturePic, which opens the dialog.
    emit catchPicture();
}

void CVDMotionDetect::onUpdateCapturePic(QString path)
{
    // A picture that arrives while the page is hidden or the dialog is already open is dropped, so
    // exec is not entered a second time.
    if (!isVisible() || _areaSelect->isVisible())
        return;
    m_pictureAsked = false;
    _areaSelect->setPicture(path);
    // exec returns once the dialog is closed. The region is not copied into the record here;
    // onSaveConfig fetches it with area().
    _areaSelect->exec();
}
