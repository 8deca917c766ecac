/*
 * Edits a device's address filter: an enable flag and two fixed-size lists of IPv4 addresses, one
 * of them shown in a table at a time. An update copies the record into m_work and shows the first
 * list. Adding or deleting changes the table and then rewrites the shown list in m_work, so the
 * table and the working copy agree and switching lists loses nothing. Only onSaveConfig copies
 * m_work back to m_record.
 */
#include "CNetIPFiliter.h"

#include <QHeaderView>
#include <QNetworkInterface>
#include <QScrollBar>
#include <QStandardItemModel>

#include <cstring>

#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetIPFiliter.h"

namespace {

// Valid because the constructor sizes the vector to the whole structure. Resizing it would break
// this view and pointers taken from it.
KESSA_NET_IPFILTER_CONFIG* filter(std::vector<char>& work)
{
    return reinterpret_cast<KESSA_NET_IPFILTER_CONFIG*>(work.data());
}

}   // namespace

// Returns a reference so that a caller can assign another provider. The static is shared by every
// page, so a replacement stays in force until it is assigned again.
std::function<QList<QHostAddress>()>& CNetIPFiliter::hostAddresses()
{
    static std::function<QList<QHostAddress>()> provider = [] { return QNetworkInterface::allAddresses(); };
    return provider;
}

CNetIPFiliter::CNetIPFiliter(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetIPFiliter)
    , m_work(sizeof(KESSA_NET_IPFILTER_CONFIG), 0)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetIPFiliter"));
    initConfigBuffer(KESSA_CONFIG_NET_IPFILTER, &m_record, int(sizeof(KESSA_NET_IPFILTER_CONFIG)));
    netfields::setupAddressEdit(ui->lineEditIP, 254);
    // The order of these two entries is a contract with list(): 0 is the banned list and 1 the
    // trusted one.
    ui->comboBoxRestrictType->addItem(tr("Black list"));
    ui->comboBoxRestrictType->addItem(tr("White list"));
    ui->toolButtonAdd->setObjectName(QStringLiteral("NormalFunctionToolButton"));
    ui->toolButtonDelete->setObjectName(QStringLiteral("NormalFunctionToolButton"));
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("IP")});
    QTableView* view = ui->tableViewIP;
    view->setModel(m_model);
    view->setColumnWidth(0, 40);
    view->setColumnWidth(1, 200);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSortIndicatorShown(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    view->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    connect(ui->toolButtonAdd, &QToolButton::clicked, this, &CNetIPFiliter::onAddIPAddress);
    connect(ui->toolButtonDelete, &QToolButton::clicked, this, &CNetIPFiliter::onDeleteIPAddress);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetIPFiliter::onstateChanged);
}

CNetIPFiliter::~CNetIPFiliter()
{
    delete ui;
}

// Gives a pointer to the first 4-byte entry of a list inside m_work, so writes through it edit the
// working copy. Any index but 1, including -1 for no selection, means the banned list.
uint8_t (*CNetIPFiliter::list(int index))[4]
{
    return index == 1 ? filter(m_work)->trusted : filter(m_work)->banned;
}

void CNetIPFiliter::appendRow(quint32 hostOrder)
{
    auto* check = new QStandardItem;
    check->setCheckable(true);
    check->setTextAlignment(Qt::AlignCenter);
    check->setEditable(false);
    auto* address = new QStandardItem(QHostAddress(hostOrder).toString());
    address->setTextAlignment(Qt::AlignCenter);
    address->setEditable(false);
    address->setData(hostOrder, Qt::UserRole);
    m_model->appendRow({check, address});
}

void CNetIPFiliter::fillTable(int index)
{
    m_model->removeRows(0, m_model->rowCount());
    uint8_t(*entries)[4] = list(index);
    for (int i = 0; i < KESSA_IPFILTER_ENTRIES; ++i) {
        // An all-zero entry is an empty slot and gets no row. With addresses in slots 0 and 2
        // only, the table shows two rows, and the next rewriteList packs them into slots 0 and 1.
        const quint32 a = netfields::address(reinterpret_cast<const char*>(entries[i]));
        if (a != 0)
            appendRow(a);
    }
}

// Rebuilds a list from the table, so the index must be that of the list on screen; otherwise the
// other list would be overwritten. Clearing first leaves the slots past the last row empty.
void CNetIPFiliter::rewriteList(int index)
{
    uint8_t(*entries)[4] = list(index);
    std::memset(entries, 0, KESSA_IPFILTER_ENTRIES * 4);
    for (int row = 0; row < m_model->rowCount() && row < KESSA_IPFILTER_ENTRIES; ++row)
        netfields::putAddress(reinterpret_cast<char*>(entries[row]), m_model->item(row, 1)->data(Qt::UserRole).toUInt());
}

