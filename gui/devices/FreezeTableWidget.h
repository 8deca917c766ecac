// A table view whose first column stays in place while the others scroll
// sideways: a second view over column 0 shows the same model and selection
// and follows the table's rows and vertical scrolling.
#pragma once

#include <QTableView>

class FreezeTableWidget : public QTableView
{
    Q_OBJECT

public:
    // The two further arguments are accepted for the callers' sake and ignored.
    explicit FreezeTableWidget(QWidget* parent = nullptr, void* unused = nullptr, bool unusedFlag = true);
    ~FreezeTableWidget() override;

    void setFreezeModel(QAbstractItemModel* model, bool link);
    void updateFrozenTableGeometry();
    QTableView* frozenView() const { return m_frozen; }
    // The width the column's shown rows need.
    int contentWidth(int column) const { return sizeHintForColumn(column); }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

public slots:
    void updateSectionWidth(int logicalIndex, int oldSize, int newSize);
    void updateSectionHeight(int logicalIndex, int oldSize, int newSize);
    void updateRowHeight(const QModelIndex& parent, int first, int last);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    QTableView* m_frozen = nullptr;
    QList<QMetaObject::Connection> m_links;
};
