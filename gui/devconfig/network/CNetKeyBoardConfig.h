// The "Key Board" tab: the network key board link, its protocols chosen from
// the lists the device supplies (type 30).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetKeyBoardConfig;
}

class CNetKeyBoardConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetKeyBoardConfig(QWidget* parent = nullptr);
    ~CNetKeyBoardConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

private:
    Ui::CNetKeyBoardConfig* ui;
    char* m_record = nullptr;
};
