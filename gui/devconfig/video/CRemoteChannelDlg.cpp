/*
 * Edits a working copy of one remote channel entry and lets the user fill it from a device search.
 * init() loads the copy and requests the recorder's information, whose answer fills the form; a
 * search fills the table, and a clicked row fills the address and port. Answers are matched to
 * requests by buffer address, so a late answer to an earlier request is recognised and dropped. OK
 * writes the form into the copy, which remoteConfig() hands out. A child dialog changes a found
 * device's own network settings, and the accepted address is written back into the results.
 */
#include "CRemoteChannelDlg.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

#include "CBoxDialogFrame.h"
#include "CGlobalLogic.h"
#include "CLoadingTableView.h"
#include "CMainIni.h"
#include "CRemoteNetSetDlg.h"
#include "DigitalChannelTables.h"
#include "FancyMessageBox.h"
#include "RecordField.h"

using namespace digital;

namespace {

// The sizes follow from the layouts: a protocol list is a 4-byte count and 256 entries of 400
// bytes, 4 + 256 * 400 = 102404; a local answer is 500 network records of 144 bytes, 72000.
constexpr int kInfoSize = 216, kListSize = 102404, kLocalSize = 72000, kNetSize = 144;
constexpr int kListEntry = 400, kListMax = 256, kLocalMax = 500;
// Information bytes.
constexpr int kProtocolsOn = 64, kMacOffered = 65, kNatOffered = 66, kSearchMethod = 67, kNetConfigShown = 68,
              kStreamHidden = 69, kRecorderAddress = 136, kRecorderMask = 140, kRecorderGateway = 144;
// A protocol-search entry.
constexpr int kEntryAddress = 64, kEntryValues = 236, kEntryFoundBy = 256, kEntryCarried = 268, kEntryMac = 269;
// A network record.
constexpr int kNetAddress = 64, kNetValues = 76, kNetPort = 80, kNetFoundBy = 96, kNetCarried = 108,
              kNetMac = 109;

// Returns a new item that the caller must hand to a model, which then owns it.
QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

QLabel* makeLabel(const QString& text, QWidget* parent, int width = 120)
{
    auto* l = new QLabel(text, parent);
    l->setMinimumSize(width, 25);
    l->setMaximumHeight(25);
    return l;
}

// Returns the widget it was given, so that creating, naming and sizing fit in one assignment.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    w->setMinimumSize(120, 25);
    w->setMaximumHeight(25);
    return w;
}

// An entry of the protocol-search list as the network record the network dialog edits.
void entryToRecord(const char* entry, char* out)
{
    // The zero fill also ends the texts: 63 bytes go into the 64-byte name and 34 into the 35
    // bytes from offset 109, so the last byte of each stays 0.
    std::memset(out, 0, kNetSize);
    std::memcpy(out, entry, 63);
    std::memcpy(out + kNetAddress, entry + kEntryAddress, 12);
    // This one copy also carries the port and the found-by code, because both layouts keep them at
    // the same distance: 236 + 4 lands on 76 + 4 = 80, and 256 lands on 96.
    std::memcpy(out + kNetValues, entry + kEntryValues, 32);
    out[kNetCarried] = entry[kEntryCarried];
    std::memcpy(out + kNetMac, entry + kEntryMac, kNetSize - kNetMac - 1);
}

// One code anywhere in the text is enough; fillForm() then offers TCP as the only protocol.
bool hasSeries(const QByteArray& text)
{
    for (const char* s : {"R07", "R08", "R09", "R10"})
        if (text.contains(s))
            return true;
    return false;
}

}   // namespace

