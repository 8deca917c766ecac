// The "Wifi" tab (placeholder until its page is built): it declares the
// network search relays the container wires.
#pragma once

#include "CNetPlaceholderConfig.h"

class CNetWifiConfig : public CNetPlaceholderConfig
{
    Q_OBJECT

public:
    explicit CNetWifiConfig(QWidget* parent = nullptr);

public slots:
    void ongetSeviceWifiDevices(char* list);

signals:
    void emitSearchWifiDevices(char* buffer);
};
