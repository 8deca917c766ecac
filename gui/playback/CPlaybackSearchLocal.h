// The "Local" search tab: the same form over the client's own record
// store. The page runs each local query at once, so every result has
// arrived when onSearch returns.
#pragma once

#include <QDateTime>
#include <QWidget>

class CDeviceTreeWidget;
class QComboBox;
class QDateTimeEdit;
class QToolButton;

class CPlaybackSearchLocal : public QWidget
{
    Q_OBJECT

public:
    explicit CPlaybackSearchLocal(QWidget* parent = nullptr);

    CDeviceTreeWidget* deviceTree() const { return m_tree; }
    QComboBox* typeChoice() const { return m_type; }
    QDateTimeEdit* beginEdit() const { return m_begin; }
    QDateTimeEdit* endEdit() const { return m_end; }
    QToolButton* searchButton() const { return m_search; }
    int recordPanelMode() const { return m_mode; }

public slots:
    void onSearch();
    void onGetedSearchedChannel(long deviceId, int channel);
    void onChangeRecordPannelType(int mode);

signals:
    void getSelectedChannels();
    void preSearchRecord();
    void noticeHasSelectedChannels(bool any);
    void queryRecord(long deviceId, int channel, const QDateTime& begin, const QDateTime& end, int type);

private:
    CDeviceTreeWidget* m_tree = nullptr;
    QComboBox* m_type = nullptr;
    QDateTimeEdit* m_begin = nullptr;
    QDateTimeEdit* m_end = nullptr;
    QToolButton* m_search = nullptr;
    int m_mode = 0;
};
