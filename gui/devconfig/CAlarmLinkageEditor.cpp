/*
 * Moves one linkage record between memory and the rows of a page, whose widgets it finds by object
 * name; a widget the page lacks is a null pointer and is skipped. The caller binds a record, sets
 * which rows are shown and calls load, or calls loadDetection for the last two steps. While the
 * operator edits, channel ticks and PTZ links live in the item data of the selectors, and the save
 * methods copy them into the record. The schedule is the exception: it goes into the record as
 * soon as the period dialog signals it.
 */
#include "CAlarmLinkageEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cstring>

#include "CAlarmPeriod.h"
#include "CConfigPageBase.h"
#include "DeviceConfigTarget.h"
#include "FancyMessageBox.h"

// Stricter than QIntValidator, which lets an oversized number of the same length stand as
// Intermediate. With a top of 255, "25" is acceptable and "256" is refused at the last keystroke.
// Empty input is Intermediate so that the field can be cleared before retyping.
QValidator::State CStrictIntValidator::validate(QString& input, int&) const
{
    if (input.isEmpty())
        return Intermediate;
    bool ok = false;
    const int v = input.toInt(&ok);
    // toInt also takes a sign or surrounding blanks, as in "+5"; this loop turns them away.
    for (QChar c : input)
        if (!c.isDigit())
            return Invalid;
    if (!ok || v > m_top)
        return Invalid;
    return Acceptable;
}

namespace {

// Returns null if neither name is found. The second name serves forms that spell the same label
// differently, such as labelSecondRecord and labelSecondsRecord.
template <class T>
T* child(QWidget* page, const char* name, const char* other = nullptr)
{
    T* w = page->findChild<T*>(QLatin1String(name));
    if (!w && other)
        w = page->findChild<T*>(QLatin1String(other));
    return w;
}

}   // namespace

