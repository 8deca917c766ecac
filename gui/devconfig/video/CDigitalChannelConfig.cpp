/*
 * Edits the digital channel record in m_record, one channel's block at a time. onUpdateConfig()
 * rebuilds the channel list after an answer and selects an item, which leads through
 * onChangedChannel() to showBlock(); a switch between channels and a save go the other way,
 * through storeForm(). "All" is an extra item whose data is the channel count: it shows block 0,
 * and a save copies that block over the others. m_rowSlots ties the table's rows to the slots of
 * the block, and must change whenever the rows do. Adding, changing or deleting a row writes to
 * m_record at once.
 */
#include "CDigitalChannelConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CRemoteChannelDlg.h"
#include "ConfigTypeGui.h"
#include "DeviceConfigTarget.h"
#include "DigitalChannelTables.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "RecordField.h"

using namespace digital;

namespace {

// The index of "Zone Time" in m_time. The order of that list is also the value stored at
// kTimeModeAt, so its items cannot be reordered freely.
constexpr int kZoneTime = 3;

QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

QToolButton* toolButton(const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setMinimumSize(80, 35);
    b->setObjectName(QStringLiteral("NormalControlButton"));
    return b;
}

}   // namespace

CDigitalChannelConfig::CDigitalChannelConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , m_scratch(kRecordSize, 0)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CDigitalChannelConfig"));
    setWindowTitle(QStringLiteral("CDigitalChannelConfig"));
    // Done before the slots are connected, since they read m_record without testing it.
    initConfigBuffer(KESSA_CONFIG_DIGITAL_CHANNEL, &m_record, kRecordSize);

    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_channelList = new QComboBox(this);
    m_channelList->setObjectName(QStringLiteral("comboBoxChannel"));
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_syncLabel = new QLabel(tr("Sync"), this);
    m_sync = new QCheckBox(this);
    m_sync->setObjectName(QStringLiteral("checkBoxSync"));
    m_time = new QComboBox(this);
    m_time->setObjectName(QStringLiteral("comboBoxTime"));
    m_time->addItems({tr("AuxOff"), tr("UTC Date"), tr("Local Time"), tr("Zone Time")});
    m_time->hide();
    m_decodeLabel = new QLabel(tr("Decode"), this);
    m_decode = new QComboBox(this);
    m_decode->setObjectName(QStringLiteral("comboBoxDecode"));
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("comboBoxMode"));
    m_tourLabel = new QLabel(tr("TourTime"), this);
    m_tourTime = new QLineEdit(this);
    m_tourTime->setObjectName(QStringLiteral("lineEditTourTime"));
    // The pattern only limits the length to four digits; the range of 10 to 600 is kept by the two
    // tour time slots below.
    m_tourTime->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_tourTime));
    m_secLabel = new QLabel(tr("Sec"), this);
    for (QComboBox* box : {m_channelList, m_time, m_decode, m_mode})
        box->setMinimumWidth(130);
    grid->addWidget(new QLabel(tr("Channel"), this), 0, 0);
    grid->addWidget(m_channelList, 0, 1);
    grid->addWidget(m_enable, 0, 2);
    grid->addWidget(m_syncLabel, 1, 0);
    grid->addWidget(m_sync, 1, 1);
    // Shares its cell with m_sync. Byte 2 of the record decides in onUpdateConfig() which of the
    // two is visible.
    grid->addWidget(m_time, 1, 1);
    grid->addWidget(m_decodeLabel, 1, 2);
    grid->addWidget(m_decode, 1, 3);
    grid->addWidget(new QLabel(tr("Mode"), this), 2, 0);
    grid->addWidget(m_mode, 2, 1);
    grid->addWidget(m_tourLabel, 2, 2);
    grid->addWidget(m_tourTime, 2, 3);
    grid->addWidget(m_secLabel, 2, 4);
    grid->setColumnStretch(5, 1);
    top->addLayout(grid);
    top->addWidget(new QLabel(tr("NetConfigList"), this));
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewNetConfigList"));
    m_model = new QStandardItemModel(0, 5, this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("Config Name"), tr("Device Type"), tr("IP Address"),
                                        tr("Remote Channel")});
    m_table->setModel(m_model);
    const int widths[5] = {70, 100, 100, 100, 100};
    for (int c = 0; c < 5; ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    top->addWidget(m_table, 1);
    auto* rowButtons = new QHBoxLayout;
    m_add = toolButton(tr("Add"), this);
    m_delete = toolButton(tr("Delete"), this);
    rowButtons->addWidget(m_add);
    rowButtons->addWidget(m_delete);
    rowButtons->addStretch();
    top->addLayout(rowButtons);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_apply = toolButton(tr("Apply"), this);
    m_ok = toolButton(tr("OK"), this);
    m_cancel = toolButton(tr("Cancel"), this);
    for (QToolButton* b : {m_apply, m_ok, m_cancel})
        buttons->addWidget(b);
    top->addLayout(buttons);

    // One dialog serves both adding and changing, and is set up by init() before each run. As a
    // direct child of the page it has to be left out when the controls are disabled after a failed
    // read.
    m_dialog = new CRemoteChannelDlg(this, 0);
    connect(m_channelList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CDigitalChannelConfig::onChangedChannel);
    connect(m_mode, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDigitalChannelConfig::onChangedMode);
    connect(m_enable, &QCheckBox::stateChanged, this, &CDigitalChannelConfig::onSetBtnEnable);
    connect(m_table, &QTableView::clicked, this, &CDigitalChannelConfig::onClickedRow);
    connect(m_table, &QTableView::doubleClicked, this, &CDigitalChannelConfig::onDoubleClickedRow);
    connect(m_add, &QToolButton::clicked, this, &CDigitalChannelConfig::onBtnAdd);
    connect(m_delete, &QToolButton::clicked, this, &CDigitalChannelConfig::onBtnDelete);
    // textEdited comes from typing and not from setText(), so the slot can correct the text
    // without calling itself.
    connect(m_tourTime, &QLineEdit::textEdited, this, &CDigitalChannelConfig::onTourTimeChanged);
    connect(m_tourTime, &QLineEdit::editingFinished, this, &CDigitalChannelConfig::onTourTimeEditingFinished);
    connect(m_apply, &QToolButton::clicked, this, &CDigitalChannelConfig::onApply);
    connect(m_ok, &QToolButton::clicked, this, &CDigitalChannelConfig::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CDigitalChannelConfig::returnToMainPanel);
    // The dialog gets its answers through signals of this page, which connect straight to its
    // slots.
    connect(this, &CDigitalChannelConfig::updateDigRemoteChannelConfig, m_dialog,
            &CRemoteChannelDlg::onUpdateDeviceCofnig);
    connect(this, &CDigitalChannelConfig::updateDigRemoteChannelSearchDevice, m_dialog,
            &CRemoteChannelDlg::onUpdateSearchDevice);
    connect(this, &CDigitalChannelConfig::updateDigitalChannelModifyDeviceIP, m_dialog,
            &CRemoteChannelDlg::onUpdateModifyDeviceIP);
}

