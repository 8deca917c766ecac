/*
 * Adds a Close button to the base pane's bar and ties the bar's visibility to activation: OnActive
 * shows or hides it, and a click on the button leaves as a Stop request.
 */
#include "CTourViewWidget.h"

#include "QSubWidget.h"

#include <QHBoxLayout>
#include <QToolButton>

CTourViewWidget::CTourViewWidget(QWidget* parent, int paneIndex, int paneStyle, int paneType, QObject* relay)
    : CVideoWidget(parent, paneIndex, paneStyle, paneType, relay)
{
    m_close = new QToolButton(m_surface->bar());
    m_close->setMaximumSize(18, 18);
    m_close->setFocusPolicy(Qt::TabFocus);
    m_close->setToolTip(tr("Close"));
    m_close->setIcon(QIcon(QStringLiteral(":/resources/images/close.png")));
    if (m_close->icon().isNull())
        m_close->setText(QStringLiteral("X"));
    m_barLayout->addStretch();
    m_barLayout->addWidget(m_close);
    m_surface->bar()->raise();
    connect(m_close, &QToolButton::clicked, this, &CTourViewWidget::slot_onStopClick);
}

void CTourViewWidget::OnActive(bool active, bool)
{
    CVideoWidget::OnActive(active, false);
    m_surface->bar()->setVisible(active);
    if (active)
        m_surface->bar()->raise();
}

void CTourViewWidget::slot_onStopClick()
{
    // Activation goes out first, so with direct connections the relay already has this pane active
    // when the Stop request arrives.
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), Btn_Stop);
}
