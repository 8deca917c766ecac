/*
 * Edits one event's reactions at a time on the record buffer registered with the base class. An
 * answer for the bound device and channel fills the event box from the record's presence bytes,
 * and choosing an item loads that event's switch and linkage into the shared widgets. Edits live
 * in the widgets, and the channel marks in the list's item data, until a save writes them into the
 * record and hands over to the base class. Choosing another event before that reloads the widgets,
 * so unsaved edits are dropped.
 */
#include "CExceptionHandling.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>
#include <cstring>

#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "ui_CExceptionHandling.h"

namespace {

// A check box shows a byte; the byte changes only when the box was changed,
// so a hidden box (or a byte other than 0 and 1) goes back as received.
void showByte(QCheckBox* box, uint8_t value)
{
    box->setChecked(value != 0);
}

// For example, a received 5 shows as checked. Saved with the box untouched it stays 5, unchecked
// it becomes 0, and checked again after that it becomes 1.
void storeByte(const QCheckBox* box, uint8_t* value)
{
    if (box->isChecked() != (*value != 0))
        *value = box->isChecked() ? 1 : 0;
}

}   // namespace

CExceptionHandling::CExceptionHandling(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CExceptionHandling)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CExceptionHandling"));
    char* buffer = nullptr;
    // m_record must point into the buffer before the connections below are made, since the slots
    // dereference it.
    initConfigBuffer(KESSA_CONFIG_ABNORMAL_ALARM, &buffer, int(sizeof(ABNORMAL_ALARM_CONFIG_INFO)));
    m_record = reinterpret_cast<ABNORMAL_ALARM_CONFIG_INFO*>(buffer);
    ui->checkBoxWriteLog->hide();
    // The events arrive with the device's record, after the page is shown:
    // the box takes the width of the longest one then.
    ui->comboBoxExceptionHandlingEvent->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ui->lineEditLowerLimit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this));
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CExceptionHandling::onOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CExceptionHandling::returnToMainPanel);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CExceptionHandling::onApply);
    connect(ui->comboBoxExceptionHandlingEvent, &QComboBox::currentIndexChanged, this,
            &CExceptionHandling::onEventSelected);
    connect(ui->comboBoxRecordChannel, &QComboBox::currentIndexChanged, this, &CExceptionHandling::onSelectRecordChannel);
    connect(ui->checkBoxEnableRecord, &QCheckBox::stateChanged, this, &CExceptionHandling::onEnableChannelRecord);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CExceptionHandling::onEnableFunction);
    ui->toolButtonApply->setObjectName(QStringLiteral("NormalControlButton"));
    ui->toolButtonOK->setObjectName(QStringLiteral("NormalControlButton"));
    ui->toolButtonCancel->setObjectName(QStringLiteral("NormalControlButton"));
}

CExceptionHandling::~CExceptionHandling()
{
    delete ui;
}

// Maps an event number to its switch inside the record, so a write through the pointer changes the
// buffer itself. Another number, such as the -1 a save passes when no event is chosen, gives null,
// and callers test for it.
uint8_t* CExceptionHandling::enableOf(int event) const
{
    switch (event) {
    case StorageMissing: return &m_record->storageMissingEnable;
    case StorageLow: return &m_record->storageLowEnable;
    case StorageFailure: return &m_record->storageFailureEnable;
    case IpConflict: return &m_record->ipConflictEnable;
    case NetAbort: return &m_record->netAbortEnable;
    default: return nullptr;
    }
}

// A new event needs a case both here and in enableOf, because loading and saving skip an event for
// which either returns null.
ALARM_LINKAGE_INFO* CExceptionHandling::linkageOf(int event) const
{
    switch (event) {
    case StorageMissing: return &m_record->storageMissing;
    case StorageLow: return &m_record->storageLow;
    case StorageFailure: return &m_record->storageFailure;
    case IpConflict: return &m_record->ipConflict;
    case NetAbort: return &m_record->netAbort;
    default: return nullptr;
    }
}

// Works on direct children; Qt disables deeper ones along with their parent. Cancel is left out so
// that the page can still be left when the rest is disabled.
void CExceptionHandling::setChildWidgetsEnabled(bool enabled)
{
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w != overlay() && w != ui->toolButtonCancel)
            w->setEnabled(enabled);
    }
}

// The number counts from one and follows the word without a space: index 0 with the mark set gives
// "Channel1 Enable" in the untranslated text.
QString CExceptionHandling::channelText(int index, bool enabled) const
{
    QString text = QStringLiteral("%1%2").arg(tr("Channel")).arg(index + 1);
    if (enabled)
        text += QLatin1Char(' ') + tr("Enable");
    return text;
}

