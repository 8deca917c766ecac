#include "CResumeDefaultConfig.h"

#include "KessaConfigRecords.h"

CResumeDefaultConfig::CResumeDefaultConfig(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_RESUME_DEFAULT, tr("Default"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CResumeDefaultConfig"));
}
