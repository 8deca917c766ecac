/*
 * Shows and edits the mode of up to eight alarm outputs, with an extra set of radio buttons that
 * puts all of them in one mode. onUpdateConfig fills the widgets from m_record, and onSaveConfig
 * writes the checked modes back into it before the base class takes over. m_countValid, set by
 * each matching update, decides whether the record's count may serve as a loop bound. allToggled
 * and rowToggled keep the all-buttons and the single outputs in step through the toggled signals.
 */
#include "CAlarmOutputConfig.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "ui_CAlarmOutputConfig.h"

CAlarmOutputConfig::CAlarmOutputConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CAlarmOutputConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CAlarmOutputConfig"));
    char* buffer = nullptr;
    initConfigBuffer(KESSA_CONFIG_ALARM_OUT, &buffer, int(sizeof(ALARM_OUT_CONFIG_INFO)));
    m_record = reinterpret_cast<ALARM_OUT_CONFIG_INFO*>(buffer);

    // Widget names count from 1, the lists from 0: output 3 has radioButton3_1 in m_auto[2]. A
    // widget renamed in the form would put a null in a list, and the next loop uses the entries
    // unchecked.
    for (int n = 1; n <= 8; ++n) {
        m_auto << findChild<QRadioButton*>(QStringLiteral("radioButton%1_1").arg(n));
        m_manual << findChild<QRadioButton*>(QStringLiteral("radioButton%1_2").arg(n));
        m_closed << findChild<QRadioButton*>(QStringLiteral("radioButton%1_3").arg(n));
        m_status << findChild<QCheckBox*>(QStringLiteral("checkBox%1").arg(n));
        m_labels << findChild<QLabel*>(n == 1 ? QStringLiteral("label") : QStringLiteral("label_%1").arg(n));
    }
    for (int i = 0; i < 8; ++i) {
        // One group per output, so picking a mode for one leaves the others alone. Radio buttons
        // under a common parent would otherwise exclude each other across outputs.
        auto* group = new QButtonGroup(this);
        group->addButton(m_auto[i]);
        group->addButton(m_manual[i]);
        group->addButton(m_closed[i]);
        m_groups << group;
        connect(m_auto[i], &QRadioButton::toggled, this, &CAlarmOutputConfig::onAutoBtnToggled);
        connect(m_manual[i], &QRadioButton::toggled, this, &CAlarmOutputConfig::onManualBtnToggled);
        connect(m_closed[i], &QRadioButton::toggled, this, &CAlarmOutputConfig::onCloseBtnToggled);
        // The box only displays what the device reports; setChildWidgetsEnabled passes over it, so
        // it stays disabled.
        m_status[i]->setEnabled(false);
    }
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CAlarmOutputConfig::onOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CAlarmOutputConfig::returnToMainPanel);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CAlarmOutputConfig::onApply);
    connect(ui->radioButton0_1, &QRadioButton::toggled, this, &CAlarmOutputConfig::onAutoAllToggled);
    connect(ui->radioButton0_2, &QRadioButton::toggled, this, &CAlarmOutputConfig::onManualAllToggled);
    connect(ui->radioButton0_3, &QRadioButton::toggled, this, &CAlarmOutputConfig::onCloseAllToggled);
    ui->toolButtonApply->setObjectName(QStringLiteral("NormalControlButton"));
    ui->toolButtonOK->setObjectName(QStringLiteral("NormalControlButton"));
    ui->toolButtonCancel->setObjectName(QStringLiteral("NormalControlButton"));
}

CAlarmOutputConfig::~CAlarmOutputConfig()
{
    delete ui;
}

void CAlarmOutputConfig::setChildWidgetsEnabled(bool enabled)
{
    const auto children = findChildren<QWidget*>();
    for (QWidget* w : children) {
        // Cancel stays usable while the rest is disabled, and the overlay keeps its own state,
        // along with everything inside it.
        if (w == ui->toolButtonCancel || (qobject_cast<QCheckBox*>(w) && m_status.contains(qobject_cast<QCheckBox*>(w))) || w == overlay() ||
            (overlay() && overlay()->isAncestorOf(w)))
            continue;
        w->setEnabled(enabled);
    }
}

int CAlarmOutputConfig::shownCount() const
{
    // Zero without a valid count makes allToggled change no output and keeps rowToggled from
    // ticking an all-button.
    return m_countValid ? m_record->count : 0;
}

void CAlarmOutputConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_ALARM_OUT || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    qDebug("update AlarmOutputConfig");
    setChildWidgetsEnabled(valid != 0);
    const int n = m_record->count;
    // The widget lists hold eight entries, so a count such as 0 or 9 must not reach the loops
    // below or the save.
    m_countValid = valid != 0 && n >= 1 && n <= 8;
    if (valid != 0 && !m_countValid) {
        // Nothing the page can show: every column hidden, only Cancel usable,
        // and the record is not savable.
        for (int i = 0; i < 8; ++i) {
            m_auto[i]->setVisible(false);
            m_manual[i]->setVisible(false);
            m_closed[i]->setVisible(false);
            m_status[i]->setVisible(false);
            m_labels[i]->setVisible(false);
        }
        ui->labelAll->setVisible(false);
        ui->radioButton0_1->setVisible(false);
        ui->radioButton0_2->setVisible(false);
        ui->radioButton0_3->setVisible(false);
        setChildWidgetsEnabled(false);
        CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, 0);
        return;
    }
    if (m_countValid) {
        // Goes by the device's number of alarm outputs, not the record's count; with a single
        // output the all-buttons would only repeat its own.
        const bool all = DeviceConfigTarget::alarmOutChannels > 1;
        ui->labelAll->setVisible(all);
        ui->radioButton0_1->setVisible(all);
        ui->radioButton0_2->setVisible(all);
        ui->radioButton0_3->setVisible(all);
        for (int i = 0; i < 8; ++i) {
            const bool shown = i < n;
            m_auto[i]->setVisible(shown);
            m_manual[i]->setVisible(shown);
            m_closed[i]->setVisible(shown);
            m_status[i]->setVisible(shown);
            m_labels[i]->setVisible(shown);
        }
        for (int i = 0; i < n; ++i) {
            const int mode = m_record->outputs[i].mode;
            if (mode >= 0 && mode <= 2) {
                (mode == 0 ? m_auto : mode == 1 ? m_manual : m_closed)[i]->setChecked(true);
            } else {
                // An unknown mode shows no choice and goes back as received.
                m_groups[i]->setExclusive(false);
                // Qt does not let the checked button of an exclusive group be unchecked, so these
                // calls work only while the group's exclusivity is off.
                m_auto[i]->setChecked(false);
                m_manual[i]->setChecked(false);
                m_closed[i]->setChecked(false);
                m_groups[i]->setExclusive(true);
            }
            m_status[i]->setChecked(m_record->outputs[i].status != 0);
        }
    }
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CAlarmOutputConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();   // refuses with its toast
        return;
    }
    if (!m_countValid)
        return;
    for (int i = 0; i < m_record->count; ++i) {
        if (m_manual[i]->isChecked())
            m_record->outputs[i].mode = 1;
        else if (m_closed[i]->isChecked())
            m_record->outputs[i].mode = 2;
        else if (m_auto[i]->isChecked())
            m_record->outputs[i].mode = 0;
        // The status goes out as 0 for each output, whatever its box shows.
        m_record->outputs[i].status = 0;
    }
    CConfigPageBase::onSaveConfig();
}

void CAlarmOutputConfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}

void CAlarmOutputConfig::onApply()
{
    onSaveConfig();
}

// Ticking an all-button checks its mode on each shown output; unticking it changes no output. Each
// button that changes comes back through rowToggled: with four outputs, none yet in this mode, the
// all-button is unticked after the first (1 of 4) and ticked again after the fourth.
void CAlarmOutputConfig::allToggled(int row, bool on)
{
    QList<QRadioButton*>& buttons = row == 0 ? m_auto : row == 1 ? m_manual : m_closed;
    QRadioButton* alls[3] = {ui->radioButton0_1, ui->radioButton0_2, ui->radioButton0_3};
    for (int i = 0; i < shownCount(); ++i)
        if (on)
            buttons[i]->setChecked(true);
    if (on)
        for (int r = 0; r < 3; ++r)
            if (r != row)
                alls[r]->setChecked(false);
}

void CAlarmOutputConfig::rowToggled(int row)
{
    const QList<QRadioButton*>& buttons = row == 0 ? m_auto : row == 1 ? m_manual : m_closed;
    QRadioButton* alls[3] = {ui->radioButton0_1, ui->radioButton0_2, ui->radioButton0_3};
    int k = 0;
    for (QRadioButton* b : buttons)
        k += b->isChecked() ? 1 : 0;
    const int n = shownCount();
    const bool all = n > 0 && k == n;
    if (alls[row]->isChecked() != all) {
        // Unblocked, setting the all-button here would start allToggled and change the outputs.
        // With auto-exclusion lifted it can be unticked, but ticking it does not clear the other
        // two; rowToggled does that for their modes as outputs leave them.
        QSignalBlocker block(alls[row]);
        alls[row]->setAutoExclusive(false);
        alls[row]->setChecked(all);
        alls[row]->setAutoExclusive(true);
    }
}

void CAlarmOutputConfig::onAutoAllToggled(bool on) { allToggled(0, on); }
void CAlarmOutputConfig::onManualAllToggled(bool on) { allToggled(1, on); }
void CAlarmOutputConfig::onCloseAllToggled(bool on) { allToggled(2, on); }
void CAlarmOutputConfig::onAutoBtnToggled(bool) { rowToggled(0); }
void CAlarmOutputConfig::onManualBtnToggled(bool) { rowToggled(1); }
void CAlarmOutputConfig::onCloseBtnToggled(bool) { rowToggled(2); }
