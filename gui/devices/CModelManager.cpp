/*
 * Keeps the shared item models behind the device trees, device tables, alarm list and view
 * projects in step with what the core reports. Signals from the global logic arrive in slots that
 * edit the models, while a hash index per model, maintained from the models' own row signals,
 * finds devices and groups by id. Channel names and decoder status are asked for with heap buffers
 * that travel with the request and are freed by the answering slot. A worker thread repeats those
 * requests for logged-in devices; it emits signals and leaves the models alone. Alarm rows are
 * appended up to a cap, then cleared and deleted in slices.
 */
#include "CModelManager.h"

#include "CGlobalData.h"
#include "CMainIni.h"
#include "CMyThread.h"
#include "Skin.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

CModelManager* CModelManager::s_instance = nullptr;

namespace {

// Request buffers handed to the core: freed by the answer slot, or after the
// core has stopped when no answer came.
std::mutex g_pendingLock;
// Both the refresh thread and the slots add buffers here, so the set is touched only with
// g_pendingLock held.
QSet<char*> g_pending;
bool g_freeHooked = false;

// The buffer is zeroed, so text fields the core leaves unwritten read as empty. It stays
// registered until freeRequestBuffer takes it back.
char* newRequestBuffer(int size)
{
    char* buffer = static_cast<char*>(std::calloc(size_t(size), 1));
    std::lock_guard<std::mutex> hold(g_pendingLock);
    g_pending.insert(buffer);
    return buffer;
}

void freeRequestBuffer(char* buffer)
{
    {
        std::lock_guard<std::mutex> hold(g_pendingLock);
        // The entry has to go before the memory does. If the buffer were freed first, another
        // thread could get the same address from calloc and register it, and this removal would
        // then strike out the new request's entry.
        g_pending.remove(buffer);
    }
    std::free(buffer);
}

void freeOutstandingBuffers()
{
    std::lock_guard<std::mutex> hold(g_pendingLock);
    for (char* b : std::as_const(g_pending))
        std::free(b);
    g_pending.clear();
}

// Core text fields may fill their whole width without a terminator. The length is bounded by the
// field, so a full 64-byte field gives 64 bytes of text and a shorter one stops at its zero.
QString local8(const char* text, size_t field)
{
    return QString::fromLocal8Bit(text, qsizetype(strnlen(text, field)));
}

// Takes the field width from the array type, so the bound cannot disagree with the struct. A plain
// pointer has lost its width and needs the two-argument form.
template <size_t N> QString local8(const char (&text)[N])
{
    return local8(text, N);
}

// The record is initialised before the read, so it holds defined values even when the read fails.
// Callers still have to test the result before they rely on it.
bool readDevice(long id, Kessa_DeviceInfo* d)
{
    Kessa_InitDeviceInfo(d);
    return CGlobalLogic::Instance()->getDeviceInfo(id, d) > 0;
}

// Analog channels are numbered first and digital ones follow. With 4 analog and 8 digital channels
// the count is 12, channels 0 to 3 are analog and 4 to 11 digital; the decoder status slot depends
// on that order.
int channelCount(const Kessa_DeviceInfo& d)
{
    return d.AnalogChan + d.DigitalChan;
}

QStandardItem* centred(const QString& text, bool editable = false)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(editable);
    return item;
}

// A cell of the alarm list. Taking an item out of a model reads the item's
// private part; after hours of alarms the cells of a long list lie scattered
// through the heap, and the clear of 90,000 rows spent most of its time
// waiting for memory, one cell after the other. The cell's own type lets the
// clear ask for those parts a few dozen cells ahead, so the waits overlap.
class AlarmCell : public QStandardItem
{
public:
    // A type number of its own lets fetchCellsAhead recognise these cells before it casts. Plain
    // items in the same model fail the test and are left alone.
    static constexpr int kType = QStandardItem::UserType + 80;
    explicit AlarmCell(const QString& text)
        : QStandardItem(text)
    {
    }
    int type() const override { return kType; }
    // A hint only: nothing is read here. The private part spans two lines.
    void fetchPrivatePart() const
    {
        const char* part = reinterpret_cast<const char*>(d_ptr.data());
        __builtin_prefetch(part);
        __builtin_prefetch(part + 64);
    }
};