// The page's widgets must already exist and carry their form names. The page is the parent and so
// deletes the editor. Its class name becomes the translation context, so the texts here are looked
// up among the page's own strings.
CAlarmLinkageEditor::CAlarmLinkageEditor(QWidget* page, CAlarmPeriod* period)
    : QObject(page)
    , m_page(page)
    , m_period(period)
    , m_context(page->metaObject()->className())
{
    // A row counts as shown until setRowShown says otherwise, so its delay is checked on a page
    // that never hides it.
    std::fill(std::begin(m_shown), std::end(m_shown), true);
    m_recordList = child<QComboBox>(page, "comboBoxRecordChannel");
    m_tourList = child<QComboBox>(page, "comboBoxTourChannel");
    m_snapshotList = child<QComboBox>(page, "comboBoxSnapshotChannel");
    m_alarmOutList = child<QComboBox>(page, "comboBoxAlarmOutChannel");
    m_recordBox = child<QCheckBox>(page, "checkBoxEnableRecord");
    m_tourBox = child<QCheckBox>(page, "checkBoxEnableTour");
    m_snapshotBox = child<QCheckBox>(page, "checkBoxEnableSnapshot");
    m_alarmOutBox = child<QCheckBox>(page, "checkBoxEnableAlarmOut");
    m_recordDelay = child<QLineEdit>(page, "lineEditRecordDelay");
    m_alarmOutDelay = child<QLineEdit>(page, "lineEditAlarmOutDelay");
    m_ptzList = child<QComboBox>(page, "comboBoxPTZActivitionChannel");
    m_ptzAction = child<QComboBox>(page, "comboBoxPTZActionOpr");
    m_ptzNumber = child<QLineEdit>(page, "lineEditPTZActivitionParam");

    // Null widgets are left out here, so setRowShown can walk a row without checking.
    auto row = [&](Row r, std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            if (w)
                m_rows[r] << w;
    };
    row(AlarmOutRow, {m_alarmOutList, m_alarmOutBox, m_alarmOutDelay, child<QLabel>(page, "labelAlarmOut"),
                      child<QLabel>(page, "labelDelayAlarmOut"),
                      child<QLabel>(page, "labelSecondAlarmOut", "labelSecondsAlarmOut")});
    row(RecordRow, {m_recordList, m_recordBox, m_recordDelay, child<QLabel>(page, "labelRecord"),
                    child<QLabel>(page, "labelDelayRecord"),
                    child<QLabel>(page, "labelSecondRecord", "labelSecondsRecord")});
    row(SnapshotRow, {m_snapshotList, m_snapshotBox, child<QLabel>(page, "labelSnapshot")});
    row(TourRow, {m_tourList, m_tourBox, child<QLabel>(page, "labelTour")});
    row(PtzRow, {m_ptzList, m_ptzAction, m_ptzNumber, child<QLabel>(page, "labelPTZLink")});
    // Each entry ties a selector to its byte in the record by a member pointer, which lets load
    // and saveSwitches handle the six alike.
    const struct {
        Row row;
        const char* combo;
        const char* label;
        uint8_t ALARM_LINKAGE_INFO::*field;
    } switches[6] = {
        {ShowMessageRow, "comboBoxShowMessage", "labelShowMessage", &ALARM_LINKAGE_INFO::showMessage},
        {SendEmailRow, "comboBoxSendEmail", "labelSendEmail", &ALARM_LINKAGE_INFO::sendEmail},
        {WriteLogRow, "comboBoxWriteLog", "labelWriteLog", &ALARM_LINKAGE_INFO::writeLog},
        {BuzzerRow, "comboBoxBuzzer", "labelBuzzer", &ALARM_LINKAGE_INFO::buzzer},
        {FtpRow, "comboBoxFTP", "labelFTP", &ALARM_LINKAGE_INFO::ftpUpload},
        {PhoneReportRow, "comboBoxPhoneReport", "labelPMS", &ALARM_LINKAGE_INFO::phoneReport},
    };
    for (int i = 0; i < 6; ++i) {
        Switch& s = m_switches[i];
        s.combo = child<QComboBox>(page, switches[i].combo);
        s.label = child<QLabel>(page, switches[i].label);
        s.field = switches[i].field;
        row(switches[i].row, {s.combo, s.label});
        // Filled only if the form gave no items, to avoid doubles. The order matters, as the index
        // is the byte's value: 0 is off, 1 is on.
        if (s.combo && s.combo->count() == 0)
            s.combo->addItems(QStringList{text("OFF"), text("ON")});
    }

    // These validators are only a first filter: with a top of 300, QIntValidator leaves 999 in the
    // field as Intermediate. The real limits, with 10 as the lowest, are enforced by saveDelay.
    if (m_recordDelay)
        m_recordDelay->setValidator(new QIntValidator(0, 300, this));
    if (m_alarmOutDelay)
        m_alarmOutDelay->setValidator(new QIntValidator(0, 3000, this));
    if (m_ptzNumber)
        m_ptzNumber->setValidator(new CStrictIntValidator(255, this));

    using E = CAlarmLinkageEditor;
    // The two connections form a loop: choosing a channel sets the tick box, and the tick box
    // writes to the chosen channel. listSelected breaks it by blocking the box's signals.
    auto connectList = [this](QComboBox* list, QCheckBox* box, void (E::*selected)(int), void (E::*toggled)(int)) {
        if (list)
            connect(list, &QComboBox::currentIndexChanged, this, selected);
        if (box)
            connect(box, &QCheckBox::stateChanged, this, toggled);
    };
    connectList(m_recordList, m_recordBox, &E::onRecordChannelSelected, &E::onRecordEnableStatusChanged);
    connectList(m_alarmOutList, m_alarmOutBox, &E::onAlarmOutChannelSelected, &E::onAlarmOutEnableStatusChanged);
    connectList(m_snapshotList, m_snapshotBox, &E::onSnapshotChannelSelected, &E::onSnapshotEnableStatusChanged);
    connectList(m_tourList, m_tourBox, &E::onTourChannelSelected, &E::onTourEnableStatusChanged);
    if (m_ptzList)
        connect(m_ptzList, &QComboBox::currentIndexChanged, this, &E::onPTZActivitionChannelSelected);
    if (m_ptzAction)
        connect(m_ptzAction, &QComboBox::currentIndexChanged, this, &E::onPTZActiveOprSelected);
    // textEdited fires for typing only, so the setText calls in the PTZ slots do not come back
    // here as edits.
    if (m_ptzNumber)
        connect(m_ptzNumber, &QLineEdit::textEdited, this, &E::onPTZActivitionParamEdit);
    if (m_period)
        connect(m_period, &CAlarmPeriod::getAlarmPeriod, this, &E::onGetAlarmPeriod);
}

