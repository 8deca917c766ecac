// The "NTP" tab: network time server, zone and interval (type 16).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetNTPConfig;
}

class CNetNTPConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetNTPConfig(QWidget* parent = nullptr);
    ~CNetNTPConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onstateChanged(int state);

private:
    Ui::CNetNTPConfig* ui;
    char* m_record = nullptr;
};
