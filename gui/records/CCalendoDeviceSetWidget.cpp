/*
 * Keeps a grid of cards in step with the record-plan store behind CGlobalLogic. Showing the tab
 * reads the store into cards. A double-click in the tree reaches onAddDeviceToCalendo directly,
 * while a drop first passes through onAddDevicePlanByDrag; both end in buildPlanRecord, which
 * writes the store before a card is created. Removal takes the card out of m_items first and then
 * lets onBtnSave renumber what is left. m_items is the shared state: its order decides the slot
 * numbers and the grid positions, so updateItemListLayout has to run after every change to it.
 */
#include "CCalendoDeviceSetWidget.h"

#include "CCalendoDeviceSetItem.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CScrollArea.h"
#include "FancyMessageBox.h"
#include "LocalText.h"

#include <QApplication>
#include <QDebug>
#include <QDrag>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>

#include <cstring>
#include <vector>

// Callers run this before getDeviceInfo. Zeroing comes first, so the bounded strncpy leaves the
// last byte of UserName as its terminator.
void initDeviceInfo(Kessa_DeviceInfo* device)
{
    std::memset(device, 0, sizeof *device);
    std::strncpy(device->UserName, "admin", sizeof device->UserName - 1);
    device->Port = 34567;
    device->DeviceType = 2;
    device->UseCount = 1;
}

namespace {

// Copies between fixed-size text fields that need not be terminated at the source. At most toSize
// - 1 bytes are written and no terminator is added, so the target must be zeroed beforehand and
// toSize must be at least 1. With a 64-byte target, a 70-byte text is cut to 63 bytes and the last
// zero stays.
void copyText(char* to, size_t toSize, const char* from, size_t fromSize)
{
    const size_t n = strnlen(from, fromSize);
    std::memcpy(to, from, n < toSize ? n : toSize - 1);
}

// The record that onBtnSave writes over a slot no card uses. The channel has to be -1, because 0
// is a real channel number.
Kessa_CalendoDeviceInfo emptySlot(int slot)
{
    Kessa_CalendoDeviceInfo r;
    std::memset(&r, 0, sizeof r);
    r.ID = slot;
    r.DeviceID = -1;
    r.RecordChannel = -1;
    return r;
}

// Without a primary screen the width counts as 1280, which makes the layout turn wide above 980
// pixels.
int desktopWidth()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().width() : 1280;
}

} // namespace

CCalendoDeviceSetWidget::CCalendoDeviceSetWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CCalendoDeviceSetWidget"));
    setAcceptDrops(true);
    setMouseTracking(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(10);
    // The 8 matches the tree type that onDragStart lets through; changing only one of the two
    // would stop drags from this tree.
    m_deviceTree = new CDeviceTreeWidget(this, 8);
    m_deviceTree->setFixedWidth(220);
    m_deviceTree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_scrollArea = new CScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("ButtonPanelGroup"));
    m_scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel is not stretched by the scroll area; updateItemListLayout gives it a fixed size
    // instead, and the vertical scroll range follows from that.
    m_scrollArea->setWidgetResizable(false);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    m_cardPanel = new QWidget;
    m_cardPanel->setObjectName(QStringLiteral("ButtonPanelGroup"));
    m_cardPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    QWidget* active = QApplication::activeWindow();
    // A starting width only, never below 780: with no active window it is 1060 - 280 = 780. The
    // first updateItemListLayout replaces it.
    m_cardPanel->setFixedWidth(qMax(780, (active ? active->width() : 1060) - 280));
    m_cardGrid = new QGridLayout(m_cardPanel);
    m_cardGrid->setContentsMargins(20, 20, 20, 20);
    m_cardGrid->setSpacing(20);
    m_scrollArea->setWidget(m_cardPanel);
    grid->addWidget(m_deviceTree, 0, 0);
    grid->addWidget(m_scrollArea, 0, 1);

    connect(m_deviceTree, &CDeviceTreeWidget::addDeviceToCalendo, this,
            &CCalendoDeviceSetWidget::onAddDeviceToCalendo);
    connect(m_deviceTree, &CDeviceTreeWidget::dragStart, this, &CCalendoDeviceSetWidget::onDragStart);
    connect(m_scrollArea, &CScrollArea::addDevicePlanByDrag, this, &CCalendoDeviceSetWidget::onAddDevicePlanByDrag);
}

