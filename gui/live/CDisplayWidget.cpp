/*
 * Translates between pane numbers, which start at 0, and window indices, which start at m_base, in
 * both directions. Pane events come up from the container, gain the base and go on to the
 * Kessa_Client calls, to CGlobalLogic or out as signals. Window events come in with an index, lose
 * the base and are dropped when they fall outside this block of 64. A pane has to be registered
 * with its native handle before its window index means anything to the client library, so the
 * constructor and setWindowMode do that as panes come into use. The digital zoom keeps its current
 * region in the pane's surface, where the next drag reads it back.
 */
#include "CDisplayWidget.h"

#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CVideoWidget.h"
#include "CVideoWindow.h"
#include "CVideoWnd.h"
#include "FancyMessageBox.h"
#include "KessaClient.h"
#include "KessaCppRecords.h"
#include "QSubWidget.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QMenu>

namespace {

// The zoom drag's outline: a window of its own so that it stays visible
// above the native frame the picture is drawn into.
class CZoomOutline : public QWidget
{
public:
    explicit CZoomOutline(QWidget* parent)
        : QWidget(parent)
    {
        // Its pane stays drawn in the page's window.
        makeOwnWindow(this);
        // The outline lies under the cursor during a drag, so it must let the mouse through to the
        // pane that is tracking that drag.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::red);
        setPalette(p);
        hide();
    }
    // Shapes the red window into a frame one pixel wide: at 100 x 60 the inner 98 x 58 is cut out
    // of the mask, so the picture stays visible inside. With a side of 2 or less there is no
    // inside, and the rectangle is filled.
    void outline(const QRect& r)
    {
        setGeometry(r);
        QRegion ring(0, 0, r.width(), r.height());
        if (r.width() > 2 && r.height() > 2)
            ring = ring.subtracted(QRegion(1, 1, r.width() - 2, r.height() - 2));
        setMask(ring);
        show();
        raise();
    }
};

} // namespace

// Sets the container up first and connects it last, so a signal sent during the setup reaches none
// of the slots below.
CDisplayWidget::CDisplayWidget(QWidget* parent, int paneType, int windowBase, int windowCount)
    : QWidget(parent)
    , m_base(windowBase)
    , m_paneType(paneType)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_container = new CVideoWnd(this);
    layout->addWidget(m_container);
    m_container->init(paneType, 64, 6);
    m_container->installEventFilter(this);
    m_container->SetShowWndNum(windowCount);
    m_container->SetActiveWnd(0);
    m_container->setKeepProportion(true);
    m_container->setColorValues(64, 64, 64, 64);
    // These panes are registered here with their record state; setWindowMode continues from
    // m_registered when more are shown later.
    for (int i = 0; i < windowCount; ++i)
        registerWindow(i, true);
    m_registered = windowCount;

    // changeWindowMode and changeRealResolution are signals of this widget used as inputs: whoever
    // emits them on it reaches its own slots.
    connect(this, &CDisplayWidget::changeWindowMode, this, &CDisplayWidget::setWindowMode);
    // Qt calls receivers in the order of the connects, so direct listeners to activeWnd hear of
    // the pane before onActiveWnd loads its colours and record state.
    connect(m_container, &CVideoWnd::activeWnd, this, &CDisplayWidget::activeWnd);
    connect(m_container, &CVideoWnd::activeWnd, this, &CDisplayWidget::onActiveWnd);
    connect(m_container, &CVideoWnd::wndBtnClicked, this, &CDisplayWidget::onVideoOpration);
    connect(m_container, &CVideoWnd::ptzContral, this, &CDisplayWidget::ptzControl);
    connect(m_container, &CVideoWnd::cruiseControl, this, &CDisplayWidget::cruiseControl);
    connect(this, &CDisplayWidget::changeRealResolution, this, &CDisplayWidget::relayRealResolution);
    connect(m_container, &CVideoWnd::colorChanged, this, &CDisplayWidget::onColorChanged);
    connect(m_container, &CVideoWnd::soundWndChanged, this, &CDisplayWidget::onSoundWndChanged);
    connect(m_container, &CVideoWnd::sig_OnRightMouseClick, this, &CDisplayWidget::onMouseRightClicked);
    connect(m_container, &CVideoWnd::sig_RectanglePoint, this, &CDisplayWidget::slot_RectanglePoint);
    connect(m_container, &CVideoWnd::sig_SelectRegion, this, &CDisplayWidget::slot_SelectRegion);
    connect(m_container, &CVideoWnd::sig_onPtzClicked, this, &CDisplayWidget::slot_PtzClicked);
    connect(this, &CDisplayWidget::showPtzWidget, m_container, &CVideoWnd::showPtzWidget);
    connect(m_container, &CVideoWnd::sig_DoubleClickChangedStreamType, this,
            &CDisplayWidget::onDoubleClickChangedStreamType);
}

