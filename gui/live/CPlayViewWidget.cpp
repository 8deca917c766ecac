/*
 * Gives the pane a bar of zero height, refits the picture to the space, and drops position and
 * speed messages before the base pane sees them.
 */
#include "CPlayViewWidget.h"

#include "QSubWidget.h"

CPlayViewWidget::CPlayViewWidget(QWidget* parent, int paneIndex, int paneStyle, int paneType, QObject* relay)
    : CVideoWidget(parent, paneIndex, paneStyle, paneType, relay)
{
    m_surface->bar()->setFixedHeight(0);
    m_surface->fitVideoFrame();
}

void CPlayViewWidget::slot_wndMesInfo(WndMessage_type type, int value, const QString& text)
{
    if (type == WndMsg_Pos || type == WndMsg_Speed)
        return;
    CVideoWidget::slot_wndMesInfo(type, value, text);
}