// Rereads the store each time the tab is shown, so plan changes made elsewhere appear in the
// cards. A negative count from the store is treated as an empty plan.
void CCalendoDeviceSetWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    std::vector<Kessa_CalendoDeviceInfo> table(kMaxChannels);
    std::memset(table.data(), 0, table.size() * sizeof(Kessa_CalendoDeviceInfo));
    int n = CGlobalLogic::Instance()->getAllCalendoDevices(table.data(), 0);
    n = qBound(0, n, kMaxChannels);
    syncItems(table.data(), n);
    // Cleared only after syncItems has read the records, which include the device passwords.
    std::memset(table.data(), 0, table.size() * sizeof(Kessa_CalendoDeviceInfo));
    updateItemListLayout();
}

void CCalendoDeviceSetWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateItemListLayout();
}

// Makes the cards match the records by position: existing cards are refilled, missing ones
// appended and surplus ones deleted from the end. With 5 cards and 3 records, the first three are
// refilled and the last two deleted. It leaves the grid alone, so updateItemListLayout must
// follow.
void CCalendoDeviceSetWidget::syncItems(const Kessa_CalendoDeviceInfo* records, int n)
{
    n = qBound(0, n, kMaxChannels);
    const int c = m_items.size();
    for (int i = 0; i < n && i < c; ++i) {
        m_items[i]->setFixedSize(170, 140);
        m_items[i]->setDeviceInfo(records[i]);
    }
    for (int i = c; i < n; ++i) {
        auto* card = new CCalendoDeviceSetItem(0, this);
        card->setFixedSize(170, 140);
        card->setDeviceInfo(records[i]);
        m_items.append(card);
    }
    while (m_items.size() > n)
        delete m_items.takeLast();
}

// Looks at the cards, not at the store, so it is only as current as the last syncItems or add. A
// device may appear many times, but each pair of device and channel only once.
bool CCalendoDeviceSetWidget::hasChannel(long deviceId, int channel) const
{
    for (const CCalendoDeviceSetItem* card : m_items)
        if (card->info().DeviceID == deviceId && card->info().RecordChannel == channel)
            return true;
    return false;
}

// Asks the store rather than the cards. If slots 1, 2 and 4 are held, the answer is 3.
int CCalendoDeviceSetWidget::freeSlot() const
{
    std::vector<Kessa_CalendoDeviceInfo> table(kMaxChannels);
    std::memset(table.data(), 0, table.size() * sizeof(Kessa_CalendoDeviceInfo));
    const int n = qBound(0, CGlobalLogic::Instance()->getAllCalendoDevices(table.data(), 0), kMaxChannels);
    // One element more than there are slots, so that a slot number from 1 to 36 is the index
    // itself; element 0 is not used. IDs outside that range are skipped, which keeps the write
    // below inside the array.
    bool taken[kMaxChannels + 1] = {};
    for (int i = 0; i < n; ++i)
        if (table[i].ID >= 1 && table[i].ID <= kMaxChannels)
            taken[table[i].ID] = true;
    std::memset(table.data(), 0, table.size() * sizeof(Kessa_CalendoDeviceInfo));
    for (int s = 1; s <= kMaxChannels; ++s)
        if (!taken[s])
            return s;
    return 0;
}

// The checks run in order and the first that fails shows its message: device logged in, room left,
// channel not yet present. A device the store does not know is passed over without a message. The
// channel name comes from the model, not from the caller's text.
void CCalendoDeviceSetWidget::onAddDeviceToCalendo(long deviceId, int channel, QString)
{
    Kessa_DeviceInfo device;
    initDeviceInfo(&device);
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &device) > 0) {
        if (device.LoginHandle < 1) {
            FancyMessageBox::showMessage(tr("Device is  not login,.And can not add."));
        } else if (m_items.size() >= kMaxChannels) {
            FancyMessageBox::showMessage(tr("Max record plan channel number."));
        } else if (hasChannel(deviceId, channel)) {
            FancyMessageBox::showMessage(tr("This device's id has added."));
        } else {
            const QString name = CModelManager::Instance()->channelDisplayName(deviceId, channel);
            const int slot = freeSlot();
            Kessa_CalendoDeviceInfo record;
            // The card is made only once the store has accepted the record, so a refused add
            // leaves m_items unchanged. With no free slot, buildPlanRecord is not called at all.
            if (slot > 0 && buildPlanRecord(slot, deviceId, channel, name, &record) == 1) {
                auto* card = new CCalendoDeviceSetItem(0, this);
                card->setFixedSize(170, 140);
                card->setDeviceInfo(record);
                m_items.append(card);
            }
            std::memset(&record, 0, sizeof record);
        }
    }
    std::memset(&device, 0, sizeof device);
    updateItemListLayout();
}

