// The "System Config" page (type 39): the device clock, zone and daylight
// saving, date and time formats, language, video standard, disk-full action
// and standby time.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>

#include "CConfigPageBase.h"

struct GENERAL_CONFIG_INFO;

namespace Ui {
class CSystemConfig;
}

class CSystemConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CSystemConfig(QWidget* parent = nullptr);
    ~CSystemConfig() override;
    Ui::CSystemConfig* form() const { return ui; }

    // Zone codes (sign * (hh * 100 + mm)) and their stored minutes.
    static int zoneCodeOfMinutes(int minutes);
    static int minutesOfZoneCode(int code);

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onApply();
    void onOK();
    void onBtnDstSetting();
    void onEnableDst(int state);

signals:
    void returnToMainPanel();

private:
    Ui::CSystemConfig* ui;
    GENERAL_CONFIG_INFO* m_generalInfo = nullptr;
    // The clock as loaded, and the time since: a save the operator did not
    // change the clock for sends the device's own time, moved on.
    QDateTime m_loadedClock;
    QElapsedTimer m_sinceLoad;
    bool m_clockEdited = false;
    bool m_zoneMatched = false;
    bool m_zoneEdited = false;
};
