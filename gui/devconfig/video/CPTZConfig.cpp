/*
 * Ties the placeholder page to the PTZ record and its title.
 */
#include "CPTZConfig.h"

#include "KessaConfigRecords.h"

CPTZConfig::CPTZConfig(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_PTZ, tr("PTZ"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CPTZConfig"));
}
