/*
 * Turns raw mouse events into click, check and drag signals for a device tree. A press runs the
 * base class first, so the current index already points at the pressed row, then notes what a drag
 * from there would carry and emits the click. A move reads those notes to decide on a drag, and a
 * release either toggles a check box or reports a right click on empty space. The delegate fixes
 * the row height and font.
 */
#include "CDeviceTreeView.h"

#include "DeviceTreeDefs.h"
#include <QDebug>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

CDeviceTreeView::CDeviceTreeView(QWidget* parent, int treeType)
    : QTreeView(parent)
    , m_treeType(treeType)
{
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
}

CDeviceTreeView::~CDeviceTreeView() = default;

void CDeviceTreeView::setCurrentAndClick(const QModelIndex& index)
{
    setCurrentIndex(index);
    emit leftClicked(index);
}

void CDeviceTreeView::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_pressX = int(event->position().x());
        m_pressY = int(event->position().y());
    }
    const QModelIndex index = currentIndex();
    m_dragDevice = 0;
    m_dragChannel = -1;
    const int node = index.data(RoleNodeKind).toInt();
    if (index.isValid() && node == NodeChannel) {
        m_dragDevice = index.data(RoleOwnerDevice).toLongLong();
        m_dragChannel = index.data(RoleChannel).toInt();
    } else if (index.isValid() && node == NodeDevice) {
        // A device that is not connected leaves the drag id at 0, which mouseMoveEvent refuses.
        // Channel 0 is given for a single-channel device, -1 for one with several channels.
        m_dragDevice = index.data(RoleConnected).toInt() > 0 ? index.data(RoleId).toLongLong() : 0;
        m_dragChannel = index.data(RoleSingleChannel).toInt() == 1 ? 0 : -1;
    }
    // The base class keeps the old current index when the press hits empty space, so without this
    // test such a press would count as a click on that row.
    if (index.isValid() && !visualRect(index).contains(event->position().toPoint()))
        return;
    if (event->buttons() == Qt::RightButton && index.isValid())
        emit rightClicked(index);
    else if (event->buttons() == Qt::LeftButton && index.isValid())
        emit leftClicked(index);
}

void CDeviceTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        // The distance is horizontal plus vertical travel: 6 right and 5 down make 11.
        const int distance = qAbs(int(event->position().x()) - m_pressX) + qAbs(int(event->position().y()) - m_pressY);
        if (distance >= QApplication::startDragDistance()) {
            qDebug() << "startDrag:" << m_dragDevice << m_dragChannel;
            if (m_dragDevice > 0 && (m_treeType == TreeLiveView || m_treeType == TreeCalendo))
                emit dragStart(m_dragDevice, m_dragChannel, m_treeType);
        }
    }
    QTreeView::mouseMoveEvent(event);
}

void CDeviceTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (index.isValid() && index.data(Qt::CheckStateRole).isValid()) {
        const QRect rect = visualRect(index);
        // With the item's left edge at x = 40, releases at 40 to 64 toggle the box and 65 does
        // not. A partly checked box becomes unchecked. The return keeps the base class from
        // handling the same release and toggling again.
        if (at.x() >= rect.left() && at.x() < rect.left() + kCheckStrip) {
            const int state = index.data(Qt::CheckStateRole).toInt();
            model()->setData(index, state == Qt::Unchecked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            emit checkChanged(index);
            return;
        }
    }
    if (!index.isValid() && event->button() == Qt::RightButton)
        emit triggerBackContext();
    QTreeView::mouseReleaseEvent(event);
}

CDeviceTreeDelegate::CDeviceTreeDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
    QFont font = view->font();
    font.setPointSize(10);
    view->setFont(font);
}

CDeviceTreeDelegate::~CDeviceTreeDelegate() = default;

QSize CDeviceTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(20);
    return size;
}
