/*
 * Builds a panel in which two header buttons switch between a device tree and a list of view
 * projects, and relays the tree's signals under the same names. Checked channels are not read from
 * the visible tree but collected from the shared check tree model, then reported one by one with a
 * closing notice. For the view list, clicks store the chosen row, and the Remove action later
 * works on that stored row through a signal mapper.
 */
#include "CDeviceTreeWidget.h"

#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "FancyMessageBox.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalMapper>
#include <QToolButton>
#include <QVBoxLayout>

CMyListView::CMyListView(QWidget* parent)
    : QListView(parent)
{
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
}

CMyListView::~CMyListView() = default;

void CMyListView::mousePressEvent(QMouseEvent* event)
{
    // The base class must run first: it moves the current index to the pressed row, which is the
    // index the signal then carries.
    QListView::mousePressEvent(event);
    if (event->buttons() == Qt::RightButton && currentIndex().isValid())
        emit rightClicked(currentIndex());
}

CDeviceTreeWidget::CDeviceTreeWidget(QWidget* parent, int treeType)
    : QFrame(parent)
    , m_treeType(treeType)
{
    setObjectName(QStringLiteral("DeviceTreeWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto header = [this](const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("DeviceTreeTitleButton"));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFixedHeight(25);
        b->setText(text);
        return b;
    };
    m_devicesButton = header(tr("Devices"));
    layout->addWidget(m_devicesButton);
    m_tree = new CDeviceTree(this, treeType);
    m_tree->setObjectName(QStringLiteral("DeviceProjectTable"));
    layout->addWidget(m_tree);
    m_viewButton = header(tr("View"));
    layout->addWidget(m_viewButton);
    m_list = new CMyListView(this);
    m_list->setObjectName(QStringLiteral("ViewProjectTable"));
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The model belongs to the model manager and is shared, so a removed row disappears from other
    // lists on the same model too.
    m_list->setModel(CModelManager::Instance()->getModel(ModelViewProjects));
    m_list->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_list->hide();
    layout->addWidget(m_list);

    m_removeAction = new QAction(tr("Remove"), this);
    m_mapper = new QSignalMapper(this);
    // The action is mapped to command 0, the one number onViewCommand accepts. A further action
    // would need its own number both here and there.
    m_mapper->setMapping(m_removeAction, 0);
    connect(m_removeAction, &QAction::triggered, m_mapper, qOverload<>(&QSignalMapper::map));
    connect(m_mapper, &QSignalMapper::mappedInt, this, &CDeviceTreeWidget::onViewCommand);

    connect(m_devicesButton, &QToolButton::clicked, this, [this] {
        m_tree->show();
        m_list->hide();
    });
    connect(m_viewButton, &QToolButton::clicked, this, [this] {
        m_tree->hide();
        m_list->show();
    });
    connect(m_tree, &CDeviceTree::realPlay, this, &CDeviceTreeWidget::realPlay);
    connect(m_tree, &CDeviceTree::stopRealPlay, this, &CDeviceTreeWidget::stopRealPlay);
    connect(m_tree, &CDeviceTree::playDevice, this, &CDeviceTreeWidget::playDevice);
    connect(m_tree, &CDeviceTree::stopDevice, this, &CDeviceTreeWidget::stopDevice);
    connect(m_tree, &CDeviceTree::rebootDevice, this, &CDeviceTreeWidget::rebootDevice);
    connect(m_tree, &CDeviceTree::synDeviceTime, this, &CDeviceTreeWidget::synDeviceTime);
    connect(m_tree, &CDeviceTree::removeGroup, this, &CDeviceTreeWidget::removeGroup);
    connect(m_tree, &CDeviceTree::talk, this, &CDeviceTreeWidget::talk);
    connect(m_tree, &CDeviceTree::syncDeviceTimeByGroup, this, &CDeviceTreeWidget::syncDeviceTimeByGroup);
    connect(m_tree, &CDeviceTree::addDeviceToCalendo, this, &CDeviceTreeWidget::addDeviceToCalendo);
    connect(m_tree, &CDeviceTree::channelClicked, this, &CDeviceTreeWidget::channelClicked);
    connect(m_tree, &CDeviceTree::clearSourcetable, this, &CDeviceTreeWidget::clearSourcetable);
    connect(m_tree, &CDeviceTree::dragStart, this, &CDeviceTreeWidget::dragStart);
    connect(m_tree, &CDeviceTree::changedCheck, this, &CDeviceTreeWidget::onChangedCheck);
    connect(m_list, &QListView::doubleClicked, this, &CDeviceTreeWidget::onViewRowDoubleClicked);
    connect(m_list, &QListView::clicked, this, &CDeviceTreeWidget::onViewRowClicked);
    connect(m_list, &CMyListView::rightClicked, this, &CDeviceTreeWidget::onViewRightClicked);

    // For these four tree types the panel shows the tree alone. With both headers hidden, nothing
    // in this class can bring the list up.
    if (treeType == TreePlaybackDevice || treeType == TreePlaybackLocal || treeType == TreeDeviceConfig ||
        treeType == TreeCalendo) {
        m_devicesButton->hide();
        m_viewButton->hide();
        m_list->hide();
    }
}

CDeviceTreeWidget::~CDeviceTreeWidget() = default;

void CDeviceTreeWidget::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
}

