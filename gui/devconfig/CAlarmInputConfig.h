// The alarm input page: for the channel bound in the tree, the recorder's
// own alarm input or the alarm of the IP camera on that digital channel,
// with its enable switch, sensor type and alarm linkage (type 50).
#pragma once

#include "CConfigPageBase.h"

class CAlarmLinkageEditor;
class CAlarmPeriod;
struct ALARM_IN_CONFIG_INFO;
struct ALARM_IN_ITEM;

namespace Ui {
class CAlarmInputConfig;
}

class CAlarmInputConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CAlarmInputConfig(QWidget* parent = nullptr);
    ~CAlarmInputConfig() override;

    CAlarmLinkageEditor* linkage() const { return m_linkage; }
    CAlarmPeriod* alarmPeriod() const { return _alarmPeriod; }
    // The item on the page: 64 the local input, 0..63 a camera's; -1 none.
    int shownItem() const { return m_shownItem; }

    // Copies the page into the item the alarm type index shows; false after
    // a refused delay (its toast shown).
    bool storeShownRecord(int alarmTypeIndex);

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
    void onAlarmTypeSelected(int index);
    void onOK();
    void onApply();
    void onGetAlarmPeriod();

signals:
    void returnToMainPanel();

private:
    void setChildWidgetsEnabled(bool enabled);
    // The item the alarm type index shows; -1 none.
    int itemFor(int alarmTypeIndex) const;
    void loadItem(int item, bool local);

    Ui::CAlarmInputConfig* ui;
    ALARM_IN_CONFIG_INFO* m_record = nullptr;
    CAlarmPeriod* _alarmPeriod = nullptr;
    CAlarmLinkageEditor* m_linkage = nullptr;
    bool _localAlarmShown = false;
    bool _ipcAlarmShown = false;
    int _ipcAlarmIndex = 0;
    int _ipcAlarmActive = 0;
    int m_shownItem = -1;
};
