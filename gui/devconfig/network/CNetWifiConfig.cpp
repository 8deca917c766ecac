/*
 * Edits a wireless client's settings and lets the user take a network from a search result into
 * them. onbtnSearch hands m_list out through a signal, ongetSeviceWifiDevices turns its contents
 * into table rows, and onClickedRow copies the chosen entry to m_selected and shows it. The record
 * itself changes in onSaveConfig, which merges form and m_selected once the checks have passed.
 * m_valid and m_searching hold the page state, and applyEnableRules derives from them and the
 * check boxes which controls are usable.
 */
#include "CNetWifiConfig.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>

#include "FancyMessageBox.h"
#include "NetConfigFields.h"
#include "ui_CNetWifiConfig.h"

namespace {

// The position is the signal level, 0 to 5. The strings are just marked here and get translated in
// levelText.
const char* const kLevels[] = {
    QT_TRANSLATE_NOOP("CNetWifiConfig", "NoSignal"), QT_TRANSLATE_NOOP("CNetWifiConfig", "VeryLow"),
    QT_TRANSLATE_NOOP("CNetWifiConfig", "Low"),      QT_TRANSLATE_NOOP("CNetWifiConfig", "Good"),
    QT_TRANSLATE_NOOP("CNetWifiConfig", "VeryGood"), QT_TRANSLATE_NOOP("CNetWifiConfig", "Excellent"),
};

// Exactly "WEP" in a 32-byte field: the one encryption with a key type.
bool isWep(const char* field)
{
    // The bounded length copes with a field that has no terminator and rejects longer names:
    // "WEP2" has length 4 and fails.
    return qstrnlen(field, 32) == 3 && std::memcmp(field, "WEP", 3) == 0;
}

int listCount(const char* list)
{
    // Limits the count stored at the start of the buffer so that loops and row checks stay inside
    // the entries; -1 becomes 0.
    const int n = netfields::get<int32_t>(list, 0);
    return n < 0 ? 0 : n > KESSA_WIFI_LIST_MAX ? KESSA_WIFI_LIST_MAX : n;
}

}   // namespace

CNetWifiConfig::CNetWifiConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetWifiConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetWifiConfig"));
    initConfigBuffer(KESSA_CONFIG_NET_WIFI, &m_record, int(sizeof(KESSA_NET_WIFI_CONFIG)));
    // Zeroed, so listCount gives 0 until a search has filled it.
    m_list = new char[sizeof(SDK_NetWifiDeviceAll)]();

    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({tr("SSID"), tr("AuthMode"), tr("Signal")});
    QTableView* view = ui->tableViewAPList;
    view->setModel(m_model);
    view->horizontalHeader()->setDefaultSectionSize(150);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSortIndicatorShown(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    view->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    ui->toolButtonSearch->setObjectName(QStringLiteral("NormalFunctionToolButton"));

    ui->comboBoxKeyType->addItem(tr("Hex"));
    ui->comboBoxKeyType->addItem(tr("ASCII"));
    // Matches the initial m_lastKeyType. The signals are connected further down, so this setup
    // does not run the slots.
    ui->comboBoxKeyType->setCurrentIndex(1);
    for (QLineEdit* e : {ui->lineEditIPAddress, ui->lineEditNetMask, ui->lineEditDefaultGateWay})
        netfields::setupAddressEdit(e);
    ui->lineEditPPPoEPassWord->setContextMenuPolicy(Qt::NoContextMenu);
    ui->lineEditSSID->setEnabled(false);
    setKeyTypeShown(false);

    connect(ui->checkBoxEnableWifi, &QCheckBox::stateChanged, this, &CNetWifiConfig::onstateChangedWifi);
    connect(ui->checkBoxEnableNetDHCP, &QCheckBox::stateChanged, this, &CNetWifiConfig::onstateChangedDHCP);
    connect(ui->comboBoxKeyType, &QComboBox::currentIndexChanged, this, &CNetWifiConfig::onIndexChangedKeyType);
    connect(ui->toolButtonSearch, &QToolButton::clicked, this, &CNetWifiConfig::onbtnSearch);
    connect(view, &QTableView::clicked, this, &CNetWifiConfig::onClickedRow);
}

CNetWifiConfig::~CNetWifiConfig()
{
    delete[] m_list;
    delete ui;
}

QString CNetWifiConfig::levelText(int level)
{
    // A level outside 0 to 5 falls back to the first text, so 7 shows as "NoSignal".
    return tr(kLevels[level >= 0 && level <= 5 ? level : 0]);
}

void CNetWifiConfig::setKeyTypeShown(bool shown)
{
    ui->labelKeyType->setVisible(shown);
    ui->comboBoxKeyType->setVisible(shown);
}