// Binds the pane's native handle to its window index, for example pane 3 on base 256 to window
// 259. If that window already has a channel, the pane is brought to the playing state as
// onOpenVideo would do it.
void CDisplayWidget::registerWindow(int pane, bool withRecordButton)
{
    const int window = m_base + pane;
    void* handle = m_container->getWndHandle(pane);
    Kessa_Client_CreatePlayWindow(window, uintptr_t(handle), m_paneType == 2 ? 1 : 0);
    int deviceId = 0;
    int channel = 0;
    if (Kessa_Client_GetWndChannelInfo(window, &deviceId, &channel) > 0) {
        m_container->setWndStatus(handle, 1);
        m_container->resetWnd(handle);
        m_container->setWndChannel(handle, makeChannelKey(deviceId, channel));
        if (withRecordButton)
            m_container->setWndBtnState(handle, Btn_Record, Kessa_Client_isRecording(window) > 0);
    }
}

// Gives -1 for a window of another block, which the callers use to ignore events that are not
// theirs. On base 256 the windows 256 to 319 give panes 0 to 63.
int CDisplayWidget::paneOfWindow(int window) const
{
    const int pane = window - m_base;
    return pane >= 0 && pane < 64 ? pane : -1;
}

// Splits the block's render status at n: 4 panes on base 256 pass 256 and 260 with 1, then 260 and
// 320 with 0.
void CDisplayWidget::setWindowMode(int n)
{
    CGlobalLogic* logic = CGlobalLogic::Instance();
    logic->setPlayRenderStatus(m_base, m_base + n, 1);
    logic->setPlayRenderStatus(m_base + n, m_base + 64, 0);
    m_container->SetShowWndNum(n);
    // m_registered never goes down, so switching from 16 panes to 4 and back registers nothing
    // twice. createdCount() is read after SetShowWndNum and keeps the loop to panes that exist.
    while (m_registered < n && m_registered < m_container->createdCount()) {
        registerWindow(m_registered, false);
        ++m_registered;
    }
}

int CDisplayWidget::getWindowMode() const
{
    return m_container->page() ? m_container->page()->shownCount() : 0;
}

void CDisplayWidget::activeNext(bool flag) { m_container->ActiveNext(flag); }
bool CDisplayWidget::isActiveWndPlaying() const { return m_container->isActiveWndPlaying(); }

bool CDisplayWidget::isChannelPlaying(long deviceId, int channel) const
{
    return m_container->isChannelShowing(deviceId, channel);
}

// 0 stands both for a pane that does not exist and for one whose key onCloseVideo has cleared.
int CDisplayWidget::paneChannelKey(int pane) const
{
    CVideoWidget* widget = m_container->paneAt(pane);
    return widget ? widget->m_channelKey : 0;
}

void CDisplayWidget::setRecordButton(int pane, bool recording)
{
    m_container->setWndBtnState(m_container->getWndHandle(pane), Btn_Record, recording);
}

void CDisplayWidget::setChannelRecordButtons(long deviceId, int channel, int window, bool recording)
{
    // The named pane takes the state without a look at its channel. A window outside the block
    // gives -1, which matches no i, so the loop then judges the panes by channel alone.
    const int named = paneOfWindow(window);
    if (named >= 0)
        setRecordButton(named, recording);
    for (int i = 0; i < 64; ++i) {
        // The device half of the key is compared with the low 24 bits of the id, so device
        // 0x1000005 matches a key that holds 5. Idle panes are passed over.
        const CVideoWidget* pane = m_container->paneAt(i);
        if (i != named && pane && pane->isPlaying() && channelKeyDevice(pane->m_channelKey) == (deviceId & 0xFFFFFF)
            && channelKeyChannel(pane->m_channelKey) == channel)
            setRecordButton(i, recording);
    }
}

void CDisplayWidget::onOpenVideo(int window, long key)
{
    const int pane = paneOfWindow(window);
    void* handle = pane >= 0 ? m_container->getWndHandle(pane) : nullptr;
    if (!handle)
        return;
    // Status, reset, then channel: the same order as in registerWindow, with the key written after
    // the reset.
    m_container->setWndStatus(handle, 1);
    m_container->resetWnd(handle);
    m_container->setWndChannel(handle, int(key));
}

