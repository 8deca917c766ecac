/*
 * Queries the log of a chosen device through CGlobalLogic and shows the entries it signals back. A
 * search or page request empties the table and disables paging; each deviceLogInfoSearch then adds
 * a row, translated from numeric types by translateLogEntry, and emitLoginfoDeviceBtnState says
 * which paging buttons may be used. The filters of the last search are remembered, so changing one
 * switches paging off and restoring it switches paging on again. Refills of the device box are
 * bracketed by onUpdateDevicesInfo, which keeps the chosen device selected.
 */
#include "CLogInfoDevice.h"

#include "CGlobalLogic.h"
#include "FancyMessageBox.h"
#include "LocalText.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace {

// Remark forms of a table row.
enum Form { Bracket, SubType, RecordForm, None };

// One sub-type: its text and the way translateLogEntry builds the remark from it. The sub-type
// number is the position in the table, so an entry may be added at the end but not inserted or
// removed in between.
struct SubRow {
    const char* text;
    Form form;
};

// Main type numbers start at 1, so type 4 is entry 3, "AlarmEvent". The type box puts "All" in
// front of the same list, which makes its index equal to the main type number.
const char* const kMainTypes[] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "SystemManager"),  QT_TRANSLATE_NOOP("CLogInfoDevice", "ConfigOperation"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "StorageManager"), QT_TRANSLATE_NOOP("CLogInfoDevice", "AlarmEvent"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "RecordOperation"), QT_TRANSLATE_NOOP("CLogInfoDevice", "UserManager"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "FileAccess"),
};

// Sub-types 0 to 11 of main type 1. translateLogEntry treats the details of 1 (Time Changed) and 4
// (NTP) specially by number, so those two must keep their places.
const SubRow kSystem[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Shut Down"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Time Changed"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Time"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Recover Time"), SubType},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "NTP"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Clear Log"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Reboot"), None},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Upgrade"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Update"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Set Time"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Nat Server"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Save System State"), Bracket},
};

// Sub-types 0 to 4 of main type 3; only 2, "Disk Over", leaves out the detail text.
const SubRow kStorage[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Set Driver"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "ClearDriver"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Over"), SubType},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Changed"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Error"), Bracket},
};

// Sub-types 0 to 3 of main type 5. None of them shows the detail: sub-type 0 reads "[Record]Manual
// Record".
const SubRow kRecord[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Manual Record"), RecordForm},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Timing Record"), RecordForm},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Close Record"), RecordForm},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Unknow"), RecordForm},
};

// Sub-types 0 to 9 of main type 6; "Logout" is the one that shows no detail.
const SubRow kUser[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Login"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Logout"), SubType},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Restore"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Add User"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify User"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Delete User"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Password"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Add Group"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Delete Group"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Group"), Bracket},
};

// Sub-types 0 to 2 of main type 7, each with its detail behind the bracket.
const SubRow kFile[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "File Access Error"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "File Search"), Bracket},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "File Access"), Bracket},
};

// Twelve alarm kinds. translateLogEntry splits the sub-type by the number 12 and adds the word
// "Channel" to kinds 0 to 5, so the length and the order of this list are both tied to that code.
const char* const kAlarmKinds[] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Local Alarm"),    QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Net"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Manual"),   QT_TRANSLATE_NOOP("CLogInfoDevice", "Motion Detect"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Loss Detect"),    QT_TRANSLATE_NOOP("CLogInfoDevice", "Camera Masking"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Split"),    QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Failure"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Low Space"), QT_TRANSLATE_NOOP("CLogInfoDevice", "Net Abort"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Not Exist"), QT_TRANSLATE_NOOP("CLogInfoDevice", "IP Conflict"),
};

// Indexed by the sub-type divided by 12; a quotient of 3 or more has no text here.
const char* const kEventKinds[] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Start"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Stop"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Latch"),
};

// A configuration name as the device reports it in the detail, with the text to show for it. Where
// display is null, the key itself goes through tr.
struct ConfigKey {
    const char* key;
    const char* display;  // null: the key itself
};

