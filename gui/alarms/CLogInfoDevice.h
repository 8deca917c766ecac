// The "Device" tab of the log page: the log a logged-in device keeps about
// itself, asked of the core a page at a time; the entries arrive one signal
// each, then the paging permissions. The translator puts each entry's type
// and remark into words.
#pragma once

#include "CGlobalLogic.h"  // the record types of its signals

#include <QDateTime>
#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CLogInfoDevice : public QWidget
{
    Q_OBJECT

public:
    explicit CLogInfoDevice(QWidget* parent = nullptr);

    // Fills the type text, the sub-type text and the remark of one entry.
    void translateLogEntry(int mainType, int subType, const QString& detail);
    QString typeText() const { return m_typeText; }
    QString subTypeText() const { return m_subTypeText; }
    QString remark() const { return m_remark; }

    QDateTimeEdit* beginEdit() const { return m_begin; }
    QDateTimeEdit* endEdit() const { return m_end; }
    QComboBox* typeBox() const { return m_type; }
    QComboBox* deviceBox() const { return m_device; }
    QToolButton* searchButton() const { return m_search; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QTableView* table() const { return m_table; }
    QStandardItemModel* model() const { return m_model; }
    long currentDeviceId() const { return m_currentDevice; }

public slots:
    void onSearchDeviceLogInfo();
    void onSearchPreviousLogInfo();
    void onSearchNextLogInfo();
    void onDeviceLogInfoSearch(Kessa_LogInfo info, int count);
    void onSetBtnState(long deviceId, int previous, int next);
    void onCurrenIndexDeviceName(int index);
    void onCurrenIndexType(int index);
    void onDateTimeChangedBegin(const QDateTime& when);
    void onDateTimeChangedEnd(const QDateTime& when);
    void onUpdateDevicesInfo(int phase);

private:
    void page(int direction);
    void clearTable();
    void filterChanged();

    QDateTimeEdit* m_begin = nullptr;
    QDateTimeEdit* m_end = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_device = nullptr;
    QToolButton* m_search = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;

    bool m_searched = false;  // a last search exists
    QDateTime m_lastBegin;
    QDateTime m_lastEnd;
    int m_lastType = -1;
    int m_lastDevice = -1;
    bool m_previousAllowed = false;
    bool m_nextAllowed = false;
    long m_currentDevice = -1;
    bool m_tracking = true;

    QString m_typeText;
    QString m_subTypeText;
    QString m_remark;
};
