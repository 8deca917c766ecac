/*
 * Edits one channel's recording settings in the page's config buffer, which the schedule editor
 * shares through pointers to its sections and type mask. An update for the current device and
 * channel copies the record into the widgets. Apply and OK check the input, and the save copies
 * the widgets back before handing over to the base class. The record mode is the exception: it
 * goes into the record as soon as a radio button is clicked.
 */
#include "CRecordConfig.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "CWeeklyScheduleEditor.h"
#include "DeviceConfigTarget.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "MaintPageSupport.h"
#include "ui_CRecordConfig.h"

CRecordConfig::CRecordConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CRecordConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CRecordConfig"));
    char* buffer = nullptr;
    // The buffer must exist before the schedule editor is built, because the editor is handed
    // addresses inside it.
    initConfigBuffer(KESSA_CONFIG_RECORD, &buffer, int(sizeof(RECORDSETTING_CONFIG)));
    m_record = reinterpret_cast<RECORDSETTING_CONFIG*>(buffer);
    m_schedule = new CWeeklyScheduleEditor(this, m_record->sections, m_record->typeMask);
    ui->lineEditRecordLen->setValidator(maint::strictIntValidator(0, 120, ui->lineEditRecordLen));
    ui->lineEditPreRecord->setValidator(maint::strictIntValidator(0, 30, ui->lineEditPreRecord));
    for (QToolButton* b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    // clicked does not fire on setChecked, so setting a button from code leaves the record's mode
    // alone.
    for (QRadioButton* r : {ui->radioButtonAuto, ui->radioButtonManual, ui->radioButtonClosed})
        connect(r, &QRadioButton::clicked, this, &CRecordConfig::onModeChanged);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CRecordConfig::onOK);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CRecordConfig::onApply);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CRecordConfig::returnToMainPanel);
}

CRecordConfig::~CRecordConfig()
{
    delete ui;
}

void CRecordConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_RECORD || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    maint::setChildWidgetsEnabled(this, ui->toolButtonCancel, overlay(), valid != 0);
    // The values come from m_record, not from data, so the buffer has to hold the new record
    // before this slot runs.
    RECORDSETTING_CONFIG& r = *m_record;
    m_schedule->setAlarmShown(r.alarmSupported != 0);
    // Hiding a box does not drop its flag: it still gets its value below, and the save writes it
    // back.
    ui->checkBoxEnableSD->setVisible(r.sdSupported != 0);
    ui->checkBoxEnableUSB->setVisible(r.usbSupported != 0);
    ui->checkBoxEnableReduce->setChecked(r.redundancy != 0);
    ui->checkBoxEnableSD->setChecked(r.sdRecord != 0);
    ui->checkBoxEnableUSB->setChecked(r.usbRecord != 0);
    ui->lineEditRecordLen->setText(QString::number(r.packetMinutes));
    ui->lineEditPreRecord->setText(QString::number(r.preRecordSeconds));
    m_schedule->fill();
    m_schedule->showMode(r.recordMode, ui->radioButtonAuto, ui->radioButtonManual, ui->radioButtonClosed);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CRecordConfig::onWeekChanged(int index)
{
    m_schedule->onWeekChanged(index);
}

// Needs a signal from one of the radio buttons, since sender() is null on a direct call. The
// record keeps its old mode unless chooseMode returns true.
void CRecordConfig::onModeChanged()
{
    int mode = KESSA_SCHEDULE_CLOSE;
    if (m_schedule->chooseMode(sender(), ui->radioButtonAuto, ui->radioButtonManual, ui->radioButtonClosed, &mode))
        m_record->recordMode = mode;
}

bool CRecordConfig::checked()
{
    const QString length = ui->lineEditRecordLen->text();
    if (length.isEmpty()) {
        FancyMessageBox::showMessage(tr("record length can't empty"));
        return false;
    }
    // The validator range starts at 0, so zero is caught here; toInt also gives 0 for text that is
    // no number.
    if (length.toInt() == 0) {
        FancyMessageBox::showMessage(tr("record length can't equal zero"));
        return false;
    }
    return m_schedule->checkSections(ui->radioButtonAuto);
}

void CRecordConfig::onOK()
{
    if (maint::saveIfChecked(this, checked()))
        emit returnToMainPanel();
}

void CRecordConfig::onApply()
{
    maint::saveIfChecked(this, checked());
}

void CRecordConfig::onSaveConfig()
{
    // A record that was not read: the base refuses with its toast.
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    RECORDSETTING_CONFIG& r = *m_record;
    r.redundancy = ui->checkBoxEnableReduce->isChecked() ? 1 : 0;
    r.sdRecord = ui->checkBoxEnableSD->isChecked() ? 1 : 0;
    r.usbRecord = ui->checkBoxEnableUSB->isChecked() ? 1 : 0;
    r.packetMinutes = ui->lineEditRecordLen->text().toInt();
    // checked() lets an empty pre-record field pass; toInt turns it into 0 seconds.
    r.preRecordSeconds = ui->lineEditPreRecord->text().toInt();
    m_schedule->save();
    CConfigPageBase::onSaveConfig();
}
