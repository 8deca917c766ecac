// The alarm input page: for the channel bound in the tree, the recorder's
// own alarm input or the alarm of the IP camera on that digital channel,
// with its enable switch, sensor type and alarm linkage (type 50).
#pragma once

#include "CAlarmLinkagePage.h"

struct ALARM_IN_CONFIG_INFO;
struct ALARM_IN_ITEM;

namespace Ui {
class CAlarmInputConfig;
}

class CAlarmInputConfig : public CAlarmLinkagePage
{
    Q_OBJECT

public:
    explicit CAlarmInputConfig(QWidget* parent = nullptr);
    ~CAlarmInputConfig() override;

    // The item on the page: 64 the local input, 0..63 a camera's; -1 none.
    int shownItem() const { return m_shownItem; }

    // Copies the page into the item the alarm type index shows; false after
    // a refused delay (its toast shown).
    bool storeShownRecord(int alarmTypeIndex);

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onEnableCheckStatusChanged(int state);
    void onAlarmTypeSelected(int index);
    void onOK();
    void onApply();

signals:
    void returnToMainPanel();

private:
    void setChildWidgetsEnabled(bool enabled);
    // The item the alarm type index shows; -1 none.
    int itemFor(int alarmTypeIndex) const;
    void loadItem(int item, bool local);

    Ui::CAlarmInputConfig* ui;
    ALARM_IN_CONFIG_INFO* m_record = nullptr;
    bool _localAlarmShown = false;
    bool _ipcAlarmShown = false;
    int _ipcAlarmIndex = 0;
    int _ipcAlarmActive = 0;
    int m_shownItem = -1;
};
