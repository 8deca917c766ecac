// The "Snap Config" page (type 38): one channel's snapshot mode, pictures
// taken ahead of an event and its weekly schedule (the record page's editor).
#pragma once

#include "CConfigPageBase.h"

class CWeeklyScheduleEditor;
struct SDK_SnapshotConfig;

namespace Ui {
class CSnapConfig;
}

class CSnapConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CSnapConfig(QWidget* parent = nullptr);
    ~CSnapConfig() override;
    Ui::CSnapConfig* form() const { return ui; }
    CWeeklyScheduleEditor* schedule() const { return m_schedule; }

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onWeekChanged(int index);
    void onModeChanged();
    void onOK();
    void onApply();
    void onPrePictureChanged(const QString& text);

signals:
    void returnToMainPanel();

private:
    bool checked();

    Ui::CSnapConfig* ui;
    SDK_SnapshotConfig* m_snap = nullptr;
    CWeeklyScheduleEditor* m_schedule = nullptr;
};
