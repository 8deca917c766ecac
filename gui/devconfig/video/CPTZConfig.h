// The PTZ page (function 19, type 44): the serial link of the bound
// channel's PTZ camera: protocol, address, baud rate, data and stop bits,
// parity. The protocol names are the device's own list.
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CPTZConfig;
}

class CPTZConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CPTZConfig(QWidget* parent = nullptr);
    ~CPTZConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onApply();
    void onOK();
    void onAddressChanged(const QString& text);

signals:
    void returnToMainPanel();

private:
    void setChildWidgetsEnabled(bool enabled);

    Ui::CPTZConfig* ui;
    char* m_record = nullptr;
    int m_channel = -1;   // the entry edited; -1 none
};
