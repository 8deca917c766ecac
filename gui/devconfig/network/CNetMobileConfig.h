// The "Mobile" tab: mobile monitoring and its port (type 19).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetMobileConfig;
}

class CNetMobileConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetMobileConfig(QWidget* parent = nullptr);
    ~CNetMobileConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onstateChanged(int state);

private:
    Ui::CNetMobileConfig* ui;
    // Set through initConfigBuffer in the constructor and cast to KESSA_NET_MOBILE_CONFIG by both
    // config slots. The destructor deletes only the form, not this buffer.
    char* m_record = nullptr;
};