void CDisplayWidget::onCloseVideo(int window)
{
    const int pane = paneOfWindow(window);
    void* handle = pane >= 0 ? m_container->getWndHandle(pane) : nullptr;
    if (!handle)
        return;
    m_container->setWndStatus(handle, 0);
    m_container->updateWnd(handle);
    m_container->setWndText(handle, QString());
    m_container->resetWnd(handle);
    m_container->setWndChannel(handle, 0);
    m_container->setWndAudio(handle, false);
    m_container->setColorValues(64, 64, 64, 64);
}

void CDisplayWidget::onShowFullScreen(bool on)
{
    if (on) {
        // The screen the grid is on now; once a window of its own, the grid
        // is placed over that whole screen first: without a window manager
        // nobody else makes a full-screen window fill it, and with one it
        // goes full screen on that screen.
        QScreen* screen = QGuiApplication::screenAt(m_container->mapToGlobal(m_container->rect().center()));
        // screenAt() finds nothing when the middle of the grid lies on no screen, for instance
        // when the page is dragged partly off the desktop.
        if (!screen)
            screen = m_container->screen();
        m_container->setWindowFlags(Qt::Window);
        if (screen) {
            m_container->setGeometry(screen->geometry());
            if (QWindow* window = m_container->windowHandle())
                window->setScreen(screen);
        }
        m_container->showFullScreen();
        m_container->raise();
        m_container->activateWindow();
        // Escape is caught by the event filter on the container, so the container takes the
        // keyboard focus here.
        m_container->setFocus();
        m_fullScreen = true;
        FancyMessageBox::showMessage(tr("Press the key 'ESC' to exit the full screen"));
    } else {
        // Empty flags make the container a child of this widget again. Changing the flags hides a
        // widget, so it needs the show() that follows.
        m_container->setWindowFlags(Qt::WindowFlags());
        m_container->show();
        m_fullScreen = false;
    }
    // Reparenting keeps the panes' native windows; should a pane ever get a
    // new one, its window index is bound to the new handle.
    for (int i = 0; i < m_registered; ++i) {
        CVideoWidget* pane = m_container->paneAt(i);
        if (pane && pane->subWidget()->frameHandle() != pane->wndHandle()) {
            qWarning().noquote() << "pane" << i << "got a new native window";
            Kessa_Client_CreatePlayWindow(m_base + i, uintptr_t(pane->subWidget()->frameHandle()),
                                          m_paneType == 2 ? 1 : 0);
        }
    }
}

// Installed on the container by the constructor. Escape counts only in full screen, and the event
// is still passed on, so the container sees the key as well.
bool CDisplayWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container && event->type() == QEvent::KeyPress && m_fullScreen
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        onShowFullScreen(false);
        emit setWndModeNum();
    }
    return QWidget::eventFilter(watched, event);
}

// Stop is only announced here; the pane itself is cleared in onCloseVideo. Buttons without a case
// are ignored.
void CDisplayWidget::onVideoOpration(void* handle, Btn_Type_EX button)
{
    const int pane = m_container->getWndIndex(handle);
    if (pane < 0)
        return;
    const int window = m_base + pane;
    switch (button) {
    case Btn_Stop:
        emit stopVideo(window);
        break;
    case Btn_Record:
        onRecordClicked(handle, window);
        break;
    case Btn_Capture:
        Kessa_Client_CaptureByWnd(window, 0, nullptr);
        break;
    case Btn_Audio:
        CGlobalLogic::Instance()->toggleSound(window);
        break;
    default:
        break;
    }
}

void CDisplayWidget::onRecordClicked(void* handle, int window)
{
    // The pane offers Record to everyone; only the record right may.
    if (Kessa_Client_GetUserPower(9) <= 0) {
        // The button is checkable and has already flipped itself on the click, so a refused click
        // must put back the real recording state.
        m_container->setWndBtnState(handle, Btn_Record, Kessa_Client_isRecording(window) > 0);
        FancyMessageBox::showMessage(tr("No Power!"));
        return;
    }
    Kessa_RecordSettings settings;
    settings.leaveSpace = 5000;
    settings.packageTime = 0;
    settings.isCover = false;
    // The result that matters is the disk list: if the call fills in nothing, the list stays empty
    // and the user is asked to set a disk.
    Kessa_Client_GetRecordSettings(&settings);
    if (!settings.disks.empty()) {
        CGlobalLogic::Instance()->toggleRecord(window);
        // The button follows the record events, not the click.
        m_container->setWndBtnState(handle, Btn_Record, Kessa_Client_isRecording(window) > 0);
        return;
    }
    // Without a disk nothing records: the button stays off.
    m_container->setWndBtnState(handle, Btn_Record, 0);
    if (CMessageBox::question(this, tr("Prompt"), tr("No disk has been set yet, go to set?"), tr("Yes"), tr("No")) == 0)
        emit gotoFunctionWidget(8);
}

