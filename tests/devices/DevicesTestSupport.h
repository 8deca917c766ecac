// Shared steps of the device tests: the client started over the real core
// and the simulator and logged in, simulated devices, the toast's last text
// and screenshots grabbed from the X server.
#pragma once

#include "GuiTestSupport.h"

#include <DevSim.h>

#include <QString>

class QWidget;
class QStandardItem;

namespace devices_test {

using kessa_test::XvfbServer;

// Skin, device model (and with it the facade and the core), login as the
// built-in administrator, stores loaded, groups and devices listed.
bool startClient();
void stopClient();

// A simulated own-protocol device at a loopback address; its id in the simulator.
// password: the device's admin password ("" as a device fresh from the box that a LAN add logs into).
using kessa_test::simulate;
int simulatorId(const char* address, int port = 34567);

// Adds a device by address through the facade; the new id or the core's code.
using kessa_test::addByAddress;

// The toast's current text; clearToast() empties it before an action.
using kessa_test::clearToast;
using kessa_test::toast;

// Waits until the device's item in the plain tree shows it connected (or not).
bool waitConnected(long deviceId, bool connected, int timeoutMs = 60000);

// <build>/test-output/devices/<name>.png of what the X server shows of the window.
using kessa_test::screenshot;

// Pumps events for a short while (lets queued signals arrive).
using kessa_test::settle;

} // namespace devices_test

// main() with an Xvfb of the test's own before the application exists.
#define DEVICES_TEST_MAIN(TestClass) \
    int main(int argc, char** argv) { return kessa_test::runOnXvfb<TestClass>(argc, argv); }
