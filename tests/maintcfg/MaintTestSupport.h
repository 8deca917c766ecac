// Shared steps of the maintenance page tests: the client over the real core
// and the simulator, logged in; simulated devices added through the facade
// and logged in; the configuration window reached by tree and menu; modal
// boxes answered; the toast; screenshots from the X server.
#pragma once

#include "GuiTestSupport.h"

#include <DevSim.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class QComboBox;
class CDeviceConfigWidget;
class CMessageBox;

namespace maint_test {

bool startClient();
void stopClient();

// The configuration window shown at 1200x760 in the screen's corner; null
// when it never came on the screen.
std::unique_ptr<CDeviceConfigWidget> showWindow();

// A record's bytes as the simulator keeps them.
template <class T>
std::vector<uint8_t> bytes(const T& r)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(p, p + sizeof r);
}
// The record the simulated device holds for the command, zero past what it
// holds (all zero when it holds none).
template <class T>
T storedRecord(int simId, int command, int channel = -1)
{
    T r;
    std::memset(&r, 0, sizeof r);
    std::vector<uint8_t> block;
    if (devsim::Simulator::instance().storedConfig(simId, command, channel, &block))
        std::memcpy(&r, block.data(), std::min(block.size(), sizeof r));
    return r;
}

// A simulated device added by address (or by its UUID when uuid is given)
// and logged in; its id in the device list, 0 on failure. simId: its id
// in the simulator.
long addDevice(const char* name, const char* address, int analog, int deviceType, int* simId,
               const char* uuid = nullptr);
bool waitLoggedIn(long deviceId, int timeoutMs = 60000);
// The simulated device goes down (a reboot) and comes back logged in.
bool waitRebooted(long deviceId, int timeoutMs = 60000);

// Clicks the device in the window's tree, then the menu's button of the
// function; true when the page is shown and filled (enabled).
bool openPage(CDeviceConfigWidget& window, long deviceId, int functionId, int timeoutMs = 20000, int channel = -1);
QWidget* pageOf(CDeviceConfigWidget& window, int functionId);

// Chooses a combo item with the keyboard.
void chooseByKeys(QComboBox* box, int index);

using kessa_test::toast;
// Empties the toast and the list of texts it showed.
void clearToast();
// Whether the toast showed the text since the last clear (bounded wait).
bool waitToast(const QString& text, int timeoutMs = 20000);
QStringList toasts();

// The next question boxes answered by pressing the button of that text;
// what they said is collected. Boxes left open are closed.
void answerBoxes(const QString& button, QStringList* texts = nullptr, const QString& screenshotName = QString());
void stopAnswering();

// Runs action once the next modal dialog is shown (bounded).
using kessa_test::whenModal;

using kessa_test::screenshot;
// Pumps events for a while.
using kessa_test::settle;

// Journal entries of the simulator whose function name contains text.
int journalCount(const char* text);

} // namespace maint_test

#define MAINT_TEST_MAIN(TestClass) \
    int main(int argc, char** argv) { return kessa_test::runOnXvfb<TestClass>(argc, argv, "1600x1000x24"); }
