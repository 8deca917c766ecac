/*
 * Draws one pane's surface and handles its mouse input, around a child frame with a native window
 * that the player draws into. SetWndStatus switches between idle, with the frame hidden and the
 * background painted, and playing, with frame and bar shown. Changes of size or ratio go through
 * fitVideoFrame, which places the frame and then the VR widgets that hang on its geometry. Mouse
 * events arrive in surface coordinates and are turned into frame coordinates by toFrame before
 * they are sent out, either as a selected region or as VR mouse events.
 */
#include "QSubWidget.h"

#include "CVRToolWidget.h"
#include "Skin.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QToolButton>
#include <QWheelEvent>

void makeOwnWindow(QWidget* widget)
{
    // The application's setting is read when the attribute is set; the
    // rest of the program keeps Qt's default.
    const bool siblingsKept = QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    // Set before WA_NativeWindow, which can create the window at once and would then make the
    // ancestors native as well.
    widget->setAttribute(Qt::WA_DontCreateNativeAncestors);
    widget->setAttribute(Qt::WA_NativeWindow);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, siblingsKept);
}

CVideoFrame::CVideoFrame(QWidget* parent)
    : QFrame(parent)
{
    // A window of its own whose id the player draws into; Qt keeps no
    // backing store for it, so nothing of Qt's is flushed over the picture.
    // Its pane and surface stay alien (drawn in the page's window): a native
    // frame would otherwise make each of them a window of its own, which a
    // switch to 64 panes would have to map and lay out one by one.
    makeOwnWindow(this);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The idle panes of a split are of one size: the skin's background is
// scaled once for them all, not once per pane and paint.
static QPixmap idleBackground(const QSize& size)
{
    // A surface of 4 pixels or less in either direction gives an empty size here; the null pixmap
    // tells paintEvent to draw nothing.
    if (size.isEmpty())
        return QPixmap();
    const QString file = skinPath() + QStringLiteral("/icons/wnd_backgroud.png");
    // Path and size are both in the key, so a change of skin or of split finds or makes another
    // entry instead of a stale one.
    const QString key = QStringLiteral("%1@%2x%3").arg(file).arg(size.width()).arg(size.height());
    QPixmap scaled;
    if (QPixmapCache::find(key, &scaled))
        return scaled;
    const QPixmap background(file);
    // A failed load is not cached, so the file is tried again at the next paint.
    if (background.isNull())
        return background;
    scaled = background.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPixmapCache::insert(key, scaled);
    return scaled;
}

QSubWidget::QSubWidget(QWidget* parent, int paneIndex)
    : QFrame(parent)
    , m_paneIndex(paneIndex)
{
    setObjectName(QStringLiteral("QSubWidget"));
    setCursor(Qt::PointingHandCursor);
    m_frame = new CVideoFrame(this);
    m_frame->setMouseTracking(true);
    // The frame ignores the mouse: its events reach the surface, which owns
    // the gestures.
    // Idle: the frame stays unmapped so the surface's background shows.
    m_frame->hide();
    m_bar = new QWidget(this);
    // Its look comes from the pane container's one style sheet (CVideoWnd).
    m_bar->setObjectName(QStringLiteral("PaneBar"));
    // fitVideoFrame takes this height off the room for the picture even while the bar is hidden,
    // so the frame does not jump when the bar appears.
    m_bar->setFixedHeight(20);
    // Drawn in the page's window with its pane: the frame lies below it.
    m_bar->setCursor(Qt::ArrowCursor);
    m_bar->setAutoFillBackground(true);
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Window, QColor(0x20, 0x28, 0x34));
    m_bar->setPalette(palette);
    m_bar->hide();
    // The filter watches for the Show events after which a native window has to be placed again.
    m_frame->installEventFilter(this);
    m_bar->installEventFilter(this);
    if (parent)
        connect(this, SIGNAL(DoubleClickVideoWidget(int)), parent, SLOT(slot_dbVideoWidget()));
    // The frame is the go-between for the VR signals: it announces the type to this surface, and
    // the surface's mount and mouse signals are passed on through it.
    connect(m_frame, &CVideoFrame::sig_setVRFishType, this, &QSubWidget::onSetVRFishType);
    connect(this, &QSubWidget::sig_setVRMountAndShapeType, m_frame, &CVideoFrame::sig_setVRMountAndShapeType);
    connect(this, &QSubWidget::sig_vrMouseEventType, m_frame, &CVideoFrame::sig_vrMouseEventType);
}

