#include "CExceptionHandling.h"

#include "KessaConfigRecords.h"

CExceptionHandling::CExceptionHandling(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_ABNORMAL_ALARM, tr("Abnormality"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CExceptionHandling"));
}
