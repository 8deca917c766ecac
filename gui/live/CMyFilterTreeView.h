// A compact tree view over its own sort/filter proxy; a click near an
// item's left edge toggles its check state (the TV wall's trees).
#pragma once

#include <QSortFilterProxyModel>
#include <QTreeView>

class CMyFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CMyFilterProxyModel(QObject* parent);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

class CMyFilterTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit CMyFilterTreeView(QWidget* parent);

    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;
    CMyFilterProxyModel* proxy() const { return m_proxy; }

public slots:
    void onexpand_collapse();

signals:
    void leftClicked(QModelIndex index);
    void rightClicked(QModelIndex index);
    void checkChanged(QModelIndex index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CMyFilterProxyModel* m_proxy = nullptr;
};