QString CAlarmLinkageEditor::text(const char* source) const
{
    return QCoreApplication::translate(m_context.constData(), source);
}

// Keeps the loops that fill the lists inside the mask arrays, whatever count the device reports; a
// negative count gives an empty list.
int CAlarmLinkageEditor::channelCapacity(int count)
{
    return std::clamp(count, 0, KESSA_ALARM_MASK_SIZE);
}

int CAlarmLinkageEditor::ptzCapacity(int count)
{
    return std::clamp(count, 0, KESSA_ALARM_PTZ_LINKS);
}

// Records the flag as well as hiding the widgets, because saveDelay and the PTZ slots consult it
// later.
void CAlarmLinkageEditor::setRowShown(Row row, bool shown)
{
    m_shown[row] = shown;
    for (QWidget* w : m_rows[row])
        w->setVisible(shown);
    // Showing the whole row would also reveal the number, which has no meaning without an action.
    // It is hidden again for None (0) and for no selection (-1).
    if (row == PtzRow && shown && m_ptzNumber && m_ptzAction)
        m_ptzNumber->setVisible(m_ptzAction->currentIndex() > 0);
}

// Takes a zero-based index: index 2 with the flag set reads "Channel3 Enable" in the source
// language.
QString CAlarmLinkageEditor::channelText(int index, bool enabled) const
{
    QString shown = QStringLiteral("%1%2").arg(text("Channel")).arg(index + 1);
    if (enabled)
        shown += QLatin1Char(' ') + text("Enable");
    return shown;
}

// The mask must hold at least count bytes; load sees to that with channelCapacity. Any non-zero
// byte counts as on.
void CAlarmLinkageEditor::fillList(QComboBox* list, QCheckBox* box, const uint8_t* mask, int count)
{
    if (!list)
        return;
    {
        QSignalBlocker block(list);
        list->clear();
        for (int i = 0; i < count; ++i)
            list->addItem(channelText(i, mask[i] != 0), QVariant(mask[i] != 0));
        list->setCurrentIndex(count > 0 ? 0 : -1);
    }
    // The list's signals were blocked, so the tick box is brought in line by hand; for an empty
    // list the index is -1 and the box is cleared.
    listSelected(list, box, list->currentIndex());
}

// Shows the stored flag of a channel. The box's signals are blocked so that showing a state is not
// taken for the operator toggling it.
void CAlarmLinkageEditor::listSelected(QComboBox* list, QCheckBox* box, int index)
{
    if (!box)
        return;
    QSignalBlocker block(box);
    box->setChecked(list && index >= 0 && list->itemData(index).toBool());
}

// Stores the tick in the current item, where it survives a move to another channel. The record
// changes only when the mask is saved.
void CAlarmLinkageEditor::listToggled(QComboBox* list, int state)
{
    if (!list)
        return;
    const int i = list->currentIndex();
    if (i < 0)
        return;
    const bool on = state == Qt::Checked;
    list->setItemText(i, channelText(i, on));
    list->setItemData(i, QVariant(on));
}

// Values outside 0 to 3 are shown as None; the name is for display and does not alter the stored
// action.
QString CAlarmLinkageEditor::actionName(int action) const
{
    static const char* const names[4] = {"None", "Preset", "Cruise", "Pattern"};
    return text(action >= 0 && action < 4 ? names[action] : names[0]);
}

// Index 0 with action 1 and number 7 gives "Channel1-Preset-7"; with action 0 the number is
// dropped and the text is "Channel1-None".
QString CAlarmLinkageEditor::ptzText(int index, int action, const QString& number) const
{
    if (action != 0)
        return QStringLiteral("%1%2-%3-%4").arg(text("Channel")).arg(index + 1).arg(actionName(action), number);
    return QStringLiteral("%1%2-%3").arg(text("Channel")).arg(index + 1).arg(actionName(action));
}

