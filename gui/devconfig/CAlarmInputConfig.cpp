/*
 * Shows one alarm item of the record at a time and copies the page back into it before a save. An
 * answer for the bound channel decides which alarm types are offered, then loadItem points the
 * linkage editor at the chosen item and fills the rows. On a save, storeShownRecord writes the
 * controls into that same item and the base class takes over from there. m_shownItem ties the two
 * directions together: it names the item last loaded, and a store for another one is refused.
 */
#include "CAlarmInputConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

#include "CAlarmLinkageEditor.h"
#include "CAlarmPeriod.h"
#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "ui_CAlarmInputConfig.h"

// The order matters: setupUi must run before the linkage editor is made, because the editor finds
// its widgets on the page by object name. The period dialog must exist by then too, since the
// editor is handed its pointer.
CAlarmInputConfig::CAlarmInputConfig(QWidget* parent)
    : CAlarmLinkagePage(parent)
    , ui(new Ui::CAlarmInputConfig)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CAlarmInputConfig"));
    ui->setupUi(this);
    _alarmPeriod = new CAlarmPeriod(this);
    char* buffer = nullptr;
    initConfigBuffer(KESSA_CONFIG_ALARM_IN, &buffer, int(sizeof(ALARM_IN_CONFIG_INFO)));
    // The page keeps no copy of its own: m_record is a typed view of the buffer obtained here, so
    // loads read it and stores write it in place.
    m_record = reinterpret_cast<ALARM_IN_CONFIG_INFO*>(buffer);
    ui->comboBoxType->addItems(QStringList{tr("Normal Close"), tr("Normal Open")});
    for (QComboBox* box : {ui->comboBoxMobileMsg, ui->comboBoxMultiMedia})
        box->addItems(QStringList{tr("OFF"), tr("ON")});
    // Accepts digits up to 600; a keystroke that would make 601 is refused. An emptied field is
    // allowed and is stored as 0.
    ui->lineEditInterval->setValidator(new CStrictIntValidator(600, this));
    // The editor takes the linkage rows, fills the six switches and sets the
    // delay and PTZ number validators.
    m_linkage = new CAlarmLinkageEditor(this, _alarmPeriod);
    ui->toolButtoPeriodSetting->setObjectName(QStringLiteral("NormalControlButton"));
    ui->toolButtonApply->setObjectName(QStringLiteral("NormalControlButton"));
    ui->toolButtonOK->setObjectName(QStringLiteral("NormalControlButton"));
    ui->toolButtonCancel->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CAlarmInputConfig::onOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CAlarmInputConfig::returnToMainPanel);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CAlarmInputConfig::onApply);
    connect(ui->comboBoxAlarmType, &QComboBox::currentIndexChanged, this, &CAlarmInputConfig::onAlarmTypeSelected);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CAlarmInputConfig::onEnableCheckStatusChanged);
    connect(ui->toolButtoPeriodSetting, &QToolButton::clicked, this, &CAlarmInputConfig::onBtnPeriodSetting);
}

CAlarmInputConfig::~CAlarmInputConfig()
{
    // The form struct has no QObject parent to free it; the widgets it points to are children of
    // the page and go with the page.
    delete ui;
}

// Touches direct children only. Separate windows and the overlay are skipped, and Cancel keeps its
// state so that the operator can still leave a page whose answer was not valid.
void CAlarmInputConfig::setChildWidgetsEnabled(bool enabled)
{
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w != overlay() && w != ui->toolButtonCancel)
            w->setEnabled(enabled);
    }
}

// Index 0 means the local input only when that entry was added. With the camera entry alone, index
// 0 is the camera, so the result depends on the two shown flags as well as on the index.
int CAlarmInputConfig::itemFor(int alarmTypeIndex) const
{
    if (alarmTypeIndex == 0 && _localAlarmShown)
        return KESSA_ALARM_IN_LOCAL;
    if (_ipcAlarmShown)
        return _ipcAlarmIndex;
    return -1;
}

