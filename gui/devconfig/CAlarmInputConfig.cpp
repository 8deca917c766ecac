#include "CAlarmInputConfig.h"

#include "KessaConfigRecords.h"

CAlarmInputConfig::CAlarmInputConfig(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_ALARM_IN, tr("Alarm Input"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CAlarmInputConfig"));
}