// Builds the controls and connections but leaves the lists empty; init() must follow to load an
// entry and start the read that fills them.
CRemoteChannelDlg::CRemoteChannelDlg(QWidget* parent, int)
    : QDialog(parent)
    , m_protocolList(kListSize, 0)
{
    setObjectName(QStringLiteral("BoxDialog_CRemoteChannelDlg"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    CBoxDialogFrame::install(this, false);
    setWindowTitle(tr("Remote Channel Config"));

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(40, 60, 40, 40);
    top->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    m_name = named(new QLineEdit(this), "lineEditCfgName");
    m_type = named(new QComboBox(this), "comboBoxDevType");
    m_protocol = named(new QComboBox(this), "comboBoxProtocol");
    m_remoteChannel = named(new QLineEdit(this), "lineEditRemoteChannel");
    m_stream = named(new QComboBox(this), "comboBoxStream");
    m_addressLabel = makeLabel(tr("IPAddress"), this);
    m_addressLabel->setObjectName(QStringLiteral("labelIPAddress"));
    m_address = named(new QLineEdit(this), "lineEditIPAddress");
    m_netConfig = named(new QToolButton(this), "toolButtonNetCommonConfig");
    m_netConfig->setText(tr("NetConfig"));
    m_portLabel = makeLabel(tr("PortNum"), this);
    m_portLabel->setObjectName(QStringLiteral("labelPortNum"));
    m_port = named(new QLineEdit(this), "lineEditPortNum");
    m_user = named(new QLineEdit(this), "lineEditUserName");
    m_password = named(new QLineEdit(this), "lineEditPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_streamLabel = makeLabel(tr("Stream"), this);
    grid->addWidget(makeLabel(tr("CfgName"), this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(makeLabel(tr("DevType"), this), 1, 0);
    grid->addWidget(m_type, 1, 1);
    grid->addWidget(makeLabel(tr("Protocol"), this), 1, 2);
    grid->addWidget(m_protocol, 1, 3);
    grid->addWidget(makeLabel(tr("RemoteChannel"), this, 80), 2, 0);
    grid->addWidget(m_remoteChannel, 2, 1);
    grid->addWidget(m_streamLabel, 2, 2);
    grid->addWidget(m_stream, 2, 3);
    grid->addWidget(m_addressLabel, 3, 0);
    grid->addWidget(m_address, 3, 1);
    grid->addWidget(m_netConfig, 3, 2, 1, 2);
    grid->addWidget(m_portLabel, 4, 0);
    grid->addWidget(m_port, 4, 1);
    grid->addWidget(makeLabel(tr("UserName"), this), 5, 0);
    grid->addWidget(m_user, 5, 1);
    grid->addWidget(makeLabel(tr("Password"), this), 5, 2);
    grid->addWidget(m_password, 5, 3);
    top->addLayout(grid);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    top->addWidget(line);
    auto* searchRow = new QHBoxLayout;
    m_searchLabel = makeLabel(tr("Protocol"), this);
    m_searchLabel->setObjectName(QStringLiteral("labelProtocol1"));
    m_searchProtocol = named(new QComboBox(this), "comboBoxProtocol1");
    m_search = named(new QToolButton(this), "toolButtonSearch");
    m_search->setText(tr("Search"));
    searchRow->addWidget(m_searchLabel);
    searchRow->addWidget(m_searchProtocol);
    searchRow->addWidget(m_search);
    searchRow->addStretch();
    top->addLayout(searchRow);
    m_table = new CLoadingTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewDevice"));
    m_model = new QStandardItemModel(0, 5, this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("Device Name"), tr("MAC"), tr("IP Address"), tr("PortNum")});
    m_table->setModel(m_model);
    const int widths[5] = {50, 100, 100, 100, 100};
    for (int c = 0; c < 5; ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    top->addWidget(m_table, 1);
    auto* buttons = new QHBoxLayout;
    m_ok = new QToolButton(this);
    m_ok->setText(tr("OK"));
    m_cancel = new QToolButton(this);
    m_cancel->setText(tr("Cancel"));
    buttons->addStretch();
    for (QToolButton* b : {m_ok, m_cancel}) {
        b->setMinimumSize(90, 30);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    top->addLayout(buttons);
    // This replaces the object names given to the net config and search buttons above, so a style
    // rule or a lookup has to use the shared name.
    for (QToolButton* b : {m_ok, m_cancel, m_netConfig, m_search})
        b->setObjectName(QStringLiteral("NormalControlButton"));

    // Made once and reused for each device, so what it holds carries over unless it is set again
    // before exec().
    m_netDialog = new CRemoteNetSetDlg(this);
    connect(m_table, &QAbstractItemView::clicked, this, &CRemoteChannelDlg::onClickedRow);
    connect(m_cancel, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnCancel);
    connect(m_ok, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnOK);
    connect(m_netConfig, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnSetNetConfig);
    connect(m_search, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnSearch);
    // True means a search is running: the table and the search button are disabled until the
    // signal comes with false.
    connect(this, &CRemoteChannelDlg::searchStateChanged, m_table, &QWidget::setDisabled);
    connect(this, &CRemoteChannelDlg::searchStateChanged, m_search, &QWidget::setDisabled);
    // Filling or clearing the box in fillForm() fires this too, so the slot has to cope with index
    // -1.
    connect(m_protocol, qOverload<int>(&QComboBox::currentIndexChanged), this, &CRemoteChannelDlg::onProtocolChanged);
    // The size is set before the move because centring uses it: a width of 586 puts the left edge
    // 292 pixels left of the screen's centre.
    resize(586, 687);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

CRemoteChannelDlg::~CRemoteChannelDlg()
{
    std::memset(&m_entry, 0, sizeof m_entry);
    std::memset(m_sent, 0, sizeof m_sent);
    // A buffer the core may still write into is left to it.
    for (std::deque<Request>* requests : {&m_infoRequests, &m_searchRequests})
        for (Request& r : *requests)
            (void)r.buffer.release();
}

// Starts an edit. A given entry is copied, so the caller's record stays unchanged; a null entry
// starts from zeros, and row then supplies the suggested name. Results, selection and the current
// search of an earlier edit are dropped first, because the same dialog object can be used again.
// The form itself is filled later, when the information read has ended.
void CRemoteChannelDlg::init(const DIGIT_REMOTE_CONFIG* entry, int row, int, long deviceId, int channel)
{
    m_deviceId = deviceId;
    m_channel = channel;
    if (entry) {
        std::memcpy(&m_entry, entry, sizeof m_entry);
        // A NAT entry takes the default port; only the working copy changes.
        if (m_entry.protocol == 3)
            m_entry.port = CMainIni::getDefaultPort().toInt();
        // -1 marks an existing entry, for which fillForm() suggests no name.
        m_newRow = -1;
    } else {
        std::memset(&m_entry, 0, sizeof m_entry);
        m_address->clear();
        m_newRow = row;
    }
    clearResults();
    m_searchMethod = 0;
    m_selectedRow = -1;
    m_previousRow = -1;
    resetControls();
    // An earlier search still outstanding keeps its buffer until it is answered; its answer is dropped.
    m_currentSearch = nullptr;
    // The dropped answer will not announce the end of its search, so the end is announced here.
    if (!m_searchRequests.empty())
        emit searchStateChanged(false);
    Request r;
    r.buffer.reset(new char[kInfoSize]());
    r.size = kInfoSize;
    m_currentInfo = r.buffer.get();
    m_infoRead = false;
    m_formFilled = false;
    CGlobalLogic* logic = CGlobalLogic::existing();
    // The pointer is taken before the request is moved into the queue. Moving the owner does not
    // move the heap block, so the address given to the core still matches the stored one.
    char* buffer = r.buffer.get();
    // Queued before the call, so that an answer delivered during the call already finds its
    // request.
    m_infoRequests.push_back(std::move(r));
    if (!logic || logic->getDeviceConfig(deviceId, -1, KESSA_CONFIG_DIGITAL_REMOTE_CHANNEL, buffer, kInfoSize, -1) <= 0)
        onRequestFailed(KESSA_CONFIG_DIGITAL_REMOTE_CHANNEL);
}

// Before OK this gives the entry as init() loaded it, including the default port set for protocol
// 3; after OK it gives the form's values.
void CRemoteChannelDlg::remoteConfig(DIGIT_REMOTE_CONFIG* out) const
{
    if (out)
        std::memcpy(out, &m_entry, sizeof m_entry);
}

// Undoes the locking that fillForm() applies to a type 3 entry, which would otherwise carry over
// to the next edit. The net config button stays off until a suitable search result is clicked.
void CRemoteChannelDlg::resetControls()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_search, m_type, m_remoteChannel, m_address, m_protocol,
                                                     m_searchProtocol, m_table})
        w->setEnabled(true);
    m_netConfig->setEnabled(false);
    m_streamLabel->show();
    m_stream->show();
}

// Rows and m_rowEntries have to be emptied together, since a row finds its record only through the
// number stored there. The bytes in m_protocolList may stay: without row entries nothing refers to
// them.
void CRemoteChannelDlg::clearResults()
{
    m_localMap.clear();
    m_localRecords.clear();
    m_rowEntries.clear();
    m_model->removeRows(0, m_model->rowCount());
}

// Index -1 has no data and the text TCP is not a number, so both give 0, the same value as KORIX.
// A caller that must tell them apart has to look at the index or the text.
int CRemoteChannelDlg::protocolData(int index) const
{
    return m_protocol->itemData(index).toInt();
}

void CRemoteChannelDlg::onRequestFailed(int type)
{
    if (type == KESSA_CONFIG_DIGITAL_REMOTE_CHANNEL && !m_infoRequests.empty()) {
        const bool current = m_infoRequests.front().buffer.get() == m_currentInfo;
        m_infoRequests.pop_front();
        // The failure of an earlier read must not touch the form of the present edit. m_infoRead
        // stays false here, so onbtnSetNetConfig() does nothing afterwards.
        if (current) {
            // The form is filled as from a record of zeros.
            m_currentInfo = nullptr;
            std::memset(m_info, 0, sizeof m_info);
            fillForm();
        }
    } else if (type == KESSA_CONFIG_REMOTE_DEVICE_SEARCH && !m_searchRequests.empty()) {
        const bool current = m_searchRequests.front().buffer.get() == m_currentSearch;
        m_searchRequests.pop_front();
        if (current) {
            m_currentSearch = nullptr;
            emit searchStateChanged(false);
        }
    }
}

// Takes the answer to an information read. The buffer address identifies the request, and data
// that belongs to none of them is ignored.
void CRemoteChannelDlg::onUpdateDeviceCofnig(long, int, int, char* data, int)
{
    auto it = m_infoRequests.begin();
    while (it != m_infoRequests.end() && it->buffer.get() != data)
        ++it;
    if (it == m_infoRequests.end())
        return;
    // The copy has to come before the erase, which frees the buffer that data points into.
    const bool current = data == m_currentInfo;
    if (current)
        std::memcpy(m_info, data, sizeof m_info);
    m_infoRequests.erase(it);
    if (!current)
        return;
    m_currentInfo = nullptr;
    m_infoRead = true;
    fillForm();
}

// Rebuilds the lists from m_info and sets defaults, then lays the stored entry over them. An entry
// whose address starts with a zero byte counts as new and keeps the defaults.
void CRemoteChannelDlg::fillForm()
{
    m_formFilled = true;
    const RecordField info(m_info, kInfoSize);
    m_type->clear();
    m_type->addItems({tr("IPC"), tr("DVR"), tr("HVR")});
    {
        m_protocol->clear();
        // The item data is text here, not a number; onbtnOK() reads it as 0 and so stores the same
        // protocol value as for KORIX.
        if (hasSeries(info.bytes(0, 64))) {
            m_protocol->addItem(tr("TCP"), QStringLiteral("TCP"));
            m_protocol->setEnabled(false);
        } else {
            m_protocol->addItem(tr("KORIX"), 0);
            m_protocol->addItem(tr("ONVIF"), 1);
            // The user can change the protocol if this byte is set or if MAC or NAT is offered
            // below; otherwise the box stays disabled.
            m_protocol->setEnabled(info.u8(kProtocolsOn) != 0);
            if (info.u8(kMacOffered)) {
                m_protocol->addItem(tr("MAC"), 2);
                m_protocol->setEnabled(true);
            }
            if (info.u8(kNatOffered)) {
                m_protocol->addItem(tr("NAT"), 3);
                m_protocol->setEnabled(true);
            }
        }
        m_protocol->setCurrentIndex(0);
    }
    m_stream->clear();
    m_stream->addItems({tr("MainStream"), tr("ExtStream")});
    m_remoteChannel->setText(QStringLiteral("1"));
    // Rows count from 0, so row 4 suggests chConfig5.
    if (m_newRow >= 0)
        m_name->setText(QStringLiteral("chConfig%1").arg(m_newRow + 1));
    m_user->setText(QStringLiteral("admin"));
    m_port->setText(CMainIni::getDefaultPort());
    m_password->setText(CMainIni::getDefaultPassword());
    m_searchMethod = info.u8(kSearchMethod);
    m_searchProtocol->clear();
    // The item data is the flag that onbtnSearch() sends with a protocol search, except that 0 is
    // replaced there.
    m_searchProtocol->addItem(tr("KORIX"), 0);
    m_searchProtocol->addItem(tr("ONVIF"), 65534);
    m_searchProtocol->setEnabled(info.u8(kProtocolsOn) != 0);
    if (info.u8(kMacOffered)) {
        m_searchProtocol->addItem(tr("MAC"), 65535);
        m_searchProtocol->setEnabled(true);
    }
    m_searchProtocol->addItem(tr("All"), 65536);
    m_searchProtocol->setCurrentIndex(0);
    m_netConfig->setEnabled(false);
    m_netConfig->setVisible(info.u8(kNetConfigShown) != 0);
    m_address->clear();
    if (m_entry.address[0] == 0)
        return;
    // An existing entry.
    const RecordField e(reinterpret_cast<char*>(&m_entry), int(sizeof m_entry));
    m_name->setText(e.text(kNameAt, kTextWidth));
    m_user->setText(e.text(kUserAt, kTextWidth));
    m_password->setText(e.text(kPasswordAt, kTextWidth));
    m_address->setText(e.text(kAddressAt, kAddressWidth));
    m_port->setText(QString::number(e.i32(kPortAt)));
    // The entry counts channels from 0 and the form from 1: a stored 3 shows as 4, and onbtnOK()
    // takes the 1 off again.
    m_remoteChannel->setText(QString::number(e.i32(kRemoteChannelAt) + 1));
    const int type = e.i32(kTypeAt);
    // A stored value outside the list selects nothing instead of a wrong item, and onbtnOK() then
    // leaves the stored value alone. The stream and protocol boxes below follow the same rule.
    m_type->setCurrentIndex(type >= 0 && type < m_type->count() ? type : -1);
    const int stream = e.i32(kStreamAt);
    m_stream->setCurrentIndex(stream >= 0 && stream < 2 ? stream : -1);
    const int protocol = e.i32(kProtocolAt);
    m_protocol->setCurrentIndex(m_protocol->findData(protocol));
    m_netConfig->setEnabled(false);
    // Type 3 lies past the three items of the type box, which is therefore blank. What identifies
    // the device is locked, while the name, port and login can still be edited.
    if (type == 3) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_search, m_type, m_remoteChannel, m_address, m_netConfig,
                                                         m_protocol})
            w->setEnabled(false);
    }
    m_streamLabel->setVisible(info.u8(kStreamHidden) == 0);
    m_stream->setVisible(info.u8(kStreamHidden) == 0);
}

// Adapts the form to the chosen protocol. Protocol 3 takes a series ID in the address field and
// needs no port or search, so those controls and the table are hidden. With a row of a local
// search selected, the address field may also switch between the IP and the MAC address of that
// device.
void CRemoteChannelDlg::onProtocolChanged(int index)
{
    const int p = protocolData(index);
    const bool nat = index >= 0 && p == 3;
    m_addressLabel->setText(nat ? tr("SeriesID") : tr("IPAddress"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_portLabel, m_port, m_searchLabel, m_searchProtocol, m_search,
                                                     m_table})
        w->setVisible(!nat);
    // The rest reads a local search record, so it needs a selected row that still has an entry and
    // a filled m_localMap.
    if (nat || m_selectedRow < 0 || m_localMap.empty() || m_selectedRow >= int(m_rowEntries.size()))
        return;
    const char* rec = m_localRecords.data() + size_t(m_rowEntries[size_t(m_selectedRow)]) * kNetSize;
    const RecordField r(const_cast<char*>(rec), kNetSize);
    // A record with found-by code 2 can be shown either way: protocol 0 puts in its IP address and
    // protocol 2 its MAC address. Under another protocol the text in the field stays.
    if (r.i32(kNetFoundBy) == 2) {
        if (p == 0) {
            m_address->setText(dotted(reinterpret_cast<const uint8_t*>(rec + kNetAddress)));
            m_addressLabel->setText(tr("IPAddress"));
        } else if (p == 2) {
            m_address->setText(r.text(kNetMac, kNetSize - kNetMac));
            m_addressLabel->setText(tr("MACAddress"));
        }
    } else {
        m_addressLabel->setText(tr("IPAddress"));
    }
}

// Starts a search of the kind given by m_searchMethod, which comes from the recorder's
// information. 0 asks for local records with flag -1; another value asks for a protocol list with
// the flag of the chosen item. The flag stays in the request, because the answer's layout depends
// on it.
void CRemoteChannelDlg::onbtnSearch()
{
    if (!m_searchRequests.empty() && m_currentSearch)
        return;   // one search at a time
    emit searchStateChanged(true);
    m_model->removeRows(0, m_model->rowCount());
    m_rowEntries.clear();
    m_selectedRow = m_previousRow = -1;
    Request r;
    if (m_searchMethod != 0) {
        const int data = m_searchProtocol->currentData().toInt();
        // KORIX has 0 in the box and is sent as 129; the others go as they are, for example ONVIF
        // as 65534.
        r.flag = data == 0 ? 129 : data;
        r.size = kListSize;
    } else {
        m_localMap.clear();
        m_localRecords.clear();
        r.flag = -1;
        r.size = kLocalSize;
    }
    // Zeroed, so that records the answer does not fill stay all zero and are skipped when the rows
    // are built.
    r.buffer.reset(new char[size_t(r.size)]());
    char* buffer = r.buffer.get();
    const int flag = r.flag, size = r.size;
    // Marked as current and queued before the call, so an answer arriving during the call is
    // accepted.
    m_currentSearch = buffer;
    m_searchRequests.push_back(std::move(r));
    CGlobalLogic* logic = CGlobalLogic::existing();
    if (!logic || logic->getDeviceConfig(m_deviceId, -1, KESSA_CONFIG_REMOTE_DEVICE_SEARCH, buffer, size, flag) <= 0)
        onRequestFailed(KESSA_CONFIG_REMOTE_DEVICE_SEARCH);
}

// Turns the answer to the current search into table rows. An unknown buffer is ignored, and the
// answer to a search that init() has dropped only frees its request.
void CRemoteChannelDlg::onUpdateSearchDevice(long, int, int, char* data, int, int flag)
{
    auto it = m_searchRequests.begin();
    while (it != m_searchRequests.end() && it->buffer.get() != data)
        ++it;
    if (it == m_searchRequests.end())
        return;
    const bool current = data == m_currentSearch;
    // Moved out of the queue before the erase, so the buffer stays alive until the rows are built.
    Request answer = std::move(*it);
    m_searchRequests.erase(it);
    if (!current)
        return;
    m_currentSearch = nullptr;
    emit searchStateChanged(false);
    m_model->removeRows(0, m_model->rowCount());
    m_rowEntries.clear();
    // Adds one row and remembers which record it came from. Blank records are skipped, so the
    // numbers can differ: if record 0 is blank, row 0 holds index 1. Rows and m_rowEntries must
    // keep the same order, so sorting the model alone would make clicks pick the wrong record.
    auto addRow = [&](const char* rec, int index) {
        const RecordField r(const_cast<char*>(rec), kNetSize);
        const int row = m_model->rowCount();
        m_model->appendRow({cell(QString::number(row + 1)), cell(r.text(0, 64)), cell(r.text(kNetMac, kNetSize - kNetMac)),
                            cell(dotted(reinterpret_cast<const uint8_t*>(rec + kNetAddress))),
                            cell(QString::number(r.i32(kNetPort)))});
        m_rowEntries.push_back(index);
    };
    (void)flag;   // the request says which kind of search it was
    // A local answer is an array of 500 fixed records without a count, so each one is looked at.
    if (answer.flag == -1) {
        m_localRecords.assign(answer.buffer.get(), answer.buffer.get() + kLocalSize);
        m_localMap.clear();
        for (int i = 0; i < kLocalMax; ++i) {
            const char* rec = m_localRecords.data() + size_t(i) * kNetSize;
            const RecordField r(const_cast<char*>(rec), kNetSize);
            // An all-zero record is no device.
            if (r.i32(kNetAddress) == 0 && r.u8(0) == 0)
                continue;
            // The address is the key, so when two records share an address the later one replaces
            // the earlier and the table shows a single row for it.
            m_localMap[r.i32(kNetAddress)] = i;
        }
        for (const auto& p : m_localMap)
            addRow(m_localRecords.data() + size_t(p.second) * kNetSize, p.second);
        return;
    }
    // Kept after the answer is freed, because onClickedRow() and selectedRecord() read the entries
    // again.
    std::memcpy(m_protocolList.data(), answer.buffer.get(), kListSize);
    const RecordField list(m_protocolList.data(), kListSize);
    // The count comes from the answer and is capped at the 256 entries the buffer holds; 0 or a
    // negative count adds no rows.
    const int count = std::min(list.i32(0), kListMax);
    for (int i = 0; i < count; ++i) {
        char rec[kNetSize];
        // Entries follow the 4-byte count, so entry 2 starts at 4 + 2 * 400 = 804. Conversion to a
        // network record lets both kinds of search share addRow().
        entryToRecord(m_protocolList.data() + 4 + size_t(i) * kListEntry, rec);
        const RecordField r(rec, kNetSize);
        if (r.i32(kNetAddress) == 0 && r.u8(0) == 0)
            continue;
        addRow(rec, i);
    }
}

// Puts the picked result into the form. The row selected before is kept in m_previousRow, so a
// second click on the same row makes both numbers equal, a case that onbtnSetNetConfig() tests.
void CRemoteChannelDlg::onClickedRow(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= int(m_rowEntries.size()))
        return;
    m_previousRow = m_selectedRow;
    m_selectedRow = index.row();
    const int entry = m_rowEntries[size_t(m_selectedRow)];
    const RecordField info(m_info, kInfoSize);
    // A filled m_localMap means the row's number counts 144-byte local records; otherwise it
    // counts 400-byte entries of the protocol list, whose found-by code can also choose the
    // protocol.
    if (!m_localMap.empty()) {
        const char* rec = m_localRecords.data() + size_t(entry) * kNetSize;
        const RecordField r(const_cast<char*>(rec), kNetSize);
        m_address->setText(dotted(reinterpret_cast<const uint8_t*>(rec + kNetAddress)));
        m_port->setText(QString::number(r.i32(kNetPort)));
        const int by = r.i32(kNetFoundBy);
        // Codes 0 and 2 allow the device's network settings to be changed and 1 does not; another
        // code leaves the button as it was.
        if (by == 0 || by == 2)
            m_netConfig->setEnabled(true);
        else if (by == 1)
            m_netConfig->setEnabled(false);
        return;
    }
    const char* e = m_protocolList.data() + 4 + size_t(entry) * kListEntry;
    const RecordField r(const_cast<char*>(e), kListEntry);
    m_address->setText(dotted(reinterpret_cast<const uint8_t*>(e + kEntryAddress)));
    // The port is the second 32-bit value of the block at 236, so it is read at 240.
    m_port->setText(QString::number(r.i32(kEntryValues + 4)));
    const int by = r.i32(kEntryFoundBy);
    int protocol = -1;
    // Codes 0 and 2 equal the protocol numbers of KORIX and MAC and are used directly; 1 and 128
    // both stand for ONVIF, number 1.
    if (by == 0 || by == 2) {
        protocol = by;
        m_netConfig->setEnabled(true);
    } else if (by == 1 || by == 128) {
        protocol = 1;
        m_netConfig->setEnabled(false);
    }
    if (info.u8(kNatOffered))
        protocol = 3;
    if (protocol >= 0 && m_protocol->findData(protocol) >= 0)
        m_protocol->setCurrentIndex(m_protocol->findData(protocol));
    // Done last, because changing the index above runs onProtocolChanged(), which sets the label
    // back to the IP address.
    if (m_protocol->currentData().toInt() == 2 && m_protocol->currentData().toString() != QLatin1String("TCP")) {
        m_address->setText(r.text(kEntryMac, kListEntry - kEntryMac));
        m_addressLabel->setText(tr("MACAddress"));
    }
}