QStandardItem* alarmCell(const QString& text)
{
    QStandardItem* item = new AlarmCell(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// Cells ahead of the one being taken out: far enough for a memory read to
// finish, near enough for the fetched lines to stay in the cache.
constexpr qsizetype kFetchAhead = 32;

void fetchCellsAhead(const QStandardItemModel* m, qsizetype cell, qsizetype cells, int columns)
{
    // The item first (its address is in the model's row), then, once that
    // has come, its private part (its address is in the item).
    const qsizetype far = cell + 2 * kFetchAhead;
    // With 6 columns and cell 0, far is 64 and so names row 10, column 4, while near is 32, row 5,
    // column 2. By the time the clearing reaches a cell, its item was asked for 64 cells earlier
    // and its private part 32 cells earlier. The bounds tests end the lookahead near the last row.
    if (far < cells) {
        if (const QStandardItem* item = m->item(int(far / columns), int(far % columns)))
            __builtin_prefetch(item);
    }
    const qsizetype near = cell + kFetchAhead;
    if (near < cells) {
        const QStandardItem* item = m->item(int(near / columns), int(near % columns));
        if (item && item->type() == AlarmCell::kType)
            static_cast<const AlarmCell*>(item)->fetchPrivatePart();
    }
}

} // namespace

CModelManager* CModelManager::Instance()
{
    if (!s_instance)
        s_instance = new CModelManager();
    return s_instance;
}

// Gives the manager without creating one, so callers must expect null before the first Instance()
// and after UnInstance().
CModelManager* CModelManager::existing()
{
    return s_instance;
}

void CModelManager::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

// Creates the models, hooks the row index to them and only then connects the core's signals, so
// rows made by a report are indexed from the start. The global logic is fetched first because both
// the vendor column and the connections need it.
CModelManager::CModelManager()
{
    CGlobalLogic* logic = CGlobalLogic::Instance();
    // Registering the type by name lets log records be passed through queued connections.
    qRegisterMetaType<Kessa_LogInfo>("Kessa_LogInfo");
    {
        std::lock_guard<std::mutex> hold(g_pendingLock);
        // The flag outlives the manager: a second manager made after UnInstance() adds no second
        // hook. The connection has no receiver object, so it also holds when the manager is
        // deleted before the logic.
        if (!g_freeHooked) {
            g_freeHooked = true;
            // destroyed() comes after the facade's destructor has stopped the core.
            connect(logic, &QObject::destroyed, [] {
                // This call takes g_pendingLock itself and the mutex is not recursive, so it must
                // finish before the lock below is taken.
                freeOutstandingBuffers();
                std::lock_guard<std::mutex> again(g_pendingLock);
                g_freeHooked = false;
            });
        }
    }

    for (int k = 0; k < ModelKindCount; ++k)
        m_models[k] = new QStandardItemModel(this);

    const QString cloud = CMainIni::getDefaultCloudName();
    // Fixed once here, because lanRow has to add a vendor cell exactly when the header has the
    // column. With it the LAN table has six columns, without it five.
    m_vendorColumn = logic->getVendorCap() > 1;
    QStringList lan{QString(), tr("Name"), cloud, tr("IP/Port")};
    if (m_vendorColumn)
        lan << tr("Vendor");
    lan << tr("Group");
    m_models[ModelLanSearch]->setHorizontalHeaderLabels(lan);
    m_models[ModelAddedDevices]->setHorizontalHeaderLabels(
        {QString(), tr("Name"), cloud, tr("IP/Port"), tr("Group"), tr("Status"), tr("Operation")});
    m_models[ModelAlarmList]->setHorizontalHeaderLabels(
        {tr("No."), tr("Processing Status"), tr("Alarm Type"), tr("Time"), tr("Device"), tr("Channel")});
    m_models[ModelPlans]->setHorizontalHeaderLabels({tr("Plan Name"), tr("Plan Description"), tr("Operation")});
    m_models[ModelUpgrade]->setHorizontalHeaderLabels({QString(), tr("Device Name"), tr("Device Status"),
                                                       tr("Device Type"), tr("Group"), tr("Upgrade Progress"),
                                                       tr("Result")});

    // Done before any row exists and before getModel can hand a model out. Slots run in the order
    // they were connected, so the index is already up to date when later listeners hear of
    // inserted rows.
    for (int k = 0; k < ModelKindCount; ++k)
        watchDeviceRows(k);

    connect(m_models[ModelCheckTree], &QStandardItemModel::itemChanged, this, &CModelManager::onTreeItemChanged);
    // The request signals are also emitted from the refresh thread. The default connection type
    // compares the emitting thread with the receiver's thread and queues the call when they
    // differ.
    connect(this, &CModelManager::getChannelName, logic, &CGlobalLogic::onGetChannelName);
    connect(this, &CModelManager::getDecoderStatus, logic, &CGlobalLogic::onGetDecoderStatus);
    connect(logic, &CGlobalLogic::updateChannelNames, this, &CModelManager::onUpdateChannelName);
    connect(logic, &CGlobalLogic::updateDecoderStatus, this, &CModelManager::onUpdateDecoderStatus);
    connect(logic, &CGlobalLogic::updateFishEyeEnable, this, &CModelManager::onUpdateFishEyeEnable);
    connect(logic, &CGlobalLogic::outputModeConfigChanged, this, &CModelManager::onOutputModeConfigChanged);
    connect(logic, &CGlobalLogic::groupAdded, this, &CModelManager::onGroupAdded);
    connect(logic, &CGlobalLogic::deviceAdded, this, &CModelManager::onDeviceAdded);
    connect(logic, &CGlobalLogic::deviceRemoved, this, &CModelManager::onDeviceRemoved);
    connect(logic, &CGlobalLogic::groupRemoved, this, &CModelManager::onGroupRemoved);
    connect(logic, &CGlobalLogic::deviceConnected, this, &CModelManager::onDeviceConnected);
    connect(logic, &CGlobalLogic::deviceDisconected, this, &CModelManager::onDeviceDisconnected);
    connect(logic, &CGlobalLogic::realPlayStarted, this, &CModelManager::onRealPlayStarted);
    connect(logic, &CGlobalLogic::realPlayStoped, this, &CModelManager::onRealPlayStoped);
    connect(logic, &CGlobalLogic::viewProjectAdded, this, &CModelManager::onViewProjectAdded);
    connect(logic, &CGlobalLogic::searchedOneDevice, this, &CModelManager::onDeviceSearched);
    connect(logic, &CGlobalLogic::updateDeviceStatus, this, &CModelManager::onDeviceStatusChanged);
    connect(logic, &CGlobalLogic::updateDeviceInfo, this, &CModelManager::onUpdateDeviceInfo);
    connect(logic, &CGlobalLogic::alarmInfo, this, &CModelManager::onAlarmInfo);
}

CModelManager::~CModelManager()
{
    // The worker uses this object, so it has to be joined before any member goes. The kept
    // prototype items and the cleared alarm cells belong to no model and are deleted here; the
    // models are children and go with the QObject base.
    stopRefresh();
    for (ChannelPrototypes& kept : m_channelPrototypes)
        qDeleteAll(kept.items);
    for (QStandardItem* item : m_clearedAlarmItems)
        delete item;
}

QStandardItemModel* CModelManager::getModel(int kind) const
{
    if (kind < 0 || kind >= ModelKindCount)
        return nullptr;
    return m_models[kind];
}

// The skin path is part of the key, so another skin gets its own entries. Copies of one cached
// icon share a cache key, and hasChannelsAsConnectMakes compares those keys to tell which picture
// an item shows; icons built outside this cache would not match.
QIcon CModelManager::icon(const char* name) const
{
    // One icon per picture: tens of thousands of items share them.
    static QHash<QString, QIcon> cache;
    const QString path = skinPath() + QLatin1String(name);
    auto it = cache.find(path);
    if (it == cache.end())
        it = cache.insert(path, QIcon(path));
    return it.value();
}

QString CModelManager::channelText(int channel)
{
    // Tens of thousands of channel items share these texts: made once per
    // number (again if the translation changed).
    static QString prefix;
    static QList<QString> texts;
    const QString word = tr("Channel");
    if (word != prefix) {
        prefix = word;
        texts.clear();
    }
    // Numbers outside 0 to 1023 are formatted on the spot and not kept, which bounds the list.
    // Channel -1 gives the word followed by 0.
    if (channel < 0 || channel >= 1024)
        return QStringLiteral("%1%2").arg(word).arg(channel + 1);
    // Fills the gap up to the wanted number: asked for channel 3 on an empty list, it appends the
    // texts for 1 to 4 and returns the one ending in 4.
    while (texts.size() <= channel)
        texts << QStringLiteral("%1%2").arg(word).arg(texts.size() + 1);
    return texts[channel];
}

// ---------------------------------------------------------------- lookups

QStandardItem* CModelManager::findGroupItem(int kind, int groupId) const
{
    if (kind < ModelDeviceTree || kind > ModelAlarmTree)
        return nullptr;
    // the first such row, as a walk from the top finds it
    QStandardItem* first = nullptr;
    int firstRow = -1;
    for (auto it = m_groupRows[kind].constFind(groupId); it != m_groupRows[kind].constEnd() && it.key() == groupId;
         ++it) {
        QStandardItem* g = it.value();
        const int r = g->row();
        // A row of -1 means the item is no longer a top-level row. Otherwise the smaller row wins:
        // with duplicates in rows 5 and 2, row 2 is returned whatever order the hash yields them
        // in.
        if (r < 0 || (firstRow >= 0 && r > firstRow))
            continue;
        if (g->data(RoleNodeKind).toInt() == NodeGroup && g->data(RoleId).toInt() == groupId) {
            first = g;
            firstRow = r;
        }
    }
    return first;
}

// Trees are looked up through the index, and each hit is checked against its roles, since the
// index knows only what the item said when it was inserted. For the two device tables the result
// is the item in column 0, which carries the row's data. Other kinds give null.
QStandardItem* CModelManager::findDeviceItem(int kind, long deviceId) const
{
    if (kind >= ModelDeviceTree && kind <= ModelAlarmTree) {
        for (auto it = m_deviceRows[kind].constFind(deviceId); it != m_deviceRows[kind].constEnd() && it.key() == deviceId;
             ++it) {
            QStandardItem* d = it.value();
            if (d->data(RoleNodeKind).toInt() == NodeDevice && d->data(RoleId).toLongLong() == deviceId)
                return d;
        }
        return nullptr;
    }
    if (kind == ModelAddedDevices || kind == ModelUpgrade) {
        const int row = tableRowOf(kind, deviceId);
        return row >= 0 ? m_models[kind]->item(row, 0) : nullptr;
    }
    return nullptr;
}

// The index stores items rather than row numbers, because rows shift when others are removed; the
// number is asked of the item at the moment it is needed. Tables without an index are scanned from
// the top. The result is -1 when the device has no row.
int CModelManager::tableRowOf(int kind, long deviceId) const
{
    if (!isDeviceTable(kind)) {
        QStandardItemModel* m = m_models[kind];
        for (int r = 0; r < m->rowCount(); ++r) {
            QStandardItem* i = m->item(r, 0);
            if (i && i->data(RoleId).toLongLong() == deviceId)
                return r;
        }
        return -1;
    }
    int row = -1;
    for (auto it = m_deviceRows[kind].constFind(deviceId); it != m_deviceRows[kind].constEnd() && it.key() == deviceId;
         ++it) {
        const int r = it.value()->row();
        if (r >= 0 && (row < 0 || r < row))
            row = r;   // the first row, as a walk from the top finds it
    }
    return row;
}

// Keeps the index through the model's own signals, so code that adds or removes rows need not
// mention it. The price is a rule: rows must not be inserted or removed in these models while
// their signals are blocked, or the index keeps pointers to deleted items or misses new ones.
void CModelManager::watchDeviceRows(int kind)
{
    if (!isTreeKind(kind) && !isDeviceTable(kind))
        return;
    QStandardItemModel* m = m_models[kind];
    connect(m, &QAbstractItemModel::rowsInserted, this,
            [this, kind](const QModelIndex& parent, int first, int last) { indexDeviceRows(kind, parent, first, last, true); });
    // The signal before the removal is used because the items still exist then and can be asked
    // for their id.
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, kind](const QModelIndex& parent, int first, int last) { indexDeviceRows(kind, parent, first, last, false); });
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, [this, kind] {
        m_deviceRows[kind].clear();
        m_groupRows[kind].clear();
    });
}

// Handles rows entering or leaving at each level. An item is filed under the id and node kind it
// has at that moment, so both roles must be set before the item goes into the model, and the id
// must not change while it is there; otherwise the removal would look under the wrong key.
void CModelManager::indexDeviceRows(int kind, const QModelIndex& parent, int first, int last, bool added)
{
    QStandardItemModel* m = m_models[kind];
    auto note = [&](QStandardItem* item) {
        if (!item)
            return;
        if (isTreeKind(kind) && item->data(RoleNodeKind).toInt() != NodeDevice)
            return;
        const long id = long(item->data(RoleId).toLongLong());
        if (added) {
            m_deviceRows[kind].insert(id, item);
            return;
        }
        // Several items may share an id, so only the entry for this very item is erased.
        for (auto it = m_deviceRows[kind].find(id); it != m_deviceRows[kind].end() && it.key() == id;) {
            if (it.value() == item)
                it = m_deviceRows[kind].erase(it);
            else
                ++it;
        }
    };
    if (isDeviceTable(kind)) {
        if (parent.isValid())
            return;
        for (int r = first; r <= last; ++r)
            note(m->item(r, 0));
        return;
    }
    if (!parent.isValid()) {
        // Group rows: the devices they carry come and go with them.
        for (int r = first; r <= last; ++r) {
            QStandardItem* group = m->item(r);
            if (!group || group->data(RoleNodeKind).toInt() != NodeGroup)
                continue;
            const int id = group->data(RoleId).toInt();
            if (added)
                m_groupRows[kind].insert(id, group);
            else
                m_groupRows[kind].remove(id, group);
            for (int c = 0; c < group->rowCount(); ++c)
                note(group->child(c));
        }
        return;
    }
    // Only top-level groups and the devices directly below them are indexed; channels are found by
    // walking their device's rows.
    if (parent.parent().isValid())
        return;   // channels under a device
    QStandardItem* group = m->itemFromIndex(parent);
    if (!group || group->data(RoleNodeKind).toInt() != NodeGroup)
        return;
    for (int r = first; r <= last; ++r)
        note(group->child(r));
}

