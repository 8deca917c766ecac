/*
 * Button clicks, a double click and the dragging of a maximised window all end in the virtual
 * onMinimal(), onMaxNormal(bool) and onClose() of a subclass. toggleMaximised() is the helper a
 * subclass can use for the size change; it keeps m_maximised and m_savedGeometry, and the mouse
 * handlers read that same flag. A drag lasts from press to release and works from the two
 * positions stored at the press. The title is painted by hand, while the buttons are child widgets
 * placed on each resize.
 */
#include "CTitleBar.h"

#include "CMainIni.h"
#include "ScreenGeometry.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

CTitleBar::CTitleBar(QWidget* owner) : QFrame(owner), m_owner(owner)
{
    auto make = [this](const char* name, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return b;
    };
    m_min = make("SysMin", tr("Min"));
    m_max = make("SysMax", tr("Max"));
    m_close = make("SysClose", tr("Close"));
    // The lambdas make the virtual call at click time, when the subclass is complete, so its
    // override runs although the connection is made in the base constructor.
    connect(m_min, &QToolButton::clicked, this, [this] { onMinimal(); });
    connect(m_max, &QToolButton::clicked, this, [this](bool checked) { onMaxNormal(checked); });
    connect(m_close, &QToolButton::clicked, this, [this] { onClose(); });
    if (CMainIni::getHasFrame()) {
        // The system frame carries the window buttons.
        m_min->hide();
        m_max->hide();
        m_close->hide();
    }
}

void CTitleBar::setTitle(const QString& title)
{
    m_title = title;
    if (m_owner)
        m_owner->setWindowTitle(title);
    update();
}

void CTitleBar::setTitleColor(const QColor& color)
{
    m_titleColor = color;
}

void CTitleBar::setMinButtonHidden(bool hidden)
{
    m_minHidden = hidden;
    m_min->setVisible(!hidden);
}

void CTitleBar::setButtonIcons(const QString& skinFolder)
{
    setObjectName(QStringLiteral("DlgTitleBar"));
    const struct {
        QToolButton* button;
        const char* file;
    } icons[] = {{m_min, "/buttons/sys_min.png"}, {m_max, "/buttons/sys_max.png"}, {m_close, "/buttons/sys_cls.png"}};
    for (const auto& i : icons) {
        i.button->setFixedSize(m_buttonSize);
        i.button->setIconSize(m_buttonSize);
        i.button->setIcon(QIcon(skinFolder + QLatin1String(i.file)));
    }
    m_max->setCheckable(true);
}

void CTitleBar::onMaxNormal()
{
    onMaxNormal(!m_maximised);
}

// The state flips on each call, whatever the button's checked state was. The owner's geometry is
// saved only on the way up, so the restore branch depends on an earlier maximise having filled
// m_savedGeometry.
void CTitleBar::toggleMaximised(const QString& skinFolder, const char* context)
{
    if (!m_owner)
        return;
    if (m_maximised) {
        m_owner->setGeometry(m_savedGeometry);
        m_max->setIcon(QIcon(skinFolder + QStringLiteral("/buttons/sys_max.png")));
        m_max->setToolTip(QCoreApplication::translate(context, "Max"));
    } else {
        m_savedGeometry = m_owner->geometry();
        m_owner->setGeometry(availableGeometryOf(m_owner));
        m_max->setIcon(QIcon(skinFolder + QStringLiteral("/buttons/sys_normal.png")));
        m_max->setToolTip(QCoreApplication::translate(context, "Normal"));
    }
    m_maximised = !m_maximised;
    // A click has already flipped the checkable button, but a double click or drag has not;
    // setting it here brings both in line. setChecked() does not emit clicked(), so this cannot
    // start another toggle.
    m_max->setChecked(m_maximised);
}

void CTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_owner) {
        m_dragging = true;
        m_ownerPressPos = m_owner->pos();
        m_mousePressPos = event->globalPosition().toPoint();
    }
    QFrame::mousePressEvent(event);
}

void CTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && m_owner) {
        // Global positions are used because the bar moves with the window. With the owner at
        // (100,50), a press at (300,60) and the pointer now at (320,90), delta is (20,30) and the
        // owner goes to (120,80).
        const QPoint delta = event->globalPosition().toPoint() - m_mousePressPos;
        if (m_maximised)
            onMaxNormal(true);
        m_owner->move(m_ownerPressPos + delta);
    }
    QFrame::mouseMoveEvent(event);
}

void CTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QFrame::mouseReleaseEvent(event);
}

void CTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_minHidden)
        onMaxNormal(!m_maximised);
    QFrame::mouseDoubleClickEvent(event);
}

void CTitleBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const int w = width(), h = height();
    const int cw = m_close->width(), ch = m_close->height();
    const int y = (h - ch) / 2;
    // Laid out from the right using the close button's size for all three: at width 400 and button
    // width 20 the x positions are 375, 353 and 331.
    m_close->move(w - cw - 5, y);
    m_max->move(m_close->x() - cw - 2, y);
    m_min->move(m_max->x() - cw - 2, y);
}

void CTitleBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    QFont font = painter.font();
    font.setPointSize(12);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(m_titleColor);
    painter.drawText(rect(), m_titleAlignment, m_title);
}