void CNetWifiConfig::applyEnableRules()
{
    // After a failed get nothing is editable; the flag of an older record does not count.
    const bool on = m_valid && ui->checkBoxEnableWifi->isChecked();
    ui->checkBoxEnableWifi->setEnabled(m_valid);
    ui->checkBoxEnableNetDHCP->setEnabled(m_valid);
    ui->tableViewAPList->setEnabled(m_valid);
    // Stays off while an answer is pending, even if a check box changes meanwhile and brings
    // control here.
    ui->toolButtonSearch->setEnabled(m_valid && !m_searching);
    ui->lineEditPPPoEPassWord->setEnabled(on);
    ui->comboBoxEncrypType->setEnabled(on);
    ui->comboBoxKeyType->setEnabled(on);
    const bool addresses = on && !ui->checkBoxEnableNetDHCP->isChecked();
    for (QLineEdit* e : {ui->lineEditIPAddress, ui->lineEditNetMask, ui->lineEditDefaultGateWay})
        e->setEnabled(addresses);
    ui->lineEditSSID->setEnabled(false);
}

void CNetWifiConfig::onstateChangedWifi(int)
{
    applyEnableRules();
}

void CNetWifiConfig::onstateChangedDHCP(int)
{
    applyEnableRules();
}

void CNetWifiConfig::onIndexChangedKeyType(int index)
{
    if (index == -1)
        return;
    // A key entered for one type is dropped when the type really changes, by hand or from code: 1
    // to 0 clears it, 0 to 0 does not.
    if (index != m_lastKeyType) {
        ui->lineEditPPPoEPassWord->clear();
        m_lastKeyType = index;
    }
}

void CNetWifiConfig::clearList()
{
    m_model->removeRows(0, m_model->rowCount());
    // A choice from the old list must not reach the record with a later save.
    m_selected.reset();
}

void CNetWifiConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_WIFI, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_WIFI_CONFIG*>(m_record);
    qDebug("updateWIFIConfig");
    m_valid = valid != 0;
    m_searching = false;   // a search of an earlier fill ends here
    netfields::setControlsEnabled(this, m_valid);
    ui->checkBoxEnableNetDHCP->setChecked(false);
    ui->checkBoxEnableWifi->setChecked(r->enabled != 0);
    ui->lineEditSSID->setText(netfields::text(r->ssid, int(sizeof r->ssid)));
    ui->lineEditIPAddress->setText(netfields::dotted(reinterpret_cast<const char*>(r->address)));
    ui->lineEditNetMask->setText(netfields::dotted(reinterpret_cast<const char*>(r->mask)));
    ui->lineEditDefaultGateWay->setText(netfields::dotted(reinterpret_cast<const char*>(r->gateway)));
    clearList();
    ui->comboBoxEncrypType->clear();
    const QString encryption = netfields::text(r->encryption, int(sizeof r->encryption));
    if (!encryption.isEmpty())
        ui->comboBoxEncrypType->addItem(encryption);
    if (isWep(r->encryption)) {
        // A type other than 0 or 1 selects nothing, and onSaveConfig then keeps the stored one
        // unless a network was taken over.
        ui->comboBoxKeyType->setCurrentIndex(r->keyType == 0 || r->keyType == 1 ? r->keyType : -1);
        m_lastKeyType = ui->comboBoxKeyType->currentIndex();
        setKeyTypeShown(true);
    } else {
        ui->comboBoxKeyType->setCurrentIndex(1);
        m_lastKeyType = 1;
        setKeyTypeShown(false);
    }
    ui->comboBoxEncrypType->setCurrentIndex(0);
    // Set after the key type, because changing that combo box can run onIndexChangedKeyType, which
    // clears this edit.
    ui->lineEditPPPoEPassWord->setText(netfields::text(r->key, int(sizeof r->key)));
    ui->checkBoxEnableNetDHCP->setVisible(r->dhcpOffered != 0);
    ui->checkBoxEnableNetDHCP->setChecked(r->dhcpEnabled != 0);
    // Comes after both check boxes are set, since the rules read them; the earlier signals may
    // have seen a half-filled form.
    applyEnableRules();
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetWifiConfig::onbtnSearch()
{
    // The flag holds the button off until an answer, a failed search or a new fill resets it.
    m_searching = true;
    ui->toolButtonSearch->setEnabled(false);
    emit emitSearchWifiDevices(m_list);
}

void CNetWifiConfig::onNotifyUpdateResult(int type, int result)
{
    if (type != KESSA_CONFIG_WIFI_SEARCH) {
        CConfigPageBase::onNotifyUpdateResult(type, result);
        return;
    }
    m_searching = false;
    applyEnableRules();
}

void CNetWifiConfig::ongetSeviceWifiDevices(char*)
{
    // The window has copied the answer into our own list buffer.
    m_searching = false;
    applyEnableRules();
    clearList();
    const auto* list = reinterpret_cast<const SDK_NetWifiDeviceAll*>(m_list);
    const int count = listCount(m_list);
    for (int i = 0; i < count; ++i) {
        const SDK_NetWifiDevice& e = list->entries[i];
        QList<QStandardItem*> cells{
            new QStandardItem(netfields::text(e.ssid, int(sizeof e.ssid))),
            new QStandardItem(netfields::text(e.authMode, int(sizeof e.authMode))),
            new QStandardItem(levelText(e.level)),
        };
        for (QStandardItem* c : cells)
            c->setTextAlignment(Qt::AlignCenter);
        // Row i stands for entries[i], which onClickedRow relies on, so no entry may be skipped or
        // reordered.
        m_model->appendRow(cells);
        ui->tableViewAPList->setRowHeight(i, 20);
    }
}

