/*
 * Wraps a checkable button in a tab and turns a drag on that button into a request to move the
 * function elsewhere. An event filter sees the button's mouse events, startDrag runs the drag to
 * its end, and finishDrag turns the outcome into closed followed by dropWidget. The tab does not
 * remove itself; the bar does so on closed.
 */
#include "CMainTab.h"

#include "CMainIni.h"

#include <QApplication>
#include <QDrag>
#include <QEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

CMainTab::CMainTab(QWidget* bar)
    : QWidget(bar)
{
    setObjectName(QStringLiteral("MainTab"));
    // A drop over a tab is then offered to the bar underneath.
    setAcceptDrops(false);
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(CMainIni::getTabButtonSize());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("MainTapButton"));
    m_button->setCheckable(true);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The button takes the mouse; the tab watches it for the drag.
    m_button->installEventFilter(this);
    layout->addWidget(m_button);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("TabCloseButton"));
    m_close->setFixedSize(20, 20);
    m_close->hide();
    // Passes the tab's button, by which the bar looks up the tab's id.
    connect(m_close, &QToolButton::clicked, this, [this] { emit closed(m_button); });
}

void CMainTab::setInfo(const sTabInfo& info)
{
    m_info = info;
    m_button->setText(info.name);
    m_button->setIcon(info.icon);
    const int size = CMainIni::getTabButtonIconSize();
    m_button->setIconSize(QSize(size, size));
}

bool CMainTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_button) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton)
                m_pressPos = e->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            // Only the checked tab of a detachable function can be dragged, and only past the
            // platform's drag distance, so a shaky click remains a click.
            if ((e->buttons() & Qt::LeftButton) && m_info.detachable && m_button->isChecked()
                && (e->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                startDrag();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CMainTab::startDrag()
{
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("Type"), QByteArrayLiteral("123456"));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    QPixmap pixmap;
    // The page may be null if it was not made yet or has been deleted; the icon then serves as the
    // drag picture.
    if (m_info.page)
        pixmap = m_info.page->grab().scaled(320, 180, Qt::IgnoreAspectRatio);
    else
        pixmap = m_info.icon.pixmap(50, 50);
    if (!pixmap.isNull())
        drag->setPixmap(pixmap);
    // Blocks until the button is released, while other events keep being handled.
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    finishDrag(action);
}

void CMainTab::finishDrag(Qt::DropAction action)
{
    // Other actions leave the tab in place, such as the LinkAction the bar sets when a tab is
    // dropped on its own bar.
    if (action != Qt::MoveAction && action != Qt::IgnoreAction)
        return;
    // Copied first: the bar may drop this tab's info while handling closed().
    const sTabInfo info = m_info;
    emit closed(m_button);
    // Comes after closed, so the old tab is gone before the function is placed again. Target 0
    // asks for a separate window, where the bar's dropEvent sends 1.
    emit dropWidget(info, 0);
}

void CMainTab::enterEvent(QEnterEvent* event)
{
    if (m_info.detachable)
        m_close->show();
    QWidget::enterEvent(event);
}

void CMainTab::leaveEvent(QEvent* event)
{
    if (m_info.detachable)
        m_close->hide();
    QWidget::leaveEvent(event);
}

void CMainTab::resizeEvent(QResizeEvent* event)
{
    m_close->move(width() - 20, -1);
    // The button fills the whole tab and would otherwise cover the close button.
    m_close->raise();
    QWidget::resizeEvent(event);
}
