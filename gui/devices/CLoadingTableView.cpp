/*
 * Shows an animated picture over a table for as long as the table is disabled. The enabled state
 * is the only switch: a change of it, or the table being shown, emits one of two signals, and
 * these start or stop the movie and show or hide the overlay together.
 */
#include "CLoadingTableView.h"

#include "Skin.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QResizeEvent>
#include <QScrollBar>

CLoadingTableView::CLoadingTableView(QWidget* parent, void* unused, bool unusedFlag)
    : FreezeTableWidget(parent, unused, unusedFlag)
{
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    m_overlay = new QWidget(this);
    m_overlay->move(0, 0);
    auto* layout = new QHBoxLayout(m_overlay);
    layout->setAlignment(Qt::AlignCenter);
    m_picture = new QLabel(m_overlay);
    m_picture->setObjectName(QStringLiteral("PageDisabledForwordPic"));
    m_picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_picture->setFixedSize(124, 124);
    m_movie = new QMovie(skinPath() + QStringLiteral("/image/loading_124_124.gif"), QByteArray(), this);
    if (m_movie->isValid())
        m_picture->setMovie(m_movie);
    layout->addWidget(m_picture);

    connect(this, &CLoadingTableView::showLoading, m_overlay, &QWidget::show);
    connect(this, &CLoadingTableView::showLoading, m_movie, &QMovie::start);
    connect(this, &CLoadingTableView::hideLoading, m_overlay, &QWidget::hide);
    connect(this, &CLoadingTableView::hideLoading, m_movie, &QMovie::stop);
}

CLoadingTableView::~CLoadingTableView() = default;

void CLoadingTableView::showEvent(QShowEvent* event)
{
    // Raised on each show so that the overlay lies above sibling widgets created after it. The
    // state is also applied here, so the overlay matches the enabled state from the first show.
    m_overlay->raise();
    if (isEnabled())
        emit hideLoading();
    else
        emit showLoading();
    FreezeTableWidget::showEvent(event);
}

void CLoadingTableView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            emit hideLoading();
        else
            emit showLoading();
    }
    FreezeTableWidget::changeEvent(event);
}

void CLoadingTableView::resizeEvent(QResizeEvent* event)
{
    // No layout of the table manages the overlay, so its size has to follow by hand.
    m_overlay->resize(event->size());
    FreezeTableWidget::resizeEvent(event);
}
