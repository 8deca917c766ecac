// Paints a table cell as a progress bar: the cell's user role holds a
// per-mille value (-1000 a failure, shown as a full red bar) and the cell's
// text is drawn over it.
#pragma once

#include <QStyledItemDelegate>

class CItemProcessbarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CItemProcessbarDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kFailed = -1000;
    // The text drawn for a cell text and a per-mille value.
    static QString barText(const QString& text, int value);
    // The bar's rectangle inside a cell.
    static QRect barRect(const QRect& cell, int value);
};
