// The abnormality page: how the device reacts to a missing, full or failing
// storage device, an IP address conflict and a network abort (type 46).
// One event is shown at a time; only the shown event is written back.
#pragma once

#include "CConfigPageBase.h"

#include <cstdint>

struct ABNORMAL_ALARM_CONFIG_INFO;
struct ALARM_LINKAGE_INFO;

namespace Ui {
class CExceptionHandling;
}

class CExceptionHandling : public CConfigPageBase
{
    Q_OBJECT

public:
    // The events in the record's terms; the event choice's items carry them.
    enum Event { StorageMissing = 0, StorageLow = 1, StorageFailure = 2, IpConflict = 3, NetAbort = 4 };

    explicit CExceptionHandling(QWidget* parent = nullptr);
    ~CExceptionHandling() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onEventSelected(int index);
    void onSelectRecordChannel(int index);
    void onEnableChannelRecord(int state);
    void onEnableFunction(int state);
    void onOK();
    void onApply();

signals:
    void returnToMainPanel();

private:
    void setChildWidgetsEnabled(bool enabled);
    uint8_t* enableOf(int event) const;
    ALARM_LINKAGE_INFO* linkageOf(int event) const;
    QString channelText(int index, bool enabled) const;
    void showRecordRow(bool shown);
    void showLowerLimitRow(bool shown);

    Ui::CExceptionHandling* ui;
    ABNORMAL_ALARM_CONFIG_INFO* m_record = nullptr;
};
