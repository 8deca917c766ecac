// The camera masking tab of the video detection window: whether a covered
// camera raises an alarm, how sensitive that is, and the alarm linkage (type 48).
#pragma once

#include "CAlarmLinkagePage.h"

struct SHELTER_ALARM_CONFIG_INFO;

namespace Ui {
class CVDBlindDetect;
}

class CVDBlindDetect : public CAlarmLinkagePage
{
    Q_OBJECT

public:
    explicit CVDBlindDetect(QWidget* parent = nullptr);
    ~CVDBlindDetect() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onEnableCheckStatusChanged(int state);

private:
    void setChildWidgetsEnabled(bool enabled);

    Ui::CVDBlindDetect* ui;
    SHELTER_ALARM_CONFIG_INFO* m_record = nullptr;
};
