// The simulated devices' configuration records (ConfigStore.cpp).
#ifndef DEVSIM_CONFIG_STORE_H
#define DEVSIM_CONFIG_STORE_H

#include "Internal.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace devsim {

// The record of a never-saved (command, channel) block; under the simulator's lock.
std::vector<uint8_t> configDefault(const Device& d, const std::map<int, std::shared_ptr<Device>>& all, int command,
                                   int channel, size_t len);
// Applies a save; returns the device's answer: 1 done, or the maker's code
// (-11400 done, takes effect after a reboot; the DDNS registration codes).
int configSave(Device& d, int command, int channel, const uint8_t* buf, size_t len);

// A recorder's request to move a device it found (the save of command 50).
struct NetMove {
    std::string mac, user, password, address, mask, gateway;
    int port = 34567;
};
bool netMoveOf(int command, const uint8_t* buf, size_t len, NetMove* out);
int netMoveAnswer(Err e);

} // namespace devsim

#endif
