/*
 * Emits clicked with the command code after QToolButton has handled the event: state 1 on a left
 * press, 0 on release.
 */
#include "CCommandButton.h"

#include <QMouseEvent>

CCommandButton::CCommandButton(QWidget* parent)
    : QToolButton(parent)
{
    setStyleSheet(QStringLiteral("border-radius:0px;"));
}

void CCommandButton::mousePressEvent(QMouseEvent* event)
{
    QToolButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled())
        emit clicked(m_code, 1);
}

void CCommandButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Must run before isChecked() is read, because a checkable button toggles here.
    QToolButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled())
        emit clicked(m_code, isCheckable() ? (isChecked() ? 1 : 0) : 0);
}