CDigitalChannelConfig::~CDigitalChannelConfig() = default;

// The count comes from the record and is used to index the blocks, so it is held within 0 to
// kMaxChannels. The same value marks the "All" item.
int CDigitalChannelConfig::channelCount() const
{
    return std::clamp(RecordField(m_record, kRecordSize).i32(kChannelCountAt), 0, kMaxChannels);
}

// When set, a channel has a time mode of its own at kTimeModeAt, and its sync flag follows from
// that mode: above 0 means on.
bool CDigitalChannelConfig::perChannelTime() const { return RecordField(m_record, kRecordSize).u8(1) != 0; }

// Decides both whether the decode list is filled and shown and whether storeForm() writes a decode
// value.
bool CDigitalChannelConfig::decodeOffered() const { return RecordField(m_record, kRecordSize).u8(3) != 0; }

// The block the form works on, or -1 when nothing is selected. With four channels the data 0 to 3
// name their own blocks, while "All" carries 4 and gives block 0.
int CDigitalChannelConfig::shownBlock() const
{
    if (m_channelList->currentIndex() < 0)
        return -1;
    const int k = m_channelList->currentData().toInt();
    return k >= channelCount() ? 0 : k;
}

void CDigitalChannelConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    // An answer for another device or channel than the bound one is dropped before it can touch
    // the form.
    if (type != KESSA_CONFIG_DIGITAL_CHANNEL || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    m_valid = valid != 0;
    // After a failed read the controls are disabled, but Cancel stays usable so that the page can
    // be left.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != m_cancel && w != overlay() && w != m_dialog)
            w->setEnabled(m_valid);
    // While m_loaded is false, onChangedChannel() and onChangedMode() return at once, so refilling
    // the lists triggers nothing. m_block = -1 makes the first storeForm() do nothing, which keeps
    // the old form out of the newly read record.
    m_loaded = false;
    m_block = -1;
    m_selectedRow = -1;
    m_lastDevice = deviceId;
    m_lastChannel = channel;
    const RecordField r(m_record, kRecordSize);
    const int count = channelCount();
    const int first = r.i32(kFirstChannelAt);
    m_channelList->clear();
    // Labels count from one and data from zero: with first = 4 and three channels the items read
    // 5, 6 and 7 and carry 0, 1 and 2.
    for (int k = 0; k < count; ++k)
        m_channelList->addItem(QString::number(first + k + 1), k);
    if (count != 1)
        m_channelList->addItem(tr("All"), count);
    {
        const QSignalBlocker block(m_mode);
        m_mode->clear();
        m_mode->addItem(tr("SingleLink"), 0);
        m_mode->addItem(tr("MulLink"), 1);
    }
    m_decode->clear();
    m_decodeLoaded = false;
    // The position of an item is the index of its value among the seven at kDecodeLevelsAt, so
    // order and number of the items must stay as they are.
    if (decodeOffered()) {
        m_decode->addItem(tr("RealPriority") + QLatin1Char('1'));
        m_decode->addItem(tr("RealPriority") + QLatin1Char('2'));
        m_decode->addItem(tr("Middle"));
        for (char d : {'1', '2', '3', '4'})
            m_decode->addItem(tr("FlowPriority") + QLatin1Char(d));
    }
    m_decodeLabel->setVisible(decodeOffered());
    m_decode->setVisible(decodeOffered());
    const bool timeList = r.u8(2) != 0;
    m_sync->setVisible(!timeList);
    m_time->setVisible(timeList);

    m_loaded = true;
    {
        const QSignalBlocker block(m_channelList);
        // Adding the first item made it current. Going back to -1 without a signal makes the
        // selection below a real change; otherwise choosing index 0 would emit nothing and no
        // block would be shown.
        m_channelList->setCurrentIndex(-1);
    }
    m_block = -1;
    if (channel == -1) {
        // One digital channel has no "All": its block is shown.
        m_channelList->setCurrentIndex(count == 1 ? 0 : count);
        m_channelList->setEnabled(m_valid);
    } else {
        // Bound to a single channel, the list is fixed on it: channel 6 with first = 4 selects
        // block 2. A channel outside the record leaves nothing selected, and shownBlock() then
        // gives -1.
        const int k = channel - first;
        if (k >= 0 && k < count)
            m_channelList->setCurrentIndex(k);
        m_channelList->setEnabled(false);
    }
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

// Only a move between two single channels stores the form of the one being left. Entering or
// leaving "All" just shows the target block as the record has it.
void CDigitalChannelConfig::onChangedChannel(int index)
{
    if (!m_loaded || index < 0)
        return;
    const int count = channelCount();
    const int k = m_channelList->itemData(index).toInt();
    if (k == count) {
        showBlock(0);
        m_block = count;
    } else if (m_block == count) {
        showBlock(k);
        m_block = k;
    } else {
        storeForm(m_block);
        showBlock(k);
        m_block = k;
    }
}

// Releasing clears the flag but does not enable the list: that also depends on the Enable box, so
// the callers see to it afterwards.
void CDigitalChannelConfig::forceZoneTime(bool forced)
{
    if (forced) {
        m_time->setEnabled(false);
        m_time->setCurrentIndex(kZoneTime);
    }
    m_timeForced = forced;
}

void CDigitalChannelConfig::setRowCells(int row, int slot)
{
    const RecordField r(m_record, kRecordSize);
    const int k = std::max(0, shownBlock());
    const long long at = slotAt(k, slot);
    auto* number = cell(QString::number(row + 1));
    number->setCheckable(true);
    // setItem() deletes the item it replaces, so the check mark is carried over to the new one
    // first.
    if (QStandardItem* old = m_model->item(row, 0))
        number->setCheckState(old->checkState());
    m_model->setItem(row, 0, number);
    m_model->setItem(row, 1, cell(r.text(at + kNameAt, kTextWidth)));
    m_model->setItem(row, 2, cell(deviceTypeName(r.i32(at + kTypeAt))));
    m_model->setItem(row, 3, cell(r.text(at + kAddressAt, kAddressWidth)));
    // The record counts remote channels from zero, the table from one.
    m_model->setItem(row, 4, cell(QString::number(r.i32(at + kRemoteChannelAt) + 1)));
}

void CDigitalChannelConfig::appendRow(int slot)
{
    const int row = m_model->rowCount();
    m_model->setRowCount(row + 1);
    setRowCells(row, slot);
    m_model->item(row, 0)->setCheckState(Qt::Unchecked);
    // Kept in step with the model, because m_rowSlots is read by row number wherever the table is
    // stored or marked.
    m_rowSlots.push_back(slot);
}

// Checks the rows of the tour members (touring) or of the connected
// configuration (single link); a checked fixed camera forces "Zone Time".
void CDigitalChannelConfig::markTourRows(int k, bool singleLink)
{
    const RecordField r(m_record, kRecordSize);
    // Holds the slot plus one, so that 0 can mean no connection: a value of 3 checks the row of
    // slot 2.
    const int connected = r.i32(blockAt(k) + kConnectedAt);
    bool forced = false;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const int slot = m_rowSlots[size_t(row)];
        const bool checked = singleLink ? connected == slot + 1 : r.u8(slotAt(k, slot) + kTourMemberAt) != 0;
        m_model->item(row, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        if (checked && r.i32(slotAt(k, slot) + kTypeAt) == 3)
            forced = true;
    }
    // The state onClickedRow() compares with to find the box that was changed. For a touring
    // channel it is cleared throughout, since the radio behaviour does not apply there.
    for (int row = 0; row < 32; ++row)
        m_remembered[size_t(k)][size_t(row)] =
            singleLink && row < m_model->rowCount() && m_model->item(row, 0)->checkState() == Qt::Checked;
    forceZoneTime(forced);
}

void CDigitalChannelConfig::showBlock(int k)
{
    const RecordField r(m_record, kRecordSize);
    m_timeForced = false;
    const bool all = m_channelList->currentData().toInt() == channelCount();
    // Brings the list into line with the block shown, without a signal that would start a second
    // switch. "All" stays selected although block 0 is shown.
    if (!all && m_channelList->currentIndex() != k) {
        const QSignalBlocker block(m_channelList);
        m_channelList->setCurrentIndex(k);
    }
    const long long b = blockAt(k);
    {
        const QSignalBlocker block(m_enable);
        m_enable->setChecked(r.u8(b + kEnableAt) != 0);
    }
    m_sync->setChecked(r.u8(b + kTimeSyncAt) != 0);
    // With a time mode per channel, that mode overrules the block's own sync flag.
    if (perChannelTime())
        m_sync->setChecked(r.i32(kTimeModeAt + 4LL * k) > 0);
    const int mode = r.i32(b + kLinkModeAt);
    m_lastLinkMode = mode;
    {
        // Blocked because onChangedMode() would work on the table, which still has the rows of the
        // previous block. A mode other than 0 or 1 leaves the list blank, and storeForm() then
        // keeps the record's value.
        const QSignalBlocker block(m_mode);
        m_mode->setCurrentIndex(mode == 0 || mode == 1 ? mode : -1);
    }
    m_model->removeRows(0, m_model->rowCount());
    m_rowSlots.clear();
    m_selectedRow = -1;
    // A slot is in use when the first byte of its address is not zero. Unused slots get no row, so
    // a row number need not equal its slot number.
    for (int s = 0; s < kSlots; ++s)
        if (r.u8(slotAt(k, s) + kAddressAt) != 0)
            appendRow(s);
    m_time->setEnabled(true);
    // isVisibleTo() tells whether the list would show along with the page, so this also works
    // while the page itself is hidden.
    m_sync->setVisible(!m_time->isVisibleTo(this));
    const bool touring = mode == 1;
    m_tourLabel->setVisible(touring);
    m_tourTime->setVisible(touring);
    m_secLabel->setVisible(touring);
    if (touring)
        m_tourTime->setText(QString::number(r.i32(b + kTourTimeAt)));
    // Has to run after the rows are filled and before onSetBtnEnable(), which reads the
    // m_timeForced flag set here.
    markTourRows(k, !touring);
    m_decodeLoaded = true;
    uint32_t levels[7];
    for (int i = 0; i < 7; ++i)
        levels[i] = r.u32(kDecodeLevelsAt + 4LL * i);
    const int decode = decodeIndex(levels, r.u32(kDecodeValueAt + 4LL * k));
    if (decode >= 0 && decode < m_decode->count())
        m_decode->setCurrentIndex(decode);
    onSetBtnEnable(m_enable->checkState());
    if (perChannelTime()) {
        // A value outside the four modes selects nothing, and storeForm() then leaves it in the
        // record unchanged.
        const int t = r.i32(kTimeModeAt + 4LL * k);
        m_time->setCurrentIndex(t >= 0 && t < 4 ? t : -1);
    }
}

// This can only disable the button. onSetBtnEnable() and onBtnDelete() are the ones that enable it
// again.
void CDigitalChannelConfig::updateAddButton()
{
    // 32 configurations fill a channel.
    if (m_model->rowCount() >= kSlots)
        m_add->setEnabled(false);
}

void CDigitalChannelConfig::onSetBtnEnable(int state)
{
    // After a failed read the controls stay disabled, whatever the Enable box says.
    if (!m_valid)
        return;
    const bool on = state == Qt::Checked;
    for (QWidget* w : std::initializer_list<QWidget*>{m_sync, m_decode, m_mode, m_table, m_add, m_delete, m_tourTime})
        w->setEnabled(on);
    // The time list needs both an enabled channel and no checked row that forces "Zone Time".
    m_time->setEnabled(on && !m_timeForced);
    // Byte 0 of the record locks the Sync box even on an enabled channel.
    if (on && RecordField(m_record, kRecordSize).u8(0) != 0)
        m_sync->setEnabled(false);
    if (on)
        updateAddButton();
}

// Writes the form into block k. A k of -1 (nothing shown yet) is refused, and so is the channel
// count, which stands for "All" and names no block, unless all is set.
void CDigitalChannelConfig::storeForm(int k, bool all)
{
    if (k < 0 || k >= kMaxChannels || (k == channelCount() && !all))
        return;
    RecordField r(m_record, kRecordSize);
    const long long b = blockAt(k);
    r.setU8(b + kEnableAt, m_enable->isChecked() ? 1 : 0);
    r.setU8(b + kTimeSyncAt, m_sync->isChecked() ? 1 : 0);
    // Replaces the flag just written from the Sync box: index 0, "AuxOff", stores 0, and the other
    // three store 1.
    if (perChannelTime() && m_time->currentIndex() >= 0)
        r.setU8(b + kTimeSyncAt, m_time->currentIndex() > 0 ? 1 : 0);
    if (m_mode->currentIndex() >= 0)
        r.setI32(b + kLinkModeAt, m_mode->currentIndex());
    // The record keeps the level's value and not its position: with "Middle" chosen, index 2, the
    // third value at kDecodeLevelsAt is copied. m_decodeLoaded keeps a list that no block has set
    // yet from being stored.
    if (m_decodeLoaded && decodeOffered() && m_decode->currentIndex() >= 0)
        r.setU32(kDecodeValueAt + 4LL * k, r.u32(kDecodeLevelsAt + 4LL * m_decode->currentIndex()));
    if (perChannelTime() && m_time->currentIndex() >= 0)
        r.setI32(kTimeModeAt + 4LL * k, m_time->currentIndex());
    storeTourEntries(m_lastLinkMode, k);
}

// mode is the link mode the check marks belong to, which may already differ from the one in the
// list. Marks are stored for touring alone; in single link they show the connection, which
// onClickedRow() has already written.
void CDigitalChannelConfig::storeTourEntries(int mode, int k)
{
    if (k < 0 || k >= kMaxChannels)
        return;
    // Comes before the mode test, so the edit is raised to the minimum in either mode. An empty
    // edit reads as 0 and becomes 10 as well.
    if (m_tourTime->text().toInt() < 10)
        m_tourTime->setText(QStringLiteral("10"));
    if (mode != 1 || m_model->rowCount() == 0)
        return;
    RecordField r(m_record, kRecordSize);
    for (int row = 0; row < m_model->rowCount(); ++row)
        r.setU8(slotAt(k, m_rowSlots[size_t(row)]) + kTourMemberAt,
                m_model->item(row, 0)->checkState() == Qt::Checked ? 1 : 0);
    r.setI32(blockAt(k) + kTourTimeAt, m_tourTime->text().toInt());
}

void CDigitalChannelConfig::onChangedMode(int index)
{
    if (!m_loaded || index < 0)
        return;
    const bool touring = index == 1;
    m_tourLabel->setVisible(touring);
    m_tourTime->setVisible(touring);
    m_secLabel->setVisible(touring);
    const int k = shownBlock();
    if (k < 0)
        return;
    // The marks still belong to the old mode here. They have to be stored before markTourRows()
    // replaces them, or the tour members just chosen would be lost.
    if (index != m_lastLinkMode) {
        storeTourEntries(m_lastLinkMode, k);
        m_lastLinkMode = index;
    }
    markTourRows(k, !touring);
    if (!m_timeForced)
        m_time->setEnabled(m_enable->isChecked());
    // Read back after the store above, so the edit shows what the record holds.
    if (touring)
        m_tourTime->setText(QString::number(RecordField(m_record, kRecordSize).i32(blockAt(k) + kTourTimeAt)));
}

void CDigitalChannelConfig::onClickedRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Remembered for onBtnDelete(), in both modes.
    m_selectedRow = index.row();
    const int k = shownBlock();
    if (k < 0 || m_mode->currentIndex() == 1)
        return;
    // Single link: the rows are a radio group.
    auto& remembered = m_remembered[size_t(k)];
    RecordField r(m_record, kRecordSize);
    // Looks for the one box whose state differs from the remembered one; a click elsewhere in a
    // row finds none and changes nothing. If row 0 was connected and the box of row 2 is checked,
    // row 0 is cleared, row 2 is remembered, and its slot plus one is stored.
    for (int row = 0; row < m_model->rowCount() && row < 32; ++row) {
        const bool checked = m_model->item(row, 0)->checkState() == Qt::Checked;
        if (checked == remembered[size_t(row)])
            continue;
        for (int other = 0; other < m_model->rowCount(); ++other)
            if (other != row)
                m_model->item(other, 0)->setCheckState(Qt::Unchecked);
        remembered.fill(false);
        if (checked) {
            remembered[size_t(row)] = true;
            r.setI32(blockAt(k) + kConnectedAt, m_rowSlots[size_t(row)] + 1);
        } else {
            // Unchecking the connected row leaves the channel without a connection.
            r.setI32(blockAt(k) + kConnectedAt, 0);
        }
        const int slot = m_rowSlots[size_t(row)];
        forceZoneTime(checked && r.i32(slotAt(k, slot) + kTypeAt) == 3);
        if (!m_timeForced)
            m_time->setEnabled(m_enable->isChecked());
        // A click changes one box at most, and the remembered states have just been rewritten, so
        // going on would compare with the wrong ones.
        break;
    }
}