void CExceptionHandling::showRecordRow(bool shown)
{
    ui->labelRecord->setVisible(shown);
    ui->comboBoxRecordChannel->setVisible(shown);
    ui->checkBoxEnableRecord->setVisible(shown);
    // A hidden list holds nothing: its save then clears the mask, and never
    // from another device's channels.
    if (!shown) {
        QSignalBlocker block(ui->comboBoxRecordChannel);
        ui->comboBoxRecordChannel->clear();
    }
}

void CExceptionHandling::showLowerLimitRow(bool shown)
{
    ui->labelLowerLimit->setVisible(shown);
    ui->lineEditLowerLimit->setVisible(shown);
    ui->labelPercent->setVisible(shown);
}

void CExceptionHandling::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    // An answer of another type, or for a device or channel that is not the bound one, leaves the
    // page as it is.
    if (type != KESSA_CONFIG_ABNORMAL_ALARM || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    qDebug("Update ExceptionHandling");
    // This has to come before the events are filled in: showing an event runs onEnableFunction,
    // which sets the same widgets again by that event's switch.
    setChildWidgetsEnabled(valid != 0);
    ui->checkBoxScreenTip->setVisible(m_record->recordChannels2 == 0);
    QComboBox* events = ui->comboBoxExceptionHandlingEvent;
    // Clearing a filled box signals index -1, for which onEventSelected sets visibilities and
    // stops. The items carry the event number because positions shift with the events offered: a
    // record with only IP conflict and network abort present puts 3 at index 0 and 4 at index 1.
    events->clear();
    const struct {
        uint8_t present;
        const char* text;
        int event;
    } offered[] = {
        {m_record->hasStorageMissing, QT_TR_NOOP("Storage Device Not Exist"), StorageMissing},
        {m_record->hasStorageLow, QT_TR_NOOP("Storage Space Lack Alarm"), StorageLow},
        {m_record->hasStorageFailure, QT_TR_NOOP("Storage Failure"), StorageFailure},
        {m_record->hasIpConflict, QT_TR_NOOP("IP Conflict"), IpConflict},
        {m_record->hasNetAbort, QT_TR_NOOP("Network Abort"), NetAbort},
    };
    // The first item added is selected, which shows its event.
    for (const auto& e : offered)
        if (e.present)
            events->addItem(tr(e.text), e.event);
    if (events->count() > 0)
        events->setCurrentIndex(0);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CExceptionHandling::onEventSelected(int index)
{
    // The record's capability bytes are applied first on every change, so a box hidden for one
    // event can come back for the next; the cases below then hide what their event does not use.
    ui->checkBoxBusser->setVisible(m_record->hasBuzzer != 0);
    ui->checkBoxPMS->setVisible(m_record->hasPhoneReport != 0);
    ui->checkBoxSendEmail->setVisible(m_record->hasSendEmail != 0);
    ui->checkBoxWriteLog->hide();
    ui->labelRecord->setVisible(m_record->hasRecord != 0);
    if (index < 0)
        return;
    const int event = ui->comboBoxExceptionHandlingEvent->itemData(index).toInt();
    uint8_t* enable = enableOf(event);
    const ALARM_LINKAGE_INFO* l = linkageOf(event);
    if (!enable || !l)
        return;
    {
        // The rows follow the shown event's switch, whatever the box showed before.
        QSignalBlocker block(ui->checkBoxEnable);
        ui->checkBoxEnable->setChecked(*enable != 0);
    }
    onEnableFunction(ui->checkBoxEnable->checkState());
    showByte(ui->checkBoxBusser, l->buzzer);
    showByte(ui->checkBoxScreenTip, l->showMessage);
    showByte(ui->checkBoxSendEmail, l->sendEmail);
    showByte(ui->checkBoxWriteLog, l->writeLog);
    showByte(ui->checkBoxPMS, l->phoneReport);
    switch (event) {
    case StorageMissing:
    case StorageFailure:
        showRecordRow(false);
        showLowerLimitRow(false);
        break;
    case StorageLow:
        showRecordRow(false);
        showLowerLimitRow(true);
        // onSaveConfig reads this field back for this event alone, so old text in the hidden row
        // does not reach the record.
        ui->lineEditLowerLimit->setText(QString::number(m_record->storageLowLimit));
        break;
    case IpConflict:
        showRecordRow(false);
        showLowerLimitRow(false);
        ui->checkBoxSendEmail->hide();
        ui->checkBoxWriteLog->hide();
        ui->checkBoxPMS->hide();
        break;
    case NetAbort: {
        showLowerLimitRow(false);
        ui->checkBoxSendEmail->hide();
        ui->checkBoxWriteLog->hide();
        ui->checkBoxPMS->hide();
        const bool records = m_record->recordChannels1 != 0 && m_record->recordChannels2 != 0;
        showRecordRow(records);
        if (records) {
            QComboBox* list = ui->comboBoxRecordChannel;
            {
                QSignalBlocker block(list);
                list->clear();
                // The channel count is capped at the mask size because i also indexes recordMask;
                // a negative count becomes 0 and gives an empty list.
                const int n = std::clamp(DeviceConfigTarget::analogChannels, 0, KESSA_ALARM_MASK_SIZE);
                for (int i = 0; i < n; ++i) {
                    const bool on = m_record->netAbort.recordMask[i] != 0;
                    list->addItem(channelText(i, on), QVariant(on));
                }
                list->setCurrentIndex(n > 0 ? 0 : -1);
            }
            // The list was filled with its signals blocked, so the check box is matched to the
            // first channel here; with no channels the index is -1 and the slot returns at once.
            onSelectRecordChannel(list->currentIndex());
        }
        break;
    }
    default:
        break;
    }
}

void CExceptionHandling::onSelectRecordChannel(int index)
{
    if (index < 0)
        return;
    // Looking at a channel is not an edit: unblocked, a change of the box would call
    // onEnableChannelRecord.
    QSignalBlocker block(ui->checkBoxEnableRecord);
    ui->checkBoxEnableRecord->setChecked(ui->comboBoxRecordChannel->itemData(index).toBool());
}

// The mark is kept in the item's data and the text mirrors it. The record's mask stays untouched
// until onSaveConfig collects the data.
void CExceptionHandling::onEnableChannelRecord(int state)
{
    QComboBox* list = ui->comboBoxRecordChannel;
    const int i = list->currentIndex();
    if (i < 0)
        return;
    const bool on = state == Qt::Checked;
    list->setItemText(i, channelText(i, on));
    list->setItemData(i, QVariant(on));
}

void CExceptionHandling::onEnableFunction(int state)
{
    // The event choice, the switch itself and the three buttons are passed over, so an event can
    // be turned back on, another one chosen and a switched-off state saved. Disabled widgets keep
    // their values, and a save still stores them.
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w == overlay() || w == ui->checkBoxEnable ||
            w == ui->comboBoxExceptionHandlingEvent || w == ui->labelEventTag || w == ui->toolButtonCancel ||
            w == ui->toolButtonOK || w == ui->toolButtonApply)
            continue;
        w->setEnabled(state == Qt::Checked);
    }
}

