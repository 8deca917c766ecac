/*
 * Supplies the record type, title and object name that the placeholder base works with.
 */
#include "CChannelModeConfig.h"

#include "KessaConfigRecords.h"

CChannelModeConfig::CChannelModeConfig(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_CHANNEL_MODE, tr("Channel Mode"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CChannelModeConfig"));
}
