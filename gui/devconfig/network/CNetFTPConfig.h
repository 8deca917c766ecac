// The "FTP" tab: the server the device uploads files to (type 7).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetFTPConfig;
}

class CNetFTPConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetFTPConfig(QWidget* parent = nullptr);
    ~CNetFTPConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);
    void onServerPortChanged(int oldPos, int newPos);
    void oncheckBoxAnonymousChanged(int state);

private:
    Ui::CNetFTPConfig* ui;
    // Set through initConfigBuffer in the constructor; updates read it and saves overwrite it in
    // place.
    char* m_record = nullptr;
    // Sets the enabled state of the dependent fields from both check boxes; call it after changing
    // either.
    void applyEnableRule();
};
