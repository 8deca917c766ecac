// The "Domain Server" tab: a domain server and its account (type 28).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetDomainServerSetConfig;
}

class CNetDomainServerSetConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetDomainServerSetConfig(QWidget* parent = nullptr);
    ~CNetDomainServerSetConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

private:
    Ui::CNetDomainServerSetConfig* ui;
    char* m_record = nullptr;
};
