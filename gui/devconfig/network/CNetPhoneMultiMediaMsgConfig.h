// The "PhoneMultiMsg" tab: multimedia messages through a gateway and an MMS
// centre (type 27).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetPhoneMultiMediaMsgConfig;
}

class CNetPhoneMultiMediaMsgConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetPhoneMultiMediaMsgConfig(QWidget* parent = nullptr);
    ~CNetPhoneMultiMediaMsgConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

private:
    Ui::CNetPhoneMultiMediaMsgConfig* ui;
    char* m_record = nullptr;
};
