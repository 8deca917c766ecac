#include "CDeviceConfigWidget.h"

CDeviceConfigWidget::CDeviceConfigWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget"));
}

void CDeviceConfigWidget::selectDevice(long deviceId)
{
    m_device = deviceId;
}
