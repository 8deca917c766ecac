#include "CDeviceManagerWidget.h"

CDeviceManagerWidget::CDeviceManagerWidget(QWidget* parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CDeviceManagerWidget"));
}

CDeviceManagerWidget::~CDeviceManagerWidget() = default;
