/*
 * Works out which grid cell each pane of a split gets and applies it to the attached panes. Panes
 * are added once and keep their index; SetShowWndNum only records the count, and updateLayout then
 * rebuilds the grid from splitCells and shows that many panes. changeShowMode touches visibility
 * alone, switching between the split and one pane.
 */
#include "CVideoWindow.h"

#include "CVideoWidget.h"

#include <QGridLayout>
#include <cmath>

CVideoWindow::CVideoWindow(QWidget* parent)
    : QFrame(parent)
{
}

QVector<SplitCell> CVideoWindow::splitCells(int n)
{
    QVector<SplitCell> cells;
    if (n < 1)
        return cells;
    auto add = [&cells](int r, int c, int rs = 1, int cs = 1) { cells.push_back(SplitCell{r, c, rs, cs}); };
    switch (n) {
    // The wide pane 0 lies below panes 1 to 4, so all five cells are made first and then filled by
    // index.
    case 5:
        for (int i = 0; i < 5; ++i)
            cells.push_back({});
        for (int i = 1; i <= 4; ++i)
            cells[i] = SplitCell{0, i - 1, 1, 1};
        cells[0] = SplitCell{1, 0, 1, 4};
        return cells;
    case 6:
        add(0, 0, 2, 2);
        add(0, 2);
        add(1, 2);
        for (int c = 0; c < 3; ++c)
            add(2, c);
        return cells;
    case 8:
        add(0, 0, 3, 3);
        for (int r = 0; r < 3; ++r)
            add(r, 3);
        for (int c = 0; c < 4; ++c)
            add(3, c);
        return cells;
    case 13:
        add(1, 1, 2, 2);
        for (int c = 0; c < 4; ++c)
            add(0, c);
        add(1, 0);
        add(1, 3);
        add(2, 0);
        add(2, 3);
        for (int c = 0; c < 4; ++c)
            add(3, c);
        return cells;
    case 20:
        add(0, 0, 3, 3);
        add(0, 3, 3, 3);
        for (int r = 3; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
                add(r, c);
        return cells;
    default: {
        // The square root rounded down gives the columns, and rows grow as needed: n = 10 gives 3
        // columns, and pane 9 starts row 3.
        const int c = int(std::sqrt(double(n)));
        for (int j = 0; j < n; ++j)
            add(j / c, j % c);
        return cells;
    }
    }
}

int CVideoWindow::addPane(QWidget* pane)
{
    if (!pane || m_panes.contains(pane))
        return -1;
    m_panes.append(pane);
    return m_panes.size() - 1;
}

void CVideoWindow::SetShowWndNum(int n)
{
    // The clamp keeps splitCells from yielding more cells than relayout has panes to index.
    n = qMin(n, int(m_panes.size()));
    if (n == m_shown)
        return;
    m_shown = n;
    // One pane gets mode 1, which changeShowMode leaves as it is; only modes 0 and 2 toggle.
    m_mode = n == 1 ? 1 : 0;
}

void CVideoWindow::updateLayout() { relayout(this); }

void CVideoWindow::relayout(QWidget* parentOfLayout)
{
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    // A widget holds one layout at a time, so the old grid goes first; deleting it leaves the
    // panes alive.
    delete m_grid;
    m_grid = new QGridLayout(parentOfLayout);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    const QVector<SplitCell> cells = splitCells(m_shown);
    for (int i = 0; i < cells.size(); ++i)
        m_grid->addWidget(m_panes[i], cells[i].row, cells[i].column, cells[i].rowSpan, cells[i].columnSpan);
    for (int i = 0; i < m_panes.size(); ++i)
        m_panes[i]->setVisible(i < m_shown);
    if (wasVisible)
        show();
}

void CVideoWindow::changeShowMode(void* handle)
{
    hide();
    if (m_mode == 0) {
        for (QWidget* pane : m_panes) {
            auto* video = qobject_cast<CVideoWidget*>(pane);
            pane->setVisible(video && video->wndHandle() == handle);
        }
        m_mode = 2;
    } else if (m_mode == 2) {
        for (int i = 0; i < m_panes.size(); ++i)
            m_panes[i]->setVisible(i < qMax(1, m_shown));
        m_mode = 0;
    }
    show();
}