// Compared in this order; the first equal key wins.
const ConfigKey kConfigKeys[] = {
    {"NetCommon", nullptr},
    {"NetDNS", nullptr},
    {"MotionDetect", nullptr},
    {"Record", nullptr},
    {"GUISet", QT_TRANSLATE_NOOP("CLogInfoDevice", "GUI")},
    {"Play", QT_TRANSLATE_NOOP("CLogInfoDevice", "Play Back")},
    {"VideoWidget", QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Widget")},
    {"VideoColor", QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Color")},
    {"OSDInfo", QT_TRANSLATE_NOOP("CLogInfoDevice", "OSD Info")},
    {"NetDHCP", nullptr},
    {"General", nullptr},
    {"Location", nullptr},
    {"BlindDetect", QT_TRANSLATE_NOOP("CLogInfoDevice", "Camera Masking")},
    {"LossDetect", QT_TRANSLATE_NOOP("CLogInfoDevice", "Loss Detect")},
    {"AlarmOut", QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Out")},
    {"LocalAlarm", QT_TRANSLATE_NOOP("CLogInfoDevice", "Local Alarm")},
    {"EncodeStaticParam", nullptr},
    {"EncodeStaticParamV2", nullptr},
    {"Encode", nullptr},
    {"NetDDNS", nullptr},
    {"NetEmail", nullptr},
    {"NetNTP", nullptr},
    {"NetPPPoE", nullptr},
    {"Wifi", nullptr},
    {"Nat", nullptr},
    {"RS485", nullptr},
    {"Param", nullptr},
    {"ClearDriver", QT_TRANSLATE_NOOP("CLogInfoDevice", "Clear Driver")},
    {"StorageNotExist", nullptr},
    {"NetIPConflict", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetIP Conflict")},
    {"StorageLowSpace", QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Low Space")},
    {"Snapshot", nullptr},
    {"RemoteDeviceV3", nullptr},
    {"Analyze", nullptr},
    {"StorageFailure", QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Failure")},
    {"Net3G", nullptr},
    {"AlarmServer", nullptr},
    {"DecodeParam", nullptr},
    {"Correspondent", nullptr},
    {"NetAlarm", nullptr},
    {"PTZAlarmProtocol", nullptr},
    {"AccountManual", nullptr},
    {"ExUserMap", nullptr},
    {"Guide", nullptr},
    {"TimeZone", nullptr},
    {"VideoOut", nullptr},
    {"CarPlate", nullptr},
    {"ParameterEx", nullptr},
    {"NetAbort", nullptr},
    {"ParamEx", nullptr},
    {"FtpAutoUpload", nullptr},
    {"TranCommData", nullptr},
};

// Finds the entry of a sub-type, or null when the number lies outside the table. The length comes
// from the array type, so a longer table needs no change here. The pointer refers to a static
// table and stays valid.
template <size_t N>
const SubRow* rowOf(const SubRow (&table)[N], int subType)
{
    return subType >= 0 && size_t(subType) < N ? &table[subType] : nullptr;
}

// Read-only, centred cell for the result table, which takes ownership with the appended row.
QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

// Editor preset to today at the given time; the constructor uses it for the start and the end of
// the day.
QDateTimeEdit* dateTimeEdit(QWidget* parent, const QTime& time)
{
    auto* edit = new QDateTimeEdit(QDateTime(QDate::currentDate(), time), parent);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
}

} // namespace

// Turns the numbers of one entry into m_typeText, m_subTypeText and m_remark. The caller must read
// them before the next call overwrites them. A main type outside 1 to 7 leaves all three empty; a
// known type with an unknown sub-type leaves only the type text. For example, type 1, sub-type 0
// and detail "x" give "SystemManager" and "[Shut Down]x".
void CLogInfoDevice::translateLogEntry(int mainType, int subType, const QString& detail)
{
    // Every output comes from this entry alone.
    m_typeText.clear();
    m_subTypeText.clear();
    m_remark.clear();
    if (mainType < 1 || mainType > 7)
        return;
    m_typeText = tr(kMainTypes[mainType - 1]);

    // Reads m_subTypeText when it is called, so the sub-type text has to be set first.
    auto bracket = [this](const QString& text) {
        return QLatin1Char('[') + m_subTypeText + QLatin1Char(']') + text;
    };
    // Fills sub-type and remark from a table entry; with a null row both stay empty. Only the
    // Bracket form uses the text that is passed in.
    auto apply = [&](const SubRow* row, const QString& text) {
        if (!row)
            return;
        m_subTypeText = tr(row->text);
        switch (row->form) {
        case Bracket: m_remark = bracket(text); break;
        case SubType: m_remark = m_subTypeText; break;
        case RecordForm:
            m_remark = QLatin1Char('[') + tr("Record") + QLatin1Char(']') + m_subTypeText;
            break;
        case None: m_remark = m_subTypeText; break;
        }
    };

    switch (mainType) {
    case 1: {
        QString text = detail;
        // Two fixed detail words of the device are replaced by readable text, on an exact match
        // and for their own sub-type only; another detail passes through as it came.
        if (subType == 1 && detail == QLatin1String("TimeChanged"))
            text = tr("Check Time");
        else if (subType == 4 && detail == QLatin1String("ServerError"))
            text = tr("Server Error");
        apply(rowOf(kSystem, subType), text);
        break;
    }
    case 2: {
        // Only sub-type 0 is known for configuration entries; the others show the type alone.
        if (subType != 0)
            break;
        m_subTypeText = tr("Save Config");
        // A name that is not in kConfigKeys is shown as the device sent it.
        QString text = detail;
        for (const ConfigKey& k : kConfigKeys) {
            // The whole string must match, including case, so "EncodeStaticParam" is not taken for
            // "Encode".
            if (detail == QLatin1String(k.key)) {
                text = k.display ? tr(k.display) : tr(k.key);
                break;
            }
        }
        m_remark = bracket(text);
        break;
    }
    case 3: apply(rowOf(kStorage, subType), detail); break;
    case 4: {
        // A negative sub-type would give a negative remainder and index outside kAlarmKinds.
        if (subType < 0)
            break;
        // The sub-type packs two numbers, event times 12 plus kind. 17 gives event 1 and kind 5,
        // which reads "[Event Stop]Camera Masking" followed by the detail and " Channel".
        const int event = subType / 12;
        const int kind = subType % 12;
        // From sub-type 36 on the event has no text and the brackets stay empty: 40 gives event 3
        // and kind 4, so the remark starts with "[]Loss Detect".
        const QString eventText = event < 3 ? tr(kEventKinds[event]) : QString();
        m_subTypeText = tr(kAlarmKinds[kind]);
        m_remark = QLatin1Char('[') + eventText + QLatin1Char(']') + m_subTypeText + detail;
        if (kind <= 5)
            m_remark += QLatin1Char(' ') + tr("Channel");
        break;
    }
    case 5: apply(rowOf(kRecord, subType), detail); break;
    case 6: apply(rowOf(kUser, subType), detail); break;
    case 7: apply(rowOf(kFile, subType), detail); break;
    default: break;
    }
}

// Builds the tab and connects it for its whole life to the CGlobalLogic signals that bring
// results.
CLogInfoDevice::CLogInfoDevice(QWidget* parent)
    : QWidget(parent)
{
    m_begin = dateTimeEdit(this, QTime(0, 0, 0));
    m_end = dateTimeEdit(this, QTime(23, 59, 59));
    m_type = new QComboBox(this);
    m_type->addItem(tr("All"));
    for (const char* t : kMainTypes)
        m_type->addItem(tr(t));
    // Starts empty. Whoever fills it must store the device id as the item data, because the search
    // and onUpdateDevicesInfo read the id from there.
    m_device = new QComboBox(this);
    m_search = new QToolButton(this);
    m_search->setText(tr("Search"));
    m_search->setObjectName(QStringLiteral("CommonToolButton"));
    m_previous = new QToolButton(this);
    m_previous->setText(tr("Previous Page"));
    m_previous->setObjectName(QStringLiteral("EnableToolButton"));
    m_previous->setEnabled(false);
    m_next = new QToolButton(this);
    m_next->setText(tr("Next Page"));
    m_next->setObjectName(QStringLiteral("EnableToolButton"));
    m_next->setEnabled(false);

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("Time"), tr("User Name"), tr("Type"), tr("Remark")});
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);   // the whole date and time
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(tr("Begin Time:"), this));
    filters->addWidget(m_begin);
    filters->addWidget(new QLabel(tr("End Time:"), this));
    filters->addWidget(m_end);
    filters->addWidget(new QLabel(tr("Type:"), this));
    filters->addWidget(m_type);
    filters->addWidget(new QLabel(tr("Device Name:"), this));
    filters->addWidget(m_device);
    filters->addWidget(m_search);
    filters->addStretch(1);
    auto* pages = new QHBoxLayout;
    pages->addStretch(1);
    pages->addWidget(m_previous);
    pages->addWidget(m_next);
    auto* grid = new QGridLayout(this);
    grid->addLayout(filters, 0, 0);
    grid->addWidget(m_table, 1, 0);
    grid->addLayout(pages, 2, 0);

    connect(m_search, &QToolButton::clicked, this, &CLogInfoDevice::onSearchDeviceLogInfo);
    connect(m_previous, &QToolButton::clicked, this, &CLogInfoDevice::onSearchPreviousLogInfo);
    connect(m_next, &QToolButton::clicked, this, &CLogInfoDevice::onSearchNextLogInfo);
    // These four filters share one check, filterChanged, which decides whether the paging buttons
    // still fit the table.
    connect(m_device, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CLogInfoDevice::onCurrenIndexDeviceName);
    connect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CLogInfoDevice::onCurrenIndexType);
    connect(m_begin, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoDevice::onDateTimeChangedBegin);
    connect(m_end, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoDevice::onDateTimeChangedEnd);
    CGlobalLogic* logic = CGlobalLogic::Instance();
    connect(logic, &CGlobalLogic::deviceLogInfoSearch, this, &CLogInfoDevice::onDeviceLogInfoSearch);
    connect(logic, &CGlobalLogic::emitLoginfoDeviceBtnState, this, &CLogInfoDevice::onSetBtnState);
}