// Compares the channel role instead of using the row number. A single-channel device without rows
// stands for its channel, and is returned whichever channel number was asked for.
QStandardItem* CModelManager::findChannelItem(int kind, long deviceId, int channel, int nodeKind) const
{
    QStandardItem* d = findDeviceItem(kind, deviceId);
    if (!d)
        return nullptr;
    for (int r = 0; r < d->rowCount(); ++r) {
        QStandardItem* c = d->child(r);
        if (c && c->data(RoleNodeKind).toInt() == nodeKind && c->data(RoleChannel).toInt() == channel)
            return c;
    }
    if (d->rowCount() == 0 && d->data(RoleSingleChannel).toInt() == 1)
        return d;
    return nullptr;
}

// The check tree is used because onDeviceAdded gives its devices channel rows even before a login,
// and the names received from the core are written to it. The generic numbered text is the answer
// for an unreadable device, a device of type 2 or a channel out of range.
QString CModelManager::channelDisplayName(long deviceId, int channel) const
{
    const QString text = channelText(channel);
    Kessa_DeviceInfo d;
    if (!readDevice(deviceId, &d) || d.DeviceType == 2)
        return text;
    QStandardItem* item = findDeviceItem(ModelCheckTree, deviceId);
    if (!item || channel >= channelCount(d) || channel < 0)
        return text;
    QStandardItem* c = item->child(channel);
    return c ? c->text() : text;
}

// Analog channels and devices of type 2 count as online whenever the record can be read; a digital
// one depends on the last decoder status, kept in its check tree row. With 4 analog and 8 digital
// channels, channel 3 gives 1 at once, channel 6 reads row 6 and channel 12 gives 0.
int CModelManager::channelState(long deviceId, int channel) const
{
    Kessa_DeviceInfo d;
    if (!readDevice(deviceId, &d))
        return 0;
    if (d.DeviceType == 2)
        return 1;
    if (channel >= 0 && channel < d.AnalogChan)
        return 1;
    QStandardItem* item = findDeviceItem(ModelCheckTree, deviceId);
    if (!item || channel < 0 || channel >= channelCount(d))
        return 0;
    QStandardItem* c = item->child(channel);
    return c ? c->data(RoleOnline).toInt() : 0;
}

// The answer comes later through onUpdateDecoderStatus, which frees the buffer. The return value
// of 1 means only that the request was sent.
int CModelManager::requestDecoderStatus(long deviceId)
{
    emit getDecoderStatus(deviceId, newRequestBuffer(kDecoderBufferSize));
    return 1;
}

// ---------------------------------------------------------------- items

QStandardItem* CModelManager::makeGroupItem(int kind, const Kessa_DeviceGroupInfo& group) const
{
    const QString text = group.ID == 0 ? tr("Default Group") : local8(group.Name);
    auto* item = new QStandardItem(icon("/icons/Group.png"), text);
    item->setEditable(false);
    item->setData(NodeGroup, RoleNodeKind);
    item->setData(group.ID, RoleId);
    item->setData(text, RoleName);
    item->setToolTip(text);
    if (kind == ModelCheckTree) {
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
    }
    return item;
}

// Each model needs its own item, since an item can belong to one model only. Decoder and source
// tree items start with the connected picture because rows there are made for connected devices;
// elsewhere the disconnected picture stands until setConnectedRoles changes it. RoleConnected
// starts at 0 in both cases.
QStandardItem* CModelManager::makeDeviceItem(int kind, const Kessa_DeviceInfo& device) const
{
    const bool single = device.DeviceType == 2;
    const QString name = local8(device.Name);
    QStandardItem* item;
    if (kind == ModelDecoderTree || kind == ModelSourceTree) {
        item = new QStandardItem(icon(kind == ModelDecoderTree ? "/icons/DVR_Connected.png" : "/icons/IPC_Connected.png"),
                                 name);
        item->setData(device.DeviceType, RoleDeviceType);
    } else {
        item = new QStandardItem(icon(single ? "/icons/IPC_Disconnected.png" : "/icons/DVR_Disconnected.png"), name);
    }
    item->setEditable(false);
    item->setSelectable(true);
    item->setData(NodeDevice, RoleNodeKind);
    item->setData(single ? 1 : 0, RoleSingleChannel);
    item->setData(device.ID, RoleId);
    item->setData(name, RoleName);
    item->setData(0, RoleConnected);
    item->setData(device.Vendor, RoleVendor);
    item->setData(device.GroupID, RoleGroupId);
    item->setData(kind, RoleOrigin);
    item->setToolTip(name);
    if (kind == ModelCheckTree) {
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
    }
    return item;
}

// A channel made at a connect carries origin 3, a vendor and stream 2; one made beforehand carries
// origin 1 and neither of the others. hasChannelsAsConnectMakes uses the origin to tell the two
// apart, so a role added here may need a matching test there.
QStandardItem* CModelManager::makeChannelItem(int kind, const Kessa_DeviceInfo& device, int channel,
                                              bool atConnect) const
{
    const QString text = channelText(channel);
    auto* item = new QStandardItem(icon("/icons/Channel_Disconnected.png"), text);
    item->setEditable(false);
    item->setSelectable(true);
    item->setData(NodeChannel, RoleNodeKind);
    item->setData(0, RoleSingleChannel);
    item->setData(1, RoleOnline);
    item->setData(channel, RoleChannel);
    item->setData(device.ID, RoleOwnerDevice);
    if (atConnect) {
        item->setData(2, RoleStream);
        item->setData(device.Vendor, RoleVendor);
        item->setData(3, RoleOrigin);
    } else {
        item->setData(1, RoleOrigin);
    }
    item->setToolTip(text);
    if (kind == ModelCheckTree) {
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
    }
    return item;
}

QList<QStandardItem*> CModelManager::makeChannelItems(int kind, const Kessa_DeviceInfo& device, int count,
                                                     bool atConnect) const
{
    QList<QStandardItem*> channels;
    if (count <= 0)
        return channels;
    channels.reserve(count);
    // The channels of every device differ from those of the same number
    // (kind, vendor and time of making alike) only in their owner: copies
    // of kept first items, with one role written, instead of a dozen each.
    const QString word = tr("Channel");
    const qint64 iconKey = icon("/icons/Channel_Disconnected.png").cacheKey();
    const bool checkable = kind == ModelCheckTree;
    // The kind matters only through the check box, so the other trees share one set. Vendor 5 at
    // connect in the check tree gives 5 * 4 + 2 + 1 = 23, and without the box 22.
    const quint64 key = (quint64(quint32(device.Vendor)) << 2) | (atConnect ? 2u : 0u) | (checkable ? 1u : 0u);
    ChannelPrototypes& kept = m_channelPrototypes[key];
    // The copies take over the text and icon of the kept items, so a new translation or skin makes
    // the whole set outdated. Items already cloned into models are independent of it.
    if (kept.word != word || kept.iconKey != iconKey) {
        qDeleteAll(kept.items);
        kept.items.clear();
        kept.word = word;
        kept.iconKey = iconKey;
    }
    // The set grows to the largest count asked for so far. After a device with 4 channels, one
    // with 16 adds numbers 4 to 15 only. The owner is 0 in the kept items, as the loop below
    // writes the real one into each copy.
    for (int c = int(kept.items.size()); c < count; ++c) {
        Kessa_DeviceInfo owner = device;
        owner.ID = 0;
        kept.items << makeChannelItem(kind, owner, c, atConnect);
    }
    for (int c = 0; c < count; ++c) {
        // The clone belongs to no model yet, so writing its owner sends no signal. Ownership
        // passes to the caller, who appends the items to a device.
        QStandardItem* item = kept.items[c]->clone();
        item->setData(device.ID, RoleOwnerDevice);
        channels << item;
    }
    return channels;
}

void CModelManager::setDisconnectedIcon(QStandardItem* item) const
{
    item->setIcon(icon(item->data(RoleSingleChannel).toInt() == 1 ? "/icons/IPC_Disconnected.png"
                                                                  : "/icons/DVR_Disconnected.png"));
}

// ---------------------------------------------------------------- groups and devices

void CModelManager::onGroupAdded(Kessa_DeviceGroupInfo group)
{
    for (int k = ModelDeviceTree; k <= ModelAlarmTree; ++k)
        m_models[k]->appendRow(makeGroupItem(k, group));
}

// Removing the group's row takes its devices and channels with it, and the row signals drop their
// index entries beforehand.
void CModelManager::onGroupRemoved(long groupId)
{
    for (int k = ModelDeviceTree; k <= ModelAlarmTree; ++k) {
        if (QStandardItem* g = findGroupItem(k, int(groupId)))
            m_models[k]->removeRow(g->row());
    }
}

