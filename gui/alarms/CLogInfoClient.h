// The "Client" tab of the log page: the operation log of the logged-in
// user's "logs.db", a time span and an operation kind at a time, 128 rows a
// page. The log manager runs the query and keeps the paging position; the
// tab shows the rows and judges the paging buttons by the rows it received.
#pragma once

#include "CGlobalLogic.h"  // the record types of its signals

#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CLogInfoClient : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ClientLogPageSize = 128;

    explicit CLogInfoClient(QWidget* parent = nullptr);

    // The text of an operation kind (sub-type); empty for a value of no kind.
    static QString operationKindText(int subType);

    QDateTimeEdit* beginEdit() const { return m_begin; }
    QDateTimeEdit* endEdit() const { return m_end; }
    QComboBox* typeBox() const { return m_type; }
    QComboBox* kindBox() const { return m_kind; }
    QToolButton* searchButton() const { return m_search; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QTableView* table() const { return m_table; }
    QStandardItemModel* model() const { return m_model; }

public slots:
    void onSearchLogInfo();
    void onSearchPreviousLogInfo();
    void onSearchNextLogInfo();
    void onClearLogInfo();
    void onChangeTypeItem(int index);
    void onQueryLogInfoResult(Kessa_LogInfo info);
    void ongetQueryLogInfoNumResult(int page, int count, int firstId, int lastId);

private:
    void query(int direction);

    QDateTimeEdit* m_begin = nullptr;
    QDateTimeEdit* m_end = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_kind = nullptr;
    QToolButton* m_search = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;
    QString m_userName;     // of the query running now
    int m_received = 0;     // rows the query running now delivered
};
