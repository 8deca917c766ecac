#include "CPlaybackWidget.h"

CPlaybackWidget::CPlaybackWidget(int windowBase, QWidget* parent)
    : QWidget(parent)
    , m_windowBase(windowBase)
{
    setObjectName(QStringLiteral("PlaybackWidget"));
}
