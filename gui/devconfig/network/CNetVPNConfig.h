// The "VPN" tab: the VPN client; the device says whether its server is named or
// addressed (type 33).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetVPNConfig;
}

class CNetVPNConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetVPNConfig(QWidget* parent = nullptr);
    ~CNetVPNConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

private:
    Ui::CNetVPNConfig* ui;
    char* m_record = nullptr;
};
