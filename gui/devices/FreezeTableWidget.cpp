/*
 * Overlays a second table view on the left edge of this one, showing just column 0. setFreezeModel
 * must run first: it creates the overlay, gives both views one model and selection model, and on
 * request links their sizes and scroll bars. From then on, resize, show, row insertion and a width
 * change of column 0 all lead to updateFrozenTableGeometry, which lays the overlay out again.
 */
#include "FreezeTableWidget.h"

#include <QHeaderView>
#include <QScrollBar>

FreezeTableWidget::FreezeTableWidget(QWidget* parent, void*, bool)
    : QTableView(parent)
{
}

FreezeTableWidget::~FreezeTableWidget()
{
    // Deleting a child widget also takes it off its parent's list, so the base class does not
    // delete it again.
    delete m_frozen;
    m_frozen = nullptr;
}

void FreezeTableWidget::setFreezeModel(QAbstractItemModel* model, bool link)
{
    setModel(model);
    if (!m_frozen)
        m_frozen = new QTableView(this);
    m_frozen->setModel(model);
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setSelectionMode(QAbstractItemView::SingleSelection);
    m_frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The viewport is a sibling of the overlay and would cover it if it were higher in the
    // stacking order.
    viewport()->stackUnder(m_frozen);
    m_frozen->setObjectName(QStringLiteral("TableFrozen"));
    // Must follow both setModel calls, since each gives its view a new selection model of its own.
    m_frozen->setSelectionModel(selectionModel());
    for (int c = 1; c < model->columnCount(); ++c)
        m_frozen->setColumnHidden(c, true);
    m_frozen->setColumnWidth(0, columnWidth(0));
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->show();
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    updateFrozenTableGeometry();
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    m_frozen->setVerticalScrollMode(ScrollPerPixel);
    if (!link)
        return;
    // Without this a second call would double each link and keep listening to the previous model's
    // insertions.
    for (const QMetaObject::Connection& c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    m_links << connect(horizontalHeader(), &QHeaderView::sectionResized, this, &FreezeTableWidget::updateSectionWidth);
    m_links << connect(verticalHeader(), &QHeaderView::sectionResized, this, &FreezeTableWidget::updateSectionHeight);
    // The two scroll links form a circle that ends by itself, because a scroll bar signals only
    // when its value really changes.
    m_links << connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
                       &QScrollBar::setValue);
    m_links << connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
                       &QScrollBar::setValue);
    m_links << connect(horizontalHeader(), &QHeaderView::sectionClicked, m_frozen,
                       [this](int column) { m_frozen->sortByColumn(column, horizontalHeader()->sortIndicatorOrder()); });
    m_links << connect(model, &QAbstractItemModel::rowsInserted, this, &FreezeTableWidget::updateRowHeight);
}

void FreezeTableWidget::updateFrozenTableGeometry()
{
    if (!m_frozen)
        return;
    m_frozen->move(0, 0);
    if (model()) {
        for (int r = 0; r < model()->rowCount(); ++r)
            m_frozen->setRowHeight(r, rowHeight(r));
    }
    // Starts right of the row header, inside the frame, and covers the column header too. With a
    // row header 30 wide, a frame of 1, column 0 at 120, a viewport 400 high and a column header
    // of 25, the overlay sits at (31, 1) and measures 120 by 425.
    m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                          viewport()->height() + horizontalHeader()->height());
}

void FreezeTableWidget::updateSectionWidth(int logicalIndex, int, int newSize)
{
    if (logicalIndex != 0 || !m_frozen)
        return;
    m_frozen->setColumnWidth(0, newSize);
    updateFrozenTableGeometry();
}

void FreezeTableWidget::updateSectionHeight(int logicalIndex, int, int newSize)
{
    if (m_frozen)
        m_frozen->setRowHeight(logicalIndex, newSize);
}

void FreezeTableWidget::updateRowHeight(const QModelIndex&, int, int)
{
    updateFrozenTableGeometry();
}

void FreezeTableWidget::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    updateFrozenTableGeometry();
}

void FreezeTableWidget::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    updateFrozenTableGeometry();
}

void FreezeTableWidget::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // Column 0 is always visible.
    if (index.column() > 0)
        QTableView::scrollTo(index, hint);
}

QModelIndex FreezeTableWidget::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex current = QTableView::moveCursor(action, modifiers);
    if (!m_frozen)
        return current;
    const int frozenWidth = m_frozen->columnWidth(0);
    // The base class counts a cell under the overlay as visible, so the table is scrolled back by
    // the hidden part. With the overlay 100 wide, the bar at 300 and the cell at x = 40, the new
    // value is 240 and the cell lands at x = 100. This needs the per-pixel scrolling set in
    // setFreezeModel.
    if (action == MoveLeft && current.column() > 0 && visualRect(current).topLeft().x() < frozenWidth) {
        const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - frozenWidth;
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}