// Answers for another type, device or channel are dropped. Example: with 4 analog channels, 4
// digital ones and 16 local alarms, channel 5 offers both entries, and its camera item is 5 - 4 =
// 1. Channel 2 offers the local entry alone, as 2 - 4 is negative.
void CAlarmInputConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_ALARM_IN || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    qDebug("update AlarmInputConfig");
    // Comes before loadItem, which then greys the controls of a switched-off alarm; in the other
    // order this call would enable them again.
    setChildWidgetsEnabled(valid != 0);

    const ALARM_IN_ABILITY& a = m_record->ability;
    const int c = DeviceConfigTarget::channel;
    _localAlarmShown = false;
    _ipcAlarmShown = false;
    if (c >= a.analogChannels)
        _ipcAlarmIndex = c - a.analogChannels;
    for (QWidget* w : {static_cast<QWidget*>(ui->labelMobileMsg), static_cast<QWidget*>(ui->comboBoxMobileMsg),
                       static_cast<QWidget*>(ui->labelMultiMedia), static_cast<QWidget*>(ui->comboBoxMultiMedia)})
        w->hide();
    ui->labelAlarmType->setVisible(a.hasAlarmType != 0);
    ui->comboBoxAlarmType->setVisible(a.hasAlarmType != 0);
    {
        // Clearing and refilling would otherwise run onAlarmTypeSelected on a half-built list. The
        // item is loaded explicitly below instead.
        QSignalBlocker block(ui->comboBoxAlarmType);
        ui->comboBoxAlarmType->clear();
        if (a.localAlarms != 0 && c < a.localAlarms) {
            ui->comboBoxAlarmType->addItem(tr("Local Alarm"));
            _localAlarmShown = true;
        }
        // Only the 64 camera items exist.
        const int ipc = c - a.analogChannels;
        if (a.digitalChannels != 0 && ipc >= 0 && ipc < KESSA_ALARM_IN_IPC_ITEMS) {
            ui->comboBoxAlarmType->addItem(tr("IPC Alarm"));
            _ipcAlarmShown = true;
        }
        ui->comboBoxAlarmType->setCurrentIndex(ui->comboBoxAlarmType->count() > 0 ? 0 : -1);
    }
    if (_localAlarmShown) {
        // Set before loadItem, which by way of onEnableCheckStatusChanged reads it to decide
        // whether the enable box can be changed.
        _ipcAlarmActive = 0;
        loadItem(KESSA_ALARM_IN_LOCAL, true);
    } else if (_ipcAlarmShown) {
        _ipcAlarmActive = 1;
        loadItem(_ipcAlarmIndex, true);
    } else {
        m_shownItem = -1;
        // Without a record the editor's load and save methods do nothing, so no earlier item stays
        // bound.
        m_linkage->setRecord(nullptr);
    }
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
    // With neither kind there is nothing to save.
    if (m_shownItem < 0) {
        ui->toolButtonApply->setEnabled(false);
        ui->toolButtonOK->setEnabled(false);
    }
}

// fromUpdate: the load of an answer (Show Message follows the device type
// for the local item); a change of alarm type leaves that row as it is.
void CAlarmInputConfig::loadItem(int item, bool fromUpdate)
{
    // Remembered for storeShownRecord, which writes only into the item loaded last.
    m_shownItem = item;
    ALARM_IN_ITEM& it = m_record->items[item];
    const ALARM_IN_ABILITY& a = m_record->ability;
    // Called directly with the record's value: the box is set below with its signals blocked, and
    // a box already in the right state would send none anyway.
    onEnableCheckStatusChanged(it.enable ? Qt::Checked : Qt::Unchecked);
    // A sensor type the selector cannot show leaves it empty; the save keeps it.
    ui->comboBoxType->setCurrentIndex(it.sensorType == 0 || it.sensorType == 1 ? it.sensorType : -1);
    {
        QSignalBlocker block(ui->checkBoxEnable);
        ui->checkBoxEnable->setChecked(it.enable != 0);
    }
    // Negative counts are taken as 0, so -1 analog and 8 digital channels give 8, not 7.
    const int channels = std::max(0, a.analogChannels) + std::max(0, a.digitalChannels);
    using E = CAlarmLinkageEditor;
    // The record has to be bound before load reads it, and the row flags set before load as well,
    // because the visibility of the PTZ number depends on the PTZ row's flag.
    m_linkage->setRecord(&it.linkage);
    m_linkage->setRowShown(E::AlarmOutRow, a.alarmOuts > 0);
    m_linkage->setRowShown(E::RecordRow, a.hasRecord != 0);
    m_linkage->setRowShown(E::SnapshotRow, a.hasSnapshot != 0);
    m_linkage->setRowShown(E::TourRow, channels > 1);
    m_linkage->setRowShown(E::PtzRow, a.hasPtzLink != 0);
    m_linkage->setRowShown(E::WriteLogRow, a.hasWriteLog != 0);
    m_linkage->setRowShown(E::PhoneReportRow, a.hasPhoneReport != 0);
    m_linkage->setRowShown(E::FtpRow, a.hasFtp != 0);
    const bool local = item == KESSA_ALARM_IN_LOCAL;
    if (fromUpdate && local)
        m_linkage->setRowShown(E::ShowMessageRow, DeviceConfigTarget::deviceType != 2);
    ui->lineEditInterval->setText(QString::number(it.linkage.interval));
    m_linkage->load(channels, a.alarmOuts);
    const uint8_t extra[2] = {it.linkage.mobileMessage, it.linkage.multimediaMessage};
    ui->comboBoxMobileMsg->setCurrentIndex(extra[0] <= 1 ? extra[0] : -1);
    ui->comboBoxMultiMedia->setCurrentIndex(extra[1] <= 1 ? extra[1] : -1);
    if (local && fromUpdate)
        qDebug("_alarmPeriod->setTimePreiod()");
}

