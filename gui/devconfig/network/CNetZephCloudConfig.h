// The "Cloud" tab: the cloud link switch and its transfer unit (type 4).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetZephCloudConfig;
}

class CNetZephCloudConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetZephCloudConfig(QWidget* parent = nullptr);
    ~CNetZephCloudConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);

private:
    Ui::CNetZephCloudConfig* ui;
    char* m_record = nullptr;
};
