/*
 * Draws a picture button through a style sheet and reports a function id on a left release inside
 * it. setStateImages replaces missing pictures before building the sheet, and setFunction supplies
 * the id and the caption. The mouse handlers replace those of QToolButton, so mouse use does not
 * produce the usual clicked signal.
 */
#include "CFunToolButton.h"

#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>

CFunToolButton::CFunToolButton(QWidget* parent, int width, int height)
    : QToolButton(parent)
{
    m_caption = new QLabel(this);
    m_caption->setFixedSize(width, 20);
    m_caption->move(0, height - 20);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CFunToolButton::setStateImages(const QString& normal, const QString& hover, const QString& pressed,
                                    const QString& disabled, bool hasIcon)
{
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
    m_disabled = disabled;
    m_hasIcon = hasIcon;
    // The order of these checks matters. A missing hover picture takes the pressed one first; if
    // the pressed picture is missing, both fall back to the normal one, even when the hover file
    // exists.
    if (!QFileInfo::exists(m_hover))
        m_hover = m_pressed;
    if (!QFileInfo::exists(m_pressed)) {
        m_pressed = m_normal;
        m_hover = m_pressed;
    }
    if (!QFileInfo::exists(m_disabled))
        m_disabled = m_normal;
    setStyleSheet(QStringLiteral("QToolButton{border:0px;border-image:url(%1)}"
                                 "QToolButton:hover{border:0px;border-image:url(%2);color:rgb(250,250,250)}"
                                 "QToolButton:pressed{border:0px;border-image:url(%3);color:rgb(250,250,250)}"
                                 "QToolButton:disabled{border:0px;border-image:url(%4)}")
                      .arg(m_normal, m_hover, m_pressed, m_disabled));
}

void CFunToolButton::setFunction(int id, const QString& text)
{
    m_id = id;
    m_caption->setText(text);
}

void CFunToolButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void CFunToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // The button under a press also receives the release when the mouse has left it, hence the
    // position test. The id is -1 until setFunction is called, which keeps the button silent.
    if (event->button() == Qt::LeftButton && p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height()
        && m_id >= 0)
        emit btnClicked(m_id);
    event->accept();
}

void CFunToolButton::enterEvent(QEnterEvent* event)
{
    // An event filter on the button, such as the panel's, still sees this event because filters
    // run first.
    event->accept();
}

void CFunToolButton::leaveEvent(QEvent* event)
{
    event->accept();
}
