/*
 * Shows a text label that can be dragged within a given area. setArea() supplies the text and
 * limits, so it comes before fitToText(), which measures that text. A press records the starting
 * point, moves are clamped to the area, and the release stores the position that settled()
 * reports.
 */
#include "COverplayOSDWidget.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

#include "CMainIni.h"

COverplayOSDWidget::COverplayOSDWidget(QWidget* parent, int kind)
    : QWidget(parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("OverPlayOSDLabel"));
    m_hidden = new QLabel(this);
    m_hidden->hide();
    // The caption height stands for the title bar's; never below 1.
    const int caption = std::max(1, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
    m_fontSize = std::max(1, CMainIni::getFontSize() * 22 / caption);
}

void COverplayOSDWidget::fitToText()
{
    // The width is rounded down to 8 and one more 8 added, so the box stays wider than the
    // measured text: 50 gives 56, and 48 also gives 56.
    resize(fontMetrics().horizontalAdvance(m_text) / 8 * 8 + 8, 24);
}

void COverplayOSDWidget::setArea(int x, int y, int width, int height, const QString& text)
{
    m_area = QRect(x, y, width, height);
    m_text = text;
    m_hidden->setText(text);
    // Takes the current position, so a move belongs before setArea().
    m_settled = pos();
    update();
}

void COverplayOSDWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        m_dragging = true;
        m_pressGlobal = event->globalPosition().toPoint();
        m_pressTopLeft = pos();
    }
    event->accept();
}

void COverplayOSDWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // Global coordinates are used because the widget itself moves under the cursor.
    const QPoint moved = event->globalPosition().toPoint() - m_pressGlobal;
    const int maxLeft = m_area.x() + m_area.width() - width();
    const int maxTop = m_area.y() + m_area.height() - height();
    // The left limit is applied last, so it wins when the label is wider than the area.
    const int left = std::max(m_area.x(), std::min(maxLeft, m_pressTopLeft.x() + moved.x()));
    const int top = std::max(m_area.y(), std::min(maxTop, m_pressTopLeft.y() + moved.y()));
    move(left, top);
}

void COverplayOSDWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    m_settled = pos();
    event->accept();
}

void COverplayOSDWidget::enterEvent(QEnterEvent*)
{
    setCursor(Qt::SizeAllCursor);
}

void COverplayOSDWidget::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
}

void COverplayOSDWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QFont font(QStringLiteral("Microsoft-YaHei"));
    font.setPointSize(m_fontSize);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