// Makes the same choice as itemFor, and sets _ipcAlarmActive first for the sake of the enable box.
void CAlarmInputConfig::onAlarmTypeSelected(int index)
{
    if (index == 0 && _localAlarmShown) {
        _ipcAlarmActive = 0;
        loadItem(KESSA_ALARM_IN_LOCAL, false);
    } else if (_ipcAlarmShown) {
        _ipcAlarmActive = 1;
        loadItem(_ipcAlarmIndex, false);
    }
}

bool CAlarmInputConfig::storeShownRecord(int alarmTypeIndex)
{
    const int item = itemFor(alarmTypeIndex);
    // Keeps the values on the page from landing in an item they were not loaded from, for instance
    // when the index gives 64 while camera item 3 is shown.
    if (item < 0 || item != m_shownItem)
        return false;
    ALARM_IN_ITEM& it = m_record->items[item];
    it.enable = ui->checkBoxEnable->isChecked() ? 1 : 0;
    // The branches differ in where the interval is written: before the record delay check for the
    // local input, after it for a camera. A refused record delay therefore leaves the new interval
    // in the record only for the local input.
    if (item == KESSA_ALARM_IN_LOCAL) {
        m_linkage->saveAlarmOutMask();
        if (!m_linkage->saveAlarmOutDelay())
            return false;
        if (ui->comboBoxType->currentIndex() >= 0)
            it.sensorType = ui->comboBoxType->currentIndex();
        m_linkage->saveRecordMask();
        it.linkage.interval = ui->lineEditInterval->text().toInt();
        if (!m_linkage->saveRecordDelay())
            return false;
    } else {
        m_linkage->saveAlarmOutMask();
        if (!m_linkage->saveAlarmOutDelay())
            return false;
        // The page offers the camera's sensor type too, so it is saved.
        if (ui->comboBoxType->currentIndex() >= 0)
            it.sensorType = ui->comboBoxType->currentIndex();
        m_linkage->saveRecordMask();
        if (!m_linkage->saveRecordDelay())
            return false;
        it.linkage.interval = ui->lineEditInterval->text().toInt();
    }
    m_linkage->saveSnapshotMask();
    m_linkage->saveTourMask();
    m_linkage->savePtz();
    // MobileMsg and MultiMedia are never written: they go back as received.
    m_linkage->saveSwitches();
    return true;
}

// Nothing reaches the base class's save until an answer is loaded, an item is shown and the page
// has been stored without a refused delay.
void CAlarmInputConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();   // refuses with its toast
        return;
    }
    if (m_shownItem < 0)
        return;   // neither kind offered: nothing to save
    if (!storeShownRecord(ui->comboBoxAlarmType->currentIndex()))
        return;
    CConfigPageBase::onSaveConfig();
}

// Greys or frees the alarm's controls. Combos and labels are found as direct children only, so
// those nested inside the period dialog are left alone; the other controls are listed by name.
void CAlarmInputConfig::onEnableCheckStatusChanged(int state)
{
    const bool e = state == Qt::Checked;
    for (QComboBox* w : findChildren<QComboBox*>(QString(), Qt::FindDirectChildrenOnly))
        w->setEnabled(e);
    for (QLabel* w : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        w->setEnabled(e);
    for (QWidget* w : {static_cast<QWidget*>(ui->toolButtoPeriodSetting), static_cast<QWidget*>(ui->checkBoxEnableAlarmOut),
                       static_cast<QWidget*>(ui->checkBoxEnableRecord), static_cast<QWidget*>(ui->checkBoxEnableSnapshot),
                       static_cast<QWidget*>(ui->checkBoxEnableTour), static_cast<QWidget*>(ui->lineEditAlarmOutDelay),
                       static_cast<QWidget*>(ui->lineEditRecordDelay),
                       static_cast<QWidget*>(ui->lineEditPTZActivitionParam),
                       static_cast<QWidget*>(ui->lineEditInterval)})
        w->setEnabled(e);
    // The enable box does not follow its own state, or a disabled alarm could never be switched on
    // again. The local input's box can be changed at any time, a camera's only if the ability says
    // so.
    ui->checkBoxEnable->setEnabled(_ipcAlarmActive == 0 || m_record->ability.ipcEnableEditable != 0);
    // The loops above may have greyed the alarm type row; it is freed again so that the other
    // alarm stays reachable.
    ui->labelAlarmType->setEnabled(true);
    ui->comboBoxAlarmType->setEnabled(true);
}

void CAlarmInputConfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}

void CAlarmInputConfig::onApply()
{
    onSaveConfig();
}