void* QSubWidget::frameHandle() const
{
    // winId() creates the native window if there is none yet, so a handle can be had before the
    // frame is first shown.
    return reinterpret_cast<void*>(m_frame->winId());
}

// Largest rectangle of the given ratio below the bar, centred in the direction with room to spare.
// For 400 x 320 with a bar of 20 the room is 300 high: ratio 1.0 gives a width of 300 at x = 50,
// while ratio 2.0 would need 600, so the width stays 400 and the height becomes 200 at y = 70.
QRect QSubWidget::fitRect(int width, int height, int barHeight, bool keepProportion, double ratio)
{
    const int room = height - barHeight;
    if (!keepProportion || ratio == 0.0)
        return QRect(0, barHeight, width, room);
    const int w = int(room * ratio);
    if (w <= width)
        return QRect((width - w) / 2, barHeight, w, room);
    const int h = int(width / ratio);
    return QRect(0, barHeight + (room - h) / 2, width, h);
}

void QSubWidget::fitVideoFrame()
{
    m_frame->setGeometry(fitRect(width(), height(), m_bar->height(), m_keepProportion, m_ratio));
    // After the frame, since the VR widgets are placed from its new geometry.
    placeVRButton();
}

// Qt places a native window when its own geometry changes, not when an
// alien ancestor moves or when it is shown: moved off and back, the window
// goes where the widget is now.
static void placeNativeWindow(QWidget* native)
{
    // internalWinId() only asks, whereas winId() would create a window for a widget that has none.
    if (!native->isVisible() || !native->internalWinId())
        return;
    const QPoint at = native->pos();
    // A move to the same position would do nothing, hence the detour by one pixel.
    native->move(at.x() + 1, at.y());
    native->move(at);
}

// Meant for when an ancestor has moved and this surface itself has not, so that no event here
// tells of it. A bar without a window of its own is left alone by the check in placeNativeWindow.
void QSubWidget::placeNativeWindows()
{
    placeNativeWindow(m_frame);
    placeNativeWindow(m_bar);
    placeVRButton();
}

bool QSubWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Shown: placed where its pane is now (the pane may have moved while
    // the window was hidden).
    if (event->type() == QEvent::Show && (watched == m_frame || watched == m_bar))
        placeNativeWindow(static_cast<QWidget*>(watched));
    return QFrame::eventFilter(watched, event);
}

// Zero means idle, any other status playing. Going idle needs the update, as the surface then has
// to paint the background that the frame had covered.
void QSubWidget::SetWndStatus(int status)
{
    m_playing = status != 0;
    m_bar->setVisible(m_playing);
    m_frame->setVisible(m_playing);
    if (m_playing)
        m_bar->raise();
    else
        update();
}

void QSubWidget::setActive(bool active, bool)
{
    m_active = active;
    // The bar depends on playing alone; being active only raises it and is remembered for
    // moveEvent.
    m_bar->setVisible(m_playing);
    if (active)
        m_bar->raise();
}

// Mode 2 turns region selection on and mode 0 turns it off; other modes leave it as it is.
void QSubWidget::setMouseMode(int mode)
{
    if (mode == 0)
        m_regionMode = false;
    else if (mode == 2)
        m_regionMode = true;
}

void QSubWidget::resetMouseMode()
{
    m_regionMode = false;
    update();
}

