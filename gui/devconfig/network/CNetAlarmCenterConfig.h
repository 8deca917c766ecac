// The "Alarm Center" tab: reporting per alarm-centre protocol; list items carry
// their entry index (type 23).
#pragma once

#include "CConfigPageBase.h"

#include <memory>

class EntryKindList;

namespace Ui {
class CNetAlarmCenterConfig;
}

class CNetAlarmCenterConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetAlarmCenterConfig(QWidget* parent = nullptr);
    ~CNetAlarmCenterConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void updateChangedType(int index);
    void onstateChanged(int state);

private:
    Ui::CNetAlarmCenterConfig* ui;
    char* m_record = nullptr;
    bool storeForm(int entry);
    void showEntry(int entry);
    std::unique_ptr<EntryKindList> m_kinds;
};
