#include "COtherToolFunctionConfig.h"

#include "KessaConfigRecords.h"

COtherToolFunctionConfig::COtherToolFunctionConfig(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_AUTO_MAINTAIN, tr("More"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_COtherToolFunctionConfig"));
}

void COtherToolFunctionConfig::onUpdateExportDeviceConfig(long, int, int, char*, int)
{
}

void COtherToolFunctionConfig::onUpdateDeviceImportConfigResult(long, int, int, int)
{
}
