// Page 6, "Device Manage": LAN search results on the left, stored devices
// on the right; search, add, edit, rename, remove devices, add groups and
// change a device's address. Every change goes through the facade; the two
// tables belong to the device model.
#pragma once

#include "CDropWidget.h"

class CDeviceManagerWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CDeviceManagerWidget(QWidget* parent = nullptr);
    ~CDeviceManagerWidget() override;
};
