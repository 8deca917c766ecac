// Shared steps of the video page tests: a configuration window over the
// real core and simulator, devices bound by clicks in its tree, menu entries
// clicked, the simulator's stored records read and written directly.
#pragma once

#include "DevicesTestSupport.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class CDeviceConfigWidget;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace video_test {

using namespace devices_test;

// Adds the simulated device at the address to the client and waits for it online; its client id.
long addDevice(const QString& name, const char* address, int port = 34567);
// Clicks the device (channel < 0) or its channel in the window's tree.
bool bindByClick(CDeviceConfigWidget& window, long deviceId, int channel);
// Clicks the menu entry of a function; false when the menu does not show it.
bool clickFunction(CDeviceConfigWidget& window, int functionId);

// The simulator's stored record of a device (by address) and command, as the core would read it.
std::vector<uint8_t> readRecord(const char* address, int command, int channel, size_t size);
bool writeRecord(const char* address, int command, int channel, const std::vector<uint8_t>& record);
// Saves of the configuration library with this command in the simulator's journal.
int saveCount(const char* function);

// Selects an item of a combo box by keyboard (arrow keys from the current item).
void chooseByKeys(QComboBox* box, int index);
QToolButton* button(QWidget* page, const QString& text);

template <typename T>
T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QLatin1String(name));
}

// Replaces the edit's text by keyboard: all selected and deleted, then typed.
using kessa_test::typeInto;

// Runs fn once the next modal dialog is up; a timer looks for it without
// waiting, so the dialog's own loop may start under any of its turns.
void whenModal(std::function<void()> fn);
// Runs fn once a dialog of the class is the active modal widget; the dialog
// is closed whatever the checks in fn found, so a failed check never leaves
// it waiting.
void whenModal(const char* className, std::function<void(QWidget*)> fn);

// <build>/test-output/videocfg/<name>.png of the window the widget is in.
QString shot(QWidget* widget, const QString& name);

}   // namespace video_test
