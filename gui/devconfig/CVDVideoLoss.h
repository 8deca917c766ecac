// The video loss tab of the video detection window: whether a lost video
// signal raises an alarm, and the alarm linkage (type 49).
#pragma once

#include "CAlarmLinkagePage.h"

struct VIDEO_LOSS_ALARM_CONFIG_INFO;

namespace Ui {
class CVDVideoLoss;
}

class CVDVideoLoss : public CAlarmLinkagePage
{
    Q_OBJECT

public:
    explicit CVDVideoLoss(QWidget* parent = nullptr);
    ~CVDVideoLoss() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onEnableCheckStatusChanged(int state);

private:
    void setChildWidgetsEnabled(bool enabled);

    Ui::CVDVideoLoss* ui;
    VIDEO_LOSS_ALARM_CONFIG_INFO* m_record = nullptr;
};
