/*
 * Shows short texts in one reused window. On the GUI thread a text goes straight to slot_message;
 * from other threads it travels as a queued signal, or as a queued call while the window does not
 * exist yet. Each text restarts the same opacity animation, whose end hides the window. The
 * instance pointer is atomic because other threads read it to choose their route.
 */
#include "FancyMessageBox.h"

#include "KessaResult.h"

#include "ScreenGeometry.h"
#include "Skin.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QThread>

std::atomic<FancyMessageBox*> FancyMessageBox::s_instance{nullptr};

namespace {

// Also false while there is no application object.
bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

FancyMessageBox::FancyMessageBox(QWidget* parent) : QLabel(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedHeight(50);
    m_effect = new QGraphicsOpacityEffect(this);
    m_effect->setOpacity(0.0);
    setGraphicsEffect(m_effect);
    // Animates the class's own "opacity" property, so each step goes through setOpacity to the
    // graphics effect.
    m_animation = new QPropertyAnimation(this, "opacity", this);
    m_animation->setDuration(3000);
    m_animation->setStartValue(0.0);
    // Of the 3000 ms, the first 1200 fade in, the text stays full until 2700, and the last 300
    // fade out.
    m_animation->setKeyValueAt(0.4, 1.0);
    m_animation->setKeyValueAt(0.9, 1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QPropertyAnimation::finished, this, &QWidget::hide);
    // An automatic connection runs the slot directly on the toast's thread and queues it when the
    // signal comes from another one.
    connect(this, &FancyMessageBox::signal_message, this, &FancyMessageBox::slot_message, Qt::AutoConnection);
}

FancyMessageBox* FancyMessageBox::Instance()
{
    FancyMessageBox* toast = s_instance.load();
    // Only the GUI thread gets past this line, so two toasts can't be made at once and no lock is
    // needed.
    if (toast || !onGuiThread())
        return toast;
    toast = new FancyMessageBox;
    s_instance.store(toast);
    return toast;
}

bool FancyMessageBox::showIfNoPower(int result)
{
    if (result != KESSA_CLIENT_ERROR_NO_POWER)
        return false;
    showMessage(tr("No Power!"));
    return true;
}

void FancyMessageBox::showMessage(const QString& text)
{
    if (onGuiThread()) {
        Instance()->slot_message(text);
        return;
    }
    if (FancyMessageBox* toast = s_instance.load()) {
        emit toast->signal_message(text);
        return;
    }
    // Not made yet: the GUI thread makes it when the text arrives.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [text] { Instance()->slot_message(text); }, Qt::QueuedConnection);
}

void FancyMessageBox::postMessage(const QString& text)
{
    emit signal_message(text);
}

qreal FancyMessageBox::opacity() const
{
    return m_effect->opacity();
}

void FancyMessageBox::setOpacity(qreal opacity)
{
    m_effect->setOpacity(opacity);
}

QFont FancyMessageBox::textFont()
{
    QFont font = QApplication::font();
    font.setWeight(QFont::Bold);
    font.setPointSize(10);
    return font;
}

void FancyMessageBox::slot_message(const QString& text)
{
    setText(text);
    // Measured with the font that paintEvent draws with; the 20 added below leaves 10 pixels on
    // either side.
    const int width = QFontMetrics(textFont()).horizontalAdvance(text);
    resize(width + 20, 50);
    // start() does nothing on a running animation, so it is stopped first. stop() does not emit
    // finished, so the window is not hidden in between.
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->stop();
    if (!m_placed) {
        // First text: centred over the active window, near its bottom.
        QWidget* active = QApplication::activeWindow();
        const QRect area = active && active != this ? active->frameGeometry() : availableGeometryOf(nullptr);
        // For a text 180 wide, a centre at x 500 and a bottom at 799, the window goes to 400, 709:
        // its 50 pixels of height end 40 above the bottom. Later texts keep this position.
        move(area.center().x() - (width + 20) / 2, area.bottom() - 50 - 40);
        m_placed = true;
    }
    show();
    setOpacity(0.0);
    m_animation->start();
}

void FancyMessageBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(skinColor(FancyMessageBoxTitleTextColor));
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, skinColor(FancyMessageBoxTitleBackBegin));
    gradient.setColorAt(1, skinColor(FancyMessageBoxTitleBackEnd));
    painter.setBrush(gradient);
    // The outline is drawn one pixel beyond the given size, hence the - 1 to keep it inside the
    // widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
    painter.setPen(skinColor(FancyMessageBoxTitleTextColor));
    painter.setFont(textFont());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