// Adds one device to the trees and to both tables, after which its status is brought up to date.
// The record is read again from the core, since the login fields of the copy passed in may be
// outdated; a device the core cannot report gets no rows.
void CModelManager::onDeviceAdded(Kessa_DeviceInfo device)
{
    Kessa_DeviceInfo check;
    if (!readDevice(device.ID, &check))
        return;
    // A device may have logged in (or failed to) before its rows existed:
    // the core logs the stored devices in while the operator's login goes
    // on, before the main window loads the list, and those reports found no
    // row. The new rows take the state the core holds now: a logged-in
    // device's rows are made connected, with the channels a connect makes,
    // each device row going into its model in one insertion.
    const bool loggedIn = check.LoginHandle > 0;
    for (int k = ModelDeviceTree; k <= ModelAlarmTree; ++k) {
        // These two trees list connected devices only; addConnectedTreeDevices fills them below.
        if (k == ModelDecoderTree || k == ModelSourceTree)
            continue;
        QStandardItem* g = findGroupItem(k, device.GroupID);
        if (!g)
            continue;
        QStandardItem* item = makeDeviceItem(k, device);
        if (loggedIn)
            makeConnected(k, item, check);
        else if (k == ModelCheckTree && device.DeviceType != 2)
            item->appendRows(makeChannelItems(k, device, channelCount(device), false));
        // The item goes in last, complete with its roles and channels: the index reads the roles
        // on insertion, and the views hear of one inserted row.
        g->appendRow(item);
    }
    if (loggedIn)
        addConnectedTreeDevices(check);
    const QString group = groupText(device.GroupID, false);
    m_models[ModelAddedDevices]->appendRow(addedDeviceRow(device, group));
    m_models[ModelUpgrade]->appendRow(upgradeRow(device, group));

    auto* state = new sDeviceState;
    state->vendorType = device.Vendor;
    state->deviceId = device.ID;
    state->talking = 0;
    CGlobalData::Instance()->addDeviceState(state);

    // The tables' rows were made as not connected, so the status is corrected now that they exist.
    // A login handle means online, a negative result shows its error text, and a result of 1 or
    // more without a handle shows as offline. A result of 0 leaves the first text standing.
    if (loggedIn) {
        requestChannelState(device.ID);
        onDeviceStatusChanged(device.ID, 1);
    } else if (check.LoginResult < 0) {
        onDeviceStatusChanged(device.ID, check.LoginResult);
    } else if (check.LoginResult >= 1) {
        onDeviceStatusChanged(device.ID, 0);   // was online, the connection is gone
    }
}

// Writes a changed device record into the trees and both tables without remaking rows, so channel
// rows, ticks and connection state survive. The connected role is deliberately not among the
// values written.
void CModelManager::onUpdateDeviceInfo(Kessa_DeviceInfo device)
{
    const bool single = device.DeviceType == 2;
    const QString name = local8(device.Name);
    for (int k = ModelDeviceTree; k <= ModelAlarmTree; ++k) {
        QStandardItem* item = findDeviceItem(k, device.ID);
        if (!item)
            continue;
        if (item->data(RoleGroupId).toInt() != device.GroupID) {
            // If the tree has no row for the new group, the device stays where it is and keeps its
            // old group role, so a later update tries the move again.
            if (QStandardItem* target = findGroupItem(k, device.GroupID)) {
                QStandardItem* parent = item->parent();
                // takeRow detaches the row without deleting it, with the channels still attached.
                // Its row signals take the device out of the index and the append puts it back in.
                QList<QStandardItem*> taken = parent->takeRow(item->row());
                target->appendRow(taken);
                item->setData(device.GroupID, RoleGroupId);
            }
        }
        // Each login sends the record again: mostly nothing differs.
        writeRoles(m_models[k], item,
                   {{Qt::DisplayRole, name},
                    {RoleNodeKind, int(NodeDevice)},
                    {RoleSingleChannel, single ? 1 : 0},
                    {RoleId, device.ID},
                    {RoleName, name},
                    {RoleVendor, device.Vendor},
                    {RoleDeviceType, device.DeviceType},
                    {RoleOrigin, k},
                    {Qt::ToolTipRole, name}});
    }

    // The group's record, read once for both tables.
    QString group;
    const bool groupRead = readGroupName(device.GroupID, &group);
    QStandardItemModel* added = m_models[ModelAddedDevices];
    const int row = tableRowOf(ModelAddedDevices, device.ID);
    if (row >= 0) {
        QStandardItem* zero = added->item(row, 0);
        QList<RoleValue> roles = addedDeviceRoles(device);
        roles << RoleValue{RoleGroupId, device.GroupID} << RoleValue{RoleUser, local8(device.UserName)}
              << RoleValue{RolePassword, local8(device.Password)};
        writeRoles(added, zero, roles);
        // The texts cover columns 0 to 4 and the loop starts at 1, so the check box in column 0
        // and the status in column 5 are not touched.
        const QStringList texts = addedDeviceTexts(device, groupRead ? group : tr("Default Group"));
        for (int c = 1; c < texts.size(); ++c) {
            // A cell that would read the same stays (each login sends the
            // record again; a new cell costs the model a search for its row).
            QStandardItem* old = added->item(row, c);
            QStandardItem probe;
            // The probe supplies the flags a freshly made cell would have, so a cell whose flags
            // were altered elsewhere is replaced too.
            probe.setEditable(c == 1);
            if (!old || old->text() != texts[c] || !old->toolTip().isEmpty() ||
                old->textAlignment() != Qt::AlignCenter || old->flags() != probe.flags())
                added->setItem(row, c, centred(texts[c], c == 1));
        }
    }
    QStandardItemModel* up = m_models[ModelUpgrade];
    const int urow = tableRowOf(ModelUpgrade, device.ID);
    if (urow >= 0) {
        const QString texts[] = {name, deviceTypeText(device.DeviceType), groupRead ? group : QString()};
        // These are name, type and group. Column 2 holds the status text, which
        // onDeviceStatusChanged writes.
        const int columns[] = {1, 3, 4};
        for (int i = 0; i < 3; ++i) {
            QStandardItem* cell = up->item(urow, columns[i]);
            if (cell->text() != texts[i])
                cell->setText(texts[i]);
        }
    }
}

// Takes the device out of the trees, the added table and the upgrade table, and finally drops its
// state record. removeDevice is emitted halfway: at that point the upgrade row is still there, but
// the trees and the added table have let the device go.
void CModelManager::onDeviceRemoved(Kessa_DeviceInfo device)
{
    for (int k = ModelDeviceTree; k <= ModelAlarmTree; ++k) {
        if (QStandardItem* item = findDeviceItem(k, device.ID))
            item->parent()->removeRow(item->row());
    }
    // Runs from the bottom up, because removing row r shifts only the rows below it, which have
    // been looked at already.
    for (int r = m_models[ModelAddedDevices]->rowCount() - 1; r >= 0; --r) {
        if (m_models[ModelAddedDevices]->item(r, 0)->data(RoleId).toLongLong() == device.ID)
            m_models[ModelAddedDevices]->removeRow(r);
    }
    emit removeDevice(device.ID);
    for (int r = m_models[ModelUpgrade]->rowCount() - 1; r >= 0; --r) {
        if (m_models[ModelUpgrade]->item(r, 0)->data(RoleId).toLongLong() == device.ID)
            m_models[ModelUpgrade]->removeRow(r);
    }
    CGlobalData::Instance()->removeDeviceState(device.ID);
}

// With 4 analog and 8 digital channels, the source tree gets 4 rows and the device and check trees
// 12. Decoder and alarm tree rows stay bare, as do devices of type 2.
int CModelManager::connectedChannelRows(int kind, const Kessa_DeviceInfo& d)
{
    if (d.DeviceType == 2 || kind == ModelDecoderTree || kind == ModelAlarmTree)
        return 0;
    return kind == ModelSourceTree ? d.AnalogChan : channelCount(d);
}

// An item without channel rows has to carry the stream itself, which is what bare stands for;
// otherwise the channels hold it. Stream 2 is the same value that a stopped play writes back.
void CModelManager::setConnectedRoles(QStandardItem* item, const Kessa_DeviceInfo& d, bool bare) const
{
    const bool single = d.DeviceType == 2;
    item->setData(1, RoleConnected);
    item->setData(single ? 1 : 0, RoleSingleChannel);
    item->setData(1, RoleOnline);
    item->setIcon(icon(single ? "/icons/IPC_Connected.png" : "/icons/DVR_Connected.png"));
    if (bare)
        item->setData(2, RoleStream);
}

// Meant for an item that is not in a model yet: the channels are appended silently and arrive
// together with the device in one insertion.
void CModelManager::makeConnected(int kind, QStandardItem* item, const Kessa_DeviceInfo& d) const
{
    const int rows = connectedChannelRows(kind, d);
    setConnectedRoles(item, d, rows == 0);
    if (rows > 0)
        item->appendRows(makeChannelItems(kind, d, rows, true));
}

// Decides whether a repeated connect report would rebuild exactly what is there. Names are not
// compared, as they are asked for again anyway. Any other difference, such as a tick, a running
// play or a fisheye mark, gives false and the rows are made anew. A role written to single
// channels by a new slot needs a test here.
bool CModelManager::hasChannelsAsConnectMakes(int kind, QStandardItem* item, const Kessa_DeviceInfo& d,
                                              int rows) const
{
    if (item->rowCount() != rows || item->data(RoleConnected).toInt() <= 0)
        return false;
    const bool checkable = kind == ModelCheckTree;
    if (checkable && item->checkState() != Qt::Unchecked)
        return false;
    // The rows a connect makes are copies of one set, made together: what
    // they share is read from the first; what the slots above change in a
    // single row (play, tick, decoder status) is read from each. A fisheye
    // report marks all rows at once.
    const QStandardItem* first = item->child(0);
    if (!first || first->data(RoleOrigin).toInt() != 3 || first->data(RoleVendor).toInt() != d.Vendor ||
        first->data(RoleOwnerDevice).toLongLong() != d.ID || first->isCheckable() != checkable ||
        first->data(RoleFishEye).isValid() || first->data(RoleFishEyeValue).isValid())
        return false;
    const qint64 idle = icon("/icons/Channel_Disconnected.png").cacheKey();
    const qint64 noSource = icon("/icons/Channel_NoSource.png").cacheKey();
    for (int c = 0; c < rows; ++c) {
        const QStandardItem* ch = item->child(c);
        if (!ch || ch->data(RoleChannel).toInt() != c || ch->data(RoleStream).toInt() != 2 ||
            ch->data(RolePlaying).toInt() != 0 || (checkable && ch->checkState() != Qt::Unchecked) ||
            ch->hasChildren())
            return false;
        // A digital channel may carry the last decoder status's mark; the
        // status asked for with the names marks it again.
        const int online = ch->data(RoleOnline).toInt();
        const qint64 shown = ch->icon().cacheKey();
        const bool asMade = online == 1 && shown == idle;
        // With 4 analog channels, row 5 may show the no-source picture with online 0 and still
        // pass; the same marks on row 2 fail, because analog channels get no decoder status.
        const bool asAnswered = c >= d.AnalogChan && online == 0 && shown == noSource;
        if (!asMade && !asAnswered)
            return false;
    }
    return true;
}

