// The network window: the tabs of the device's network settings. Its tabs
// are not built yet: the one it holds reads its record on every show and
// saves it as read; the window's relays already reach its signals.
#pragma once

#include "CConfigPlaceholderPage.h"

class CNetworkConfig : public CConfigPlaceholderTabs
{
    Q_OBJECT

public:
    explicit CNetworkConfig(QWidget* parent = nullptr);

signals:
    void emitSearchWifiDevices(char* buffer);
    void emitclearPhoneInfoNum(int type, char* buffer, int length);
    void getSeviceWifiDevices(char* list);
    void updateNetPMSClearPhoneInfoNum(int result);
    void updateDDNSStatus(long deviceId, int channel, int type, char* data, int result);
    void updateNetEmailTestResult(long deviceId, int channel, int result);
};
