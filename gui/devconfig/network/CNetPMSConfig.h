// The "PMS" tab: the push-message switch, the only byte it edits (type 24).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetPMSConfig;
}

class CNetPMSConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetPMSConfig(QWidget* parent = nullptr);
    ~CNetPMSConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onstateChanged(int state);

private:
    Ui::CNetPMSConfig* ui;
    char* m_record = nullptr;
};
