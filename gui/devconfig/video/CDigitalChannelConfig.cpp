#include "CDigitalChannelConfig.h"

#include "KessaConfigRecords.h"

CDigitalChannelConfig::CDigitalChannelConfig(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_DIGITAL_CHANNEL, tr("Digital Channel"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CDigitalChannelConfig"));
}
