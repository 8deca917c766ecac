// Stores devices into the application folder this program runs from,
// through the public exports only, as an operator's earlier session would
// have: the simulator's default set, or <devices> generated devices spread
// over <groups> groups. With --autologin it also remembers the default
// administrator's login and turns on the automatic login.
// Usage: startup_seed [devices groups] [--autologin]
#include "CMainIni.h"
#include "KessaClient.h"
#include "PasswordHex.h"

#include <DevSim.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

void KESSA_CALL onEvent(int, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, void*)
{
}

// The stores load after the login on the loader thread; adds succeed once
// they have.
int addGroupWhenLoaded(const std::string& name)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int id = 0;
    while ((id = Kessa_Client_AddGroup(name.c_str())) <= 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return id;
}

} // namespace

int main(int argc, char** argv)
{
    bool autoLogin = false;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--autologin")
            autoLogin = true;
        else
            numbers.push_back(std::atoi(argv[i]));
    }
    const int devices = numbers.size() >= 2 ? numbers[0] : 0;
    const int groups = numbers.size() >= 2 ? numbers[1] : 0;
    if (autoLogin) {
        CMainIni::setLoginInfo(QStringLiteral("admin"), QString::fromLatin1(encryptToHex("qelto")), 0);
        CMainIni::setSavePassword(true);
        CMainIni::setAutoLogin(true);
    }
    if (Kessa_Client_Init(0, onEvent, nullptr, 0) != 0 || Kessa_Client_UserLogin("admin", "qelto", 0, nullptr) != 1) {
        std::fprintf(stderr, "seed: no login\n");
        return 1;
    }
    int stored = 0;
    if (devices <= 0) {
        const int group = addGroupWhenLoaded("Default devices");
        for (const devsim::DeviceProfile& s : devsim::Simulator::builtInSet()) {
            const int vendor = s.family == devsim::Family::Onvif   ? KESSA_VENDOR_ONVIF
                               : s.family == devsim::Family::HcNet ? KESSA_VENDOR_HCNET
                               : s.family == devsim::Family::DhNet ? KESSA_VENDOR_DHNET
                                                                   : KESSA_VENDOR_ZEPH;
            if (Kessa_Client_AddDeviceByIP(s.address.c_str(), s.port, s.user.c_str(), s.password.c_str(), vendor,
                                           s.name.c_str(), group) > 0)
                ++stored;
        }
    } else {
        std::vector<int> ids;
        for (int g = 0; g < groups; ++g)
            ids.push_back(addGroupWhenLoaded("Group " + std::to_string(g + 1)));
        for (int i = 0; i < devices; ++i) {
            // Loopback addresses where no simulated device answers.
            const std::string address = "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
            const std::string name = "Device " + std::to_string(i + 1);
            if (Kessa_Client_AddDeviceByIP(address.c_str(), 34567, "admin", "admin", KESSA_VENDOR_ZEPH, name.c_str(),
                                           ids[size_t(i % groups)]) > 0)
                ++stored;
        }
    }
    Kessa_Client_UnInit();
    std::printf("%d\n", stored);
    return stored > 0 ? 0 : 1;
}
