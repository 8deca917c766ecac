// The "Record Config" page (type 37): one channel's record mode, file
// length, pre-record, redundancy, SD and USB recording and its weekly
// schedule of six sections a day.
#pragma once

#include "CConfigPageBase.h"

class CWeeklyScheduleEditor;
struct RECORDSETTING_CONFIG;

namespace Ui {
class CRecordConfig;
}

class CRecordConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CRecordConfig(QWidget* parent = nullptr);
    ~CRecordConfig() override;
    Ui::CRecordConfig* form() const { return ui; }
    CWeeklyScheduleEditor* schedule() const { return m_schedule; }

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onWeekChanged(int index);
    void onModeChanged();
    void onOK();
    void onApply();

signals:
    void returnToMainPanel();

private:
    bool checked();

    Ui::CRecordConfig* ui;
    RECORDSETTING_CONFIG* m_record = nullptr;
    CWeeklyScheduleEditor* m_schedule = nullptr;
};
