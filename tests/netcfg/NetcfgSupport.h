// Shared steps of the network tab tests: the client over the real core and
// the simulator, the configuration window with devices bound by clicks in
// its tree, "Network" and its tabs opened by mouse, the simulator's records
// and journal, toasts and screenshots.
#pragma once

#include "GuiTestSupport.h"

#include <DevSim.h>

#include <QString>

#include <vector>

class QLineEdit;
class QWidget;
class CConfigPageBase;
class CDeviceConfigWidget;
class CNetworkConfig;

namespace netcfg_test {

using kessa_test::XvfbServer;

// The harness's refreshing client (GuiTestSupport.h); the stop deletes the
// window first.
bool startClient();
void stopClient();

// A simulated device of the maker's family and the client's id for it,
// connected (0 on failure). camera: an IP camera (type 2) with one channel.
struct Device {
    int sim = 0;
    long id = 0;
};
Device addDevice(const char* name, const char* address, bool camera);

// The capability record a device answers: the listed bytes set (all = every gate).
void setCapabilities(int simId, const std::vector<int>& bytes);
std::vector<int> allNetworkGates();

// A device's record in the simulator (command as the library sends it).
std::vector<uint8_t> simRecord(int simId, int command, size_t len);
void setSimRecord(int simId, int command, const std::vector<uint8_t>& bytes);
// Saves that reached the simulated devices.
int savesInJournal();

using kessa_test::clearToast;
using kessa_test::toast;

// The window, shown; made once, unless a test hands over the main window's.
CDeviceConfigWidget* window();
void useWindow(CDeviceConfigWidget* w);
// Clicks the device's item in the window's tree (binds it) and waits for the menu.
bool bindByClick(long deviceId);
// Clicks "Network" in the menu; the container, its "TCP/IP" page filled.
CNetworkConfig* openNetwork();
// Clicks the tab; the page once filled and enabled (null when no such tab).
CConfigPageBase* openTab(const QString& title);
// Waits until the page answered its get.
bool waitFilled(QWidget* page, int timeoutMs = 15000);
void clickButton(QWidget* within, const QString& text);

// Replaces the edit's text by keys over its selection (a masked edit takes
// the digits of each octet).
using kessa_test::typeOver;

// <build>/test-output/netcfg/<name>.png of what the X server shows of the window.
using kessa_test::screenshot;
using kessa_test::settle;

} // namespace netcfg_test

#define NETCFG_TEST_MAIN(TestClass) \
    int main(int argc, char** argv) { return kessa_test::runOnXvfb<TestClass>(argc, argv, "1600x1200x24"); }