void CLogInfoDevice::clearTable()
{
    m_model->removeRows(0, m_model->rowCount());
}

// Starts a new search at direction 0. The rows and the button states come back through
// onDeviceLogInfoSearch and onSetBtnState.
void CLogInfoDevice::onSearchDeviceLogInfo()
{
    const QDateTime begin = m_begin->dateTime();
    const QDateTime end = m_end->dateTime();
    // Equal times are refused as well; the table and the paging state then stay as they were.
    if (!(begin < end)) {
        FancyMessageBox::showMessage(tr("Begin time more than end time"));
        return;
    }
    clearTable();
    // A new result: permissions left from an earlier search do not page it.
    m_previous->setEnabled(false);
    m_next->setEnabled(false);
    m_previousAllowed = false;
    m_nextAllowed = false;
    // Stored before the query goes out, so a filter change made while results arrive is already
    // compared with this search.
    m_searched = true;
    m_lastBegin = begin;
    m_lastEnd = end;
    m_lastType = m_type->currentIndex();
    m_lastDevice = m_device->currentIndex();
    if (m_device->count() == 0) {
        FancyMessageBox::showMessage(tr("There is no device!"));
        return;
    }
    // Remembered by id so that onUpdateDevicesInfo can select the same device again after a refill
    // has moved it.
    m_currentDevice = m_device->currentData().toInt();
    // The device is passed by its shown name, not by its id.
    CGlobalLogic::Instance()->queryDeviceLogInfo(m_device->currentText(), 0, m_type->currentIndex(), begin, end, 0);
}