// Gives the selected row as a network record, whichever search found it, so callers need not know
// the two layouts. out must hold 144 bytes; without a valid row it is left untouched and the
// result is false.
bool CRemoteChannelDlg::selectedRecord(char* out) const
{
    if (m_selectedRow < 0 || m_selectedRow >= int(m_rowEntries.size()))
        return false;
    const int entry = m_rowEntries[size_t(m_selectedRow)];
    if (!m_localMap.empty())
        std::memcpy(out, m_localRecords.data() + size_t(entry) * kNetSize, kNetSize);
    else
        entryToRecord(m_protocolList.data() + 4 + size_t(entry) * kListEntry, out);
    return true;
}

// Prepares the network dialog from the stored entry, a found device or the typed address, runs it,
// and sends the accepted record to the core. The result arrives later in onUpdateModifyDeviceIP().
void CRemoteChannelDlg::onbtnSetNetConfig()
{
    // The recorder's own address, mask and gateway come with its information.
    if (!m_infoRead)
        return;
    const auto* info = reinterpret_cast<const uint8_t*>(m_info);
    // strnlen() stops at the end of the field, so an address that fills it without a closing zero
    // is not read past.
    const QString entryAddress = QString::fromLocal8Bit(m_entry.address, int(strnlen(m_entry.address, sizeof m_entry.address)));
    char found[kNetSize];
    const bool selected = selectedRecord(found);
    if (!entryAddress.isEmpty()) {
        m_netDialog->setAddressText(entryAddress);
        m_netDialog->setMaskGateway(info + kRecorderMask, info + kRecorderGateway);
        m_netDialog->setFoundRecord(nullptr);
        m_netDialog->setDeviceType(3);
        // A search result replaces the stored entry only if the address field no longer shows the
        // stored address.
        if (m_address->text() != entryAddress) {
            if (m_selectedRow >= 0 && m_selectedRow == m_previousRow) {
                m_netDialog->setFoundRecord(m_lastChanged);
                m_netDialog->setDeviceType(m_type->currentIndex());
            } else if (selected) {
                m_netDialog->setFoundRecord(found);
                m_netDialog->setDeviceType(m_type->currentIndex());
            }
        }
    } else if (selected) {
        m_netDialog->setFoundRecord(found);
        m_netDialog->setDeviceType(m_type->currentIndex());
    } else {
        // Nothing picked: the address typed, the recorder's network.
        m_netDialog->setFoundRecord(nullptr);
        m_netDialog->setAddressText(m_address->text());
        m_netDialog->setMaskGateway(info + kRecorderMask, info + kRecorderGateway);
        m_netDialog->setDeviceType(3);
    }
    m_netDialog->setRecorder(info + kRecorderAddress, info + kRecorderMask, info + kRecorderGateway);
    m_netDialog->setChannel(m_channel);
    if (m_netDialog->exec() != QDialog::Accepted)
        return;
    // The network record starts at byte 8 and ends at 8 + 144 = 152, where the login begins. The
    // copy is kept because onUpdateModifyDeviceIP() takes the new address from it.
    std::memcpy(m_sent, m_netDialog->setRecord(), sizeof m_sent);
    if (CGlobalLogic* logic = CGlobalLogic::existing())
        logic->setDeviceConfig(m_deviceId, m_channel, KESSA_CONFIG_REMOTE_DEVICE_NET, m_sent, int(sizeof m_sent));
    // The core has its copy: the login is not kept here.
    std::memset(m_sent + 152, 0, 64);
    // The dialog object lives on for the next device, so the login entered for this one is removed
    // from it.
    m_netDialog->clearLogin();
}

