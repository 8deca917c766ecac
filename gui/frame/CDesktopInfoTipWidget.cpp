/*
 * Keeps a count, its colour, an animation and the shown or hidden state of a small tool window in
 * step. New counts come in through onUpdateUnprocessedInfoNum. Visibility is toggled by
 * onSetAlarmTipWidget, called by the manager's signal or the window's own menu, and each toggle
 * sends out the text for the opposite action. Dragging needs the press handler to store an offset
 * before the move handler uses it.
 */
#include "CDesktopInfoTipWidget.h"

#include "CFuncWidgetManager.h"
#include "Skin.h"

#include <QBitmap>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>

// Shared by all instances; each left press overwrites it.
QPoint CDesktopInfoTipWidget::s_dragOffset;

CDesktopInfoTipWidget::CDesktopInfoTipWidget(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowModality(Qt::NonModal);
    resize(141, 45);
    setWindowOpacity(0.85);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    m_movieLabel = new QLabel(QStringLiteral("Movie"), this);
    m_movieLabel->setObjectName(QStringLiteral("labelMovie"));
    m_movieLabel->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_movieLabel, 0, 2);
    m_info = new QLabel(QStringLiteral("0"), this);
    m_info->setObjectName(QStringLiteral("labelInfo"));
    m_info->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Arial"), 28);
    font.setBold(true);
    m_info->setFont(font);
    grid->addWidget(m_info, 0, 3);

    m_movie = new QMovie(skinPath() + QStringLiteral("/image/alarmtip.gif"), QByteArray(), m_movieLabel);
    // Starting the movie loads its first frame, so the frame size can be read before any alarm
    // arrives. It is stopped again because the count begins at 0.
    m_movie->start();
    const QSize frame = m_movie->currentPixmap().size();
    m_movie->stop();
    m_movieLabel->setMovie(m_movie);
    // Without a readable picture the frame height is 0, and the window keeps its initial height.
    if (frame.height() > 0)
        setFixedHeight(frame.height());
    setObjectName(QStringLiteral("DesktopInfoTipWidget"));
    m_movieLabel->setObjectName(QStringLiteral("DesktopInfoForwordMovie"));
    m_movieLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_info->setObjectName(QStringLiteral("DesktopInfoLabel"));
    setToolTip(tr("Double click to see the messages"));
    if (CFuncWidgetManager* manager = CFuncWidgetManager::existing()) {
        connect(manager, &CFuncWidgetManager::setAlarmTipWidget, this, &CDesktopInfoTipWidget::onSetAlarmTipWidget);
        connect(this, &CDesktopInfoTipWidget::setActionText, manager, &CFuncWidgetManager::onSetActionText);
    }
}

void CDesktopInfoTipWidget::onUpdateUnprocessedInfoNum(int, int unprocessed)
{
    QPalette palette = m_info->palette();
    // Zero and negative counts both show a black "0" with the animation stopped. A count of 3
    // shows a red "3" with it running. The total is not used.
    if (unprocessed <= 0) {
        palette.setColor(QPalette::All, QPalette::WindowText, Qt::black);
        m_info->setPalette(palette);
        m_info->setText(QStringLiteral("0"));
        m_movie->stop();
    } else {
        palette.setColor(QPalette::All, QPalette::WindowText, Qt::red);
        m_info->setPalette(palette);
        m_info->setText(QString::number(unprocessed));
        m_movie->start();
    }
}

void CDesktopInfoTipWidget::onSetAlarmTipWidget()
{
    // Tests the stored intention, not isVisible(). It starts as true, so the first call hides the
    // window and offers "Show alarm tip".
    if (m_visible) {
        emit setActionText(tr("Show alarm tip"));
        hide();
        m_visible = false;
    } else {
        emit setActionText(tr("Hide alarm tip"));
        show();
        m_visible = true;
    }
}

void CDesktopInfoTipWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // With the window at (100, 100) and a press at (120, 110) the offset is (20, 10). Moving
        // the mouse to (150, 130) then puts the window at (130, 120).
        s_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
    } else if (event->button() == Qt::RightButton) {
        // The menu is built on the first right click and reused, so contextMenu() returns null
        // until then.
        if (!m_menu) {
            m_menu = new QMenu(this);
            QAction* hide = m_menu->addAction(tr("Hide"));
            connect(hide, &QAction::triggered, this, &CDesktopInfoTipWidget::onSetAlarmTipWidget);
        }
        m_menu->exec(QCursor::pos());
    }
}

void CDesktopInfoTipWidget::mouseMoveEvent(QMouseEvent* event)
{
    // A move event reports no single button, so the set of held buttons is tested instead.
    if (event->buttons() & Qt::LeftButton) {
        move(event->globalPosition().toPoint() - s_dragOffset);
        event->accept();
    }
}

void CDesktopInfoTipWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit showFunction(12);
}

void CDesktopInfoTipWidget::resizeEvent(QResizeEvent* event)
{
    // The mask depends on the size, so it is rebuilt on each resize. Pixels set to color1 belong
    // to the window; the color0 corners are cut away.
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 27, 27);
    painter.fillPath(path, Qt::color1);
    painter.end();
    setMask(mask);
    QWidget::resizeEvent(event);
}
