// The motion detection tab of the video detection window: whether motion
// raises an alarm, its sensitivity, the region drawn over a fresh snapshot,
// the interval and the alarm linkage (type 47).
#pragma once

#include "CConfigPageBase.h"

class CAlarmLinkageEditor;
class CAlarmPeriod;
class CAreaSelect;
struct MOTION_ALARM_CONFIG_INFO;

namespace Ui {
class CVDMotionDetect;
}

class CVDMotionDetect : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CVDMotionDetect(QWidget* parent = nullptr);
    ~CVDMotionDetect() override;

    CAlarmLinkageEditor* linkage() const { return m_linkage; }
    CAlarmPeriod* alarmPeriod() const { return _alarmPeriod; }
    CAreaSelect* areaSelect() const { return _areaSelect; }
    // The record's region reached the editor (Setting can open it).
    bool regionLoaded() const { return m_regionLoaded; }

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onRecordChannelSelected(int index);
    void onAlarmOutChannelSelected(int index);
    void onSnapshotChannelSelected(int index);
    void onTourChannelSelected(int index);
    void onRecordEnableStatusChanged(int state);
    void onAlarmOutEnableStatusChanged(int state);
    void onSnapshotEnableStatusChanged(int state);
    void onTourEnableStatusChanged(int state);
    void onPTZActivitionChannelSelected(int index);
    void onPTZActiveOprSelected(int index);
    void onPTZActivitionParamEdit(QString text);
    void onEnableCheckStatusChanged(int state);
    void onBtnPeriodSetting();
    void onGetAlarmPeriod();
    void onBtnRegionSetting();
    void onUpdateCapturePic(QString path);

signals:
    void catchPicture();

private:
    void setChildWidgetsEnabled(bool enabled);
    void updateRegionButton(int state);

    Ui::CVDMotionDetect* ui;
    MOTION_ALARM_CONFIG_INFO* m_record = nullptr;
    CAlarmPeriod* _alarmPeriod = nullptr;
    CAreaSelect* _areaSelect = nullptr;
    CAlarmLinkageEditor* m_linkage = nullptr;
    bool m_regionLoaded = false;
    bool m_pictureAsked = false;
};