// Fills the rows from the bound record and returns at once if there is none. Alarm outputs have a
// count of their own, while the other three lists share the channel count.
void CAlarmLinkageEditor::load(int channels, int alarmOuts)
{
    if (!m_record)
        return;
    const int n = channelCapacity(channels);
    fillList(m_recordList, m_recordBox, m_record->recordMask, n);
    fillList(m_tourList, m_tourBox, m_record->tourMask, n);
    fillList(m_snapshotList, m_snapshotBox, m_record->snapshotMask, n);
    fillList(m_alarmOutList, m_alarmOutBox, m_record->alarmOutMask, channelCapacity(alarmOuts));
    if (m_alarmOutDelay)
        m_alarmOutDelay->setText(QString::number(m_record->alarmOutDelay));
    if (m_recordDelay)
        m_recordDelay->setText(QString::number(m_record->recordDelay));

    if (m_ptzAction) {
        QSignalBlocker block(m_ptzAction);
        m_ptzAction->clear();
        m_ptzAction->addItems(QStringList{text("None"), text("Preset"), text("Cruise"), text("Pattern")});
        // Starts with no selection so that choosing the first channel's action below is a real
        // change and fires the signal that updates the number field.
        m_ptzAction->setCurrentIndex(-1);
    }
    if (m_ptzNumber)
        m_ptzNumber->hide();
    if (m_ptzList) {
        {
            QSignalBlocker block(m_ptzList);
            m_ptzList->clear();
            for (int i = 0; i < ptzCapacity(channels); ++i) {
                const ALARM_PTZ_LINK& link = m_record->ptzLink[i];
                // One integer carries both halves of a link, the action in the upper 16 bits and
                // the number in the lower 16. Action 1 with number 7 becomes 65536 + 7 = 65543.
                m_ptzList->addItem(ptzText(i, link.action, QString::number(link.number)),
                                   QVariant(int(uint32_t(link.action) << 16 | (uint32_t(link.number) & 0xFFFFu))));
            }
            m_ptzList->setCurrentIndex(m_ptzList->count() > 0 ? 0 : -1);
        }
        // Needed because the blocked list sent no signal for its first channel; this fills the
        // action and number fields.
        onPTZActivitionChannelSelected(m_ptzList->currentIndex());
    }

    for (const Switch& s : m_switches) {
        if (!s.combo)
            continue;
        const uint8_t v = m_record->*s.field;
        // A byte the selector cannot show leaves it empty and goes back as received.
        s.combo->setCurrentIndex(v <= 1 ? int(v) : -1);
    }
    if (m_period)
        m_period->setTimePreiod(&m_record->schedule);
}

// Expects the record to be bound already. The rows are set before load, since the PTZ number is
// shown only while its row is.
void CAlarmLinkageEditor::loadDetection(const DETECT_ALARM_HEADER& head)
{
    // A negative count counts none.
    const int channels = std::max(0, head.channelCount1) + std::max(0, head.channelCount2);
    setRowShown(AlarmOutRow, head.alarmOutCount > 0);
    setRowShown(RecordRow, head.hasRecord != 0);
    setRowShown(SnapshotRow, head.hasSnapshot != 0);
    // A tour is offered only if there is more than one channel.
    setRowShown(TourRow, channels > 1);
    setRowShown(PtzRow, head.hasPtzLink != 0);
    setRowShown(WriteLogRow, head.hasWriteLog != 0);
    setRowShown(PhoneReportRow, head.hasPhoneReport != 0);
    setRowShown(FtpRow, head.hasFtp != 0);
    setRowShown(ShowMessageRow, DeviceConfigTarget::deviceType != 2);
    load(channels, head.alarmOutCount);
}

// Works on direct children and leaves separate windows, the loading overlay and keep as they are.
// For a page that is not a CLoadingWidget there is no overlay to spare, and keep may be null.
void CAlarmLinkageEditor::setPageEnabled(bool enabled, const QWidget* keep)
{
    auto* loading = qobject_cast<CLoadingWidget*>(m_page);
    const QWidget* overlay = loading ? loading->overlay() : nullptr;
    for (QObject* o : m_page->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w != overlay && w != keep)
            w->setEnabled(enabled);
    }
}

