// The container of video panes: creates panes of one type on demand (at
// most 64), lays them out on a split page, keeps the active pane, finds
// panes by their native handle and relays their events with the handle.
// It knows nothing of devices or window indices.
#pragma once

#include "LiveTypes.h"

#include <QFrame>
#include <QList>
#include <QMap>
#include <QPoint>

class CColorControlWidget;
class CPtzCtrlPanel;
class CVideoWidget;
class CVideoWindow;
class QStackedWidget;
class QVBoxLayout;

class CVideoWnd : public QFrame
{
    Q_OBJECT

public:
    explicit CVideoWnd(QWidget* parent);

    void init(int paneType, int paneLimit, int paneStyle);
    void* getWndHandle(int index) const;
    int getWndIndex(void* handle) const;
    int getActiveWndIndex() const;
    void* activeWndHandle() const { return m_active; }
    bool isActiveWndPlaying() const;
    bool isChannelShowing(long deviceId, int channel) const;
    void setWndStatus(void* handle, int status);
    void setWndChannel(void* handle, int key);
    void resetWnd(void* handle);
    void updateWnd(void* handle);
    void setWndText(void* handle, const QString& text);
    void setWndMessage(void* handle, const QString& text);
    void setWndBtnState(void* handle, Btn_Type_EX button, int checked);
    void setWndAudio(void* handle, bool on);
    CVideoWidget* getWidget(void* handle) const { return m_byHandle.value(handle); }
    CVideoWidget* paneAt(int index) const { return m_attached.value(index); }
    void setMouseMode(void* handle, int mode);
    void setColorValues(int b, int c, int s, int h);
    QList<int> colorValues() const { return m_colors; }
    void setKeepProportion(bool keep);
    void setDropHandler(QObject* handler) { m_dropHandler = handler; }
    // Panes in service (laid out at some split so far), in index order.
    int createdCount() const { return m_attachedCount; }
    // Panes made, those made ahead for later splits included.
    int madeCount() const { return m_created; }
    // Makes the panes up to the limit one at a time while the event loop is
    // idle, so that the first switch to many panes finds them made.
    void buildAheadWhenIdle();
    int shownCount() const { return m_shown; }
    CVideoWindow* page() const { return m_pages.value(0); }
    CPtzCtrlPanel* ptzPanel() const { return m_ptz; }
    CColorControlWidget* colorPanel() const { return m_color; }

public slots:
    void SetShowWndNum(int n);
    void SetActiveWnd(void* handle, bool notify = false);
    void SetActiveWnd(int index);
    void ActiveNext(bool flag = true);
    void onRealResolutionChanged(int index, int width, int height);
    void slot_setActiveWnd(void* handle);
    void slot_OnWndBtnClicked(void* handle, Btn_Type_EX button);
    void slot_dbWndClick(void* handle);
    void slot_OnRightMouseClick(void* handle);
    void slot_ColorBtnClicked();
    void slot_PtzBtnClicked();
    void slot_OnChangeProtortion(void* handle, int choice);

signals:
    void activeWnd(int index);
    void soundWndChanged(void* previous, void* current);
    void wndBtnClicked(void* handle, Btn_Type_EX button);
    void sig_OnRightMouseClick(void* handle);
    void sig_RectanglePoint(void* handle, QPoint a, QPoint b);
    void sig_SelectRegion(void* handle, QPoint a, QPoint b, int width, int height);
    void sig_DoubleClickChangedStreamType(void* handle, int mode);
    void sig_onPtzClicked();
    void colorChanged(int b, int c, int s, int h);
    void ptzContral(int code, int value);
    void cruiseControl(int code, int cruise, int preset, int stay);
    void showPtzWidget(bool show);

protected:
    void keyPressEvent(QKeyEvent*) override {}
    void keyReleaseEvent(QKeyEvent*) override {}

private:
    CVideoWidget* createPane();
    void buildOneAhead();

    int m_created = 0;
    void* m_active = nullptr;
    int m_shown = 0;
    int m_paneType = 0;
    int m_attachedCount = 0;
    int m_paneLimit = 64;
    int m_paneStyle = 6;
    bool m_keepProportion = false;
    bool m_buildingAhead = false;
    QObject* m_dropHandler = nullptr;
    QList<CVideoWindow*> m_pages;
    QMap<void*, CVideoWidget*> m_byHandle;
    QList<CVideoWidget*> m_attached;
    QList<CVideoWidget*> m_free;
    QList<int> m_colors{64, 64, 64, 64};
    QVBoxLayout* m_layout = nullptr;
    QStackedWidget* m_stack = nullptr;
    CPtzCtrlPanel* m_ptz = nullptr;
    CColorControlWidget* m_color = nullptr;
};
