// The "Device" search tab: checked channels, a record type, a begin and an
// end. It validates the input, has the page stop playing and empty its
// record panels, and then asks for one query per checked channel; the
// records come back to the panels through the facade.
#pragma once

#include <QDateTime>
#include <QWidget>

class CDeviceTreeWidget;
class QComboBox;
class QDateTimeEdit;
class QToolButton;

class CPlaybackSearchDevice : public QWidget
{
    Q_OBJECT

public:
    explicit CPlaybackSearchDevice(QWidget* parent = nullptr);

    CDeviceTreeWidget* deviceTree() const { return m_tree; }
    QComboBox* typeChoice() const { return m_type; }
    QDateTimeEdit* beginEdit() const { return m_begin; }
    QDateTimeEdit* endEdit() const { return m_end; }
    QToolButton* searchButton() const { return m_search; }
    int sequence() const { return m_sequence; }
    int recordPanelMode() const { return m_mode; }

    static constexpr int kMaxChannels = 32;

public slots:
    void onSearch();
    void onGetedSearchedChannel(long deviceId, int channel);
    void onChangeRecordPannelType(int mode);

signals:
    void isDownloading(bool& downloading);
    void preSearchRecord();
    void noticeHasSelectedChannels(bool any);
    void recordTypeSearch(int type);
    void queryRecord(long deviceId, int channel, const QDateTime& begin, const QDateTime& end, int type, int sequence);

private:
    CDeviceTreeWidget* m_tree = nullptr;
    QComboBox* m_type = nullptr;
    QDateTimeEdit* m_begin = nullptr;
    QDateTimeEdit* m_end = nullptr;
    QToolButton* m_search = nullptr;
    int m_sequence = -1;
    int m_mode = 0;
};

namespace PlaybackSearch {
// The begin and end editors of both forms: "yyyy-MM-dd hh:mm:ss", the day
// section current, today 00:00:00 and 23:59:59.
void setupEditors(QDateTimeEdit* begin, QDateTimeEdit* end);
// The common checks of both forms: begin later than end, and in time mode
// a span over two days (the end then moves to the begin's day). True when
// the search may go on.
bool checkSpan(QDateTimeEdit* begin, QDateTimeEdit* end, int mode);
// Time mode: the end takes the begin's date, keeping its time of day.
void endToBeginDay(QDateTimeEdit* begin, QDateTimeEdit* end);
// The form under the tree of both pages: the tree, then Type, Begin and End
// over fieldColumns columns right of their labels, then Search across.
struct Form {
    QComboBox* type;
    QDateTimeEdit* begin;
    QDateTimeEdit* end;
    QToolButton* search;
};
Form buildForm(QWidget* page, QWidget* tree, int fieldColumns);
} // namespace PlaybackSearch
