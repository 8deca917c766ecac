// The alarm output page: the mode of each of up to eight alarm outputs and
// the status the device reports for it (type 51).
#pragma once

#include <QList>

#include "CConfigPageBase.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
struct ALARM_OUT_CONFIG_INFO;

namespace Ui {
class CAlarmOutputConfig;
}

class CAlarmOutputConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CAlarmOutputConfig(QWidget* parent = nullptr);
    ~CAlarmOutputConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onOK();
    void onApply();
    void onAutoAllToggled(bool on);
    void onManualAllToggled(bool on);
    void onCloseAllToggled(bool on);
    void onAutoBtnToggled(bool on);
    void onManualBtnToggled(bool on);
    void onCloseBtnToggled(bool on);

signals:
    void returnToMainPanel();

private:
    void setChildWidgetsEnabled(bool enabled);
    void allToggled(int row, bool on);
    void rowToggled(int row);
    int shownCount() const;

    Ui::CAlarmOutputConfig* ui;
    ALARM_OUT_CONFIG_INFO* m_record = nullptr;
    QList<QRadioButton*> m_auto, m_manual, m_closed;
    QList<QCheckBox*> m_status;
    QList<QLabel*> m_labels;
    QList<QButtonGroup*> m_groups;
    bool m_countValid = false;   // the record read has 1..8 outputs
};
