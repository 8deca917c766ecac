/*
 * Lays out the axle above a two-column tree and turns mouse input on the axle and the rows into
 * scrolling, zooming and playback requests. The panel is the event filter of both, and eventFilter
 * converts mouse positions to the axle's coordinates before using them. The axle holds the only
 * scale and the rows read it when they paint, so a change of it here is followed by an update of
 * the rows. Tree items, m_rows and m_names share one index, which is the row number in the
 * signals.
 */
#include "CTimePanel.h"

#include "CTimeAxle.h"
#include "CTimePanelItem.h"
#include "Skin.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cmath>

namespace {
constexpr int kNameColumnWidth = 190;
constexpr int kAxleHeight = 40;
} // namespace

CTimePanel::CTimePanel(QWidget* parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Created before the rows, since addRow hands them this pointer.
    m_axle = new CTimeAxle(this);
    m_tree = new QTreeWidget(this);
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setObjectName(QStringLiteral("TimeLinePanel"));
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setIndentation(0);
    m_tree->setHeaderHidden(true);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnCount(2);
    m_tree->setColumnWidth(0, kNameColumnWidth);
    m_tree->setTextElideMode(Qt::ElideMiddle);
    m_tree->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    m_tree->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    setMouseTracking(true);
    for (int i = 0; i < 4; ++i)
        addRow();
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    // Connected after the first row is selected, so building the panel emits no currentRowChanged.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CTimePanel::onCurrentChuanged);
    m_axle->installEventFilter(this);
}

void CTimePanel::addRow(const QString& name)
{
    const int number = m_rows.size();
    // A null name gives a number counted from 1, "(1)" for row 0; an empty but non-null name is
    // kept as it is.
    const QString text = name.isNull() ? tr("(%1)").arg(number + 1) : name;
    auto* item = new QTreeWidgetItem(m_tree);
    item->setText(0, text);
    item->setTextAlignment(0, Qt::AlignCenter);
    auto* row = new CTimePanelItem(m_axle, number);
    row->setObjectName(text);
    row->installEventFilter(this);
    // The tree takes ownership of the row widget and places it inside its viewport, so the row and
    // the axle end up with different parents.
    m_tree->setItemWidget(item, 1, row);
    m_rows.append(row);
    m_names.append(text);
}

void CTimePanel::setDate(const QDate& date)
{
    m_axle->setDate(date);
    for (CTimePanelItem* row : m_rows)
        row->update();
}

void CTimePanel::setRowText(int row, const QString& text)
{
    if (row < 0 || row >= m_names.size() || row >= m_tree->topLevelItemCount())
        return;
    // Built from the stored name, not from the text on show, so repeated calls replace the
    // addition instead of piling up.
    m_tree->topLevelItem(row)->setText(0, text.isEmpty() ? m_names[row] : tr("%1 %2").arg(m_names[row], text));
}

QString CTimePanel::rowText(int row) const
{
    QTreeWidgetItem* item = m_tree->topLevelItem(row);
    // topLevelItem gives null for a row out of range.
    return item ? item->text(0) : QString();
}

QDateTime CTimePanel::timeAt(int x) const { return m_axle->timeAt(x); }

void CTimePanel::addTime(int row, const QDateTime& begin, const QDateTime& end, const QColor& color)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row]->addTime(begin, end, color);
}

void CTimePanel::setCurrentTime(int row, const QDateTime& time)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row]->setCurrentTime(time);
}

void CTimePanel::setCurrentRow(int row)
{
    if (QTreeWidgetItem* item = m_tree->topLevelItem(row))
        m_tree->setCurrentItem(item);
}

void CTimePanel::clear(int row)
{
    // A row number out of range clears all rows; clear() uses -1 for that. Only that case also
    // resets the row texts, while a single cleared row keeps its text.
    if (row >= 0 && row < m_rows.size()) {
        m_rows[row]->clear();
        return;
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->clear();
        setRowText(i, QString());
    }
}

void CTimePanel::onCurrentChuanged(QTreeWidgetItem* item)
{
    // Qt passes null when no item is current any more.
    if (item)
        emit currentRowChanged(m_tree->indexOfTopLevelItem(item));
}

