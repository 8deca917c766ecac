/*
 * Edits the weekly plan of one channel at a time and stores it through CGlobalLogic. Showing the
 * page reads the channel table and selects the first entry, which loads that channel's plan into
 * m_savedTime and copies it to m_editTime. The day editor changes m_editTime alone, and a
 * difference between the two plans is what counts as unsaved. Saving writes m_editTime to the
 * loaded channel and then, under each target's own ids, to the ticked copy targets. An
 * m_currentIndex of -1 means that no channel is loaded, and then nothing is written.
 */
#include "CCalendoTimeSetWidget.h"

#include "CCalendoPeriodWidget.h"
#include "CCalendoTimWeekDayWidget.h"
#include "CCheckCombox.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "FancyMessageBox.h"
#include "LocalText.h"
#include "Skin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSignalMapper>
#include <QSpacerItem>
#include <QToolButton>

#include <cstring>

namespace {

// Shared by all instances and called just before the editor runs. The editor lives on the caller's
// stack, so a hook must not keep the pointer.
void (*s_editorHook)(CCalendoPeriodWidget*) = nullptr;

constexpr int kMaxChannels = KESSA_CALENDO_SLOTS;

// Every state shows the same icon, so ticking a box changes nothing to see and it serves as a
// colour key. Each %1 takes the skin path and each %2 the icon.
QString legendStyle(const char* icon)
{
    return QStringLiteral("QCheckBox{spacing: 5px;}QCheckBox::indicator{width: 15px; height: 15px;}"
                          "QCheckBox::indicator:unchecked{image:url(%1/icons/%2);}"
                          "QCheckBox::indicator:checked{image:url(%1/icons/%2);}"
                          "QCheckBox::indicator:checked:disabled{image:url(%1/icons/%2);}")
        .arg(skinPath(), QLatin1String(icon));
}

// Both names go into one arg call, which replaces in a single pass. With two chained calls, a
// device name containing %2 would swallow the channel name.
QString channelText(const Kessa_CalendoDeviceInfo& d)
{
    return QStringLiteral("%1:%2").arg(LocalText::read(d.Name, sizeof d.Name),
                                       LocalText::read(d.ChannelName, sizeof d.ChannelName));
}

} // namespace

void CCalendoTimeSetWidget::setEditorHook(void (*hook)(CCalendoPeriodWidget*))
{
    s_editorHook = hook;
}

