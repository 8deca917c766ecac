// The storage page (disks of the device, format and use).
// Its form is not built yet: it reads its record on every show and saves it
// as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class CDiskConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CDiskConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateSaveOpertionStorageInfoResult(long deviceId, int channel, int type, int result);

signals:
    void getConfigByRefush(int type, char* buffer, int length);
};
