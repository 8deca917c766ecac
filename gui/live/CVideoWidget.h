// The base of every video pane: the surface with its native frame (whose id
// is the pane's handle), the active border, and the bar with the title.
#pragma once

#include "LiveTypes.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QSubWidget;

class CVideoWidget : public QFrame
{
    Q_OBJECT

public:
    // `relay` takes the pane's clicks and requests (the pane container); the
    // parent by default.
    CVideoWidget(QWidget* parent, int paneIndex, int paneStyle, int paneType, QObject* relay = nullptr);

    int paneIndex() const { return m_paneIndex; }
    // Identifies the pane in the signals below, so a receiver can tell which pane they came from.
    void* wndHandle() const { return m_handle; }
    QSubWidget* subWidget() const { return m_surface; }
    bool isActive() const { return m_active; }
    void setAudioOn(bool on) { m_audioOn = on; }
    bool isAudioOn() const { return m_audioOn; }
    virtual void setWndStatus(int status);
    // Makes what the pane leaves until it is needed (ahead, in idle time).
    virtual void prepare() {}
    // The base defers nothing, so it is ready at once. A pane that postpones work overrides this
    // together with prepare().
    virtual bool isPrepared() const { return true; }
    bool isPlaying() const;
    void updateSubWidget();
    void setMouseMode(int mode);
    bool isRegionMode() const;
    void setKeepProportion(bool keep);
    void setAspectRatio(double ratio);
    void setRealRatio(double ratio);
    void setUseRealRatio(bool use);
    // These three helpers let outside code reach the virtual slots through signals. With the
    // default connection type, a call from another thread is queued and runs in the pane's own
    // thread.
    void emitSetBtnCheck(Btn_Type_EX button, bool checked) { emit sig_setBtnCheck(button, checked); }
    void emitResetWnd() { emit sig_resetWnd(); }
    void emitWndMesInfo(WndMessage_type type, int value, const QString& text) { emit sig_wndMesInfo(type, value, text); }
    QString titleText() const;

    // The base starts it at 0 and does not use it itself.
    int m_channelKey = 0;

    // An override should call the base, which keeps the active flag and the border up to date.
    virtual void OnActive(bool active, bool show);
    virtual void setSubAcceptDrops(bool accept);
    virtual void installSubEventFilter(QObject* filter);
    virtual void setTitleText(const QString& text);

public slots:
    // Does nothing in the base; panes with checkable buttons override it.
    virtual void slot_setBtnCheck(Btn_Type_EX button, bool checked);
    virtual void slot_resetWnd();
    virtual void slot_wndMesInfo(WndMessage_type type, int value, const QString& text);
    void slot_onMousePress(QSubWidget* surface);
    void slot_OnMouseRightClick();
    void slot_dbVideoWidget();
    void slot_OnChangeProtortion(int index);

signals:
    void sig_activWnd(void* handle);
    // The base connects this to the relay but does not emit it; derived panes do so for their own
    // buttons.
    void sig_OnBtnClick(void* handle, Btn_Type_EX button);
    void sig_dbWndclick(void* handle);
    void sig_OnMouseRightBtnClick(void* handle);
    void sig_colorBtnClicked();
    void sig_ptzBtnClicked();
    void sig_ChangeProtortion(void* handle, int index);
    void sig_setBtnCheck(Btn_Type_EX button, bool checked);
    void sig_resetWnd();
    void sig_wndMesInfo(WndMessage_type type, int value, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // Holds the title first; derived panes append their buttons after it.
    QHBoxLayout* m_barLayout = nullptr;
    QLabel* m_title = nullptr;
    // Owned through the Qt parent chain and created in the constructor, so derived constructors
    // can use it straight away.
    QSubWidget* m_surface = nullptr;

private:
    int m_paneIndex = 0;
    bool m_active = false;
    bool m_audioOn = false;
    // Taken from the surface's frame in the constructor and not changed afterwards.
    void* m_handle = nullptr;
};
