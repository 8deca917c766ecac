// The digital channel page: the remote devices behind a recorder's digital
// channels. Its form is not built yet: it reads its record on every show and
// saves it as read; the window's relays already reach its signals.
#pragma once

#include "CConfigPlaceholderPage.h"

class CDigitalChannelConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CDigitalChannelConfig(QWidget* parent = nullptr);

signals:
    void updateDigRemoteChannelConfig(long deviceId, int channel, int type, char* data, int result);
    void updateDigRemoteChannelSearchDevice(long deviceId, int channel, int type, char* data, int result, int length);
    void updateDigitalChannelModifyDeviceIP(long deviceId, int channel, int type, int result);
};
