// The simulator's calls into the talk book (Talk.cpp).
#ifndef DEVSIM_TALK_HOOKS_H
#define DEVSIM_TALK_HOOKS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace devsim {

// A frame a device received on a talk stream (the sender's thread).
void talkReceived(int deviceId, const uint8_t* data, size_t len);
// What the device sends back for it (the talk stream's thread).
std::vector<uint8_t> talkAnswer(int deviceId, const std::vector<uint8_t>& received);
// Forgets every device's talk state (Simulator::reset).
void talkReset();

} // namespace devsim

#endif
