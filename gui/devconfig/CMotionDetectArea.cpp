/*
 * Draws a grid of cells over a picture and lets the mouse edit one boolean per cell. A press
 * toggles the cell under it and remembers it as the anchor; a large enough move then rewrites the
 * block between anchor and pointer. The marks sit in a fixed 36 by 36 array, of which painting and
 * hit testing use just the current rows and columns.
 */
#include "CMotionDetectArea.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "Skin.h"

CMotionDetectArea::CMotionDetectArea(QWidget* parent, int width, int height)
    : QWidget(parent)
    , m_width(width)
    , m_height(height)
{
    setObjectName(QStringLiteral("CMotionDetectArea"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(this);
    inner->setFixedSize(width, height);
    inner->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(inner);
    setFixedSize(width, height);
    computeCellSize();
}

void CMotionDetectArea::computeCellSize()
{
    // Integer division drops the remainder, which cellRect and hitTest give to the last column and
    // row: 700 pixels over 16 columns make cells 43 wide, and the last one starts at 645 and is 55
    // wide.
    m_cellWidth = m_width / m_columns;
    m_cellHeight = m_height / m_rows;
}

bool CMotionDetectArea::setGrid(int rows, int columns)
{
    if (rows < 1 || rows > kMaxCells || columns < 1 || columns > kMaxCells)
        return false;
    m_rows = rows;
    m_columns = columns;
    computeCellSize();
    update();
    return true;
}

void CMotionDetectArea::setCell(int row, int column, bool selected)
{
    // The bound is the array, not the current grid, so cells may be set before setGrid enlarges
    // it. No repaint is requested here.
    if (row < 0 || column < 0 || row >= kMaxCells || column >= kMaxCells)
        return;
    m_cells[row][column] = selected;
}

bool CMotionDetectArea::cell(int row, int column) const
{
    if (row < 0 || column < 0 || row >= kMaxCells || column >= kMaxCells)
        return false;
    return m_cells[row][column];
}

void CMotionDetectArea::setPicture(const QString& path)
{
    m_picturePath = path;
    // The format comes from the file; one that cannot be read leaves no picture.
    if (!m_picture.load(path))
        m_picture = QPixmap();
    update();
}

QRect CMotionDetectArea::cellRect(int row, int column) const
{
    const int x = column * m_cellWidth;
    const int y = row * m_cellHeight;
    const int w = column == m_columns - 1 ? m_width - x : m_cellWidth;
    const int h = row == m_rows - 1 ? m_height - y : m_cellHeight;
    return QRect(x, y, w, h);
}

bool CMotionDetectArea::hitTest(const QPoint& p, int* row, int* column) const
{
    auto find = [](int v, int step, int count, int extent) {
        for (int i = 0; i < count; ++i) {
            // Both ends count, so a point on a shared edge goes to the lower cell: with a step of
            // 43, 43 falls in cell 0 and 44 in cell 1.
            const int end = i == count - 1 ? extent : (i + 1) * step;
            if (i * step <= v && v <= end)
                return i;
        }
        return -1;
    };
    *row = find(p.y(), m_cellHeight, m_rows, m_height);
    *column = find(p.x(), m_cellWidth, m_columns, m_width);
    return *row >= 0 && *column >= 0;
}

void CMotionDetectArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_picture.isNull())
        p.drawPixmap(rect(), m_picture);
    const QColor fill = skinColor(MotionDetectAreaBack);
    p.setPen(QPen(Qt::white, 3));
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c) {
            p.setBrush(m_cells[r][c] ? QBrush(fill) : QBrush(Qt::NoBrush));
            p.drawRect(cellRect(r, c));
        }
}

void CMotionDetectArea::mousePressEvent(QMouseEvent* event)
{
    m_lastPos = event->position().toPoint();
    if (!hitTest(m_lastPos, &m_pressRow, &m_pressColumn)) {
        // The -1 makes mouseMoveEvent ignore a drag that began outside the grid.
        m_pressRow = m_pressColumn = -1;
        return;
    }
    m_cells[m_pressRow][m_pressColumn] = !m_cells[m_pressRow][m_pressColumn];
}

void CMotionDetectArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A move is skipped until the pointer is more than one cell away, on either axis, from the
    // last handled position.
    if (std::abs(pos.x() - m_lastPos.x()) <= m_cellWidth && std::abs(pos.y() - m_lastPos.y()) <= m_cellHeight)
        return;
    m_lastPos = pos;
    int row = -1, column = -1;
    if (!hitTest(pos, &row, &column) || m_pressRow < 0)
        return;
    // Down and right selects; every other direction unselects.
    const bool select = row > m_pressRow && column > m_pressColumn;
    // Dragging from row 2, column 3 to row 4, column 5 selects nine cells. Going back to row 2
    // then unselects columns 3 to 5 there, while rows 3 and 4 keep their marks.
    for (int r = std::min(row, m_pressRow); r <= std::max(row, m_pressRow); ++r)
        for (int c = std::min(column, m_pressColumn); c <= std::max(column, m_pressColumn); ++c)
            m_cells[r][c] = select;
    repaint();
}

void CMotionDetectArea::mouseReleaseEvent(QMouseEvent*)
{
    // A plain click toggled its cell without drawing it, so the change is shown now.
    update();
}
