/*
 * Gives the placeholder base the general record's type, title and object name.
 */
#include "CSystemConfig.h"

#include "KessaConfigRecords.h"

CSystemConfig::CSystemConfig(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_GENERAL, tr("General"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CSystemConfig"));
}
