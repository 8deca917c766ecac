// The "Phone" tab: up to three numbers the device calls, and how often (type 26).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetPhoneConfig;
}

class CNetPhoneConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetPhoneConfig(QWidget* parent = nullptr);
    ~CNetPhoneConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

private:
    Ui::CNetPhoneConfig* ui;
    char* m_record = nullptr;
};
