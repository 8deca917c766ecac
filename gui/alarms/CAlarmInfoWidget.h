// The alarm list page (function 12): the alarms the client accepted since
// start-up, held by the model manager's alarm model (kind 8), with the
// count of unprocessed rows. The page shows the model and hands the
// operator's actions to the model manager; it keeps no data of its own.
#pragma once

#include "CDropWidget.h"

class QLabel;
class QModelIndex;
class QTableView;
class QToolButton;

class CAlarmInfoWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CAlarmInfoWidget(QWidget* parent = nullptr);

    QToolButton* counterButton() const { return m_counter; }
    QToolButton* clearButton() const { return m_clear; }
    QTableView* table() const { return m_table; }

public slots:
    // (all rows, unprocessed rows)
    void onUpdateAlarmNum(int all, int unprocessed);
    void onProcessAllInfo();
    void onItemDoubleClicked(const QModelIndex& index);

private:
    QLabel* m_caption = nullptr;
    QToolButton* m_counter = nullptr;
    QToolButton* m_clear = nullptr;
    QTableView* m_table = nullptr;
};
