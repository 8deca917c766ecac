// The "PPPOE" tab: PPPoE dial-up and its account (type 11).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetPPOEConfig;
}

class CNetPPOEConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetPPOEConfig(QWidget* parent = nullptr);
    ~CNetPPOEConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    // Connected to the checkbox's stateChanged signal, so the argument is a Qt::CheckState passed
    // as int.
    void onCheckEnabledChanged(int state);

private:
    Ui::CNetPPOEConfig* ui;
    // Not owned by this class's destructor; the constructor has the base class set it through
    // initConfigBuffer.
    char* m_record = nullptr;
};
