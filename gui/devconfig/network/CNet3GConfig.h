// The "3G" tab: mobile dial-up, its network type, access point and account
// (type 18).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNet3GConfig;
}

class CNet3GConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNet3GConfig(QWidget* parent = nullptr);
    ~CNet3GConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onstateChanged(int state);

private:
    void setInputsEnabled(bool on);

    Ui::CNet3GConfig* ui;
    char* m_record = nullptr;
};