void QSubWidget::setMessageText(const QString& text)
{
    m_message = text;
    update();
}

void QSubWidget::setKeepProportion(bool keep)
{
    if (keep == m_keepProportion)
        return;
    m_keepProportion = keep;
    fitVideoFrame();
}

void QSubWidget::setAspectRatio(double ratio)
{
    m_ratio = ratio;
    fitVideoFrame();
}

void QSubWidget::setRealRatio(double ratio)
{
    // The ratio in force changes only while the real one is in use, but the value is stored in
    // either case, so setUseRealRatio(true) can apply it later.
    if (m_useRealRatio) {
        m_ratio = ratio;
        fitVideoFrame();
    }
    m_realRatio = ratio;
}

void QSubWidget::setUseRealRatio(bool use)
{
    m_useRealRatio = use;
    // Switching off leaves the last ratio in force until setAspectRatio gives another, which is
    // why CVideoWnd calls the two in that order.
    if (use) {
        m_ratio = m_realRatio;
        fitVideoFrame();
    }
}

void QSubWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (!m_playing && m_paneType != 3 && m_paneType != 5) {
        // Leaves a margin of 2 pixels on each side: 4 off the size, drawn from (2, 2).
        const QPixmap background = idleBackground(QSize(width() - 4, height() - 4));
        if (!background.isNull())
            painter.drawPixmap(2, 2, background);
    }
    if (!m_message.isEmpty()) {
        QFont font = painter.font();
        // The text grows with the pane, 20 points at a width of 500; the lower bound is there
        // because a point size must be above zero.
        font.setPointSize(qMax(1, width() / 25));
        font.setWeight(QFont::Weight(63 * 10));
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 255));
        painter.drawText(rect(), Qt::AlignCenter, m_message);
    }
}

bool QSubWidget::insideFrame(const QPoint& surfacePoint) const
{
    const QPoint p = toFrame(surfacePoint);
    // Strict on all sides: a point at x = 0 or y = 0 of the frame counts as outside.
    return p.x() > 0 && p.x() < m_frame->width() && p.y() > 0 && p.y() < m_frame->height();
}

// Starts the gestures of the left button. For a region m_start is kept in surface coordinates and
// a timer reports the rectangle during the drag; for a VR picture it is kept in frame coordinates,
// from which the release works out the distance.
void QSubWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        emit action(this);
        if (m_regionMode) {
            m_start = pos;
            // A null end point means that nothing has been dragged yet; the timer and the release
            // both check for it.
            m_end = QPoint(0, 0);
            m_timerId = startTimer(10);
        }
        if (m_fishType > 0 && insideFrame(pos)) {
            m_pressTime = QDateTime::currentDateTime();
            m_start = toFrame(pos);
            emit sig_vrMouseEventType(0, m_start.x(), m_start.y(), 0);
        }
    } else if (event->button() == Qt::RightButton) {
        emit sig_rightBtnClick();
    }
    QFrame::mousePressEvent(event);
}

void QSubWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        if (m_regionMode) {
            // The pointer can leave the surface while the button is held, so the end is bound to
            // it. Twice the halved size is always even: a width of 401 gives a limit of 400.
            m_end = QPoint(qBound(0, pos.x(), 2 * m_halfWidth), qBound(0, pos.y(), 2 * m_halfHeight));
        } else if (m_fishType > 0 && insideFrame(pos)) {
            const QPoint p = toFrame(pos);
            emit sig_vrMouseEventType(2, p.x(), p.y(), 0);
        }
    }
    QFrame::mouseMoveEvent(event);
}

void QSubWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QFrame::timerEvent(event);
        return;
    }
    // Reports the current rectangle at each tick, also while the mouse rests, but not before the
    // drag has an end point.
    if (m_pressed && m_end.x() > 0 && m_end.y() > 0)
        emit sig_RectanglePoint(frameHandle(), toFrame(m_start), toFrame(m_end));
}

void QSubWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        if (m_timerId)
            killTimer(m_timerId);
        if (m_regionMode) {
            const QPoint s = toFrame(m_start);
            const QPoint e = toFrame(m_end);
            const int fw = m_frame->width();
            const int fh = m_frame->height();
            auto inside = [fw, fh](const QPoint& p) { return p.x() >= 0 && p.x() <= fw && p.y() >= 0 && p.y() <= fh; };
            const bool dragged = !m_end.isNull();
            // Too small only if both sides are under 5 pixels: 3 x 40 is still taken as a region,
            // 4 x 4 is not.
            const bool tiny = qAbs(s.x() - e.x()) < 5 && qAbs(s.y() - e.y()) < 5;
            if (dragged && !tiny && inside(s) && inside(e)) {
                emit sig_selectRegion(frameHandle(), s, e, fw, fh);
                m_start = QPoint(0, 0);
                m_end = QPoint(0, 0);
                const QPoint origin = toFrame(QPoint(0, 0));
                // Both corners are the same point, so listeners get an empty rectangle in place of
                // the last one dragged.
                emit sig_RectanglePoint(frameHandle(), origin, origin);
            }
        }
        const QPoint pos = event->position().toPoint();
        if (m_fishType > 0 && insideFrame(pos)) {
            const QPoint p = toFrame(pos);
            // Code 3 carries the distance from the press and the time held in milliseconds, and
            // goes out before code 1, which carries the release point.
            emit sig_vrMouseEventType(3, p.x() - m_start.x(), p.y() - m_start.y(),
                                      int(m_pressTime.msecsTo(QDateTime::currentDateTime())));
            emit sig_vrMouseEventType(1, p.x(), p.y(), 0);
        }
    }
    QFrame::mouseReleaseEvent(event);
}

void QSubWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit DoubleClickVideoWidget(m_paneIndex);
    // The base class handles a double click as a press, so mousePressEvent runs as well, after the
    // signal.
    QFrame::mouseDoubleClickEvent(event);
}

void QSubWidget::wheelEvent(QWheelEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_fishType > 0 && insideFrame(pos)) {
        const QPoint p = toFrame(pos);
        emit sig_vrMouseEventType(4, p.x(), p.y(), event->angleDelta().y());
    }
    // Accepted in every case, so the wheel does not reach the parent.
    event->accept();
}

void QSubWidget::resizeEvent(QResizeEvent* event)
{
    m_halfWidth = width() / 2;
    m_halfHeight = height() / 2;
    fitVideoFrame();
    QFrame::resizeEvent(event);
    // fitVideoFrame has placed the VR widgets with their old size; once the new frame width has
    // set their size, they have to be placed again.
    if (m_fishType > 0) {
        sizeVRWidgets();
        placeVRWidgets(true, true);
    }
}

void QSubWidget::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
    if (m_active && m_playing)
        m_bar->show();
}