// Type 3 with digital channels goes to the decoder tree; type 2, or a device with analog channels,
// goes to the source tree, and a device may land in both. Only items made by this call are
// returned, so onDeviceConnected can skip them and still refresh those that existed before.
QList<QStandardItem*> CModelManager::addConnectedTreeDevices(const Kessa_DeviceInfo& d)
{
    QList<QStandardItem*> made;
    auto add = [&](int kind) {
        QStandardItem* g = findGroupItem(kind, d.GroupID);
        if (!g)
            return;
        // already under this group (the index holds every device item of the model)
        for (auto it = m_deviceRows[kind].constFind(d.ID); it != m_deviceRows[kind].constEnd() && it.key() == d.ID;
             ++it) {
            if (it.value()->parent() == g && it.value()->data(RoleNodeKind).toInt() == NodeDevice)
                return;
        }
        QStandardItem* item = makeDeviceItem(kind, d);
        makeConnected(kind, item, d);
        g->appendRow(item);
        made << item;
    };
    if (d.DeviceType == 3 && d.DigitalChan > 0)
        add(ModelDecoderTree);
    if (d.DeviceType == 2 || d.AnalogChan > 0)
        add(ModelSourceTree);
    return made;
}

namespace {
const QEvent::Type kSendStateRequests = QEvent::Type(QEvent::User + 1);
}

// Gathers requests so that a device reported several times in a row is asked once. The list keeps
// the order and the set makes the repeat test quick. Only the first id posts an event: three
// devices connecting together make one event and three pairs of requests.
void CModelManager::requestChannelState(long deviceId)
{
    if (m_stateRequested.contains(deviceId))
        return;
    // After the normal-priority events queued now: the facade's queued core
    // events (login reports among them) come first, and ask again for
    // nothing that has not been sent yet.
    if (m_stateRequests.isEmpty())
        QCoreApplication::postEvent(this, new QEvent(kSendStateRequests), Qt::LowEventPriority);
    m_stateRequests << deviceId;
    m_stateRequested.insert(deviceId);
}

void CModelManager::sendChannelStateRequests()
{
    // The list is moved out and the set cleared before anything is emitted. An id requested by a
    // slot during the loop therefore opens a new batch with its own event and does not alter the
    // list being walked.
    const QList<long> ids = std::exchange(m_stateRequests, {});
    m_stateRequested.clear();
    for (long id : ids) {
        // Each request needs its own buffer, since the names and the status come back through
        // different slots and each slot frees the one it received.
        emit getChannelName(id, newRequestBuffer(kNameBufferSize));
        emit getDecoderStatus(id, newRequestBuffer(kDecoderBufferSize));
    }
}

void CModelManager::customEvent(QEvent* event)
{
    if (event->type() == kSendStateRequests)
        sendChannelStateRequests();
    else
        QObject::customEvent(event);
}

// Brings the trees to the connected state. Rows just made by addConnectedTreeDevices are skipped,
// and so is a device tree row already marked connected. Elsewhere channel rows are kept if they
// already look as a connect would leave them, and rebuilt if not. Names and decoder status are
// requested at the end in either case.
void CModelManager::onDeviceConnected(long deviceId)
{
    Kessa_DeviceInfo d;
    if (!readDevice(deviceId, &d))
        return;
    // The decoder and source trees' rows made here are whole at once.
    const QList<QStandardItem*> made = addConnectedTreeDevices(d);
    for (int k = ModelDeviceTree; k <= ModelAlarmTree; ++k) {
        QStandardItem* item = findDeviceItem(k, deviceId);
        if (!item || made.contains(item))
            continue;
        if (k == ModelDeviceTree && item->data(RoleConnected).toInt() > 0)
            continue;
        const int rows = connectedChannelRows(k, d);
        // A report of a login the rows already show (the load made them
        // connected while the report was on its way) leaves rows that it
        // would only make again; their names stay, and are asked for below.
        const bool keep = k != ModelDeviceTree && rows > 0 && hasChannelsAsConnectMakes(k, item, d, rows);
        // A device tree row gets here only when not connected, and a disconnect has already
        // removed its channels, so nothing is cleared there unless the device is to have no rows.
        // The other trees keep their channels through a disconnect and must lose them before new
        // ones are appended.
        if (!keep && (k != ModelDeviceTree || rows == 0))
            item->removeRows(0, item->rowCount());
        // The device's new state reaches the views as one change (the check
        // tree's own logic has no channels to walk here: they are gone).
        QStandardItemModel* model = m_models[k];
        // Each role written would otherwise send its own change signal. The earlier blocking state
        // is restored, and the blocking ends before rows are appended, because the index depends
        // on the row signals.
        const bool wasBlocked = model->blockSignals(true);
        setConnectedRoles(item, d, rows == 0);
        model->blockSignals(wasBlocked);
        emit model->dataChanged(item->index(), item->index());
        if (rows > 0 && !keep)
            item->appendRows(makeChannelItems(k, d, rows, true));
    }
    requestChannelState(deviceId);
}

// Only the device tree loses its channels; other trees keep theirs, with their names and ticks,
// while the device is offline. Setting RoleConnected to 0 also makes hasChannelsAsConnectMakes
// fail, so the next connect rebuilds those rows.
void CModelManager::onDeviceDisconnected(long deviceId)
{
    for (int k = ModelDeviceTree; k <= ModelAlarmTree; ++k) {
        QStandardItem* item = findDeviceItem(k, deviceId);
        if (!item)
            continue;
        item->setData(0, RoleConnected);
        setDisconnectedIcon(item);
        if (k == ModelDeviceTree)
            item->removeRows(0, item->rowCount());
    }
}

void CModelManager::onRealPlayStarted(long deviceId, int channel, int stream)
{
    for (int k : {int(ModelDeviceTree), int(ModelCheckTree)}) {
        QStandardItem* item = findDeviceItem(k, deviceId);
        if (!item)
            continue;
        // A single-channel device shows the play on its own item and the channel number is
        // ignored. For others the channel is used as the row, and a negative number or a missing
        // row changes nothing.
        if (item->data(RoleSingleChannel).toInt() == 1) {
            item->setData(1, RolePlaying);
            item->setData(stream, RoleStream);
            // For stream -1 the roles are still written, but the picture stays as it was.
            if (stream != -1)
                item->setIcon(icon("/icons/IPC_RealPlayed.png"));
        } else if (QStandardItem* c = channel >= 0 ? item->child(channel) : nullptr) {
            c->setIcon(icon("/icons/Channel_Connected.png"));
            c->setData(1, RolePlaying);
            c->setData(stream, RoleStream);
        }
    }
}

void CModelManager::onRealPlayStoped(long deviceId, int channel)
{
    for (int k : {int(ModelDeviceTree), int(ModelCheckTree)}) {
        QStandardItem* item = findDeviceItem(k, deviceId);
        if (!item)
            continue;
        if (item->data(RoleSingleChannel).toInt() == 1) {
            item->setIcon(icon("/icons/IPC_Connected.png"));
            item->setData(0, RolePlaying);
            // Stream 2 puts the item back to what a connect writes. The decoder status slot reads
            // this value to choose the picture of a channel that is not being played.
            item->setData(2, RoleStream);
        } else if (QStandardItem* c = channel >= 0 ? item->child(channel) : nullptr) {
            c->setIcon(icon("/icons/Channel_Disconnected.png"));
            c->setData(0, RolePlaying);
            c->setData(2, RoleStream);
        }
    }
}

