#include "CRecordConfig.h"

#include "KessaConfigRecords.h"

CRecordConfig::CRecordConfig(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_RECORD, tr("Record"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CRecordConfig"));
}
