#include "CNetWifiConfig.h"

#include "KessaConfigRecords.h"

CNetWifiConfig::CNetWifiConfig(QWidget* parent)
    : CNetPlaceholderConfig("CNetWifiConfig", KESSA_CONFIG_NET_WIFI, 420, parent)
{
}

void CNetWifiConfig::ongetSeviceWifiDevices(char*)
{
}