// Handles the outcome of a network change; a result above 0 means success. The new address then
// goes to the dialog, the table, the stored result and the address field, so that they agree.
void CRemoteChannelDlg::onUpdateModifyDeviceIP(long, int, int, int result)
{
    if (result > 0) {
        FancyMessageBox::showMessage(tr("Modify Device IP Success!"));
        // The record's address is at 8 + 64 = 72 in the sent data.
        const auto* a = reinterpret_cast<const uint8_t*>(m_sent + 8 + kNetAddress);
        const QString address = dotted(a);
        m_netDialog->setAddressText(address);
        if (m_selectedRow >= 0 && m_selectedRow < m_model->rowCount()) {
            m_model->setItem(m_selectedRow, 3, cell(address));
            // The stored record is changed along with the cell, because a later click reads the
            // address from the record and not from the table. The key in m_localMap stays the old
            // address, which does no harm as later lookups go through m_rowEntries.
            const int entry = m_rowEntries[size_t(m_selectedRow)];
            if (!m_localMap.empty())
                std::memcpy(m_localRecords.data() + size_t(entry) * kNetSize + kNetAddress, a, 4);
            else
                std::memcpy(m_protocolList.data() + 4 + size_t(entry) * kListEntry + kEntryAddress, a, 4);
        }
        m_address->setText(address);
    } else {
        FancyMessageBox::showMessage(tr("Modify Device IP failed!"));
    }
    std::memcpy(m_sent + 8, m_netDialog->networkRecord(), kNetSize);
    std::memcpy(m_lastChanged, m_netDialog->networkRecord(), kNetSize);
}

