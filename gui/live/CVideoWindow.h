// A page of panes: lays out the first n attached panes in the split's grid
// (one large pane among small ones for 5, 6, 8, 13 and 20), hides the rest,
// and shows one pane alone on a double click.
#pragma once

#include <QFrame>
#include <QList>
#include <QVector>

class QGridLayout;

struct SplitCell
{
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    bool operator==(const SplitCell& o) const
    {
        return row == o.row && column == o.column && rowSpan == o.rowSpan && columnSpan == o.columnSpan;
    }
};

class CVideoWindow : public QFrame
{
    Q_OBJECT

public:
    explicit CVideoWindow(QWidget* parent);

    // Cell of pane i for a split of n panes (n >= 1), in pane order.
    static QVector<SplitCell> splitCells(int n);

    int addPane(QWidget* pane);
    int paneCount() const { return m_panes.size(); }
    int shownCount() const { return m_shown; }
    int showMode() const { return m_mode; }
    QWidget* pane(int i) const { return m_panes.value(i); }
    QGridLayout* gridLayout() const { return m_grid; }

public slots:
    void SetShowWndNum(int n);
    virtual void updateLayout();
    void changeShowMode(void* handle);

protected:
    virtual void relayout(QWidget* parentOfLayout);

private:
    QGridLayout* m_grid = nullptr;
    int m_shown = 0;
    QList<QWidget*> m_panes;
    int m_mode = 0;
};
