// The video surface of a pane: a native child frame the player draws into
// (its window id is the pane handle), placed below the pane's bar, filling
// the room or keeping a picture ratio; the idle background; a message over
// the picture; the rubber band and region selection of the digital zoom.
#pragma once

#include <QDateTime>
#include <QFrame>
#include <QPoint>
#include <QRect>

class CVRToolWidget;
class QToolButton;

// Gives a child a window of its own while its ancestors and siblings stay
// drawn in their page's window. By default Qt makes every sibling of a
// native widget, and every later child of its parent, a window too: the
// pane's bar, made thus, cost a switch to 64 panes 63 windows more, each
// made with three round trips to the X server.
void makeOwnWindow(QWidget* widget);

// The frame the player draws into. It paints nothing over the picture.
class CVideoFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CVideoFrame(QWidget* parent);
    QPaintEngine* paintEngine() const override { return nullptr; }

signals:
    void sig_setVRFishType(int type, int mount, int shape);
    void sig_setVRMountAndShapeType(int mount, int shape);
    void sig_vrMouseEventType(int kind, int x, int y, int value);

protected:
    void paintEvent(QPaintEvent*) override {}
};

class QSubWidget : public QFrame
{
    Q_OBJECT

public:
    QSubWidget(QWidget* parent, int paneIndex);

    // Where the frame goes on a surface of width x height with a bar of
    // barHeight, for the given proportion settings.
    static QRect fitRect(int width, int height, int barHeight, bool keepProportion, double ratio);

    CVideoFrame* videoFrame() const { return m_frame; }
    QWidget* bar() const { return m_bar; }
    void* frameHandle() const;
    void setPaneType(int type) { m_paneType = type; }
    int paneType() const { return m_paneType; }

    void setMouseMode(int mode);
    void resetMouseMode();
    bool isRegionMode() const { return m_regionMode; }
    bool isPlaying() const { return m_playing; }
    bool isActive() const { return m_active; }
    void setMessageText(const QString& text);
    QString messageText() const { return m_message; }
    void setKeepProportion(bool keep);
    void setAspectRatio(double ratio);
    void setRealRatio(double ratio);
    void setUseRealRatio(bool use);
    double ratioInUse() const { return m_ratio; }
    double realRatio() const { return m_realRatio; }
    bool keepProportion() const { return m_keepProportion; }
    void setRegion(int left, int top, int right, int bottom) { m_region = QRect(QPoint(left, top), QPoint(right, bottom)); }
    QRect region() const { return m_region; }
    void fitVideoFrame();
    // After the pane moved in its page: the native windows follow.
    void placeNativeWindows();
    QToolButton* vrButton() const { return m_vrButton; }
    CVRToolWidget* vrPanel() const { return m_vrPanel; }
    int fishType() const { return m_fishType; }

public slots:
    void SetWndStatus(int status);
    void setActive(bool active, bool show);
    void setActive(bool active) { setActive(active, false); }
    void onSetVRFishType(int type, int mount, int shape);
    void onBtnVRTool(bool on);

signals:
    void action(QSubWidget* surface);
    void sig_rightBtnClick();
    void DoubleClickVideoWidget(int paneIndex);
    void sig_RectanglePoint(void* handle, QPoint a, QPoint b);
    void sig_selectRegion(void* handle, QPoint start, QPoint end, int width, int height);
    void sig_vrMouseEventType(int kind, int x, int y, int value);
    void sig_setVRMountAndShapeType(int mount, int shape);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    bool insideFrame(const QPoint& surfacePoint) const;
    QPoint toFrame(const QPoint& surfacePoint) const { return surfacePoint - m_frame->pos(); }
    void placeVRButton();
    void sizeVRWidgets();
    void placeVRWidgets(bool button, bool panel);

    QString m_message;
    CVideoFrame* m_frame = nullptr;
    QWidget* m_bar = nullptr;
    int m_paneIndex = 0;
    int m_paneType = 0;
    bool m_playing = false;
    bool m_active = false;
    bool m_pressed = false;
    bool m_keepProportion = false;
    double m_ratio = 0.0;
    double m_realRatio = 4.0 / 3.0;
    bool m_useRealRatio = false;
    bool m_regionMode = false;
    QPoint m_start;
    QPoint m_end;
    int m_timerId = 0;
    int m_halfWidth = 0;
    int m_halfHeight = 0;
    QRect m_region{QPoint(0, 0), QPoint(-1, -1)};
    int m_fishType = 0;
    QDateTime m_pressTime;
    QToolButton* m_vrButton = nullptr;
    CVRToolWidget* m_vrPanel = nullptr;
};
