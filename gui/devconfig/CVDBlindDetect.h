// The camera masking tab of the video detection window: whether a covered
// camera raises an alarm, how sensitive that is, and the alarm linkage (type 48).
#pragma once

#include "CConfigPageBase.h"

class CAlarmLinkageEditor;
class CAlarmPeriod;
struct SHELTER_ALARM_CONFIG_INFO;

namespace Ui {
class CVDBlindDetect;
}

class CVDBlindDetect : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CVDBlindDetect(QWidget* parent = nullptr);
    ~CVDBlindDetect() override;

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

    Ui::CVDBlindDetect* ui;
    SHELTER_ALARM_CONFIG_INFO* m_record = nullptr;
    CAlarmPeriod* _alarmPeriod = nullptr;
    CAlarmLinkageEditor* m_linkage = nullptr;
};
