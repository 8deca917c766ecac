/*
 * Builds the table of linked library functions and holds the one process-wide copy that
 * playerCalls() hands out and setPlayerCalls() overwrites.
 */
#include "media/PlayerCalls.h"

namespace kessa {

namespace {

PlayerCalls& current()
{
    // Filled at the first call, also when that call comes from setPlayerCalls().
    static PlayerCalls calls = linkedPlayerCalls();
    return calls;
}

} // namespace

PlayerCalls linkedPlayerCalls()
{
    PlayerCalls c;
#define X(n) c.mirela.n = &MIRELA_##n;
    KESSA_MIRELA_CALLS(X)
#undef X
#define X(n) c.playctrl.n = &PLAYCTRL_##n;
    KESSA_PLAYCTRL_CALLS(X)
#undef X
#define X(n) c.dhplay.n = &DHPLAY_##n;
    KESSA_DHPLAY_CALLS(X)
#undef X
#define X(n) c.fluvio.n = &Fluvio_##n;
    KESSA_FLUVIO_CALLS(X)
#undef X
    return c;
}

const PlayerCalls& playerCalls()
{
    return current();
}

void setPlayerCalls(const PlayerCalls& calls)
{
    current() = calls;
}

} // namespace kessa
