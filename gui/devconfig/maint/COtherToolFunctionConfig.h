// The "More" page: automatic maintenance, firmware upgrade, configuration
// import and export. Its form is not built yet: it reads its record on every
// show and saves it as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class COtherToolFunctionConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit COtherToolFunctionConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateExportDeviceConfig(long deviceId, int channel, int type, char* data, int result);
    void onUpdateDeviceImportConfigResult(long deviceId, int channel, int type, int result);

signals:
    void startUpgrade(char* path, int selector, int mode);
};
