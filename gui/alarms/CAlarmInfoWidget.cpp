/*
 * Shows the shared alarm model in a table, with a counter button and a clear button above it.
 * Clicks and double clicks go to CModelManager, which changes the model; the table follows the
 * model and the counter follows updateUnprocessedAlarmNum. Nothing here edits a row directly.
 */
#include "CAlarmInfoWidget.h"

#include "CMainIni.h"
#include "CModelManager.h"
#include "DeviceTreeDefs.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

CAlarmInfoWidget::CAlarmInfoWidget(QWidget* parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CAlarmInfoWidget"));
    CModelManager* models = CModelManager::Instance();
    QStandardItemModel* model = models->getModel(ModelAlarmList);
    // The cap of the logged-in user is in force from here on.
    CMainIni::getMaxAlarmInfoNum();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(35, 30, 35, 30);
    m_caption = new QLabel(tr("Untreated") + QLatin1Char('/') + tr("All"), this);
    m_counter = new QToolButton(this);
    m_counter->setObjectName(QStringLiteral("CommonToolButton"));
    const int rows = model ? model->rowCount() : 0;
    // Both places take the row count, so 5 rows read "5/5" until the first
    // updateUnprocessedAlarmNum brings the real unprocessed count.
    m_counter->setText(QStringLiteral("%1/%1").arg(rows));
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("CommonToolButton"));
    m_clear->setText(tr("Clear List"));
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(m_caption, 0, 0);
    grid->addWidget(m_counter, 0, 1);
    grid->addWidget(m_clear, 0, 2);
    grid->addWidget(spacer, 0, 3);

    m_table = new QTableView(this);
    m_table->setModel(model);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // Set after setModel, because the header ignores widths for columns it does not have yet.
    const int widths[6] = {40, 300, 180, 180, 180, 180};
    for (int c = 0; c < 6; ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    grid->addWidget(m_table, 1, 0, 1, 4);

    connect(models, &CModelManager::updateUnprocessedAlarmNum, this, &CAlarmInfoWidget::onUpdateAlarmNum);
    connect(m_counter, &QToolButton::clicked, this, &CAlarmInfoWidget::onProcessAllInfo);
    connect(m_clear, &QToolButton::clicked, models, &CModelManager::onClearList);
    connect(m_table, &QTableView::doubleClicked, this, &CAlarmInfoWidget::onItemDoubleClicked);
}

// The signal gives the total first but the text puts it last: all 10 and unprocessed 2 read
// "2/10".
void CAlarmInfoWidget::onUpdateAlarmNum(int all, int unprocessed)
{
    m_counter->setText(QStringLiteral("%1/%2").arg(unprocessed).arg(all));
}

void CAlarmInfoWidget::onProcessAllInfo()
{
    // Row -1 names no single row; it asks for the whole list to be marked processed.
    CModelManager::Instance()->onProcessSatusChanged(-1, true);
}

void CAlarmInfoWidget::onItemDoubleClicked(const QModelIndex& index)
{
    // Only column 1 reacts; a double click on another column is ignored.
    if (!index.isValid() || index.column() != 1)
        return;
    // The state is read from the model at the click, so each double click asks for the opposite of
    // what the row holds.
    const bool processed = index.data(RoleProcessed).toBool();
    CModelManager::Instance()->onProcessSatusChanged(index.row(), !processed);
}
