/*
 * Shows a tree through a filter proxy that sits between the view and the caller's model. A model
 * given to the view goes into the proxy, so the indexes in the signals are proxy indexes and need
 * mapToSource before they are used on the source. Presses report the item under the mouse, while
 * releases near an item's left edge flip its check state.
 */
#include "CMyFilterTreeView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

CMyFilterProxyModel::CMyFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

bool CMyFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

CMyFilterTreeView::CMyFilterTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("FileterTreeView"));
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    m_proxy = new CMyFilterProxyModel(this);
    setHeaderHidden(true);
    setAutoScroll(true);
    setRootIsDecorated(false);
    // The base version is named because this class's setModel would make the proxy its own source.
    QTreeView::setModel(m_proxy);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont f = font();
    f.setPointSize(9);
    setFont(f);
    connect(this, &QTreeView::collapsed, this, &CMyFilterTreeView::onexpand_collapse);
    connect(this, &QTreeView::expanded, this, &CMyFilterTreeView::onexpand_collapse);
}

void CMyFilterTreeView::setModel(QAbstractItemModel* model) { m_proxy->setSourceModel(model); }

QSize CMyFilterTreeView::sizeHint() const
{
    QSize size = QTreeView::sizeHint();
    size.setWidth(200);
    return size;
}

void CMyFilterTreeView::onexpand_collapse() { resizeColumnToContents(0); }

void CMyFilterTreeView::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    const QModelIndex current = currentIndex();
    // The current item can stay on an earlier row when empty space is pressed, so the press must
    // also lie inside its rectangle.
    if (!current.isValid() || !visualRect(current).contains(event->position().toPoint()))
        return;
    if (event->buttons() == Qt::RightButton)
        emit rightClicked(current);
    else if (event->buttons() == Qt::LeftButton)
        emit leftClicked(current);
}

void CMyFilterTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const QVariant state = index.isValid() ? index.data(Qt::CheckStateRole) : QVariant();
    if (state.isValid()) {
        const QRect item = visualRect(index);
        // With an item starting at x 40, releases at x 40 to 65 count as the check box.
        const QRect box(item.left(), item.top(), 26, item.height());
        if (box.contains(at)) {
            // A partly checked item becomes unchecked.
            const int next = state.toInt() == 0 ? Qt::Checked : Qt::Unchecked;
            model()->setData(index, next, Qt::CheckStateRole);
            emit checkChanged(index);
            // Passing the release on could let the delegate toggle the same box again.
            return;
        }
    }
    QTreeView::mouseReleaseEvent(event);
}
