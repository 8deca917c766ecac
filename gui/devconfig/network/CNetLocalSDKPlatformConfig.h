// The "LocalSDKPlatForm" tab: platform access over a chosen network provider
// (type 31).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
// Only a forward declaration: the pointer member below needs no complete type, so the generated
// form header stays out of this one.
class CNetLocalSDKPlatformConfig;
}

class CNetLocalSDKPlatformConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetLocalSDKPlatformConfig(QWidget* parent = nullptr);
    ~CNetLocalSDKPlatformConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

private:
    Ui::CNetLocalSDKPlatformConfig* ui;
    // Starts null, so it must point at a buffer before the record is read through it.
    char* m_record = nullptr;
};