void CExceptionHandling::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();   // refuses with its toast
        return;
    }
    QComboBox* events = ui->comboBoxExceptionHandlingEvent;
    const int index = events->currentIndex();
    // With no event chosen, -1 yields two null pointers: the record stays as it is and the base
    // class still gets the save.
    const int event = index >= 0 ? events->itemData(index).toInt() : -1;
    uint8_t* enable = enableOf(event);
    ALARM_LINKAGE_INFO* l = linkageOf(event);
    if (enable && l) {
        storeByte(ui->checkBoxEnable, enable);
        storeByte(ui->checkBoxBusser, &l->buzzer);
        storeByte(ui->checkBoxScreenTip, &l->showMessage);
        storeByte(ui->checkBoxSendEmail, &l->sendEmail);
        storeByte(ui->checkBoxWriteLog, &l->writeLog);
        storeByte(ui->checkBoxPMS, &l->phoneReport);
        if (event == StorageLow)
            m_record->storageLowLimit = ui->lineEditLowerLimit->text().toInt();
        if (event == NetAbort) {
            // The whole mask is zeroed first, so entries beyond the device's channels end as 0.
            // With four channels of which the first and third are marked, the mask begins 1, 0, 1,
            // 0. Channels the list has no item for count as unmarked.
            std::memset(l->recordMask, 0, sizeof l->recordMask);
            const QComboBox* list = ui->comboBoxRecordChannel;
            const int n = std::clamp(DeviceConfigTarget::analogChannels, 0, KESSA_ALARM_MASK_SIZE);
            for (int i = 0; i < n; ++i)
                l->recordMask[i] = i < list->count() && list->itemData(i).toBool() ? 1 : 0;
        }
    }
    CConfigPageBase::onSaveConfig();
}

void CExceptionHandling::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}

void CExceptionHandling::onApply()
{
    onSaveConfig();
}
