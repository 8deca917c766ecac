// The playback page (function 7): search recordings on devices or in the
// local record store, see them as a file list or on a time line, and play
// them in up to 64 playback panes (windows 256-319) with a position slider
// and a tool bar. The page does all routing between its parts; none of
// them knows another. Every play control reaches the current record panel
// through CPlaybackRecordBase.
#pragma once

#include "CDropWidget.h"
#include "KessaClient.h"

#include <QDateTime>
#include <QList>

class CDisplayWidget;
class CPlaybackRecordBase;
class CPlaybackRecordList;
class CPlaybackRecordTime;
class CPlaybackSearchDevice;
class CPlaybackSearchLocal;
class CPlaybackToolBtnPanel;
class QSlider;
class QTabWidget;
class QToolButton;

class CPlaybackWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CPlaybackWidget(int windowBase, QWidget* parent = nullptr);

    int windowBase() const { return m_windowBase; }
    int activeWindow() const { return m_activeWindow; }
    QTabWidget* searchTabs() const { return m_tabs; }
    CPlaybackSearchDevice* deviceForm() const { return m_deviceForm; }
    CPlaybackSearchLocal* localForm() const { return m_localForm; }
    CDisplayWidget* display() const { return m_display; }
    QSlider* slider() const { return m_slider; }
    CPlaybackToolBtnPanel* toolBar() const { return m_toolBar; }
    CPlaybackRecordList* fileList() const { return m_fileList; }
    CPlaybackRecordTime* timeList() const { return m_timeList; }
    CPlaybackRecordBase* currentPanel() const { return m_current; }
    QToolButton* searchToggle() const { return m_searchToggle; }
    QToolButton* recordToggle() const { return m_recordToggle; }

public slots:
    void onActiveWnd(int pane);
    void onStopBtnClicked();
    void onStoped(bool stopped, long deviceId, int channel, int window);
    void onPlayOrPause();
    void onSlowBtnClicked();
    void onFastBtnClicked();
    void onPlayTimeChanged(long window, long position, long time);
    void onSeek(int position);
    void onPlaybackRecordsByFile(const QList<Kessa_RecordInfo>& records);
    void onPlaybackAlarmRecord(const Kessa_RecordInfo& record);
    void onPlaybackRecordsByTime(int pane, const QList<Kessa_RecordInfo>& records, const QDateTime& start);
    void onPlayLocalFile(const QString& path);
    void onToggleRecordPannel(bool shown);
    void onToggleRecordPanelType(int mode);
    void onQueryLocalRecord(long deviceId, int channel, const QDateTime& begin, const QDateTime& end, int type);
    void onQueryDeviceRecord(long deviceId, int channel, const QDateTime& begin, const QDateTime& end, int type,
                             int sequence);
    void onSearchRecord_CloseAllPlayBack();

signals:
    void emitclosePlayWnd(int window);
    void emitChangedStopedStyle(bool enabled);
    void emitChangedPausedStyle(bool paused);
    void playbackSlowedSpeed(int speed);
    void playbackFastedSpeed(int speed);
    void preSearchRecord();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The play button shows what the active window does: its pause image
    // only while that window plays.
    void showActivePlayState();

    int m_windowBase = 256;
    int m_activeWindow = 256;
    int m_pressValue = -1;
    QTabWidget* m_tabs = nullptr;
    CPlaybackSearchDevice* m_deviceForm = nullptr;
    CPlaybackSearchLocal* m_localForm = nullptr;
    CDisplayWidget* m_display = nullptr;
    QSlider* m_slider = nullptr;
    CPlaybackToolBtnPanel* m_toolBar = nullptr;
    CPlaybackRecordList* m_fileList = nullptr;
    CPlaybackRecordTime* m_timeList = nullptr;
    CPlaybackRecordBase* m_current = nullptr;
    QToolButton* m_searchToggle = nullptr;
    QToolButton* m_recordToggle = nullptr;
};
