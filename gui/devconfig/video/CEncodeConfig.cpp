/*
 * Builds the encode window from two placeholder tabs, stream encoding first and snapshot encoding
 * second, each tied to its own record type.
 */
#include "CEncodeConfig.h"

#include "KessaConfigRecords.h"

CEncodeConfig::CEncodeConfig(QWidget* parent)
    : CConfigPlaceholderTabs(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CEncodeConfig"));
    addPage(KESSA_CONFIG_ENCODE, tr("Encode"));
    addPage(KESSA_CONFIG_ENCODE_SNAPSHOT, tr("Snapshot Encode"));
}