// The buffer holds one 64-byte field per channel, so channel 3 starts at byte 192, and at most 64
// channels are read. The texts are converted once and then applied to several trees. Rows that do
// not exist, as in a tree whose device has no channels, are skipped.
void CModelManager::onUpdateChannelName(long deviceId, char* buffer, int count)
{
    Kessa_DeviceInfo d;
    if (buffer && count > 0 && readDevice(deviceId, &d) && d.DeviceType != 2) {
        const int n = qMin(channelCount(d), 64);
        QList<QString> names;
        names.reserve(n);
        for (int c = 0; c < n; ++c)
            names << local8(buffer + c * 64, 64);
        for (int k = ModelDeviceTree; k <= ModelSourceTree; ++k) {
            QStandardItem* item = findDeviceItem(k, deviceId);
            if (!item)
                continue;
            // The model tells its views once per device, for the rows whose
            // texts changed, instead of twice per channel.
            QStandardItem* changed = nullptr;
            int first = -1;
            int last = -1;
            QStandardItemModel* model = m_models[k];
            const bool wasBlocked = model->blockSignals(true);
            for (int c = 0; c < n; ++c) {
                QStandardItem* child = item->child(c);
                if (!child)
                    continue;
                const QString& name = names[c];
                if (child->text() == name && child->toolTip() == name)
                    continue;
                if (!changed)
                    changed = child;
                child->setText(name);
                child->setToolTip(name);
                // First and last span the changed rows: changes in rows 2 and 5 report 2 to 5,
                // which includes the unchanged rows between them. If nothing changed, first stays
                // -1 and no signal is sent.
                first = first < 0 ? c : first;
                last = c;
            }
            model->blockSignals(wasBlocked);
            if (first < 0)
                continue;
            // The check tree hears of each changed row (its model turns the
            // change into one itemChanged per row), but a text changes no
            // check state: the device follows its channels once, as after
            // any one of them, instead of a walk over its channels per row.
            {
                // The old value is put back rather than false, so an outer caller that had
                // silenced the check logic keeps it silent.
                const bool wasQuiet = m_checkLogicQuiet;
                m_checkLogicQuiet = true;
                emit model->dataChanged(item->child(first)->index(), item->child(last)->index(),
                                        {Qt::DisplayRole, Qt::ToolTipRole});
                m_checkLogicQuiet = wasQuiet;
            }
            if (k == ModelCheckTree)
                onTreeItemChanged(changed);
        }
    }
    // Freed even when the answer was empty or the device is gone, because this slot is the
    // buffer's owner by now.
    if (buffer)
        freeRequestBuffer(buffer);
}

// Marks digital channels online or without a source. Records start with the first digital channel:
// with 4 analog channels, channel 6 uses record 2. The source tree has rows for analog channels
// only, so this loop finds no rows there.
void CModelManager::onUpdateDecoderStatus(long deviceId, char* buffer, int count)
{
    Kessa_DeviceInfo d;
    if (buffer && count > 0 && readDevice(deviceId, &d) && d.DeviceType != 2) {
        for (int k = ModelDeviceTree; k <= ModelSourceTree; ++k) {
            QStandardItem* item = findDeviceItem(k, deviceId);
            if (!item)
                continue;
            for (int c = d.AnalogChan; c < channelCount(d); ++c) {
                const int index = c - d.AnalogChan;
                if (index >= 64)
                    break;
                QStandardItem* child = item->child(c);
                if (!child)
                    continue;
                const char* text = buffer + index * kDecoderRecordSize + kDecoderTextOffset;
                const int textField = kDecoderRecordSize - kDecoderTextOffset;
                if (local8(text, size_t(textField)) == QLatin1String("Connected")) {
                    // Stream 2 means no play is running, so the idle picture is right; otherwise
                    // the channel goes back to its playing picture. Overwriting it without this
                    // test would hide a running play after a status answer.
                    child->setIcon(icon(child->data(RoleStream).toInt() == 2 ? "/icons/Channel_Disconnected.png"
                                                                             : "/icons/Channel_Connected.png"));
                    child->setData(1, RoleOnline);
                } else {
                    child->setIcon(icon("/icons/Channel_NoSource.png"));
                    child->setData(0, RoleOnline);
                }
            }
        }
    }
    if (buffer)
        freeRequestBuffer(buffer);
}

void CModelManager::onOutputModeConfigChanged(long deviceId, int)
{
    // The names are requested at once here and do not pass through the gathered requests;
    // onUpdateChannelName frees the buffer as usual.
    emit getChannelName(deviceId, newRequestBuffer(kNameBufferSize));
}

void CModelManager::onUpdateFishEyeEnable(long deviceId, bool on, int value, int extra)
{
    Kessa_DeviceInfo d;
    if (!readDevice(deviceId, &d))
        return;
    // The flag counts only when extra is positive; the value is stored regardless.
    const bool flag = extra > 0 ? on : false;
    for (int k = ModelDeviceTree; k <= ModelSourceTree; ++k) {
        QStandardItem* item = findDeviceItem(k, deviceId);
        if (!item)
            continue;
        item->setData(flag, RoleFishEye);
        item->setData(value, RoleFishEyeValue);
        if (d.DeviceType == 2)
            continue;
        // Bounded by the rows as well as the count, since a tree may hold fewer rows than the
        // device has channels, and child() gives null beyond them.
        for (int c = 0; c < channelCount(d) && c < item->rowCount(); ++c) {
            item->child(c)->setData(flag, RoleFishEye);
            item->child(c)->setData(value, RoleFishEyeValue);
        }
    }
}

void CModelManager::onViewProjectAdded(int id, QString name)
{
    auto* item = new QStandardItem(icon("/icons/View.png"), name);
    item->setEditable(false);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->setData(id, RoleViewProjectId);
    item->setToolTip(name);
    m_models[ModelViewProjects]->appendRow(item);
}

void CModelManager::onVideoChannelRecordStatusChannged(long, int, int) {}

// ---------------------------------------------------------------- check tree

int CModelManager::childrenCheckState(QStandardItem* item)
{
    QStandardItem* parent = item->parent();
    bool anyChecked = false, anyUnchecked = false;
    const int n = parent ? parent->rowCount() : 1;
    for (int r = 0; r < n; ++r) {
        QStandardItem* s = parent ? parent->child(r) : item;
        if (!s || !s->isCheckable())
            continue;
        const Qt::CheckState st = s->checkState();
        if (st == Qt::PartiallyChecked)
            return 1;
        if (st == Qt::Checked)
            anyChecked = true;
        else
            anyUnchecked = true;
        if (anyChecked && anyUnchecked)
            return 1;
    }
    return anyChecked ? 2 : 0;
}

// Partly checked counts as unchecked for the rows below. Each setCheckState comes back through
// onTreeItemChanged, and the test for a real difference is what ends that recursion.
void CModelManager::setSubtreeChecked(QStandardItem* item, Qt::CheckState state)
{
    const Qt::CheckState target = state == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    for (int r = 0; r < item->rowCount(); ++r) {
        QStandardItem* c = item->child(r);
        if (c && c->isCheckable())
            setSubtreeChecked(c, target);
    }
    if (item->isCheckable() && item->checkState() != target)
        item->setCheckState(target);
}

// Channels report upwards, while groups and devices push their state down. Ticking a device with
// three channels sets them in turn: after the first two the siblings are mixed and a plain device
// item is left alone; after the third they agree with the device and nothing more changes.
void CModelManager::onTreeItemChanged(QStandardItem* item)
{
    if (m_checkLogicQuiet || !item || !item->isCheckable())
        return;
    if (item->data(RoleNodeKind).toInt() == NodeChannel)
        onTreeCheckChildChanged(item);
    else
        setSubtreeChecked(item, item->checkState());
}

void CModelManager::onTreeCheckChildChanged(QStandardItem* item)
{
    QStandardItem* parent = item->parent();
    if (!parent)
        return;
    const int combined = childrenCheckState(item);
    if (combined == 1) {
        // A mixed result is shown only on a parent that is auto-tristate; another parent keeps its
        // state. When the siblings agree, the parent follows them.
        if (parent->isCheckable() && parent->isAutoTristate() && parent->checkState() != Qt::PartiallyChecked)
            parent->setCheckState(Qt::PartiallyChecked);
        return;
    }
    if (!parent->isCheckable())
        return;
    const Qt::CheckState target = combined == 2 ? Qt::Checked : Qt::Unchecked;
    if (parent->checkState() != target)
        parent->setCheckState(target);
}

// ---------------------------------------------------------------- refresh thread

void CModelManager::startRefresh()
{
    if (m_thread && m_thread->isRunning())
        return;
    {
        std::lock_guard<std::mutex> hold(m_stopLock);
        m_stop = false;
    }
    delete m_thread;
    m_thread = new CMyThread;
    m_thread->setRunFunction(&CModelManager::refreshLoop, this);
    m_thread->start(QThread::InheritPriority);
}

// The flag is set under the lock, so the worker cannot test it and then fall asleep between the
// change and the wake-up. The wait lasts until the worker has left its present step, since the
// pass checks the flag between groups and devices. Calling it with no thread is harmless.
void CModelManager::stopRefresh()
{
    {
        std::lock_guard<std::mutex> hold(m_stopLock);
        m_stop = true;
    }
    m_stopWake.notify_all();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
}

bool CModelManager::isRefreshRunning() const
{
    return m_thread && m_thread->isRunning();
}

bool CModelManager::stopped() const
{
    std::lock_guard<std::mutex> hold(m_stopLock);
    return m_stop;
}

