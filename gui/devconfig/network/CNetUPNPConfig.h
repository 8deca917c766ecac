// The "UPNP" tab: the UPnP switch and the ports the device mapped (type 20).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetUPNPConfig;
}

class CNetUPNPConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetUPNPConfig(QWidget* parent = nullptr);
    ~CNetUPNPConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;

private:
    Ui::CNetUPNPConfig* ui;
    char* m_record = nullptr;
};
