/*
 * Wraps a QSubWidget surface in a bordered pane and stands between it and the pane container.
 * Surface clicks come in through slots and leave as signals carrying the pane's handle, which the
 * constructor connects to the relay. In the other direction the emit helpers raise signals
 * connected to the pane's own virtual slots, where derived panes add their behaviour. The
 * remaining setters mostly forward to the surface.
 */
#include "CVideoWidget.h"

#include "QSubWidget.h"
#include "Skin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

CVideoWidget::CVideoWidget(QWidget* parent, int paneIndex, int paneStyle, int paneType, QObject* relay)
    : QFrame(parent)
    , m_paneIndex(paneIndex)
{
    setObjectName(QStringLiteral("CVideoWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(1);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QVBoxLayout;
    // The one-pixel margin keeps the surface off the border line that paintEvent draws.
    inner->setContentsMargins(1, 1, 1, 1);
    outer->addLayout(inner);
    m_surface = new QSubWidget(this, paneIndex);
    m_surface->setPaneType(paneType);
    inner->addWidget(m_surface);
    // Read once here and reused in the signals, so the surface's frame must keep this handle for
    // the pane's lifetime.
    m_handle = m_surface->frameHandle();

    m_barLayout = new QHBoxLayout(m_surface->bar());
    m_barLayout->setSpacing(1);
    m_barLayout->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(m_surface->bar());
    m_title->setObjectName(QStringLiteral("PaneTitle"));
    m_barLayout->addWidget(m_title);
    // A translucent bar cannot be had over a native picture; the bar keeps
    // its own opaque background whatever the style.
    Q_UNUSED(paneStyle);

    connect(m_surface, &QSubWidget::action, this, &CVideoWidget::slot_onMousePress);
    connect(m_surface, &QSubWidget::sig_rightBtnClick, this, &CVideoWidget::slot_OnMouseRightClick);
    connect(this, &CVideoWidget::sig_setBtnCheck, this, &CVideoWidget::slot_setBtnCheck);
    connect(this, &CVideoWidget::sig_resetWnd, this, &CVideoWidget::slot_resetWnd);
    connect(this, &CVideoWidget::sig_wndMesInfo, this, &CVideoWidget::slot_wndMesInfo);
    if (!relay)
        relay = parent;
    if (relay) {
        // The relay is known only as a QObject, so these connections go by name. A relay without a
        // matching slot is reported at run time, not by the compiler; renaming a slot there means
        // changing the text here.
        connect(this, SIGNAL(sig_activWnd(void*)), relay, SLOT(slot_setActiveWnd(void*)));
        connect(this, SIGNAL(sig_OnBtnClick(void*, Btn_Type_EX)), relay, SLOT(slot_OnWndBtnClicked(void*, Btn_Type_EX)));
        connect(this, SIGNAL(sig_dbWndclick(void*)), relay, SLOT(slot_dbWndClick(void*)));
        connect(this, SIGNAL(sig_OnMouseRightBtnClick(void*)), relay, SLOT(slot_OnRightMouseClick(void*)));
        connect(this, SIGNAL(sig_colorBtnClicked()), relay, SLOT(slot_ColorBtnClicked()));
        connect(this, SIGNAL(sig_ptzBtnClicked()), relay, SLOT(slot_PtzBtnClicked()));
        // Signal to signal: the surface's rectangle and region go straight out of the relay,
        // without a slot in the pane.
        connect(m_surface, SIGNAL(sig_RectanglePoint(void*, QPoint, QPoint)), relay,
                SIGNAL(sig_RectanglePoint(void*, QPoint, QPoint)));
        connect(m_surface, SIGNAL(sig_selectRegion(void*, QPoint, QPoint, int, int)), relay,
                SIGNAL(sig_SelectRegion(void*, QPoint, QPoint, int, int)));
    }
}

void CVideoWidget::setWndStatus(int status) { m_surface->SetWndStatus(status); }
bool CVideoWidget::isPlaying() const { return m_surface->isPlaying(); }
void CVideoWidget::updateSubWidget() { m_surface->update(); }
void CVideoWidget::setMouseMode(int mode) { m_surface->setMouseMode(mode); }
bool CVideoWidget::isRegionMode() const { return m_surface->isRegionMode(); }
void CVideoWidget::setKeepProportion(bool keep) { m_surface->setKeepProportion(keep); }
void CVideoWidget::setAspectRatio(double ratio) { m_surface->setAspectRatio(ratio); }
void CVideoWidget::setRealRatio(double ratio) { m_surface->setRealRatio(ratio); }
void CVideoWidget::setUseRealRatio(bool use) { m_surface->setUseRealRatio(use); }
QString CVideoWidget::titleText() const { return m_title->text(); }

void CVideoWidget::OnActive(bool active, bool show)
{
    // Repeated calls with the same state stop here, so the surface is not told again and a changed
    // show value alone has no effect.
    if (active == m_active)
        return;
    m_active = active;
    m_surface->setActive(active, show);
    // Repaints just a two-pixel ring, enough for the border colour, and leaves the picture area
    // alone. For a pane of 100 x 80 the 96 x 76 middle is cut out.
    update(QRegion(rect()).subtracted(QRegion(rect().adjusted(2, 2, -2, -2))));
}

// Drops and events land on the video frame that covers the pane, so both settings go to that frame
// and not to the pane itself.
void CVideoWidget::setSubAcceptDrops(bool accept) { m_surface->videoFrame()->setAcceptDrops(accept); }
void CVideoWidget::installSubEventFilter(QObject* filter) { m_surface->videoFrame()->installEventFilter(filter); }
void CVideoWidget::setTitleText(const QString& text) { m_title->setText(text); }
void CVideoWidget::slot_setBtnCheck(Btn_Type_EX, bool) {}

void CVideoWidget::slot_resetWnd()
{
    m_surface->setMouseMode(0);
    m_surface->resetMouseMode();
    m_title->setText(QString());
}

// Handles the title and the message text; other types are ignored here, and the integer value is
// not used.
void CVideoWidget::slot_wndMesInfo(WndMessage_type type, int, const QString& text)
{
    if (type == WndMsg_Title)
        m_title->setText(text);
    else if (type == WndMsg_Text)
        m_surface->setMessageText(text);
}

void CVideoWidget::slot_onMousePress(QSubWidget*) { emit sig_activWnd(m_handle); }

void CVideoWidget::slot_OnMouseRightClick()
{
    // Selects the pane before reporting the click, so that with direct connections the relay's
    // handler finds it already active.
    emit sig_activWnd(m_handle);
    emit sig_OnMouseRightBtnClick(m_handle);
}

void CVideoWidget::slot_dbVideoWidget() { emit sig_dbWndclick(m_handle); }

void CVideoWidget::slot_OnChangeProtortion(int index)
{
    emit sig_activWnd(m_handle);
    emit sig_ChangeProtortion(m_handle, index);
    setFocus();
}

void CVideoWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(skinColor(m_active ? VideoWidgetSelected : VideoWidgetUnSelected));
    // A one-pixel pen draws the right and bottom edges at x + width and y + height, so without the
    // -1 they would fall outside the widget and be clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CVideoWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The bar is sized by hand on each resize: it follows the pane's width less 4 pixels and keeps
    // its own height.
    m_surface->bar()->resize(width() - 4, m_surface->bar()->height());
}

void CVideoWidget::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
    // When the pane moves, the surface keeps its place inside it and gets no move event of its
    // own, so it has to be told from here.
    m_surface->placeNativeWindows();
}

void CVideoWidget::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // An explicit hide stays in force when the pane is shown again; the bar returns only when
    // something shows it, as CTourViewWidget::OnActive does.
    m_surface->bar()->hide();
}