CCalendoTimeSetWidget::CCalendoTimeSetWidget(QWidget* parent)
    : QWidget(parent)
{
    std::memset(&m_savedTime, 0, sizeof m_savedTime);
    std::memset(&m_editTime, 0, sizeof m_editTime);
    // Owned by the widget and freed in the destructor. It has a fixed size of kMaxChannels
    // entries, of which the first m_planChannelCount are valid.
    m_planChannels = new Kessa_CalendoDeviceInfo[kMaxChannels];
    std::memset(m_planChannels, 0, sizeof(Kessa_CalendoDeviceInfo) * kMaxChannels);
    setObjectName(QStringLiteral("CCalendoTimeSetWidget"));
    setWindowTitle(QStringLiteral("CCalendoTimeSetWidget"));

    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_3"));
    outer->setSpacing(10);
    outer->setContentsMargins(20, 20, 20, 20);

    auto* top = new QGridLayout;
    top->setObjectName(QStringLiteral("gridLayout"));
    auto* channelLabel = new QLabel(tr("Record Channel"), this);
    channelLabel->setObjectName(QStringLiteral("labelRecordChannel"));
    m_channelCombo = new QComboBox(this);
    m_channelCombo->setObjectName(QStringLiteral("comboBoxRecordChannel"));
    m_channelCombo->setMinimumSize(150, 25);
    top->addWidget(channelLabel, 0, 0);
    top->addWidget(m_channelCombo, 0, 1);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    const struct {
        const char* name;
        const char* text;
        const char* icon;
    } legend[4] = {{"checkBoxNormal", "Normal", "normal.png"},
                   {"checkBoxMotion", "Motion", "motion.png"},
                   {"checkBoxAlarm", "Alarm", "alarm.png"},
                   {"checkBoxMotionAlarm", "MotionAlarm", "alarm.png"}};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QCheckBox(tr(legend[i].text), this);
        box->setObjectName(QLatin1String(legend[i].name));
        box->setStyleSheet(legendStyle(legend[i].icon));
        top->addWidget(box, 0, 3 + i);
        if (i == 3)
            box->hide();
    }
    outer->addLayout(top, 0, 0);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    outer->addWidget(line, 1, 0);

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("widgetPeriod"));
    auto* plan = new QGridLayout(area);
    plan->setHorizontalSpacing(10);
    plan->setVerticalSpacing(0);
    auto* weekPlan = new QLabel(tr("Week Plan"), area);
    weekPlan->setFixedSize(80, 20);
    auto* ruler = new CCalendoPeriodTextWidget(area);
    ruler->setFixedHeight(20);
    ruler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    plan->addWidget(weekPlan, 0, 0);
    plan->addWidget(ruler, 0, 1);
    // The mapper turns the seven clicked signals into one slot call that carries the day index.
    // That index, 0 for Sunday, is also the row's index into the days of the plan.
    auto* mapper = new QSignalMapper(this);
    const char* days[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int d = 0; d < 7; ++d) {
        auto* name = new QLabel(tr(days[d]), area);
        name->setFixedSize(80, 25);
        auto* row = new CCalendoTimWeekDayWidget(d, area);
        row->setFixedHeight(42);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* button = new QToolButton(area);
        button->setObjectName(QStringLiteral("toolButtonPeriodSet_%1").arg(d));
        button->setFixedSize(20, 20);
        button->setStyleSheet(
            QStringLiteral("QToolButton{border:0px;border-image:url(%1/icons/periodset_normal.png)}"
                           "QToolButton:hover{border:0px;border-image:url(%1/icons/periodset_over.png)}"
                           "QToolButton:checked{border:0px;border-image:url(%1/icons/periodset_over.png);"
                           "color:rgb(250,250,250)}")
                .arg(skinPath()));
        plan->addWidget(name, d + 1, 0);
        plan->addWidget(row, d + 1, 1);
        plan->addWidget(button, d + 1, 2);
        if (d < 6)
            plan->setRowMinimumHeight(d + 1, 50);
        m_rows.append(row);
        m_dayButtons.append(button);
        connect(button, &QToolButton::clicked, mapper, qOverload<>(&QSignalMapper::map));
        mapper->setMapping(button, d);
    }
    connect(mapper, &QSignalMapper::mappedInt, this, &CCalendoTimeSetWidget::onPeriodSetSignalMapper);
    outer->addWidget(area, 2, 0);

    auto* bottom = new QGridLayout;
    bottom->setObjectName(QStringLiteral("gridLayout_2"));
    auto* copyLabel = new QLabel(tr("Copy"), this);
    copyLabel->setObjectName(QStringLiteral("labelCopyChannel"));
    m_copyCombo = new CCheckCombox(this);
    m_copyCombo->setObjectName(QStringLiteral("comboBoxCopyChannel"));
    m_copyCombo->setFixedSize(200, 30);
    m_default = new QToolButton(this);
    m_default->setObjectName(QStringLiteral("toolButtonDefault"));
    m_default->setText(tr("Default"));
    m_default->setMinimumSize(80, 25);
    m_save = new QToolButton(this);
    m_save->setObjectName(QStringLiteral("toolButtonSave"));
    m_save->setText(tr("Save"));
    m_save->setMinimumSize(80, 25);
    bottom->addWidget(copyLabel, 0, 0);
    bottom->addWidget(m_copyCombo, 0, 1);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    bottom->addWidget(m_default, 0, 3);
    bottom->addWidget(m_save, 0, 4);
    outer->addLayout(bottom, 3, 0);

    connect(m_channelCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CCalendoTimeSetWidget::onRecordChannelChanged);
    connect(m_default, &QToolButton::clicked, this, &CCalendoTimeSetWidget::onBtnDefault);
    connect(m_save, &QToolButton::clicked, this, &CCalendoTimeSetWidget::onBtnSave);
    // Has to follow the creation of both buttons, which it dereferences. They start disabled
    // because no channel is loaded yet.
    updateButtons();
}

CCalendoTimeSetWidget::~CCalendoTimeSetWidget()
{
    std::memset(m_planChannels, 0, sizeof(Kessa_CalendoDeviceInfo) * kMaxChannels);
    delete[] m_planChannels;
}

void CCalendoTimeSetWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    std::memset(m_planChannels, 0, sizeof(Kessa_CalendoDeviceInfo) * kMaxChannels);
    // The bound keeps a negative result from becoming a count and a large one from running past
    // the table: -1 gives 0.
    m_planChannelCount = qBound(0, CGlobalLogic::Instance()->getAllCalendoDevices(m_planChannels, 0), kMaxChannels);
    fillRecordChannels(m_planChannels, m_planChannelCount);
}

