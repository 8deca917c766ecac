// The "IPV6" tab: a static IPv6 address, its prefix and the gateway (type 34).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetIpv6Config;
}

class CNetIpv6Config : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetIpv6Config(QWidget* parent = nullptr);
    ~CNetIpv6Config() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;

private:
    Ui::CNetIpv6Config* ui;
    char* m_record = nullptr;
};