// Asks for the previous page (1) or the next one (2) with the filters as they stand in the
// widgets. The remembered filters are not touched, since filterChanged turns paging off once the
// widgets differ from them.
void CLogInfoDevice::page(int direction)
{
    clearTable();
    // Off until onSetBtnState answers, so a second click cannot send another request while this
    // one is pending.
    m_previous->setEnabled(false);
    m_next->setEnabled(false);
    m_previousAllowed = false;
    m_nextAllowed = false;
    if (m_device->count() == 0) {
        FancyMessageBox::showMessage(tr("There is no device!"));
        return;
    }
    CGlobalLogic::Instance()->queryDeviceLogInfo(m_device->currentText(), 0, m_type->currentIndex(),
                                                 m_begin->dateTime(), m_end->dateTime(), direction);
}

void CLogInfoDevice::onSearchPreviousLogInfo() { page(1); }
void CLogInfoDevice::onSearchNextLogInfo() { page(2); }

// Runs once per entry. A count of 0 means that nothing was found, and info is then not used.
void CLogInfoDevice::onDeviceLogInfoSearch(Kessa_LogInfo info, int count)
{
    if (count == 0) {
        FancyMessageBox::showMessage(tr("No logs"));
        return;
    }
    QList<QStandardItem*> row;
    // The table is emptied before each request, so the numbers restart at 1 on every page.
    row << cell(QString::number(m_model->rowCount() + 1));
    const QDateTime when(QDate(info.Year, info.Month, info.Day), QTime(info.Hour, info.Minute, info.Second));
    row << cell(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    row << cell(LocalText::read(info.Name, int(sizeof info.Name)));
    // The sub-type of an entry is in its Status field. This call has to come before the next two
    // cells, which show the texts it leaves behind.
    translateLogEntry(info.Type, info.Status, LocalText::read(info.Info, int(sizeof info.Info)));
    row << cell(m_typeText);
    row << cell(m_remark);
    m_model->appendRow(row);
}

// Keeps the two permissions apart from the button states, so that filterChanged can disable a
// button and later give it back without a new query.
void CLogInfoDevice::onSetBtnState(long, int previous, int next)
{
    m_previousAllowed = previous != 0;
    m_nextAllowed = next != 0;
    m_previous->setEnabled(m_previousAllowed);
    m_next->setEnabled(m_nextAllowed);
}

// Compares the widgets with the last search. If the type goes from 4 to 0, both buttons go off;
// set back to 4, they return to what onSetBtnState allowed. Before the first search they stay off.
void CLogInfoDevice::filterChanged()
{
    const bool same = m_searched && m_begin->dateTime() == m_lastBegin && m_end->dateTime() == m_lastEnd &&
                      m_type->currentIndex() == m_lastType && m_device->currentIndex() == m_lastDevice;
    m_previous->setEnabled(same && m_previousAllowed);
    m_next->setEnabled(same && m_nextAllowed);
}

void CLogInfoDevice::onCurrenIndexDeviceName(int index)
{
    // While the box is being refilled tracking is off, so the selection changes that a refill
    // causes do not overwrite the remembered device. Index -1 means no selection and keeps the old
    // id.
    if (m_tracking && index >= 0)
        m_currentDevice = m_device->itemData(index).toInt();
    filterChanged();
}

void CLogInfoDevice::onCurrenIndexType(int) { filterChanged(); }
void CLogInfoDevice::onDateTimeChangedBegin(const QDateTime&) { filterChanged(); }
void CLogInfoDevice::onDateTimeChangedEnd(const QDateTime&) { filterChanged(); }

// Called with phase 0 before the device box is refilled and with another value afterwards. The
// second call restores the selection by id; without the first one, the refill itself would have
// changed the remembered id.
void CLogInfoDevice::onUpdateDevicesInfo(int phase)
{
    if (phase == 0) {
        m_tracking = false;
        return;
    }
    m_tracking = true;
    // Searches by item data, so the device is found again even when its name or position has
    // changed.
    const int kept = m_device->findData(int(m_currentDevice));
    // A negative id means that no device was chosen, so a match on it does not count as kept.
    if (kept >= 0 && m_currentDevice >= 0) {
        m_device->setCurrentIndex(kept);
        return;
    }
    // The refill may have left the first item current already, without a
    // change signal while tracking was off.
    m_device->setCurrentIndex(m_device->count() > 0 ? 0 : -1);
    // Set directly and not left to the change signal, for the case described above; -1 marks an
    // empty box.
    m_currentDevice = m_device->count() > 0 ? m_device->itemData(0).toInt() : -1;
    // The rows belonged to a device that is no longer in the list.
    clearTable();
}
