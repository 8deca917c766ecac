#include "CUserManagerConfig.h"

#include "KessaConfigRecords.h"

CUserManagerConfig::CUserManagerConfig(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_USER_MANAGE, tr("Account"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CUserManagerConfig"));
}

void CUserManagerConfig::onUpdateUserManagerResult(long, int, int, int)
{
}

void CUserManagerConfig::onUpdateUserManagerInfo(long, int, int, char*, int)
{
}
