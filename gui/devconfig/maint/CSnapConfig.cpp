#include "CSnapConfig.h"

#include "KessaConfigRecords.h"

CSnapConfig::CSnapConfig(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_SNAPSHOT, tr("Snapshot"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CSnapConfig"));
}
