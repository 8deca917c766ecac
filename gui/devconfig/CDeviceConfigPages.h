// The pages of the configuration window by function id (what the menu's
// buttons send), in stack order. Each row makes its page with the window as
// parent and wires the page's own signals to the window.
#pragma once

#include <vector>

class QWidget;
class CDeviceConfigWidget;

struct DeviceConfigPageRow {
    int functionId;
    bool stacked;   // the serial port page is made but never shown in the stack
    QWidget* (*create)(CDeviceConfigWidget* window);
};

const std::vector<DeviceConfigPageRow>& deviceConfigPageTable();