// Fills a record from the device's current data, stores it under the slot and copies it to out.
// The result is 1 when the store returns a positive value and -1 otherwise; out is written in both
// cases, so callers must test the result before using it.
int CCalendoDeviceSetWidget::buildPlanRecord(int slot, long deviceId, int channel, const QString& channelName,
                                             Kessa_CalendoDeviceInfo* out)
{
    Kessa_CalendoDeviceInfo r;
    // Needed by the copyText calls below, which write no terminators.
    std::memset(&r, 0, sizeof r);
    r.ID = slot;
    Kessa_DeviceInfo device;
    initDeviceInfo(&device);
    // For an unknown device the slot is still written, with -1 for device and channel as in
    // emptySlot.
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &device) <= 0) {
        r.DeviceID = -1;
        r.RecordChannel = -1;
    } else {
        r.DeviceID = int32_t(deviceId);
        copyText(r.Name, sizeof r.Name, device.Name, sizeof device.Name);
        copyText(r.Address, sizeof r.Address, device.Address, sizeof device.Address);
        r.Port = device.Port;
        copyText(r.CloudID, sizeof r.CloudID, device.CloudID, sizeof device.CloudID);
        copyText(r.MAC, sizeof r.MAC, device.MAC, sizeof device.MAC);
        copyText(r.UserName, sizeof r.UserName, device.UserName, sizeof device.UserName);
        copyText(r.Password, sizeof r.Password, device.Password, sizeof device.Password);
        r.RecordChannel = channel;
        LocalText::copyInto(r.ChannelName, sizeof r.ChannelName, channelName, 63);
        r.StreamType = 0;
        r.DeviceType = device.DeviceType;
        r.LoginType = device.LoginType;
        r.VendorType = device.Vendor;
        r.RecordLen = 10;
        r.AlarmRecordLen = 60;
    }
    std::memset(&device, 0, sizeof device);
    const int result = CGlobalLogic::Instance()->addCalendoDevice(r);
    FancyMessageBox::showIfNoPower(result);
    std::memcpy(out, &r, sizeof r);
    std::memset(&r, 0, sizeof r);
    return result > 0 ? 1 : -1;
}

// Removes the first card that matches; one match is enough because hasChannel keeps pairs unique.
// The card must leave m_items before onBtnSave runs, or it would keep its slot.
void CCalendoDeviceSetWidget::onRemoveDevice(long deviceId, int channel, long)
{
    for (int i = 0; i < m_items.size(); ++i) {
        CCalendoDeviceSetItem* card = m_items[i];
        if (card->info().DeviceID == deviceId && card->info().RecordChannel == channel) {
            m_items.removeAt(i);
            CGlobalLogic::Instance()->removeCalendoTime(deviceId, channel);
            // Hidden right away: the card is deleted later, and updateItemListLayout no longer
            // reaches it through m_items.
            card->hide();
            // The delete button's own click is still running.
            card->deleteLater();
            break;
        }
    }
    onBtnSave();
    updateItemListLayout();
}

// Brings the store back to slots 1..n in card order and blanks the rest up to 36. After the first
// of three cards is removed, the cards with IDs 2 and 3 are rewritten as 1 and 2, and slot 3
// becomes empty.
void CCalendoDeviceSetWidget::onBtnSave()
{
    CGlobalLogic* f = CGlobalLogic::Instance();
    for (int s = 1; s <= kMaxChannels; ++s) {
        qDebug() << "CCalendoDeviceSetWidget::onBtnSave" << s - 1;
        if (s - 1 < m_items.size()) {
            // A reference, so the new ID also lands in the card's own record; the next call then
            // finds it in place and skips the write.
            Kessa_CalendoDeviceInfo& info = m_items[s - 1]->info();
            if (info.ID == s)
                continue;
            info.ID = s;
            f->addCalendoDevice(info);
        } else {
            f->addCalendoDevice(emptySlot(s));
        }
    }
}

