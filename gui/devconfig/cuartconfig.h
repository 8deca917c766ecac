// The serial port page (type 67): use, baud rate, data bits, stop bits and
// parity of the device's port.
#pragma once

#include "CConfigPageBase.h"

struct UART_CONFIG_INFO;

namespace Ui {
class cuartconfig;
}

class cuartconfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit cuartconfig(QWidget* parent = nullptr);
    ~cuartconfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onOK();
    void onApply();

signals:
    void returnToMainPanel();

private:
    void setChildWidgetsEnabled(bool enabled);

    Ui::cuartconfig* ui;
    UART_CONFIG_INFO* m_record = nullptr;
};