void CAlarmLinkageEditor::onRecordChannelSelected(int index) { listSelected(m_recordList, m_recordBox, index); }
void CAlarmLinkageEditor::onAlarmOutChannelSelected(int index)
{
    listSelected(m_alarmOutList, m_alarmOutBox, index);
}
void CAlarmLinkageEditor::onSnapshotChannelSelected(int index)
{
    listSelected(m_snapshotList, m_snapshotBox, index);
}
void CAlarmLinkageEditor::onTourChannelSelected(int index) { listSelected(m_tourList, m_tourBox, index); }
void CAlarmLinkageEditor::onRecordEnableStatusChanged(int state) { listToggled(m_recordList, state); }
void CAlarmLinkageEditor::onAlarmOutEnableStatusChanged(int state) { listToggled(m_alarmOutList, state); }
void CAlarmLinkageEditor::onSnapshotEnableStatusChanged(int state) { listToggled(m_snapshotList, state); }
void CAlarmLinkageEditor::onTourEnableStatusChanged(int state) { listToggled(m_tourList, state); }

void CAlarmLinkageEditor::onPTZActivitionChannelSelected(int index)
{
    if (index < 0 || !m_ptzList)
        return;
    const uint32_t data = uint32_t(m_ptzList->itemData(index).toInt());
    if (m_ptzNumber)
        m_ptzNumber->setText(QString::number(data & 0xFFFFu));
    if (!m_ptzAction)
        return;
    const int action = int(data >> 16);
    // An action the list does not know (5) shows none and stays in the item.
    if (action >= 0 && action < m_ptzAction->count()) {
        // Setting an index that is already current emits nothing, so the slot is called directly
        // in that case; otherwise the number field would keep the visibility it had for the
        // previous channel.
        if (m_ptzAction->currentIndex() != action)
            m_ptzAction->setCurrentIndex(action);
        else
            onPTZActiveOprSelected(action);
    } else {
        // The item data is not touched here: action 5 with number 7 stays 327687 in the list, and
        // savePtz writes 5 and 7 back.
        QSignalBlocker block(m_ptzAction);
        m_ptzAction->setCurrentIndex(-1);
        if (m_ptzNumber)
            m_ptzNumber->hide();
    }
}

// Replaces the action of the current channel and keeps its number. Going from Preset 7 to Cruise
// turns 65543 into 2 * 65536 + 7 = 131079. None keeps the number in the lower half as well, so it
// returns if an action is chosen again.
void CAlarmLinkageEditor::onPTZActiveOprSelected(int action)
{
    if (action < 0 || !m_ptzList || m_ptzList->count() == 0 || m_ptzList->currentIndex() < 0)
        return;
    const int i = m_ptzList->currentIndex();
    const uint32_t number = uint32_t(m_ptzList->itemData(i).toInt()) & 0xFFFFu;
    if (m_ptzNumber) {
        m_ptzNumber->setVisible(action != 0 && m_shown[PtzRow]);
        m_ptzNumber->setText(QString::number(number));
    }
    m_ptzList->setItemData(i, QVariant(int(uint32_t(action) << 16 | number)));
    m_ptzList->setItemText(i, ptzText(i, action, QString::number(number)));
}

// Rewrites the current item on each keystroke. A cleared field is stored as number 0, while the
// text shows what was typed and so ends in the bare dash.
void CAlarmLinkageEditor::onPTZActivitionParamEdit(const QString& typed)
{
    if (!m_ptzList || !m_ptzAction || m_ptzList->currentIndex() < 0 || m_ptzAction->currentIndex() < 0)
        return;
    const int i = m_ptzList->currentIndex();
    const int action = m_ptzAction->currentIndex();
    m_ptzList->setItemText(i, QStringLiteral("%1%2-%3-%4").arg(text("Channel")).arg(i + 1).arg(actionName(action), typed));
    m_ptzList->setItemData(i, QVariant(int(uint32_t(action) << 16 | (uint32_t(typed.toInt()) & 0xFFFFu))));
}

void CAlarmLinkageEditor::onBtnPeriodSetting()
{
    if (!m_period || !m_record)
        return;
    // Hands over the schedule once more before opening, so the dialog starts from what the record
    // holds now.
    m_period->setTimePreiod(&m_record->schedule);
    m_period->exec();
}

// Copies as many bytes as the record's schedule has, so alarmPeriod must point to at least that
// much. The change does not wait for save.
void CAlarmLinkageEditor::onGetAlarmPeriod()
{
    if (m_period && m_record)
        std::memcpy(&m_record->schedule, m_period->alarmPeriod(), sizeof m_record->schedule);
}

