/*
 * Keeps one linked widget's visibility equal to the button's checked state, through the clicked
 * signal for user clicks and checkStateSet() for setChecked(), and repaints on hover and release.
 */
#include "CMyToolButton.h"

CMyToolButton::CMyToolButton(const QString& text, QWidget* parent) : QToolButton(parent)
{
    setText(text);
    setObjectName(QStringLiteral("DeviceTreeTitleButton"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void CMyToolButton::setLinkedWidget(QWidget* widget)
{
    // Without this the previous widget would go on following the button after the link moves.
    if (m_linked)
        disconnect(this, &QToolButton::clicked, m_linked, &QWidget::setVisible);
    m_linked = widget;
    if (m_linked)
        connect(this, &QToolButton::clicked, m_linked, &QWidget::setVisible);
}

void CMyToolButton::checkStateSet()
{
    QToolButton::checkStateSet();
    if (m_linked)
        m_linked->setVisible(isChecked());
}

void CMyToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    QToolButton::mouseReleaseEvent(event);
    update();
}

void CMyToolButton::enterEvent(QEnterEvent* event)
{
    QToolButton::enterEvent(event);
    update();
}

void CMyToolButton::leaveEvent(QEvent* event)
{
    QToolButton::leaveEvent(event);
    update();
}
