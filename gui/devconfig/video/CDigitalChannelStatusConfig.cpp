/*
 * Ties the placeholder page to the digital channel status record type and gives it its title and
 * object name.
 */
#include "CDigitalChannelStatusConfig.h"

#include "KessaConfigRecords.h"

CDigitalChannelStatusConfig::CDigitalChannelStatusConfig(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_DIGITAL_CHANNEL_STATUS, tr("Channel Status"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CDigitalChannelStatusConfig"));
}
