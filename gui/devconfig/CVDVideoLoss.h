// The video loss tab of the video detection window: whether a lost video
// signal raises an alarm, and the alarm linkage (type 49).
#pragma once

#include "CConfigPageBase.h"

class CAlarmLinkageEditor;
class CAlarmPeriod;
struct VIDEO_LOSS_ALARM_CONFIG_INFO;

namespace Ui {
class CVDVideoLoss;
}

class CVDVideoLoss : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CVDVideoLoss(QWidget* parent = nullptr);
    ~CVDVideoLoss() override;

    CAlarmLinkageEditor* linkage() const { return m_linkage; }
    CAlarmPeriod* alarmPeriod() const { return _alarmPeriod; }

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onRecordChannelSelected(int index);
    void onAlarmOutChannelSelected(int index);
    void onSnapshotChannelSelected(int index);
    void onTourChannelSelected(int index);
    void onPTZActivitionChannelSelected(int index);
    void onPTZActiveOprSelected(int index);
    void onRecordEnableStatusChanged(int state);
    void onAlarmOutEnableStatusChanged(int state);
    void onSnapshotEnableStatusChanged(int state);
    void onTourEnableStatusChanged(int state);
    void onPTZActivitionParamEdit(QString text);
    void onBtnPeriodSetting();
    void onEnableCheckStatusChanged(int state);
    void onGetAlarmPeriod();

private:
    void setChildWidgetsEnabled(bool enabled);

    Ui::CVDVideoLoss* ui;
    VIDEO_LOSS_ALARM_CONFIG_INFO* m_record = nullptr;
    CAlarmPeriod* _alarmPeriod = nullptr;
    CAlarmLinkageEditor* m_linkage = nullptr;
};