// The list is written into the mask, and the result of that call sets the enable flag, so the flag
// has no control of its own. The record, snapshot and tour savers work the same way.
void CAlarmLinkageEditor::saveAlarmOutMask()
{
    if (m_record)
        m_record->alarmOutEnable = CConfigPageBase::comboToChannelMask(reinterpret_cast<char*>(m_record->alarmOutMask),
                                                                       m_alarmOutList) ? 1 : 0;
}

void CAlarmLinkageEditor::saveRecordMask()
{
    if (m_record)
        m_record->recordEnable =
            CConfigPageBase::comboToChannelMask(reinterpret_cast<char*>(m_record->recordMask), m_recordList) ? 1 : 0;
}

void CAlarmLinkageEditor::saveSnapshotMask()
{
    if (m_record)
        m_record->snapshotEnable =
            CConfigPageBase::comboToChannelMask(reinterpret_cast<char*>(m_record->snapshotMask), m_snapshotList) ? 1
                                                                                                                 : 0;
}

void CAlarmLinkageEditor::saveTourMask()
{
    if (m_record)
        m_record->tourEnable =
            CConfigPageBase::comboToChannelMask(reinterpret_cast<char*>(m_record->tourMask), m_tourList) ? 1 : 0;
}

bool CAlarmLinkageEditor::saveDelay(Row row, QLineEdit* edit, int32_t* field, int low, int high, const char* below,
                                    const char* above)
{
    // A row the operator cannot see is neither checked nor written.
    if (!edit || !m_shown[row])
        return true;
    // Text that is not a number, including an empty field, becomes 0 and fails the lower limit.
    // Both limits are inclusive: for the record delay 10 and 300 pass, 9 and 301 do not. The field
    // is written before the check, so a caller must not send the record after false.
    const int value = edit->text().toInt();
    *field = value;
    if (value < low) {
        FancyMessageBox::showMessage(text(below));
        return false;
    }
    if (value > high) {
        FancyMessageBox::showMessage(text(above));
        return false;
    }
    return true;
}

// Without a record the result is true, as there is nothing to refuse; the short circuit also keeps
// the field's address from being formed through a null pointer.
bool CAlarmLinkageEditor::saveAlarmOutDelay()
{
    return !m_record || saveDelay(AlarmOutRow, m_alarmOutDelay, &m_record->alarmOutDelay, 10, 3000,
                                  "The time of alarmout delay must be more than the 10!",
                                  "The time of alarmout delay must be less than the 3000!");
}

bool CAlarmLinkageEditor::saveRecordDelay()
{
    return !m_record || saveDelay(RecordRow, m_recordDelay, &m_record->recordDelay, 10, 300,
                                  "The time of record delay must be more than the 10!",
                                  "The time of record delay must be less than the 300!");
}

// Undoes the packing of load: 65543 becomes action 1 and number 7. Links beyond the end of the
// list keep what they held, and the enable flag is set to 1 whatever the links contain.
void CAlarmLinkageEditor::savePtz()
{
    if (!m_record)
        return;
    if (m_ptzList)
        for (int i = 0; i < m_ptzList->count() && i < KESSA_ALARM_PTZ_LINKS; ++i) {
            const int data = m_ptzList->itemData(i).toInt();
            m_record->ptzLink[i].action = data >> 16;
            m_record->ptzLink[i].number = data & 0xFFFF;
        }
    m_record->ptzEnable = 1;
}

void CAlarmLinkageEditor::saveSwitches()
{
    if (!m_record)
        return;
    // A selector left empty is skipped, which is what preserves a byte that load could not show.
    for (const Switch& s : m_switches)
        if (s.combo && s.combo->currentIndex() >= 0)
            m_record->*s.field = s.combo->currentIndex() != 0 ? 1 : 0;
}

// Stops at the first refused delay. By then the earlier steps are in the record, while the
// snapshot and tour masks, the PTZ links and the switches are not.
bool CAlarmLinkageEditor::save()
{
    saveAlarmOutMask();
    if (!saveAlarmOutDelay())
        return false;
    saveRecordMask();
    if (!saveRecordDelay())
        return false;
    saveSnapshotMask();
    saveTourMask();
    savePtz();
    saveSwitches();
    return true;
}
