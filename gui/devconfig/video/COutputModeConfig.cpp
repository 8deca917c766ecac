/*
 * Registers the placeholder page for the output mode record and listens for device changes when
 * its parent is the configuration window; both slots are empty, so they change nothing.
 */
#include "COutputModeConfig.h"

#include "CDeviceConfigWidget.h"
#include "KessaConfigRecords.h"

COutputModeConfig::COutputModeConfig(QWidget* parent)
    : CConfigPlaceholderPage(KESSA_CONFIG_OUTPUT_MODE, tr("Output Mode"), parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_COutputModeConfig"));
    if (auto* window = qobject_cast<CDeviceConfigWidget*>(parent))
        connect(window, &CDeviceConfigWidget::deviceChanged, this, &COutputModeConfig::onDeviceChanged);
}

void COutputModeConfig::onUpdateCapturePic(QString)
{
}

void COutputModeConfig::onDeviceChanged(long, int)
{
}