void CRemoteChannelDlg::onUpdateDigRemoteChannelConfig(long, int, int)
{
}

// Checks the size in bytes of the local encoding, not in characters, so a short text in a
// multi-byte script can still be too long. The size must stay below width, which leaves one byte
// for the closing zero: a 64-byte field takes 63. A failed check also tells the user which field
// it was.
bool CRemoteChannelDlg::textFits(QLineEdit* edit, int width, const QString& label)
{
    if (edit->text().toLocal8Bit().size() < width)
        return true;
    FancyMessageBox::showMessage(tr("%1 is too long!").arg(label));
    return false;
}

// Checks the texts before the first write, so a refusal leaves m_entry unchanged and the dialog
// open. Then it stores the form in the entry, where the caller fetches it with remoteConfig().
void CRemoteChannelDlg::onbtnOK()
{
    if (!textFits(m_user, kTextWidth, tr("UserName")) || !textFits(m_password, kTextWidth, tr("Password")) ||
        !textFits(m_name, kTextWidth, tr("CfgName")) || !textFits(m_address, kAddressWidth, m_addressLabel->text()))
        return;
    RecordField e(reinterpret_cast<char*>(&m_entry), int(sizeof m_entry));
    e.setText(kNameAt, kTextWidth, m_name->text());
    bool ok = false;
    const int remote = m_remoteChannel->text().toInt(&ok);
    // The form's 4 is stored as 3; text that is not a number is stored as -1.
    e.setI32(kRemoteChannelAt, ok ? remote - 1 : -1);
    // A stored value that matched no item goes back as it came.
    if (m_stream->currentIndex() >= 0)
        e.setI32(kStreamAt, m_stream->currentIndex());
    if (m_protocol->currentIndex() >= 0)
        e.setI32(kProtocolAt, m_protocol->currentData().toInt());
    e.setText(kAddressAt, kAddressWidth, m_address->text());
    // Text that is not a number gives port 0.
    e.setI32(kPortAt, m_port->text().toInt());
    e.setText(kUserAt, kTextWidth, m_user->text());
    e.setText(kPasswordAt, kTextWidth, m_password->text());
    // Only a stored type that has an item in the box is replaced. Type 3 has none, so it survives
    // the edit.
    const int type = e.i32(kTypeAt);
    if (type >= 0 && type < m_type->count() && m_type->currentIndex() >= 0)
        e.setI32(kTypeAt, m_type->currentIndex());
    // The field can be emptied only now that the password is in the entry; clearing it earlier
    // would store an empty one.
    m_password->clear();
    clearResults();
    accept();
}

// Leaves m_entry as init() set it. The password field and the results are cleared because the
// dialog object outlives its closing.
void CRemoteChannelDlg::onbtnCancel()
{
    m_password->clear();
    clearResults();
    reject();
}
