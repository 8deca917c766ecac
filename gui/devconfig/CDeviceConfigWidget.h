// The device configuration page (function 13). Its contents come with the
// device configuration subsystem; the frame shows it and hands it the
// device the operator chose in a device tree.
#pragma once

#include <QWidget>

class CDeviceConfigWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CDeviceConfigWidget(QWidget* parent = nullptr);

    // Binds the page to the device.
    void selectDevice(long deviceId);
    long selectedDevice() const { return m_device; }

private:
    long m_device = -1;
};