void CDigitalChannelConfig::onBtnAdd()
{
    // With "All" selected this is block 0, which the save then copies to the other channels.
    const int k = shownBlock();
    const int rows = m_model->rowCount();
    if (k < 0 || rows >= kSlots)
        return;
    m_dialog->init(nullptr, rows, 0, m_lastDevice, k);
    if (m_dialog->exec() != QDialog::Accepted)
        return;
    DIGIT_REMOTE_CONFIG entry;
    m_dialog->remoteConfig(&entry);
    // An entry without an address would leave its slot counting as free: it would get no row at
    // the next showBlock(), and the next addition would overwrite it.
    if (entry.address[0] == 0)
        return;
    // The first free slot: the used ones are packed, so it is slot `rows`.
    RecordField r(m_record, kRecordSize);
    int slot = 0;
    while (slot < kSlots && r.u8(slotAt(k, slot) + kAddressAt) != 0)
        ++slot;
    if (slot == kSlots)
        return;
    // The structure is copied whole, so its layout must be that of a slot in the record.
    std::memcpy(m_record + slotAt(k, slot), &entry, sizeof entry);
    std::memset(&entry, 0, sizeof entry);
    appendRow(slot);
    updateAddButton();
}

void CDigitalChannelConfig::onDoubleClickedRow(const QModelIndex& index)
{
    const int k = shownBlock();
    if (!index.isValid() || k < 0 || index.row() >= int(m_rowSlots.size()))
        return;
    const int slot = m_rowSlots[size_t(index.row())];
    // Points into m_record, so the dialog starts from the stored entry. The result comes back in a
    // separate copy and replaces the stored one only when accepted with an address.
    auto* stored = reinterpret_cast<DIGIT_REMOTE_CONFIG*>(m_record + slotAt(k, slot));
    m_dialog->init(stored, index.row(), 0, m_lastDevice, k);
    if (m_dialog->exec() != QDialog::Accepted)
        return;
    DIGIT_REMOTE_CONFIG entry;
    m_dialog->remoteConfig(&entry);
    if (entry.address[0] == 0)
        return;
    std::memcpy(stored, &entry, sizeof entry);
    std::memset(&entry, 0, sizeof entry);
    // The slot stays the same, and setRowCells() keeps the row's check mark.
    setRowCells(index.row(), slot);
}