// Refills the combo and selects its first entry. An empty combo selects the first item added to it
// by itself and signals that, so m_channelsLoaded stays false meanwhile and the slot loads
// nothing. Going back to -1 afterwards makes the change to 0 a real one that emits the signal;
// without it the first channel would never load. The copy list is built from m_planChannels, not
// from the table passed here.
void CCalendoTimeSetWidget::fillRecordChannels(const Kessa_CalendoDeviceInfo* table, int count)
{
    m_channelsLoaded = false;
    m_channelCombo->clear();
    m_channelCombo->setCurrentIndex(-1);
    for (int i = 0; i < count; ++i)
        m_channelCombo->addItem(channelText(table[i]),
                                QStringLiteral("%1:%2").arg(table[i].DeviceID).arg(table[i].RecordChannel));
    m_channelsLoaded = true;
    m_currentIndex = -1;
    m_channelCombo->setCurrentIndex(-1);
    if (count > 0)
        m_channelCombo->setCurrentIndex(0);
    else
        onRecordChannelChanged(-1);
}

void CCalendoTimeSetWidget::showPlan()
{
    // Each row receives the whole week and picks out its own day when painting.
    for (CCalendoTimWeekDayWidget* row : m_rows)
        row->setCalendoTime(m_editTime);
}

void CCalendoTimeSetWidget::updateButtons()
{
    // With no channel loaded there is nothing to store a plan for.
    const bool loaded = m_currentIndex >= 0;
    m_save->setEnabled(loaded);
    m_default->setEnabled(loaded);
}

void CCalendoTimeSetWidget::onRecordChannelChanged(int index)
{
    // Reached for an empty selection and for signals during a refill. It clears m_editTime but
    // leaves m_savedTime as it was.
    if (index < 0 || !m_channelsLoaded) {
        m_currentIndex = -1;
        m_copyCombo->clear();
        std::memset(&m_editTime, 0, sizeof m_editTime);
        showPlan();
        updateButtons();
        return;
    }
    if (index == m_currentIndex)
        return;
    // The question must come before anything is loaded, because onBtnSave writes m_editTime and
    // the ticked targets, which still belong to the previous channel. The test for -1 is needed as
    // well: after a clear, m_editTime is zero while m_savedTime may hold an older plan, and the
    // comparison alone would report a change nobody made. Answer 0 is the first button, Yes.
    if (m_currentIndex != -1 && isTimeChanged()) {
        if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                  tr("Time config has changed!") + tr("Whether to save?"), tr("Yes"), tr("No")) == 0)
            onBtnSave();
    }
    const QStringList key = m_channelCombo->itemData(index).toString().split(QLatin1Char(':'));
    const int deviceId = key.value(0).toInt();
    const int channel = key.value(1).toInt();
    // A result of 0 is taken as no plan for this channel; it then starts with all periods zero,
    // which the rows paint as empty.
    if (CGlobalLogic::Instance()->getCalendoTimeByIDandChannel(&m_savedTime, deviceId, channel) == 0) {
        std::memset(&m_savedTime, 0, sizeof m_savedTime);
        m_savedTime.DeviceID = deviceId;
        m_savedTime.Channel = channel;
    }
    // The key names the channel even where days were kept from before.
    m_savedTime.DeviceID = deviceId;
    m_savedTime.Channel = channel;
    // Both plans are equal from here on, so isTimeChanged reports false until something is edited.
    std::memcpy(&m_editTime, &m_savedTime, sizeof m_editTime);
    m_currentIndex = index;
    showPlan();

    m_copyCombo->clear();
    if (m_planChannelCount > 0)
        m_copyCombo->addCheckItem(tr("All"), false, -100, -100);
    for (int i = 0; i < m_planChannelCount; ++i) {
        // The selected channel is not offered as its own target.
        if (m_planChannels[i].DeviceID == deviceId && m_planChannels[i].RecordChannel == channel)
            continue;
        m_copyCombo->addCheckItem(channelText(m_planChannels[i]), false, m_planChannels[i].DeviceID,
                                  m_planChannels[i].RecordChannel);
    }
    updateButtons();
}