void CDeviceTreeWidget::selectDevice(long deviceId)
{
    m_tree->selectDevice(deviceId);
}

void CDeviceTreeWidget::onSelectDeviceChannel(long deviceId, int channel)
{
    CModelManager* m = CModelManager::Instance();
    QStandardItem* item = m->findChannelItem(ModelDeviceTree, deviceId, channel, NodeChannel);
    if (!item && channel == 0) {
        QStandardItem* d = m->findDeviceItem(ModelDeviceTree, deviceId);
        if (d && d->data(RoleSingleChannel).toInt() == 1)
            item = d;
    }
    m_tree->selectItem(item);
}

// Walks groups, devices and channel rows, and relies on a channel's row being its number. A ticked
// device 7 with three channel rows gives (7,0), (7,1) and (7,2); if only its row 2 is ticked, the
// result is (7,2). A ticked single-channel device gives (id,0), as it may have no rows to walk.
QList<DeviceChannelPair> CDeviceTreeWidget::checkedChannels(bool groupCounts) const
{
    QList<DeviceChannelPair> pairs;
    QStandardItemModel* model = CModelManager::Instance()->getModel(ModelCheckTree);
    for (int g = 0; g < model->rowCount(); ++g) {
        QStandardItem* group = model->item(g);
        if (!group || group->data(RoleNodeKind).toInt() != NodeGroup)
            continue;
        // With groupCounts false a ticked group has no effect of its own, and its devices are
        // judged by their own boxes.
        const bool groupChecked = groupCounts && group->checkState() == Qt::Checked;
        for (int d = 0; d < group->rowCount(); ++d) {
            QStandardItem* dev = group->child(d);
            if (!dev || dev->data(RoleNodeKind).toInt() != NodeDevice)
                continue;
            const long id = dev->data(RoleId).toLongLong();
            if (groupChecked || dev->checkState() == Qt::Checked) {
                if (dev->data(RoleSingleChannel).toInt() == 1) {
                    pairs << DeviceChannelPair(id, 0);
                } else {
                    for (int c = 0; c < dev->rowCount(); ++c)
                        pairs << DeviceChannelPair(id, c);
                }
                // The device's rows are already covered, so going on to the loop below would list
                // ticked channels twice.
                continue;
            }
            for (int c = 0; c < dev->rowCount(); ++c) {
                if (dev->child(c)->checkState() == Qt::Checked)
                    pairs << DeviceChannelPair(id, c);
            }
        }
    }
    return pairs;
}

QList<DeviceChannelPair> CDeviceTreeWidget::getCheckedChannels() const
{
    return checkedChannels(false);
}

// Sends one signal per pair, then a single closing notice. An empty list sends no signals and
// shows the message instead, so a receiver waiting for the notice hears nothing in that case.
void CDeviceTreeWidget::report(const QList<DeviceChannelPair>& pairs, bool asCheckChange)
{
    for (const DeviceChannelPair& p : pairs) {
        if (asCheckChange)
            emit changedChannelCheck(p.first, p.second);
        else
            emit channelSelected(p.first, p.second);
    }
    if (!pairs.isEmpty())
        emit noticeHasSelectedChannels(true);
    else
        FancyMessageBox::showMessage(tr("Select Some Channels Please!"));
}

void CDeviceTreeWidget::onGetSelectedChannels()
{
    report(checkedChannels(false), false);
}

void CDeviceTreeWidget::onChangedCheck(const QModelIndex&)
{
    // The changed index is not used: the whole check tree is read again, with ticked groups
    // counting for their devices, and the complete set is reported rather than the difference.
    report(checkedChannels(true), true);
}

void CDeviceTreeWidget::onViewRowClicked(const QModelIndex& index)
{
    if (index.isValid())
        m_viewIndex = index;
}

void CDeviceTreeWidget::onViewRowDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    emit doubleClickedView(index.data(RoleViewProjectId).toInt());
    m_viewIndex = index;
}

void CDeviceTreeWidget::onViewRightClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The row is stored before the menu opens because the Remove action carries no index. The
    // index is a persistent one, so it follows its row if others are inserted or removed while the
    // menu is up, and turns invalid if the row itself goes.
    m_viewIndex = index;
    auto* menu = new QMenu(this);
    // The menu deletes itself on closing. The action survives because its parent is this panel,
    // and adding an action to a menu does not pass ownership.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_removeAction);
    emit viewMenuAboutToShow(menu);
    menu->popup(QCursor::pos());
}

void CDeviceTreeWidget::onViewCommand(int command)
{
    if (command != 0 || !m_viewIndex.isValid())
        return;
    // The id is read before the row is touched, and the row goes only when the removal reported
    // success, so a failed removal leaves the list as it was.
    const int id = m_viewIndex.data(RoleViewProjectId).toInt();
    if (CGlobalLogic::Instance()->removeViewProject(id) > 0)
        m_list->model()->removeRow(m_viewIndex.row());
}

void CDeviceTreeWidget::onChangeDeviceTreeStatue(int) {}
