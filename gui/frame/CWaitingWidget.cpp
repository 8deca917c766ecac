/*
 * The constructor builds the box, fits its height to the text and centres it; start() then runs a
 * one-second timer that timerEvent() counts down. A non-zero m_timer means that a count-down is
 * running. The box can end by time-out or by onCancel(), and both hide it, which also ends an
 * exec() that is waiting on it.
 */
#include "CWaitingWidget.h"

#include <QGuiApplication>
#include <QScreen>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimerEvent>
#include <QToolButton>

CWaitingWidget::CWaitingWidget(int seconds, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_length(seconds)
    , m_remaining(seconds)
{
    resize(478, 68);
    setAutoFillBackground(false);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    m_content = new QLabel(this);
    m_content->setObjectName(QStringLiteral("labelContent"));
    m_content->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_content->setWordWrap(true);
    grid->addWidget(m_content, 0, 0, 1, 2);
    m_timerLabel = new QLabel(this);
    m_timerLabel->setObjectName(QStringLiteral("labelTimer"));
    m_timerLabel->setMaximumWidth(90);
    grid->addWidget(m_timerLabel, 0, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(6);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setMinimumSize(80, 25);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 1, 0, 1, 3);
    setObjectName(QStringLiteral("CWaitingWidget"));
    // Replaces the object name given above, so a style sheet or findChild() has to use this one.
    m_cancel->setObjectName(QStringLiteral("NormalFunctionToolButton"));

    m_content->setText(text);
    showRemaining(seconds);
    // The box grows to the wrapped text's lines (a wider font than the form's
    // needs two); it never shrinks below the form's size.
    if (grid->hasHeightForWidth())
        resize(width(), qMax(height(), grid->totalHeightForWidth(width())));
    else
        resize(width(), qMax(height(), grid->totalSizeHint().height()));
    const QRect desk = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    // Centres on the primary screen, after the final height is known: on 1920 by 1080 a box of 478
    // by 68 goes to (721,506).
    move((desk.width() - width()) / 2, (desk.height() - height()) / 2);
    connect(m_cancel, &QToolButton::clicked, this, &CWaitingWidget::onCancel);
}

void CWaitingWidget::showRemaining(int seconds)
{
    m_timerLabel->setText(QStringLiteral("%1(%2)").arg(seconds).arg(tr("Seconds")));
}

// Calling it again restarts from the full length. The old timer is killed first, as two running
// timers would leave one whose id is no longer stored.
void CWaitingWidget::start()
{
    m_remaining = m_length;
    if (m_timer)
        killTimer(m_timer);
    m_timer = startTimer(1000);
}

void CWaitingWidget::timerEvent(QTimerEvent* event)
{
    // Timer events that are not the count-down's own belong to the base class and must not take a
    // second off.
    if (event->timerId() != m_timer) {
        QDialog::timerEvent(event);
        return;
    }
    --m_remaining;
    showRemaining(m_remaining);
    emit ticked(m_remaining);
    // With a length of 3 the ticks report 2, 1 and 0, and the time-out follows in the third. The
    // timer id is cleared and the box hidden before the signal, so a slot sees the count-down as
    // finished and may call start() again.
    if (m_remaining <= 0) {
        killTimer(m_timer);
        m_timer = 0;
        hide();
        emit sig_timeout();
    }
}

void CWaitingWidget::onCancel()
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
    m_remaining = 0;
    hide();
}
