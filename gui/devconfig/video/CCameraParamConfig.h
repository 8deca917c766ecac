// The camera image page (function 20, type 45, IP cameras): exposure,
// day/night, scene, profile, shutter, noise reduction, gain, wide dynamic
// range, AE, IR-cut, backlight, mirror, flip, anti-flicker, iris, IR swap,
// and where the camera has them clear fog and the fisheye mount.
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CCameraParamConfig;
}

class CCameraParamConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CCameraParamConfig(QWidget* parent = nullptr);
    ~CCameraParamConfig() override;

    bool saveCameraParam();
    // The text of a fixed exposure level in microseconds: "HandOper_1/<1e6 / level>".
    static QString levelText(uint32_t level);

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSliderValueChangedDNCT(int value);
    void onSliderValueChangedAE(int value);
    void onCurrentIndexChangedScene(int index);
    void onCurrentIndexAGC(int index);
    void onCurrentIndexWideDynamic(int index);
    void onCurrentIndexClearFogChanged(int index);
    void onApply();
    void onOK();
    void onLeExposureModeTimeChanged();

signals:
    void returnToMainPanel();

private:
    void setChildWidgetsEnabled(bool enabled);

    Ui::CCameraParamConfig* ui;
    char* m_record = nullptr;
};
