#include "CNetworkConfig.h"

#include "KessaConfigRecords.h"

CNetworkConfig::CNetworkConfig(QWidget* parent)
    : CConfigPlaceholderTabs(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetworkConfig"));
    addPage(KESSA_CONFIG_NET_COMMON, tr("TCP/IP"));
}