void CNetIPFiliter::setListControlsEnabled(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(ui->comboBoxRestrictType), static_cast<QWidget*>(ui->lineEditIP),
                       static_cast<QWidget*>(ui->toolButtonAdd), static_cast<QWidget*>(ui->toolButtonDelete),
                       static_cast<QWidget*>(ui->tableViewIP)})
        w->setEnabled(on);
}

void CNetIPFiliter::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_IPFILTER, type, deviceId, channel))
        return;
    netfields::setControlsEnabled(this, valid != 0);
    // Replaces the whole working copy, so edits that were not saved are dropped when an update
    // arrives.
    std::memcpy(m_work.data(), m_record, m_work.size());
    ui->checkBoxEnable->setChecked(filter(m_work)->enabled != 0);
    setListControlsEnabled(ui->checkBoxEnable->isChecked() && valid);
    {
        // With the signal blocked, the table is filled once, by the call below. That call cannot
        // be left to the signal, which does not fire when the index is already 0.
        QSignalBlocker block(ui->comboBoxRestrictType);
        ui->comboBoxRestrictType->setCurrentIndex(0);
    }
    fillTable(0);
    // Connected on the first update only; a connection per update would refill the table several
    // times for one change of the box.
    if (!m_connected) {
        connect(ui->comboBoxRestrictType, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &CNetIPFiliter::onCurrentChangedIndexRestrictType);
        m_connected = true;
    }
    if (!valid)
        netfields::setControlsEnabled(this, false);
    qDebug("update IPFiliterConfig");
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetIPFiliter::onstateChanged(int state)
{
    if (state == Qt::PartiallyChecked)
        return;
    setListControlsEnabled(state == Qt::Checked);
}

void CNetIPFiliter::onCurrentChangedIndexRestrictType(int index)
{
    fillTable(index);
}

void CNetIPFiliter::onAddIPAddress()
{
    quint32 entered = 0;
    // A partly filled address and 0.0.0.0 (an empty slot) name no address.
    if (netfields::parseDotted(ui->lineEditIP->text(), &entered) != netfields::Dotted::Full || entered == 0) {
        FancyMessageBox::showMessage(QStringLiteral("Please input IpAdress"));
        return;
    }
    // IPv6 addresses of the host leave ok false and are passed over. The comparison is evaluated
    // before ok is read, so ok already belongs to this address.
    for (const QHostAddress& own : hostAddresses()()) {
        bool ok = false;
        if (own.toIPv4Address(&ok) == entered && ok) {
            FancyMessageBox::showMessage(tr("IP is HostIP!"));
            return;
        }
    }
    // Both lists are searched, not just the one shown, so an address cannot be added to one while
    // it is in the other.
    for (int i = 0; i < KESSA_IPFILTER_ENTRIES; ++i) {
        if (netfields::address(reinterpret_cast<const char*>(list(0)[i])) == entered) {
            FancyMessageBox::showMessage(tr("IP is existed in BannedList !"));
            return;
        }
        if (netfields::address(reinterpret_cast<const char*>(list(1)[i])) == entered) {
            FancyMessageBox::showMessage(tr("IP is existed in TrustList !"));
            return;
        }
    }
    if (m_model->rowCount() >= KESSA_IPFILTER_ENTRIES) {
        FancyMessageBox::showMessage(tr("IP list is full!"));
        return;
    }
    appendRow(entered);
    rewriteList(ui->comboBoxRestrictType->currentIndex());
}

// Deletes the rows whose check box is ticked; the selected row does not matter. The remaining
// addresses are collected first and the table rebuilt from them, which also clears any trace of
// the removed rows' positions.
void CNetIPFiliter::onDeleteIPAddress()
{
    std::vector<quint32> kept;
    bool any = false;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->item(row, 0)->checkState() == Qt::Checked)
            any = true;
        else
            kept.push_back(m_model->item(row, 1)->data(Qt::UserRole).toUInt());
    }
    if (!any) {
        FancyMessageBox::showMessage(tr("Please select one item!"));
        return;
    }
    m_model->removeRows(0, m_model->rowCount());
    for (quint32 a : kept)
        appendRow(a);
    rewriteList(ui->comboBoxRestrictType->currentIndex());
}

void CNetIPFiliter::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    // The flag enters the working copy only here, unlike the lists, which are kept current by each
    // edit.
    filter(m_work)->enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    std::memcpy(m_record, m_work.data(), m_work.size());
    CConfigPageBase::onSaveConfig();
}