void CNetWifiConfig::onClickedRow(QModelIndex index)
{
    if (!index.isValid())
        return;
    // The buffer may hold a newer, shorter list than the table, so the row is checked against its
    // current count.
    if (index.row() >= listCount(m_list)) {
        m_selected.reset();
        return;
    }
    // Kept as a copy, so a new search writing into m_list cannot alter the choice.
    m_selected = reinterpret_cast<const SDK_NetWifiDeviceAll*>(m_list)->entries[index.row()];
    ui->comboBoxEncrypType->clear();
    ui->comboBoxEncrypType->addItem(netfields::text(m_selected->encryption, int(sizeof m_selected->encryption)));
    ui->comboBoxEncrypType->setCurrentIndex(0);
    if (isWep(m_selected->encryption)) {
        setKeyTypeShown(true);
        // WEP starts at Hex; if ASCII was selected, this change also clears the typed key.
        ui->comboBoxKeyType->setCurrentIndex(0);
    } else {
        setKeyTypeShown(false);
    }
    ui->lineEditSSID->setText(netfields::text(m_selected->ssid, int(sizeof m_selected->ssid)));
}

void CNetWifiConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_WIFI_CONFIG*>(m_record);
    // Every check before anything is written: a refused save leaves the record as received.
    struct Address {
        QLineEdit* edit;
        const char* message;
        quint32 value;
    };
    Address addresses[] = {
        {ui->lineEditIPAddress, QT_TR_NOOP("IP address error"), 0},
        {ui->lineEditNetMask, QT_TR_NOOP("Submask address error"), 0},
        {ui->lineEditDefaultGateWay, QT_TR_NOOP("Gateway address error"), 0},
    };
    // An empty field passes as 0, unlike a partly typed one, which is refused. The second parse
    // tells the two accepted cases apart.
    for (Address& a : addresses)
        if (netfields::parseDotted(a.edit->text(), &a.value) == netfields::Dotted::Partial) {
            FancyMessageBox::showMessage(tr(a.message));
            return;
        } else if (netfields::parseDotted(a.edit->text(), nullptr) == netfields::Dotted::Empty) {
            a.value = 0;
        }
    const quint32 address = addresses[0].value;
    const quint32 mask = addresses[1].value;
    const quint32 gateway = addresses[2].value;
    qDebug() << "Wifi IP:" << ui->lineEditIPAddress->text();
    qDebug() << "Wifi Submask:" << ui->lineEditNetMask->text();
    qDebug() << "Wifi Gateway:" << ui->lineEditDefaultGateWay->text();
    // Three empty fields give 0 on both sides and pass. An empty gateway next to an address with a
    // non-zero network part compares 0 with that part and is refused.
    if ((mask & gateway) != (mask & address)) {
        FancyMessageBox::showMessage(tr("SetGatewayFailed!"));
        return;
    }
    const QString key = ui->lineEditPPPoEPassWord->text();
    if (netfields::tooLong(key, int(sizeof r->key), true, ui->labelPPPoEPassword->text()))
        return;

    const bool enabled = ui->checkBoxEnableWifi->isChecked();
    r->enabled = enabled ? 1 : 0;
    // The SSID is never typed: it changes only with a listed network taken over.
    const int keyType = ui->comboBoxKeyType->currentIndex();
    // Uses the encryption from before any takeover. Hex is stored just for WEP with Wifi on: with
    // the box unticked, index 0 is saved as 1. No selection under WEP leaves the stored type
    // alone.
    if (!(isWep(r->encryption) && keyType < 0))
        r->keyType = isWep(r->encryption) && keyType == 0 && enabled ? 0 : 1;
    netfields::putText(r->key, int(sizeof r->key), key);
    netfields::putAddress(reinterpret_cast<char*>(r->address), address);
    netfields::putAddress(reinterpret_cast<char*>(r->mask), mask);
    netfields::putAddress(reinterpret_cast<char*>(r->gateway), gateway);
    // The chosen network comes last because its own encryption settles the key type again; for WEP
    // without a selection that is 0. The text fields are copied whole, at the record's field size.
    if (m_selected) {
        const SDK_NetWifiDevice& n = *m_selected;
        r->keyType = isWep(n.encryption) ? (keyType < 0 ? 0 : keyType) : 1;
        r->listed = 0;
        std::memcpy(r->authMode, n.authMode, sizeof r->authMode);
        std::memcpy(r->encryption, n.encryption, sizeof r->encryption);
        std::memcpy(r->ssid, n.ssid, sizeof r->ssid);
        std::memcpy(r->networkText, n.networkText, sizeof r->networkText);
    }
    // Where the device offers no DHCP the box is hidden, and the stored flag stays.
    if (r->dhcpOffered != 0)
        r->dhcpEnabled = ui->checkBoxEnableNetDHCP->isChecked() ? 1 : 0;
    CConfigPageBase::onSaveConfig();
}
