#include "CVideoDetectConfig.h"

#include "KessaConfigRecords.h"

CVideoDetectConfig::CVideoDetectConfig(QWidget* parent)
    : CConfigPlaceholderTabs(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CVideoDetectConfig"));
    addPage(KESSA_CONFIG_MOTION_ALARM, tr("Motion Detect"));
    addPage(KESSA_CONFIG_SHELTER_ALARM, tr("Camera Masking"));
    addPage(KESSA_CONFIG_VIDEO_LOSS_ALARM, tr("Video Loss"));
}
