/*
 * Shows one channel's snapshot record in the form and writes the edits back into the same buffer.
 * The constructor asks the base for the buffer, and m_snap and the schedule editor both work on
 * it. onUpdateConfig moves the record into the widgets; mode clicks go straight to the record,
 * while the picture count and the schedule are copied only in onSaveConfig. OK and Apply both pass
 * the schedule check first.
 */
#include "CSnapConfig.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "CWeeklyScheduleEditor.h"
#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "MaintPageSupport.h"
#include "ui_CSnapConfig.h"

CSnapConfig::CSnapConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CSnapConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CSnapConfig"));
    char* buffer = nullptr;
    initConfigBuffer(KESSA_CONFIG_SNAPSHOT, &buffer, int(sizeof(SDK_SnapshotConfig)));
    m_snap = reinterpret_cast<SDK_SnapshotConfig*>(buffer);
    // The editor is handed sections and typeMask from inside the record, so the buffer must exist
    // before this line.
    m_schedule = new CWeeklyScheduleEditor(this, m_snap->sections, m_snap->typeMask);
    ui->lineEditPreRecord->setValidator(maint::strictIntValidator(0, 30, ui->lineEditPreRecord));
    connect(ui->lineEditPreRecord, &QLineEdit::textChanged, this, &CSnapConfig::onPrePictureChanged);
    for (QToolButton* b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    for (QRadioButton* r : {ui->radioButtonAuto, ui->radioButtonManual, ui->radioButtonClosed})
        connect(r, &QRadioButton::clicked, this, &CSnapConfig::onModeChanged);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CSnapConfig::onOK);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CSnapConfig::onApply);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CSnapConfig::returnToMainPanel);
}

CSnapConfig::~CSnapConfig()
{
    delete ui;
}

void CSnapConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    // Compared with the target selected now, so a late answer for a previously chosen device or
    // channel doesn't overwrite the form.
    if (type != KESSA_CONFIG_SNAPSHOT || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    maint::setChildWidgetsEnabled(this, ui->toolButtonCancel, overlay(), valid != 0);
    const SDK_SnapshotConfig& r = *m_snap;
    ui->lineEditPreRecord->setText(QString::number(r.preSnapCount));   // then held to 1..3
    m_schedule->fill();
    m_schedule->showMode(r.snapMode, ui->radioButtonAuto, ui->radioButtonManual, ui->radioButtonClosed);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CSnapConfig::onWeekChanged(int index)
{
    m_schedule->onWeekChanged(index);
}

void CSnapConfig::onModeChanged()
{
    int mode = KESSA_SCHEDULE_CLOSE;
    // chooseMode works from sender(), so this slot has to run from a radio button's signal. The
    // record keeps its old mode when chooseMode returns false.
    if (m_schedule->chooseMode(sender(), ui->radioButtonAuto, ui->radioButtonManual, ui->radioButtonClosed, &mode))
        m_snap->snapMode = mode;
}

bool CSnapConfig::checked()
{
    return m_schedule->checkSections(ui->radioButtonAuto);
}

void CSnapConfig::onOK()
{
    if (maint::saveIfChecked(this, checked()))
        emit returnToMainPanel();
}

void CSnapConfig::onApply()
{
    maint::saveIfChecked(this, checked());
}

void CSnapConfig::onSaveConfig()
{
    // A record that was not read: the base refuses with its toast.
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    // The widgets go into the record before the base call that saves it.
    m_snap->preSnapCount = ui->lineEditPreRecord->text().toInt();
    m_schedule->save();
    CConfigPageBase::onSaveConfig();
}

void CSnapConfig::onPrePictureChanged(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    // The validator lets 0 to 30 be typed; this narrows it to 1 to 3: 12 becomes 3, 0 or an
    // emptied field becomes 1. setText fires this slot again, but the new value meets neither
    // branch, so it ends there.
    if (ok && n > 3)
        ui->lineEditPreRecord->setText(QStringLiteral("3"));
    else if (!ok || n <= 0)
        ui->lineEditPreRecord->setText(QStringLiteral("1"));
}
