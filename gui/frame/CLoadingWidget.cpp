#include "CLoadingWidget.h"

#include "Skin.h"

#include <QEvent>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QResizeEvent>
#include <QVBoxLayout>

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

void CLoadingWidget::onHideUpgrading()
{
    emit hideUpgrading();
    m_overlay->hide();
    m_upgradeLabel->hide();
    m_upgradeBar->hide();
}

void CLoadingWidget::showEvent(QShowEvent* event)
{
    m_overlay->raise();
    QWidget::showEvent(event);
}

void CLoadingWidget::changeEvent(QEvent* event)
{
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
    m_overlay->resize(event->size());
    QWidget::resizeEvent(event);
}