void CDigitalChannelConfig::onBtnDelete()
{
    const int k = shownBlock();
    const int row = m_selectedRow;
    if (k < 0 || row < 0 || row >= m_model->rowCount())
        return;
    std::memcpy(m_scratch.data(), m_record, size_t(kRecordSize));
    std::vector<Qt::CheckState> checks;
    // Gathers the marks without the deleted row, so they line up with the new numbering: after row
    // 1 of three is deleted, the marks of rows 0 and 2 go to rows 0 and 1.
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (i != row)
            checks.push_back(m_model->item(i, 0)->checkState());
    deleteSlot(m_record, kRecordSize, k, m_rowSlots[size_t(row)]);
    m_model->removeRow(row);
    // The rows follow the packed slots, numbered again.
    m_rowSlots.clear();
    for (int i = 0; i < m_model->rowCount(); ++i) {
        m_rowSlots.push_back(i);
        setRowCells(i, i);
        m_model->item(i, 0)->setCheckState(checks[size_t(i)]);
    }
    // The rows have moved up, so the remembered states are taken again from the marks. Otherwise
    // the next click would find a difference in a row nobody touched.
    auto& remembered = m_remembered[size_t(k)];
    for (int i = 0; i < 32; ++i)
        remembered[size_t(i)] = m_mode->currentIndex() != 1 && i < m_model->rowCount() &&
                                m_model->item(i, 0)->checkState() == Qt::Checked;
    m_selectedRow = -1;
    m_table->clearSelection();
    // There is room for another entry now, but the button follows the Enable box too.
    if (m_enable->isChecked() && m_valid)
        m_add->setEnabled(true);
}

