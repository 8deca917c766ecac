// The simulator's PTZ state machine (Ptz.cpp), applied under its lock.
#ifndef DEVSIM_PTZ_HOOKS_H
#define DEVSIM_PTZ_HOOKS_H

#include "DevSim.h"

namespace devsim {

// One command on a channel's state. Moves and lens steps use value 1 as the
// speed; presets (17 set, 18 clear, 19 goto) take the preset from value 1;
// cruises take the cruise from value 1: 26 add (value 2 preset, value 3
// stay), 27 remove (value 2 preset), 30 clear, 28 run, 29 stop.
Err applyPtz(PtzState& p, int command, int v1, int v2, int v3, bool stop, int64_t nowMs);
// Moves a running cruise on to the point due at nowMs.
void advanceCruise(PtzState& p, int64_t nowMs);

} // namespace devsim

#endif
