// The GUI tests' client session over the real core and the simulator: the
// skin, the toast, the device model (and with it the facade and the core),
// the built-in administrator logged in with the user's stores loaded;
// simulated own-protocol devices added by address and awaited online.
#pragma once

#include <QString>

namespace kessa_test {

// From the program's folder; false when the login or the store load failed.
bool startClient();
void stopClient();

// The step of startClient() that suites with a set-up of their own share:
// the built-in administrator logged in and the user's stores awaited
// (waitStoresLoaded); false when either failed.
bool loginAdmin();

// Waits, at most timeoutMs, until the logged-in user's stores have loaded
// (the core's changes wait for the load themselves; a test that reads what
// the load brings waits here). False when the load had not ended by then.
bool waitStoresLoaded(int timeoutMs = 20000);

// A simulated own-protocol device (user "admin"); its id in the simulator.
// password: the device's admin password ("" as a device fresh from the box).
int simulate(const char* name, const char* address, int analog, int digital = 0, int deviceType = 2, int port = 34567,
             const char* password = "admin");
// Adds a device by address through the facade (user and password "admin");
// the new id or the core's code.
int addByAddress(const QString& name, const QString& address, int group = 0, int port = 34567);
// Waits until the core's device record shows the device logged in (or out).
bool waitLoggedIn(long deviceId, bool loggedIn = true, int timeoutMs = 30000);

// The toast's text, and clearing it before a step that should set it.
QString toast();
void clearToast();

} // namespace kessa_test
