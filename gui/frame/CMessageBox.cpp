/*
 * Builds one modal dialog out of two top-level windows: the dialog itself is the backdrop, and
 * m_box, a child with the window flag, holds the icon, text and buttons. showMessageBox() creates
 * the dialog on the stack, adds the buttons, places it and blocks in exec() until
 * _q_buttonClicked() or reject() calls done() with the answer. Since m_box is a plain QFrame, its
 * background, rounded mask, Escape key and close are handled in eventFilter(). The show, resize
 * and activation handlers keep m_box centred over the backdrop and the keyboard on it.
 */
#include "CMessageBox.h"

#include "CMainIni.h"
#include "ScreenGeometry.h"
#include "Skin.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {

// Shared by all boxes; while it is null, showMessageBox() schedules no call.
void (*g_openHook)(CMessageBox*) = nullptr;

QStyle::StandardPixmap pixmapOf(int icon)
{
    switch (icon) {
    case CMessageBox::Warning: return QStyle::SP_MessageBoxWarning;
    case CMessageBox::Question: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_MessageBoxInformation;
    }
}

} // namespace

CMessageBox::CMessageBox(int icon, const QString& title, const QString& text,
                         QDialogButtonBox::StandardButtons buttons, QWidget* parent, bool centre)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // Qt::Window makes this a separate window although the dialog owns it, so the backdrop's
    // opacity does not fade it and its position is in screen coordinates.
    m_box = new QFrame(this, Qt::Window | Qt::FramelessWindowHint);
    m_box->setObjectName(QStringLiteral("CMessageBox"));
    m_box->setMinimumWidth(250);
    m_box->installEventFilter(this);

    m_label = new QLabel(m_box);
    m_label->setObjectName(QStringLiteral("qt_msgbox_label"));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Plain text always: nothing in it is markup or a link.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setOpenExternalLinks(false);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->setContentsMargins(2, 0, 30, 0);
    m_label->setIndent(9);

    m_icon = new QLabel(m_box);
    m_icon->setObjectName(QStringLiteral("msgboxex_icon_label"));
    m_icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_icon->setPixmap(style()->standardIcon(pixmapOf(icon), nullptr, this).pixmap(extent, extent));

    m_buttons = new QDialogButtonBox(m_box);
    m_buttons->setObjectName(QStringLiteral("msgbox_buttonbox"));
    m_buttons->setCenterButtons(true);
    m_buttons->setStandardButtons(buttons);
    connect(m_buttons, &QDialogButtonBox::clicked, this, &CMessageBox::_q_buttonClicked);

    auto* grid = new QGridLayout(m_box);
    grid->addWidget(m_icon, 0, 0, Qt::AlignTop);
    grid->addWidget(m_label, 0, 1);
    grid->setRowStretch(1, 100);
    auto* line = new QFrame(m_box);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 2, 0, 1, 2);
    grid->addWidget(m_buttons, 3, 0, 1, 2);
    // The layout puts no size limits on m_box; its size comes from adjustSize() and the minimum
    // width of 250.
    grid->setSizeConstraint(QLayout::SetNoConstraint);

    if (!title.isEmpty() || !text.isEmpty()) {
        setWindowTitle(title);
        m_label->setText(text);
        m_label->setWordWrap(false);
    }
    setModal(true);
    setWindowOpacity(0.5);

    place(parent, centre);
}

// No parent: the box's size, centred on the desktop. A parent and centre:
// the box's size centred on the parent. Otherwise the backdrop covers the
// parent.
void CMessageBox::place(QWidget* parent, bool centre)
{
    m_box->adjustSize();
    if (parent && !centre) {
        setGeometry(QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size()));
        return;
    }
    // Only the size taken here lasts, as move() replaces the position. With a parent at (100, 100)
    // of 800x600, area.center() is (499, 399), so a 300x150 box lands at (349, 324).
    setGeometry(m_box->geometry());
    const QRect area = parent ? QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size()) : availableGeometryOf(nullptr);
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void CMessageBox::setOpenHook(void (*hook)(CMessageBox*))
{
    g_openHook = hook;
}

// The button's position in m_custom becomes its answer code, so the order of calls matters. Adding
// a button resizes m_box but not the backdrop, which follows only when place() runs again.
QPushButton* CMessageBox::addButton(const QString& text, QDialogButtonBox::ButtonRole role)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QStringLiteral("PushButtonMessage"));
    // The buttons live in the inner window, not in the dialog: Return
    // presses the focused one only when it is marked so.
    button->setAutoDefault(true);
    m_buttons->addButton(button, role);
    m_custom.append(button);
    m_box->adjustSize();
    return button;
}

// An empty first text becomes a translated "OK", so the box has at least one button. Empty later
// texts add nothing, and codes count the buttons really added: with button1 empty, button2 answers
// 1.
int CMessageBox::showMessageBox(QWidget* parent, int icon, const QString& title, const QString& text,
                                const QString& button0, const QString& button1, const QString& button2, int, int,
                                bool centre)
{
    CMessageBox box(icon, title, text, QDialogButtonBox::NoButton, parent, centre);
    box.addButton(button0.isEmpty() ? QDialogButtonBox::tr("OK") : button0, QDialogButtonBox::ActionRole);
    if (!button1.isEmpty())
        box.addButton(button1, QDialogButtonBox::ActionRole);
    if (!button2.isEmpty())
        box.addButton(button2, QDialogButtonBox::ActionRole);
    // Again with the buttons in: the box has its final size now.
    box.place(parent, centre);
    // The zero timer fires once exec() runs its event loop, when the box is already open. With the
    // box as context object, the call is dropped if the box is destroyed first.
    if (g_openHook)
        QTimer::singleShot(0, &box, [&box] { g_openHook(&box); });
    return box.exec();
}

