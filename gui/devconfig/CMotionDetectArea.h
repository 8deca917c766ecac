// The cell grid of a motion detection region over the channel's picture:
// a click toggles a cell, a drag down and right selects the spanned block,
// any other drag unselects it.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

class CMotionDetectArea : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxCells = 36;

    CMotionDetectArea(QWidget* parent, int width, int height);

    // Refused (false, nothing changes) unless both lie in 1..36.
    bool setGrid(int rows, int columns);
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    void setCell(int row, int column, bool selected);
    bool cell(int row, int column) const;
    void setPicture(const QString& path);
    QString picturePath() const { return m_picturePath; }
    bool hasPicture() const { return !m_picture.isNull(); }
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    // The rectangle of a cell; the last column and row reach the edges.
    QRect cellRect(int row, int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The cell under a point; false outside the grid.
    bool hitTest(const QPoint& point, int* row, int* column) const;
    void computeCellSize();

    int m_width;
    int m_height;
    int m_rows = 12;
    int m_columns = 16;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    bool m_cells[kMaxCells][kMaxCells] = {};
    QPixmap m_picture;
    QString m_picturePath;
    int m_pressRow = -1;
    int m_pressColumn = -1;
    QPoint m_lastPos;
};