// The colours start at 64 each, so the sliders get defined values even where nothing is stored for
// the window. The order is brightness, contrast, saturation, hue, the same as in onColorChanged.
void CDisplayWidget::onActiveWnd(int pane)
{
    int colors[4] = {64, 64, 64, 64};
    CGlobalLogic::Instance()->getColorInfo(m_base + pane, colors);
    m_container->setColorValues(colors[0], colors[1], colors[2], colors[3]);
    setRecordButton(pane, Kessa_Client_isRecording(m_base + pane) > 0);
    m_container->SetActiveWnd(pane);
}

// The sliders belong to no pane of their own: a change is stored for the window of the pane that
// is active at that moment.
void CDisplayWidget::onColorChanged(int b, int c, int s, int h)
{
    const int colors[4] = {b, c, s, h};
    CGlobalLogic::Instance()->setColorInfo(m_base + m_container->getActiveWndIndex(), colors);
}

// Closes the old pane's sound before opening the new one's, so the two are not open together. A
// pane with its audio switched off neither closes nor opens anything, and a missing pane on either
// side is skipped.
void CDisplayWidget::onSoundWndChanged(void* previous, void* current)
{
    CVideoWidget* before = m_container->getWidget(previous);
    CVideoWidget* now = m_container->getWidget(current);
    if (before && before->isAudioOn())
        Kessa_Client_CloseSound(m_base + before->paneIndex());
    if (now && now->isAudioOn())
        Kessa_Client_OpenSound(m_base + now->paneIndex());
}

// Each entry carries a code in its data, 1 for close all, 2 for zoom and 3 for audio, which
// onMenuTriggered reads back. The menu lives on the stack, which works because exec() returns only
// after it has closed.
void CDisplayWidget::onMouseRightClicked(void* handle)
{
    CVideoWidget* pane = m_container->getWidget(handle);
    if (!pane)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PaneMenu"));
    if (m_paneType == 0)
        menu.addAction(tr("Close All Video"))->setData(1);
    if (pane->isPlaying()) {
        QAction* zoom = menu.addAction(tr("Digital Zoom"));
        zoom->setData(2);
        zoom->setCheckable(true);
        zoom->setChecked(pane->isRegionMode());
        if (m_base == 256) {
            QAction* audio = menu.addAction(tr("Audio"));
            audio->setData(3);
            audio->setCheckable(true);
            audio->setChecked(pane->isAudioOn());
        }
    }
    connect(&menu, &QMenu::triggered, this, &CDisplayWidget::onMenuTriggered);
    menu.exec(QCursor::pos());
}

// Code 1 goes through the created panes and needs no active one, so it is handled before the pane
// lookup. Codes 2 and 3 work on the active pane.
void CDisplayWidget::onMenuTriggered(QAction* action)
{
    const int code = action->data().toInt();
    CGlobalLogic* logic = CGlobalLogic::Instance();
    if (code == 1) {
        for (int i = 0; i < m_container->createdCount(); ++i)
            logic->stopPreviewByWnd(m_base + i);
        return;
    }
    const int pane = m_container->getActiveWndIndex();
    CVideoWidget* widget = m_container->paneAt(pane);
    if (!widget)
        return;
    const int window = m_base + pane;
    if (code == 2) {
        // Qt flips a checkable action before it sends triggered, so isChecked() is the state the
        // user has just chosen.
        if (action->isChecked()) {
            widget->setMouseMode(2);
        } else {
            widget->setMouseMode(0);
            logic->displayRegion(window, 0, 0, 0, 0, 0, 0, nullptr, 0);
            // This empty region has right - left + 1 = 0, which zoomRegion takes as no zoom, so
            // the next drag starts from the whole picture.
            widget->subWidget()->setRegion(0, 0, -1, -1);
        }
    } else if (code == 3) {
        widget->setAudioOn(action->isChecked());
        if (action->isChecked())
            Kessa_Client_OpenSound(window);
        else
            Kessa_Client_CloseSound(window);
    }
}

