// The output mode page (display, overlay and channel names of a recorder).
// Its form is not built yet: it reads its record on every show and saves it
// as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class COutputModeConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit COutputModeConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateCapturePic(QString path);
    void onDeviceChanged(long deviceId, int channel);

signals:
    void capture();
    void saveBuf(int type, char* buffer, int length);
};