int CTimePanel::axleX(QObject* watched, int x) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget == m_axle || !widget->window())
        return x;
    // mapTo needs a common ancestor, so both positions go through the window. With the axle at 190
    // and a row at 192 in the window, x = 10 in the row becomes 12.
    return widget->mapTo(widget->window(), QPoint(x, 0)).x() - m_axle->mapTo(widget->window(), QPoint(0, 0)).x();
}

bool CTimePanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const int x = axleX(watched, e->position().toPoint().x());
        const int dx = x - m_lastX;
        m_mouseX = x;
        m_lastX = x;
        m_lastY = e->position().toPoint().y();
        // The signed steps add up to the net distance from the press, which the release compares
        // with 5.
        m_moved += dx;
        // Equal to the left button, not merely containing it: with a second button held down the
        // scale stays put.
        if (e->buttons() == Qt::LeftButton) {
            m_axle->drag(dx);
            for (CTimePanelItem* row : m_rows)
                row->update();
        }
        m_hoverText = m_axle->timeAt(m_mouseX).toString(QStringLiteral("hh:mm:ss"));
        update();
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        m_lastX = axleX(watched, e->position().toPoint().x());
        m_lastY = e->position().toPoint().y();
        m_mouseX = m_lastX;
        m_moved = 0;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* row = qobject_cast<CTimePanelItem*>(watched);
        // Only rows pass the cast, so a click on the axle asks for no playback. m_lastX is already
        // in axle coordinates from the last press or move.
        if (row && std::fabs(m_moved) < 5)
            emit currentTimeChanged(row->row(), m_axle->timeAt(m_lastX));
        break;
    }
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        // A usual wheel notch reports 120, so 120 / 8 = 15 zooms out, while -120 gives -15 and
        // zooms in.
        if (e->angleDelta().y() / 8 >= 1)
            m_axle->zoomOut();
        else
            m_axle->zoomIn();
        for (CTimePanelItem* row : m_rows)
            row->update();
        // The scale has changed under a resting mouse, so the time at its position has to be read
        // anew.
        m_hoverText = m_axle->timeAt(m_mouseX).toString(QStringLiteral("hh:mm:ss"));
        update();
        // Ends the event here; passed on, it could also scroll the rows in the tree.
        return true;
    }
    default: break;
    }
    return QFrame::eventFilter(watched, event);
}

void CTimePanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The axle starts where the row column starts, so the scale lies above the segments. axleX and
    // the rows' axleOffset take up any difference that is left, such as the tree's frame.
    const int left = m_tree->columnWidth(0);
    m_axle->setGeometry(left, 0, qMax(0, width() - left), kAxleHeight);
    m_tree->setGeometry(0, kAxleHeight, width(), qMax(0, height() - kAxleHeight));
    for (CTimePanelItem* row : m_rows)
        row->update();
}

void CTimePanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(1, 1), QPoint(width(), 20)), skinColor(PlayBackTimeBack));
    painter.setPen(skinColor(TitleTextColor));
    painter.drawLine(0, kAxleHeight, width(), kAxleHeight);
    if (m_inside && !m_hoverText.isEmpty()) {
        QPen pen(Qt::white);
        pen.setStyle(Qt::DashDotLine);
        painter.setPen(pen);
        // The hover time sits left of the scale, under the date band.
        painter.drawText(QRect(0, 20, m_axle->x(), kAxleHeight - 20), Qt::AlignCenter, m_hoverText);
        // m_mouseX counts from the axle's left edge, but the panel paints from its own.
        const int x = m_axle->x() + m_mouseX;
        painter.drawLine(x, kAxleHeight, x, height());
    }
}

void CTimePanel::enterEvent(QEnterEvent* event)
{
    m_inside = true;
    QFrame::enterEvent(event);
}

void CTimePanel::leaveEvent(QEvent* event)
{
    // Only the painting of the hover time stops; hoverText() still returns the last one.
    m_inside = false;
    update();
    QFrame::leaveEvent(event);
}