// The corners may come in either order. The products are formed in 64 bits, so a large frame
// cannot overflow them.
QRect CDisplayWidget::zoomRegion(const QRect& current, QPoint p1, QPoint p2, int width, int height)
{
    // A frame without size has nothing to zoom into.
    if (width <= 0 || height <= 0)
        return QRect();
    const int x1 = qMin(p1.x(), p2.x()), x2 = qMax(p1.x(), p2.x());
    const int y1 = qMin(p1.y(), p2.y()), y2 = qMax(p1.y(), p2.y());
    const qint64 L = current.left(), T = current.top();
    const qint64 cw = qint64(current.right()) - L + 1;
    const qint64 ch = qint64(current.bottom()) - T + 1;
    qint64 left, right, top, bottom;
    if (cw != 0 && ch != 0) {
        // Refines the applied region: with 2048 to 4085 applied, cw is 2038, and a drag from x 200
        // to 399 on a frame 800 wide gives left 200 * 2038 / 800 + 2048 = 2557 and right 2557 +
        // 509 = 3066.
        left = x1 * cw / width + L;
        right = left + (x2 - x1 + 1) * cw / width;
        top = y1 * ch / height + T;
        bottom = top + (y2 - y1 + 1) * ch / height;
    } else {
        // Without a region the frame maps straight to 0..8192: the same drag gives left 2048 and
        // right 4085.
        left = qint64(x1) * 8192 / width;
        right = qint64(x2) * 8192 / width;
        top = qint64(y1) * 8192 / height;
        bottom = qint64(y2) * 8192 / height;
    }
    // A selection that shrinks to nothing returns to the whole picture. A plain click with no
    // region applied ends here, since both edges come out equal.
    if (left >= right || top >= bottom)
        return QRect(QPoint(0, 0), QPoint(8192, 8192));
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

void CDisplayWidget::slot_SelectRegion(void* handle, QPoint a, QPoint b, int width, int height)
{
    CVideoWidget* pane = m_container->getWidget(handle);
    if (!pane)
        return;
    const int window = m_base + pane->paneIndex();
    const QWidget* frame = pane->subWidget()->videoFrame();
    const QRect region = zoomRegion(pane->subWidget()->region(), a, b, frame->width(), frame->height());
    // Matches the default QRect that zoomRegion returns for a frame without size; its right edge
    // is -1.
    if (region.isNull() && region.right() < 0)
        return;
    // The pane remembers the region only once it has been accepted, so the next drag refines what
    // is really shown.
    if (CGlobalLogic::Instance()->displayRegion(window, region.left(), region.top(), region.right(),
                                                region.bottom(), width, height, nullptr, 1)
        >= 0)
        pane->subWidget()->setRegion(region.left(), region.top(), region.right(), region.bottom());
}

void CDisplayWidget::slot_RectanglePoint(void* handle, QPoint a, QPoint b)
{
    CVideoWidget* pane = m_container->getWidget(handle);
    if (!pane)
        return;
    QSubWidget* surface = pane->subWidget();
    // One outline serves the whole grid. It is made anew when the drag moves to another pane,
    // because it has to be a child of that pane's surface.
    if (!m_outline || m_outline->parentWidget() != surface) {
        delete m_outline;
        m_outline = new CZoomOutline(surface);
    }
    // Two equal points mean there is no rectangle to draw, so the outline is taken away.
    if (a == b) {
        m_outline->hide();
        return;
    }
    // The points count from the video frame, while the outline is placed in the surface around it,
    // so the frame's offset is added. normalized() allows a drag up or to the left.
    const QPoint origin = surface->videoFrame()->pos();
    static_cast<CZoomOutline*>(m_outline)->outline(QRect(a, b).normalized().translated(origin));
}

// Answers a pane's PTZ request: with the right, showPtzWidget(true) goes back to the container;
// without it, only the message appears.
void CDisplayWidget::slot_PtzClicked()
{
    if (Kessa_Client_GetUserPower(2) > 0)
        emit showPtzWidget(true);
    else
        FancyMessageBox::showMessage(tr("No Power!"));
}

void CDisplayWidget::onDoubleClickChangedStreamType(void* handle, int mode)
{
    const int pane = m_container->getWndIndex(handle);
    if (pane < 0)
        return;
    const int window = m_base + pane;
    // Mode 2 asks for stream 0, any other mode for stream 1.
    const int stream = mode == 2 ? 0 : 1;
    int deviceId = 0;
    int channel = 0;
    // An idle window would name device 0: only a playing one switches.
    if (Kessa_Client_GetWndChannelInfo(window, &deviceId, &channel) <= 0)
        return;
    qDebug() << "nWndNo" << window << "lDeviceID" << deviceId << "nChannel" << channel;
    emit changeStream(deviceId, channel, stream, 1);
}

void CDisplayWidget::relayRealResolution(int window, int width, int height)
{
    const int pane = paneOfWindow(window);
    if (pane >= 0)
        m_container->onRealResolutionChanged(pane, width, height);
}