// Only the upper limit is applied while typing. The lower one has to wait until editing ends, or
// the 1 that begins 120 would turn into 10 at once.
void CDigitalChannelConfig::onTourTimeChanged(const QString& text)
{
    if (text.toInt() > 600)
        m_tourTime->setText(QStringLiteral("600"));
}

// Applies both limits once the edit is left; an empty text reads as 0 and becomes 10.
void CDigitalChannelConfig::onTourTimeEditingFinished()
{
    const int v = m_tourTime->text().toInt();
    if (v > 600)
        m_tourTime->setText(QStringLiteral("600"));
    else if (v < 10)
        m_tourTime->setText(QStringLiteral("10"));
}

void CDigitalChannelConfig::onSaveConfig()
{
    const int count = channelCount();
    // Without a selected item or a loaded record the form holds nothing to store, and the call
    // goes straight to the base.
    if (m_channelList->currentIndex() >= 0 && isConfigLoaded()) {
        const int k = m_channelList->currentData().toInt();
        // Saving "All" puts the form into block 0 and copies that whole block, connection entries
        // included, over the blocks of the other channels, whose own entries are replaced.
        if (k == count) {
            storeForm(0, true);
            RecordField r(m_record, kRecordSize);
            for (int c = 1; c < count; ++c) {
                r.copy(blockAt(c), blockAt(0), kBlockSize);
                // The decode value and the time mode lie outside the blocks, in arrays with four
                // bytes per channel, so the block copy does not bring them along.
                r.setU32(kDecodeValueAt + 4LL * c, r.u32(kDecodeValueAt));
                r.setI32(kTimeModeAt + 4LL * c, r.i32(kTimeModeAt));
            }
        } else {
            storeForm(k);
        }
    }
    CConfigPageBase::onSaveConfig();
}

