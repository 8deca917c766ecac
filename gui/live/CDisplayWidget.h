// Binds one pane container to a block of window indices and to the core:
// registers each pane's native handle once, turns pane events into calls
// with window indices and the facade's window events into pane state, owns
// the panes' right-click menu, the digital zoom, full screen with Escape and
// the rule that sound follows the active pane.
#pragma once

#include "LiveTypes.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

class CVideoWnd;
class QAction;
class QWidget;

class CDisplayWidget : public QWidget
{
    Q_OBJECT

public:
    CDisplayWidget(QWidget* parent, int paneType, int windowBase, int windowCount);

    // The zoom region (left, top, right, bottom in 0..8192) a selection p1-p2
    // on a frame of width x height gives, refining the current region when
    // one is applied.
    static QRect zoomRegion(const QRect& current, QPoint p1, QPoint p2, int width, int height);

    int getWindowMode() const;
    void activeNext(bool flag = true);
    bool isActiveWndPlaying() const;
    bool isChannelPlaying(long deviceId, int channel) const;
    int paneChannelKey(int pane) const;
    void setRecordButton(int pane, bool recording);
    // A recording belongs to its channel: the pane of the window and every
    // other pane that shows the channel take the state.
    void setChannelRecordButtons(long deviceId, int channel, int window, bool recording);
    CVideoWnd* videoWnd() const { return m_container; }
    int windowBase() const { return m_base; }
    int registeredCount() const { return m_registered; }
    int paneOfWindow(int window) const;
    bool isFullScreen() const { return m_fullScreen; }

public slots:
    void setWindowMode(int n);
    void onOpenVideo(int window, long key);
    void onCloseVideo(int window);
    void onShowFullScreen(bool on);
    void onVideoOpration(void* handle, Btn_Type_EX button);
    void onActiveWnd(int pane);
    void onColorChanged(int b, int c, int s, int h);
    void onSoundWndChanged(void* previous, void* current);
    void onMouseRightClicked(void* handle);
    void onMenuTriggered(QAction* action);
    void slot_RectanglePoint(void* handle, QPoint a, QPoint b);
    void slot_SelectRegion(void* handle, QPoint a, QPoint b, int width, int height);
    void slot_PtzClicked();
    void onDoubleClickChangedStreamType(void* handle, int mode);

signals:
    void changeWindowMode(int n);
    void activeWnd(int pane);
    void stopVideo(int window);
    void ptzControl(int code, int value);
    void cruiseControl(int code, int cruise, int preset, int stay);
    void changeRealResolution(int window, int width, int height);
    void gotoFunctionWidget(int function);
    void showPtzWidget(bool show);
    void setWndModeNum();
    void changeStream(long deviceId, int channel, int stream, int source);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerWindow(int pane, bool withRecordButton);
    void onRecordClicked(void* handle, int window);
    void relayRealResolution(int window, int width, int height);

    CVideoWnd* m_container = nullptr;
    int m_registered = 0;
    int m_base = 0;
    int m_paneType = 0;
    bool m_fullScreen = false;
    QWidget* m_outline = nullptr;
};
