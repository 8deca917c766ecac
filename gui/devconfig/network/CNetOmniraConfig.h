// The "Omnira" tab: the main and the extra Omnira platform (type 29).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetOmniraConfig;
}

class CNetOmniraConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetOmniraConfig(QWidget* parent = nullptr);
    ~CNetOmniraConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

private:
    Ui::CNetOmniraConfig* ui;
    char* m_record = nullptr;
};
