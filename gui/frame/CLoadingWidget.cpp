/*
 * Lays one overlay widget over a page and uses it for two displays, a loading animation and an
 * upgrade progress bar. A change of the page's enabled state emits showLoading or hideLoading,
 * which the constructor has wired to the overlay and the movie. Upgrade reports come in through
 * showUpgradeProgress, which swaps the animation for label and bar and swaps back at the end.
 * Since both displays share the overlay, enabling the page also hides it during an upgrade.
 */
#include "CLoadingWidget.h"

#include "CGlobalLogic.h"
#include "FancyMessageBox.h"
#include "Skin.h"

#include <QEvent>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cstring>

CLoadingWidget::CLoadingWidget(QWidget* parent) : QWidget(parent)
{
    m_overlay = new QWidget(this);
    m_overlay->move(0, 0);
    auto* layout = new QVBoxLayout(m_overlay);
    layout->setAlignment(Qt::AlignCenter);

    m_picture = new QLabel(m_overlay);
    m_picture->setObjectName(QStringLiteral("PageDisabledForwordPic"));
    m_picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_picture->setFixedSize(124, 124);
    m_picture->setBaseSize(124, 124);
    m_movie = new QMovie(skinPath() + QStringLiteral("/image/loading_124_124.gif"), QByteArray(), this);
    // A missing or unreadable picture leaves the label empty; the overlay works without it.
    if (m_movie->isValid()) {
        m_picture->setMovie(m_movie);
        m_movie->start();
    }

    m_upgradeLabel = new QLabel(tr("Upgrade"), m_overlay);
    m_upgradeLabel->hide();
    m_upgradeBar = new QProgressBar(m_overlay);
    m_upgradeBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_upgradeBar->setFixedSize(300, 30);
    m_upgradeBar->setValue(100);
    m_upgradeBar->hide();

    layout->addWidget(m_picture);
    layout->addWidget(m_upgradeLabel);
    layout->addWidget(m_upgradeBar);

    connect(this, &CLoadingWidget::showLoading, m_overlay, &QWidget::show);
    connect(this, &CLoadingWidget::showLoading, m_movie, &QMovie::start);
    connect(this, &CLoadingWidget::hideLoading, m_overlay, &QWidget::hide);
    connect(this, &CLoadingWidget::hideLoading, m_movie, &QMovie::stop);
    connect(this, &CLoadingWidget::showUpgrading, m_picture, &QWidget::hide);
    connect(this, &CLoadingWidget::hideUpgrading, m_picture, &QWidget::show);
}

void CLoadingWidget::onShowUpgrading()
{
    m_overlay->show();
    m_upgradeLabel->show();
    m_upgradeBar->show();
    emit showUpgrading();
}

// The signal brings the picture back, so that the next loading display finds it in place.
void CLoadingWidget::onHideUpgrading()
{
    emit hideUpgrading();
    m_overlay->hide();
    m_upgradeLabel->hide();
    m_upgradeBar->hide();
}

void CLoadingWidget::showUpgradeProgress(long deviceId, long, int, int progress, int state, int)
{
    auto address = [deviceId]() {
        Kessa_DeviceInfo info;
        Kessa_InitDeviceInfo(&info);
        if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &info) < 1)
            return QString();
        return QString::fromLocal8Bit(info.Address, int(strnlen(info.Address, sizeof info.Address)));
    };
    auto step = [this, progress](const QString& text, int minimum) {
        m_upgradeLabel->setText(text);
        // A minimum of 1 marks the upgrading step, which is kept off both ends of the bar: a
        // progress of 0 shows as 1 and 100 shows as 99. The other steps run the full 0 to 100.
        const int maximum = minimum == 1 ? 99 : 100;
        m_upgradeBar->setRange(minimum, maximum);
        // A value outside the range would be ignored and leave the old one.
        m_upgradeBar->setValue(qBound(minimum, progress, maximum));
        onShowUpgrading();
    };
    switch (state) {
    case 0:
        FancyMessageBox::showMessage(tr("Device:") + address() + QLatin1Char(' ') + tr("Upgrade Failed"));
        onHideUpgrading();
        break;
    case 1:
        FancyMessageBox::showMessage(tr("Device:") + address() + QLatin1Char(' ') + tr("Upgrade Success"));
        onHideUpgrading();
        break;
    case 3: step(tr("Downloading"), 0); break;
    case 4: step(tr("SendData"), 0); break;
    case 5: step(tr("Upgrading"), 1); break;
    // Other states, 2 among them, leave the display as it is.
    default: break;
    }
}

void CLoadingWidget::showEvent(QShowEvent* event)
{
    // A derived page creates its own children after the overlay, and they would lie above it;
    // raising it at each show puts it back on top.
    m_overlay->raise();
    QWidget::showEvent(event);
}

void CLoadingWidget::changeEvent(QEvent* event)
{
    // Qt also sends this event when a parent is disabled or enabled, so the overlay follows the
    // effective state of the page.
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            emit hideLoading();
        else
            emit showLoading();
    }
    QWidget::changeEvent(event);
}

void CLoadingWidget::resizeEvent(QResizeEvent* event)
{
    // The overlay is in no layout of the page, so its size has to follow by hand.
    m_overlay->resize(event->size());
    QWidget::resizeEvent(event);
}
