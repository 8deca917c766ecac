/*
 * Hands its record type and title to the placeholder base, which does the work.
 */
#include "CCameraParamConfig.h"

#include "KessaConfigRecords.h"

CCameraParamConfig::CCameraParamConfig(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_CAMERA_PARAM, tr("Camera Param"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CCameraParamConfig"));
}
