/*
 * Gives the placeholder base the version record's type, title and object name.
 */
#include "CSystemVersion.h"

#include "KessaConfigRecords.h"

CSystemVersion::CSystemVersion(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_SYSTEM_VERSION, tr("Version"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CSystemVersion"));
}
