// The "DAS" tab: registration at a DAS server under a serial number (type 3).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetDASConfig;
}

class CNetDASConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetDASConfig(QWidget* parent = nullptr);
    ~CNetDASConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);

private:
    Ui::CNetDASConfig* ui;
    char* m_record = nullptr;
};