// Compares the ids and the three fields of each period one by one, so a difference in any other
// byte of the structures does not count as a change.
bool CCalendoTimeSetWidget::isTimeChanged() const
{
    if (m_editTime.DeviceID != m_savedTime.DeviceID || m_editTime.Channel != m_savedTime.Channel)
        return true;
    for (int d = 0; d < KESSA_CALENDO_DAYS; ++d)
        for (int i = 0; i < KESSA_CALENDO_PERIODS; ++i) {
            const Kessa_CalendoPeriod& a = m_editTime.days[d].periods[i];
            const Kessa_CalendoPeriod& b = m_savedTime.days[d].periods[i];
            if (a.RecordType != b.RecordType || a.StartTime != b.StartTime || a.EndTime != b.EndTime)
                return true;
        }
    return false;
}

void CCalendoTimeSetWidget::onPeriodSetSignalMapper(int weekDay)
{
    // The editor starts from the current edits and runs modally, which is why the hook has to come
    // first. Only an accepted editor hands its plan back; otherwise m_editTime keeps its content.
    // Nothing is stored until a save.
    CCalendoPeriodWidget editor(m_editTime, weekDay, nullptr);
    if (s_editorHook)
        s_editorHook(&editor);
    if (editor.exec() == QDialog::Accepted) {
        editor.getCalendoTime(&m_editTime);
        showPlan();
    }
}

// Reads each item's data as "device:channel:ticked". For example, "3:1:1" stores the plan for
// device 3, channel 1, while "3:2:0" is passed over. A failed write does not stop the loop, so the
// remaining targets still get the plan, but the result turns false. With nothing ticked it is
// true.
bool CCalendoTimeSetWidget::writeTargets()
{
    bool allStored = true;
    for (int i = 0; i < m_copyCombo->count(); ++i) {
        const QStringList parts = m_copyCombo->itemData(i).toString().split(QLatin1Char(':'));
        if (parts.size() < 3)
            continue;
        if (parts[0] == QLatin1String("-100") && parts[1] == QLatin1String("-100"))
            continue;
        if (parts[2].toInt() == 0)
            continue;
        // The ids are changed in a copy, since m_editTime must go on naming the loaded channel.
        Kessa_CalendoTimeInfo copy;
        std::memcpy(&copy, &m_editTime, sizeof copy);
        copy.DeviceID = parts[0].toInt();
        copy.Channel = parts[1].toInt();
        if (CGlobalLogic::Instance()->addCalendoTime(&copy) != 1)
            allStored = false;
    }
    return allStored;
}

void CCalendoTimeSetWidget::onBtnSave()
{
    if (m_currentIndex < 0)
        return;
    const int stored = CGlobalLogic::Instance()->addCalendoTime(&m_editTime);
    // When this returns true the save ends here, before any copy target is written.
    if (FancyMessageBox::showIfNoPower(stored))
        return;
    const bool first = stored == 1;
    const bool targets = writeTargets();
    // Another failure of the channel's own write does not keep the targets from being tried, but
    // m_savedTime follows only if every write returned 1. Otherwise edits still count as unsaved,
    // and a change of channel asks again.
    if (!first || !targets)
        return;
    std::memcpy(&m_savedTime, &m_editTime, sizeof m_savedTime);
    FancyMessageBox::showMessage(tr("Save Success"));
}

// Sets the whole week to its default and stores it at once, without waiting for Save. Targets are
// written only after the channel's own write returned 1. From then on the plan counts as saved
// even if a target fails; just the success message is left out.
void CCalendoTimeSetWidget::onBtnDefault()
{
    if (m_currentIndex < 0)
        return;
    for (int d = 0; d < KESSA_CALENDO_DAYS; ++d)
        for (int i = 0; i < KESSA_CALENDO_PERIODS; ++i) {
            Kessa_CalendoPeriod& p = m_editTime.days[d].periods[i];
            // The first period records from 0 to 86399, that is 00:00:00 to 23:59:59. The others
            // get the same times but type 0, so no band shows them.
            p.RecordType = i == 0 ? CALENDO_RECORD_NORMAL : 0;
            p.StartTime = 0;
            p.EndTime = 86399;
        }
    if (CGlobalLogic::Instance()->addCalendoTime(&m_editTime) != 1)
        return;
    const bool targets = writeTargets();
    std::memcpy(&m_savedTime, &m_editTime, sizeof m_savedTime);
    if (targets)
        FancyMessageBox::showMessage(tr("Default Success"));
    showPlan();
}
