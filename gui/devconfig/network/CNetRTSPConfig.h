// The "RTSP" tab: the RTSP service switch and port, in the network record
// (type 12), checked against the record's other ports.
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetRTSPConfig;
}

class CNetRTSPConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetRTSPConfig(QWidget* parent = nullptr);
    ~CNetRTSPConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);
    void onPortChanged(int oldPos, int newPos);

private:
    Ui::CNetRTSPConfig* ui;
    char* m_record = nullptr;
};