// Type 0 removes the VR button and panel; any other type makes them if missing. The button comes
// first because the panel is placed beside it, and m_fishType is changed last because the checks
// compare the new type with the old one.
void QSubWidget::onSetVRFishType(int type, int mount, int shape)
{
    if (type == 0) {
        delete m_vrPanel;
        m_vrPanel = nullptr;
        delete m_vrButton;
        m_vrButton = nullptr;
        m_fishType = 0;
        return;
    }
    if (!m_vrButton && type != m_fishType) {
        m_vrButton = new QToolButton(this);
        m_vrButton->resize(20, 20);
        m_vrButton->setFocusPolicy(Qt::TabFocus);
        m_vrButton->setToolTip(tr("VR Tools"));
        m_vrButton->setAutoFillBackground(true);
        m_vrButton->setObjectName(QStringLiteral("VRTool"));
        m_vrButton->setCheckable(true);
        m_vrButton->setChecked(false);
        // A window of its own, or the native frame would cover it (its pane
        // and surface stay drawn in the page's window).
        makeOwnWindow(m_vrButton);
        const QString folder = skinPath() + QStringLiteral("/icons");
        const QString rule = QStringLiteral("border:0px;background: transparent;background-color:rgb(0,0,0,200);"
                                            "border-image:url(%1/Orbisk/VR_Tool_%2.png);");
        setStyleSheet(QStringLiteral("QToolButton#VRTool{%1}QToolButton#VRTool:hover{%2}"
                                     "QToolButton#VRTool:press{%2}QToolButton#VRTool:checked{%2}")
                          .arg(rule.arg(folder, QStringLiteral("Normal")), rule.arg(folder, QStringLiteral("Select"))));
        placeVRWidgets(true, false);
        m_vrButton->show();
        m_vrButton->raise();
        connect(m_vrButton, &QToolButton::clicked, this, &QSubWidget::onBtnVRTool);
    }
    if (m_vrPanel) {
        // An existing panel is kept and only told the mount and shape.
        m_vrPanel->setMountShape(mount, shape);
        m_fishType = type;
    } else if (type != m_fishType) {
        m_vrPanel = new CVRToolWidget(type, mount, shape, this);
        makeOwnWindow(m_vrPanel);
        connect(m_vrPanel, &CVRToolWidget::sig_setVRMountAndShapeType, m_frame,
                &CVideoFrame::sig_setVRMountAndShapeType);
        // Sized before it is placed, as the position depends on the panel's height. The panel then
        // stays hidden until the button is checked.
        sizeVRWidgets();
        placeVRWidgets(true, true);
        m_vrPanel->hide();
        m_fishType = type;
    } else {
        m_fishType = type;
    }
}

void QSubWidget::onBtnVRTool(bool on)
{
    if (!m_vrPanel)
        return;
    if (on) {
        // Placed again just before it is shown, so it opens beside the button's present position.
        placeVRWidgets(false, true);
        m_vrPanel->show();
        m_vrPanel->raise();
    } else {
        m_vrPanel->hide();
    }
}

void QSubWidget::sizeVRWidgets()
{
    if (!m_vrButton || !m_vrPanel)
        return;
    // A frame narrower than 240 pixels gets half-size tools: a side of 10 instead of 20, so a
    // panel of two rows is 20 high instead of 40.
    const bool compact = m_frame->width() < 240;
    const int side = compact ? 10 : 20;
    m_vrButton->resize(side, side);
    m_vrPanel->setCompact(compact);
    const int rows = m_vrPanel->rowKind() == 1 ? 2 : 1;
    m_vrPanel->setFixedHeight(rows * side);
    m_vrPanel->adjustSize();
    if (!m_vrPanel->isHidden()) {
        m_vrPanel->hide();
        m_vrPanel->show();
    }
}

void QSubWidget::placeVRWidgets(bool button, bool panel)
{
    const QPoint own = pos();
    const QRect f = m_frame->geometry();
    if (button && m_vrButton) {
        // bottom() is the last row inside the rectangle, hence the + 1: with the surface at (0,
        // 0), a frame from y = 20 with height 300 has bottom() 319, and a button of 20 goes to y =
        // 300, flush with the lower edge.
        m_vrButton->move(f.left() + own.x(), f.bottom() + 1 + own.y() - m_vrButton->height());
        m_vrButton->hide();
        m_vrButton->show();
        m_vrButton->raise();
    }
    if (panel && m_vrPanel && m_vrButton) {
        // Read after the button has moved, because the panel starts right of it and shares its
        // lower edge.
        const QRect b = m_vrButton->geometry();
        m_vrPanel->move(b.right() + 1 + own.x(), b.bottom() + 1 + own.y() - m_vrPanel->height());
        m_vrPanel->raise();
        m_vrPanel->update();
    }
}

void QSubWidget::placeVRButton()
{
    // Moves the panel along with the button, so an open panel follows the frame too.
    placeVRWidgets(true, true);
}
