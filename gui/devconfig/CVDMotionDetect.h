// The motion detection tab of the video detection window: whether motion
// raises an alarm, its sensitivity, the region drawn over a fresh snapshot,
// the interval and the alarm linkage (type 47).
#pragma once

#include "CAlarmLinkagePage.h"

class CAreaSelect;
struct MOTION_ALARM_CONFIG_INFO;

namespace Ui {
class CVDMotionDetect;
}

class CVDMotionDetect : public CAlarmLinkagePage
{
    Q_OBJECT

public:
    explicit CVDMotionDetect(QWidget* parent = nullptr);
    ~CVDMotionDetect() override;

    CAreaSelect* areaSelect() const { return _areaSelect; }
    // The record's region reached the editor (Setting can open it).
    bool regionLoaded() const { return m_regionLoaded; }

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onEnableCheckStatusChanged(int state);
    void onBtnRegionSetting();
    void onUpdateCapturePic(QString path);

signals:
    void catchPicture();

private:
    void setChildWidgetsEnabled(bool enabled);
    void updateRegionButton(int state);

    Ui::CVDMotionDetect* ui;
    MOTION_ALARM_CONFIG_INFO* m_record = nullptr;
    CAreaSelect* _areaSelect = nullptr;
    bool m_regionLoaded = false;
    bool m_pictureAsked = false;
};
