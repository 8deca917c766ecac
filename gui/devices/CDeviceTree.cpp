/*
 * Shows the shared device model as a tree and turns clicks, double clicks and menu choices into
 * signals for the rest of the client. The tree type given at construction decides which model is
 * shown and which gestures have an effect. Click handlers read what they need from the roles of
 * the clicked index and store that index in m_current, which the menu command reads later. Double
 * clicks and menu commands both end in onDeviceOperation, which maps an operation code to one
 * signal.
 */
#include "CDeviceTree.h"

#include "CDeviceTreeView.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"

#include <QCursor>
#include <QMenu>
#include <QVBoxLayout>

// The order matters in places: the model is set before expandAll(), which can only open rows of a
// model the view already has, and before this class connects to rowsInserted. The view's own
// connection is thus the older one, so it has taken in new rows by the time onRowsInsert() expands
// them.
CDeviceTree::CDeviceTree(QWidget* parent, int treeType)
    : QFrame(parent)
    , m_treeType(treeType)
{
    setObjectName(QStringLiteral("DeviceTreeFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 5, 3, 3);
    layout->setSpacing(5);

    m_view = new CDeviceTreeView(this, treeType);
    m_view->setIndentation(15);
    // setItemDelegate() does not take ownership; the view deletes the delegate because it is its
    // parent.
    m_view->setItemDelegate(new CDeviceTreeDelegate(m_view));
    // Every row is 20 px (the delegate's size): the view need not measure
    // each of tens of thousands of rows.
    m_view->setUniformRowHeights(true);
    // These four types show ModelDeviceTree, the others ModelCheckTree. Both come from
    // CModelManager and the view does not own them, so a change to the model reaches each tree
    // that shows it.
    const bool plain = treeType == TreeLiveView || treeType == TreeTourEditor || treeType == TreeDeviceConfig ||
                       treeType == TreeCalendo;
    QStandardItemModel* model = CModelManager::Instance()->getModel(plain ? ModelDeviceTree : ModelCheckTree);
    m_view->setModel(model);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAutoExpandDelay(800);
    m_view->setAnimated(true);
    m_view->setHeaderHidden(true);
    m_view->expandAll();
    // Qt's built-in drag and drop is off; drags leave through the view's own dragStart signal,
    // passed on below.
    m_view->setDragDropMode(QAbstractItemView::NoDragDrop);
    // Without this a double click could open an item editor, while here it has to start an
    // operation.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    layout->addWidget(m_view);

    connect(m_view, &QTreeView::doubleClicked, this, &CDeviceTree::onDoubleClicked);
    connect(m_view, &CDeviceTreeView::leftClicked, this, &CDeviceTree::onLeftClicked);
    connect(m_view, &CDeviceTreeView::rightClicked, this, &CDeviceTree::onRightClicked);
    connect(m_view, &CDeviceTreeView::checkChanged, this, &CDeviceTree::onCheckChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &CDeviceTree::onRowsInsert);
    connect(this, &CDeviceTree::config, CGlobalLogic::Instance(), &CGlobalLogic::config);
    connect(m_view, &CDeviceTreeView::dragStart, this, &CDeviceTree::dragStart);
}

CDeviceTree::~CDeviceTree() = default;

// expandAll() in the constructor covers only the rows present then; this keeps later ones open
// too. Only the inserted rows are expanded, not their descendants: children added afterwards bring
// their own call, with their row as parent.
void CDeviceTree::onRowsInsert(const QModelIndex& parent, int first, int last)
{
    // Top-level rows have an invalid parent, which has nothing to expand.
    if (parent.isValid())
        m_view->expand(parent);
    // New groups and devices show their contents as well.
    for (int r = first; r <= last; ++r)
        m_view->expand(m_view->model()->index(r, 0, parent));
}

void CDeviceTree::selectItem(QStandardItem* item)
{
    if (item)
        m_view->setCurrentIndex(item->index());
}

// Looks the device up in ModelDeviceTree, the model of the plain trees. An unknown id leaves the
// current row as it is.
void CDeviceTree::selectDevice(long deviceId)
{
    QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, deviceId);
    if (!item)
        return;
    m_view->setCurrentAndClick(item->index());
}

void CDeviceTree::onLeftClicked(const QModelIndex& index)
{
    m_current = index;
    const long owner = index.data(RoleOwnerDevice).toLongLong();
    const int second = index.data(RoleId).toInt();
    // These types report the row's owner device and its own id, whatever kind of node it is. Only
    // the remaining types go on to channelClicked.
    switch (m_treeType) {
    case TreePlaybackDevice:
        emit GetRecordDevice(owner, second);
        return;
    case TreePlaybackLocal:
    case TreeLinkage:
    case TreeSelection4:
    case TreeSelection5:
    case TreeCalendo:
        emit GetRecordLocal(owner, second);
        return;
    default:
        break;
    }
    // Device 0 stands for no usable device, channel -1 for no particular channel. A connected
    // device with several channels gives (id, -1), a connected single-channel one (id, 0), and a
    // group (0, -1).
    long device = 0;
    int channel = -1;
    const int node = index.data(RoleNodeKind).toInt();
    if (node == NodeChannel) {
        device = index.data(RoleOwnerDevice).toLongLong();
        channel = index.data(RoleChannel).toInt();
    } else if (node == NodeDevice) {
        device = index.data(RoleId).toLongLong();
        channel = index.data(RoleSingleChannel).toInt() == 1 ? 0 : -1;
        // Only the device is cleared, so a disconnected single-channel device gives (0, 0).
        // Listeners have to test the device, not the channel.
        if (index.data(RoleConnected).toInt() <= 0)
            device = 0;
    }
    emit channelClicked(device, channel);
}

void CDeviceTree::onCheckChanged(const QModelIndex& index)
{
    m_current = index;
    if (m_treeType == TreeLinkage || m_treeType == TreeSelection4 || m_treeType == TreeSelection5) {
        // The clear goes out first, so directly connected listeners empty their table before they
        // handle the changed row.
        emit clearSourcetable();
        emit changedCheck(index);
    }
}

void CDeviceTree::onDoubleClicked(const QModelIndex& index)
{
    m_current = index;
    if (m_treeType != TreeLiveView && m_treeType != TreeTourEditor && m_treeType != TreeCalendo)
        return;
    const int node = index.data(RoleNodeKind).toInt();
    const bool single = index.data(RoleSingleChannel).toInt() == 1;
    if (m_treeType == TreeLiveView && node != NodeChannel && node != NodeDevice)
        return;
    long device = 0;
    int channel = 0;
    int playing = 0;
    if (node == NodeChannel) {
        device = index.data(RoleOwnerDevice).toLongLong();
        channel = index.data(RoleChannel).toInt();
        playing = index.data(RolePlaying).toInt();
        if (index.data(RoleOnline).toInt() == 0)
            return;
    } else if (node == NodeDevice) {
        // A device with several channels names no single one to play, so the double click does
        // nothing.
        if (!single)
            return;
        device = index.data(RoleId).toLongLong();
        playing = index.data(RolePlaying).toInt();
        // The tour editor also accepts a device that is not connected; the other types need the
        // connection.
        if (index.data(RoleConnected).toInt() <= 0 && m_treeType != TreeTourEditor)
            return;
    }
    int operation;
    if (m_treeType == TreeCalendo) {
        operation = OpAddToCalendo;
    } else if (m_treeType == TreeLiveView && playing != 0) {
        operation = OpStopPreview;
    } else {
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        const int read = CGlobalLogic::Instance()->getDeviceInfo(device, &d);
        // The sub stream is chosen only if the device record was read and its LoginType is 2 or 4.
        // A failed read falls back to the main stream.
        operation = read > 0 && (d.LoginType == 2 || d.LoginType == 4) ? OpPreviewSub : OpPreviewMain;
    }
    onDeviceOperation(operation, device, channel, Triggered_DoubleClick);
}

// popup() returns at once, so this function has ended when the user picks an entry. The operation
// code travels in the action's data and the row in m_current; onCommand() joins the two. The menu
// deletes itself on closing.
void CDeviceTree::onRightClicked(const QModelIndex& index)
{
    m_current = index;
    if (m_treeType != TreeLiveView && m_treeType != TreeTourEditor)
        return;
    const int node = index.data(RoleNodeKind).toInt();
    const bool single = index.data(RoleSingleChannel).toInt() == 1;
    const int connected = index.data(RoleConnected).toInt();
    const long id = index.data(RoleId).toLongLong();

    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [menu](const QString& text, int op, bool checkable = false, bool checked = false) {
        QAction* a = menu->addAction(text);
        a->setData(op);
        a->setCheckable(checkable);
        a->setChecked(checked);
        return a;
    };
    if (node == NodeGroup) {
        // The group with id 0 can't be removed, but its devices can still be synchronised.
        if (id != 0)
            add(tr("Remove"), OpRemoveGroup);
        // A single-channel device has no need of a channel row, so when connected it shares the
        // channel's entries.
        add(tr("Sync all device System Time"), OpSyncGroupTime);
    } else if (node == NodeChannel || (node == NodeDevice && single && connected > 0)) {
        if (index.data(RoleOnline).toInt() > 0) {
            const int stream = index.data(RoleStream).toInt();
            const bool live = m_treeType == TreeLiveView;
            // The check mark shows the running stream, and only in the live view. Stream 0 ticks
            // the main entry and 1 the extra one; 2 ticks neither and also leaves out "Close".
            add(tr("Main Stream"), OpPreviewMain, true, live && stream == 0);
            add(tr("Extra Stream"), OpPreviewSub, true, live && stream == 1);
            if (live) {
                if (stream != 2)
                    add(tr("Close"), OpStopPreview);
                // The state is looked up for device rows only, so a channel row stays null here
                // and gets none of the device-wide entries below.
                sDeviceState* state = node == NodeDevice ? CGlobalData::Instance()->findDeviceState(id) : nullptr;
                if (state && (state->vendorType == 0 || state->vendorType == 3 || state->vendorType == 8 ||
                              state->vendorType == 9)) {
                    add(tr("Reboot Device"), OpReboot);
                    add(tr("Sync The System Time"), OpSyncTime);
                    add(tr("Talk"), OpTalk, true, state->talking != 0);
                    add(tr("Config"), OpConfig);
                }
            }
        }
    } else if (node == NodeDevice && !single && m_treeType == TreeLiveView && connected > 0) {
        add(tr("OpenAll By Main Stream"), OpOpenAllMain);
        add(tr("OpenAll By Sub Stream"), OpOpenAllSub);
        add(tr("CloseAll Channels"), OpCloseAll);
        add(tr("Reboot Device"), OpReboot);
        add(tr("Sync The System Time"), OpSyncTime);
        // Only "Talk" depends on the stored state; the other entries appear even if none is found.
        sDeviceState* state = CGlobalData::Instance()->findDeviceState(id);
        if (state && Kessa_IsZephVendor(state->vendorType))
            add(tr("Talk"), OpTalk, true, state->talking != 0);
        add(tr("Config"), OpConfig);
    }
    connect(menu, &QMenu::triggered, this, &CDeviceTree::onCommand);
    m_lastMenu = menu;
    // Sent once the menu is filled and before it is shown, so a listener sees the complete list of
    // entries.
    emit menuAboutToShow(menu);
    menu->popup(QCursor::pos());
}

void CDeviceTree::onCommand(QAction* action)
{
    if (!action)
        return;
    const int operation = action->data().toInt();
    if (!m_current.isValid())
        return;
    const int node = m_current.data(RoleNodeKind).toInt();
    if (m_treeType == TreeLiveView && node != NodeGroup && node != NodeDevice && node != NodeChannel)
        return;
    // For a group row this is the group's id, which removeGroup and syncDeviceTimeByGroup receive
    // as their argument. A channel row replaces it with its owner device; device and group rows
    // keep channel 0.
    long device = m_current.data(RoleId).toLongLong();
    int channel = 0;
    if (node == NodeChannel) {
        device = m_current.data(RoleOwnerDevice).toLongLong();
        channel = m_current.data(RoleChannel).toInt();
    }
    onDeviceOperation(operation, device, channel, Triggered_Menu);
}

// The third argument of realPlay is the stream, 0 for main and 1 for sub. Only realPlay passes on
// the source, so listeners of the other signals can't tell a double click from a menu choice.
void CDeviceTree::onDeviceOperation(int operation, long deviceId, int channel, int source)
{
    switch (operation) {
    case OpPreviewMain: emit realPlay(deviceId, channel, 0, source); break;
    case OpPreviewSub: emit realPlay(deviceId, channel, 1, source); break;
    case OpStopPreview: emit stopRealPlay(deviceId, channel); break;
    case OpOpenAllMain: emit playDevice(deviceId, 0); break;
    case OpOpenAllSub: emit playDevice(deviceId, 1); break;
    case OpCloseAll: emit stopDevice(deviceId); break;
    case OpReboot: emit rebootDevice(deviceId); break;
    case OpSyncTime: emit synDeviceTime(deviceId); break;
    case OpRemoveGroup: emit removeGroup(deviceId); break;
    case OpTalk: emit talk(deviceId); break;
    // The constructor connects this signal to CGlobalLogic::config.
    case OpConfig: emit config(deviceId); break;
    case OpSyncGroupTime: emit syncDeviceTimeByGroup(deviceId); break;
    case OpAddToCalendo: {
        QString text;
        if (m_treeType == TreeCalendo) {
            QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, deviceId);
            if (!item)
                return;
            // The channel number is used as the child's row, so channel 2 takes the text of the
            // third child. This relies on the channels standing in order under their device. A row
            // out of range gives null, and the signal then goes out with an empty text.
            if (QStandardItem* c = channel >= 0 ? item->child(channel) : nullptr)
                text = c->text();
        }
        emit addDeviceToCalendo(deviceId, channel, text);
        break;
    }
    default:
        break;
    }
}