// Rebuilds the grid from m_items: all cards and fillers are taken out, then placed row by row.
// removeWidget only detaches a widget, so the same cards and fillers are used again when the
// column count switches between 4 and 6.
void CCalendoDeviceSetWidget::updateItemListLayout()
{
    qDebug() << "CCalendoDeviceSetWidget::updateItemListLayout" << "Before";
    const bool wide = width() > desktopWidth() - 300;
    for (CCalendoDeviceSetItem* f : m_fillers)
        m_cardGrid->removeWidget(f);
    for (CCalendoDeviceSetItem* card : m_items)
        m_cardGrid->removeWidget(card);
    m_columns = wide ? 6 : 4;
    // Rounds up: 9 cards in 4 columns give (9 + 3) / 4 = 3 rows. The height is then 3 * 160 + 20 =
    // 500, which is three cards of 140, two gaps of 20 and the two margins of 20.
    const int rows = (int(m_items.size()) + m_columns - 1) / m_columns;
    m_cardPanel->setFixedSize(wide ? 1160 : 780, rows * 160 + 20);
    for (int i = 0; i < m_items.size() && i < kMaxChannels; ++i) {
        m_cardGrid->addWidget(m_items[i], i / m_columns, i % m_columns);
        m_items[i]->show();
        // A row ends at its last column or at the last card. With 6 cards in 4 columns these are
        // cards 3 and 5, and both fillers go into column 4, behind the card columns.
        const bool rowEnd = (i % m_columns) == m_columns - 1 || i == m_items.size() - 1;
        if (rowEnd) {
            const int row = i / m_columns;
            // Fillers are indexed by row and created on first need; they are kept when rows
            // disappear.
            while (m_fillers.size() <= row) {
                auto* filler = new CCalendoDeviceSetItem(2, this);
                filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                filler->setMinimumWidth(0);
                filler->setMaximumWidth(QWIDGETSIZE_MAX);
                filler->setFixedHeight(140);
                m_fillers.append(filler);
            }
            m_cardGrid->addWidget(m_fillers[row], row, m_columns);
            m_fillers[row]->show();
        }
    }
    // Fillers of rows that no longer exist stay out of the grid.
    for (int r = rows; r < m_fillers.size(); ++r)
        m_fillers[r]->hide();
    qDebug() << "CCalendoDeviceSetWidget::updateItemListLayout" << "After";
}

// Starts a drag whose data is the device ID and channel joined by an underscore, such as 12_3. The
// format has to stay in step with what CScrollArea reads from a drop. The drag object owns the
// mime data, and exec returns only when the drag has ended.
void CCalendoDeviceSetWidget::onDragStart(long deviceId, int channel, int treeType)
{
    if (treeType != 8)
        return;
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(CScrollArea::kMimeType), QStringLiteral("%1_%2").arg(deviceId).arg(channel).toLocal8Bit());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

// Channel -1 stands for the whole device and asks for confirmation first; lower values and device
// IDs below 1 are ignored.
void CCalendoDeviceSetWidget::onAddDevicePlanByDrag(long deviceId, int channel)
{
    if (deviceId < 1 || channel < -1)
        return;
    Kessa_DeviceInfo device;
    initDeviceInfo(&device);
    if (channel == -1) {
        if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                  tr("Do you want to add all channel of this device?"), tr("Yes"), tr("No")) != 0)
            return;
        if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &device) <= 0)
            return;
        // Taken before the record is cleared. With 4 analog and 2 digital channels the loop adds
        // channels 0 to 5. Each passes through all the checks of onAddDeviceToCalendo, so each
        // refused channel shows its own message.
        const int count = device.AnalogChan + device.DigitalChan;
        std::memset(&device, 0, sizeof device);
        for (int c = 0; c < count; ++c)
            onAddDeviceToCalendo(deviceId, c, QString());
        return;
    }
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &device) > 0)
        onAddDeviceToCalendo(deviceId, channel, CModelManager::Instance()->channelDisplayName(deviceId, channel));
    else
        FancyMessageBox::showMessage(tr("Device is not existing."));
    std::memset(&device, 0, sizeof device);
}
