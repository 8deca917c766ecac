#include "CDiskConfig.h"

#include "KessaConfigRecords.h"

CDiskConfig::CDiskConfig(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_STORAGE, tr("Storage"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CDiskConfig"));
}

void CDiskConfig::onUpdateSaveOpertionStorageInfoResult(long, int, int type, int result)
{
    onNotifySavedResult(type, result);
}
