/*
 * Stands in for a settings page by showing only its class name, while the record still loads and
 * saves through the base class.
 */
#include "CNetPlaceholderConfig.h"

#include <QLabel>
#include <QVBoxLayout>

#include "DeviceConfigTarget.h"

CNetPlaceholderConfig::CNetPlaceholderConfig(const char* className, int type, int size, QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_") + QLatin1String(className));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QLatin1String(className), this));
    layout->addStretch();
    initConfigBuffer(type, &m_record, size);
}

void CNetPlaceholderConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    // Compares with the type held by the base class rather than a constant, because one class
    // serves several record types.
    if (type != m_configType || deviceId != DeviceConfigTarget::deviceId || channel != DeviceConfigTarget::channel)
        return;
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}
