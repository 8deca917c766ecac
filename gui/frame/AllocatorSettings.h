// The heap settings of a program that shows live video.
#pragma once

// To be called first in main, before any thread starts.
//
// glibc maps a block of 128 KB or more on its own and gives it back when
// freed, but the first such block freed raises that threshold to its size
// (and the heaps' trim threshold to twice that) for the whole process.
// Once a player has freed a picture-sized buffer, every smaller block is
// taken from the heaps, and each player thread's heap keeps what its
// decoder frees: some 0.3 MB a pane, and 18 MB after the first preview.
// The threshold is fixed at its usual value instead.
void fixAllocatorThresholds();