int CMessageBox::question(QWidget* parent, const QString& title, const QString& text, const QString& b0,
                          const QString& b1, const QString& b2, int d, int e, bool centre)
{
    return showMessageBox(parent, Question, title, text, b0, b1, b2, d, e, centre);
}

int CMessageBox::warning(QWidget* parent, const QString& title, const QString& text, const QString& b0,
                         const QString& b1, const QString& b2, int d, int e, bool centre)
{
    return showMessageBox(parent, Warning, title, text, b0, b1, b2, d, e, centre);
}

int CMessageBox::information(QWidget* parent, const QString& title, const QString& text, const QString& b0,
                             const QString& b1, const QString& b2, int d, int e, bool centre)
{
    return showMessageBox(parent, Information, title, text, b0, b1, b2, d, e, centre);
}

// Turns the button into the result of exec(). A standard button answers its enum value; one from
// addButton() has no standard value and answers its index, so the second of "Yes" and "No" gives
// 1. As a window of its own, m_box is not hidden along with the dialog's child widgets and has to
// be hidden here.
void CMessageBox::_q_buttonClicked(QAbstractButton* button)
{
    m_box->hide();
    m_clicked = button;
    int code = -1;
    const QDialogButtonBox::StandardButton standard = m_buttons->standardButton(button);
    if (standard != QDialogButtonBox::NoButton)
        code = int(standard);
    else if (auto* push = qobject_cast<QPushButton*>(button))
        code = int(m_custom.indexOf(push));
    done(code);
}

void CMessageBox::reject()
{
    // Escape or a close by the window system: no button was chosen, and 0
    // would read as the first button ("Yes").
    m_box->hide();
    done(-1);
}

void CMessageBox::showEvent(QShowEvent* event)
{
    // Without a compositing manager the half-transparent backdrop would hide
    // the window behind it: the backdrop draws that window itself, dimmed,
    // from the screen as it was before the box appeared.
    m_behind = QPixmap();
    if (!compositingActive(this)) {
        if (QScreen* s = screen()) {
            // The grab takes coordinates relative to the screen: a backdrop at x 2000 on a screen
            // starting at 1920 is grabbed from x 80. It has to happen before m_box is shown, or
            // the box would be in the picture.
            const QRect g = geometry().translated(-s->geometry().topLeft());
            m_behind = s->grabWindow(0, g.x(), g.y(), g.width(), g.height());
            // paintEvent() now does the dimming, so the window turns opaque; at 0.5 it would be
            // dimmed twice. If the grab fails, the opacity stays at 0.5.
            if (!m_behind.isNull())
                setWindowOpacity(1.0);
        }
    }
    QDialog::showEvent(event);
    centreBox();
    m_box->show();
    m_box->raise();
    if (!m_custom.isEmpty())
        m_custom.front()->setFocus(Qt::ActiveWindowFocusReason);
    // The keyboard belongs to the box (the backdrop has nothing to focus);
    // after the dialog's own activation.
    QTimer::singleShot(0, m_box, [box = m_box] { box->activateWindow(); });
}

// A click on the backdrop activates the dialog, so activation is handed back to m_box. Once an
// answer has hidden m_box, nothing is handed over.
bool CMessageBox::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && m_box->isVisible())
        QTimer::singleShot(0, m_box, [box = m_box] { box->activateWindow(); });
    return QDialog::event(event);
}

void CMessageBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    centreBox();
}

// Works in screen coordinates, since m_box is not positioned inside the dialog. A backdrop at x
// 100, 800 wide, puts a 300-wide box at x 350; when place() gave both the same size, the offset is
// 0.
void CMessageBox::centreBox()
{
    const QRect g = geometry();
    m_box->move(g.x() + (g.width() - m_box->width()) / 2, g.y() + (g.height() - m_box->height()) / 2);
}

void CMessageBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_behind.isNull()) {
        painter.fillRect(rect(), skinColor(MessageBoxBack));
        return;
    }
    // The look of the backdrop at opacity 0.5 over what it covers.
    painter.drawPixmap(rect(), m_behind);
    QColor dim = skinColor(MessageBoxBack);
    dim.setAlphaF(0.5);
    painter.fillRect(rect(), dim);
}

bool CMessageBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box) {
        const int radius = CMainIni::getBoxDialogTitleArcR();
        switch (event->type()) {
        case QEvent::Paint: {
            QPainter painter(m_box);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(skinColor(MessageBoxBack));
            // One pixel larger on each side, so that the antialiased edge falls outside the mask
            // set on resize. Leaving by break lets the frame still do its own painting afterwards.
            painter.drawRoundedRect(m_box->rect().adjusted(-1, -1, 1, 1), radius, radius);
            break;
        }
        case QEvent::Resize: {
            QPainterPath path;
            path.addRoundedRect(QRectF(m_box->rect()), radius, radius);
            // The mask depends on the size, so it is rebuilt at each resize; it cuts the corners
            // off the window itself.
            m_box->setMask(QRegion(path.toFillPolygon().toPolygon()));
            break;
        }
        case QEvent::KeyPress:
            // The box is a window of its own: its Escape does not reach the dialog.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                reject();
                return true;
            }
            break;
        case QEvent::Close:
            // A close while the dialog is showing counts as no choice. Once the dialog is hidden,
            // the event takes its normal course and done() is not called again.
            if (isVisible()) {
                reject();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
