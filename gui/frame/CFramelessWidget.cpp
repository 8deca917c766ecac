/*
 * Lets the mouse move or resize a child rectangle within fixed bounds. While no button is down,
 * hover() picks the edge and cursor under the mouse. A left press stores the start position and
 * geometry, and drag() then computes each new geometry from those stored values and the total
 * mouse travel. Since it never builds on the previous step, clamping does not accumulate and
 * pulling the mouse back restores the earlier size. The edge chosen by hover() must therefore stay
 * unchanged during the drag.
 */
#include "CFramelessWidget.h"

#include "Skin.h"

#include <QFile>
#include <QIcon>
#include <QMouseEvent>
#include <QToolButton>

namespace {
const int kGrip = 3;
const int kMinimum = 25;
} // namespace

CFramelessWidget::CFramelessWidget(const QRect& bounds, QWidget* parent, bool withCloseButton)
    : QWidget(parent), m_bounds(bounds)
{
    // Without tracking, move events arrive only while a button is held, and hover() would not run.
    setMouseTracking(true);
    if (withCloseButton) {
        m_close = new QToolButton(this);
        m_close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_close->setFixedSize(20, 20);
        m_close->setStyleSheet(
            QStringLiteral("QToolButton{border:0px;border-image:url(%1/buttons/sys_cls.png)}").arg(skinPath()));
        connect(m_close, &QToolButton::clicked, this, &CFramelessWidget::onClose);
    }
    setGeometry(m_bounds.left(), m_bounds.top(), 100, 100);
}

CFramelessWidget::~CFramelessWidget()
{
    delete m_close;
}

void CFramelessWidget::onClose()
{
    close();
}

void CFramelessWidget::hover(const QPoint& pos)
{
    const int x = pos.x(), y = pos.y(), w = width(), h = height();
    // In a 100 x 100 rectangle the side bands are x <= 3 and x >= 97, with y from 3 to 97. The
    // sides are tested before the corners, so (3, 3) counts as Left.
    if ((x <= kGrip || x >= w - kGrip) && y >= kGrip && y <= h - kGrip) {
        m_edge = x <= kGrip ? Left : Right;
        m_hoverShape = Qt::SizeHorCursor;
    } else if ((y <= kGrip || y >= h - kGrip) && x >= kGrip && x <= w - kGrip) {
        m_edge = y <= kGrip ? Top : Bottom;
        m_hoverShape = Qt::SizeVerCursor;
    } else if (x >= w - kGrip && y >= h - kGrip) {
        m_edge = BottomRight;
        m_hoverShape = Qt::SizeFDiagCursor;
    } else if (x <= kGrip && y >= h - kGrip) {
        m_edge = BottomLeft;
        m_hoverShape = Qt::SizeBDiagCursor;
    } else if (x >= w - kGrip && y <= kGrip) {
        m_edge = TopRight;
        m_hoverShape = Qt::SizeBDiagCursor;
    } else {
        // Reached by the inside and by the top-left corner, such as (1, 1), so a drag there moves
        // the rectangle.
        m_edge = Move;
        m_hoverShape = Qt::SizeAllCursor;
    }
    setCursor(m_hoverShape);
}

void CFramelessWidget::drag(const QPoint& globalPos)
{
    const int dx = globalPos.x() - m_pressGlobal.x();
    const int dy = globalPos.y() - m_pressGlobal.y();
    if (m_hoverShape == Qt::SizeAllCursor) {
        int x = m_pressPos.x() + dx, y = m_pressPos.y() + dy;
        if (x < m_bounds.left())
            x = m_bounds.left();
        if (y < m_bounds.top())
            y = m_bounds.top();
        // The right and bottom limits are applied last and win if the rectangle is larger than the
        // bounds. With a right bound of 399 and a width of 100, x = 350 is pulled back to 299.
        if (x + width() > m_bounds.right())
            x = m_bounds.right() - width();
        if (y + height() > m_bounds.bottom())
            y = m_bounds.bottom() - height();
        move(x, y);
        return;
    }
    // Move together with another cursor shape, as before the first hover, leaves the rectangle
    // alone.
    if (m_edge == Move)
        return;
    const int X1 = m_pressGeometry.left(), Y1 = m_pressGeometry.top();
    const int X2 = m_pressGeometry.right(), Y2 = m_pressGeometry.bottom();
    // QRect::right() is left + width - 1, so 1 is added to get the width back.
    int x = X1, y = Y1, w = X2 - X1 + 1, h = Y2 - Y1 + 1;
    // A corner sets two of these flags, so one horizontal and one vertical block run for it.
    const bool left = m_edge == Left || m_edge == BottomLeft;
    const bool right = m_edge == Right || m_edge == BottomRight || m_edge == TopRight;
    const bool top = m_edge == Top || m_edge == TopRight;
    const bool bottom = m_edge == Bottom || m_edge == BottomLeft || m_edge == BottomRight;
    // The position and the width change together. With left 50 and width 100, dragging by 10 gives
    // x = 60 and width 90; dragging by 100 stops at x = 124 and width 25.
    if (left) {
        x = X1 + dx;
        w = X2 - X1 + 1 - dx;
        if (x < m_bounds.left()) {
            x = m_bounds.left();
            w = X2 - m_bounds.left();
        }
        if (x > X2 - kMinimum)
            x = X2 - kMinimum;
        if (w < kMinimum)
            w = kMinimum;
    }
    if (right) {
        w = X2 - X1 + 1 + dx;
        if (X1 + w > m_bounds.right())
            w = m_bounds.right() - X1;
        // The minimum comes after the bound, so it wins when less than 25 pixels are left.
        if (w < kMinimum)
            w = kMinimum;
    }
    if (top) {
        y = Y1 + dy;
        h = Y2 - Y1 + 1 - dy;
        if (y < m_bounds.top()) {
            y = m_bounds.top();
            h = Y2 - m_bounds.top();
        }
        if (h < kMinimum)
            h = kMinimum;
        if (y > Y2 - kMinimum)
            y = Y2 - kMinimum;
    }
    if (bottom) {
        h = Y2 - Y1 + 1 + dy;
        if (Y1 + h > m_bounds.bottom())
            h = m_bounds.bottom() - Y1;
        if (h < kMinimum)
            h = kMinimum;
    }
    setGeometry(x, y, w, h);
}

void CFramelessWidget::mousePressEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_pressed = true;
    m_pressPos = pos();
    // Global coordinates are used because the widget itself moves under the mouse, which would
    // shift local ones.
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressGeometry = geometry();
    QWidget::mousePressEvent(event);
}

void CFramelessWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    setCursor(Qt::ArrowCursor);
    // The shape stays an arrow until the next hover, while m_edge keeps its last value.
    m_hoverShape = Qt::ArrowCursor;
    m_pressGeometry = geometry();
    QWidget::mouseReleaseEvent(event);
}

void CFramelessWidget::mouseMoveEvent(QMouseEvent* event)
{
    // hover() is skipped during a drag, so the edge picked before the press stays in force.
    if (m_pressed)
        drag(event->globalPosition().toPoint());
    else
        hover(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CFramelessWidget::leaveEvent(QEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void CFramelessWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_close)
        m_close->move(0, 0);
}

QIcon loadResourceIcon(const QString& name)
{
    for (const QString& folder : {QStringLiteral(":/Resources/images/"), QStringLiteral(":/Resources/images/win/")}) {
        if (QFile::exists(folder + name))
            return QIcon(folder + name);
    }
    return QIcon();
}