bool CModelManager::sleepUnlessStopped(int ms)
{
    std::unique_lock<std::mutex> hold(m_stopLock);
    // wait_for returns the flag's value, so the result is true when the whole pause went by and
    // false once a stop was asked for. The test also catches a stop set before the wait began.
    return !m_stopWake.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

// Runs on the worker thread and only emits requests; the answers reach the models through the
// slots. Devices without a login are passed over. Decoder status is asked for devices with digital
// channels, names for those not of type 2, each with its own buffer.
void CModelManager::refreshOnce()
{
    CGlobalLogic* logic = CGlobalLogic::Instance();
    std::vector<Kessa_DeviceGroupInfo> groups(128);
    std::memset(groups.data(), 0, groups.size() * sizeof(Kessa_DeviceGroupInfo));
    // The count goes in as the room available and comes back as the number filled. It is clamped
    // before use, so a negative or too large answer cannot lead the loop outside the array; the
    // device list below is handled the same way.
    int groupCount = 128;
    logic->getGroupList(groups.data(), &groupCount);
    groupCount = qBound(0, groupCount, 128);
    for (int g = 0; g < groupCount && !stopped(); ++g) {
        std::vector<Kessa_DeviceInfo> devices(512);
        for (Kessa_DeviceInfo& d : devices)
            Kessa_InitDeviceInfo(&d);
        int count = 512;
        logic->getLocalDeviceList(groups[size_t(g)].ID, devices.data(), &count);
        count = qBound(0, count, 512);
        for (int i = 0; i < count && !stopped(); ++i) {
            const Kessa_DeviceInfo& d = devices[size_t(i)];
            if (d.LoginHandle <= 0)
                continue;
            if (d.DigitalChan > 0)
                emit getDecoderStatus(d.ID, newRequestBuffer(kDecoderBufferSize));
            if (d.DeviceType != 2)
                emit getChannelName(d.ID, newRequestBuffer(kNameBufferSize));
        }
    }
}

void CModelManager::refreshLoop(void* self)
{
    auto* m = static_cast<CModelManager*>(self);
    // The first pass runs at once and the pause follows it. A stop during the pause ends the loop
    // without a further pass.
    do {
        m->refreshOnce();
        emit m->refreshPassDone();
    } while (m->sleepUnlessStopped(kRefreshPauseMs));
}

// ---------------------------------------------------------------- tables

bool CModelManager::readGroupName(int groupId, QString* name) const
{
    if (groupId == 0) {
        *name = tr("Default Group");
        return true;
    }
    Kessa_DeviceGroupInfo g;
    std::memset(&g, 0, sizeof g);
    if (CGlobalLogic::Instance()->getGroupInfo(groupId, &g) > 0) {
        *name = local8(g.Name);
        return true;
    }
    name->clear();
    return false;
}

QString CModelManager::groupText(int groupId, bool defaultWhenUnread) const
{
    QString name;
    if (readGroupName(groupId, &name))
        return name;
    return defaultWhenUnread ? tr("Default Group") : QString();
}

// Shared by the making and the updating of a row, so both write the same roles. The identity joins
// cloud id and MAC: "K7" and "M3" give "K7_M3", the form lanRow builds for vendor 0.
QList<CModelManager::RoleValue> CModelManager::addedDeviceRoles(const Kessa_DeviceInfo& d)
{
    return {{RoleId, d.ID},
            {RoleDeviceName, local8(d.Name)},
            {RoleAddress, local8(d.Address)},
            {RolePort, d.Port},
            {RoleSerial, local8(d.CloudID)},
            {RoleRowDeviceType, d.DeviceType},
            {RoleVendor, d.Vendor},
            {RoleIdentity, QStringLiteral("%1_%2").arg(local8(d.CloudID), local8(d.MAC))}};
}

// The types are compared as well as the values, because variants of different types can still
// compare equal. Signals are blocked, so a changed id would not reach the index; callers pass the
// id under which the item was found.
bool CModelManager::writeRoles(QStandardItemModel* model, QStandardItem* item, const QList<RoleValue>& roles)
{
    // The comparison setData itself makes, before it builds its list of
    // changed roles; the views hear of the item once.
    bool changed = false;
    const bool wasBlocked = model->blockSignals(true);
    for (const RoleValue& r : roles) {
        const QVariant old = item->data(r.role);
        if (old.metaType() == r.value.metaType() && old == r.value)
            continue;
        item->setData(r.value, r.role);
        changed = true;
    }
    model->blockSignals(wasBlocked);
    // An item outside this model has no valid index here, so for such an item the roles are
    // written without a signal.
    if (changed && item->model() == model)
        emit model->dataChanged(item->index(), item->index());
    return changed;
}

// The position in the list is the column. Column 0 is empty because it shows only the check box;
// the status text is left out, as it changes on its own.
QStringList CModelManager::addedDeviceTexts(const Kessa_DeviceInfo& d, const QString& group) const
{
    return {QString(), local8(d.Name), Kessa_IsZephVendor(d.Vendor) ? local8(d.CloudID) : tr("Not Available"),
            QStringLiteral("%1:%2").arg(local8(d.Address)).arg(d.Port), group};
}

// Column 0 carries the row's data in roles, and the other cells are text. Only the name cell is
// editable. The status cell is appended last so that it lands in column 5, where
// onDeviceStatusChanged looks for it.
QList<QStandardItem*> CModelManager::addedDeviceRow(const Kessa_DeviceInfo& d, const QString& group) const
{
    QList<QStandardItem*> row;
    QStandardItem* zero = centred(QString());
    zero->setCheckable(true);
    zero->setCheckState(Qt::Unchecked);
    for (const RoleValue& r : addedDeviceRoles(d))
        zero->setData(r.value, r.role);
    zero->setData(0, RoleStatus);
    zero->setData(d.GroupID, RoleGroupId);
    zero->setData(local8(d.UserName), RoleUser);
    zero->setData(local8(d.Password), RolePassword);
    row << zero;
    const QStringList texts = addedDeviceTexts(d, group);
    for (int c = 1; c < texts.size(); ++c)
        row << centred(texts[c], c == 1);
    row << centred(tr("Not Connnected"));
    return row;
}

// The order of the cells is fixed by other slots: an update writes columns 1, 3 and 4, and a
// status change column 2. The last two cells start empty for progress and result.
QList<QStandardItem*> CModelManager::upgradeRow(const Kessa_DeviceInfo& d, const QString& group) const
{
    QList<QStandardItem*> row;
    QStandardItem* zero = centred(QString());
    zero->setCheckable(true);
    zero->setCheckState(Qt::Unchecked);
    zero->setData(d.ID, RoleId);
    zero->setData(0, RoleStatus);
    row << zero << centred(local8(d.Name)) << centred(tr("Not Connected"), true)
        << centred(deviceTypeText(d.DeviceType)) << centred(group) << centred(QString())
        << centred(QString());
    return row;
}

QString CModelManager::deviceTypeText(int type)
{
    switch (type) {
    case 0: return QStringLiteral("DVR");
    case 1: return QStringLiteral("NVR");
    case 2: return QStringLiteral("IPC");
    case 3: return QStringLiteral("NVR");
    case 4: return QStringLiteral("DVR");
    case 5: return QStringLiteral("DVR");
    default: return QString();
    }
}

// Builds one row of the LAN table. ipv6 chooses between the two sets of address, mask and gateway
// fields, and the chosen address also serves as the first name. Data sits on the item in column 0,
// with the network fields repeated on the IP/Port cell.
QList<QStandardItem*> CModelManager::lanRow(const Kessa_LanDeviceInfo& d, int ipv6) const
{
    const QString address = ipv6 ? local8(d.ExtAddress) : local8(d.IPAddress);
    const QString mask = ipv6 ? local8(d.ExtMask) : local8(d.SubMask);
    const QString gateway = ipv6 ? local8(d.ExtGateWay) : local8(d.GateWay);
    const QString serial = local8(d.CloudID);
    const QString mac = local8(d.MAC);
    const int vendor = d.Family;
    // Vendor 0 joins serial and MAC, vendors 1 and 5 use the serial twice, and other vendors leave
    // the identity empty.
    QString identity;
    if (vendor == 0)
        identity = QStringLiteral("%1_%2").arg(serial, mac);
    else if (vendor == 1 || vendor == 5)
        identity = QStringLiteral("%1_%2").arg(serial, serial);

    auto carry = [&](QStandardItem* item) {
        item->setData(address, RoleAddress);
        item->setData(d.TCPPort, RolePort);
        item->setData(mask, RoleMask);
        item->setData(gateway, RoleGateway);
        item->setData(mac, RoleMac);
        item->setData(serial, RoleSerial);
    };
    QList<QStandardItem*> row;
    QStandardItem* zero = centred(QString());
    zero->setCheckable(true);
    zero->setCheckState(Qt::Unchecked);
    carry(zero);
    zero->setData(address, RoleDeviceName);
    zero->setData(d.OnvifValue, RoleRowDeviceType);
    zero->setData(vendor, RoleVendor);
    zero->setData(identity, RoleIdentity);
    zero->setData(0, RoleStatus);
    zero->setData(0, RoleGroupId);
    zero->setData(CMainIni::getDefaultUser(), RoleUser);
    zero->setData(QString(), RolePassword);
    row << zero;
    row << centred(address, true);
    const bool serialShown = vendor == 0 || vendor == 5 || vendor == 8 || vendor == 9;
    row << centred(serialShown ? serial : tr("Not Available"));
    QStandardItem* ipPort = centred(QStringLiteral("%1:%2").arg(address).arg(d.TCPPort), Kessa_IsZephVendor(vendor));
    carry(ipPort);
    row << ipPort;
    // The cell is added even when the vendor has no text, because leaving it out would move the
    // group cell under the vendor header.
    if (m_vendorColumn) {
        QString text;
        switch (vendor) {
        case 0: text = CMainIni::getDefaultVendor(); break;
        case 1: text = tr("Onvif"); break;
        case 3: text = QStringLiteral("DH"); break;
        case 5: text = QStringLiteral("JC"); break;
        default: break;
        }
        QStandardItem* v = centred(text);
        v->setData(vendor, RoleVendor);
        row << v;
    }
    QStandardItem* group = centred(tr("Default Group"), true);
    group->setData(0, RoleGroupId);
    row << group;
    return row;
}

void CModelManager::onStartSearchDevice()
{
    QStandardItemModel* m = m_models[ModelLanSearch];
    m->removeRows(0, m->rowCount());
}

// A found device is dropped if its address or serial belongs to an added device already. Either
// match is enough, and the comparison uses the roles on column 0 of the added table.
void CModelManager::onDeviceSearched(Kessa_LanDeviceInfo device, int ipv6)
{
    const QString address = local8(device.IPAddress);
    const QString serial = local8(device.CloudID);
    QStandardItemModel* added = m_models[ModelAddedDevices];
    for (int r = 0; r < added->rowCount(); ++r) {
        QStandardItem* zero = added->item(r, 0);
        const QString a = zero->data(RoleAddress).toString();
        const QString s = zero->data(RoleSerial).toString();
        // Empty fields never match: a record without a serial is not a duplicate of each other.
        if ((!address.isEmpty() && a == address) || (!serial.isEmpty() && s == serial))
            return;
    }
    m_models[ModelLanSearch]->appendRow(lanRow(device, ipv6));
}

// Positive values mean connected, 0 offline, and negative ones are error codes turned into text by
// the global logic.
QString CModelManager::statusText(int status)
{
    if (status >= 1)
        return tr("Connected");
    if (status == 0)
        return tr("Offline");
    return CGlobalLogic::errorString(status);
}

// Writes the number to column 0 and its text to the visible cell, which is column 5 in the added
// table and column 2 in the upgrade table. The id is checked once more on the row, as the index
// alone is not taken as proof.
void CModelManager::onDeviceStatusChanged(long deviceId, int status)
{
    const QString text = statusText(status);
    // The rows first: setting an item may not change the index, but a copy
    // keeps the walk independent of it.
    auto rowsOf = [this, deviceId](int kind) {
        QList<int> rows;
        for (auto it = m_deviceRows[kind].constFind(deviceId);
             it != m_deviceRows[kind].constEnd() && it.key() == deviceId; ++it) {
            const int r = it.value()->row();
            if (r >= 0)
                rows << r;
        }
        return rows;
    };
    QStandardItemModel* added = m_models[ModelAddedDevices];
    for (int r : rowsOf(ModelAddedDevices)) {
        QStandardItem* zero = added->item(r, 0);
        if (!zero || zero->data(RoleId).toLongLong() != deviceId)
            continue;
        zero->setData(status, RoleStatus);
        if (QStandardItem* c = added->item(r, 5))
            c->setText(text);
        else
            added->setItem(r, 5, centred(text));
    }
    QStandardItemModel* up = m_models[ModelUpgrade];
    for (int r : rowsOf(ModelUpgrade)) {
        QStandardItem* zero = up->item(r, 0);
        if (!zero || zero->data(RoleId).toLongLong() != deviceId)
            continue;
        zero->setData(status, RoleStatus);
        if (QStandardItem* c = up->item(r, 2))
            c->setText(text);
    }
}

QString CModelManager::alarmKindText(int kind)
{
    static const QStringList texts{tr("Video Loss"),  tr("Exteranl"),   tr("Motion Detect"), tr("VideoAnalyse"),
                                   tr("Video Blind"), tr("Disk  Full"), tr("Disk Error")};
    return kind >= 0 && kind < texts.size() ? texts[kind] : QString();
}

QString CModelManager::alarmStateText(int kind, int state)
{
    // State 0 is a start for every kind, as the e-map and the recorder read
    // it; the external input's words are its own ("Happen" without a space).
    static const QStringList texts{tr("Happen "), tr("Stop"), tr("Happen"), tr("Stop")};
    // The external input, kind 1, uses the second pair of words: its state 1 gives index 3, while
    // state 1 of another kind gives index 1. An index outside the list gives an empty text.
    const int index = state + (kind == 1 ? 2 : 0);
    return index >= 0 && index < texts.size() ? texts[index] : QString();
}

// Makes the six cells in the order of the alarm list's header. The status cell's role and colours
// must agree with what onProcessSatusChanged writes for an unprocessed row, since that slot
// compares the role before it changes the count.
QList<QStandardItem*> CModelManager::alarmRow(const Kessa_LogInfo& info, int number) const
{
    QList<QStandardItem*> row;
    row << alarmCell(QStringLiteral("%1").arg(number));
    QStandardItem* status = alarmCell(tr("Unprocess"));
    status->setEditable(false);
    status->setData(false, RoleProcessed);
    status->setForeground(QColor(0xFF, 0xFF, 0xFF));
    status->setBackground(QColor(0xFF, 0, 0));
    row << status;
    row << alarmCell(QStringLiteral("%1 %2").arg(alarmKindText(info.Type), alarmStateText(info.Type, info.Status)));
    const QDateTime when(QDate(info.Year, info.Month, info.Day), QTime(info.Hour, info.Minute, info.Second));
    row << alarmCell(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    QString device;
    Kessa_DeviceInfo d;
    if (info.DeviceID >= 1 && readDevice(info.DeviceID, &d))
        device = local8(d.Name);
    row << alarmCell(device);
    // Channels count from 0 and are shown from 1, so channel 0 reads "1"; a negative channel
    // leaves the cell empty.
    row << alarmCell(info.Channel >= 0 ? QStringLiteral("%1").arg(info.Channel + 1) : QString());
    return row;
}

void CModelManager::onAlarmInfo(Kessa_LogInfo info)
{
    QStandardItemModel* m = m_models[ModelAlarmList];
    // At the cap the whole list is cleared, not just its oldest row. With a cap of 1000, the next
    // alarm empties the list and becomes number 1, and the unprocessed count restarts with it. The
    // row count is read again below because of this.
    if (m->rowCount() >= CMainIni::alarmInfoCap())
        onClearList();
    m->appendRow(alarmRow(info, m->rowCount() + 1));
    ++m_unprocessed;
    emit updateUnprocessedAlarmNum(m->rowCount(), m_unprocessed);
}

// The items are taken out first, which leaves empty rows that can be removed cheaply, and are then
// deleted from the event loop. Both counters end at 0 even if the list was empty.
void CModelManager::onClearList()
{
    QStandardItemModel* m = m_models[ModelAlarmList];
    const int rows = m->rowCount();
    const int columns = m->columnCount();
    if (rows > 0) {
        // The items leave the rows unseen (the rows go the next moment, with
        // the model's signals) and are deleted in slices afterwards: freeing
        // half a million items at once, and the allocator sorting them out at
        // its next large request, held up the next alarm by a quarter second.
        {
            // The blocker must end before removeRows, whose signals tell the views that the rows
            // are gone.
            const QSignalBlocker quiet(m);
            // Widened before multiplying: 90,000 rows of 6 columns make 540,000 cells.
            const qsizetype cells = qsizetype(rows) * columns;
            for (qsizetype cell = 0; cell < cells; ++cell) {
                fetchCellsAhead(m, cell, cells, columns);
                if (QStandardItem* item = m->takeItem(int(cell / columns), int(cell % columns)))
                    m_clearedAlarmItems.push_back(item);
            }
        }
        m->removeRows(0, rows);
        // One timer at a time is enough. If an earlier clear is still being worked off, the new
        // items simply join the same list.
        if (!m_clearingScheduled && !m_clearedAlarmItems.empty()) {
            m_clearingScheduled = true;
            QTimer::singleShot(0, this, &CModelManager::deleteClearedAlarmItems);
        }
    }
    m_unprocessed = 0;
    emit updateUnprocessedAlarmNum(0, 0);
}

void CModelManager::deleteClearedAlarmItems()
{
    // Cleared first, then set again only if items remain, so a clear arriving after the last slice
    // can start a new timer.
    m_clearingScheduled = false;
    // 500 rows a pass, about a millisecond: an alarm or a paint waits for
    // one slice at most.
    constexpr size_t kSlice = 3000;
    // With 540,000 cells this takes 180 passes. Items are taken from the back, so nothing in the
    // vector has to move. If the manager goes first, its timer goes with it and the destructor
    // deletes the rest.
    for (size_t n = 0; n < kSlice && !m_clearedAlarmItems.empty(); ++n) {
        delete m_clearedAlarmItems.back();
        m_clearedAlarmItems.pop_back();
    }
    if (!m_clearedAlarmItems.empty()) {
        m_clearingScheduled = true;
        QTimer::singleShot(0, this, &CModelManager::deleteClearedAlarmItems);
    }
}

// A negative row means the whole list. A row past the end, or an empty list, gives a last row
// below the first, so the loop is skipped and only the totals are sent.
void CModelManager::onProcessSatusChanged(int row, bool processed)
{
    QStandardItemModel* m = m_models[ModelAlarmList];
    const int first = row < 0 ? 0 : row;
    const int last = row < 0 ? m->rowCount() - 1 : qMin(row, m->rowCount() - 1);
    for (int r = first; r <= last; ++r) {
        QStandardItem* c = m->item(r, 1);
        if (!c)
            continue;
        c->setText(processed ? tr("Processed") : tr("Unprocess"));
        c->setTextAlignment(Qt::AlignCenter);
        // The count and colours follow the stored flag and move only when it flips. With 10
        // unprocessed alarms, marking row 3 as processed twice gives 9, not 8.
        if (c->data(RoleProcessed).toBool() != processed) {
            c->setData(processed, RoleProcessed);
            if (processed) {
                c->setForeground(QColor(0, 0, 0));
                c->setBackground(QColor(0xDB, 0xDD, 0xE1));
                --m_unprocessed;
            } else {
                c->setForeground(QColor(0xFF, 0xFF, 0xFF));
                c->setBackground(QColor(0xFF, 0, 0));
                ++m_unprocessed;
            }
        }
    }
    emit updateUnprocessedAlarmNum(m->rowCount(), m_unprocessed);
}
