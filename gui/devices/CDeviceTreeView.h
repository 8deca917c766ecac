// The tree view under every device tree: it turns presses into click
// signals, toggles check boxes only near an item's left edge and reports a
// drag past the drag distance, leaving the actual drag to the receiving page.
#pragma once

#include <QStyledItemDelegate>
#include <QTreeView>

class CDeviceTreeView : public QTreeView
{
    Q_OBJECT

public:
    CDeviceTreeView(QWidget* parent, int treeType);
    ~CDeviceTreeView() override;

    int treeType() const { return m_treeType; }
    void setCurrentAndClick(const QModelIndex& index);

    // The strip from an item's left edge in which a release toggles its box.
    static constexpr int kCheckStrip = 25;

signals:
    void leftClicked(QModelIndex);
    void rightClicked(QModelIndex);
    void checkChanged(QModelIndex);
    void triggerBackContext();
    void dragStart(long, int, int);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_treeType = 0;
    int m_pressX = 0;
    int m_pressY = 0;
    long m_dragDevice = 0;
    int m_dragChannel = -1;
};

class CDeviceTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CDeviceTreeDelegate(QAbstractItemView* view);
    ~CDeviceTreeDelegate() override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QAbstractItemView* m_view = nullptr;
};
