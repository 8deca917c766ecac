// Every page of the network tab container.
#pragma once

#include "CNet3GConfig.h"
#include "CNetARSPConfig.h"
#include "CNetAlarmCenterConfig.h"
#include "CNetDASConfig.h"
#include "CNetDDNSConfig.h"
#include "CNetDomainServerSetConfig.h"
#include "CNetEmailConfig.h"
#include "CNetFTPConfig.h"
#include "CNetIPFiliter.h"
#include "CNetIpv6Config.h"
#include "CNetLocalSDKPlatformConfig.h"
#include "CNetMobileConfig.h"
#include "CNetNTPConfig.h"
#include "CNetOmniraConfig.h"
#include "CNetPMSConfig.h"
#include "CNetPPOEConfig.h"
#include "CNetPhoneConfig.h"
#include "CNetPhoneMultiMediaMsgConfig.h"
#include "CNetPlaceholderConfig.h"
#include "CNetRTSPConfig.h"
#include "CNetSPVMNConfig.h"
#include "CNetTCPIPConfig.h"
#include "CNetUPNPConfig.h"
#include "CNetWifiConfig.h"
#include "CNetZephCloudConfig.h"
#include "KessaConfigRecords.h"

// Brings the page classes together for the table in CNetworkConfig.cpp, which needs them complete
// to construct them. The key board and VPN pages have no header of their own: the macro gets their
// class names and record types here, and the table makes them like the others.
KESSA_NET_PLACEHOLDER(CNetKeyBoardConfig, KESSA_CONFIG_NET_KEYBOARD, 2104)
KESSA_NET_PLACEHOLDER(CNetVPNConfig, KESSA_CONFIG_NET_VPN, 212)
