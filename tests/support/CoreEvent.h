// The values the core's event callback hands over, copied into a test's own
// record of an event (any type with `type`, `kind` and `intptr_t v[6]`).
#pragma once

#include <cstdint>

namespace kessa_test {

template <class Event>
Event coreEvent(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6)
{
    Event e;
    e.type = type;
    e.kind = kind;
    const intptr_t values[6] = {v1, v2, v3, v4, v5, v6};
    for (int i = 0; i < 6; ++i)
        e.v[i] = values[i];
    return e;
}

} // namespace kessa_test