// Results for types other than the dialog's two requests go to the base class.
void CDigitalChannelConfig::onNotifyUpdateResult(int type, int result)
{
    if (type != KESSA_CONFIG_DIGITAL_REMOTE_CHANNEL && type != KESSA_CONFIG_REMOTE_DEVICE_SEARCH) {
        CConfigPageBase::onNotifyUpdateResult(type, result);
        return;
    }
    // The dialog's own requests: their end reaches it.
    FancyMessageBox::showMessage(configGetName(type) + QLatin1Char(' ') + tr("Get Config") + QLatin1Char(' ') +
                                 CGlobalLogic::errorString(result));
    m_dialog->onRequestFailed(type);
}

void CDigitalChannelConfig::onNotifySavedResult(int type, int result)
{
    // m_lastDevice is the device of the last accepted answer. The refresh below needs a positive
    // result and an existing model manager; without one it is skipped.
    CConfigPageBase::onNotifySavedResult(type, result);
    // The device tree reads the channels' states again after a saved record.
    if (type == KESSA_CONFIG_DIGITAL_CHANNEL && result > 0 && m_lastDevice > 0)
        if (CModelManager* models = CModelManager::existing())
            models->requestDecoderStatus(m_lastDevice);
}

void CDigitalChannelConfig::onApply()
{
    onSaveConfig();
}

// Returns to the main panel right after the save is handed on; its result comes in through
// onNotifySavedResult().
void CDigitalChannelConfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}
