// Base of the pages that edit an alarm linkage (motion, masking, video loss,
// alarm input): holds the linkage editor and its period dialog, and hands
// the linkage's slots to the editor so each page does not repeat them.
#pragma once

#include "CConfigPageBase.h"

class CAlarmLinkageEditor;
class CAlarmPeriod;

class CAlarmLinkagePage : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CAlarmLinkagePage(QWidget* parent = nullptr);
    ~CAlarmLinkagePage() override;

    CAlarmLinkageEditor* linkage() const { return m_linkage; }
    CAlarmPeriod* alarmPeriod() const { return _alarmPeriod; }

public slots:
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
    void onGetAlarmPeriod();

protected:
    // Set by the page once its form is built (the editor finds its widgets).
    CAlarmPeriod* _alarmPeriod = nullptr;
    CAlarmLinkageEditor* m_linkage = nullptr;
};
