// The "SPVMN" tab: the record is read and sent back as the device keeps it; the
// form binds nothing, so its controls are read-only (type 32).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetSPVMNConfig;
}

class CNetSPVMNConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetSPVMNConfig(QWidget* parent = nullptr);
    ~CNetSPVMNConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;

private:
    Ui::CNetSPVMNConfig* ui;
    char* m_record = nullptr;
};
