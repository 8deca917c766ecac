#include "CEMapWidget.h"

CEMapWidget::CEMapWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("EMapWidget"));
}
